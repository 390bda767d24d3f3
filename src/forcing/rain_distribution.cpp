#include "forcing/rain_distribution.h"

#include <cmath>
#include <cstdio>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/radar.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "overland/overland_view.h"
#include "soil/soil_event.h"

namespace {

// Rates below this are negative beyond round-off.
constexpr double negative_rate = -1e-16;

void set_all(double* a, int n, double v) {
    if (a == nullptr) return;
    for (int c = 1; c <= n; ++c)
        a[c] = v;
}

// The event's rain stops: every cell's rate goes to 0, and the run's rain switch after the step.
void stop_rain(main_var_struct* var, step_report& report) {
    report.rain(false);
    if (var->forcing->rain_status == 1) var->forcing->rain_status = 0;
    if (var->forcing->rain_status == 2) var->forcing->rain_status = 3;
    set_all(var->forcing->ri, var->num_cells, 0.0);
    if (var->forcing_opts->interception) set_all(var->forcing->ri_eff, var->num_cells, 0.0);
    var->forcing->rain_rates_changed = 1;
}

// The boundary of record p = radar_file_index: the last record ends the rain; any other
// starts period p and moves the boundary on to the next record.
void period_boundary(main_var_struct* var, step_report& report) {
    const int p = var->forcing->radar_file_index;
    const int records =
        input_view(var)->precip_rates ? var->forcing->nrpds - 1 : var->forcing->nrpds;
    if (p >= records) {
        stop_rain(var, report);
        return;
    }
    if (input_view(var)->precip_radar == 2) {
        const char* name = var->forcing->radar_filenames ? var->forcing->radar_filenames[p] : "";
        std::printf(forcing_msg::kReadingRadarFile, name);
        // A grid that fails stops the run: the last period's rates must not stand in for it.
        if (ReadRadarPrecip(name, &var->forcing->radar, var->forcing_opts->radar_mm) != 0 ||
            !PutRadarPrecipToGrid(&var->forcing->radar)) {
            raise_error(ERR_STOP); // the reader wrote its message
            return;
        }
    } else {
        if (var->forcing->rain_inv_distance)
            inv_dist_rain(var->forcing->inv_dist, var->gridsize, p, var->mask, var->forcing->nrgag,
                          var->forcing->northing, var->forcing->easting, var->north, var->west,
                          var->forcing->gage_values, var->forcing->ri, var->grid_rows,
                          var->grid_cols);
        if (errptr.stop) return; // the weights' memory was refused
        if (var->forcing->rain_thiessen)
            thiess_rain(p, var->forcing->nrgag, var->forcing->nearest, var->forcing->gage_values,
                        var->forcing->ri, var->num_cells);
    }
    var->forcing->rain_rates_changed = 1;
    var->forcing->radar_file_index = p + 1;
    const date& d = var->forcing->event_dates[p + 1];
    var->forcing->rain_start_time = greg_2_jul(d.year, d.month, d.day, d.hour, d.minute, 0.0);
}

// The uniform storm starts on the run's first step and lasts nrpds overland steps.
void uniform_storm(main_var_struct* var, step_report& report) {
    if (var->step == 0) {
        soil_set_event_running(var, 1);
        report.rain(true);
        set_all(var->forcing->ri, var->num_cells, var->forcing->rain_intensity);
        var->forcing->rain_rates_changed = 1;
    }
    if (var->forcing->rain_period == var->forcing->nrpds + 1) {
        set_all(var->forcing->ri, var->num_cells, 0.0);
        if (var->forcing_opts->interception) set_all(var->forcing->ri_eff, var->num_cells, 0.0);
        soil_set_event_running(var, 0);
        report.rain(false);
        var->forcing->rain_status = 3;
        var->forcing->rain_rates_changed = 1;
    }
}

// The rates change only at boundaries and at the start and end of a uniform storm, so the
// test of every cell and the mean are redone only then; the mean is kept in between.
void check_rates(main_var_struct* var) {
    if (!var->forcing->rain_rates_changed) return;
    var->forcing->rain_rates_changed = 0;
    double sum = 0.0;
    for (int c = 1; c <= var->num_cells; ++c) {
        if (var->forcing_opts->rainfall_mmph) sum += var->forcing->ri[c];
        if (var->forcing->ri[c] < negative_rate) {
            raise_error(ERR_STOP, forcing_msg::kNegativeRain, c);
            return;
        }
    }
    if (var->forcing_opts->rainfall_mmph && var->num_cells > 0)
        var->forcing->mean_rainfall = sum / var->num_cells;
}

} // namespace

void thiess_rain(int period, int nrgag, int* nearest, flex_array_2d<double>& gage_values,
                 double* ri, int num_cells) {
    double** v = gage_values;
#pragma omp parallel for schedule(static) if (num_cells >= kParallelLight)
    for (int c = 1; c <= num_cells; ++c)
        ri[c] = v[nrgag == 1 ? 1 : nearest[c]][period];
}

void rain_periods_reached(main_var_struct* var, step_report& report) {
    // The surface step of a pass rains over the overland step that ends at the pass. A period's
    // rate therefore starts with the first overland step that begins at or after its record's
    // date: the step that ends on a boundary still rains at the rate of the period it closes,
    // so that a period of whole steps delivers all of its rain. A boundary is reached once the
    // last overland step has ended at or past it (and not before that step began: the date
    // the rain stopped at stays behind).
    const process_clock& ov = overland_view(var)->clock;
    const auto boundary_reached = [var, &ov] {
        const double t = var->forcing->rain_start_time;
        return var->forcing->precip_file_given &&
               (var->forcing->rain_status == 1 || var->forcing->rain_status == 2) &&
               t < ov.last + var->time_tol && t > ov.last - ov.dt_days + var->time_tol;
    };
    while (boundary_reached()) {
        period_boundary(var, report);
        if (errptr.stop) return;
    }
}

step_report mainloop_distribute_rainfall(main_var_struct* var) {
    step_report report;
    rain_periods_reached(var, report);
    if (errptr.stop) return report;
    if (var->forcing->precip_unif && var->forcing->rain_status == 1) uniform_storm(var, report);
    check_rates(var);
    return report;
}
