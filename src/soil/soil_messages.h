// Screen and summary-file texts of the soil folder (infiltration parameters and initial
// state, the infiltration methods, soil-moisture accounting, the three-layer soil tables,
// the event start), kept in one place. Texts with % conversions are printf formats; the
// others are printed as they stand.
#pragma once

namespace soil_msg {

// ---- Infiltration parameters, initial moisture and hot start ----------------------------
// Refusal of a run whose method lacks a parameter (method, parameter, card): the first line
// as the redistribution reader words it, the second naming where the values can come from.
inline constexpr const char* kMissingParameter =
    "For %s, %s map must be specified\n"
    "  (card %s or table GREEN_AMPT_INFILTRATION of the mapping table)\n"
    "Program stopped.\n";
inline constexpr const char* kAreaReductionOpen = "Can't open area reduction file named: %s\n";
inline constexpr const char* kConductivityFromFile =
    "reading saturated hydraulic conductivity map from file: %s\n";
inline constexpr const char* kConductivityFromTable =
    "reading saturated hydraulic conductivity table and map from the master table file";
inline constexpr const char* kCapillaryFromFile = "reading capillary drive map from file: %s\n";
inline constexpr const char* kCapillaryFromTable =
    "reading capillary drive map from the master table file";
inline constexpr const char* kPorosityFromFile = "reading porosity map from file: %s\n";
// (mapping table, ID, index map)
inline constexpr const char* kGreenAmptNoRow =
    "Error: the GREEN_AMPT_INFILTRATION table of mapping table %s has no row for ID %d of index "
    "map %s, so its cells would have porosity 0.\n";
inline constexpr const char* kPorosityFromTable =
    "reading porosity table and map from the master table file";
inline constexpr const char* kPoreIndexFromFile =
    "reading pore distribution index map from file: %s\n";
inline constexpr const char* kPoreIndexFromTable =
    "reading pore distribution index map from master table file";
inline constexpr const char* kResidualFromFile = "reading residual saturation map from file: %s\n";
inline constexpr const char* kResidualFromTable =
    "reading residual saturation map from the master table file";
inline constexpr const char* kSoilMapFromFile = "reading soil map from file: %s\n";
inline constexpr const char* kUniformMoisture = "initializing uniform initial soil water content";
inline constexpr const char* kAreaReductionFromFile = "reading area reduction map from file: %s\n";
inline constexpr const char* kAreaReductionFromTable =
    "reading area reduction map from the mapping table file.\n";
inline constexpr const char* kMoistureHotstart =
    "reading soil moisture hotstart map from file: %s\n";

// ---- Initial soil-water state -----------------------------------------------------------
inline constexpr const char* kAbovePorosity =
    "Warning: initial soil moisture above porosity in %d cells was set to the porosity\n";
inline constexpr const char* kBelowResidual = "Warning: initial soil moisture below residual "
                                              "saturation in %d cells was set to the residual "
                                              "saturation\n";
inline constexpr const char* kLakeBelowCell =
    "\nWARNING: initial water surface elevation in lake %d is %f which is\n"
    "less than the land surface elevation in grid cell %d, %f.\n"
    "You should either raise your initial lake elevation or lower that grid\n"
    "cell elevation.  Program stopped.\n";

// ---- Cell classes of the infiltration methods -------------------------------------------
inline constexpr const char* kNoConvergence =
    "Error: the %s infiltration did not converge in %d iterations in cell %d\n";

// ---- Green-Ampt with redistribution -----------------------------------------------------
inline constexpr const char* kThetaAboveOne = "oy";

// ---- Three-layer Green-Ampt -------------------------------------------------------------
inline constexpr const char* kMultiLayerNotReal =
    "A non-real number for water depth has been detected for overland cell %d in MLGA \n";

// ---- Soil-moisture accounting -----------------------------------------------------------
inline constexpr const char* kSoilMoistureNotReal =
    "A non-real number for water depth has been detected for "
    "overland cell %d in the soil moisture routine\n";

// ---- Three-layer soil tables ------------------------------------------------------------
// Limit messages of the table, by the value checked (layer number, soil ID).
inline constexpr const char* kLambda =
    "Lamda for layer %d of soil %d must be between 0.0 and 1.0 \n";
inline constexpr const char* kSuction =
    "Suction head for layer %d of soil %d must be greater than zero \n";
inline constexpr const char* kPorosity =
    "Porosity for layer %d of soil %d must be between 0.0 and 1.0 \n";
inline constexpr const char* kFieldCapacity =
    "Field Capacity for layer %d of soil %d must be between 0.0 and porosity \n";
inline constexpr const char* kWilting =
    "Wilting point for layer %d of soil %d must be between 0.0 and field capacity \n";
inline constexpr const char* kResidual =
    "Residual saturation for layer %d of soil %d must be between 0.0 and wilting point \n";
inline constexpr const char* kInitial = "Initial moisture for layer %d of soil %d must be between "
                                        "residual saturation and porosity \n ";
inline constexpr const char* kConductivity2 =
    "Soil hydraulic conductivity for layer 2 of soil %d must be greater than zero \n";
inline constexpr const char* kConductivity3 =
    "Soil hydraulic conductivity for layer 3 of soil %d must be greater than zero \n";
// The accounting divides by the top layer's thickness.
inline constexpr const char* kThickness =
    "Thickness for layer 1 of soil %d must be greater than zero \n";
inline constexpr const char* kProblems =
    "\nProblems in your multi layer G&A table \nKORVE termanating \n";
// Refusals of what the files cannot be trusted with (line number, file).
inline constexpr const char* kLongLine = "Error: line %d of %s is longer than 1023 characters\n";
inline constexpr const char* kSoilCount =
    "Error: the soil count on line %d of %s must be between 1 and 100000\n";
inline constexpr const char* kSoilId =
    "Error: soil ID %d on line %d of %s must be between 0 and 99999\n";
inline constexpr const char* kEnd = "Error: %s ends at line %d, before the %d soils it announces\n";
inline constexpr const char* kCellSoil =
    "Error: soil type %d of the cell at row %d, column %d of %s has no soil-layer record\n";

// ---- Sacramento model: parameter file, topographic index, link weights -----------------
inline constexpr const char* kSacOpen = "Cannot open Sacramento input parameter file: %s\n";
inline constexpr const char* kSacHeader =
    "The specified Sacramento model input parameter file does not\n"
    "have the proper header: KORVE_SACRAMENTO \n";
inline constexpr const char* kSacTerminated = "Program terminated in read_sacramento\n";
inline constexpr const char* kSacEarlyEnd =
    "Premature end-of-file in the Sacramento parameter input file.\n"
    "Program terminated in read_sacramento_input.\n";
inline constexpr const char* kSacDuplicate = "Duplicate cards read in Sacramento parameter file.\n";
// A capacity of 0 or less would divide 0 by 0 in the model step (keyword, file).
inline constexpr const char* kSacCapacity =
    "Error: %s in the Sacramento parameter file %s must be above 0\n";
// Warning of a start fraction, rate or saved depth brought into bounds (keyword).
inline constexpr const char* kSacChanged = "WARNING:%s changed!\n";
inline constexpr const char* kSacFlatSlope = "sslope<1.0e-6 in read_sacramento : %.10lf\n";
inline constexpr const char* kTopoNegative =
    "Warning: topodex routine has computed a negative topodex value\n"
    "Check your input elevation file for large flat areas with\n"
    "either the exact same elevation or nearly so (~0.0000x)\n"
    "If you do not want to do this, you can remove the TOPO_INDEX card from your\n"
    "KORVE project file, and the KORVE Sacramento Routine will the\n"
    "simply put its output into the channels uniformly.\n"
    "Program terminated.\n";
inline constexpr const char* kTopoPasses =
    "You have specified TOPO_INDEX in your KORVE project file.\n"
    "After 1000 iterative passes through the DEM to calculate\n"
    "the topographic index map, the routine has not succeeded.\n"
    "This is rediculous.  Your DEM must be of very poor quality.\n"
    "Please make your DEM more representative of nature in terms\n"
    "of flow paths, removing digital dams and pits.  If you do not\n"
    "want to do this, you can remove the TOPO_INDEX card from your\n"
    "KORVE project file, and the KORVE Sacramento Routine will the\n"
    "simply put its output into the channels uniformly.\n"
    "Program terminated.\n";
inline constexpr const char* kSacTopoSum =
    "Problem, sum of the topographic indices in all channel-containing grids is <=0.0\n"
    "Program terminated\n";
inline constexpr const char* kSacWeightZero = "Problem, gst_sac_weight <=0.0\nProgram terminated\n";
inline constexpr const char* kSacWeights = "Sac Weights: %lf\n";
inline constexpr const char* kSacWeightSum =
    "Problem, summation of the Sacramento weights is not equal to 1.0.\nProgram terminated.\n";
// Start-up line of a long-term run whose evapotranspiration demand nothing computes.
inline constexpr const char* kSacNoDemand =
    "Warning: without Richards infiltration or soil-moisture accounting no evapotranspiration "
    "demand is computed; the Sacramento model evaporates nothing in this run\n";

// ---- Conceptual groundwater --------------------------------------------------------------
inline constexpr const char* kCgwOpen = "Cannot open Conceptual GW input parameter file: %s\n";
inline constexpr const char* kCgwTerminated = "Program terminated in read_conceptual_gw\n";
// After the duplicate-card texts of a model's parameter file (file, keyword, both lines).
inline constexpr const char* kCardTwice =
    "Error: file %s: the card %s is given twice, on lines %d and %d\n";
// After the texts of a model's parameter file that is empty, has another header or ends
// before its values: what it lacks (file, header word; file, last line, keywords).
inline constexpr const char* kCardFileEmpty =
    "Error: file %s is empty; its first line must begin with %s\n";
inline constexpr const char* kCardFileHeader = "Error: line 1 of file %s does not begin with %s\n";
inline constexpr const char* kCardFileEnds =
    "Error: file %s ends at line %d without the values of %s\n";
// After the open message of a model's parameter file that names a folder (file).
inline constexpr const char* kFolderNotFile = "Error: %s is a folder, not a file\n";
// A cell of the LINKS map on a link the channel network lacks (file, row, column, link, links).
inline constexpr const char* kCgwLinkRange =
    "Error: the link map %s gives the cell at row %d, column %d the link %d, outside 0..%d\n";
inline constexpr const char* kCgwEarlyEnd =
    "Premature end-of-file in the Conceptual GW parameter input file.\n"
    "Program terminated in read_conceptual_gw.\n";
inline constexpr const char* kCgwDuplicate =
    "Duplicate cards read in Conceptual_GW parameter file.\n"
    "There should be only 8 different cards in the file\n"
    "with no duplicates.\n";
inline constexpr const char* kUpslopeOpen = "Can't open debug file in produce upslope area\n";
inline constexpr const char* kUpslopeFile = "upslope.out";
inline constexpr const char* kUpslopeHeader = "north: %f\nsouth: %f\neast:  %f\nwest:  %f\n"
                                              "rows:  %d\ncols:  %d\n";
inline constexpr const char* kUpslopeValue = "%6.2f ";
inline constexpr const char* kCgwLinkArea = "%d  link  %d area %8.2lf \n";
inline constexpr const char* kCgwWeights = "CGW Weights: %lf\n";
inline constexpr const char* kCgwWeightSum = "Summation of the cgw weights is not equal to 1.0.\n";
// The weights are rescaled to a sum of 1; a sum that cannot be is refused.
inline constexpr const char* kCgwWeightBad =
    "Error: the conceptual groundwater link weights sum to %g; they cannot be scaled to 1\n";
// Both models deliver their outflow only to the channel (card).
inline constexpr const char* kNeedsChannel =
    "Error: card %s needs explicit channel routing: the channel is the only taker of its "
    "outflow\n";

// ---- Event start of the soil ------------------------------------------------------------
inline constexpr const char* kEvapAtEventStart = "Total evaporation at beginning of event %lf \n";
inline constexpr const char* kMoistureOutOfRange = "cell: %d  thi: %lf  thr: %lf   phi: %lf\n";
inline constexpr const char* kMoistureRaised =
    "Problem initializing inf_redist in main loop, thi<thr at grid cell %d, increasing it to "
    "%lf\n";
inline constexpr const char* kMoistureLowered =
    "Problem initializing inf_redist in main loop, thi>phi at grid cell %d, decreasing it to "
    "%lf\n";
inline constexpr const char* kBadMoisture = "bad initial value of soil moisture cell %d\n";

// ---- Richards columns -------------------------------------------------------------------
inline constexpr const char* kRichReading = "Reading Soil Table";
inline constexpr const char* kRichDone = "   Done\n";
inline constexpr const char* kRichInitParams = "Initialize Richards Params";
inline constexpr const char* kRichRootVolume = "Inital volume of water in root zone= %lf \n \n";
inline constexpr const char* kRichColumnVolume = "Inital volume of water in soil column= %lf \n \n";
// Printed by the solver when a flux or a moisture is not a number; the run goes on.
inline constexpr const char* kRichBadFlux = "three";
inline constexpr const char* kRichBadMoisture = "two";
// A column whose passes do not converge (cell, pass cap, shortest sub-step in h).
inline constexpr const char* kRichNoConvergence =
    "Error: the Richards column of cell %d did not converge within %d passes, even in sub-steps "
    "of %g h\n";
// Refusals at start-up.
inline constexpr const char* kRichNoRelation =
    "Error: INF_RICHARDS needs the card RICHARDS_C_OPTION with brooks or havercamp\n";
inline constexpr const char* kRichIterMax = "Error: RICHARDS_ITER_MAX must be 1 or more\n";
inline constexpr const char* kRichDthetaMax = "Error: RICHARDS_DTHETA_MAX must be greater than 0\n";
inline constexpr const char* kRichSoilId = "Error: soil ID %d in %s must be between 0 and 99999\n";
inline constexpr const char* kRichShortLayer =
    "Error: layer %d of soil %d in %s does not give all its %d values\n";
inline constexpr const char* kRichNotPositive =
    "Error: the %s of layer %d of soil %d in %s must be greater than 0\n";
// (file, line, layer, soil, nodes, most nodes)
inline constexpr const char* kRichTooManyNodes =
    "Error: file %s, line %d: layer %d of soil %d gives %.0f nodes (its thickness over its node "
    "spacing), more than the %d a layer may hold\n";
inline constexpr const char* kRichTableBelowColumn =
    "Error: the water table of cell %d lies below the deepest node of its soil column\n";
// (mapping table file, longest name, the name)
inline constexpr const char* kSoilMapNameTooLong =
    "Error: the soil type map named in the mapping table %s is longer than %zu characters:\n"
    "%s\n";

} // namespace soil_msg
