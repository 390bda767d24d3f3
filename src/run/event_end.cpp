#include "run/event_end.h"

#include <cstdio>

#include "calibration/analyzers.h"
#include "calibration/run_results.h"
#include "channel/entry_points_channel.h"
#include "framework/process_clocks.h"
#include "framework/run_state.h"
#include "output/mass_balance.h"
#include "run/run_messages.h"
#include "run/tpx.h"
#include "overland/bmp.h"

namespace {

void end_event(main_var_struct* v) {
    v->event_running = 0;
    v->event_ended = 1;
    v->mass_balance_due = 1;
}

bool last_event(const main_var_struct* v) {
    return v->event_num >= v->num_precip_events;
}

// True when the next event exists; its start is then in the event table.
bool next_event_exists(const main_var_struct* v) {
    return v->event_num >= 0 && v->event_num < v->num_precip_events && v->event_num + 1 < 2000;
}

// No process runs between events, so the idle passes may skip to the next event.
bool idle_between_events(const main_var_struct* v) {
    const bool bmp_released = v->ov_bmp && v->BMP != nullptr && v->BMP->released;
    return !v->inf_richards && !v->gw_simulation && !v->inf_redist && !v->lake_active &&
           !bmp_released;
}

// Step 4 of the end test: the idle process clocks move to the next event's start T.
void jump_to_next_event(main_var_struct* v, bool after_flood) {
    if (v->ov_point_source || !idle_between_events(v) || !next_event_exists(v)) return;
    const double T = v->event_start_julian[v->event_num + 1];
    v->ov_next_time = T;
    v->ov_last_time = T - v->ov_dt_days;
    if (v->chan_explic) {
        v->chan_next_time = T;
        if (!after_flood) v->chan_active = 0;
    }
    if (v->chan_con_trans && (v->chan_explic || !after_flood))
        chan_constituent_clocks_follow(v, v->stream_loss != 0);
    if (v->ov_con_trans) {
        v->ov_con_next_time = T;
        v->ov_con_last_time = v->ov_last_time;
        v->inf_src_next_time = v->inf_next_time;
        v->precip_src_next_time = T;
        if (v->chan_explic)
            v->ov_chan_src_next_time = T;
        else
            v->ov_exit_next_time = T;
        if (v->inf_src_next_time < v->ov_con_next_time) v->ov_con_next_time = v->inf_src_next_time;
        if (v->contam_table) v->uptake_next_time = v->decay_next_time = T;
    }
    if (v->ov_bmp) {
        v->bmp_next_time = T;
        v->bmp_last_time = v->ov_last_time;
    }
}

bool channel_carries_more_than(const main_var_struct* v, double q) {
    if (v->qp == nullptr || v->nx1 == nullptr) return false;
    for (int j = 1; j <= v->links; ++j)
        for (int i = 1; i <= v->nx1[j]; ++i)
            if (v->qp[i][j] > q) return true;
    return false;
}

// Step 3: the end of an event of a long-term or TPX run, once the rain has stopped.
void test_long_term_event(main_var_struct* v) {
    const bool last = last_event(v);
    if (!(v->q_outlet < v->event_min_q + v->baseflow)) {
        const bool weather_exhausted = v->et_next_time == -10.0;
        if (last && weather_exhausted && (v->water_table || v->sacramento)) {
            end_event(v);
            v->running = 0;
        }
        return;
    }
    if (last) {
        const double A = v->gridsize * v->gridsize;
        double volume = 0.0;
        for (int i = 1; i <= v->num_cells; ++i)
            volume += v->h[i] * A;
        v->final_surface_vol = volume;
        // The last event goes on while its surface still holds much of its rain.
        if (v->rain_vol > 0.0 && v->final_surface_vol - v->init_ov_vol >= 0.05 * v->rain_vol &&
            !v->water_table && !v->sacramento) {
            v->running = 1;
            return;
        }
    }
    const bool screen = v->toolbox_mode != 1;
    if (v->peak_q >= v->event_min_q) {
        end_event(v);
        if (last) {
            v->running = 0;
            if (screen) std::fputs(run_msg::kEndOfData, stdout);
        }
        jump_to_next_event(v, true);
        return;
    }
    if (v->chan_explic) v->chan_flowing = channel_carries_more_than(v, v->event_min_q) ? 1 : 0;
    if (v->chan_flowing == 1) {
        v->running = 1;
        return;
    }
    end_event(v);
    if (last) {
        v->running = 0;
        if (screen) std::fputs(run_msg::kBelowCutoff, stdout);
    }
    jump_to_next_event(v, false);
}

// Step 1.5 of the event-over step: the TPX run stops after its one event, or the idle
// clocks move to the start of the next event.
void tpx_next_event(main_var_struct* v) {
    if (v->tpx_event_num_given == 1) {
        std::printf(run_msg::kEndOfTpxEvent, v->event_num);
        v->running = 0;
        return;
    }
    if (!idle_between_events(v)) return;
    if (!next_event_exists(v)) {
        v->running = 0;
        return;
    }
    v->running = 1;
    // Holds until the next clock step recomputes `now`; the process clocks keep the start.
    v->now = v->event_start_julian[v->event_num + 1] - v->dt_days;
    const double next = v->now + v->dt_days;
    v->ov_next_time = v->inf_next_time = next;
    v->ov_last_time = v->inf_last_time = v->now;
    if (v->chan_explic) {
        v->chan_next_time = next;
        v->chan_last_time = v->now;
        if (v->chan_con_trans) chan_constituent_clocks_follow(v, v->stream_loss != 0);
    }
    if (v->ov_con_trans) {
        ov_constituent_clocks_follow(v);
        if (v->chan_explic) {
            v->ov_chan_src_next_time = v->ov_next_time;
            v->ov_chan_src_last_time = v->ov_last_time;
        } else {
            v->ov_exit_next_time = v->ov_next_time;
            v->ov_exit_last_time = v->ov_last_time;
        }
        if (v->ov_con_next_time > v->inf_src_next_time) v->ov_con_next_time = v->inf_src_next_time;
    }
    if (v->ov_bmp) {
        v->bmp_next_time = v->ov_next_time;
        v->bmp_last_time = v->ov_last_time;
    }
}

} // namespace

void mainloop_check_end_of_event(main_var_struct* var) {
    if (var->end_time_given && var->now > var->end_time_julian) {
        end_event(var);
        var->running = 0;
        return;
    }
    if (!var->long_term && var->now >= var->event_end_time && !var->tpx_run) {
        var->running = 0;
        end_event(var);
    }
    if ((var->long_term || var->tpx_run) && var->event_running &&
        (var->rain_status == 0 || var->rain_status == 3))
        test_long_term_event(var);
    if (var->event_ended == 1) do_analyzers(var, 4);
}

void mainloop_event_over(main_var_struct* var) {
    if (var->event_ended != 1) return;
    if (var->tpx_run && var->bruk_exchange) {
        if (!tpx_exchange_at_event_end(var)) return;
        tpx_next_event(var);
    }
    if (var->chan_sed_routing == 1) chan_event_end_bed(var);
    var->event_ended = 0;
    var->mass_balance_due = 1;
}

void mainloop_balance_row(main_var_struct* var) {
    if (var->mass_balance_due == 0) return;
    mainloop_EoEv_Mass_Balance(var);
    calib_record_event(var);
}
