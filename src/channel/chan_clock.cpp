#include "channel/chan_clock.h"

#include <cmath>

#include "channel/linktype.h"
#include "framework/process_clocks.h"
#include "framework/run_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Halves the channel step down to at most 5 dt and rounds it down to a whole number of base
// steps, so that the channel clock stays on the loop's passes.
void halve_chan_dt(main_var_struct* v) {
    while (v->chan_dt > 5.0 * v->dt)
        v->chan_dt /= 2.0;
    if (v->dt > 0.0) {
        const double k = std::floor(v->chan_dt / v->dt + 1e-9);
        v->chan_dt = k < 1.0 ? v->dt : k * v->dt;
    }
    if (v->chan_con_trans) v->chan_dt = v->dt;
}

void next_chan_time(main_var_struct* v) {
    v->chan_dt_days = v->chan_dt / kSecondsPerDay;
    v->chan_next_time = v->now + v->chan_dt_days;
}

// Long-term dry periods: a quiet channel steps less often or falls back to the overland clock.
void dry_period_step(main_var_struct* v) {
    if (!v->long_term || v->wet_period || v->ov_flow_present || v->raining ||
        v->superlink_to_chan_flag)
        return;
    if (v->lakes_present == 1) {
        v->lakes_hold_water = 0;
        for (int L = 1; L <= v->num_lakes; ++L)
            if (v->lake_volume[L] > 1e-16) v->lakes_hold_water = 1;
    }
    v->final_chan_vol = 0.0;
    bool flowing = false;
    for (int l = 1; l <= v->links; ++l) {
        if (is_structure_lake_or_flooded(v->ltype[l])) continue;
        for (int n = 1; n <= v->nx[l]; ++n) {
            if (v->lakes_present && n > v->og_nx1[l]) break;
            v->final_chan_vol += v->chan_dx[l] * v->area[n][l];
            if (std::fabs(v->qp[n][l]) > 1e-16) flowing = true;
        }
    }
    const bool quiet = v->final_chan_vol < 0.01 * v->rain_vol || v->rain_vol < 1e-16 || !flowing;
    if (!quiet) return;
    if (v->lake_chan_active) {
        v->chan_dt = v->dt;
        next_chan_time(v);
    } else if (v->lake_ov_exchange) {
        v->chan_dt = 5.0 * v->dt;
        next_chan_time(v);
    } else if ((v->lake_gw_exchange && v->lakes_hold_water) || v->lake_gw_dv_flag == 1) {
        v->chan_dt = v->gw_simulation ? v->gw_dt : 5.0 * v->dt;
        halve_chan_dt(v);
        next_chan_time(v);
    } else if (v->chan_route_status == 1) {
        v->chan_dt = v->gw_dt;
        halve_chan_dt(v);
        next_chan_time(v);
    } else if (!v->lakes_hold_water || !v->long_term) {
        if (v->q_outlet < 1e-8) {
            // chan_dt keeps its value: a routed step takes its length from the time since the
            // last one.
            v->chan_dt_days = v->ov_dt_days;
            v->chan_next_time = v->ov_next_time;
            v->chan_active = 0;
        }
    } else {
        v->chan_dt = 3600.0;
        next_chan_time(v);
    }
}

} // namespace

void chan_clock_start(main_var_struct* v, double T, double first_event) {
    if (v->chan_explic != 1) return;
    v->chan_dt = v->dt;
    v->chan_dt_min = v->dt / 60.0;
    v->lake_active = 0;
    if (v->lakes_present == 1 && v->minwse != nullptr && v->initwse != nullptr) {
        for (int i = 1; i <= v->num_lakes; ++i) {
            if (v->minwse[i] < v->initwse[i]) {
                v->chan_dt = v->dt >= 60.0 ? v->dt : 60.0;
                v->chan_active = 1;
                v->lake_active = 1;
                break;
            }
        }
    }
    if (v->tpx_event_num_given) v->chan_active = 1;
    v->chan_dt_days = v->chan_dt / kSecondsPerDay;
    if (!v->long_term || v->chan_active) {
        v->chan_last_time = T;
        v->chan_next_time = T + v->chan_dt_days;
    } else {
        v->chan_last_time = first_event;
        v->chan_next_time = v->chan_last_time + v->chan_dt_days;
    }
    if (!v->chan_con_trans) return;
    chan_constituent_clocks_follow(v, v->gw_simulation != 0);
    // The soil kinetics of the nutrient model start with the channel's constituent clocks.
    if (v->nutrients) {
        v->soil_kinetics_next_time = v->sm_next_time;
        v->soil_kinetics_last_time = v->sm_last_time;
    }
}

void chan_clock_event_start(main_var_struct* v) {
    v->chan_dt = v->ov_dt;
    v->chan_dt_days = v->ov_dt_days;
    v->chan_next_time = v->ov_next_time;
    v->chan_last_time = v->ov_last_time;
}

void chan_clock_after_step(main_var_struct* v) {
    v->chan_last_time = v->now;
    v->chan_next_time = v->now + v->chan_dt_days;
    dry_period_step(v);
}
