#include "calibration/calib_modes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calibration/batch.h"
#include "calibration/calibration_messages.h"
#include "calibration/montecarlo.h"
#include "calibration/observed.h"
#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "calibration/sce.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"

namespace {

constexpr double kNoCost = 999999.99; // the objectives' sentinel of a run without results

int failed_trials = 0; // trials whose model run was stopped by an error, since the start

} // namespace

int calib_failed_trials() {
    return failed_trials;
}

double main_calib(const char* param_list, const char* project, const double* values,
                  observed_data* observed, int n, const char* run_name, int* stop) {
    const calib_model_run run = calib_installed_model_run();
    if (run == nullptr) {
        std::fputs(calibration_msg::kNoBatchModel, stdout);
        *stop = 1;
        return kNoCost;
    }
    auto results = std::make_unique<run_results>();
    SetBatchMode(1);
    SetBatchNum(my_process_id());
    rpSetupParameterList(param_list);
    rpCalibReplace_sce(values, n);
    rpSetCalibrationTrial(1);
    const int status = run(project, results.get(), run_name);
    rpSetCalibrationTrial(0);
    // A stopped run's results are partial: never a cost to compare.
    if (status != 0) {
        ++failed_trials;
        return kNoCost;
    }
    if (observed == nullptr) return kNoCost;
    // Observed line i is compared with slot i: a file longer than the record would be read
    // against slots the run never had.
    if (results->peaks != nullptr && results->volumes != nullptr) {
        const long long slots =
            static_cast<long long>(results->num_locations) * results->num_events;
        if (observed->count > slots) {
            std::printf(calibration_msg::kObsMoreLines, observed->count, static_cast<int>(slots));
            *stop = 1;
            return kNoCost;
        }
    }
    return observed->compute_results(results->peaks, results->volumes, my_process_id(), n,
                                     values);
}

int calib_check_parameter_list(const char* file, int n) {
    // The list is read outside any run: its refusals must not reach the first run's record.
    const err_struct saved = errptr;
    errptr.stop = 0;
    const int read = rpSetupParameterList(file);
    int status = 0;
    if (read != 0 || errptr.stop) {
        std::printf(calibration_msg::kListUnreadable, file);
        status = -1;
    } else if (rpListSize() > n) {
        std::printf(calibration_msg::kMoreKeysThanValues, file, rpListSize(), n);
        status = -1;
    } else if (const std::string key = rpFirstStringKey(); !key.empty()) {
        std::printf(calibration_msg::kTextKey, key.c_str(), file);
        status = -1;
    }
    rpDestroyReplaceSet();
    errptr = saved;
    return status;
}

int sce_mode(char* file, const calib_context& context) {
    optim_sce sce;
    sce.set_context(context);
    sce.init_sce(file, "sce_output.out", 1, 1);
    if (sce.read_obs() == -1) {
        std::printf(calibration_msg::kSceObsRead, sce.get_obs_file_name());
        return 1;
    }
    if (sce.is_ready() &&
        calib_check_parameter_list(sce.get_param_list_file(), sce.get_num_params()) != 0)
        return 1;
    sce.set_korve_model(main_calib);
    sce.Set_log(1);
    const int failed_before = failed_trials;
    const int result = sce.run_sceua();
    // Without one run that went through, the "best" is only the sentinel's starting point.
    const int runs = result - 1;
    if (runs > 0 && failed_trials - failed_before >= runs) {
        std::printf(calibration_msg::kSceAllFailed, runs);
        return 1;
    }
    const sce_abort abort = sce.get_abort();
    // A search cut short reports the best point of its last whole loop, when it has one.
    if (abort == SCE_CALLBACK_STOP || (abort != SCE_NOT_ABORTED && !sce.has_best())) return 1;
    if (result < 1) {
        std::printf("%s\n", calibration_msg::kSceRunFailed);
        return 1;
    }
    const int n = sce.get_num_params();
    std::vector<double> best(static_cast<std::size_t>(n) + 1, 0.0);
    sce.get_best(best.data());
    gFILE out;
    out.open("sce_best.out", "w");
    std::printf(calibration_msg::kSceBestScreen, result);
    if (out) std::fprintf(out.get_fp(), calibration_msg::kSceBestFile, result);
    for (int k = 1; k <= n; ++k) {
        if (out) std::fprintf(out.get_fp(), "%le\n", best[static_cast<std::size_t>(k)]);
        std::printf("%le\n", best[static_cast<std::size_t>(k)]);
    }
    out.close();
    return abort == SCE_NOT_ABORTED ? 0 : 1;
}

int montecarlo_mode(int runs, char* file, const calib_context& context) {
    montecarlo mc(runs, file, context);
    mc.setmodel(main_calib);
    if (mc.input_ok && mc.obs_ok && mc.num_runs > 0 &&
        calib_check_parameter_list(mc.param_list_file.c_str(), mc.num_params) != 0)
        return 0;
    if (mc.go() == 0 || mc.stopped) return 0;
    if (mc.runs_failed > 0 && mc.runs_made == 0) {
        std::printf(calibration_msg::kMcAllFailed, mc.runs_failed);
        return 0;
    }
    if (mc.runs_failed > 0)
        std::printf(calibration_msg::kMcSomeFailed, mc.runs_failed, mc.runs_failed + mc.runs_made);
    // No run, no best: its cost was never set.
    if (mc.runs_made > 0) mc.find_best();
    return 1;
}
