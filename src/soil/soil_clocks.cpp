#include "soil/soil_clocks.h"

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "soil/soil_event.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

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
    var->soil->sac_clock.dt = kHour;
    var->soil->sac_clock.dt_days = kHourDays;
    var->soil->sac_clock.next = T;
}

void congw_clock_start(main_var_struct* var, double T) {
    if (!var->options->conceptual_gw) return;
    var->soil->congw_clock.dt = kHour;
    var->soil->congw_clock.dt_days = kHourDays;
    var->soil->congw_clock.next = T;
    var->soil->congw_clock.last = T - kHourDays;
}

void infil_clock_start(main_var_struct* var, double T, double first_event, bool dry_start) {
    if (!infil_on(var)) return;
    if (dry_start && var->input->inf_richards) {
        var->soil->inf_clock.dt = var->forcing->et_clock.dt;
        if (var->input->gw_simulation && var->subsurface->gw_clock.dt < var->soil->inf_clock.dt)
            var->soil->inf_clock.dt = var->subsurface->gw_clock.dt;
    } else {
        var->soil->inf_clock.dt = var->ov->clock.dt;
    }
    var->soil->inf_clock.dt_days = days(var->soil->inf_clock.dt);
    if (!dry_start || var->input->inf_richards) {
        var->soil->inf_clock.last = T;
        var->soil->inf_clock.next = T + var->soil->inf_clock.dt_days;
        if (var->input->inf_redist) var->soil->redist_active = 1;
    } else {
        var->soil->inf_clock.last = first_event;
        var->soil->inf_clock.next = var->soil->inf_clock.last + var->soil->inf_clock.dt_days;
    }
    if (var->options->tpx_event_num_given) {
        var->soil->inf_clock.last = T;
        var->soil->inf_clock.next = T + var->dt_days;
    }
}

void sm_clock_start(main_var_struct* var, double T, bool dry_start) {
    if (!var->input->sm_accounting) return;
    if (!dry_start) {
        var->soil->sm_clock.dt = var->soil->inf_clock.dt;
        var->soil->sm_clock.dt_days = var->soil->inf_clock.dt_days;
        var->soil->sm_clock.last = var->soil->inf_clock.last;
        var->soil->sm_clock.next = var->soil->inf_clock.next;
    } else {
        var->soil->sm_clock.dt = var->forcing->et_clock.dt;
        var->soil->sm_clock.dt_days = days(var->soil->sm_clock.dt);
        var->soil->sm_clock.last = var->forcing->et_clock.next;
        var->soil->sm_clock.next = var->forcing->et_clock.next + var->forcing->et_clock.dt_days;
    }
    if (var->forcing->start_date_given) {
        var->soil->sm_clock.next = T;
        var->soil->sm_clock.last = T - var->dt_days;
    }
}

void infil_clock_jump(main_var_struct* var, double last, double next) {
    var->soil->inf_clock.next = next;
    var->soil->inf_clock.last = last;
}

void infil_clock_event_start(main_var_struct* var) {
    var->soil->inf_clock.dt = var->ov->clock.dt;
    var->soil->inf_clock.dt_days = var->ov->clock.dt_days;
    if (var->soil->inf_clock.next > var->ov->clock.next + var->ov->clock.dt_days)
        var->soil->inf_clock.next = var->ov->clock.next + var->ov->clock.dt_days;
}

void sm_clock_event_start(main_var_struct* var) {
    if (!var->input->sm_accounting) return;
    var->soil->sm_clock.dt = var->soil->inf_clock.dt;
    var->soil->sm_clock.dt_days = var->soil->inf_clock.dt_days;
    var->soil->sm_clock.next = var->soil->inf_clock.next;
}

void sm_clock_follow_infil(main_var_struct* var) {
    var->soil->sm_clock.next = var->soil->inf_clock.next;
    var->soil->sm_clock.dt = var->soil->inf_clock.dt;
    var->soil->sm_clock.dt_days = var->soil->inf_clock.dt_days;
}

void infil_clock_take_step(main_var_struct* var, double seconds, double days) {
    var->soil->inf_clock.dt = seconds;
    var->soil->inf_clock.dt_days = days;
}

void infil_clock_set_next(main_var_struct* var, double next) {
    var->soil->inf_clock.next = next;
}

void infil_clock_set_last(main_var_struct* var, double last) {
    var->soil->inf_clock.last = last;
}

void infil_clock_restart(main_var_struct* var, double last) {
    var->soil->inf_clock.last = last;
    var->soil->inf_clock.next = last + var->soil->inf_clock.dt_days;
}

void infil_clock_hold(main_var_struct* var, double now, double step) {
    process_clock& inf = var->soil->inf_clock;
    if (inf.next > now + step) {
        inf.next = now + step;
        if (inf.last > now) inf.last = now;
        redist_rearm(var);
    }
}

void soil_set_wet_period(main_var_struct* var, int on) {
    var->soil->wet_period = on;
}

void soil_set_redist_active(main_var_struct* var, int on) {
    var->soil->redist_active = on;
}
