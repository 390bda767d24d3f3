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

void mpi_setup::main_sce(char*) {
    not_available("SCE calibration");
}
int mpi_setup::main_montecarlo(int, char*) {
    return not_available("Monte Carlo");
}
int mpi_setup::main_sensitivity(char*) {
    return not_available("sensitivity");
}
