/*
 * Fills a run's calibration record. main_calib_init sizes and blanks it once per run, and
 * calib_event_start clears the latest per-location peaks and volumes at each event start.
 * calib_record_event copies the balanced event's figures into those and into the event-by-location
 * arrays through Add_Event_To_Calib. Every slot not yet written holds -999.99.
 */
#include "calibration/run_results.h"

#include <memory>

#include "calibration/calibration_state.h"
#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "forcing/forcing_view.h"
#include "framework/alloc.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/mass_balance.h"
#include "output/output_options.h"
#include "soil/soil_view.h"

run_results::~run_results() {
    d_free(peaks.slot());
    d_free(volumes.slot());
    d_free(qp_loc.slot());
    d_free(vol_loc.slot());
}

namespace {

constexpr double kNoCalibrationValue = -999.99;

// n + 1 slots (0..n), every one reading as a missing value.
void alloc_missing(double** p, int n, const char* name) {
    d_free(p);
    d_alloc(p, n, name);
    // A failed allocation leaves the array null, and Add_Event_To_Calib then stores nothing.
    if (*p == nullptr) return;
    for (int i = 0; i <= n; ++i)
        (*p)[i] = kNoCalibrationValue;
}

} // namespace

void main_calib_init(main_var_struct* var) {
    if (!var->optimize) return;
    if (var->calib->calib_results == nullptr)
        var->calib->calib_results = std::make_unique<run_results>();
    run_results* r = var->calib->calib_results.get();
    r->num_locations = (var->optimize_sed ? input_view(var)->num_sed_locations
                                                   : input_view(var)->num_hyd_locations) +
                       1;
    r->num_events = forcing_view(var)->num_precip_events;
    d_free(r->qp_loc.slot());
    d_free(r->vol_loc.slot());
    // Not filled here; calib_event_start sets them to -999.99 at each event start.
    d_alloc(r->qp_loc.slot(), r->num_locations, "qp_loc");
    d_alloc(r->vol_loc.slot(), r->num_locations, "vol_loc");
    // With 3 locations and 5 events, num_locations is 4 and slots is 21; event 5 at location 3
    // maps to 3 + 4 × 4 + 1 = 20.
    const int slots = r->num_locations * r->num_events + 1;
    alloc_missing(r->peaks.slot(), slots, "peaks");
    alloc_missing(r->volumes.slot(), slots, "volumes");
}

int event_location_index(const run_results* results, int event, int location) {
    if (event == 0) return -1;
    // An event's locations are contiguous: with num_locations 4, event 2 at location 1 is 1 + 4 +
    // 1 = 6. Only event 0 is caught here; Add_Event_To_Calib checks the ranges.
    return location + results->num_locations * (event - 1) + 1;
}

void Add_Event_To_Calib(run_results* results, int event, int location, double peak, double volume) {
    if (results == nullptr || results->peaks == nullptr || results->volumes == nullptr) return;
    if (event < 1 || event > results->num_events) return;
    if (location < 0 || location >= results->num_locations) return;
    const int slot = event_location_index(results, event, location);
    results->peaks[slot] = peak;
    results->volumes[slot] = volume;
}

void calib_event_start(main_var_struct* var) {
    if (!var->optimize) return;
    int count = 0;
    // Hydrograph locations when that output is on and sediment is not calibrated, else sedigraph
    // locations when sediment locations and channel sediment routing are on; otherwise nothing is
    // reset.
    if (var->output_opts->in_hyd_location == 1 && var->optimize_sed == 0)
        count = input_view(var)->num_hyd_locations;
    else if (var->optimize_sed && input_view(var)->in_sed_loc &&
             input_view(var)->chan_sed_routing)
        count = input_view(var)->num_sed_locations;
    else
        return;
    chan_calib_locations_event_start(var, count);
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
            r->qp_loc[i] = chan_view(var)->qp_loc[i];
            r->vol_loc[i] = chan_view(var)->vol_loc[i];
        }
    // Location 0 takes the outlet figures. An event_num outside 1..num_events, or a location at or
    // past num_locations, is dropped silently.
    Add_Event_To_Calib(r, var->event_num, 0, e.peak, e.volume);
    for (int i = 1; i <= e.locations; ++i)
        Add_Event_To_Calib(r, var->event_num, i, chan_view(var)->qp_loc[i] * e.factor,
                           chan_view(var)->vol_loc[i] * e.factor);
}
