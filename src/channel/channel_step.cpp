#include "channel/channel_step.h"

#include <cmath>

#include "channel/chan_alloc.h"
#include "channel/chan_clock.h"
#include "channel/chan_sediment.h"
#include "channel/chan_setup.h"
#include "channel/hydraulics.h"
#include "channel/lake_step.h"
#include "channel/lateral_inflow.h"
#include "channel/linktype.h"
#include "channel/routing.h"
#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// Adds every lake's step inflow and outflow to the run totals and clears them. Returns 1 when
// some lake's entry was above 1e-16 before it was cleared (`volume_test`: outflow counts only
// from a lake holding more than 1e-8 m3).
int book_lakes(main_var_struct* v, bool in_or_out, bool volume_test) {
    int flag = 0;
    for (int L = 1; L <= v->num_lakes; ++L) {
        const double in = v->lake_in_dv[L], out = v->lake_out_dv[L];
        if (in_or_out && (in > 1e-16 || out > 1e-16)) flag = 1;
        if (volume_test && (in > 1e-16 || (out > 1e-16 && v->lake_volume[L] > 1e-8))) flag = 1;
        v->lake_inflow_vol += in;
        v->ov_to_lake_vol += in;
        v->lake_outflow_vol += out;
        v->ov_from_lake_vol += out;
        v->lake_in_dv[L] = 0.0;
        v->lake_out_dv[L] = 0.0;
    }
    return flag;
}

// Storm-sewer deliveries to the channel: booked once per step and cleared.
void book_sewer_outlets(main_var_struct* v) {
    const int n = v->superlink_junctions;
    double* q = v->superlink_q_to_channel;
    int** type = v->inlet_type;
    if (q == nullptr) return;
    const bool release = v->high_head_release == 1;
    double sum = 0.0;
#pragma omp parallel for schedule(static) reduction(+ : sum)
    for (int j = 1; j <= n; ++j) {
        if (!release && type != nullptr && type[0][j] == 999) sum += q[j];
        q[j] = 0.0;
    }
    v->superlink_to_chan_vol += sum;
    v->total_superlink_to_chan_vol += sum;
}

// Highest water surface of every node of the erodible breakpoint links, for the bed update.
void keep_erodible_maxima(main_var_struct* v) {
    if (v->xsec_max_yp == nullptr || v->bplink == nullptr) return;
    for (int l = 1; l <= v->links; ++l) {
        if (!is_erodible_breakpoint(v->ltype[l])) continue;
        double* m = v->xsec_max_yp[v->bplink[l]];
        double** yp = v->yp;
        const int nx = v->nx[l];
#pragma omp parallel for schedule(static)
        for (int n = 1; n <= nx; ++n)
            if (yp[n][l] > m[n]) m[n] = yp[n][l];
    }
}

void book_point_inputs(main_var_struct* v, double step) {
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n) {
            const int i = n + v->node_dim * l;
            v->tot_stream_point_source_vol += v->chan_point_Q[i] * step;
            if (v->chan_con_trans && v->vol_chan_point != nullptr) {
                for (int c = 1; c <= v->num_constituents; ++c)
                    v->chan_point_mass_flux[c][i] +=
                        v->chan_point_conc[c][i] * v->vol_chan_point[i];
                v->vol_chan_point[i] = 0.0;
            }
        }
}

// Aquifer exchange of the step when no two-dimensional groundwater takes it over.
void book_aquifer(main_var_struct* v) {
    const bool lakes = v->lakes_present && v->lake_gw_exchange && v->lake_source != nullptr &&
                       v->lake_mask != nullptr;
    for (int i = 1; i <= v->num_cells; ++i) {
        if (v->river_source != nullptr) {
            const double q = v->river_source[i];
            if (q >= 0.0) {
                v->event_gw_to_chan_vol += q;
                v->tot_gw_to_river_flux += q;
            } else {
                v->event_chan_to_gw_vol -= q;
                v->tot_river_to_gw_flux -= q;
            }
            v->river_source[i] = 0.0;
        }
        if (lakes && v->lake_mask[i] > 0) {
            const double q = v->lake_source[i];
            if (q >= 0.0) {
                v->gw_to_lake_vol += q;
                v->tot_gw_to_lake_flux += q;
            } else {
                v->lake_to_gw_vol -= q;
                v->tot_lake_to_gw_flux -= q;
            }
            v->lake_source[i] = 0.0;
        }
    }
}

} // namespace

void FindMaxStreamDepth(double** yp, double** yp_max_flood, int* nx1, int links) {
    for (int l = 1; l <= links; ++l)
        for (int n = 1; n <= nx1[l]; ++n)
            if (yp[n][l] > yp_max_flood[n][l]) yp_max_flood[n][l] = yp[n][l];
}

void mainloop_channel_routing(main_var_struct* v) {
    if (!(std::fabs(v->chan_next_time - v->now) < v->time_tol)) return;
    if (v->snow_calibrate == 1) return;
    if (v->chan_explic != 1 && v->chan_mesh != 1) return;

    const double step =
        v->now - v->chan_last_time > 1e-6 ? (v->now - v->chan_last_time) * 86400.0 : v->chan_dt;
    const int outlet_link = v->links;
    const int outlet_node = v->nx[outlet_link];

    if (v->area_old == nullptr) chan_alloc::mat(v->area_old, v->node_dim, v->link_dim, "area_old");
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n)
            v->area_old[n][l] = v->area[n][l];
    if (v->flood_stream && v->yp_max_flood == nullptr) {
        // The flood maxima start from the water surface the run starts with.
        chan_alloc::mat(v->yp_max_flood, v->node_dim, v->link_dim, "yp_max_flood");
        for (int l = 1; l <= v->links; ++l)
            for (int n = 1; n <= v->nx[l]; ++n)
                v->yp_max_flood[n][l] = v->yp[n][l];
    }
    // Areas carry the water; the event-start reset may have left depths at the bed.
    if (v->chan_explic == 1) {
        ex_section_on(v, 1, v->area);
        if (errptr.stop) return;
    }

    // Soil-model water reaches the channel on every step, also with no water on the cells.
    const bool soil_models = v->sacramento || v->conceptual_gw;
    if (v->ov_water_present || v->overbank_flow || v->overbank_links || soil_models) {
        double hb_in = 0.0, hb_out = 0.0;
        const double soil_vol = lateral_inflow(v, step, &hb_in, &hb_out);
        // The routing counts the soil-model water with the rest of the lateral inflow; it is
        // added here only when no routing follows.
        if (v->chan_explic != 1) v->chan_lat_in_vol += soil_vol;
        v->tot_ov_head_bound_in_vol += hb_in;
        v->tot_ov_head_bound_out_vol += hb_out;
        v->chan_active = 1;
        if (errptr.stop) return;
    }

    if (v->lakes_present == 1) {
        v->chan_active = 1;
        if (book_lakes(v, true, false)) v->lake_ov_exchange = 1;
        lake_calcs(v);
        if (errptr.stop) return;
        if (v->lake_flood_grid_pending) {
            for (int i = 1; i <= v->num_cells; ++i)
                if (v->lake_mask[i] > 0) v->new_flooded_grid[i] = 1;
            v->lake_flood_grid_pending = 0;
        }
        if (book_lakes(v, true, false)) v->lake_ov_exchange = 1;
    }

    double q_outlet = 0.0;
    if (v->chan_explic == 1 && v->chan_active == 1) {
        double released = 0.0;
        if (v->head_bound) {
            if (v->bound_ts_given == 1) {
                const double a0 = v->area[outlet_node][outlet_link];
                main_update_stream_head_bound(v);
                ex_section_on(v, 2, v->area);
                if (errptr.stop) return;
                released = (a0 - v->area[outlet_node][outlet_link]) * v->chan_dx[outlet_link];
                v->qp[outlet_node][outlet_link] = released / step;
            } else {
                v->qp[outlet_node][outlet_link] = 0.0;
            }
        }
        double sewer = 0.0, hb_in = 0.0, hb_out = 0.0;
        v->chan_route_status = ex_flow_route(v, step, &sewer, &hb_in, &hb_out);
        v->chan_lat_net_vol = v->chan_lat_in_vol + v->chan_lat_out_vol;
        v->chan_route_count += 1;
        v->tot_ov_head_bound_in_vol += hb_in;
        v->tot_ov_head_bound_out_vol += hb_out;
        if (v->chan_route_status == -1) return;
        // The storage the boundary series took from (or gave to) the outlet node leaves through
        // the outlet, so that the channel's water account closes.
        v->chan_out_vol += released;
        q_outlet = v->qp[outlet_node][outlet_link];
        if (v->storm_sewer) book_sewer_outlets(v);
    } else {
        q_outlet = v->qp[outlet_node][outlet_link];
    }
    v->q_outlet = q_outlet;

    keep_erodible_maxima(v);
    if (v->chan_point_inputs && v->chan_point_Q != nullptr) book_point_inputs(v, step);

    v->lake_chan_active = 0;
    if (v->lakes_present) v->lake_chan_active = book_lakes(v, false, true);

    if (v->gw_simulation == 0 && (v->water_table || v->stream_loss)) book_aquifer(v);

    if (v->flood_stream && v->yp_max_flood != nullptr)
        FindMaxStreamDepth(v->yp, v->yp_max_flood, v->nx, v->links);

    const double out = v->chan_explic == 1 ? v->chan_out_vol : q_outlet * step;
    v->discharge_vol_sum += out;
    v->tot_discharge_vol += out;

    if (v->chan_sed_routing && v->sed_scheme == 1) {
        if (!chan_sediment_exchange(v, step)) return;
    }

    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n)
            v->qlat[n][l] = 0.0;

    chan_clock_after_step(v);
}
