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

} // namespace chan_msg
