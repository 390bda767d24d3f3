/*
 * Sets and moves the schedule of the soil processes. Each process_clock holds its step in seconds
 * (dt) and in days (dt_days), and its last and next run times in Julian days. Every start function
 * returns at once when its process is off. The soil-moisture clock copies the infiltration clock
 * on a wet start, so infil_clock_start must run before sm_clock_start. The remaining functions are
 * small setters that jump, hold or restart the infiltration clock, or make soil-moisture
 * accounting follow it.
 */
#include "soil/soil_clocks.h"

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "soil/soil_event.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_view.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
// One hour in days, 3600 / 86400 ≈ 0.0417, for the hourly Sacramento and groundwater clocks.
constexpr double kHourDays = kHour / kSecondsPerDay;

double days(double seconds) {
    return seconds / kSecondsPerDay;
}

} // namespace

// Any one of the four method switches equal to 1 is enough.
bool infil_on(const main_var_struct* var) {
    return input_view(var)->green_ampt == 1 || input_view(var)->inf_redist == 1 ||
           input_view(var)->inf_layered_soil == 1 || input_view(var)->inf_richards == 1;
}

void sac_clock_start(main_var_struct* var, double T) {
    if (!var->soil_opts->sacramento) return;
    // The Sacramento step is fixed at one hour, and its first step is due at T itself.
    var->soil->sac_clock.dt = kHour;
    var->soil->sac_clock.dt_days = kHourDays;
    var->soil->sac_clock.next = T;
}

void congw_clock_start(main_var_struct* var, double T) {
    if (!var->soil_opts->conceptual_gw) return;
    var->soil->congw_clock.dt = kHour;
    var->soil->congw_clock.dt_days = kHourDays;
    var->soil->congw_clock.next = T;
    // last is set one hour before T, so the first step at T covers a full hour.
    var->soil->congw_clock.last = T - kHourDays;
}

void infil_clock_start(main_var_struct* var, double T, double first_event, bool dry_start) {
    if (!infil_on(var)) return;
    // A Richards run that starts dry takes the weather step, or the groundwater step when that is
    // shorter; for example, weather 3600 s and groundwater 900 s give 900 s. Every other case
    // takes the overland step.
    if (dry_start && input_view(var)->inf_richards) {
        var->soil->inf_clock.dt = forcing_view(var)->et_clock.dt;
        if (subsurface_view(var)->gw_simulation &&
            subsurface_view(var)->gw_clock.dt < var->soil->inf_clock.dt)
            var->soil->inf_clock.dt = subsurface_view(var)->gw_clock.dt;
    } else {
        var->soil->inf_clock.dt = overland_view(var)->clock.dt;
    }
    var->soil->inf_clock.dt_days = days(var->soil->inf_clock.dt);
    // A wet start, or any Richards run, counts from T. A dry start of any other method counts from
    // the first event, so no infiltration step runs before it. Redistribution is switched on only
    // in the first case.
    if (!dry_start || input_view(var)->inf_richards) {
        var->soil->inf_clock.last = T;
        var->soil->inf_clock.next = T + var->soil->inf_clock.dt_days;
        if (input_view(var)->inf_redist) var->soil->redist_active = 1;
    } else {
        var->soil->inf_clock.last = first_event;
        var->soil->inf_clock.next = var->soil->inf_clock.last + var->soil->inf_clock.dt_days;
    }
    // A given TPX event number overrides both cases: the step stays as set above, but the next run
    // is one model step (dt_days) after T.
    if (var->options->tpx_event_num_given) {
        var->soil->inf_clock.last = T;
        var->soil->inf_clock.next = T + var->dt_days;
    }
}

void sm_clock_start(main_var_struct* var, double T, bool dry_start) {
    if (!input_view(var)->sm_accounting) return;
    // A wet start mirrors the infiltration clock as just set. A dry start runs on the weather
    // clock and starts from the weather clock's next step.
    if (!dry_start) {
        var->soil->sm_clock.dt = var->soil->inf_clock.dt;
        var->soil->sm_clock.dt_days = var->soil->inf_clock.dt_days;
        var->soil->sm_clock.last = var->soil->inf_clock.last;
        var->soil->sm_clock.next = var->soil->inf_clock.next;
    } else {
        var->soil->sm_clock.dt = forcing_view(var)->et_clock.dt;
        var->soil->sm_clock.dt_days = days(var->soil->sm_clock.dt);
        var->soil->sm_clock.last = forcing_view(var)->et_clock.next;
        var->soil->sm_clock.next =
            forcing_view(var)->et_clock.next + forcing_view(var)->et_clock.dt_days;
    }
    // With a start date the first step is due at T, and its interval reaches back one model step.
    if (forcing_view(var)->start_date_given) {
        var->soil->sm_clock.next = T;
        var->soil->sm_clock.last = T - var->dt_days;
    }
}

void infil_clock_jump(main_var_struct* var, double last, double next) {
    var->soil->inf_clock.next = next;
    var->soil->inf_clock.last = last;
}

void infil_clock_event_start(main_var_struct* var) {
    var->soil->inf_clock.dt = overland_view(var)->clock.dt;
    var->soil->inf_clock.dt_days = overland_view(var)->clock.dt_days;
    // This only pulls next back, never forward: for example, an overland next of 10.0 with a step
    // of 0.01 caps the infiltration next at 10.01.
    if (var->soil->inf_clock.next >
        overland_view(var)->clock.next + overland_view(var)->clock.dt_days)
        var->soil->inf_clock.next =
            overland_view(var)->clock.next + overland_view(var)->clock.dt_days;
}

void sm_clock_event_start(main_var_struct* var) {
    if (input_view(var)->sm_accounting) sm_clock_follow_infil(var);
}

void sm_clock_follow_infil(main_var_struct* var) {
    process_clock& sm = var->soil->sm_clock;
    // A step due now still runs now, over the interval it closes: folded into the next step,
    // that interval would take the next interval's rates of evaporation.
    if (!sm.due(var->now, var->time_tol)) sm.next = var->soil->inf_clock.next;
    // The step length follows infiltration whether or not a step was due now.
    sm.dt = var->soil->inf_clock.dt;
    sm.dt_days = var->soil->inf_clock.dt_days;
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

// next is derived from the current dt_days, so any change of step must be set before this call.
void infil_clock_restart(main_var_struct* var, double last) {
    var->soil->inf_clock.last = last;
    var->soil->inf_clock.next = last + var->soil->inf_clock.dt_days;
}

void infil_clock_hold(main_var_struct* var, double now, double step) {
    process_clock& inf = var->soil->inf_clock;
    // Acts only when the clock runs later than allowed; then last is kept no later than now, and
    // redist_rearm wakes redistribution if it was resting.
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
