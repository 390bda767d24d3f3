// Screen texts of the cross-section hydraulics, the channel set-up and hot start, the channel
// lakes and the channel point inputs, kept in one place. Texts with % conversions are printf
// formats; the others are printed as they stand.
#pragma once

namespace chan_msg {

// ---- Cross-section hydraulics ------------------------------------------------------------
inline constexpr const char* kExTrapNegArea = "In ex_section - 1\n"
                                              "program stopped for negative area, node %d, "
                                              "link %d\n";
inline constexpr const char* kExBpNegArea = "In ex_section - 4\n"
                                            "program stopped for negative area, node %d, "
                                            "link %d\n";
inline constexpr const char* kExBpTableMax =
    "Error in section: Request for table beyond max. table number.\n";
inline constexpr const char* kExBpNoTable =
    "Error in section node %d link %d: No table specified for node\n";
inline constexpr const char* kExDtNegArea = "In ex_section - 5\n"
                                            "stopped for negative area, node %d, link %d\n";
inline constexpr const char* kExDtRoot1 = "in ex_section - 1, negative square root at:\n"
                                          "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExDtDepth2 = "in ex_section - 2, negative depth at:\n"
                                           "link %d node %d.  Program stopped.\n";
inline constexpr const char* kExDtRoot3 = "in ex_section - 3, negative square root at:\n"
                                          "link %d node %d.  Program stopped.\n";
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
inline constexpr const char* kExBpTableMax2 =
    "Error in section node %d link %d: Request for table beyond max. table number.\n";
inline constexpr const char* kExDtNegDepth = "In ex_section - 4\n"
                                             "program stopped for negative depth, node %d, "
                                             "link %d\n";

// ---- Channel lakes ---------------------------------------------------------------------
inline constexpr const char* kLakeRemoveRating = "Removing cell %d from lake %d \n";
inline constexpr const char* kLakeRemovePool = "Removing cell %d from lake %d\n";
inline constexpr const char* kLakeDry =
    "Lake %d has gone completely dry and has no inundated overland flow cells \n"
    "KORVE will proceed assuming there is one cell inundated \n"
    "Consider increasing the initial water surface elevation, or using the static lake option \n";
inline constexpr const char* kLakeMaxExtent =
    "Warning: Lake #%d has reached your specified maximum areal extent\n"
    "This likely means you should increase the maximum water surface elevation\n"
    "The last grid cell coordinates defined in your input file are: [%d][%d] \n";
inline constexpr const char* kLakeMerged =
    "Your lake has potentially merged with another lake.....\n"
    "Current KORVE formulation is not up for this. Will be "
    "soon.\n"
    "KORVE Terminating.\n";
inline constexpr const char* kLakeTaking = "Lake %d is taking cell %d with depth %lf\n";

} // namespace chan_msg
