/*
 * Carries out the channel part of each time step, plus the channel bookkeeping that other steps
 * call into. mainloop_channel_routing checks the channel clock and saves the areas. It then brings
 * in lateral and soil-model inflow, steps the lakes, applies the outlet head boundary and routes.
 * Afterwards it books outlet discharge, erodible-bed maxima, point inputs, lake volumes, aquifer
 * exchange, flood maxima and sediment exchange, and finally clears qlat. The lake step volumes
 * lake_in_dv and lake_out_dv are shared accumulators that chan_book_lakes moves into run totals
 * and zeroes, so each volume is counted once however often it is called. Nodes and links are
 * indexed from 1.
 */
#include "channel/channel_step.h"

#include <cmath>

#include "channel/chan_alloc.h"
#include "channel/channel_options.h"
#include "input/input_view.h"
#include "quality/chan_sediment.h"
#include "channel/chan_setup.h"
#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/lake_step.h"
#include "channel/lateral_inflow.h"
#include "channel/linktype.h"
#include "channel/routing.h"
#include "overland/routing.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "soil/soil_options.h"
#include "subsurface/drain_step.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/river_books.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"
#include "subsurface/superlink_step.h"

namespace {

// Highest water surface of every node of the erodible breakpoint links, for the bed update.
void keep_erodible_maxima(main_var_struct* var) {
    // Nothing is tracked unless both the maximum-surface table and the breakpoint-link map exist.
    if (var->chan->xsec_max_yp == nullptr || var->chan->bplink == nullptr) return;
    for (int l = 1; l <= var->chan->links; ++l) {
        if (!is_erodible_breakpoint(var->chan->ltype[l])) continue;
        // The row of xsec_max_yp is the one bplink assigns to link l, not l itself; within it the
        // entries are indexed by node.
        double* m = var->chan->xsec_max_yp[var->chan->bplink[l]];
        double** yp = var->chan->yp;
        const int nx = var->chan->nx[l];
#pragma omp parallel for schedule(static) if (nx >= kParallelLight)
        // Each iteration writes only its own m[n], so the nodes can be split across threads; short
        // links stay serial below kParallelLight.
        for (int n = 1; n <= nx; ++n)
            if (yp[n][l] > m[n]) m[n] = yp[n][l];
    }
}

// Adds each node's point discharge over the step to the run total; with constituent transport it
// also turns the point volume gathered since the last step into mass flux.
void book_point_inputs(main_var_struct* var, double step) {
    for (int l = 1; l <= var->chan->links; ++l)
        for (int n = 1; n <= var->chan->nx[l]; ++n) {
            // Flat node-link index, e.g. node_dim 50, link 3, node 7 gives 157.
            const int i = n + var->chan->node_dim * l;
            var->chan->tot_stream_point_source_vol += var->chan->chan_point_Q[i] * step;
            if (quality_view(var)->chan_con_trans && var->chan->vol_chan_point != nullptr) {
                for (int c = 1; c <= quality_view(var)->num_constituents; ++c)
                    var->chan->chan_point_mass_flux[c][i] +=
                        var->chan->chan_point_conc[c][i] * var->chan->vol_chan_point[i];
                // Cleared once booked so the next step's mass starts from its own volume only.
                var->chan->vol_chan_point[i] = 0.0;
            }
        }
}

// Aquifer exchange of the step when no two-dimensional groundwater takes it over.
void book_aquifer(main_var_struct* var) {
    // Lake exchange is booked only when lakes exchange with groundwater and both the lake source
    // and the lake mask exist.
    const bool lakes = var->chan->lakes_present && var->chan->lake_gw_exchange &&
                       subsurface_view(var)->lake_source != nullptr &&
                       var->chan->lake_mask != nullptr;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (subsurface_view(var)->river_source != nullptr) {
            const double q = subsurface_view(var)->river_source[i];
            // A positive source moves water from groundwater into the channel; a negative one is
            // booked as a positive loss, e.g. q = -2 adds 2 to event_chan_to_gw_vol.
            if (q >= 0.0) {
                var->chan->event_gw_to_chan_vol += q;
                var->chan->tot_gw_to_river_flux += q;
            } else {
                var->chan->event_chan_to_gw_vol -= q;
                var->chan->tot_river_to_gw_flux -= q;
            }
            // Cleared after booking so the next step does not count the same volume again.
            gw_clear_river_source(var, i);
        }
        if (lakes && var->chan->lake_mask[i] > 0) {
            const double q = subsurface_view(var)->lake_source[i];
            if (q >= 0.0) {
                var->chan->gw_to_lake_vol += q;
                var->chan->tot_gw_to_lake_flux += q;
            } else {
                var->chan->lake_to_gw_vol -= q;
                var->chan->tot_lake_to_gw_flux -= q;
            }
            gw_clear_lake_source(var, i);
        }
    }
}

// With sediment calibration the locations record the wash load the sediment exchange routed
// (the largest rate of the step and its volume) instead of the water.
void book_sediment_locations(main_var_struct* var, double step) {
    for (int loc = 1; loc <= input_view(var)->num_sed_locations; ++loc) {
        // The same node-link layout as the point inputs use: link times node_dim plus node.
        const int i =
            input_view(var)->slink[loc] * var->chan->node_dim + input_view(var)->snode[loc];
        double q = 0.0;
        // The location's rate is the sum over wash classes 1..num_wash_classes at that node.
        for (int w = 1; w <= quality_view(var)->num_wash_classes; ++w)
            q += quality_view(var)->qsmax[i][w];
        var->chan->vol_loc[loc] += q * step;
        // The peak is the largest summed rate over all steps since the locations were last
        // cleared.
        if (q > var->chan->qp_loc[loc]) var->chan->qp_loc[loc] = q;
    }
}

} // namespace

int chan_book_lakes(main_var_struct* var, bool in_or_out, bool volume_test) {
    int flag = 0;
    for (int L = 1; L <= var->chan->num_lakes; ++L) {
        const double in = var->chan->lake_in_dv[L], out = var->chan->lake_out_dv[L];
        // Amounts at or below 1e-16 count as no exchange.
        if (in_or_out && (in > 1e-16 || out > 1e-16)) flag = 1;
        // With volume_test an outflow raises the flag only from a lake holding more than 1e-8,
        // e.g. out 1e-3 from a lake of 1e-9 returns 0 unless there was also inflow.
        if (volume_test && (in > 1e-16 || (out > 1e-16 && var->chan->lake_volume[L] > 1e-8)))
            flag = 1;
        // Each entry goes into two totals, the lake's and the overland-to-lake one.
        var->chan->lake_inflow_vol += in;
        var->chan->ov_to_lake_vol += in;
        var->chan->lake_outflow_vol += out;
        var->chan->ov_from_lake_vol += out;
        // Clearing makes a second call add nothing and return 0 unless new volumes have gathered
        // in between.
        var->chan->lake_in_dv[L] = 0.0;
        var->chan->lake_out_dv[L] = 0.0;
    }
    return flag;
}

void chan_book_overland_exchange(main_var_struct* var, bool step_start) {
    // The flag is lowered only at the start so that one raised before routing survives the call
    // after it.
    if (step_start) var->chan->lake_ov_exchange = 0;
    // Without lakes or their accumulators nothing is booked and the flag keeps its value.
    if (!var->chan->lakes_present || !var->chan->lake_in_dv || !var->chan->lake_out_dv) return;
    if (chan_book_lakes(var, true, false)) var->chan->lake_ov_exchange = 1;
}

void FindMaxStreamDepth(channel_state& chan) {
    for (int l = 1; l <= chan.links; ++l)
        for (int n = 1; n <= chan.nx[l]; ++n)
            if (chan.yp[n][l] > chan.yp_max_flood[n][l]) chan.yp_max_flood[n][l] = chan.yp[n][l];
}

void chan_keep_flood_maximum(main_var_struct* var, int on) {
    var->chan->flood_stream = on;
}

bool mainloop_channel_routing(main_var_struct* var) {
    // Not due: nothing changes and the run does not move the clock.
    if (!var->chan->clock.due(var->now, var->time_tol)) return false;
    // Neither explicit routing nor a channel mesh: the channels take no step.
    if (input_view(var)->chan_explic != 1 && var->chan->chan_mesh != 1) return false;

    // Step in seconds from the days since the last step, e.g. 0.001 day gives 86.4 s; at 1e-6 day
    // or less, clock.dt is used instead.
    const double step = var->now - var->chan->clock.last > 1e-6
                            ? (var->now - var->chan->clock.last) * 86400.0
                            : var->chan->clock.dt;
    const int outlet_link = var->chan->links;
    const int outlet_node = var->chan->nx[outlet_link];

    // Allocated on the first step; from then on it holds each node's area from before this step.
    if (var->chan->area_old == nullptr)
        var->chan->area_old.alloc(var->chan->node_dim, var->chan->link_dim, "area_old");
    for (int l = 1; l <= var->chan->links; ++l)
        for (int n = 1; n <= var->chan->nx[l]; ++n)
            var->chan->area_old[n][l] = var->chan->area[n][l];
    // Allocated on the first step that asks for flood maxima, so later steps only raise them.
    if (var->chan->flood_stream && var->chan->yp_max_flood == nullptr) {
        // The flood maxima start from the water surface the run starts with.
        var->chan->yp_max_flood.alloc(var->chan->node_dim, var->chan->link_dim, "yp_max_flood");
        for (int l = 1; l <= var->chan->links; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n)
                var->chan->yp_max_flood[n][l] = var->chan->yp[n][l];
    }
    // Areas carry the water; the event-start reset may have left depths at the bed.
    if (input_view(var)->chan_explic == 1) {
        ex_section_on(var, 1, var->chan->area);
        // An error in the section update stops the step before anything is booked.
        if (errptr.stop) return false;
    }

    // Soil-model water reaches the channel on every step, also with no water on the cells, at
    // the rate of the model step made at or before the start of this step.
    const bool soil_models = var->soil_opts->sacramento || var->soil_opts->conceptual_gw;
    if (soil_models) {
        // The step's start time in days, the time the handovers are matched against.
        const double start = var->now - step / 86400.0;
        var->chan->sac_handover.take(&var->chan->sac_outflow_cms, start, var->time_tol);
        var->chan->congw_handover.take(&var->chan->congw_outflow_cms, start, var->time_tol);
    }
    // Lateral inflow is computed only when some water can reach the channel: overland water,
    // overbank flow or the soil models.
    if (overland_view(var)->ov_water_present || var->chan->overbank_flow ||
        var->chan->overbank_links || soil_models) {
        double hb_in = 0.0, hb_out = 0.0;
        const double soil_vol = lateral_inflow(var, step, &hb_in, &hb_out);
        // The routing counts the soil-model water with the rest of the lateral inflow; it is
        // added here only when no routing follows.
        if (input_view(var)->chan_explic != 1) var->chan->chan_lat_in_vol += soil_vol;
        book_head_boundary_in(var, hb_in);
        book_head_boundary_out(var, hb_out);
        // Marks the channel as needing the routing below.
        var->chan->chan_active = 1;
        if (errptr.stop) return false;
    }

    if (var->chan->lakes_present == 1) {
        var->chan->chan_active = 1;
        // Books the exchange gathered before the lakes step, so that lake_calcs starts from empty
        // accumulators; the second booking takes what lake_calcs left there.
        if (chan_book_lakes(var, true, false)) var->chan->lake_ov_exchange = 1;
        lake_calcs(var);
        if (errptr.stop) return false;
        // The lake cells are marked flooded once, then the pending flag is lowered.
        if (var->chan->lake_flood_grid_pending) {
            for (int i = 1; i <= var->num_cells; ++i)
                if (var->chan->lake_mask[i] > 0) var->chan->new_flooded_grid[i] = 1;
            var->chan->lake_flood_grid_pending = 0;
        }
        if (chan_book_lakes(var, true, false)) var->chan->lake_ov_exchange = 1;
    }

    double q_outlet = 0.0;
    if (input_view(var)->chan_explic == 1 && var->chan->chan_active == 1) {
        double released = 0.0;
        if (var->channel_opts->head_bound) {
            if (var->channel_opts->bound_ts_given == 1) {
                // The drop of outlet area over the outlet link length is the released volume, e.g.
                // a0 10, new area 8, dx 50 gives 100 m3, and over 60 s a discharge of about 1.667.
                const double a0 = var->chan->area[outlet_node][outlet_link];
                main_update_stream_head_bound(var);
                ex_section_on(var, 2, var->chan->area);
                if (errptr.stop) return false;
                released = (a0 - var->chan->area[outlet_node][outlet_link]) *
                           var->chan->chan_dx[outlet_link];
                var->chan->qp[outlet_node][outlet_link] = released / step;
            } else {
                // Without a boundary series the outlet discharge starts the routing at zero.
                var->chan->qp[outlet_node][outlet_link] = 0.0;
            }
        }
        double sewer = 0.0, hb_in = 0.0, hb_out = 0.0;
        var->chan->chan_route_status = ex_flow_route(var, step, &sewer, &hb_in, &hb_out);
        var->chan->chan_lat_net_vol = var->chan->chan_lat_in_vol + var->chan->chan_lat_out_vol;
        var->chan->chan_route_count += 1;
        book_head_boundary_in(var, hb_in);
        book_head_boundary_out(var, hb_out);
        // Head-boundary volumes and the route count are booked before a failed routing returns.
        if (var->chan->chan_route_status == -1) return false;
        // The storage the boundary series took from (or gave to) the outlet node leaves through
        // the outlet, so that the channel's water account closes.
        var->chan->chan_out_vol += released;
        q_outlet = var->chan->qp[outlet_node][outlet_link];
        if (var->subsurface_opts->storm_sewer) book_sewer_outlets(var);
        if (var->subsurface_opts->storm_drain) book_drain_outlets(var);
    } else {
        // Without routing the outlet discharge is the one already stored.
        q_outlet = var->chan->qp[outlet_node][outlet_link];
    }
    ov_outlet_discharge(var, q_outlet);

    keep_erodible_maxima(var);
    if (var->chan->chan_point_inputs && var->chan->chan_point_Q != nullptr)
        book_point_inputs(var, step);

    var->chan->lake_chan_active = 0;
    // The volume test decides whether the lakes were active on the channel side this step.
    if (var->chan->lakes_present) var->chan->lake_chan_active = chan_book_lakes(var, false, true);

    // With two-dimensional groundwater the exchange is booked elsewhere.
    if (subsurface_view(var)->gw_simulation == 0 &&
        (var->subsurface_opts->water_table || var->chan->stream_loss))
        book_aquifer(var);

    if (var->chan->flood_stream && var->chan->yp_max_flood != nullptr)
        FindMaxStreamDepth(*var->chan);

    // The routed outlet volume is used when routing ran, otherwise the discharge times the step.
    const double out =
        input_view(var)->chan_explic == 1 ? var->chan->chan_out_vol : q_outlet * step;
    ov_book_outlet_volume(var, out);

    if (input_view(var)->chan_sed_routing && quality_view(var)->sed_scheme == 1) {
        // A failed sediment exchange stops the step before its volumes are cleared.
        if (!chan_sediment_exchange(var, step)) return false;
        // the exchange has used the routing's discharge volumes of the step
        for (int l = 1; l <= var->chan->links; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n)
                var->chan->qp_vol_sed[n][l] = 0.0;
        if (var->optimize && var->optimize_sed && input_view(var)->in_sed_loc)
            book_sediment_locations(var, step);
    }

    // Cleared last so that the next step's lateral inflow gathers from zero.
    for (int l = 1; l <= var->chan->links; ++l)
        for (int n = 1; n <= var->chan->nx[l]; ++n)
            var->chan->qlat[n][l] = 0.0;

    return true;
}

void chan_lake_balance_event_start(main_var_struct* var) {
    var->chan->ov_to_lake_vol = var->chan->ov_from_lake_vol = 0.0;
}

void chan_xsec_event_start(main_var_struct* var) {
    var->chan->xsec_table_exceeded = 0;
}

void chan_note_sed_request(main_var_struct* var) {
    if (input_view(var)->chan_sed_routing == 1) var->chan->chan_sed_routing_requested = 1;
}

bool chan_idle_aquifer_exchange(main_var_struct* var, int status, double dt) {
    channel_state& ch = *var->chan;
    // The status is stored even when an error stops the exchange.
    ch.chan_route_status = status;
    if (errptr.stop) return false;
    ch.lake_gw_dv_flag = 0;
    if (ch.lakes_present) {
        if (chan_book_lakes(var, true, false)) ch.lake_gw_dv_flag = 1;
        chan_lake_bed_exchange(var, dt);
        if (chan_book_lakes(var, true, false)) ch.lake_gw_dv_flag = 1;
    }
    return true;
}

namespace {

// The grid-stream entries of node n of link l: negative exchange scaled by f.
double scale_node_losses(main_var_struct* var, int n, int l, double f, double dt) {
    // Scans every grid-stream entry for those of node n of link l; only losing entries are scaled,
    // gains keep their value. The return is the entries' sum weighted by their share, the node's
    // new qriv.
    channel_state& ch = *var->chan;
    double q = 0.0;
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k) {
            if (ch.gst_link[s][k] != l || ch.gst_node[s][k] != n) continue;
            double& g = ch.gst_qriv[s][k];
            if (g < 0.0) g *= f;
            if (quality_view(var)->chan_con_trans && ch.gst_qriv_vol != nullptr)
                ch.gst_qriv_vol[s][k] += ch.chan_dx[l] * g * ch.gst_pct[s][k] * dt;
            q += g * ch.gst_pct[s][k];
        }
    return q;
}

} // namespace

bool chan_idle_losses(main_var_struct* var, double dt, int& n_bad, int& l_bad) {
    channel_state& ch = *var->chan;
    for (int l = 1; l <= ch.links; ++l) {
        // Structures, lakes and flooded links are skipped.
        if (is_structure_lake_or_flooded(ch.ltype[l])) continue;
        const double dx = ch.chan_dx[l];
        for (int n = 1; n <= ch.nx[l]; ++n) {
            // V is the node's stored volume and L its loss over dt, e.g. dx 100, area 0.5 gives V
            // 50; qriv -0.01 over 100 s gives L 100, so losses are scaled by f = 0.5.
            double V = dx * ch.area[n][l];
            const double L = -dx * ch.qriv[n][l] * dt;
            // A channel loses at most the water it holds.
            if (V - L < 0.0 && ch.qriv[n][l] < 0.0)
                ch.qriv[n][l] = scale_node_losses(var, n, l, V / L, dt);
            V += ch.qriv[n][l] * dt * dx;
            double a = V / dx;
            // Rounding residue below 1e-15 becomes an exact zero, so it is not reported as
            // negative.
            if (std::fabs(a) < 1e-15) a = 0.0;
            ch.area[n][l] = a;
            if (a < 0.0) {
                // The first negative node is reported to the caller and the remaining links are
                // left unchanged.
                n_bad = n;
                l_bad = l;
                return false;
            }
        }
    }
    return true;
}

namespace {

// An exchange volume into the gain total when it leaves the aquifer, otherwise (as a positive
// volume) into the loss total.
void split(double q, double& gain, double& loss) {
    if (q >= 0.0)
        gain += q;
    else
        loss -= q;
}

} // namespace

void chan_book_gw_exchange(main_var_struct* var, bool lake, double q, double q_event) {
    channel_state& ch = *var->chan;
    if (lake) {
        split(q, ch.tot_gw_to_lake_flux, ch.tot_lake_to_gw_flux);
        split(q_event, ch.gw_to_lake_vol, ch.lake_to_gw_vol);
    } else {
        split(q, ch.tot_gw_to_river_flux, ch.tot_river_to_gw_flux);
        split(q_event, ch.event_gw_to_chan_vol, ch.event_chan_to_gw_vol);
    }
}

void chan_book_gw_event_exchange(main_var_struct* var, bool lake, double q_event) {
    channel_state& ch = *var->chan;
    if (lake)
        split(q_event, ch.gw_to_lake_vol, ch.lake_to_gw_vol);
    else
        split(q_event, ch.event_gw_to_chan_vol, ch.event_chan_to_gw_vol);
}

void chan_calib_locations_alloc(main_var_struct* var, int n) {
    // Reset first so a repeated set-up replaces the earlier arrays.
    var->chan->qp_loc.reset();
    var->chan->vol_loc.reset();
    var->chan->qp_loc.alloc(n, "qp_loc");
    var->chan->vol_loc.alloc(n, "vol_loc");
}

void chan_calib_locations_event_start(main_var_struct* var, int count) {
    for (int j = 1; j <= count; ++j) {
        // Each array is checked on its own, as either may be absent.
        if (var->chan->qp_loc != nullptr) var->chan->qp_loc[j] = 0.0;
        if (var->chan->vol_loc != nullptr) var->chan->vol_loc[j] = 0.0;
    }
}

void chan_note_location_peaks(main_var_struct* var) {
    if (input_view(var)->chan_explic == 0 || var->chan->qp == nullptr ||
        var->chan->qp_loc == nullptr)
        return;
    for (int i = 1; i <= input_view(var)->num_hyd_locations; ++i) {
        const double q = var->chan->qp[input_view(var)->hnode[i]][input_view(var)->hlink[i]];
        // With >= a location's peak also follows an equal discharge; it never falls during the
        // event.
        if (q >= var->chan->qp_loc[i]) var->chan->qp_loc[i] = q;
    }
}

void chan_event_end(main_var_struct* var) {
    if (var->chan->lakes_present != 1) return;
    lake_calcs(var);
    // The booking's flag is not needed here, only the transfer to the totals.
    if (var->chan->lake_in_dv == nullptr || var->chan->lake_out_dv == nullptr) return;
    (void)chan_book_lakes(var, true, false);
}

void chan_run_end(main_var_struct* var) {
    // Only the Sacramento delivery is added here, once at the end of the run.
    if (var->soil_opts->sacramento)
        var->chan->tot_gw_to_river_flux += var->chan->sac_handover.delivered_vol;
}
