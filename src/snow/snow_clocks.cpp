#include "snow/snow_clocks.h"

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"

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
    var->snow->snow_clock.next = T + kHourDays - var->dt_days;
    var->snow->snow_to_ov_clock.dt = var->ov->clock.dt;
    var->snow->snow_to_ov_clock.dt_days = var->ov->clock.dt_days;
    var->snow->snow_to_ov_clock.next = T;
    var->snow->snow_to_ov_clock.last = T - kHourDays;
}

void gipl_clock_start(main_var_struct* var, double T) {
    if (!gipl_on(var)) return;
    if (var->snow_opts->gipl_timestep_flag == 1) {
        var->snow->gipl_clock.dt = var->snow_opts->gipl_timestep;
        var->snow->gipl_clock.dt_days = var->snow->gipl_clock.dt / kSecondsPerDay;
        var->snow->gipl_clock.last = T;
        var->snow->gipl_clock.next = T + var->snow->gipl_clock.dt_days;
    } else {
        var->snow->gipl_clock.dt = var->soil->inf_clock.dt;
        var->snow->gipl_clock.dt_days = var->soil->inf_clock.dt_days;
        var->snow->gipl_clock.last = var->soil->inf_clock.last;
        var->snow->gipl_clock.next = var->soil->inf_clock.next;
        if (var->forcing->start_date_given) {
            var->snow->gipl_clock.next = T;
            var->snow->gipl_clock.last = T - var->dt_days;
        }
    }
}

void gipl_clock_event_start(main_var_struct* var) {
    if (!gipl_on(var)) return;
    if (var->snow->gipl_step_count > 0) var->snow->gipl_step_count = 1;
    if (var->snow_opts->gipl_timestep_flag) {
        // The permafrost clock restarts as at start-up; the infiltration clock is not its to
        // move (moving it would hold infiltration off for a whole permafrost step).
        var->snow->gipl_clock.ran(var->now);
    } else {
        var->snow->gipl_clock.last = var->soil->inf_clock.last;
        var->snow->gipl_clock.next = var->soil->inf_clock.next;
    }
}
