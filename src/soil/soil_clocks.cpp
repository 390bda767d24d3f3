#include "soil/soil_clocks.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;

double days(double seconds) {
    return seconds / kSecondsPerDay;
}

} // namespace

bool infil_on(const main_var_struct* var) {
    return var->green_ampt == 1 || var->inf_redist == 1 || var->inf_layered_soil == 1 ||
           var->inf_richards == 1;
}

void sac_clock_start(main_var_struct* var, double T) {
    if (!var->options->sacramento) return;
    var->sac_dt = kHour;
    var->sac_dt_days = kHourDays;
    var->sac_next_time = T;
}

void congw_clock_start(main_var_struct* var, double T) {
    if (!var->options->conceptual_gw) return;
    var->congw_dt = kHour;
    var->congw_dt_days = kHourDays;
    var->congw_next_time = T;
    var->congw_last_time = T - kHourDays;
}

void infil_clock_start(main_var_struct* var, double T, double first_event, bool dry_start) {
    if (!infil_on(var)) return;
    if (dry_start && var->inf_richards) {
        var->inf_dt = var->et_dt;
        if (var->gw_simulation && var->gw_dt < var->inf_dt) var->inf_dt = var->gw_dt;
    } else {
        var->inf_dt = var->ov->clock.dt;
    }
    var->inf_dt_days = days(var->inf_dt);
    if (!dry_start || var->inf_richards) {
        var->inf_last_time = T;
        var->inf_next_time = T + var->inf_dt_days;
        if (var->inf_redist) var->redist_active = 1;
    } else {
        var->inf_last_time = first_event;
        var->inf_next_time = var->inf_last_time + var->inf_dt_days;
    }
    if (var->options->tpx_event_num_given) {
        var->inf_last_time = T;
        var->inf_next_time = T + var->dt_days;
    }
}

void sm_clock_start(main_var_struct* var, double T, bool dry_start) {
    if (!var->sm_accounting) return;
    if (!dry_start) {
        var->sm_dt = var->inf_dt;
        var->sm_dt_days = var->inf_dt_days;
        var->sm_last_time = var->inf_last_time;
        var->sm_next_time = var->inf_next_time;
    } else {
        var->sm_dt = var->et_dt;
        var->sm_dt_days = days(var->sm_dt);
        var->sm_last_time = var->et_next_time;
        var->sm_next_time = var->et_next_time + var->et_dt_days;
    }
    if (var->start_date_given) {
        var->sm_next_time = T;
        var->sm_last_time = T - var->dt_days;
    }
}

void infil_clock_jump(main_var_struct* var, double last, double next) {
    var->inf_next_time = next;
    var->inf_last_time = last;
}

void infil_clock_event_start(main_var_struct* var) {
    var->inf_dt = var->ov->clock.dt;
    var->inf_dt_days = var->ov->clock.dt_days;
    if (var->inf_next_time > var->ov->clock.next + var->ov->clock.dt_days)
        var->inf_next_time = var->ov->clock.next + var->ov->clock.dt_days;
}

void sm_clock_event_start(main_var_struct* var) {
    if (!var->sm_accounting) return;
    var->sm_dt = var->inf_dt;
    var->sm_dt_days = var->inf_dt_days;
    var->sm_next_time = var->inf_next_time;
    if (var->options->soil_con_trans) var->soil_con_next_time = var->sm_next_time;
}
