// Screen and summary-file texts of the overland folder (routing schemes, surface parameters,
// initial state, boundaries, BMPs, dikes, overland lakes, wetlands), kept in one place. Texts
// with % conversions are printf formats; the others are printed as they stand.
#pragma once

namespace overland_msg {

// ---- Overland step ----------------------------------------------------------------------
inline constexpr const char* kNanBeforeRouting =
    "A non-real overland flow water depth has been detected in cell %d after applying overland "
    "boundary conditions and overland pumping.\n";
// Takes the cell as an int (%d), like the text above it; which of the two is printed tells whether
// the depth went non-real during the boundary and pumping stage or during routing.
inline constexpr const char* kNanAfterRouting =
    "A non-real overland flow water depth has been detected in cell %d after overland flow "
    "routing.\n";
// No % conversion, so it can go to printf as a format or be printed as it stands; the summary-file
// text below words the same event differently.
inline constexpr const char* kRainEndedScreen = "Rainfall for this event has ended.\n";
inline constexpr const char* kRainEndedSummary =
    "Rainfall for this event ended. Runoff is complete\n";

// ---- ADE and ADE-PC schemes -------------------------------------------------------------
inline constexpr const char* kAdeEntryNaN =
    "Overland depth is NaN at beginning of overland routing time step in cell %ld \n";
// Like kAdeEntryNaN, it takes the cell as a long (%ld), unlike the %d of the overland-step texts.
inline constexpr const char* kAdeEntryNegative =
    "Negative depth encountered at the beginning of the overland routing time step in cell %ld \n";
inline constexpr const char* kAdeProgramStopped = "Program stopped.\n";
inline constexpr const char* kAdeGreen = "green";
// Six lines, each its own format: the second and third each take one double, the fourth one long
// cell, and the rest take none. For example, the second line with 0.5 prints "Your time step is
// 0.500000 seconds", because %lf defaults to six decimals.
inline constexpr const char* kAdeStepTooSmall[] = {
    "The ADE overland routing time step is getting really small\n",
    "Your time step is %lf seconds \n",
    "Minimum time step allowed for your problem is %lf seconds \n",
    "The biggest instability problem was encountered at cell %ld \n",
    "Reduce the model time step by a factor of 2 and try again.\n",
    "Program stopped.\n",
};

// ---- Explicit scheme --------------------------------------------------------------------
inline constexpr const char* kExplicitChanging =
    " *Changing overland time step to %4.2lf seconds...\n";
inline constexpr const char* kExplicitCannotDivide =
    " *Time step to small to divide, continuing with current time step\n";
// %4.2lf prints two decimals in a field of at least four characters: 5 prints "5.00", and 10
// prints "10.00", wider than the field and unpadded.
inline constexpr const char* kExplicitReset =
    "Resetting time step to %4.2lf for overland flow...\n";
// Takes three doubles, printed under the labels curr_du, dhh and h[j]+dhh in that order; the y
// text below takes the same arguments.
inline constexpr const char* kExplicitNeedSplitX =
    "need to split...(x-dir) curr_du=%lf, dhh=%lf, h[j]+dhh=%lf\n";
inline constexpr const char* kExplicitNeedSplitY =
    "need to split...(y-dir) curr_du=%lf, dhh=%lf, h[j]+dhh=%lf\n";
// The two lines of each lake-form diagnostic go out in one call, so that the lines of
// different threads do not interleave.
inline constexpr const char* kExplicitCelerity[] = {
    "  ]x:_U_%2.4lf H%2.4lf Q:%4.2lf dt:%4.2lf j:%d\n    -> Cell Exceded Celerity Check\n",
    "  ]y:_U_%2.4lf H%2.4lf Q:%4.2lf dt:%4.2lf j:%d\n    -> Cell Exceded Celerity Check\n",
};
// Index 0 is the x direction and 1 the y direction, as in kExplicitCelerity. Each takes four
// doubles and then the int j. The underscores mark the quantity that failed: _U_ in the celerity
// text, _H_ here.
inline constexpr const char* kExplicitHeight[] = {
    "  ]x:U%2.4lf _H_%2.4lf Q:%4.2lf dt:%4.2lf j:%d\n    -> Cell Exceeded Max Height Change\n",
    "  ]y:U%2.4lf _H_%2.4lf Q:%4.2lf dt:%4.2lf j:%d\n    -> Cell Exceeded Max Height Change\n",
};
// Takes one double, the sum h+dh, and then the int j; the index picks the direction as in the two
// arrays above.
inline constexpr const char* kExplicitDepth[] = {
    "  ]x: h+dh < 0.00   (h+dh=%lf)  j:%d\n    -> Outflow Exceeded Water Depth\n",
    "  ]y: h+dh < 0.00   (h+dh=%lf)  j:%d\n    -> Outflow Exceeded Water Depth\n",
};

// ---- Surface parameters -----------------------------------------------------------------
inline constexpr const char* kRetentionMap = "reading retention storage map from file: %s\n";
// Unlike kRetentionMap, it takes no file name, because the map comes from the master table file.
inline constexpr const char* kRetentionTable =
    "reading retention storage table and map from master table file\n";
inline constexpr const char* kRoughnessMap = "reading roughness map from file: %s\n";
inline constexpr const char* kRoughnessTable =
    "reading roughness table and map from master table file\n";
inline constexpr const char* kRoughExpTable =
    "reading roughness_exp table and map from master table file\n";
// One %lf for the n value; the text opens with a blank line, and all its lines go out in one call.
inline constexpr const char* kInvalidUniformRoughness =
    "\nInvalid spatially uniform overland flow Manning n value=%lf\n"
    "Check your overland roughness inputs \n"
    "If you specified a overland roughness mapping table, you either didn't assign an index map "
    "or your index map has invalid zero values\n"
    "KORVE exiting.\n";
// One int cell (%d), followed by a second, fixed line.
inline constexpr const char* kZeroRoughness =
    "Overland Manning n=0 at grid cell %d.  Program terminating.\n"
    "Check your overland roughness inputs, mapping table and index map \n";
inline constexpr const char* kSnowDarcyWins =
    "Both manning and darcy flow are turned on for when snow is present \n"
    "Turning off manning flow for when snow is present.  Darcy still turned on. \n";
inline constexpr const char* kBlockageTable =
    "reading overland blockage table and map from master table file\n";

// ---- Initial overland state -------------------------------------------------------------
inline constexpr const char* kSweMap = "reading initial snow swe map from file: %s\n";
// The snow arrays exist in long-term runs only.
inline constexpr const char* kSweEventRun =
    "INIT_SWE_DEPTH is ignored: the snow cards count in long-term runs only\n";
inline constexpr const char* kHotstartMap = "reading overland hotstart map from file: %s\n";
// A negative depth in the initial-depth map (map, line, row, column, depth).
inline constexpr const char* kNegativeInitialDepth =
    "Error: map %s, line %d (row %d, column %d): the depth %g m is negative.\n";

// ---- Overland boundary conditions -------------------------------------------------------
inline constexpr const char* kRatingRow =
    "Error: row %d of the RATINGCURVES table in mapping table "
    "file %s is missing or has no ID in characters 1-6.\n";
// Arguments in order: file name, row, column, int code, double value and a reason string. %g keeps
// short values short, so -0.001 prints as "-0.001", not "-0.001000".
inline constexpr const char* kBoundCodeRefused =
    "Error: the OVERLAND_BOUNDARY table of %s gives the cell at row %d, column %d the code %d "
    "with the value %g: %s\n";
// This text and the two below have no conversion and no newline: each fills the closing %s of
// kBoundCodeRefused, whose own "\n" ends the line.
inline constexpr const char* kBoundCodeUnknown =
    "no overland boundary has that code (0 to 9, or 99 for a rating-curve receiver).";
inline constexpr const char* kBoundNegativeSlope =
    "a normal-depth boundary needs a slope of 0 or more.";
inline constexpr const char* kBoundXyMissing =
    "the XY boundary codes 8 and 9 need an overland XY input (card XYBDYINPUT_OVDEP, "
    "XYBDYINPUT_OVDEPTHINTERP or XYBDYINPUT_OV_STAGE_INTERP).";

// ---- BMP storage units ------------------------------------------------------------------
inline constexpr const char* kBmpReading = "Reading BMP properties table from mapping table file";
inline constexpr const char* kBmpNoMappingTable =
    "Error: the OV_BMP card has been specified in the project file but no mapping table file "
    "with the BMPS table was given.\n";
inline constexpr const char* kBmpNoTable =
    "Error: unable to read the BMPS table from mapping table file %s\n";
// After the file name come two ints: first NUM_CON as read from the table, then the project's
// contaminant count.
inline constexpr const char* kBmpConCount =
    "Error: the BMPS table in mapping table file %s has NUM_CON %d, "
    "but the project has %d contaminants.\n";
// Takes int BMP, int cell, double area and double cell area. %g drops trailing zeros, so an area
// of 900 prints "900".
inline constexpr const char* kBmpArea =
    "Error: BMP %d (cell %d) has an area of %g m2; the area of a BMP "
    "must lie between 0 and the cell area, %g m2.\n";

// ---- Dikes and low spots ----------------------------------------------------------------
inline constexpr const char* kDikeCantOpen = "Can't open input dike mask file named: %s\n";
inline constexpr const char* kDikeReadingMap = "reading overland flow dike map from file: %s\n";
// The first line takes the file name, and the second is fixed; the lines go out in order.
inline constexpr const char* kLowspotNotLowspot[] = {
    "The lowspot input file: %s does not start with the LOWSPOT card.\n",
    "The file format is invalid.  Program terminated.\n",
};
// Three fixed lines, with no conversion in any of them.
inline constexpr const char* kLowspotNoSpots[] = {
    "Premature end-of-file in the lowspot input file.\n",
    "No SPOT cards encountered before end of file.\n",
    "Program terminated.\n",
};
// The four "running in a different direction" fragments read as the continuation of "while the
// dike" in kSpotAlongDike, which prints them through its last %s.
inline constexpr const char* kSpotAlongTop =
    "is running in a different direction than along the top of the cell.";
// The four side labels have no conversion and no newline, so they fit a %s followed by a newline,
// such as the one in kSpotBelowCell.
inline constexpr const char* kDikeTop = "Dike / low spot on top side of cell";
inline constexpr const char* kSpotAlongRight =
    "is running in a different direction than along the right side of the cell.";
inline constexpr const char* kDikeRight = "Dike / low spot on right side of cell";
inline constexpr const char* kSpotAlongBottom =
    "is running in a different direction than along the bottom of the cell.";
inline constexpr const char* kDikeBottom = "Dike / low spot on bottom side of cell";
inline constexpr const char* kSpotAlongLeft =
    "is running in a different direction than along the left side of the cell.";
inline constexpr const char* kDikeLeft = "Dike / low spot on left side of cell";
// The argument order is row, column, file name, then the grid's row and column counts.
inline constexpr const char* kSpotOutside =
    "\nThe low spot in row %d col %d of the file %s lies outside the grid of %d rows and %d "
    "columns.\n"
    "Edit your lowspot file and try again.  Program terminated.\n";
// Takes row, column and the fraction as a double; %f prints 2 as "2.000000". The 0.0 to 1.5 range
// lives only in the wording.
inline constexpr const char* kSpotFraction =
    "\nThe fraction of the grid-size specified for the lowspot in the grid at\n"
    "row %d col %d is unreasonable, with a value of %f.  Acceptable\n"
    " values range from 0.0 to 1.5.  Change the value.  Program terminated.\n";
// The valid codes 1, 2, 4 and 8 are single bits, one per side of the cell. The arguments are row,
// column and file name.
inline constexpr const char* kSpotDirection =
    "\nThe low spot flow direction specified in row %d col %d in the file %s\n"
    "is not valid.  The only possible directions are: 1- top boundary, 2- right\n"
    "boundary, 4- bottom boundary, or 8- left boundary.\n"
    "Edit your lowspot file and try again.  Program terminated.\n";
inline constexpr const char* kDikeNotAdjacent =
    "\nYou have specified an overland flow dike in row %d col %d\n"
    "There is no dike adjacent to this grid cell.  Program stopped.\n";
// The side name (%s) comes before the row and the column, unlike the other low-spot texts.
inline constexpr const char* kSpotNotOnDike =
    "\nYou have specified a low spot on the %s boundary of the grid\n"
    "cell at row %d col %d.  Either the side you have specified is not on\n"
    "an overland flow dike, or the cell on the other side is out of the\n"
    "watershed.  Check your low spot file.  Program terminated.\n";
// The text stops mid-sentence at "lower than the", so it must be followed by kSpotBelowCell or
// kSpotBelowOtherCell. It takes row, column and the low-spot elevation.
inline constexpr const char* kSpotBelowCrest =
    "\nThe elevation of the overland flow dike low spot you specified in the grid\n"
    "cell located at row %d col %d is %f m.  This elevation is lower than the\n";
// Continues kSpotBelowCrest. It takes the cell elevation as a double and then a string printed on
// its own line.
inline constexpr const char* kSpotBelowCell =
    "elevation of the grid cell, which is %f m.  This situation is impossible.\n"
    "Please raise the low spot elevation to be greater than the grid cell elevation.\n"
    "%s\n"
    "Program terminated\n";
// Same arguments as kSpotBelowCell, for the cell across the dike.
inline constexpr const char* kSpotBelowOtherCell =
    "elevation of the grid cell on the other side of the dike, which is %f m.\n"
    "This situation is impossible.  Please raise the low spot elevation to be\n"
    "greater than the grid cell elevation.\n"
    "%s\n"
    "Program terminated\n";
// Takes row, column, the side name and then one of the direction fragments above, each string on
// its own line.
inline constexpr const char* kSpotAlongDike =
    "\nThe low spot you have specified in the grid at row %d  col %d does not\n"
    "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n"
    "at this low spot across the %s boundary of the cell, while the dike\n"
    "%s\n"
    "Program terminated.\n";

// ---- Overland lakes ---------------------------------------------------------------------
inline constexpr const char* kLakeReadingMap = "reading overland lake map from file: %s\n";
inline constexpr const char* kLakeCantOpen = "Can't open overland lake file named: %s\n";
// Arguments: lake number (int), map name, cell count (int). For example, lake 120 on a 100-cell
// grid prints "... lake number 120 ... than the number of cells (100)."
inline constexpr const char* kLakeNumberTooLarge =
    "Error: lake number %d in the overland lake map %s is larger than the number of cells (%d)."
    "  Program stopped.\n";
// One int lake number and two doubles rounded to two decimals, so a volume of 123.456 prints
// "123.46".
inline constexpr const char* kLakeCard = "%d   Elev: %.2lf   Volume: %.2lf\n";
inline constexpr const char* kLakeBadHeader[] = {
    "The overland lake input data file doesn't start with\n",
    " KORVE_OVERLAND_LAKE_FILE card.\n",
    "The file format is invalid.  Program terminated.\n",
};
inline constexpr const char* kLakeNoCards[] = {
    "Premature end-of-file in the overland lake input data file.\n",
    "No LAKE cards encountered before end of file.\n",
};
// The second line takes the expected count and then the read count: 5 and 4 print "Expected 5 LAKE
// cards, read 4".
inline constexpr const char* kLakeWrongCount[] = {
    "Incorrect number of LAKE cards in the overland lake input data file.\n",
    "Expected %d LAKE cards, read %d\n",
};
// Arguments: file line (int), file name, lake number (int) and the highest lake number in the map
// (int).
inline constexpr const char* kLakeBadNumber =
    "Error: LAKE card on line %d of the overland lake file %s names lake %d; the lake map holds "
    "lakes 1 to %d.\n";
inline constexpr const char* kLakeTerminated = "Program terminated.\n";
// Only the second line takes an argument (one %f), and the third ends without a newline.
inline constexpr const char* kLakeCellAbove[] = {
    "There is a lake cell in lake %d that is above the initial lake water surface\n",
    "elevation in that lake, which is specified as %f.  This situation is not\n",
    "physically realistic.  Check your lake map.  Program terminated.",
};
// Only the first line takes an argument, the lake number; the last ends without a newline.
inline constexpr const char* kLakeDrainedBelow[] = {
    "Lake %d is being drained below its' original elevation.  This is not\n",
    "allowed.  Re-size your initial lake. Program stopped.",
};
// The lake number goes to the first line; the second is fixed and has no newline.
inline constexpr const char* kLakeNotEnoughVolume[] = {
    "Not enough volume in lake %d to satisfy drainage demand.\n",
    "Program stopped in olake_extent",
};

// ---- Wetlands ---------------------------------------------------------------------------
inline constexpr const char* kWetlandsSimulating = "Simulating wetlands\n";
inline constexpr const char* kWetlandsNoMemory =
    "Problem allocating memory for array of structures in struct_alloc.\n";
// An int ID and then the map name; kWetlandMapIdNoRow below takes the same two in the opposite
// order.
inline constexpr const char* kWetlandIdNotInMap =
    "Wetland ID %d of the WETLAND_PROPERTIES table does not occur in the wetland index map "
    "%s.  Program stopped.\n";
inline constexpr const char* kWetlandMapIdNoRow =
    "The wetland index map %s holds the ID %d, which has no row in the WETLAND_PROPERTIES "
    "table.  Program stopped.\n";

// ---- Overland cards ---------------------------------------------------------------------
// An OVERTYPE word that names no scheme (line, project file, word).
inline constexpr const char* kOvertypeUnknown =
    "Error: line %d of the project file %s: OVERTYPE \"%s\" is none of EXPLICIT, ADE, ADE-PC "
    "or a scheme number.\n";
// One format holding a single %lf, the uniform retention depth used in place of the card's value.
inline constexpr const char* kRetenDepthUsage =
    "Warning: Incorrect use of RETEN_DEPTH card\n  Usage: RETEN_DEPTH <filename>-or-\n"
    "RETENTION <value>  -or-\nRETEN_DEPTH \n  Using %lf for the uniform retention depth\n\n";
// Water moving through the snowpack is routed by the ADE and ADE-PC schemes only.
inline constexpr const char* kRouteLatSnowOvertype =
    "Error: ROUTE_LAT_SNOW cannot be used with OVERTYPE 1: water moves through the snowpack "
    "only with OVERTYPE 2 (ADE) or 3 (ADE-PC).\n";

} // namespace overland_msg
