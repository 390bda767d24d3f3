// Screen and summary-file texts of the subsurface folder (groundwater inputs and wells, the
// saturated-zone solver, the stream- and lake-aquifer exchange), kept in one place. Texts with
// % conversions are printf formats; the others are printed as they stand.
#pragma once

namespace subsurface_msg {

// ---- Water table and aquifer bottom ----------------------------------------------------------
inline constexpr const char* kWaterTableMap = "reading water table map from file: %s\n";
inline constexpr const char* kAquiferBottomMap = "reading aquifer bottom map from file: %s\n";
inline constexpr const char* kBottomAboveGround =
    "Aquifer bottom elevation %lf for cell %d is at or above ground surface elevation %lf \n";
inline constexpr const char* kBottomSetToGround =
    "Aquifer bottom elevation set to ground elevation ";

// ---- Boundary codes, static fluxes and wells ---------------------------------------------------
inline constexpr const char* kBoundFromTableScreen =
    "reading the groundwater boundary file from the mapping table";
inline constexpr const char* kBoundFromTableSummary =
    "reading groundwater boundary file from the mapping table\n";
inline constexpr const char* kBoundFileScreen = "reading the groundwater boundary file: %s\n";
inline constexpr const char* kBoundFileSummary = "reading groundwater boundary file: %s\n";
inline constexpr const char* kWellMapScreen = "reading well map from the master table file";
inline constexpr const char* kWellMapSummary = "reading well map from the master table file\n";
inline constexpr const char* kDynamicWellsInMap =
    "You can't have a dynamic wells in the groundwater boundary map. You must use the\n"
    "WELL_TABLE table in the mapping table file";
inline constexpr const char* kFluxTableOpen = "Can't open static flux table file: %s\n";
// A flux-table or well-location file that ends early or holds a bad line (file, line number).
inline constexpr const char* kFileShort = "Error: file %s ends before line %d\n";
inline constexpr const char* kFileBadLine = "Error: unreadable line %d of file %s\n";
// A grid row or column outside the grid (file, line, row, column, grid rows, grid columns).
inline constexpr const char* kFileOutsideGrid =
    "Error: line %d of file %s names row %d column %d, outside the grid of %d rows and %d "
    "columns\n";
inline constexpr const char* kWellNotInTable =
    "Error: A well was found in the index map (cell [%d,%d]) that \n"
    "  was not found in the well table.\n";

// ---- Conductivity and porosity -----------------------------------------------------------------
inline constexpr const char* kHycondMapScreen =
    "reading ground water hydraulic conductivity map from file: %s\n";
inline constexpr const char* kHycondMapSummary = "reading hyd. cond. map from file: %s\n";
inline constexpr const char* kHycondTableScreen =
    "reading ground water hydraulic conductivity map from the master table file";
inline constexpr const char* kHycondTableSummary =
    "reading hyd. cond. map from the master table file\n";
inline constexpr const char* kPorosityMap = "reading ground water porosity map from file: %s\n";
inline constexpr const char* kPorosityTableScreen =
    "reading ground water porosity map from the master table file";
inline constexpr const char* kPorosityTableSummary =
    "reading porosity map from the master table file\n";

// ---- Saturated-zone solver -------------------------------------------------------------------
inline constexpr const char* kHeadNaN = "elevgw NaN in main()- point 7, grid cell %d\n";
inline constexpr const char* kNotConverging = "GW IS NOT CONVERGING ";
inline constexpr const char* kNonConvergence =
    "Error: Non-convergence in the groundwater after 1000 tries.";
// The line sweeps' pass cap (passes, last largest change in m).
inline constexpr const char* kSweepsCap =
    "Error: the groundwater line sweeps did not converge after %d sweeps (last change %g m)\n";

// ---- Groundwater step --------------------------------------------------------------------------
inline constexpr const char* kStorageProblem = "there is a problem with groundwater storage term";
inline constexpr const char* kHeadNaNAfterSolve =
    "A non-real value for the groudwater head was detected for in cell %d after running the "
    "groundwater flow routine.\n";
inline constexpr const char* kIdleChannelArea =
    "Error undating channels for groundwater influence without routing: node %d link %d \n";
// GW_SIMULATION with neither Richards infiltration nor soil-moisture accounting (start-up).
inline constexpr const char* kStaticHeads =
    "Warning: GW_SIMULATION without INF_RICHARDS or soil-moisture accounting: the groundwater "
    "heads stay as read\n";

// ---- Stream- and lake-aquifer exchange -------------------------------------------------------
inline constexpr const char* kTableBeyondMax =
    "Error in section: Request for table beyond max. table number.\n";
inline constexpr const char* kQrivNaN = "qriv in node %ld link %ld is not a number\n";
inline constexpr const char* kQrivZeroed = "qriv set to zero in this node ";
inline constexpr const char* kCheckInput = "check your input ";

} // namespace subsurface_msg
