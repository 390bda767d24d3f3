// The state calibration owns: the results record of the run (the caller's in a calibration,
// released to it when the run ends) and the run's analyzers. The run-state record holds it as
// `var->calib`.
#pragma once

#include <memory>

#include "calibration/analyzers.h"
#include "calibration/run_results.h"
#include "framework/owned.h"

struct calibration_state {
    // calibration results of this run (given by the model callback, or created by main_calib_init)
    owned<run_results> calib_results;
    // head of the run's analyzer list (card ANALYZERS); each analyzer owns the next
    owned<analyzer> analyzer_list;
};
