#include "run/event_end.h"

#include <cstdio>

#include "calibration/analyzers.h"
#include "calibration/run_results.h"
#include "channel/chan_bed.h"
#include "channel/channel_step.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "forcing/rain_events.h"
#include "framework/balance_book.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/mass_balance.h"
#include "output/output_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/con_masses.h"
#include "quality/quality_options.h"
#include "run/run_messages.h"
#include "run/run_record.h"
#include "run/scheduler.h"
#include "run/time_step_setup.h"
#include "run/tpx.h"
#include "run/tpx_options.h"
#include "soil/soil_event.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

void end_event(main_var_struct* var) {
    soil_set_event_running(var, 0);
    var->event_ended = 1;
    set_balance_due(var, true);
}

// A TPX run of one numbered event.
bool tpx_event_run(const main_var_struct* var) {
    return var->options->tpx && var->options->tpx_event_num_given;
}

// A TPX event run holds one event, the chosen one, whatever events the file holds after it:
// it ends as that event alone in the file would.
bool last_event(const main_var_struct* var) {
    return tpx_event_run(var) || var->event_num >= var->forcing->num_precip_events;
}

// True when the run has a next event; its start is then in the event table.
bool next_event_exists(const main_var_struct* var) {
    return !tpx_event_run(var) && var->event_num >= 0 &&
           var->event_num < var->forcing->num_precip_events && var->event_num + 1 < 2000;
}

// No process runs between events, so the idle passes may skip to the next event.
bool idle_between_events(const main_var_struct* var) {
    const bool bmp_released = var->overland_opts->ov_bmp && var->ov->BMP != nullptr && var->ov->BMP->released;
    return !var->input->inf_richards && !var->subsurface->gw_simulation &&
           !var->input->inf_redist && !var->chan->lake_active && !bmp_released;
}

// In the end test: the overland clock, the run's base clock, and the idle process clocks
// move to the next event's start T.
void jump_to_next_event(main_var_struct* var, bool after_flood) {
    if (var->quality_opts->ov_point_source || !idle_between_events(var) || !next_event_exists(var))
        return;
    const double T = var->input->event_start_julian[var->event_num + 1];
    sched_wait_for_event(var, T, after_flood);
}

bool channel_carries_more_than(const main_var_struct* var, double q) {
    if (var->chan->qp == nullptr || var->chan->nx1 == nullptr) return false;
    for (int j = 1; j <= var->chan->links; ++j)
        for (int i = 1; i <= var->chan->nx1[j]; ++i)
            if (var->chan->qp[i][j] > q) return true;
    return false;
}

// A long-term run covers its period, END_TIME or TOT_TIME minutes from its start, dry hours
// after its last storm included; without either card it ends with its last event.
bool period_given(const main_var_struct* var) {
    return var->long_term && !var->options->tpx && (var->end_time_given || var->tot_time > 0);
}

// The end of the last event ends the run only when no period goes on past it.
bool last_event_ends_run(const main_var_struct* var) {
    return !period_given(var);
}

// Step 3: the end of an event of a long-term or TPX run, once the rain has stopped.
// A TPX run's surface-water hold ends once the surface, weighed every kHoldSpan days, has
// fallen by less than kHoldTolerance of the event's rain since it was last weighed: water
// ponded in pits never leaves, and the outflow that drains the rest never reaches 0.
constexpr double kHoldSpan = 1.0 / 24.0;
constexpr double kHoldTolerance = 0.001;

// True while a TPX run's hold still drains its surface, weighing it as the span comes round;
// a hold whose surface has stopped falling stays ended while its surface stays so.
bool tpx_hold_drains(main_var_struct* var, double volume) {
    if (var->hold_weighed_at < 0.0) {
        var->hold_weighed_at = var->now;
        var->hold_weighed_vol = volume;
        return true;
    }
    if (var->now - var->hold_weighed_at < kHoldSpan - var->time_tol) return true;
    if (var->hold_weighed_vol - volume < kHoldTolerance * var->forcing->rain_vol) return false;
    var->hold_weighed_at = var->now;
    var->hold_weighed_vol = volume;
    return true;
}

void test_long_term_event(main_var_struct* var) {
    const bool last = last_event(var);
    if (!(var->ov->q_outlet < var->input->event_min_q + var->input->baseflow)) {
        const bool weather_exhausted = var->forcing->et_clock.next == -10.0;
        if (last && weather_exhausted &&
            (var->subsurface_opts->water_table || var->soil_opts->sacramento)) {
            end_event(var);
            var->running = 0;
        }
        return;
    }
    if (last) {
        const double A = var->gridsize * var->gridsize;
        double volume = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            volume += var->ov->h[i] * A;
        // The last event goes on while its surface still holds much of its rain.
        if (var->forcing->rain_vol > 0.0 &&
            volume - var->ov->init_ov_vol >= 0.05 * var->forcing->rain_vol &&
            !var->subsurface_opts->water_table && !var->soil_opts->sacramento) {
            if (!var->options->tpx || tpx_hold_drains(var, volume)) {
                var->running = 1;
                return;
            }
        } else {
            var->hold_weighed_at = -1.0;
        }
    }
    const bool screen = var->toolbox_mode != 1;
    if (var->output->peak_q >= var->input->event_min_q) {
        end_event(var);
        if (last && last_event_ends_run(var)) {
            var->running = 0;
            if (screen) std::fputs(run_msg::kEndOfData, stdout);
        }
        jump_to_next_event(var, true);
        return;
    }
    if (var->input->chan_explic)
        var->chan_flowing = channel_carries_more_than(var, var->input->event_min_q) ? 1 : 0;
    if (var->chan_flowing == 1) {
        var->running = 1;
        return;
    }
    end_event(var);
    if (last && last_event_ends_run(var)) {
        var->running = 0;
        if (screen) std::fputs(run_msg::kBelowCutoff, stdout);
    }
    jump_to_next_event(var, false);
}

// In the event-over step: the TPX run stops after its one event, or the run moves to one base
// step before the next event and the overland clock and the idle process clocks to its start.
void tpx_next_event(main_var_struct* var) {
    if (var->options->tpx_event_num_given == 1) {
        std::printf(run_msg::kEndOfTpxEvent, var->event_num);
        var->running = 0;
        return;
    }
    if (!idle_between_events(var)) return;
    if (!next_event_exists(var)) {
        var->running = 0;
        return;
    }
    var->running = 1;
    // Holds until the next clock step recomputes `now`; the process clocks keep the start.
    var->now = var->input->event_start_julian[var->event_num + 1] - var->dt_days;
    const double next = var->now + var->dt_days;
    sched_jump_between_events(var, var->now, next);
}

// At the end of a long-term run's period: an event still running ends with it; one that
// ended before has had its balance, which the dry hours after it do not repeat.
void end_period(main_var_struct* var) {
    if (!var->long_term || var->soil->event_running) end_event(var);
    var->running = 0;
}

struct end_row {
    const char* folder;
    void (*run)(main_var_struct* var);
};

// Each folder's end of an event, in this order, before the event's balance reads what they
// booked: the lakes' last step and exchange, the aquifer's exchange and recharge sums (which
// read the soil's bottom flux before the soil clears it), the soil's drainage and direct
// evaporation, the constituent masses left, and the event counted.
constexpr end_row kEventEnd[] = {
    {"channel", chan_event_end},    {"subsurface", subsurface_event_end}, {"soil", soil_event_end},
    {"quality", quality_event_end}, {"forcing", rain_event_done},
};

// Each folder's end of the run, before the run's summary reads what they booked.
constexpr end_row kRunEnd[] = {
    {"soil", soil_run_end},
    {"subsurface", subsurface_run_end},
    {"channel", chan_run_end},
    {"quality", quality_run_end},
};

} // namespace

void mainloop_check_end_of_event(main_var_struct* var) {
    if (var->end_time_given && var->now > var->end_time_julian) {
        end_period(var);
        return;
    }
    // TOT_TIME gives a long-term run's period when END_TIME does not: the pass at `now` runs
    // the step up to `now` + dt, so the last one is the step that reaches the period's end.
    if (period_given(var) && !var->end_time_given &&
        var->now + var->dt_days >=
            main_run_start_time(var) + var->tot_time / 1440.0 - var->time_tol) {
        end_period(var);
        return;
    }
    if (!var->long_term && var->now >= var->event_end_time && !var->options->tpx) {
        var->running = 0;
        end_event(var);
    }
    if ((var->long_term || var->options->tpx) && var->soil->event_running &&
        (var->forcing->rain_status == 0 || var->forcing->rain_status == 3))
        test_long_term_event(var);
    if (var->event_ended == 1) do_analyzers(var, 4);
}

void mainloop_event_over(main_var_struct* var) {
    if (var->event_ended != 1) return;
    if (var->options->tpx && var->tpx_opts->bruk) {
        if (!tpx_exchange_at_event_end(var)) return;
        tpx_next_event(var);
    }
    if (var->input->chan_sed_routing == 1) chan_event_end_bed(var);
    var->event_ended = 0;
    set_balance_due(var, true);
}

void mainloop_balance_row(main_var_struct* var) {
    if (var->balance->mass_balance_due == 0) return;
    set_balance_due(var, false);
    for (const end_row& row : kEventEnd)
        row.run(var);
    mainloop_EoEv_Mass_Balance(var, held_streams_of(var).calibration);
    calib_record_event(var);
}

void main_run_end(main_var_struct* var) {
    for (const end_row& row : kRunEnd)
        row.run(var);
}
