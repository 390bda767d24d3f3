#include "snow/snow_clocks.h"

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "snow/snow_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;

} // namespace

bool gipl_on(const main_var_struct* var) {
    return var->options->permafrost_gipl || var->options->multi_layer_infil_gipl;
}

void snow_clocks_start(main_var_struct* var, double T) {
    if (!var->long_term) return;
    var->snow->snow_dt = kHour;
    var->snow->snow_dt_days = kHourDays;
    var->snow->snow_last_time = T;
    var->snow->snow_next_time = T + kHourDays - var->dt_days;
    var->snow->snow_to_ov_dt = var->ov->clock.dt;
    var->snow->snow_to_ov_dt_days = var->ov->clock.dt_days;
    var->snow->snow_to_ov_next_time = T;
    var->snow->snow_to_ov_last_time = T - kHourDays;
}

void gipl_clock_start(main_var_struct* var, double T) {
    if (!gipl_on(var)) return;
    if (var->options->gipl_timestep_flag == 1) {
        var->snow->gipl_dt = var->options->gipl_timestep;
        var->snow->gipl_dt_days = var->snow->gipl_dt / kSecondsPerDay;
        var->snow->gipl_last_time = T;
        var->snow->gipl_next_time = T + var->snow->gipl_dt_days;
    } else {
        var->snow->gipl_dt = var->ov->inf_dt;
        var->snow->gipl_dt_days = var->ov->inf_dt_days;
        var->snow->gipl_last_time = var->ov->inf_last_time;
        var->snow->gipl_next_time = var->ov->inf_next_time;
        if (var->forcing->start_date_given) {
            var->snow->gipl_next_time = T;
            var->snow->gipl_last_time = T - var->dt_days;
        }
    }
}

void gipl_clock_event_start(main_var_struct* var) {
    if (!gipl_on(var)) return;
    if (var->snow->gipl_step_count > 0) var->snow->gipl_step_count = 1;
    if (var->options->gipl_timestep_flag) {
        var->ov->inf_last_time = var->now;
        var->ov->inf_next_time = var->now + var->snow->gipl_dt_days;
    } else {
        var->snow->gipl_last_time = var->ov->inf_last_time;
        var->snow->gipl_next_time = var->ov->inf_next_time;
    }
}
