// The calibration folder's option group: the settings of the calibration and analyzer cards as
// the card table stores them (the entries of those cards are calibration's card section,
// calibration/calibration_cards). The run-state record holds it as `var->calibration_opts`;
// every reading of the project starts it afresh.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. File names are empty when the
// card was not given.
struct calibration_options {
    // a calibration run and its event-result file (OPTIMIZE), measured on the sediment at the
    // sedigraph locations instead of the discharge (OPTIMIZE_SED)
    int optimize = 0;
    std::string optimize_file;
    int optimize_sed = 0;
    // the observed data compared: 0 DAILY, 1 EVENT, 2 when the card was not given
    int calib_comp_data = 2;
    std::string calib_obs_data_file;
    // the objective function: 0 RMSE, 1 HMLE, 2 when the card was not given
    int calib_obj_func = 2;
    // the run-time analyzers' definition file (ANALYZERS)
    int analyzers = 0;
    std::string analyzers_file;
};
