// Screen texts of the channel-network readers (channel input file, grid-stream file, lake
// block, pump cards) and of the cross-section tables, kept in one place. Texts with %
// conversions are printf formats; the others are printed as they stand.
#pragma once

namespace chan_msg {

// ---- Channel input file --------------------------------------------------------------
inline constexpr const char* kPrematureHeader =
    "Premature end-of-file in the channel input file.\n"
    "The channel input file does not contain all the required parameter cards.\n"
    "These include: ALPHA, BETA, THETA, DX, LINKS, and MAXNODES.\n"
    "Repair your channel input file and try again.  These cards must appear at\n"
    "The beginning of the file before and COORD or LINK cards.\n"
    "Program terminated in read_chan_input.\n";
// Takes one int, the link number. Like every %d below, the argument must really be an int, since
// printf does not convert a long or size_t.
inline constexpr const char* kFewNodes =
    "\n"
    "WARNING: When reading the channel input file, link %d:\n"
    "    The number of channel defining end nodes in the link is less than 3 \n"
    "    Which results only 1 computational node in this link.\n"
    "    Consider increasing the number of end nodes to at least 3 \n"
    "\tor removing this link \n";
// Header line for the kManningZero and kFewPairs lines that follow; it takes the link number.
inline constexpr const char* kReadingLink =
    "Error encountered when reading the channel input file, link %d:\n";
inline constexpr const char* kManningZero = "    Manning's Roughness is 0.000\n";
inline constexpr const char* kFewPairs =
    " Number of break point cross section pairs is less than 3\n";
// Takes two ints in this order: the NUMSTRUCTS sum, then the count of element cards.
inline constexpr const char* kElementSum =
    "\nThe sum of NUMSTRUCTS arguments is %d, while the total number\n"
    "of hydraulic structure element cards (e.g. WEIR, ROUND_CULVERT,\n"
    "etc.) is %d.  This inconstency is intolerable.  Check your channel\n"
    "input file.  Program terminated.\n";
// Takes one int, the largest upstream count.
inline constexpr const char* kManyUpstream =
    "Warning:  Maximum number of upstream dependencies is very high\n"
    "in the read_chan_input subroutine was equal to %d, which is, frankly, a\n";
// Takes the link count, then the CONNECT-card count.
inline constexpr const char* kConnectCount =
    "Your channel input file contains %d links, and %d CONNECT cards\n"
    "These two numbers must be equal.  Therefore, you have a major \n"
    "problem with your channel input file.  KORVE cannot proceed.\n"
    "program terminated.\n";
// Takes one int, the number of CONNECT cards sought.
inline constexpr const char* kPrematureConnect =
    "Premature end-of-file in the channel input file.\n"
    "While searching for %d CONNECT cards\n"
    "Program terminated in read_chan_input.\n";
inline constexpr const char* kNoTrapSection =
    "Error: Cross section parameters not found for link %d.\n";
// Has no conversion, so it is printed as it stands.
inline constexpr const char* kNoNumInterp =
    "Error: the number of interpolation points has not been specifiedfor any table. Each "
    "break-point cross-section table should have a NUM_INTERP ### card below the NPAIRS card\n";
// Takes the table number first and the link second, the reverse of most messages here.
inline constexpr const char* kTooManyX1 =
    "\n\nError: There are more X1 cards than the NPAIRS card specifies \nfor table %d in link "
    "%d.\n";
// Ends without a line feed, so whatever is printed next continues on the same line.
inline constexpr const char* kReadingSections =
    "Reading and interpolating break-point cross-sections ";
// Takes thirteen ints, one per line, in the order the lines are written. The counts run from the
// upstream maximum through the trapezoid and breakpoint figures to lakes, structures, elements and
// groundwater links.
inline constexpr const char* kSummary = "\n\nChannel input data:\n"
                                        "  max. number of u.s. dependencies:      %d\n"
                                        "  number of trapezoidal links:           %d\n"
                                        "    num w/ subsurface attribute:           %d\n"
                                        "    num w/ erodible attribute:             %d\n"
                                        "  number of breakpoint links:            %d\n"
                                        "    num w/ subsurface attribute:           %d\n"
                                        "    num w/ erodible attribute:             %d\n"
                                        "    max number of xsec in any bp link:     %d\n"
                                        "    max number of xsec pairs:              %d\n"
                                        "  number of lake links:                  %d\n"
                                        "  number of hydraulic structure links:   %d\n"
                                        "    total no. of hydr. structure elements: %d\n"
                                        "  number of groundwater links:           %d\n";
// Has no conversion, so it is printed as it stands.
inline constexpr const char* kSubsurfaceMismatch =
    " ===> Error: the number of specified subsurface links does not match the number of "
    "subsurface \nparameters. Check your subsurface links to ensure that they specify the bed "
    "concuctivity and thickness\n";

// Refusals of malformed channel files: a prefix naming file and line, then the fault.
inline constexpr const char* kAtLine = "Error in file %s, line %d: ";
// Each text from here to the grid-stream block is meant to follow the kAtLine prefix, so none of
// them repeats the file or line except those that name the file as a %s of their own. This one
// takes the file name.
inline constexpr const char* kBadHeader =
    "Error: the channel input file %s does not begin with the word KORVE_CHAN.\n";
// Takes a name string, such as a keyword, and then the int found.
inline constexpr const char* kNotPositive = "%s must be positive, not %d.\n";
// Takes the LINKS value, then the MAXNODES value.
inline constexpr const char* kTooLarge =
    "LINKS %d and MAXNODES %d give more channel nodes than can be held.\n";
inline constexpr const char* kLinkRange = "link %d is outside 1..%d.\n";
// The lower bound is 0, unlike kLinkRange's 1, so a downstream link of 0 is inside the stated
// range.
inline constexpr const char* kDownstreamRange = "downstream link %d is outside 0..%d.\n";
inline constexpr const char* kUpstreamCount = "upstream count %d is outside 0..%d.\n";
// Takes the node, the upper bound, then the link.
inline constexpr const char* kNodeRange = "node %d is outside 1..%d of link %d.\n";
inline constexpr const char* kNodesRange = "NODES %d is outside 1..%d (MAXNODES).\n";
// The lower bound 3 is fixed in the text, and only the upper bound is an argument after the NPAIRS
// value.
inline constexpr const char* kPairsRange = "NPAIRS %d is outside 3..%d.\n";
// Takes the erodible-link count, the file name, MAXNODES, then the largest NPAIRS.
inline constexpr const char* kPairSpace =
    "Error: the %d erodible breakpoint links of channel file %s, with MAXNODES %d and NPAIRS up "
    "to %d, give more cross-section pairs than can be held.\n";
// Takes a name, the value, then the upper bound; the lower bound 0 is fixed.
inline constexpr const char* kCountRange = "%s %d is outside 0..%d.\n";
inline constexpr const char* kListPastEnd = "the file ends within the list of %s %d.\n";
// kNoLink through kBeforeHeader, and kNotBreakpoint, kNotStructure and kNoElement, each take one
// %s, the card's name.
inline constexpr const char* kNoLink = "%s needs a LINK card before it.\n";
inline constexpr const char* kNoNode = "%s needs a NODE card before it.\n";
inline constexpr const char* kNoLake = "%s needs a LAKE card before it.\n";
inline constexpr const char* kBeforeHeader =
    "%s stands before the header cards ALPHA, BETA, THETA, LINKS and MAXNODES are complete.\n";
// Has no conversion, so it is printed as it stands.
inline constexpr const char* kConnectAfterLink = "CONNECT cards must stand before the first LINK "
                                                 "card.\n";
inline constexpr const char* kNotBreakpoint = "%s stands outside a breakpoint link.\n";
inline constexpr const char* kNotStructure = "%s stands outside a structure link.\n";
// The word is printed inside double quotes, so a word with trailing blanks stays visible.
inline constexpr const char* kUnknownStructType = "unknown STRUCTTYPE word \"%s\".\n";
inline constexpr const char* kNoElement = "%s has no STRUCTTYPE card before it.\n";
// Takes the link, the node just read, then the node before it.
inline constexpr const char* kSectionOrder =
    "the cross-sections of link %d must stand at increasing nodes (node %d follows node %d).\n";
// Takes the section number, then the link.
inline constexpr const char* kShortSection =
    "section %d of link %d has fewer X1 cards than its NPAIRS card gives.\n";
// Takes the link, the file name, then the count of computational nodes.
inline constexpr const char* kFewCompNodes =
    "Error: link %d of the channel input file %s is a stream link with %d computational "
    "node(s); a stream link needs at least 2.\n";
inline constexpr const char* kStructureNodes =
    "Error: structure link %d of the channel input file %s has %d given nodes; a structure "
    "link has 2.\n";
inline constexpr const char* kNoBreakpointSection =
    "Error: breakpoint link %d of the channel input file %s has no cross-section (NPAIRS "
    "card).\n";
// Takes the series name, then the link, then the node.
inline constexpr const char* kUnknownPointSource =
    "Error: the point-source series \"%s\" of link %d, node %d in the channel input file is not "
    "a known time series.\n";
inline constexpr const char* kNoBedParameters =
    "Error: subsurface link %d of the channel input file %s has no K_RIVER and M_RIVER cards, "
    "so it would exchange no water with the aquifer.\n";
// The two widths print with %g, so they take doubles and come out short: 2.5 stays "2.5", and
// 0.00001 becomes "1e-05".
inline constexpr const char* kBadTrapezoid =
    "Error: trapezoid link %d of the channel input file %s has bottom width %g and side slope "
    "%g; neither may be negative, and one must be above 0.\n";

// ---- Grid-stream file -----------------------------------------------------------------
inline constexpr const char* kGstHeader =
    "Error: the grid-stream file %s does not begin with the word GRIDSTREAMFILE.\n";
// kGstNoStreamcells, kGstFewStreamcells, kGstFinished and kGstNoCell have no conversion and are
// printed as they stand.
inline constexpr const char* kGstNoStreamcells =
    "The second card in the grid-stream file must be STREAMCELLS\n"
    "File format error, program terminating.\n";
inline constexpr const char* kGstFewStreamcells =
    "The number of STREAMCELLS in the grid-stream (.gst) file\n"
    "must be greater than 0.  File format error, program terminating\n";
inline constexpr const char* kGstFinished =
    "Finished reading non-orthogonal channel information from gst file.\n";
// Takes the row, the column, then the grid's row and column counts.
inline constexpr const char* kOutsideGrid =
    "row %d, column %d is outside the grid of %d rows and %d columns.\n";
inline constexpr const char* kOutsideWatershed = "row %d, column %d is not a watershed cell.\n";
// Takes the card's name, then the STREAMCELLS count.
inline constexpr const char* kGstTooMany = "more %s cards than STREAMCELLS (%d).\n";
inline constexpr const char* kGstNoCell = "LINKNODE has no CELLIJ card before it.\n";
// Takes the NUMNODES value, then the stream cell's number.
inline constexpr const char* kGstTooManyPieces =
    "more LINKNODE cards than the NUMNODES (%d) of stream cell %d.\n";
// Takes the node, the highest computational node, then the link.
inline constexpr const char* kGstNodeRange =
    "node %d is outside the computational nodes 1..%d of link %d.\n";

// ---- Output locations ------------------------------------------------------------------
inline constexpr const char* kLocationLink =
    "Error: record %d of location file %s names link %d, outside the links 1..%d.\n";
// Takes the record, the file name, the node, the link, then the highest computational node.
inline constexpr const char* kLocationNode =
    "Error: record %d of location file %s names node %d of link %d, outside its computational "
    "nodes 1..%d.\n";

// ---- Pump cards ------------------------------------------------------------------------
inline constexpr const char* kPumpFlowType =
    "\n\nError in the channel input file: Flow type for pump is incorrectly\ndefined for link "
    "%d. Must be ELEV or TS.\n";

// ---- Lake block ------------------------------------------------------------------------
inline constexpr const char* kLakeMinWse = "Minimum Water Surface Elevation Lake #%d: %.2lf\n";
inline constexpr const char* kLakeInitWse = "Initial Water Surface Elevation Lake #%d: %.2lf\n";
inline constexpr const char* kLakeMaxWse = "Maximum Water Surface Elevation Lake #%d: %.2lf\n";
inline constexpr const char* kLakeCoords = "number of coords for lake #%d's search order: %d\n";
// The bed thickness prints with one decimal, so 0.25 comes out as "0.2" or "0.3", depending on
// rounding.
inline constexpr const char* kLakeLosses =
    "Simulating Lake Losses for Lake #%d, Bed Thickness: %.1lf m\n";
// Has no conversion after the lake number; the message goes on to the run continuing, so it reads
// as a warning rather than a stop.
inline constexpr const char* kLakeBelowCells =
    "The initial water surface elevation specified for lake %d is below all overland cell "
    "elevations in the lake \n"
    "Consider raising you initial lake elevation to inundate at least one overland cell in the "
    "lake \n"
    "KORVE will proceed with your specified initial water surface elevation assuming one "
    "overland cell is inundated \n"
    "Expect problems if you choose to proceed in this manner \n";
// Takes the lake's name as a string, printed inside square brackets.
inline constexpr const char* kLakeRating =
    "Error: something is really messed up with your lake rating curve for lake [%s].\n";

// ---- Cross-section tables ------------------------------------------------------------
inline constexpr const char* kPairsDiffer =
    "\n\nWARNING!!!! When using two break-point cross-sections the number of pairs \n"
    "            must be equal, which they are not for link %d.\n\n";
// kDropSecondPairs and kDropFirstPairs take the number of pairs left out.
inline constexpr const char* kDropSecondPairs =
    "  ---> Disregarding the last %d pairs of the second cross-section. <---\n\n";
inline constexpr const char* kDropFirstPairs =
    "  ---> Disregarding the last %d pairs of the first cross-section. <---\n\n";
inline constexpr const char* kLevelsDiffer =
    "\nUsing the greater of the two number of interpolation points \nfor both cross-section in "
    "link %d.\n";
// Takes the count of interpolation points, the table, then the link; the range 1-30000 is fixed in
// the text.
inline constexpr const char* kLevelCount =
    "\n\nError: The number of interpolation points [%d] for table %d in link %d is invalid. "
    "(Range is 1-30000.) \n";
// The spacing prints with %6.5lf, five decimals in at least six characters, so 0.0001 shows as
// "0.00010"; the count, table and link follow as ints.
inline constexpr const char* kLevelSpacing =
    "\n\nError: The interpolation distance [%6.5lf] produced by the number of interpolation "
    "points [%d]\nfor table %d in link %d is invalid. (Range is 0.0001 to 1.0)\n";
// kIslandsFirstInterp and kIslandsFirst are two openings, with and without leading blank lines,
// for the same body. Each reads as one sentence with kIslandsRest, which takes the link number,
// when printed straight after it.
inline constexpr const char* kIslandsFirstInterp =
    "\n\nThere is a serious problem with a channel cross-section in\n";
inline constexpr const char* kIslandsFirst =
    "There is a serious problem with a channel cross-section in\n";
inline constexpr const char* kIslandsRest =
    "link %d.  The cross-section interpolation routine has found\n"
    "that this cross-section is very jagged, with over 50 'islands'\n"
    "for certain depths.  Calculating cross-section properties in\n"
    "this case is very dubious.  Check your cross section, smooth\n"
    "it if necessary and try again.\n";
// Takes one int.
inline constexpr const char* kEqualNeighbours =
    "Error in your channel (%d). Each Z values must be different from it's neighbor\n";
inline constexpr const char* kInvalidTable =
    "\n Your breakpoint channel cross section table is invalid for link %d \n"
    "Check your cross section\n";
inline constexpr const char* kFlatSection =
    "Error: the break-point cross section of node %d in link %d is flat (all elevations "
    "equal), so its depth table cannot be built.\n";
inline constexpr const char* kTableSpace =
    "Error: link %d needs more cross-section tables than the channel input file provides "
    "for.\n";
// kUpdateStopped and kUpdateNoConvergence take the node before the link.
inline constexpr const char* kUpdateStopped = "In read_chan_input - 3\n"
                                              "program stopped for negative depth, node %d, "
                                              "link %d\n";
// Has no conversion, so it is printed as it stands.
inline constexpr const char* kUpdateCapped =
    "In xsec_update - 3\n"
    "It is impossible that change of stream bed elevation is greater than maximum channel "
    "depth\n"
    "Setting the change in stream bed elevation equal to the depth of the channel\n";
inline constexpr const char* kUpdateNoConvergence =
    "In xsec_update- \n"
    "program stopped for difficulty in convergence, node %d, link %d\n";

} // namespace chan_msg
