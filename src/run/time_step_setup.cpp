#include "run/time_step_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/rain_events.h"
#include "framework/balance_book.h"
#include "framework/balance_state.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/readprj.h"
#include "output/mass_balance.h"
#include "overland/overland_state.h"
#include "overland/routing.h"
#include "run/run_messages.h"
#include "run/scheduler.h"
#include "snow/snow_clocks.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_event.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr int kMaxEventIndex = 1999; // last usable entry of event_start_julian

// Element i of the event table, or the first event's start when i lies outside it.
double event_start(const main_var_struct* var, int i) {
    if (i < 1 || i > kMaxEventIndex) i = 1;
    return var->input->event_start_julian[i];
}

// A long-term run that starts between events: neither exfiltration nor a wet period.
bool dry_start(const main_var_struct* var) {
    return var->long_term && var->subsurface->gw_exfiltration != 1 && var->soil->wet_period != 1;
}

// The start of the first event to run: the one after the START_DATE, else the first one.
double first_event(const main_var_struct* var) {
    return var->forcing->start_date_given ? event_start(var, var->start_event_index)
                                          : event_start(var, 1);
}

// The run starts after event `e`'s start; when it starts before that event's last record the
// event is cut, and the run skips it.
void say_event_cut(const main_var_struct* var, int e) {
    const double last = var->forcing->event_end_julian[e];
    if (!(var->now < last - kTimeTolDays)) return;
    std::printf(run_msg::kStartInsideEvent, var->year, var->month, var->day, var->hour,
                var->minute, e, minute_text(var->input->event_start_julian[e]).c_str(),
                minute_text(last).c_str());
}

// The last event a long-term run reaches: the last of the file that starts before the run's
// end (END_TIME, else TOT_TIME minutes after its start); without either card the run goes on
// through the file's events.
int last_event_reached(const main_var_struct* var) {
    const int count = std::min(var->forcing->num_precip_events, kMaxEventIndex);
    double end = 0.0;
    if (var->end_time_given)
        end = var->end_time_julian;
    else if (var->tot_time > 0)
        end = main_run_start_time(var) + var->tot_time / 1440.0;
    else
        return count;
    int last = 0;
    for (int i = 1; i <= count; ++i)
        if (var->input->event_start_julian[i] < end - kTimeTolDays) last = i;
    return last;
}

// Start of the simulation and, with a START_DATE, the first event after it.
// Returns false (after its message) when that date lies after the last event, or when the
// events the run reaches could not all be read in turn.
bool set_start(main_var_struct* var) {
    if (!var->long_term) {
        if (!var->forcing->precip_unif) {
            var->start_time = event_start(var, 1);
            // The hydrograph headers date the run's first event; the cards of a uniform storm
            // set these when the project is read.
            const date d = main_run_start_date(var);
            var->start_hhmm = d.hour * 100 + d.minute;
            var->start_yyyymmdd = d.year * 10000 + d.month * 100 + d.day;
        }
        return true;
    }
    var->start_time =
        greg_2_jul(var->forcing->hmet_start_year, var->forcing->hmet_start_month,
                   var->forcing->hmet_start_day, var->forcing->hmet_start_hour, 0, 0.0);
    var->start_hhmm = var->forcing->hmet_start_hour * 100;
    var->start_yyyymmdd = var->forcing->hmet_start_year * 10000 +
                          var->forcing->hmet_start_month * 100 + var->forcing->hmet_start_day;
    const dunveljobcontrolrecord& j = *var->job;
    if (j.start_year == 0) {
        // The run reads its events in order from the first, each at its start: one before the
        // run's start would hold back every event after it.
        if (var->forcing->precip_file_given && var->forcing->num_precip_events > 0 &&
            var->input->event_start_julian[1] < var->start_time - kTimeTolDays) {
            std::printf(run_msg::kEventBeforeWeather, var->forcing_opts->precip_file.c_str(),
                        minute_text(var->input->event_start_julian[1]).c_str(),
                        minute_text(var->start_time).c_str());
            return false;
        }
        return rain_events_follow(var, 1, last_event_reached(var));
    }
    rain_note_start_date(var);
    set_calendar_from_start_cards(var);
    var->now = greg_2_jul(var->year, var->month, var->day, var->hour, var->minute, 0.0);
    // The table holds at most 2,000 entries; the search stops at the events the file has.
    const int last = var->forcing->num_precip_events < kMaxEventIndex
                         ? var->forcing->num_precip_events
                         : kMaxEventIndex;
    var->start_event_index = 0;
    for (int i = 1; i <= last; ++i) {
        if (var->input->event_start_julian[i] >= var->now) {
            var->start_event_index = i;
            if (i > 1) say_event_cut(var, i - 1);
            // The events before this one are never read, nor the one the run starts in.
            return rain_events_follow(var, i, last_event_reached(var));
        }
    }
    std::printf(run_msg::kStartAfterLastEvent, var->year, var->month, var->day, var->hour,
                var->minute);
    return false;
}

// The first rain event, by the start rule: the TPX event, the event after the START_DATE or
// the first event of the table; a uniform storm is the run's one event, cut into overland steps.
void set_rain(main_var_struct* var, double T) {
    if (!var->forcing->precip_unif) {
        double start = 0.0;
        if (var->options->tpx_event_num_given) {
            start = event_start(var, var->options->tpx_event_num);
        } else if (var->forcing->start_date_given) {
            start = first_event(var);
            var->event_num = var->start_event_index - 1;
        } else {
            start = event_start(var, 1);
        }
        rain_start_file_event(var, start);
        return;
    }
    rain_start_uniform_storm(var, T, var->ov->clock.dt);
    var->event_num = 1;
    soil_set_event_running(var, 1);
}

// True when `step` seconds is a positive whole number of base steps `dt` (within 0.01 s).
bool whole_multiple(double step, double dt) {
    if (!(dt > 0.0) || !(step > 0.0)) return false;
    const double k = std::round(step / dt);
    return k >= 1.0 && std::fabs(step - k * dt) < kTimeTolDays * kSecondsPerDay;
}

} // namespace

double main_run_start_time(const main_var_struct* var) {
    if (var->options->tpx)
        return var->options->tpx_event_num_given ? event_start(var, var->options->tpx_event_num)
                                        : event_start(var, 1);
    if (var->long_term) {
        const dunveljobcontrolrecord& j = *var->job;
        if (j.start_year != 0)
            return greg_2_jul(j.start_year, j.start_month, j.start_day, j.start_hour,
                              j.start_minute, 0.0);
        return greg_2_jul(var->forcing->hmet_start_year, var->forcing->hmet_start_month,
                          var->forcing->hmet_start_day, var->forcing->hmet_start_hour, 0, 0.0);
    }
    return var->forcing->precip_unif ? var->start_time : event_start(var, 1);
}

date main_run_start_date(const main_var_struct* var) {
    date d;
    if (!var->options->tpx && !var->long_term && var->forcing->precip_unif) {
        d.year = var->year;
        d.month = var->month;
        d.day = var->day;
        d.hour = var->hour;
        d.minute = var->minute;
        return d;
    }
    double seconds = 0.0;
    calc_date(main_run_start_time(var), &d.year, &d.month, &d.day, &d.hour, &d.minute, &seconds);
    return d;
}

void main_time_step_setup(main_var_struct* var) {
    if (!set_start(var)) {
        raise_error(ERR_STOP);
        return;
    }
    // An end before the start would make a run of no step that looks like a finished one.
    if (var->end_time_given && var->end_time_julian < main_run_start_time(var)) {
        const dunveljobcontrolrecord& j = *var->job;
        const date d = main_run_start_date(var);
        raise_error(ERR_STOP, run_msg::kEndBeforeStart, j.end_year, j.end_month, j.end_day,
                    j.end_hour, j.end_minute, d.year, d.month, d.day, d.hour, d.minute);
        return;
    }
    mass_balance_run_start(var);
    soil_balance_run_start(var);
    ov_outlet_run_start(var);
    var->event_ended = 0;
    soil_set_event_running(var, 0);
    var->time_tol = kTimeTolDays;
    var->dt_days = var->base_dt / kSecondsPerDay;

    if (!var->forcing->start_date_given) var->now = var->start_time;
    if (var->options->tpx)
        var->now =
            var->options->tpx_event_num_given ? event_start(var, var->options->tpx_event_num) : event_start(var, 1);
    const double T = var->now;
    const double first = first_event(var);
    const bool dry = dry_start(var);

    // The clocks start in the scheduler's order, since one starts from another; the rain's
    // set-up reads the overland step, and the channel, pipe, constituent and BMP clocks
    // start after it.
    sched_start_clocks(var, T, first, event_start(var, 1), dry);
    set_rain(var, T);
    set_balance_due(var, false);

    if (var->forcing->precip_unif && var->year == 0) {
        raise_error(ERR_STOP, "%s", run_msg::kNoStartDate);
        return;
    }
    if (var->forcing->precip_unif && var->forcing->nrpds < 1) {
        raise_error(ERR_STOP, run_msg::kRainShorterThanStep, var->forcing->rain_duration, var->ov->clock.dt);
        return;
    }

    sched_start_following_clocks(var, T, first);

    soil_set_event_inf_steps(var, 0);
    var->step = var->step_calls = var->event_steps = var->run_steps = 0;
    var->running = 1;
    var->time_origin = T;
}

int main_check_process_steps(main_var_struct* var) {
    const double dt = var->dt;
    // Rain periods and event starts fall on whole minutes.
    const bool dt_divides_minute = whole_multiple(60.0, dt);
    if (var->forcing->precip_file_given && !dt_divides_minute) {
        errptr.num1 = static_cast<int>(dt);
        raise_error(ERR_TIMESTEP_NOT_DIVISOR);
        return 0;
    }
    struct process_step {
        bool on;
        const char* card;
        double step; // s
    };
    const bool lake_step = var->input->chan_explic == 1 && var->chan->clock.dt != dt;
    const process_step steps[] = {
        {true, "TIMESTEP", var->ov->clock.dt},
        {var->long_term != 0, "LONG_TERM", kHour},
        {var->soil_opts->sacramento != 0, "SACRAMENTO", kHour},
        {var->soil_opts->conceptual_gw != 0, "CONCEPTUAL_GW", kHour},
        {lake_step, "CHANNEL_INPUT (channel lakes)", var->chan->clock.dt},
        {var->subsurface->gw_simulation == 1, "GW_TIMESTEP", var->subsurface->gw_clock.dt},
        {gipl_on(var) && var->snow_opts->gipl_timestep_flag == 1, "GIPL_TIMESTEP",
         var->snow->gipl_clock.dt},
    };
    for (const process_step& s : steps) {
        if (!s.on || whole_multiple(s.step, dt)) continue;
        if (!dt_divides_minute) {
            errptr.num1 = static_cast<int>(dt);
            raise_error(ERR_TIMESTEP_NOT_DIVISOR);
        } else {
            raise_error(ERR_STOP, run_msg::kStepNotMultiple, s.card, s.step, dt);
        }
        return 0;
    }
    return 1;
}
