/*
 * Sets the clocks of the constituent, source, decay, uptake, kinetics and exchange steps to those
 * of the overland, infiltration and channel steps, so each fires on the same step. Steps tied to a
 * contaminant table, nutrients or groundwater exchange follow only when those are present.
 */
#include "framework/process_clocks.h"

#include "framework/run_state.h"

void ov_constituent_clocks_follow(main_var_struct* v) {
    // Only the constituent step takes the overland step length; the other steps copy just their
    // next and last times.
    v->ov_con_dt = v->ov_dt;
    v->ov_con_dt_days = v->ov_dt_days;
    v->ov_con_next_time = v->precip_src_next_time = v->ov_next_time;
    v->ov_con_last_time = v->precip_src_last_time = v->ov_last_time;
    v->inf_src_next_time = v->inf_next_time;
    v->inf_src_last_time = v->inf_last_time;
    if (v->contam_table) {
        v->uptake_next_time = v->decay_next_time = v->ov_next_time;
        v->uptake_last_time = v->decay_last_time = v->ov_last_time;
    }
}

void chan_constituent_clocks_follow(main_var_struct* v, bool gw_exchange) {
    v->chan_con_next_time = v->chan_outlet_next_time = v->chan_next_time;
    v->chan_con_last_time = v->chan_outlet_last_time = v->chan_last_time;
    if (v->contam_table) {
        v->chan_decay_next_time = v->chan_next_time;
        v->chan_decay_last_time = v->chan_last_time;
    }
    if (v->nutrients) {
        v->chan_kinetics_next_time = v->chan_next_time;
        v->chan_kinetics_last_time = v->chan_last_time;
    }
    // Without groundwater exchange, the channel-groundwater clock keeps its own times.
    if (gw_exchange) {
        v->chan_gw_next_time = v->chan_next_time;
        v->chan_gw_last_time = v->chan_last_time;
    }
}
