#include "soil/soil_clocks.h"

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;

double days(double seconds) {
    return seconds / kSecondsPerDay;
}

} // namespace

bool infil_on(const main_var_struct* var) {
    return var->input->green_ampt == 1 || var->input->inf_redist == 1 ||
           var->input->inf_layered_soil == 1 || var->input->inf_richards == 1;
}

void sac_clock_start(main_var_struct* var, double T) {
    if (!var->options->sacramento) return;
    var->soil->sac_dt = kHour;
    var->soil->sac_dt_days = kHourDays;
    var->soil->sac_next_time = T;
}

void congw_clock_start(main_var_struct* var, double T) {
    if (!var->options->conceptual_gw) return;
    var->soil->congw_dt = kHour;
    var->soil->congw_dt_days = kHourDays;
    var->soil->congw_next_time = T;
    var->soil->congw_last_time = T - kHourDays;
}

void infil_clock_start(main_var_struct* var, double T, double first_event, bool dry_start) {
    if (!infil_on(var)) return;
    if (dry_start && var->input->inf_richards) {
        var->ov->inf_dt = var->forcing->et_dt;
        if (var->input->gw_simulation && var->chan->gw_dt < var->ov->inf_dt)
            var->ov->inf_dt = var->chan->gw_dt;
    } else {
        var->ov->inf_dt = var->ov->clock.dt;
    }
    var->ov->inf_dt_days = days(var->ov->inf_dt);
    if (!dry_start || var->input->inf_richards) {
        var->ov->inf_last_time = T;
        var->ov->inf_next_time = T + var->ov->inf_dt_days;
        if (var->input->inf_redist) var->soil->redist_active = 1;
    } else {
        var->ov->inf_last_time = first_event;
        var->ov->inf_next_time = var->ov->inf_last_time + var->ov->inf_dt_days;
    }
    if (var->options->tpx_event_num_given) {
        var->ov->inf_last_time = T;
        var->ov->inf_next_time = T + var->dt_days;
    }
}

void sm_clock_start(main_var_struct* var, double T, bool dry_start) {
    if (!var->input->sm_accounting) return;
    if (!dry_start) {
        var->ov->sm_dt = var->ov->inf_dt;
        var->ov->sm_dt_days = var->ov->inf_dt_days;
        var->soil->sm_last_time = var->ov->inf_last_time;
        var->chan->sm_next_time = var->ov->inf_next_time;
    } else {
        var->ov->sm_dt = var->forcing->et_dt;
        var->ov->sm_dt_days = days(var->ov->sm_dt);
        var->soil->sm_last_time = var->forcing->et_next_time;
        var->chan->sm_next_time = var->forcing->et_next_time + var->forcing->et_dt_days;
    }
    if (var->forcing->start_date_given) {
        var->chan->sm_next_time = T;
        var->soil->sm_last_time = T - var->dt_days;
    }
}

void infil_clock_jump(main_var_struct* var, double last, double next) {
    var->ov->inf_next_time = next;
    var->ov->inf_last_time = last;
}

void infil_clock_event_start(main_var_struct* var) {
    var->ov->inf_dt = var->ov->clock.dt;
    var->ov->inf_dt_days = var->ov->clock.dt_days;
    if (var->ov->inf_next_time > var->ov->clock.next + var->ov->clock.dt_days)
        var->ov->inf_next_time = var->ov->clock.next + var->ov->clock.dt_days;
}

void sm_clock_event_start(main_var_struct* var) {
    if (!var->input->sm_accounting) return;
    var->ov->sm_dt = var->ov->inf_dt;
    var->ov->sm_dt_days = var->ov->inf_dt_days;
    var->chan->sm_next_time = var->ov->inf_next_time;
    if (var->options->soil_con_trans) var->quality->soil_con_next_time = var->chan->sm_next_time;
}
