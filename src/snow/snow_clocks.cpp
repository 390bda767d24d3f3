/*
 * Starts the snow clocks in Julian days: snowmelt runs hourly, the melt hand-off to the surface
 * follows the overland clock, and the permafrost clock either runs at its own step or copies the
 * infiltration clock. Each clock keeps its step in seconds and in days, with last and next being
 * its previous and next firing times.
 */
#include "snow/snow_clocks.h"

#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_view.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;

} // namespace

bool gipl_on(const main_var_struct* var) {
    return var->snow_opts->permafrost_gipl || var->snow_opts->multi_layer_infil_gipl;
}

void snow_clocks_start(main_var_struct* var, double T) {
    if (!var->long_term) return;
    var->snow->snow_clock.dt = kHour;
    var->snow->snow_clock.dt_days = kHourDays;
    var->snow->snow_clock.last = T;
    // Due one base step short of an hour. With a 60 s base step, next = T + 3540/86400, about T +
    // 0.04097 days.
    var->snow->snow_clock.next = T + kHourDays - var->dt_days;
    var->snow->snow_to_ov_clock.dt = overland_view(var)->clock.dt;
    var->snow->snow_to_ov_clock.dt_days = overland_view(var)->clock.dt_days;
    // The hand-off is due at T, with last set one hour earlier.
    var->snow->snow_to_ov_clock.next = T;
    var->snow->snow_to_ov_clock.last = T - kHourDays;
}

void gipl_clock_start(main_var_struct* var, double T) {
    if (!gipl_on(var)) return;
    // GIPL_TIMESTEP is in seconds: 86400 s gives dt_days = 1, so the first run falls at T + 1.
    if (var->snow_opts->gipl_timestep_flag == 1) {
        var->snow->gipl_clock.dt = var->snow_opts->gipl_timestep;
        var->snow->gipl_clock.dt_days = var->snow->gipl_clock.dt / kSecondsPerDay;
        var->snow->gipl_clock.last = T;
        var->snow->gipl_clock.next = T + var->snow->gipl_clock.dt_days;
    } else {
        var->snow->gipl_clock.dt = soil_view(var)->inf_clock.dt;
        var->snow->gipl_clock.dt_days = soil_view(var)->inf_clock.dt_days;
        var->snow->gipl_clock.last = soil_view(var)->inf_clock.last;
        var->snow->gipl_clock.next = soil_view(var)->inf_clock.next;
        // With a START_DATE, the copied clock is moved so it is due at T, with last one base step
        // earlier.
        if (forcing_view(var)->start_date_given) {
            var->snow->gipl_clock.next = T;
            var->snow->gipl_clock.last = T - var->dt_days;
        }
    }
}

void gipl_clock_event_start(main_var_struct* var) {
    if (!gipl_on(var)) return;
    // The count drops back to 1 only if it has already started; zero stays zero.
    if (var->snow->gipl_step_count > 0) var->snow->gipl_step_count = 1;
    if (var->snow_opts->gipl_timestep_flag) {
        // The permafrost clock restarts as at start-up; the infiltration clock is not its to
        // move (moving it would hold infiltration off for a whole permafrost step).
        var->snow->gipl_clock.ran(var->now);
    } else {
        // Without its own step, the permafrost clock takes the infiltration clock's current times
        // again.
        var->snow->gipl_clock.last = soil_view(var)->inf_clock.last;
        var->snow->gipl_clock.next = soil_view(var)->inf_clock.next;
    }
}
