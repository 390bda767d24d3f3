#include "snow/snow_clocks.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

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
    var->snow_dt = kHour;
    var->snow_dt_days = kHourDays;
    var->snow_last_time = T;
    var->snow_next_time = T + kHourDays - var->dt_days;
    var->snow_to_ov_dt = var->ov->clock.dt;
    var->snow_to_ov_dt_days = var->ov->clock.dt_days;
    var->snow_to_ov_next_time = T;
    var->snow_to_ov_last_time = T - kHourDays;
}

void gipl_clock_start(main_var_struct* var, double T) {
    if (!gipl_on(var)) return;
    if (var->options->gipl_timestep_flag == 1) {
        var->gipl_dt = var->options->gipl_timestep;
        var->gipl_dt_days = var->gipl_dt / kSecondsPerDay;
        var->gipl_last_time = T;
        var->gipl_next_time = T + var->gipl_dt_days;
    } else {
        var->gipl_dt = var->inf_dt;
        var->gipl_dt_days = var->inf_dt_days;
        var->gipl_last_time = var->inf_last_time;
        var->gipl_next_time = var->inf_next_time;
        if (var->start_date_given) {
            var->gipl_next_time = T;
            var->gipl_last_time = T - var->dt_days;
        }
    }
}

void gipl_clock_event_start(main_var_struct* var) {
    if (!gipl_on(var)) return;
    if (var->gipl_step_count > 0) var->gipl_step_count = 1;
    if (var->options->gipl_timestep_flag) {
        var->inf_last_time = var->now;
        var->inf_next_time = var->now + var->gipl_dt_days;
    } else {
        var->gipl_last_time = var->inf_last_time;
        var->gipl_next_time = var->inf_next_time;
    }
}
