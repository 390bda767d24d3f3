// Screen texts of the channel folder, kept in one place: the channel-network readers (channel
// input file, grid-stream file, lake block, pump cards), the cross-section tables and
// hydraulics, the channel set-up and hot start, the channel lakes and point inputs, the flow
// computations (hydraulic structures, node discharges, lake take-over of stream nodes,
// overland-channel exchange) and the channel routing step. Texts with % conversions are
// printf formats; the others are printed as they stand.
#pragma once

namespace channel_msg {

// ---- Channel input file --------------------------------------------------------------
inline constexpr const char* kPrematureHeader =
    "Premature end-of-file in the channel input file.\n"
    "The channel input file does not contain all the required parameter cards.\n"
    "These include: ALPHA, BETA, THETA, DX, LINKS, and MAXNODES.\n"
    "Repair your channel input file and try again.  These cards must appear at\n"
    "The beginning of the file before and COORD or LINK cards.\n"
    "Program terminated in read_chan_input.\n";
// Takes the link number. Its wording is a warning; three end nodes is the least it asks for.
inline constexpr const char* kFewNodes =
    "\n"
    "WARNING: When reading the channel input file, link %d:\n"
    "    The number of channel defining end nodes in the link is less than 3 \n"
    "    Which results only 1 computational node in this link.\n"
    "    Consider increasing the number of end nodes to at least 3 \n"
    "\tor removing this link \n";
// Takes the link number. The two texts below start with spaces, so they read as indented detail
// lines under this one.
inline constexpr const char* kReadingLink =
    "Error encountered when reading the channel input file, link %d:\n";
// No conversions.
inline constexpr const char* kManningZero = "    Manning's Roughness is 0.000\n";
// No conversions. Its rule of at least 3 pairs agrees with the lower bound of kPairsRange.
inline constexpr const char* kFewPairs =
    " Number of break point cross section pairs is less than 3\n";
// Takes two counts in order: the sum of the NUMSTRUCTS arguments, then the number of structure
// element cards found.
inline constexpr const char* kElementSum =
    "\nThe sum of NUMSTRUCTS arguments is %d, while the total number\n"
    "of hydraulic structure element cards (e.g. WEIR, ROUND_CULVERT,\n"
    "etc.) is %d.  This inconstency is intolerable.  Check your channel\n"
    "input file.  Program terminated.\n";
// Takes the dependency count.
inline constexpr const char* kManyUpstream =
    "Warning:  Maximum number of upstream dependencies is very high\n"
    "in the read_chan_input subroutine was equal to %d, which is, frankly, a\n";
// Takes the link count first and the CONNECT card count second.
inline constexpr const char* kConnectCount =
    "Your channel input file contains %d links, and %d CONNECT cards\n"
    "These two numbers must be equal.  Therefore, you have a major \n"
    "problem with your channel input file.  KORVE cannot proceed.\n"
    "program terminated.\n";
// Takes the number of CONNECT cards being searched for.
inline constexpr const char* kPrematureConnect =
    "Premature end-of-file in the channel input file.\n"
    "While searching for %d CONNECT cards\n"
    "Program terminated in read_chan_input.\n";
// Takes the link number.
inline constexpr const char* kNoTrapSection =
    "Error: Cross section parameters not found for link %d.\n";
// No conversions.
inline constexpr const char* kNoNumInterp =
    "Error: the number of interpolation points has not been specifiedfor any table. Each "
    "break-point cross-section table should have a NUM_INTERP ### card below the NPAIRS card\n";
// Takes the table number before the link number.
inline constexpr const char* kTooManyX1 =
    "\n\nError: There are more X1 cards than the NPAIRS card specifies \nfor table %d in link "
    "%d.\n";
// Has no newline, so whatever is printed next continues the same line.
inline constexpr const char* kReadingSections =
    "Reading and interpolating break-point cross-sections ";
// Takes thirteen integers, one per line, in the order of the labels: dependencies, the three
// trapezoid counts, the five breakpoint counts, lakes, structure links, structure elements and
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
// No conversions.
inline constexpr const char* kSubsurfaceMismatch =
    " ===> Error: the number of specified subsurface links does not match the number of "
    "subsurface \nparameters. Check your subsurface links to ensure that they specify the bed "
    "concuctivity and thickness\n";

// Refusals of malformed channel files: a prefix naming file and line, then the fault.
inline constexpr const char* kAtLine = "Error in file %s, line %d: ";
// Begins with its own "Error:" and names the file through %s, so it reads as a whole message
// without the kAtLine prefix.
inline constexpr const char* kBadHeader =
    "Error: the channel input file %s does not begin with the word KORVE_CHAN.\n";
// Takes the card name as a string, then the value it refused.
inline constexpr const char* kNotPositive = "%s must be positive, not %d.\n";
// Takes LINKS first, then MAXNODES.
inline constexpr const char* kTooLarge =
    "LINKS %d and MAXNODES %d give more channel nodes than can be held.\n";
// Takes the link, then the number of links as the upper bound.
inline constexpr const char* kLinkRange = "link %d is outside 1..%d.\n";
// The range starts at 0 because a downstream link of 0 marks the outlet (see kOutletNotLast).
// Takes the link, then the upper bound.
inline constexpr const char* kDownstreamRange = "downstream link %d is outside 0..%d.\n";
// Takes the count, then the largest count allowed.
inline constexpr const char* kUpstreamCount = "upstream count %d is outside 0..%d.\n";
// Takes three integers: the node, the link's largest node, then the link.
inline constexpr const char* kNodeRange = "node %d is outside 1..%d of link %d.\n";
// Takes NODES, then MAXNODES as the upper bound.
inline constexpr const char* kNodesRange = "NODES %d is outside 1..%d (MAXNODES).\n";
// The lower bound 3 is part of the text; only the upper bound is a conversion, after the NPAIRS
// value.
inline constexpr const char* kPairsRange = "NPAIRS %d is outside 3..%d.\n";
// Takes the count of erodible breakpoint links, the file name as a string, MAXNODES and the
// largest NPAIRS.
inline constexpr const char* kPairSpace =
    "Error: the %d erodible breakpoint links of channel file %s, with MAXNODES %d and NPAIRS up "
    "to %d, give more cross-section pairs than can be held.\n";
// A general range text: the name of what was counted as a string, its value, then the upper bound.
inline constexpr const char* kCountRange = "%s %d is outside 0..%d.\n";
// Takes the list's name as a string, then the count the list was to hold.
inline constexpr const char* kListPastEnd = "the file ends within the list of %s %d.\n";
// Each of these three takes only the name of the card that stands out of place.
inline constexpr const char* kNoLink = "%s needs a LINK card before it.\n";
inline constexpr const char* kNoNode = "%s needs a NODE card before it.\n";
inline constexpr const char* kNoLake = "%s needs a LAKE card before it.\n";
// Takes the lake number.
inline constexpr const char* kLakeNoCells =
    "lake %d has no NUMRATE table and NUMPTS 0: a level-pool lake needs its search cells.\n";
// Takes the table row first, then the lake.
inline constexpr const char* kLakeRatingOrder =
    "row %d of the NUMRATE table of lake %d falls below the row before it; elevations and "
    "volumes must not decrease.\n";
// Takes row, column, then lake.
inline constexpr const char* kLakeCellTwice =
    "search cell row %d, column %d is given twice in the NUMPTS list of lake %d.\n";
// Takes the card name as a string.
inline constexpr const char* kBeforeHeader =
    "%s stands before the header cards ALPHA, BETA, THETA, LINKS and MAXNODES are complete.\n";
// No conversions; it is split over two literals that join into one string.
inline constexpr const char* kConnectAfterLink = "CONNECT cards must stand before the first LINK "
                                                 "card.\n";
// Takes the card name as a string; kNotStructure has the same form.
inline constexpr const char* kNotBreakpoint = "%s stands outside a breakpoint link.\n";
inline constexpr const char* kNotStructure = "%s stands outside a structure link.\n";
// Takes the unrecognised word, which the text prints in quotes.
inline constexpr const char* kUnknownStructType = "unknown STRUCTTYPE word \"%s\".\n";
// Takes the card name.
inline constexpr const char* kNoElement = "%s has no STRUCTTYPE card before it.\n";
// Takes the link, then the node found, then the node it followed.
inline constexpr const char* kSectionOrder =
    "the cross-sections of link %d must stand at increasing nodes (node %d follows node %d).\n";
// Takes the section number before the link.
inline constexpr const char* kShortSection =
    "section %d of link %d has fewer X1 cards than its NPAIRS card gives.\n";
// Has its own "Error:" and file name. Takes the link, the file name, then the number of
// computational nodes.
inline constexpr const char* kFewCompNodes =
    "Error: link %d of the channel input file %s is a stream link with %d computational "
    "node(s); a stream link needs at least 2.\n";
// Takes the link, the file name, then the number of nodes given.
inline constexpr const char* kStructureNodes =
    "Error: structure link %d of the channel input file %s has %d given nodes; a structure "
    "link has 2.\n";
// Takes the link, then the file name.
inline constexpr const char* kNoBreakpointSection =
    "Error: breakpoint link %d of the channel input file %s has no cross-section (NPAIRS "
    "card).\n";
// Carries its own file-and-line prefix. Takes the file, the line of the late record, then the line
// of the record before it.
inline constexpr const char* kPointDateBackwards =
    "Error: file %s, line %d: this INPUT record is dated before the one on line %d; the records "
    "must follow each other in time.\n";
// Takes the node, the link, then the last node under which a point source may stand.
inline constexpr const char* kPointSourceLastNode =
    "POINTSOURCE under node %d of link %d: a stream link's point sources stand under its given "
    "nodes 1..%d, the last given node feeds no computational node.\n";
// Takes the series name as a string, then the link and the node.
inline constexpr const char* kUnknownPointSource =
    "Error: the point-source series \"%s\" of link %d, node %d in the channel input file is not "
    "a known time series.\n";
// Takes four values: the link, the file name, NODES, then the node that has no NODE block.
inline constexpr const char* kNodeWithoutElev =
    "Error: stream link %d of the channel input file %s gives NODES %d, but node %d has no NODE "
    "block with its ELEV card; every node 1..NODES of a stream link needs one.\n";
// Takes the link, then the file name.
inline constexpr const char* kNoBedParameters =
    "Error: subsurface link %d of the channel input file %s has no K_RIVER and M_RIVER cards, "
    "so it would exchange no water with the aquifer.\n";
// Takes the link and the file name, then two doubles printed with %g: the bottom width and the
// side slope.
inline constexpr const char* kBadTrapezoid =
    "Error: trapezoid link %d of the channel input file %s has bottom width %g and side slope "
    "%g; neither may be negative, and one must be above 0.\n";

// ---- Grid-stream file -----------------------------------------------------------------
inline constexpr const char* kGstHeader =
    "Error: the grid-stream file %s does not begin with the word GRIDSTREAMFILE.\n";
// No conversions; this and the next text stand without the kAtLine prefix.
inline constexpr const char* kGstNoStreamcells =
    "The second card in the grid-stream file must be STREAMCELLS\n"
    "File format error, program terminating.\n";
inline constexpr const char* kGstFewStreamcells =
    "The number of STREAMCELLS in the grid-stream (.gst) file\n"
    "must be greater than 0.  File format error, program terminating\n";
// No conversions; a progress line.
inline constexpr const char* kGstFinished =
    "Finished reading non-orthogonal channel information from gst file.\n";
// Takes the cell's row and column first, then the grid's row and column counts.
inline constexpr const char* kOutsideGrid =
    "row %d, column %d is outside the grid of %d rows and %d columns.\n";
// Takes row, then column.
inline constexpr const char* kOutsideWatershed = "row %d, column %d is not a watershed cell.\n";
// Takes the card name, then STREAMCELLS. kGstFewCells below puts its card name last.
inline constexpr const char* kGstTooMany = "more %s cards than STREAMCELLS (%d).\n";
// Takes STREAMCELLS, then the number of cards found, then the card name.
inline constexpr const char* kGstFewCells = "STREAMCELLS %d, but the file gives %d %s cards.\n";
// No conversions.
inline constexpr const char* kGstNoCell = "LINKNODE has no CELLIJ card before it.\n";
// Takes NUMNODES before the stream cell number.
inline constexpr const char* kGstTooManyPieces =
    "more LINKNODE cards than the NUMNODES (%d) of stream cell %d.\n";
// Takes the node, the number of computational nodes, then the link.
inline constexpr const char* kGstNodeRange =
    "node %d is outside the computational nodes 1..%d of link %d.\n";

// ---- Network check of the set-up (after "Error in file %s, line %d: ") -------------------
inline constexpr const char* kConnectMissing =
    "Error in file %s: link %d has no CONNECT line; every link needs exactly one.\n";
// Takes the link, then the line of its first CONNECT.
inline constexpr const char* kConnectTwice =
    "a second CONNECT line for link %d (its first is line %d); every link needs exactly one.\n";
// Takes four integers: the listing link, the listed link, the listed link again, then the link it
// drains to.
inline constexpr const char* kUpstreamDisagrees =
    "link %d lists link %d upstream, but link %d drains to link %d.\n";
// Takes the listing link, then the link it lists twice.
inline constexpr const char* kUpstreamTwice = "link %d lists link %d upstream twice.\n";
// Takes the link, then its downstream link.
inline constexpr const char* kDownstreamUnlisted =
    "link %d drains to link %d, whose CONNECT line does not list it upstream.\n";
// Takes the link, then the number of the last link.
inline constexpr const char* kOutletNotLast =
    "link %d has downstream link 0, but the outlet must be the last link, %d, and only it.\n";
// Takes the last link's number, then the link it drains to.
inline constexpr const char* kLastNotOutlet =
    "the last link, %d, drains to link %d; the outlet must be the last link (downstream link "
    "0).\n";
// Takes the link from which the downstream walk started.
inline constexpr const char* kNetworkLoop =
    "link %d lies on a loop: following the downstream links from it never reaches the "
    "outlet.\n";

// ---- Output locations ------------------------------------------------------------------
inline constexpr const char* kLocationLink =
    "Error: record %d of location file %s names link %d, outside the links 1..%d.\n";
// Takes five values: the record number, the file name, the node, the link, then the link's number
// of computational nodes.
inline constexpr const char* kLocationNode =
    "Error: record %d of location file %s names node %d of link %d, outside its computational "
    "nodes 1..%d.\n";

// ---- Pump cards ------------------------------------------------------------------------
inline constexpr const char* kPumpFlowType =
    "\n\nError in the channel input file: Flow type for pump is incorrectly\ndefined for link "
    "%d. Must be ELEV or TS.\n";

// ---- Lake block ------------------------------------------------------------------------
// The MLAKE bed thickness is read in cm, as the lake-aquifer exchange takes it.
inline constexpr const char* kLakeMinWse = "Minimum Water Surface Elevation Lake #%d: %.2lf\n";
// Takes the lake and an elevation with two decimals, the same form as the minimum and maximum
// texts.
inline constexpr const char* kLakeInitWse = "Initial Water Surface Elevation Lake #%d: %.2lf\n";
inline constexpr const char* kLakeMaxWse = "Maximum Water Surface Elevation Lake #%d: %.2lf\n";
// Takes the lake, then the number of search cells.
inline constexpr const char* kLakeCoords = "number of coords for lake #%d's search order: %d\n";
// Takes the lake, then the bed thickness in cm with one decimal.
inline constexpr const char* kLakeLosses =
    "Simulating Lake Losses for Lake #%d, Bed Thickness: %.1lf cm\n";
// Its only conversion is the lake number in the first line.
inline constexpr const char* kLakeBelowCells =
    "The initial water surface elevation specified for lake %d is below all overland cell "
    "elevations in the lake \n"
    "Consider raising you initial lake elevation to inundate at least one overland cell in the "
    "lake \n"
    "KORVE will proceed with your specified initial water surface elevation assuming one "
    "overland cell is inundated \n"
    "Expect problems if you choose to proceed in this manner \n";
// Takes a string, not a number, so the lake is named through %s.
inline constexpr const char* kLakeRating =
    "Error: something is really messed up with your lake rating curve for lake [%s].\n";

// ---- Cross-section tables ------------------------------------------------------------
inline constexpr const char* kPairsDiffer =
    "\n\nWARNING!!!! When using two break-point cross-sections the number of pairs \n"
    "            must be equal, which they are not for link %d.\n\n";
// Takes the number of pairs dropped; kDropFirstPairs has the same form for the first section.
inline constexpr const char* kDropSecondPairs =
    "  ---> Disregarding the last %d pairs of the second cross-section. <---\n\n";
inline constexpr const char* kDropFirstPairs =
    "  ---> Disregarding the last %d pairs of the first cross-section. <---\n\n";
// Takes the link number.
inline constexpr const char* kLevelsDiffer =
    "\nUsing the greater of the two number of interpolation points \nfor both cross-section in "
    "link %d.\n";
// Takes the number of interpolation points, then the table, then the link. The range 1-30000 is
// text only.
inline constexpr const char* kLevelCount =
    "\n\nError: The number of interpolation points [%d] for table %d in link %d is invalid. "
    "(Range is 1-30000.) \n";
// Takes the spacing as a double with five decimals, then the point count, the table and the link.
inline constexpr const char* kLevelSpacing =
    "\n\nError: The interpolation distance [%6.5lf] produced by the number of interpolation "
    "points [%d]\nfor table %d in link %d is invalid. (Range is 0.0001 to 1.0)\n";
// Opening line of the islands message, preceded by two blank lines. kIslandsFirst is the same line
// without them. Either is completed by kIslandsRest.
inline constexpr const char* kIslandsFirstInterp =
    "\n\nThere is a serious problem with a channel cross-section in\n";
inline constexpr const char* kIslandsFirst =
    "There is a serious problem with a channel cross-section in\n";
// Takes the link number that completes the opening line.
inline constexpr const char* kIslandsRest =
    "link %d.  The cross-section interpolation routine has found\n"
    "that this cross-section is very jagged, with over 50 'islands'\n"
    "for certain depths.  Calculating cross-section properties in\n"
    "this case is very dubious.  Check your cross section, smooth\n"
    "it if necessary and try again.\n";
// Its one conversion stands in the brackets after "channel".
inline constexpr const char* kEqualNeighbours =
    "Error in your channel (%d). Each Z values must be different from it's neighbor\n";
// Takes the link number.
inline constexpr const char* kInvalidTable =
    "\n Your breakpoint channel cross section table is invalid for link %d \n"
    "Check your cross section\n";
// Takes the node before the link.
inline constexpr const char* kFlatSection =
    "Error: the break-point cross section of node %d in link %d is flat (all elevations "
    "equal), so its depth table cannot be built.\n";
// Takes the link number.
inline constexpr const char* kTableSpace =
    "Error: link %d needs more cross-section tables than the channel input file provides "
    "for.\n";
// Takes the node, then the link.
inline constexpr const char* kUpdateStopped = "In read_chan_input - 3\n"
                                              "program stopped for negative depth, node %d, "
                                              "link %d\n";
// No conversions.
inline constexpr const char* kUpdateCapped =
    "In xsec_update - 3\n"
    "It is impossible that change of stream bed elevation is greater than maximum channel "
    "depth\n"
    "Setting the change in stream bed elevation equal to the depth of the channel\n";
// Takes the node, then the link.
inline constexpr const char* kUpdateNoConvergence =
    "In xsec_update- \n"
    "program stopped for difficulty in convergence, node %d, link %d\n";

// ---- Event start --------------------------------------------------------------------------
inline constexpr const char* kEventNegArea =
    "Negative Area Computed At Startup for [Node][Link]: [%d][%d] ltype: %d\n";

// ---- Cross-section hydraulics ------------------------------------------------------------
inline constexpr const char* kExTrapNegArea = "In ex_section - 1\n"
                                              "program stopped for negative area, node %d, "
                                              "link %d\n";
// Like the other ex_section texts here, it takes the node first and the link second. The kExDt
// root and depth texts below reverse that order.
inline constexpr const char* kExBpNegArea = "In ex_section - 4\n"
                                            "program stopped for negative area, node %d, "
                                            "link %d\n";
// No conversions. kExBpTableMax2 is its form that takes the node and the link.
inline constexpr const char* kExBpTableMax =
    "Error in section: Request for table beyond max. table number.\n";
// Takes the node, then the link.
inline constexpr const char* kExBpNoTable =
    "Error in section node %d link %d: No table specified for node\n";
inline constexpr const char* kExDtNegArea = "In ex_section - 5\n"
                                            "stopped for negative area, node %d, link %d\n";
// Takes the link first, then the node, as do the next four texts.
inline constexpr const char* kExDtRoot1 = "in ex_section - 1, negative square root at:\n"
                                          "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExDtDepth2 = "in ex_section - 2, negative depth at:\n"
                                           "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExDtRoot3 = "in ex_section - 3, negative square root at:\n"
                                          "link %d node %d.  Program stopped.\n";
// Unlike its neighbours, it has no "Program stopped" line.
inline constexpr const char* kExDtYabf = "in ex_section - 4, negative yabf at:\n"
                                         "link %d node %d\n";
inline constexpr const char* kExDtDepth4 = "in ex_section - 4, negative depth at:\n"
                                           "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExTrapNegDepth = "In ex_section - 1\n"
                                               "program stopped for negative depth, node %d, "
                                               "link %d\n";
inline constexpr const char* kExBpNegDepth = "In ex_section - 3\n"
                                             "program stopped for negative depth, node %d, "
                                             "link %d\n";
// Takes the node, then the link.
inline constexpr const char* kExBpTableMax2 =
    "Error in section node %d link %d: Request for table beyond max. table number.\n";
inline constexpr const char* kExDtNegDepth = "In ex_section - 4\n"
                                             "program stopped for negative depth, node %d, "
                                             "link %d\n";

// ---- Channel lakes ---------------------------------------------------------------------
inline constexpr const char* kLakeRemoveRating = "Removing cell %d from lake %d \n";
// Takes the cell, then the lake. It matches kLakeRemoveRating except for that text's trailing
// space.
inline constexpr const char* kLakeRemovePool = "Removing cell %d from lake %d\n";
// Takes the lake number.
inline constexpr const char* kLakeDry =
    "Lake %d has gone completely dry and has no inundated overland flow cells \n"
    "KORVE will proceed assuming there is one cell inundated \n"
    "Consider increasing the initial water surface elevation, or using the static lake option \n";
// Takes the lake, then the row and column of the last cell given for it.
inline constexpr const char* kLakeMaxExtent =
    "Warning: Lake #%d has reached your specified maximum areal extent\n"
    "This likely means you should increase the maximum water surface elevation\n"
    "The last grid cell coordinates defined in your input file are: [%d][%d] \n";
// No conversions.
inline constexpr const char* kLakeMerged =
    "Your lake has potentially merged with another lake.....\n"
    "Current KORVE formulation is not up for this. Will be "
    "soon.\n"
    "KORVE Terminating.\n";
// Takes the lake, the cell, then the depth as a double.
inline constexpr const char* kLakeTaking = "Lake %d is taking cell %d with depth %lf\n";

// ---- Channel set-up and hot start --------------------------------------------------------
inline constexpr const char* kLinkFileOpen = "Cannot open link file: %s\n";
// Takes the file name.
inline constexpr const char* kReadingLinkMap = "reading link map from file: %s\n";
// Takes two integers: the first before the word conlink, the second after it.
inline constexpr const char* kConLink = "%d  conlink  %d \n";
// Takes the file name, the cell, then the negative link value.
inline constexpr const char* kConLinkRange =
    "Error: the link map %s gives cell %d the link %d, which is negative.\n";
// Takes the file name.
inline constexpr const char* kReadingChannelInput = "reading channel input data from file %s\n";
// No conversions; it is a progress line that kDone can finish.
inline constexpr const char* kSettingUpGst = "Setting up the grid-stream data... \n";
inline constexpr const char* kDone = "done.\n";
// Takes the spacing as a double with %f, then the link.
inline constexpr const char* kNodeSpacing =
    "\nYour channel node spacing is %f in link %d\n"
    "You must specify a realistic value.  Program terminated.\n";
// A file name, not a format. kShortLinksHead and kShortLinksRow are what it holds.
inline constexpr const char* kShortLinksFile = "short_links.out";
inline constexpr const char* kShortLinksHead = "Links with 1 node:\n";
// Takes one link number per row.
inline constexpr const char* kShortLinksRow = "%d\n";
// A file name, not a format; the two texts below are its heading and rows.
inline constexpr const char* kBadThalwegFile = "bad_thalweg.out";
inline constexpr const char* kBadThalwegHead =
    "Problem    link    node    thalweg     cell    elev\n";
// The first column is always the literal 0. The conversions fill link, node, thalweg, cell and
// elevation, under the six heading columns of kBadThalwegHead.
inline constexpr const char* kBadThalwegRow = "0     %4d    %4d   %lf   %d   %lf\n";
// Channel hot start (after the "Error in file %s, line %d: " prefix).
inline constexpr const char* kHotstartShort =
    "a channel hot-start line needs a node, a link and a water-surface elevation.\n";
// Takes four integers: the node and link on the line, then the node and link that were expected.
inline constexpr const char* kHotstartNode =
    "the channel hot-start line is for node %d of link %d, but node %d of link %d is due.\n";
// Takes the node, then the link.
inline constexpr const char* kHotstartEnds =
    "the channel hot-start file ends before node %d of link %d.\n";
// Takes the number of stream nodes.
inline constexpr const char* kHotstartLong =
    "the channel hot-start file holds more lines than the %d stream nodes of the network.\n";
// Matching of the XY stream input points to node pairs.
inline constexpr const char* kXyMatchHead =
    "Matching up stream input to current link/node network \n";
// Takes the input number, the distance in metres as a double, then the link and the node.
inline constexpr const char* kXyMatch =
    "For input %d the closest link/node pair is %lf m from link %d node %d \n \n";

// ---- Channel point inputs ----------------------------------------------------------------
inline constexpr const char* kPointOpen =
    "Can't open %s to read channel point source input file \n";
// Ends mid-sentence. kPointNoNumpt, kPointNoPoint and kPointNoNrpds each begin with the word that
// completes it.
inline constexpr const char* kPointSearch =
    "There is a problem with your channel source input file.  KORVE cannot\n";
inline constexpr const char* kPointNoNumpt =
    "find the first card.  Check the format of your channel source file\n";
inline constexpr const char* kPointNoPoint =
    "find the point source location card.  Check the format of your channel source file\n";
inline constexpr const char* kPointNoNrpds = "find the number of timed changes to your point "
                                             "inputs.  Check the format of your channel source "
                                             "file\n";
// Takes five integers in order: year, month, day, hour, minute.
inline constexpr const char* kPointLast =
    "\n last year %d last month %d last day %d last hour %d last minute %d \n";
// No conversions; kPointEofLoop differs only in the words "input data".
inline constexpr const char* kPointEofStart = "Unexpected end of file in chan point data file.\n"
                                              "Check the format of the data file.\n"
                                              "Program terminated.\n";
inline constexpr const char* kPointEofLoop =
    "Unexpected end of file in chan point input data file.\n"
    "Check the format of the data file.\n"
    "Program terminated.\n";
// Takes the file name, NUMPT, then the largest count allowed.
inline constexpr const char* kPointCount =
    "Error in the channel point-input file %s: NUMPT %d is outside 0..%d.\n";
// Takes the file name, the point number, then its node and link.
inline constexpr const char* kPointPlace =
    "Error in the channel point-input file %s: point %d is at node %d of link %d, which is not "
    "a node of a stream link.\n";
// Takes the file name, then the text found, which is printed in quotes.
inline constexpr const char* kPointNotInput =
    "Error in the channel point-input file %s: \"%s\" stands where an INPUT record is "
    "expected.\n";

// ---- Hydraulic structures ------------------------------------------------------------
inline constexpr const char* kCulvZeroLength1 =
    "Problem in culv_flow (ex_flow_route).  The culvert barrel length";
// Completes kCulvZeroLength1, which has no newline. Takes the culvert number.
inline constexpr const char* kCulvZeroLength2 =
    "in culvert number %d is 0.0.  This is not possible. Program terminated.\n";
// Has no newline; kZbrentFailed2 completes it with the culvert number.
inline constexpr const char* kZbrentFailed1 =
    "Problem in zbrent (ex_flow_route). Hydraulic short culvert routine ";
inline constexpr const char* kZbrentFailed2 = "The flow cannot be determine in culvert number %d\n";
// None of these three has a newline or a conversion.
inline constexpr const char* kZbrentProblem = "Problem in ZBRENT root finder";
inline constexpr const char* kZbrentBracket = "Root must be bracketed";
inline constexpr const char* kZbrentMaxIter = "Maximum number of iterations exceeded in ZBRENT";
// Takes the link number. kLinkErrorNext is the same with the colon placed after the number.
inline constexpr const char* kLinkErrorFirst = "Error in link number: %d ";
inline constexpr const char* kLinkErrorNext = "Error in link number %d: ";
// Start-up checks of the structure links.
inline constexpr const char* kStructManyUpstream =
    "Error: structure link %d has %d upstream links; a structure link must have exactly one.\n"
    "Insert a short stream link as the junction above the structure.\n";
// Takes the structure link.
inline constexpr const char* kStructNoUpstream =
    "Error: structure link %d has no upstream link; a structure link must have exactly one.\n";
// Takes the structure link, then the structure link above it.
inline constexpr const char* kStructInSeries =
    "Error: structure link %d has structure link %d above it; a structure needs a stream link or a "
    "lake on each side.\nInsert a short stream link between the two structures.\n";
// Takes the link number.
inline constexpr const char* kStructIsOutlet =
    "Error: structure link %d is the outlet link; the outlet must be a stream link.\n";
// Takes the element first, then the structure link; kOvalInletControl has the same order.
inline constexpr const char* kSagWeirShape =
    "Error: sag weir element %d of structure link %d needs SHALLOW_SLOPE greater than "
    "STEEP_SLOPE and a positive CREST_LENGTH.\n";
inline constexpr const char* kOvalInletControl =
    "Warning: oval culvert element %d of structure link %d passes no water while its inlet "
    "controls the flow.\n";

// ---- Node discharges -----------------------------------------------------------------
inline constexpr const char* kOutletFewNodes[] = {
    "There is one or less nodes in the outlet link ",
    "There must be two or more nodes in the outlet link ",
    "Add one or more nodes to the outlet link ",
    "Remember, there is one less KORVE node in a link than QRZ nodes ",
    "Program stopped.",
};
// Four lines without newlines, unlike the single-string texts around them.
inline constexpr const char* kOutletNegativeSlope[] = {
    "The outlet slope is negative.  Make sure that the bed",
    "elevation of the most downstream node is lower than",
    "the bed elevation of the node just upstream from it.",
    "Program stopped.",
};

// ---- Lake take-over of stream nodes --------------------------------------------------
inline constexpr const char* kCaptureProblem =
    "Problem with the stream capturing routine, verify channel setup [%d][%d]:%.10lf\n";
// Takes two integers, the lake elevation with two decimals in a field of seven, then the
// downstream link and nx.
inline constexpr const char* kNodeTaken =
    "stream node taken: [%d][%d] lake_elev: %7.2lf, dslink:%d nx: %d\n";
// Takes the link number.
inline constexpr const char* kLinkTaken = "***KORVE  has overtaken stream link: %d***\n";
// Takes the link, the lake elevation, then the downstream link and nx.
inline constexpr const char* kLinkReleased =
    "stream link released: [%d] lake_elev: %7.2lf, dslink:%d nx: %d\n";
// Takes the link, then the node.
inline constexpr const char* kDepthNaN =
    "In ex_flow_route A:  Channel depth is not a number at link %d node %d\n";
// Takes eight values: two integers, three doubles (elevation, depth, lake elevation) and three
// integers (dslink, nx, nx1_og).
inline constexpr const char* kNodeReleased = "node released:[%d][%d], elev:%.1lf, depth:%.3lf, "
                                             "lakeelev:%.1lf, dslink:%d,nx: %d, nx1_og: %d\n";
// Takes the lake, the volume as a double with %g, then the node and the link.
inline constexpr const char* kLakeVolumeNegative =
    "Error: lake %d holds a negative volume (%g m3) while releasing node %d of link %d.\n";
// ---- Overland-channel exchange -------------------------------------------------------
inline constexpr const char* kLateralNaN =
    "lateral inflow for node %ld link %ld is not a number \n";

// ---- Channel routing scheme and channel step ---------------------------------------
inline constexpr const char* kAreaNaN =
    "In ex_flow_route 1:  cross-sectional area is not a number at link %d node %d\n";
// step_msg in chan_step_messages.h holds the same texts under the same names as this section. A
// change to one leaves the other as it was.
inline constexpr const char* kNegativeDepth =
    "in ex_flow_route 2, negative depth at link %d node %d\n";
// No newline.
inline constexpr const char* kProgramStopped = "program stopped.";
// No conversions. MAX_COURANT_NUMBER is the max_courant_number card of channel_cards.cpp.
inline constexpr const char* kSubStepTooSmall =
    "The channel routing time step is getting really small\n"
    "less than 1/1000 of a second\n"
    "Reduce the model time step and/or MAX_COURANT_NUMBER (default=0.04) \n"
    "Program stopped.\n";
// chan_check_courant_number raises this with ERR_STOP when explicit routing has a limit at or
// below 0.
inline constexpr const char* kCourantNotPositive =
    "Error: MAX_COURANT_NUMBER must be greater than 0.\n";

// ---- Project cards that print their value ---------------------------------------------
inline constexpr const char* kEchoAlpha = "Alpha = %lf\n";
// Each echo_double card of channel_cards.cpp is paired with a %lf text, and each echo_int card
// with a %d text. A text's conversion must stay matched to its card's kind.
inline constexpr const char* kEchoBeta = "Beta = %lf\n";
inline constexpr const char* kEchoTheta = "Theta = %lf\n";
inline constexpr const char* kEchoChannelGridsize = "Channel grid size = %lf\n";
// Paired with the q_min card.
inline constexpr const char* kEchoMinimumFlow = "Minimum channel flow = %lf\n";
// Paired with the channel_deltat card, an echo_int card, hence %d.
inline constexpr const char* kEchoChannelTimeStep = "Channel time step = %d\n";
inline constexpr const char* kEchoDrainageTime = "Drainage time = %d\n";
// Paired with n_links; kEchoNodes is paired with max_nodes.
inline constexpr const char* kEchoLinks = "Number of links = %d\n";
inline constexpr const char* kEchoNodes = "Number of nodes = %d\n";

// ---- Stream- and lake-aquifer exchange (a table beyond the largest: kExBpTableMax) -----------
inline constexpr const char* kQrivNaN = "qriv in node %ld link %ld is not a number\n";
// No newline, and it ends with a space; kCheckInput has the same form.
inline constexpr const char* kQrivZeroed = "qriv set to zero in this node ";
inline constexpr const char* kCheckInput = "check your input ";

} // namespace channel_msg
