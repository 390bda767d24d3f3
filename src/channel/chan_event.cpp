#include "channel/chan_event.h"

#include <cmath>
#include <cstdio>

#include "channel/chan_clock.h"
#include "channel/channel_messages.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/process_clocks.h"
#include "framework/run_state.h"

namespace {

void zero(double* a, int k) {
    if (a != nullptr) a[k] = 0.0;
}

// The channel constituents' event totals (kg).
void zero_constituent_totals(main_var_struct* v) {
    for (int k = 1; k <= v->num_constituents; ++k) {
        for (double* a :
             {v->event_chan_mass_out, v->event_chan_point_mass, v->event_chan_decay_mass,
              v->event_chan_lat_mass, v->event_chan_gw_mass, v->event_chan_mass_init})
            zero(a, k);
        if (v->nutrients) {
            zero(v->event_chan_kvl_mass_in, k);
            zero(v->event_chan_kvl_mass_out, k);
        }
        if (v->lakes_present)
            for (double* a : {v->event_lake_ov_inflow_mass, v->event_lake_gw_mass,
                              v->event_lake_point_mass, v->event_lake_precip_mass,
                              v->event_lake_chan_exchange_mass, v->event_lake_decay_mass,
                              v->event_lake_chan_inflow_mass, v->event_lake_chan_outflow_mass})
                zero(a, k);
    }
}

} // namespace

void chan_event_init(main_var_struct* v) {
    v->init_chan_vol = 0.0;
    if (v->chan_explic != 1) return;
    chan_clock_event_start(v);
    if (v->ov_con_trans) {
        v->ov_chan_src_next_time = v->ov_next_time;
        v->ov_chan_src_last_time = v->ov_last_time;
    }
    if (v->chan_con_trans) {
        chan_constituent_clocks_follow(v, v->stream_loss != 0);
        zero_constituent_totals(v);
    }
    v->event_start_chan_lat_net_vol = v->chan_lat_net_vol;
    v->event_start_chan_lat_in_vol = v->chan_lat_in_vol;
    v->event_start_chan_lat_out_vol = v->chan_lat_out_vol;
    v->event_gw_to_chan_vol = v->event_chan_to_gw_vol = 0.0;
    // Between events of a run whose soil keeps exchanging water the channel carries on; it
    // starts dry only at the first pass or when nothing runs between events.
    const bool runs_between = v->inf_richards || v->gw_simulation || v->sm_accounting;
    const int reset = (!runs_between || v->step_calls == 1) && !v->read_chan_hotstart;
    chan_event_start(v, reset);
}

void chan_event_start(main_var_struct* v, int reset) {
    if (v->links <= 0 || v->yp == nullptr || v->area == nullptr) return;
    if (reset) {
        for (int l = 1; l <= v->links; ++l)
            for (int n = 1; n <= v->nx[l]; ++n) {
                v->qp[n][l] = 0.0;
                v->yp[n][l] = v->bel[n][l];
                if (v->qlat != nullptr) v->qlat[n][l] = 0.0;
            }
        if (v->head_bound) {
            const int l = v->links, n = v->nx[v->links];
            v->yp[n][l] = v->bound_depth + v->bel[n][l];
            v->chan_depth[n][l] = v->bound_depth;
        }
    }
    // The areas still hold the water carried over; the channel step derives the depths from
    // them before it routes.
    ex_section_all(v, 0);
    if (errptr.stop) return;

    const bool con = v->chan_con_trans && v->num_constituents > 0;
    if (v->lakes_present) {
        v->init_lake_vol = 0.0;
        for (int k = 1; k <= v->num_lakes; ++k)
            v->init_lake_vol += v->lake_volume[k];
        if (con && v->lake_mass != nullptr && v->event_lake_mass_init != nullptr)
            for (int c = 1; c <= v->num_constituents; ++c) {
                v->event_lake_mass_init[c] = 0.0;
                for (int k = 1; k <= v->num_lakes; ++k)
                    v->event_lake_mass_init[c] += v->lake_mass[c][k] / 1000.0;
            }
    }
    v->init_chan_vol = 0.0;
    for (int l = 1; l <= v->links; ++l) {
        if (!is_not_structure_lake_or_flooded(v->ltype[l])) continue;
        for (int n = 1; n <= v->nx[l]; ++n) {
            if (std::isnan(v->area[n][l]))
                std::printf(channel_msg::kEventNegArea, n, l, v->ltype[l]);
            v->init_chan_vol += v->chan_dx[l] * v->area[n][l];
            if (con && v->chan_node_mass != nullptr && v->event_chan_mass_init != nullptr)
                for (int c = 1; c <= v->num_constituents; ++c)
                    v->event_chan_mass_init[c] +=
                        v->chan_node_mass[c][n + v->node_dim * l] / 1000.0;
        }
    }
}
