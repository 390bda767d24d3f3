// The state calibration owns: calibration. The run-state record holds it
// as `var->calib`; only the code that reads it includes this header. Arrays are owning 1-based
// arrays, freed with the state (also when a run stops early).
#pragma once

#include <memory>

#include "calibration/run_results.h"

struct calibration_state {
    // ---- Cell numbering, owned records, run flags and permafrost ----
    // calibration results of this run (given by the model callback, or created by main_calib_init)
    std::unique_ptr<run_results> calib_results;
};
