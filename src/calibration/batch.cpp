#include "calibration/batch.h"

#include <cstdio>

#include "calibration/calibration_messages.h"
#include "calibration/replace.h"
#include "framework/errors.h"
#include "framework/gfile.h"

namespace {

calib_model_run model_run = nullptr;

} // namespace

void calib_set_model_run(calib_model_run run) {
    model_run = run;
}

calib_model_run calib_installed_model_run() {
    return model_run;
}

int batch_runs(int n, const char* file, const char* run_name) {
    std::printf(calibration_msg::kBatchRunning, n);
    if (model_run == nullptr) {
        std::fputs(calibration_msg::kNoBatchModel, stdout);
        return 1;
    }
    int failed = 0;
    // A run whose value file has no line of its own would rerun the last one under its name.
    rpSetLineRequired(1);
    for (int i = 0; i < n; ++i) {
        rpSetLinenum(i);
        SetBatchMode(1);
        SetBatchNum(i);
        const int status = model_run(file, nullptr, run_name);
        // The single run's test: a fatal code, or a stop that the project did not ask for.
        if (status != 0 || (errptr.stop && !errptr.planned_end)) failed = 1;
        // The lines run out for every later run as well.
        if (rpLineMissing()) break;
    }
    rpSetLineRequired(0);
    return failed;
}
