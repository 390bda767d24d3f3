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
// (row, column, bottom map, bottom elevation, water-table map, water-table elevation)
inline constexpr const char* kBottomAboveWaterTable =
    "Error: the cell at row %d, column %d lies in the aquifer bottom map %s at %.10g m, above "
    "its water table in %s at %.10g m\n";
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

// ---- Pipe networks: network and grid-pipe files ----------------------------------------------
inline constexpr const char* kSewerDimTooBig =
    "MAX dimension of superlink arrays too big.  Problem with read routine.";
inline constexpr const char* kDrainDimLarge = "MAX dimension of drain arrays is large. %d \n";
inline constexpr const char* kJunctionGroundLow =
    "WARNING: ground elevation less than node bottom. superjunction %d\n";
inline constexpr const char* kNodeGroundLow =
    "WARNING: ground elevation less than node bottom. superlink %d, node %d\n";
inline constexpr const char* kPipeSection =
    "Error: pipe cross-section type not valid: node %d link %d.\n";
inline constexpr const char* kPipeRoughness =
    "Error: pipe roughness value not valid: node %d link %d.\n";
inline constexpr const char* kPipeSpacing = "Error: drain spacing cannot be zero if pipe "
                                            "conductivity greater than zero: node %d link %d.\n";
inline constexpr const char* kPipeSlope = "Warning: pipe slope is negative: node %d link %d\n";
inline constexpr const char* kPipeLength =
    "Error: pipe length is zero or negative: node %d link %d.\n";
inline constexpr const char* kFirstNodeFar =
    "Your first node in Superlink %d is greater than %lf from the SuperNode \n";
inline constexpr const char* kLastNodeFar =
    "Your last node in Superlink %d is greater than %lf from the SuperNode \n";
inline constexpr const char* kNodeAdded =
    "KORVE has added a new node %lf m from the beginnig of this pipe  \n \n";
inline constexpr const char* kGridPipeHeader = "The gridpipe file format is invalid";
inline constexpr const char* kGridPipeSecondCard =
    "The second card in the grid-pipe file must be PIPECELLS";
inline constexpr const char* kFileFormatError = "File format error, program terminating.";
inline constexpr const char* kPipeCellsCount =
    "The number of PIPECELLS in the gridpipe (.gpi) file";
inline constexpr const char* kPipeCellsPositive =
    "must be greater than 0.  File format error, program terminating";
inline constexpr const char* kGridPipeFinished = "Finished reading gridpipe file.";
inline constexpr const char* kNoGridPipeFile = "\n No grid pipe file found ";
inline constexpr const char* kNoDrainGridPipeFile = "\n No non superlink grid pipe file found ";
inline constexpr const char* kLeakyNeedGridPipe =
    "\n Since you have leaky pipes you must include the GRID_PIPE card and grid pipe input file "
    "in your project file";
inline constexpr const char* kSewerRead = "read superlink pipe file, %d junctions, %d links\n";
inline constexpr const char* kDrainRead = "read drain pipe file, %d junctions, %d links\n";
inline constexpr const char* kManyJunctions = "Your superlink network has more than 10,000 "
                                              "superjunctions, expect your model to be very slow ";
inline constexpr const char* kManyNodes =
    "Your superlink network has more than 10,000 nodes, expect your model to be very slow ";
inline constexpr const char* kManyLinks =
    "Your superlink network has more than 10,000 links, expect your model to be very slow ";
// A number of a line outside its range (file, line, what the number is, value, low, high).
inline constexpr const char* kPipeIndexRange =
    "Error: line %d of file %s: %s %d is outside %d..%d\n";
// A storm-sewer pipe whose size the solver cannot use (line, file, pipe, superlink, what, value).
inline constexpr const char* kPipeSize =
    "Error: line %d of file %s: pipe %d of superlink %d has a %s of %g m; it must be above 0\n";
// A line without the values its kind needs (file, line).
inline constexpr const char* kPipeLineShort =
    "Error: line %d of file %s lacks values or holds one that is not a number\n";
// A superlink or link whose CONNECT line or pipes are missing (file, superlink).
inline constexpr const char* kNetworkIncomplete =
    "Error: file %s does not give superlink %d whole (its CONNECT line, its SLINK block with at "
    "least one pipe, and every pipe and node of that block)\n";
// A superjunction given twice (file, junction, first line, second line).
inline constexpr const char* kJunctionTwice =
    "Error: file %s gives superjunction %d twice, on lines %d and %d\n";
// A superjunction counted by the file's SJUNC lines but never given (file, junction).
inline constexpr const char* kJunctionMissing =
    "Error: file %s does not give superjunction %d (no SJUNC line of that number)\n";
// A network file without a superlink or a junction (file).
inline constexpr const char* kNetworkEmpty =
    "Error: file %s holds no network: it gives no superlink (CONNECT) or no superjunction "
    "(SJUNC)\n";
// The node rows times the superlinks of a network beyond what the reader sizes (file, rows, links).
inline constexpr const char* kNetworkTooLarge =
    "Error: the network of file %s needs %d node rows for %d superlinks, more than this build "
    "holds\n";
// A junction or node whose row and column are not both 0 or inside the grid (file, line, row,
// column).
inline constexpr const char* kPipeCellOutside =
    "Error: line %d of file %s: row %d column %d is neither 0 0 nor a cell of the grid\n";
// An inlet or an overland outlet off the watershed (file, line, row, column).
inline constexpr const char* kPipeCellOffWatershed =
    "Error: line %d of file %s: the inlet or outlet at row %d column %d lies on no watershed "
    "cell\n";
// Grid-pipe file lines out of order or beyond the counts it gives (file, line).
inline constexpr const char* kGridPipeBeyondCount =
    "Error: line %d of file %s gives more pipe cells or pipes than the file's counts\n";
inline constexpr const char* kGridPipeMissing =
    "Error: file %s gives fewer pipe cells or pipes than its counts (pipe cell %d)\n";

// ---- Pipe networks: outlets and drain order --------------------------------------------------
inline constexpr const char* kSewerOutletNode =
    "Superlink outlet channel node not found, at superjunction %d\n";
inline constexpr const char* kSewerOutletLink =
    "Superlink outlet channel link not found, at superjunction %d\n";
inline constexpr const char* kSewerOutletCheck =
    "Check your superlink input file to insure that superlink outlets";
inline constexpr const char* kOutletOnStreamArcs = "terminate on stream arcs.";
inline constexpr const char* kDrainOutletNode =
    "Drain outlet channel node not found, at superjunction %d\n";
inline constexpr const char* kDrainOutletLink =
    "Drain outlet channel link not found, at superjunction %d\n";
inline constexpr const char* kDrainOutletCheck =
    "Check your drain input file to insure that superlink outlets";
// An outlet into the channel that names no node of the channel network (file role, junction,
// link, node).
inline constexpr const char* kOutletNoChannelNode =
    "Error: %s outlet junction %d names channel link %d node %d, which the channel network does "
    "not hold\n";
inline constexpr const char* kOutletOnLakeOrStructure =
    "Error: %s outlet junction %d names channel link %d, a lake or structure link: pipe outlets "
    "must end on stream links\n";
// A drain junction that empties into the storm sewer without one to receive it (junction, row
// field, sewer junctions).
inline constexpr const char* kDrainToNoSewer =
    "Error: drain junction %d empties into storm-sewer junction %d, but the storm sewer has %d "
    "junctions\n";
inline constexpr const char* kDrainInvalid = "invalid network for drains";
inline constexpr const char* kDrainUpChannel = "within network junction %d is a channel outlet \n";
inline constexpr const char* kDrainUpOverland =
    "within network junction %d is a overland outlet \n";
inline constexpr const char* kDrainUpSewer =
    "within network junction %d is a superlink inlet junction \n";
inline constexpr const char* kDrainJunctionOrder =
    "For link %d upstream junc %d has higher number than downstream junc %d \n";
inline constexpr const char* kDrainJunctionsIncrease =
    "Junction numbers should increase in the downstream direction ";
inline constexpr const char* kDrainSharedUpstream =
    "Superjunction %d is upstream of more than one link \n";
inline constexpr const char* kDrainLoop =
    "Drain link %d (junction %d to junction %d) lies on a loop: the water in it never reaches an "
    "outlet\n";
inline constexpr const char* kDrainLinkOrder = "Link %d has higher number than downstream links \n";
inline constexpr const char* kDrainLinksIncrease =
    "Link numbers must increase in the downstream direction ";
// A junction that takes water but passes it on nowhere (junction).
inline constexpr const char* kDrainDeadEnd =
    "junction %d takes in water but is neither an outlet nor the upstream junction of a link \n";
inline constexpr const char* kDrainOutlets =
    "Your drain network has %d channel outlets and %d overland outlets \n";
// Drain output file header.
inline constexpr const char* kDrainOutCms =
    "Outlet Junction Discharges in CMS for overland and channel discharges \n";
inline constexpr const char* kDrainOutCfs =
    "Outlet Junction Discharges in CFS for overland and channel discharges \n";
inline constexpr const char* kDrainOutElapsed = "Elasped Time(min)";
inline constexpr const char* kDrainOutDate = "   Date            ";
inline constexpr const char* kDrainOutOverland = "    Junc %d Ov ";
inline constexpr const char* kDrainOutChannel = "    Junc %d Ch ";
inline constexpr const char* kDrainOutSewer = "    Junc %d SL ";

// ---- Groundwater inflow to leaky pipes (link, input pipe, node) ------------------------------
inline constexpr const char* kTileBelowAquifer =
    "\n Node elevation must be above bottom of groundwater media: Link %d Node %d Comp Node %d";
inline constexpr const char* kTileNaN =
    "\n NaN error in groundwater tile exchange: Link %d Node %d Comp Node %d";
// A leaky drain network under a water table whose aquifer bottom the run does not hold.
inline constexpr const char* kTileNeedsAquifer =
    "Error: WATER_TABLE with leaky pipes in the STORM_DRAIN network needs the aquifer bottom "
    "that GW_SIMULATION or INF_RICHARDS reads\n";
inline constexpr const char* kSewerTileNeedsAquifer =
    "Error: WATER_TABLE with leaky pipes in the STORM_SEWER network needs the aquifer bottom "
    "that GW_SIMULATION or INF_RICHARDS reads\n";
inline constexpr const char* kSewerJuncLocation =
    "Error: record %d of location file %s names superjunction %d, outside the superjunctions "
    "1..%d.\n";
inline constexpr const char* kSewerLinkLocation =
    "Error: record %d of location file %s names superlink %d, outside the superlinks 1..%d.\n";
inline constexpr const char* kSewerNodeLocation =
    "Error: record %d of location file %s names node %d of superlink %d, outside its nodes "
    "1..%d.\n";

// ---- Drain step ------------------------------------------------------------------------------
inline constexpr const char* kDrainChanNegative =
    "Flow from drain junction %ld to channel node %ld is negative \n";
inline constexpr const char* kDrainCellNegative =
    "Flow from drain junction %ld to overland cell %ld is negative \n";
inline constexpr const char* kDrainCheck = "Check your drain network \n ";
inline constexpr const char* kDrainCellNaN =
    "Flow from drainage junction %ld to overland cell %ld is NaN \n";
inline constexpr const char* kDrainCheckNaN = "Check your drainage network \n ";
inline constexpr const char* kDrainSewerNaN =
    "Flow from drainage junction %ld to superlink junction %ld is NaN \n";
inline constexpr const char* kDrainCheckBoth = "Check both your drainage network \n ";

// ---- Conduit geometry ------------------------------------------------------------------------
inline constexpr const char* kArchCrit =
    "arch culverts not yet supported in subroutine superlink_crit_calc() ";
inline constexpr const char* kArchNorm =
    "arch culverts not yet supported in subroutine superlink_norm_calc() ";
inline constexpr const char* kProgramTerminated = "program terminated";
inline constexpr const char* kProgramTerminatedDot = "program terminated.";
inline constexpr const char* kCritNoConvergence =
    "no convergence in culvert critical depth routine";
inline constexpr const char* kNormNoConvergence = "no convergence in culvert normal depth routine";
inline constexpr const char* kBoxNormNoConvergence[] = {
    "WARNING NO CONVERGENCE IN NORMCALC!!!", "AFTER 250 ITERATIONS.  PROGRAM WILL",
    "FAIL.  CHECK OUTLET SLOPE.  MUST BE", "POSITIVE AND SUBCRITICAL."};

// ---- Storm-sewer solver ----------------------------------------------------------------------
// A division by zero in the superlink equations (superlink, node, coefficient).
inline constexpr const char* kSewerSingular =
    "Error: superlink %d node %d: division by a zero %s in the superlink equations\n";
inline constexpr const char* kSewerZeroRow = "problem at superjunc %d \n";
inline constexpr const char* kSewerSingularMatrix = "Singular matrix in routine ludcmp_cwd.";
inline constexpr const char* kNrErrorHead = "Numerical Recipes run-time error...\n";
inline constexpr const char* kNrErrorTail = "...now exiting to system...\n";
inline constexpr const char* kSewerHeadNaN = "head is NaN in lubksb, for superjunc %d \n";
inline constexpr const char* kSewerToChannelNaN =
    "Flow from supernode %ld to channel node %ld is NaN \n";
inline constexpr const char* kSewerToChannelNegative =
    "Flow from supernode %ld to channel node %ld is negative \n";
inline constexpr const char* kSewerToCellNaN =
    "Flow from supernode %ld to overland cell %ld is NaN \n";
inline constexpr const char* kSewerToCellNegative =
    "Flow from supernode %ld to overland cell %ld is negative \n";
inline constexpr const char* kSewerCheckNetwork = "Check your superlink network \n ";
// The flow file (printed as a line when it cannot be created or written).
inline constexpr const char* kSewerFlowFile = "Can't open file superlink_flows.out'";
inline constexpr const char* kSewerFlowHeader = "Call# VtoSL VtoKORVE   QtoSL    QtoKORVE \n";
inline constexpr const char* kSewerFlowLine = "%d %16.8lf %16.8lf %16.8lf %16.8lf \n";

// ---- Checks of the aquifer's cards -----------------------------------------------------------
// The groundwater line sweeps end only with a relaxation factor strictly between 0 and 2 and
// a positive tolerance (card, value, the range it must lie in).
inline constexpr const char* kGwSweepCard = "Error: %s %g must be %s.\n";

} // namespace subsurface_msg
