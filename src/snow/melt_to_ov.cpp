/*
 * Moves melt held in each cell's melt waves onto the cell's surface water in long-term runs, on
 * the snow-to-surface clock. mainloop_snow_melt_to_ov drains each wave at its hourly rate, scaled
 * to the time since its last run, and takes the amount from the cell's waiting melt. It then gives
 * that water to the cell through ov_take_melt, or empties the cell when snow calibration is on.
 * When a due step finds that the last pass left no melt waiting, park switches the step off and
 * moves its clock to the next rain event.
 */
#include "snow/melt_to_ov.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/cell_water.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_view.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kSmallWave = 1e-8;
constexpr double kWholeHour = 3599.99; // s
// Where the clock waits when no rain event follows: beyond any run's end.
constexpr double kNoNextEvent = 1.0e30;

// A cell whose depth another process sets or whose water is a lake's.
bool skipped(const main_var_struct* var, int i) {
    // Skipped: cells in a channel lake, cells on the overland lake mask, and boundary cells of
    // types 3, 2 or 9.
    if (chan_view(var)->lakes_present && chan_view(var)->lake_mask[i] > 0) return true;
    if (var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_mask[i] > 0) return true;
    if (overland_view(var)->sw.ov_boundary) {
        const int t = overland_view(var)->boundary_type[i];
        if (t == 3 || t == 2 || t == 9) return true;
    }
    return false;
}

// The step parks until the next rain event, when there is one.
void park(main_var_struct* var) {
    snow_state& s = *var->snow;
    s.melt_to_ov_active = 0;
    const int next = var->event_num + 1;
    // The next event counts only when it is within the number of precipitation events and within
    // the start-time array.
    const bool has_next = next >= 1 && next <= forcing_view(var)->num_precip_events &&
                          next < static_cast<int>(std::size(input_view(var)->event_start_julian));
    s.snow_to_ov_clock.next = has_next ? input_view(var)->event_start_julian[next] : kNoNextEvent;
    // last sits one overland step before next, so the clock's span is one overland step.
    s.snow_to_ov_clock.last = s.snow_to_ov_clock.next - overland_view(var)->clock.dt_days;
}

} // namespace

step_report mainloop_snow_melt_to_ov(main_var_struct* var) {
    snow_state& s = *var->snow;
    // Acts only in long-term runs, when its clock is due and the snow step has set
    // melt_to_ov_active to 1.
    if (!var->long_term || !s.snow_to_ov_clock.due(var->now, var->time_tol) ||
        s.melt_to_ov_active != 1)
        return {};
    if (s.melt_water_left == 0) {
        park(var);
        return {};
    }
    // Seconds since the step last ran.
    const double dt = (var->now - s.snow_to_ov_clock.last) * 86400.0;
    // Cleared here, and set again below by any cell still holding melt after this pass; the next
    // due call parks when none does.
    s.melt_water_left = 0;
    const bool calibrate = var->snow_opts->snow_calibrate == 1;
    bool arrived = false;
    const double* h = overland_view(var)->h;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (s.snow_melt_to_ov[i] < kTiny || skipped(var, i)) continue;
        for (int w = 1; w <= s.num_melt_waves; ++w) {
            double* wave = s.Melt_Waves[i][w];
            // A span of about an hour or more releases the full hourly rate; shorter spans release
            // a share. A rate of 0.0036 m/h over 600 s gives 0.0006 m.
            double r = dt >= kWholeHour ? wave[1] : wave[1] / 3600.0 * dt;
            // The whole wave leaves when it is negligible, when the rate exceeds what remains, or
            // when the cell's snow is gone.
            if (wave[0] < kSmallWave || r > wave[0] || s.snowdepth[i] < kTiny) {
                r = wave[0];
                wave[0] = wave[1] = 0.0;
            } else {
                wave[0] -= r;
            }
            s.snow_melt_to_ov[i] -= r;
            // Remainders below kTiny become zero, so they do not keep melt_water_left set.
            if (s.snow_melt_to_ov[i] < kTiny)
                s.snow_melt_to_ov[i] = 0.0;
            else
                s.melt_water_left = 1;
            if (calibrate) {
                ov_empty_cell(var, i);
            } else {
                ov_take_melt(var, i, r);
                if (h[i] < 0.0) std::fputs(snow_msg::kNegativeDepth, stdout);
                if (h[i] > kTiny) arrived = true;
            }
        }
    }
    s.snow_to_ov_clock.ran(var->now);
    step_report report;
    // Melt counts as arrived only if the soil is not in a wet period and some cell's depth rose
    // above kTiny.
    report.note(step_report::water_arrived, soil_view(var)->wet_period == 0 && arrived);
    return report;
}
