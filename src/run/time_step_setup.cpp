#include "framework/clock.h"
#include "run/time_step_setup.h"

#include <cmath>
#include <cstdio>

#include "channel/chan_clock.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/process_clocks.h"
#include "framework/run_state.h"
#include "run/run_messages.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;
constexpr int kMaxEventIndex = 1999; // last usable entry of event_start_julian

double days(double seconds) {
    return seconds / kSecondsPerDay;
}

// Element i of the event table, or the first event's start when i lies outside it.
double event_start(const main_var_struct* v, int i) {
    if (i < 1 || i > kMaxEventIndex) i = 1;
    return v->event_start_julian[i];
}

// A long-term run that starts between events: neither exfiltration nor a wet period.
bool dry_start(const main_var_struct* v) {
    return v->long_term && v->gw_exfiltration != 1 && v->wet_period != 1;
}

// The start of the first event to run: the one after the START_DATE, else the first one.
double first_event(const main_var_struct* v) {
    return v->start_date_given ? event_start(v, v->start_event_index) : event_start(v, 1);
}

bool any_infiltration(const main_var_struct* v) {
    return v->green_ampt == 1 || v->inf_redist == 1 || v->inf_layered_soil == 1 ||
           v->inf_richards == 1;
}

bool permafrost_on(const main_var_struct* v) {
    return v->options.permafrost_gipl || v->options.multi_layer_infil_gipl;
}

// Step 1: start of the simulation and, with a START_DATE, the first event after it.
// Returns false when that date lies after the last event.
bool set_start(main_var_struct* v) {
    if (!v->long_term) {
        if (!v->precip_unif) v->start_time = event_start(v, 1);
        return true;
    }
    v->start_time = greg_2_jul(v->hmet_start_year, v->hmet_start_month, v->hmet_start_day,
                               v->hmet_start_hour, 0, 0.0);
    v->start_hhmm = v->hmet_start_hour * 100;
    v->start_yyyymmdd = v->hmet_start_year * 10000 + v->hmet_start_month * 100 + v->hmet_start_day;
    const dunveljobcontrolrecord& j = v->job;
    if (j.start_year == 0) return true;
    v->start_date_given = 1;
    set_calendar_from_start_cards(v);
    v->now = greg_2_jul(v->year, v->month, v->day, v->hour, v->minute, 0.0);
    // The table holds at most 2,000 entries; the search stops at the events the file has.
    const int last = v->num_precip_events < kMaxEventIndex ? v->num_precip_events : kMaxEventIndex;
    v->start_event_index = 0;
    for (int i = 1; i <= last; ++i) {
        if (v->event_start_julian[i] >= v->now) {
            v->start_event_index = i;
            return true;
        }
    }
    std::printf(run_msg::kStartAfterLastEvent, v->year, v->month, v->day, v->hour, v->minute);
    return false;
}

// Step 4: the overland clock.
void set_overland_clock(main_var_struct* v, double T) {
    v->ov_dt = v->job.timestep;
    v->ov_dt_days = days(v->ov_dt);
    if (!dry_start(v)) {
        v->ov_last_time = T - v->ov_dt_days;
        v->ov_next_time = T;
    } else if (!v->start_date_given) {
        v->ov_last_time = event_start(v, 1) - v->ov_dt_days;
        v->ov_next_time = event_start(v, 1);
    } else {
        // One overland step after the event start, unlike the case without a start date.
        v->ov_last_time = first_event(v);
        v->ov_next_time = first_event(v) + v->ov_dt_days;
    }
    // The nutrient object's copy of this clock comes with the nutrient model, which this build
    // refuses at start-up.
    if (v->tpx_event_num_given) {
        v->ov_next_time = T;
        v->ov_last_time = T - v->ov_dt_days;
    }
}

// Step 5: the hourly clocks of long-term runs.
void set_hourly_clocks(main_var_struct* v, double T) {
    if (!v->long_term) return;
    v->hmet_dt = kHour;
    v->hmet_dt_days = kHourDays;
    v->hmet_next_time = T;
    v->hmet_last_time = T - kHourDays;
    v->et_dt = kHour;
    v->et_dt_days = kHourDays;
    v->et_next_time = T;
    v->et_last_time = T - kHourDays;
    v->snow_dt = kHour;
    v->snow_dt_days = kHourDays;
    v->snow_last_time = T;
    v->snow_next_time = T + kHourDays - v->dt_days;
    v->snow_to_ov_dt = v->ov_dt;
    v->snow_to_ov_dt_days = v->ov_dt_days;
    v->snow_to_ov_next_time = T;
    v->snow_to_ov_last_time = T - kHourDays;
}

// Steps 6 and 7: groundwater, Sacramento and conceptual groundwater.
void set_subsurface_clocks(main_var_struct* v, double T) {
    if (v->gw_simulation == 1) {
        v->gw_dt = v->gw_timestep;
        v->gw_dt_days = days(v->gw_dt);
        v->gw_last_time = T;
        v->gw_next_time = T + v->gw_dt_days;
    }
    if (v->sacramento) {
        v->sac_dt = kHour;
        v->sac_dt_days = kHourDays;
        v->sac_next_time = T;
    }
    if (v->conceptual_gw) {
        v->congw_dt = kHour;
        v->congw_dt_days = kHourDays;
        v->congw_next_time = T;
        v->congw_last_time = T - kHourDays;
    }
}

// Step 8: infiltration, and the groundwater clock that follows a shorter infiltration step.
void set_infiltration_clock(main_var_struct* v, double T) {
    if (!any_infiltration(v)) return;
    if (dry_start(v) && v->inf_richards) {
        v->inf_dt = v->et_dt;
        if (v->gw_simulation && v->gw_dt < v->inf_dt) v->inf_dt = v->gw_dt;
    } else {
        v->inf_dt = v->ov_dt;
    }
    v->inf_dt_days = days(v->inf_dt);
    if (!dry_start(v) || v->inf_richards) {
        v->inf_last_time = T;
        v->inf_next_time = T + v->inf_dt_days;
        if (v->inf_redist) v->redist_active = 1;
    } else {
        v->inf_last_time = first_event(v);
        v->inf_next_time = v->inf_last_time + v->inf_dt_days;
    }
    if (v->tpx_event_num_given) {
        v->inf_last_time = T;
        v->inf_next_time = T + v->dt_days;
    }
    if (v->gw_simulation && v->inf_dt < v->gw_dt && v->sm_accounting == 0) {
        v->gw_dt = v->inf_dt;
        v->gw_dt_days = days(v->gw_dt);
        v->gw_last_time = T;
        v->gw_next_time = T + v->gw_dt_days;
    }
}

// Steps 9 and 10: permafrost and soil-moisture accounting.
void set_soil_clocks(main_var_struct* v, double T) {
    if (permafrost_on(v)) {
        if (v->options.gipl_timestep_flag == 1) {
            v->gipl_dt = v->options.gipl_timestep;
            v->gipl_dt_days = days(v->gipl_dt);
            v->gipl_last_time = T;
            v->gipl_next_time = T + v->gipl_dt_days;
        } else {
            v->gipl_dt = v->inf_dt;
            v->gipl_dt_days = v->inf_dt_days;
            v->gipl_last_time = v->inf_last_time;
            v->gipl_next_time = v->inf_next_time;
            if (v->start_date_given) {
                v->gipl_next_time = T;
                v->gipl_last_time = T - v->dt_days;
            }
        }
    }
    if (v->sm_accounting) {
        if (!dry_start(v)) {
            v->sm_dt = v->inf_dt;
            v->sm_dt_days = v->inf_dt_days;
            v->sm_last_time = v->inf_last_time;
            v->sm_next_time = v->inf_next_time;
        } else {
            v->sm_dt = v->et_dt;
            v->sm_dt_days = days(v->sm_dt);
            v->sm_last_time = v->et_next_time;
            v->sm_next_time = v->et_next_time + v->et_dt_days;
        }
        if (v->start_date_given) {
            v->sm_next_time = T;
            v->sm_last_time = T - v->dt_days;
        }
    }
}

// Step 11: the first rain event.
void set_rain(main_var_struct* v, double T) {
    if (!v->precip_unif) {
        if (v->tpx_event_num_given) {
            v->rain_start_time = event_start(v, v->tpx_event_num);
        } else if (v->start_date_given) {
            v->rain_start_time = first_event(v);
            v->event_num = v->start_event_index - 1;
        } else {
            v->rain_start_time = event_start(v, 1);
        }
        v->rain_status = 0;
        return;
    }
    v->rain_period = 1;
    v->nrpds = static_cast<int>(v->rain_duration * 60.0 / v->ov_dt);
    v->event_num = 1;
    v->rain_status = 1;
    v->event_running = 1;
    v->rain_start_time = T;
}

// Steps 15 and 16: subsurface drains and the storm sewer.
void set_pipe_clocks(main_var_struct* v, double T) {
    if (v->storm_drain) {
        v->drain_dt = v->ov_dt;
        if (!v->long_term) {
            // The drain step acts on the first pass, unlike the storm sewer.
            v->drain_last_time = T;
            v->drain_next_time = T;
        } else if (!v->gw_exfiltration) {
            // Only a leaky pipe under groundwater keeps the drains running between events;
            // the drain record (`drain_vars`) knows no pipes yet, so none leaks.
            v->drain_last_time = v->drain_next_time = first_event(v);
        } else {
            v->drain_last_time = T;
            v->drain_next_time = T + v->ov_dt_days;
        }
        v->drain_dt_days = days(v->drain_dt);
    }
    if (v->storm_sewer) {
        v->superlink_dt = v->ov_dt;
        const bool waits =
            v->long_term && !v->gw_exfiltration && (v->tile_drains == 0 || !v->gw_simulation);
        if (waits) {
            v->superlink_last_time = first_event(v);
            v->superlink_next_time = v->superlink_last_time + v->ov_dt_days;
        } else {
            v->superlink_last_time = T;
            v->superlink_next_time = T + v->ov_dt_days;
            v->superlink_active = 1;
        }
        v->superlink_dt_days = days(v->superlink_dt);
    }
}

// Steps 17 and 18: overland constituents and BMPs.
void set_surface_clocks(main_var_struct* v, double T) {
    if (v->ov_con_trans) {
        ov_constituent_clocks_follow(v);
        if (v->nutrients) {
            v->kinetics_next_time = v->ov_next_time;
            v->kinetics_last_time = v->ov_last_time;
            if (v->soil_con_trans) {
                v->soil_interact_next_time = v->ov_next_time;
                v->soil_interact_last_time = v->ov_last_time;
            }
        }
        if (v->ov_point_source) {
            v->ov_con_next_time = T + v->ov_dt_days;
            v->ov_con_last_time = T;
            v->ov_last_time = T;
            v->inf_last_time = T;
        }
        if (!v->chan_explic) {
            v->ov_exit_next_time = v->ov_next_time;
            v->ov_exit_last_time = v->ov_last_time;
        } else {
            v->ov_chan_src_next_time = v->ov_next_time;
            v->ov_chan_src_last_time = v->ov_last_time;
        }
        if (!v->soil_con_trans) {
            v->soil_con_next_time = v->inf_next_time;
            v->soil_con_last_time = v->inf_last_time;
        } else {
            v->soil_con_next_time = v->sm_next_time;
            v->soil_con_last_time = v->sm_last_time;
        }
    }
    if (v->ov_bmp) {
        v->bmp_next_time = v->ov_next_time;
        v->bmp_last_time = v->ov_last_time;
        v->bmp_dt = v->ov_dt;
        v->bmp_dt_days = v->ov_dt_days;
    }
}

// True when `step` seconds is a positive whole number of base steps `dt` (within 0.01 s).
bool whole_multiple(double step, double dt) {
    if (!(dt > 0.0) || !(step > 0.0)) return false;
    const double k = std::round(step / dt);
    return k >= 1.0 && std::fabs(step - k * dt) < kTimeTolDays * kSecondsPerDay;
}

} // namespace

double main_run_start_time(const main_var_struct* var) {
    if (var->tpx_run)
        return var->tpx_event_num_given ? event_start(var, var->tpx_event_num)
                                        : event_start(var, 1);
    if (var->long_term) {
        const dunveljobcontrolrecord& j = var->job;
        if (j.start_year != 0)
            return greg_2_jul(j.start_year, j.start_month, j.start_day, j.start_hour,
                              j.start_minute, 0.0);
        return greg_2_jul(var->hmet_start_year, var->hmet_start_month, var->hmet_start_day,
                          var->hmet_start_hour, 0, 0.0);
    }
    return var->precip_unif ? var->start_time : event_start(var, 1);
}

void main_time_step_setup(main_var_struct* var) {
    if (!set_start(var)) {
        raise_stop();
        return;
    }
    var->exfil_vol = var->event_start_exfil_vol = var->total_exfil_vol = 0.0;
    var->q_outlet = 0.0;
    var->event_ended = 0;
    var->event_running = 0;
    var->time_tol = kTimeTolDays;
    var->dt_days = var->base_dt / kSecondsPerDay;

    if (!var->start_date_given) var->now = var->start_time;
    if (var->tpx_run)
        var->now =
            var->tpx_event_num_given ? event_start(var, var->tpx_event_num) : event_start(var, 1);
    const double T = var->now;

    set_overland_clock(var, T);
    set_hourly_clocks(var, T);
    set_subsurface_clocks(var, T);
    set_infiltration_clock(var, T);
    set_soil_clocks(var, T);
    set_rain(var, T);
    var->mass_balance_due = 0;

    if (var->precip_unif && var->year == 0) {
        std::fputs(run_msg::kNoStartDate, stdout);
        raise_stop();
        return;
    }
    if (var->precip_unif && var->nrpds < 1) {
        std::printf(run_msg::kRainShorterThanStep, var->rain_duration, var->ov_dt);
        raise_stop();
        return;
    }

    chan_clock_start(var, T, first_event(var)); // step 14
    set_pipe_clocks(var, T);
    set_surface_clocks(var, T);

    var->step = var->step_calls = var->event_steps = var->event_inf_steps = var->run_steps = 0;
    var->running = 1;
    var->time_origin = T;
}

int main_check_process_steps(main_var_struct* var) {
    const double dt = var->dt;
    // Rain periods and event starts fall on whole minutes.
    const bool dt_divides_minute = whole_multiple(60.0, dt);
    if (var->precip_file_given && !dt_divides_minute) {
        errptr.code = ERR_TIMESTEP_NOT_DIVISOR;
        errptr.num1 = static_cast<int>(dt);
        errptr.stop = 1;
        return 0;
    }
    struct process_step {
        bool on;
        const char* card;
        double step; // s
    };
    const bool lake_step = var->chan_explic == 1 && var->chan_dt != dt;
    const process_step steps[] = {
        {true, "TIMESTEP", var->ov_dt},
        {var->long_term != 0, "LONG_TERM", kHour},
        {var->sacramento != 0, "SACRAMENTO", kHour},
        {var->conceptual_gw != 0, "CONCEPTUAL_GW", kHour},
        {lake_step, "CHANNEL_INPUT (channel lakes)", var->chan_dt},
        {var->gw_simulation == 1, "GW_TIMESTEP", var->gw_dt},
        {permafrost_on(var) && var->options.gipl_timestep_flag == 1, "GIPL_TIMESTEP", var->gipl_dt},
    };
    for (const process_step& s : steps) {
        if (!s.on || whole_multiple(s.step, dt)) continue;
        if (!dt_divides_minute) {
            errptr.code = ERR_TIMESTEP_NOT_DIVISOR;
            errptr.num1 = static_cast<int>(dt);
            errptr.stop = 1;
        } else {
            std::printf(run_msg::kStepNotMultiple, s.card, s.step, dt);
            raise_stop();
        }
        return 0;
    }
    return 1;
}
