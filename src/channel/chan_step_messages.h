// Screen texts of the channel routing scheme and the channel step, kept in one place. Texts
// with % conversions are printf formats.
#pragma once

namespace step_msg {

inline constexpr const char* kAreaNaN =
    "In ex_flow_route 1:  cross-sectional area is not a number at link %d node %d\n";
inline constexpr const char* kNegativeDepth =
    "in ex_flow_route 2, negative depth at link %d node %d\n";
inline constexpr const char* kProgramStopped = "program stopped.";
inline constexpr const char* kSubStepTooSmall =
    "The channel routing time step is getting really small\n"
    "less than 1/1000 of a second\n"
    "Reduce the model time step and/or MAX_COURANT_NUMBER (default=0.04) \n"
    "Program stopped.\n";
inline constexpr const char* kCourantNotPositive =
    "Error: MAX_COURANT_NUMBER must be greater than 0.\n";
inline constexpr const char* kQlatSedNaN = "qlat_sed is not a number, exiting.\n";

} // namespace step_msg
