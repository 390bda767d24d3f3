// Screen texts of the channel flow computations: hydraulic structures, node discharges, the
// lake take-over of stream nodes and the overland-channel exchange, kept in one place. Texts
// with % conversions are printf formats; the others are printed as lines of their own.
#pragma once

namespace route_msg {

// ---- Hydraulic structures ------------------------------------------------------------
inline constexpr const char* kCulvZeroLength1 =
    "Problem in culv_flow (ex_flow_route).  The culvert barrel length";
// Second line of the zero-length culvert message, after kCulvZeroLength1; it takes the culvert
// number.
inline constexpr const char* kCulvZeroLength2 =
    "in culvert number %d is 0.0.  This is not possible. Program terminated.\n";
// First line of the short-culvert root-finding failure; kZbrentFailed2 follows with the culvert
// number.
inline constexpr const char* kZbrentFailed1 =
    "Problem in zbrent (ex_flow_route). Hydraulic short culvert routine ";
inline constexpr const char* kZbrentFailed2 =
    "The flow cannot be determine in culvert number %d\n";
// The three root-finder texts below have no conversions and are printed as lines of their own.
inline constexpr const char* kZbrentProblem = "Problem in ZBRENT root finder";
inline constexpr const char* kZbrentBracket = "Root must be bracketed";
inline constexpr const char* kZbrentMaxIter = "Maximum number of iterations exceeded in ZBRENT";
// Link-number prefixes without a newline, so the text printed next continues the line; they differ
// only in where the colon falls.
inline constexpr const char* kLinkErrorFirst = "Error in link number: %d ";
inline constexpr const char* kLinkErrorNext = "Error in link number %d: ";
// Start-up checks of the structure links.
inline constexpr const char* kStructManyUpstream =
    "Error: structure link %d has %d upstream links; a structure link must have exactly one.\n"
    "Insert a short stream link as the junction above the structure.\n";
// Takes only the link number, while kStructManyUpstream takes the link and its count of upstream
// links.
inline constexpr const char* kStructNoUpstream =
    "Error: structure link %d has no upstream link; a structure link must have exactly one.\n";
inline constexpr const char* kStructIsOutlet =
    "Error: structure link %d is the outlet link; the outlet must be a stream link.\n";
// Arguments are the element first and then the structure link, as in kOvalInletControl.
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
// Lines printed one by one when the outlet's bed slopes upward.
inline constexpr const char* kOutletNegativeSlope[] = {
    "The outlet slope is negative.  Make sure that the bed",
    "elevation of the most downstream node is lower than",
    "the bed elevation of the node just upstream from it.",
    "Program stopped.",
};

// ---- Lake take-over of stream nodes --------------------------------------------------
inline constexpr const char* kCaptureProblem =
    "Problem with the stream capturing routine, verify channel setup [%d][%d]:%.10lf\n";
// Takes two node-array indices, the lake elevation, the downstream link and nx.
inline constexpr const char* kNodeTaken =
    "stream node taken: [%d][%d] lake_elev: %7.2lf, dslink:%d nx: %d\n";
inline constexpr const char* kLinkTaken = "***KORVE  has overtaken stream link: %d***\n";
// Takes the link, the lake elevation, the downstream link and nx.
inline constexpr const char* kLinkReleased =
    "stream link released: [%d] lake_elev: %7.2lf, dslink:%d nx: %d\n";
inline constexpr const char* kDepthNaN =
    "In ex_flow_route A:  Channel depth is not a number at link %d node %d\n";
// Takes two indices, the elevation, depth and lake elevation, the downstream link, nx and nx1_og,
// in that order.
inline constexpr const char* kNodeReleased = "node released:[%d][%d], elev:%.1lf, depth:%.3lf, "
                                             "lakeelev:%.1lf, dslink:%d,nx: %d, nx1_og: %d\n";
// Takes the lake, its volume in %g form, then the node and the link being released.
inline constexpr const char* kLakeVolumeNegative =
    "Error: lake %d holds a negative volume (%g m3) while releasing node %d of link %d.\n";
// ---- Overland-channel exchange -------------------------------------------------------
inline constexpr const char* kLateralNaN = "lateral inflow for node %ld link %ld is not a number \n";

} // namespace route_msg
