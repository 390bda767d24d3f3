#include "calibration/run_results.h"

#include "calibration/calibration_state.h"
#include "calibration/entry_points_calibration.h"
#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/mass_balance.h"
#include "soil/soil_state.h"

run_results::~run_results() {
    d_free(&peaks);
    d_free(&volumes);
    d_free(&qp_loc);
    d_free(&vol_loc);
}

namespace {

constexpr double kNoCalibrationValue = -999.99;

} // namespace

void calib_event_start(main_var_struct* var) {
    if (!var->optimize) return;
    int count = 0;
    if (var->options->in_hyd_location == 1 && var->options->optimize_sed == 0)
        count = var->input->num_hyd_locations;
    else if (var->options->optimize_sed && var->input->in_sed_loc && var->input->chan_sed_routing)
        count = var->input->num_sed_locations;
    else
        return;
    for (int j = 1; j <= count; ++j) {
        if (var->chan->qp_loc != nullptr) var->chan->qp_loc[j] = 0.0;
        if (var->chan->vol_loc != nullptr) var->chan->vol_loc[j] = 0.0;
    }
    run_results* r = var->calib->calib_results.get();
    if (r == nullptr) return;
    for (int j = 1; j <= r->num_locations; ++j) {
        if (r->qp_loc != nullptr) r->qp_loc[j] = kNoCalibrationValue;
        if (r->vol_loc != nullptr) r->vol_loc[j] = kNoCalibrationValue;
    }
}

void calib_record_event(main_var_struct* var) {
    run_results* r = var->calib->calib_results.get();
    if (!var->optimize || r == nullptr) return;
    const calib_event_figures e = calibration_event_figures(var);
    if (r->qp_loc != nullptr && r->vol_loc != nullptr)
        for (int i = 1; i <= e.locations && i <= r->num_locations; ++i) {
            r->qp_loc[i] = var->chan->qp_loc[i];
            r->vol_loc[i] = var->chan->vol_loc[i];
        }
    Add_Event_To_Calib(r, var->soil->event_num, 0, e.peak, e.volume);
    for (int i = 1; i <= e.locations; ++i)
        Add_Event_To_Calib(r, var->soil->event_num, i, var->chan->qp_loc[i] * e.factor,
                           var->chan->vol_loc[i] * e.factor);
}
