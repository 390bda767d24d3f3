// Screen texts of the cross-section hydraulics, the channel set-up and hot start, the channel
// lakes and the channel point inputs, kept in one place. Texts with % conversions are printf
// formats; the others are printed as they stand.
#pragma once

namespace chan_msg {

// ---- Event start --------------------------------------------------------------------------
inline constexpr const char* kEventNegArea =
    "Negative Area Computed At Startup for [Node][Link]: [%d][%d] ltype: %d\n";

// ---- Cross-section hydraulics ------------------------------------------------------------
inline constexpr const char* kExTrapNegArea = "In ex_section - 1\n"
                                              "program stopped for negative area, node %d, "
                                              "link %d\n";
// Breakpoint-table section: negative area, with node then link.
inline constexpr const char* kExBpNegArea = "In ex_section - 4\n"
                                            "program stopped for negative area, node %d, "
                                            "link %d\n";
// Has no conversions, so it is printed as it stands.
inline constexpr const char* kExBpTableMax =
    "Error in section: Request for table beyond max. table number.\n";
// Node, then link; printed when a node has no table.
inline constexpr const char* kExBpNoTable =
    "Error in section node %d link %d: No table specified for node\n";
// Table section: negative area, with node then link.
inline constexpr const char* kExDtNegArea = "In ex_section - 5\n"
                                            "stopped for negative area, node %d, link %d\n";
// The ex_section - N texts from here take link before node, unlike the negative area and depth
// texts.
inline constexpr const char* kExDtRoot1 = "in ex_section - 1, negative square root at:\n"
                                          "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExDtDepth2 = "in ex_section - 2, negative depth at:\n"
                                           "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExDtRoot3 = "in ex_section - 3, negative square root at:\n"
                                          "link %d node %d.  Program stopped.\n";
// Unlike its neighbours, this text does not say the program stopped.
inline constexpr const char* kExDtYabf = "in ex_section - 4, negative yabf at:\n"
                                         "link %d node %d\n";
inline constexpr const char* kExDtDepth4 = "in ex_section - 4, negative depth at:\n"
                                           "link %d node %d.  Program stopped.\n";
// Trapezoid section: negative depth, with node then link.
inline constexpr const char* kExTrapNegDepth = "In ex_section - 1\n"
                                               "program stopped for negative depth, node %d, "
                                               "link %d\n";
// Breakpoint-table section: negative depth, with node then link.
inline constexpr const char* kExBpNegDepth = "In ex_section - 3\n"
                                             "program stopped for negative depth, node %d, "
                                             "link %d\n";
// The same text as kExBpTableMax, with node and link added.
inline constexpr const char* kExBpTableMax2 =
    "Error in section node %d link %d: Request for table beyond max. table number.\n";
// Table section: negative depth, with node then link.
inline constexpr const char* kExDtNegDepth = "In ex_section - 4\n"
                                             "program stopped for negative depth, node %d, "
                                             "link %d\n";

// ---- Channel lakes ---------------------------------------------------------------------
inline constexpr const char* kLakeRemoveRating = "Removing cell %d from lake %d \n";
// Differs from kLakeRemoveRating only by the trailing space; takes cell, then lake.
inline constexpr const char* kLakeRemovePool = "Removing cell %d from lake %d\n";
// Takes only the lake number.
inline constexpr const char* kLakeDry =
    "Lake %d has gone completely dry and has no inundated overland flow cells \n"
    "KORVE will proceed assuming there is one cell inundated \n"
    "Consider increasing the initial water surface elevation, or using the static lake option \n";
// Takes the lake number, then the two grid coordinates of the last cell given.
inline constexpr const char* kLakeMaxExtent =
    "Warning: Lake #%d has reached your specified maximum areal extent\n"
    "This likely means you should increase the maximum water surface elevation\n"
    "The last grid cell coordinates defined in your input file are: [%d][%d] \n";
// Has no conversions.
inline constexpr const char* kLakeMerged =
    "Your lake has potentially merged with another lake.....\n"
    "Current KORVE formulation is not up for this. Will be "
    "soon.\n"
    "KORVE Terminating.\n";
// Takes lake, cell, then depth as %lf (double).
inline constexpr const char* kLakeTaking = "Lake %d is taking cell %d with depth %lf\n";

// ---- Channel set-up and hot start --------------------------------------------------------
inline constexpr const char* kLinkFileOpen = "Cannot open link file: %s\n";
// Printed with the link file name when the map is read.
inline constexpr const char* kReadingLinkMap = "reading link map from file: %s\n";
// Takes the active-cell number, then its link.
inline constexpr const char* kConLink = "%d  conlink  %d \n";
// Takes file, cell number, then link.
inline constexpr const char* kConLinkRange =
    "Error: the link map %s gives cell %d the link %d, which is negative.\n";
// Takes the channel input file name.
inline constexpr const char* kReadingChannelInput = "reading channel input data from file %s\n";
// Printed as it stands before the grid-stream set-up.
inline constexpr const char* kSettingUpGst = "Setting up the grid-stream data... \n";
// Printed as it stands when the set-up has finished.
inline constexpr const char* kDone = "done.\n";
// Takes the spacing as a double (%f), then the link number.
inline constexpr const char* kNodeSpacing =
    "\nYour channel node spacing is %f in link %d\n"
    "You must specify a realistic value.  Program terminated.\n";
// The names given to open, not formats.
inline constexpr const char* kShortLinksFile = "short_links.out";
inline constexpr const char* kShortLinksHead = "Links with 1 node:\n";
// One link number per row.
inline constexpr const char* kShortLinksRow = "%d\n";
inline constexpr const char* kBadThalwegFile = "bad_thalweg.out";
inline constexpr const char* kBadThalwegHead =
    "Problem    link    node    thalweg     cell    elev\n";
// The first column is always the literal 0 under "Problem". The values are link, node, bed
// (double), cell and cell elevation (double).
inline constexpr const char* kBadThalwegRow = "0     %4d    %4d   %lf   %d   %lf\n";
// Channel hot start (after the "Error in file %s, line %d: " prefix).
inline constexpr const char* kHotstartShort =
    "a channel hot-start line needs a node, a link and a water-surface elevation.\n";
// Takes the node and link read, then the node and link that were due.
inline constexpr const char* kHotstartNode =
    "the channel hot-start line is for node %d of link %d, but node %d of link %d is due.\n";
// Takes the due node, then its link.
inline constexpr const char* kHotstartEnds =
    "the channel hot-start file ends before node %d of link %d.\n";
// Takes the number of stream nodes.
inline constexpr const char* kHotstartLong =
    "the channel hot-start file holds more lines than the %d stream nodes of the network.\n";

// ---- Channel point inputs ----------------------------------------------------------------
inline constexpr const char* kPointOpen =
    "Can't open %s to read channel point source input file \n";
// The first half of a two-part message; one of the next three texts follows it and finishes the
// sentence.
inline constexpr const char* kPointSearch =
    "There is a problem with your channel source input file.  KORVE cannot\n";
// Ends kPointSearch when the NUMPT card is missing.
inline constexpr const char* kPointNoNumpt =
    "find the first card.  Check the format of your channel source file\n";
// Ends kPointSearch when the point location card is missing.
inline constexpr const char* kPointNoPoint =
    "find the point source location card.  Check the format of your channel source file\n";
// Ends kPointSearch when the count of timed changes is missing.
inline constexpr const char* kPointNoNrpds = "find the number of timed changes to your point "
                                             "inputs.  Check the format of your channel source "
                                             "file\n";
// Takes five integers: year, month, day, hour and minute.
inline constexpr const char* kPointLast =
    "\n last year %d last month %d last day %d last hour %d last minute %d \n";
// Differs from kPointEofLoop only in the words "input data file".
inline constexpr const char* kPointEofStart = "Unexpected end of file in chan point data file.\n"
                                              "Check the format of the data file.\n"
                                              "Program terminated.\n";
// Has no conversions, like kPointEofStart.
inline constexpr const char* kPointEofLoop =
    "Unexpected end of file in chan point input data file.\n"
    "Check the format of the data file.\n"
    "Program terminated.\n";
// Takes file, NUMPT, then the highest count allowed.
inline constexpr const char* kPointCount =
    "Error in the channel point-input file %s: NUMPT %d is outside 0..%d.\n";
// Takes file, point, node, then link.
inline constexpr const char* kPointPlace =
    "Error in the channel point-input file %s: point %d is at node %d of link %d, which is not "
    "a node of a stream link.\n";
// Takes three strings: file, the word found, and what was expected.
inline constexpr const char* kPointNumber =
    "Error in the channel point-input file %s: \"%s\" stands where a number (%s) is expected.\n";
// Takes the file, then the word that stands in place of the INPUT record.
inline constexpr const char* kPointNotInput =
    "Error in the channel point-input file %s: \"%s\" stands where an INPUT record is "
    "expected.\n";

} // namespace chan_msg
