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
double event_start(const main_var_struct* var, int i) {
    if (i < 1 || i > kMaxEventIndex) i = 1;
    return var->event_start_julian[i];
}

// A long-term run that starts between events: neither exfiltration nor a wet period.
bool dry_start(const main_var_struct* var) {
    return var->long_term && var->gw_exfiltration != 1 && var->wet_period != 1;
}

// The start of the first event to run: the one after the START_DATE, else the first one.
double first_event(const main_var_struct* var) {
    return var->start_date_given ? event_start(var, var->start_event_index) : event_start(var, 1);
}

bool any_infiltration(const main_var_struct* var) {
    return var->green_ampt == 1 || var->inf_redist == 1 || var->inf_layered_soil == 1 ||
           var->inf_richards == 1;
}

bool permafrost_on(const main_var_struct* var) {
    return var->options.permafrost_gipl || var->options.multi_layer_infil_gipl;
}

// Step 1: start of the simulation and, with a START_DATE, the first event after it.
// Returns false when that date lies after the last event.
bool set_start(main_var_struct* var) {
    if (!var->long_term) {
        if (!var->precip_unif) var->start_time = event_start(var, 1);
        return true;
    }
    var->start_time = greg_2_jul(var->hmet_start_year, var->hmet_start_month, var->hmet_start_day,
                                 var->hmet_start_hour, 0, 0.0);
    var->start_hhmm = var->hmet_start_hour * 100;
    var->start_yyyymmdd =
        var->hmet_start_year * 10000 + var->hmet_start_month * 100 + var->hmet_start_day;
    const dunveljobcontrolrecord& j = var->job;
    if (j.start_year == 0) return true;
    var->start_date_given = 1;
    set_calendar_from_start_cards(var);
    var->now = greg_2_jul(var->year, var->month, var->day, var->hour, var->minute, 0.0);
    // The table holds at most 2,000 entries; the search stops at the events the file has.
    const int last =
        var->num_precip_events < kMaxEventIndex ? var->num_precip_events : kMaxEventIndex;
    var->start_event_index = 0;
    for (int i = 1; i <= last; ++i) {
        if (var->event_start_julian[i] >= var->now) {
            var->start_event_index = i;
            return true;
        }
    }
    std::printf(run_msg::kStartAfterLastEvent, var->year, var->month, var->day, var->hour,
                var->minute);
    return false;
}

// Step 4: the overland clock.
void set_overland_clock(main_var_struct* var, double T) {
    var->ov_dt = var->job.timestep;
    var->ov_dt_days = days(var->ov_dt);
    if (!dry_start(var)) {
        var->ov_last_time = T - var->ov_dt_days;
        var->ov_next_time = T;
    } else if (!var->start_date_given) {
        var->ov_last_time = event_start(var, 1) - var->ov_dt_days;
        var->ov_next_time = event_start(var, 1);
    } else {
        // One overland step after the event start, unlike the case without a start date.
        var->ov_last_time = first_event(var);
        var->ov_next_time = first_event(var) + var->ov_dt_days;
    }
    // The nutrient object's copy of this clock comes with the nutrient model, which this build
    // refuses at start-up.
    if (var->tpx_event_num_given) {
        var->ov_next_time = T;
        var->ov_last_time = T - var->ov_dt_days;
    }
}

// Step 5: the hourly clocks of long-term runs.
void set_hourly_clocks(main_var_struct* var, double T) {
    if (!var->long_term) return;
    var->hmet_dt = kHour;
    var->hmet_dt_days = kHourDays;
    var->hmet_next_time = T;
    var->hmet_last_time = T - kHourDays;
    var->et_dt = kHour;
    var->et_dt_days = kHourDays;
    var->et_next_time = T;
    var->et_last_time = T - kHourDays;
    var->snow_dt = kHour;
    var->snow_dt_days = kHourDays;
    var->snow_last_time = T;
    var->snow_next_time = T + kHourDays - var->dt_days;
    var->snow_to_ov_dt = var->ov_dt;
    var->snow_to_ov_dt_days = var->ov_dt_days;
    var->snow_to_ov_next_time = T;
    var->snow_to_ov_last_time = T - kHourDays;
}

// Steps 6 and 7: groundwater, Sacramento and conceptual groundwater.
void set_subsurface_clocks(main_var_struct* var, double T) {
    if (var->gw_simulation == 1) {
        var->gw_dt = var->gw_timestep;
        var->gw_dt_days = days(var->gw_dt);
        var->gw_last_time = T;
        var->gw_next_time = T + var->gw_dt_days;
    }
    if (var->sacramento) {
        var->sac_dt = kHour;
        var->sac_dt_days = kHourDays;
        var->sac_next_time = T;
    }
    if (var->conceptual_gw) {
        var->congw_dt = kHour;
        var->congw_dt_days = kHourDays;
        var->congw_next_time = T;
        var->congw_last_time = T - kHourDays;
    }
}

// Step 8: infiltration, and the groundwater clock that follows a shorter infiltration step.
void set_infiltration_clock(main_var_struct* var, double T) {
    if (!any_infiltration(var)) return;
    if (dry_start(var) && var->inf_richards) {
        var->inf_dt = var->et_dt;
        if (var->gw_simulation && var->gw_dt < var->inf_dt) var->inf_dt = var->gw_dt;
    } else {
        var->inf_dt = var->ov_dt;
    }
    var->inf_dt_days = days(var->inf_dt);
    if (!dry_start(var) || var->inf_richards) {
        var->inf_last_time = T;
        var->inf_next_time = T + var->inf_dt_days;
        if (var->inf_redist) var->redist_active = 1;
    } else {
        var->inf_last_time = first_event(var);
        var->inf_next_time = var->inf_last_time + var->inf_dt_days;
    }
    if (var->tpx_event_num_given) {
        var->inf_last_time = T;
        var->inf_next_time = T + var->dt_days;
    }
    if (var->gw_simulation && var->inf_dt < var->gw_dt && var->sm_accounting == 0) {
        var->gw_dt = var->inf_dt;
        var->gw_dt_days = days(var->gw_dt);
        var->gw_last_time = T;
        var->gw_next_time = T + var->gw_dt_days;
    }
}

// Steps 9 and 10: permafrost and soil-moisture accounting.
void set_soil_clocks(main_var_struct* var, double T) {
    if (permafrost_on(var)) {
        if (var->options.gipl_timestep_flag == 1) {
            var->gipl_dt = var->options.gipl_timestep;
            var->gipl_dt_days = days(var->gipl_dt);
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
    if (var->sm_accounting) {
        if (!dry_start(var)) {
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
}

// Step 11: the first rain event.
void set_rain(main_var_struct* var, double T) {
    if (!var->precip_unif) {
        if (var->tpx_event_num_given) {
            var->rain_start_time = event_start(var, var->tpx_event_num);
        } else if (var->start_date_given) {
            var->rain_start_time = first_event(var);
            var->event_num = var->start_event_index - 1;
        } else {
            var->rain_start_time = event_start(var, 1);
        }
        var->rain_status = 0;
        return;
    }
    var->rain_period = 1;
    var->nrpds = static_cast<int>(var->rain_duration * 60.0 / var->ov_dt);
    var->event_num = 1;
    var->rain_status = 1;
    var->event_running = 1;
    var->rain_start_time = T;
}

// Steps 15 and 16: subsurface drains and the storm sewer.
void set_pipe_clocks(main_var_struct* var, double T) {
    if (var->storm_drain) {
        var->drain_dt = var->ov_dt;
        if (!var->long_term) {
            // The drain step acts on the first pass, unlike the storm sewer.
            var->drain_last_time = T;
            var->drain_next_time = T;
        } else if (!var->gw_exfiltration) {
            // Only a leaky pipe under groundwater keeps the drains running between events;
            // the drain record (`drain_vars`) knows no pipes yet, so none leaks.
            var->drain_last_time = var->drain_next_time = first_event(var);
        } else {
            var->drain_last_time = T;
            var->drain_next_time = T + var->ov_dt_days;
        }
        var->drain_dt_days = days(var->drain_dt);
    }
    if (var->storm_sewer) {
        var->superlink_dt = var->ov_dt;
        const bool waits = var->long_term && !var->gw_exfiltration &&
                           (var->tile_drains == 0 || !var->gw_simulation);
        if (waits) {
            var->superlink_last_time = first_event(var);
            var->superlink_next_time = var->superlink_last_time + var->ov_dt_days;
        } else {
            var->superlink_last_time = T;
            var->superlink_next_time = T + var->ov_dt_days;
            var->superlink_active = 1;
        }
        var->superlink_dt_days = days(var->superlink_dt);
    }
}

// Steps 17 and 18: overland constituents and BMPs.
void set_surface_clocks(main_var_struct* var, double T) {
    if (var->ov_con_trans) {
        ov_constituent_clocks_follow(var);
        if (var->nutrients) {
            var->kinetics_next_time = var->ov_next_time;
            var->kinetics_last_time = var->ov_last_time;
            if (var->soil_con_trans) {
                var->soil_interact_next_time = var->ov_next_time;
                var->soil_interact_last_time = var->ov_last_time;
            }
        }
        if (var->ov_point_source) {
            var->ov_con_next_time = T + var->ov_dt_days;
            var->ov_con_last_time = T;
            var->ov_last_time = T;
            var->inf_last_time = T;
        }
        if (!var->chan_explic) {
            var->ov_exit_next_time = var->ov_next_time;
            var->ov_exit_last_time = var->ov_last_time;
        } else {
            var->ov_chan_src_next_time = var->ov_next_time;
            var->ov_chan_src_last_time = var->ov_last_time;
        }
        if (!var->soil_con_trans) {
            var->soil_con_next_time = var->inf_next_time;
            var->soil_con_last_time = var->inf_last_time;
        } else {
            var->soil_con_next_time = var->sm_next_time;
            var->soil_con_last_time = var->sm_last_time;
        }
    }
    if (var->ov_bmp) {
        var->bmp_next_time = var->ov_next_time;
        var->bmp_last_time = var->ov_last_time;
        var->bmp_dt = var->ov_dt;
        var->bmp_dt_days = var->ov_dt_days;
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
