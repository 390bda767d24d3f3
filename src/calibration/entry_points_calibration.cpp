/*
 * Answers the MS, TR and MLSL toolbox modes: each ignores its arguments, prints the not-available
 * message with the mode's name, and returns 0.
 */
#include "calibration/entry_points_calibration.h"

#include <cstdio>

#include "calibration/calibration_messages.h"
#include "framework/run_context.h"

namespace {

int not_available(const char* mode) {
    std::printf(calibration_msg::kModeNotAvailable, mode);
    return 0;
}

} // namespace

int ms_qel(int, char**) {
    return not_available("calibration toolbox MS");
}
int tr_qel(int, char**) {
    return not_available("calibration toolbox TR");
}
int mlsl_qel(int, char**) {
    return not_available("calibration toolbox MLSL");
}
