/*
 * Routes the channel network over one channel step in sub-steps kept under the Courant limit.
 * ex_flow_route saves the routed nodes' areas, discharges and exchanges, then for each sub-step
 * runs a predictor (discharges from the current areas, continuity into area_iter) and a corrector
 * (discharges from the predicted areas), averages the two and applies continuity again from the
 * saved areas. This pass repeats while areas still move by more than 0.01, up to max_iter passes.
 * A negative area halves the sub-step and restores the saved state. Each accepted sub-step then
 * books lakes, sewer and drain deliveries to lakes, stream-aquifer volumes, the overbank
 * correction and transport volumes; the work arrays persist in var->chan->route_work.
 */
#include "channel/routing.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "channel/aquifer_exchange.h"
#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/lake_takeover.h"
#include "channel/linktype.h"
#include "channel/node_flux.h"
#include "framework/coupling.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "channel/channel_options.h"
#include "input/options.h"
#include "overland/cell_water.h"
#include "overland/kept_depths.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "soil/soil_options.h"
#include "subsurface/drains.h"
#include "subsurface/river_books.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Raises the stop with `text` (empty when the routine that failed wrote its own lines) and
// reports it at once.
int fail(const char* text = "") {
    // The stop is raised first and reported at once, and -1 is returned, so callers can write
    // `return fail(...)`.
    raise_error(ERR_STOP, std::string(text));
    main_err(&errptr);
    return -1;
}

// The work arrays of the run, made (or remade when the network or grid changed size).
chan_route_work* work_arrays(main_var_struct* var) {
    // `held` refers to the run state's slot, so assigning a new object below replaces the arrays
    // that the run keeps.
    owned<chan_route_work>& held = var->chan->route_work;
    // The arrays are reused only when all three sizes match the ones they were made for.
    if (held != nullptr && held->node_dim == var->chan->node_dim &&
        held->link_dim == var->chan->link_dim && held->num_cells == var->num_cells)
        return held.get();
    held = std::make_unique<chan_route_work>();
    chan_route_work* w = held.get();
    w->node_dim = var->chan->node_dim;
    w->link_dim = var->chan->link_dim;
    w->num_cells = var->num_cells;
    const int nd = var->chan->node_dim, ld = var->chan->link_dim;
    w->area_old.alloc(nd, ld, "area_old");
    w->area_iter.alloc(nd, ld, "area_iter");
    w->qp_old.alloc(nd, ld, "qp_old");
    w->qp_last.alloc(nd, ld, "qp_last");
    w->qp_iter.alloc(nd, ld, "qp_iter");
    w->qriv_old.alloc(nd, ld, "qriv_old");
    w->qlat_old.alloc(nd + 1, ld + 1, "qlat_old");
    // The kept overland depths are sized by the cell count, so they are remade together with the
    // work arrays whenever the grid size changes.
    ov_alloc_kept_depths(var, var->num_cells);
    return w;
}

// Only routed links (not structures, lakes or flooded streams) get node-by-node discharges and
// areas in this file.
bool routed(const main_var_struct* var, int link) {
    return is_not_structure_lake_or_flooded(var->chan->ltype[link]);
}

// False when overland boundaries are off or there is no boundary-type array; otherwise only the
// codes listed below count as head-boundary cells.
bool head_boundary_cell(const main_var_struct* var, int cell) {
    if (!overland_view(var)->sw.ov_boundary || overland_view(var)->boundary_type == nullptr)
        return false;
    const int t = overland_view(var)->boundary_type[cell];
    return t == 2 || t == 3 || t == 8 || t == 9;
}

// Soil-model water that the exchange adds to a grid-stream entry's node (m3/s).
double soil_model_inflow(const main_var_struct* var, int s, int k) {
    // Sums the Sacramento and conceptual-groundwater outflows, each weighted for this entry and
    // each only when its option is on and its weights exist; 0 when neither applies.
    double w = 0.0;
    if (var->soil_opts->sacramento && var->chan->gst_sac_weight != nullptr)
        w += var->chan->gst_sac_weight[s][k] * var->chan->sac_outflow_cms;
    if (var->soil_opts->conceptual_gw && var->chan->gst_cgw_weight != nullptr)
        w += var->chan->gst_cgw_weight[s][k] * var->chan->congw_outflow_cms;
    return w;
}

// True when the exchange skipped the entry (and so added no soil-model water to it).
bool exchange_skips(const main_var_struct* var, int link, int node, int cell) {
    // Structure, lake and flooded links are always skipped; with lakes present, so are cells in
    // the lake mask and nodes beyond the link's routed range.
    if (is_structure_lake_or_flooded(var->chan->ltype[link])) return true;
    return var->chan->lakes_present &&
           ((var->chan->lake_mask != nullptr && var->chan->lake_mask[cell] > 0) ||
            node > var->chan->nx[link]);
}

// Step 1 of a sub-step: the largest Courant number of the routed nodes, or -1 on a bad node.
double courant_number(main_var_struct* var, double dt_sub) {
    // C = |q / a| * dt_sub / dx; e.g. q = 2 m3/s, a = 4 m2, dt_sub = 60 s, dx = 30 m gives 0.5 * 2
    // = 1.0. Nodes with a near-zero area add nothing.
    double c = 0.0;
    for (int l = 1; l <= var->chan->links; ++l) {
        if (!routed(var, l)) continue;
        for (int n = 1; n <= var->chan->nx[l]; ++n) {
            const double a = var->chan->area[n][l];
            // A NaN area is reset to 0 with the water surface on the bed, but the sub-step still
            // fails.
            if (std::isnan(a)) {
                std::printf(channel_msg::kAreaNaN, l, n);
                var->chan->area[n][l] = 0.0;
                var->chan->yp[n][l] = var->chan->bel[n][l];
                return -1.0;
            }
            if (var->chan->yp[n][l] - var->chan->bel[n][l] < 0.0) {
                std::printf(channel_msg::kNegativeDepth, l, n);
                std::printf("%s\n", channel_msg::kProgramStopped);
                return -1.0;
            }
            // Reverse flow moves water as fast as forward flow: the limit takes |velocity|.
            const double cn =
                a > 1e-16 ? std::fabs(var->chan->qp[n][l] / a) * (dt_sub / var->chan->chan_dx[l])
                          : 0.0;
            if (cn > c) c = cn;
        }
    }
    return c;
}

// Lake bookings of one accepted sub-step.
void book_lakes(main_var_struct* var, double dt_sub) {
    // Flooded-stream links take in the last-node discharge of their upstream stream links; lake
    // links lose their release and gain every upstream inflow except from flooded streams.
    // Negative flows are booked as the opposite movement.
    for (int l = 1; l <= var->chan->links; ++l) {
        const int w = var->chan->ltype[l];
        if (is_flooded_stream(w)) {
            const int L = var->chan->lake2link[l];
            for (int i = 1; i <= var->chan->ndep[l]; ++i) {
                const int u = var->chan->uslinks[l][i];
                if (is_flooded_stream(var->chan->ltype[u]) || is_lake(var->chan->ltype[u]))
                    continue;
                // E.g. 3 m3/s at the upstream link's last node over 10 s adds 30 m3 to the lake
                // and to its inflow.
                const double q = var->chan->qp[var->chan->nx[u]][u] * dt_sub;
                var->chan->lake_volume[L] += q;
                if (q >= 0.0)
                    var->chan->lake_in_dv[L] += q;
                else
                    var->chan->lake_out_dv[L] -= q;
            }
        } else if (is_lake(w)) {
            const int L = var->chan->lake2link[l];
            const int d = var->chan->dslink[l];
            // A stream below draws on the lake's own release; a structure below passes its
            // discharge.
            const double qd =
                lake_outlet_stream(*var->chan, l) != 0 ? var->chan->qp[1][l] : var->chan->qp[1][d];
            const double q = qd * dt_sub;
            var->chan->lake_volume[L] -= q;
            // A release within ±1e-16 changes the volume but books neither inflow nor outflow.
            if (qd > 1e-16) var->chan->lake_out_dv[L] += q;
            if (qd < -1e-16) var->chan->lake_in_dv[L] -= q;
            for (int i = 1; i <= var->chan->ndep[l]; ++i) {
                const int u = var->chan->uslinks[l][i];
                if (is_flooded_stream(var->chan->ltype[u])) continue;
                const double qu = var->chan->qp[var->chan->nx[u]][u] * dt_sub;
                var->chan->lake_volume[L] += qu;
                if (qu >= 0.0)
                    var->chan->lake_in_dv[L] += qu;
                else
                    var->chan->lake_out_dv[L] -= qu;
            }
        }
    }
    // The lake-bed exchange is booked on every accepted sub-step as well.
    chan_lake_bed_exchange(var, dt_sub);
}

// The lake that holds a node of the network, or 0: a lake link's own node, a node of a flooded
// link, or a node a lake has taken over beyond its link's routed nodes.
int lake_holding(const main_var_struct* var, int node, int link) {
    // An out-of-range link gives 0. Structure links and nodes within nx give 0. Nodes beyond nx
    // belong to the lake of the downstream link, or to none when there is no downstream link.
    if (link < 1 || link > var->chan->links) return 0;
    const int w = var->chan->ltype[link];
    if (is_lake_or_flooded(w)) return var->chan->lake2link[link];
    if (is_structure(w) || node <= var->chan->nx[link]) return 0;
    const int d = var->chan->dslink[link];
    return d >= 1 ? var->chan->lake2link[d] : 0;
}

// Sewer and drain outlets on nodes that a lake holds deliver their share of the sub-step to
// the lake: update_areas reaches only the routed nodes, and the deliveries are booked as
// channel inflow whatever node receives them.
void book_lake_deliveries(main_var_struct* var, double dt_sub, double step_len) {
    // E.g. step 60 s and dt_sub 15 s give 0.25, so sub-steps summing to the step deliver q once in
    // all; a non-positive step length delivers the whole q.
    const double share = step_len > 0.0 ? dt_sub / step_len : 1.0;
    auto deliver = [&](int node, int link, double q) {
        // Written as a negated comparison so that a NaN delivery is skipped, like a zero one.
        if (!(std::fabs(q) > 1e-16)) return;
        const int L = lake_holding(var, node, link);
        if (L < 1) return;
        const double v = q * share;
        var->chan->lake_volume[L] += v;
        if (v >= 0.0)
            var->chan->lake_in_dv[L] += v;
        else
            var->chan->lake_out_dv[L] -= v;
    };
    const double* sewer = var->coupling->sewer_to_chan;
    // Sewer outlets count only with the storm-sewer option and its array; drain outlets only with
    // the storm-drain option, drain records and their q_to_channel array.
    if (var->subsurface_opts->storm_sewer && sewer != nullptr)
        for (int j = 1; j <= var->coupling->sewer_junctions; ++j)
            deliver(var->coupling->sewer_outlet_node[j], var->coupling->sewer_outlet_link[j],
                    sewer[j]);
    const drain_var_struct* dr =
        var->subsurface_opts->storm_drain ? subsurface_view(var)->drain_vars.get() : nullptr;
    if (dr != nullptr && dr->q_to_channel != nullptr)
        for (int k = 1; k <= dr->chan_outlets; ++k)
            deliver(dr->outlet_chan_node[k], dr->outlet_chan_link[k],
                    dr->q_to_channel[dr->outlet_junc[k]]);
}

// Stream-aquifer bookings of one accepted sub-step.
void book_stream_aquifer(main_var_struct* var, const chan_route_work* w, double dt_sub) {
    // Nodes that a lake has taken over (n > nx) get no river exchange for the sub-step.
    for (int s = var->chan->streamcells; s >= 1; --s)
        for (int k = var->chan->gst_ncellsingrid[s]; k >= 1; --k) {
            const int l = var->chan->gst_link[s][k];
            if (!routed(var, l)) continue;
            const int n = var->chan->gst_node[s][k];
            if (n > var->chan->nx[l]) {
                var->chan->gst_qriv[s][k] = 0.0;
                continue;
            }
            const double q0 = w->qriv_old[n][l];
            // update_areas may have cut the node's loss; the pieces keep their shares of what is
            // left.
            if (std::fabs(q0) < 1e-16)
                var->chan->gst_qriv[s][k] = 0.0;
            else
                var->chan->gst_qriv[s][k] *= var->chan->qriv[n][l] / q0;
            // The volume is node length × rate per metre × dt_sub × the entry's share, booked to
            // the entry's groundwater cell.
            const double q = var->chan->chan_dx[l] * var->chan->gst_qriv[s][k] * dt_sub *
                             var->chan->gst_pct[s][k];
            gw_book_river_exchange(var, var->chan->gst_gnum[s][k], n, l, q);
            if (quality_view(var)->chan_con_trans) var->chan->gst_qriv_vol[s][k] += q;
        }
}

// Overbank correction after a sub-step that is not the last one: outflow onto a cell stops for
// the rest of the channel step once the channel has fallen below its bank or below the cell's
// water surface. Returns the volume (m3) kept in the channel for head-boundary cells.
double overbank_correction(main_var_struct* var, double remaining) {
    // qlat is cleared over nodes 1..nx of every link and rebuilt below from the soil-model water
    // and the grid-stream entries.
    for (int l = 1; l <= var->chan->links; ++l)
        for (int n = 1; n <= var->chan->nx[l]; ++n)
            var->chan->qlat[n][l] = 0.0;
    double kept = 0.0;
    const double A = var->gridsize * var->gridsize;
    for (int s = var->chan->streamcells; s >= 1; --s)
        for (int k = var->chan->gst_ncellsingrid[s]; k >= 1; --k) {
            const int l = var->chan->gst_link[s][k];
            if (!routed(var, l)) continue;
            const int n = var->chan->gst_node[s][k];
            const int c = var->chan->gst_gnum[s][k];
            if (n > var->chan->nx[l]) {
                var->chan->qlat[n][l] = 0.0;
                continue;
            }
            // The exchange added the soil models' water to qlat directly; it stays in.
            if (!exchange_skips(var, l, n, c))
                var->chan->qlat[n][l] += soil_model_inflow(var, s, k) / var->chan->chan_dx[l];
            const double g = var->chan->gst_qlat[s][k];
            // Only outflow onto the cell (g < 0) is cut, and only when the channel is below
            // bankfull or below the cell's water surface.
            if (g < -1e-16 &&
                (var->chan->yp[n][l] < var->chan->bankfull_dep[n][l] + var->chan->bel[n][l] ||
                 var->chan->yp[n][l] < overland_view(var)->h[c] + var->elev[c])) {
                if (head_boundary_cell(var, c)) {
                    // The exchange booked the whole step's outflow to the boundary; the part
                    // that now stays in the channel comes back from it.
                    kept += -g * remaining;
                } else {
                    // The unspent outflow goes to the cell as a depth: g × remaining / cell area,
                    // e.g. -0.3 m3 over 100 m2 is -0.003 m.
                    ov_take_bank_exchange(var, c, g * remaining / A);
                }
                var->chan->gst_qlat[s][k] = 0.0;
                ov_floor_bank_cell(var, c);
            }
            var->chan->qlat[n][l] += var->chan->gst_qlat[s][k] / var->chan->chan_dx[l];
        }
    return kept;
}

// Copies nodes 1..nx of routed links only; other entries of dst are left as they were.
void set_routed(main_var_struct* var, double** dst, double** src) {
    for (int l = 1; l <= var->chan->links; ++l) {
        if (!routed(var, l)) continue;
        for (int n = 1; n <= var->chan->nx[l]; ++n)
            dst[n][l] = src[n][l];
    }
}

} // namespace

void chan_lake_bed_exchange(main_var_struct* var, double dt) {
    // Runs only when the lake-groundwater exchange is 1, and then only for lakes whose calc_loss
    // flag is set.
    if (var->chan->lake_gw_exchange != 1) return;
    // gst_qlake is a rate per metre of cell width.
    const double W = var->gridsize;
    for (int L = 1; L <= var->chan->num_lakes; ++L) {
        if (var->chan->calc_loss == nullptr || var->chan->calc_loss[L] == 0) continue;
        for (int k = 1; k <= var->chan->lake_cells[L]; ++k) {
            // lake_search holds the row and column of each lake cell; the mask turns them into the
            // cell number.
            const int cell =
                var->mask[var->chan->lake_search[L][1][k]][var->chan->lake_search[L][2][k]];
            const double q = var->chan->gst_qlake[cell] * dt * W;
            var->chan->lake_volume[L] += q;
            // A zero rate falls into the outflow branch and subtracts nothing.
            if (var->chan->gst_qlake[cell] > 0.0)
                var->chan->lake_in_dv[L] += q;
            else
                var->chan->lake_out_dv[L] -= q;
            if (quality_view(var)->chan_con_trans == 1) var->chan->lake_gw_vol[cell] += q;
            gw_book_lake_exchange(var, cell, q);
        }
    }
}

int ex_flow_route(main_var_struct* var, double step, double* sewer_vol, double* hb_in_vol,
                  double* hb_out_vol) {
    // The negated comparison also rejects a NaN limit.
    if (!(var->channel_opts->max_courant_number > 0.0)) {
        return fail(channel_msg::kCourantNotPositive);
    }
    chan_route_work* w = work_arrays(var);
    // Empty text: the allocation is left to report its own failure.
    if (w->area_old == nullptr || w->qlat_old == nullptr) return fail();
    const bool overbank = var->chan->overbank_flow == 1 || var->chan->overbank_links == 1;
    // Two predictor-corrector passes are allowed when overbank flow, sediment or quality
    // transport, or lakes are active; one otherwise.
    const int max_iter = (overbank || input_view(var)->chan_sed_routing == 1 ||
                          quality_view(var)->chan_con_trans == 1 || var->chan->lakes_present == 1)
                             ? 2
                             : 1;
    // The stream-loss bookkeeping needs both the option and the qriv array.
    const bool sl = var->chan->stream_loss != 0 && var->chan->qriv != nullptr;

    // Lake take-over runs once, before any sub-step; its failure raises the stop without the
    // immediate report that fail() gives.
    if (var->chan->lakes_present && lake_takeover(var) != 0) {
        raise_error(ERR_STOP);
        return -1;
    }

    // dt_sub starts at the whole step and is only ever cut, so a short sub-step carries over to
    // the rest of the step.
    double dt_sub = step;
    double remaining = step;
    int result = 0;
    double out_vol = 0.0, lat_in = 0.0, lat_out = 0.0, sewer = 0.0, kept = 0.0, point = 0.0;

    while (remaining > 1e-16) {
        const double c = courant_number(var, dt_sub);
        if (c < 0.0) return fail();
        if (c >= var->channel_opts->max_courant_number) {
            // n = floor(c / limit + 1); e.g. c = 2.5, limit 1 gives n = 3, so 60 s becomes 20 s,
            // and c equal to the limit halves the sub-step.
            const int n = static_cast<int>(c / var->channel_opts->max_courant_number + 1.0);
            dt_sub /= n;
            // Raised to 0.0015 so the too-small check below fails only after a later halving.
            if (dt_sub < 0.001) dt_sub = 0.0015;
        }

        // The exchange is recomputed each sub-step before the state is saved; `result` keeps the
        // last outcome.
        if (var->chan->stream_loss == 1 || var->chan->lake_gw_exchange == 1)
            result = chan_exchange_with_aquifer(var);

        // Saved start-of-sub-step state, which the retry below restores; predictor and corrector
        // discharges both start from the current ones.
        set_routed(var, w->area_old, var->chan->area);
        set_routed(var, w->qp_old, var->chan->qp);
        set_routed(var, w->qp_last, var->chan->qp);
        set_routed(var, w->qp_iter, var->chan->qp);
        if (sl) set_routed(var, w->qriv_old, var->chan->qriv);
        if (overbank) {
            set_routed(var, w->qlat_old, var->chan->qlat);
            ov_keep_depths(var);
        }

        double it_in = 0.0, it_out = 0.0, it_sewer = 0.0, it_point_in = 0.0, it_point_out = 0.0;
        for (;;) {
            if (dt_sub < 0.001) {
                return fail(channel_msg::kSubStepTooSmall);
            }
            // A remainder of 0.001 s or less is added to this sub-step, so the step ends exactly;
            // e.g. 20.0005 s left with dt_sub 20 s gives one sub-step of 20.0005 s.
            remaining -= dt_sub;
            if (remaining <= 0.001) {
                dt_sub += remaining;
                remaining = 0.0;
            }
            double change = 1.0;
            int iter = 0;
            bool negative = false;
            // The first pass always runs; later passes run only while the largest area change
            // exceeds 0.01 and passes remain.
            while (change > 0.01 && iter < max_iter) {
                // On later passes the hydraulics follow the areas that the previous corrector
                // produced.
                if (iter > 0) ex_section_on(var, 1, var->chan->area);
                if (update_flux(var, w->qp_last, var->chan->area, dt_sub, var->now, step) == -1)
                    return fail();
                // Continuity must start from the saved areas; qriv is reset because update_areas
                // may cut it.
                for (int l = 1; l <= var->chan->links; ++l) {
                    if (!routed(var, l)) continue;
                    for (int n = 1; n <= var->chan->nx[l]; ++n) {
                        var->chan->area[n][l] = w->area_old[n][l];
                        w->area_iter[n][l] = w->area_old[n][l];
                        if (sl) var->chan->qriv[n][l] = w->qriv_old[n][l];
                    }
                }
                ex_section_on(var, 1, w->area_iter);
                {
                    // The predictor's volumes are thrown away so that only the corrector's get
                    // booked.
                    double s_unused = 0.0, o_unused = 0.0, pi_unused = 0.0, po_unused = 0.0;
                    update_areas(var, w->qp_last, w->area_iter, dt_sub, var->now, step, &s_unused,
                                 &o_unused, &pi_unused, &po_unused);
                }
                // Negative predicted areas are clamped before hydraulics are derived from them.
                for (int l = 1; l <= var->chan->links; ++l) {
                    if (!routed(var, l)) continue;
                    for (int n = 1; n <= var->chan->nx[l]; ++n)
                        if (w->area_iter[n][l] < 0.0) w->area_iter[n][l] = 0.0;
                }
                ex_section_on(var, 1, w->area_iter);
                if (update_flux(var, w->qp_iter, w->area_iter, dt_sub, var->now, step) == -1)
                    return fail();
                // A lake outlet stream's first node is averaged even though the loop then skips
                // lake and flooded links.
                for (int l = 1; l <= var->chan->links; ++l) {
                    if (lake_outlet_stream(*var->chan, l) != 0)
                        var->chan->qp[1][l] = (w->qp_last[1][l] + w->qp_iter[1][l]) / 2.0;
                    if (is_lake_or_flooded(var->chan->ltype[l])) continue;
                    for (int n = 1; n <= var->chan->nx[l]; ++n) {
                        var->chan->qp[n][l] = (w->qp_last[n][l] + w->qp_iter[n][l]) / 2.0;
                        if (sl && routed(var, l)) var->chan->qriv[n][l] = w->qriv_old[n][l];
                    }
                }
                it_out = 0.0;
                // The corrector's continuity starts again from the saved areas (reset above) and
                // uses the averaged discharges.
                it_in = update_areas(var, var->chan->qp, var->chan->area, dt_sub, var->now, step,
                                     &it_sewer, &it_out, &it_point_in, &it_point_out);
                change = 0.0;
                for (int l = 1; l <= var->chan->links && !negative; ++l) {
                    if (!routed(var, l)) continue;
                    for (int n = 1; n <= var->chan->nx[l]; ++n) {
                        // An area below -1e-8 means a node ran dry, which abandons the pass; a
                        // smaller negative is clamped later.
                        if (var->chan->area[n][l] < -1e-8) {
                            negative = true;
                            break;
                        }
                        const double d = std::fabs(var->chan->area[n][l] - w->area_iter[n][l]);
                        if (d > change) change = d;
                    }
                }
                if (negative) break;
                ++iter;
            }
            if (!negative) break;
            // A node ran dry within the sub-step: redo it at half the length.
            remaining += dt_sub;
            dt_sub /= 2.0;
            set_routed(var, var->chan->area, w->area_old);
            set_routed(var, var->chan->qp, w->qp_old);
            set_routed(var, w->qp_last, w->qp_old);
            set_routed(var, w->qp_iter, w->qp_old);
            if (sl) set_routed(var, var->chan->qriv, w->qriv_old);
            if (overbank) set_routed(var, var->chan->qlat, w->qlat_old);
            ex_section_on(var, 1, var->chan->area);
            if (overbank) ov_return_to_kept_depths(var);
        }
        // A stop raised by a called routine ends the step before any booking.
        if (errptr.stop) return -1;
        ++w->substeps;

        // Only the final pass of the accepted sub-step contributes volumes.
        lat_in += it_in;
        lat_out += it_out;
        sewer += it_sewer;
        point += it_point_in + it_point_out;
        if (var->chan->sink_asked != nullptr)
            for (int l = 1; l <= var->chan->links; ++l) {
                if (!routed(var, l)) continue;
                for (int n = 1; n <= var->chan->nx[l]; ++n) {
                    var->chan->sink_asked_vol[n][l] += var->chan->sink_asked[n][l];
                    var->chan->sink_taken_vol[n][l] += var->chan->sink_taken[n][l];
                }
            }
        // Clamps the small negatives that were tolerated above, then brings the hydraulics in
        // line.
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!routed(var, l)) continue;
            for (int n = 1; n <= var->chan->nx[l]; ++n)
                if (var->chan->area[n][l] < 0.0) var->chan->area[n][l] = 0.0;
        }
        ex_section_on(var, 1, var->chan->area);
        if (errptr.stop) return -1;

        if (var->chan->lakes_present) {
            book_lakes(var, dt_sub);
            book_lake_deliveries(var, dt_sub, step);
        }
        if (var->chan->stream_loss == 1 && sl) book_stream_aquifer(var, w, dt_sub);
        // The correction applies only when more sub-steps follow, using the time still left in the
        // step.
        if (overbank && remaining > 1e-16) kept += overbank_correction(var, remaining);

        if (quality_view(var)->chan_con_trans || input_view(var)->chan_sed_routing)
            for (int l = 1; l <= var->chan->links; ++l) {
                if (lake_outlet_stream(*var->chan, l) != 0) {
                    // The lake's release carries its water's load into the stream below.
                    const double v = var->chan->qp[1][l] * dt_sub;
                    if (quality_view(var)->chan_con_trans) var->chan->qp_vol[1][l] += v;
                    if (input_view(var)->chan_sed_routing) var->chan->qp_vol_sed[1][l] += v;
                }
                if (is_lake_or_flooded(var->chan->ltype[l])) continue;
                for (int n = 1; n <= var->chan->nx[l]; ++n) {
                    if (quality_view(var)->chan_con_trans) {
                        var->chan->qp_vol[n][l] += var->chan->qp[n][l] * dt_sub;
                        if (var->chan->chan_point_inputs && var->chan->vol_chan_point != nullptr) {
                            // The point-input arrays are flat, indexed n + l × node_dim.
                            const int i = n + l * var->chan->node_dim;
                            var->chan->vol_chan_point[i] += var->chan->chan_point_Q[i] * dt_sub;
                        }
                    }
                    if (input_view(var)->chan_sed_routing)
                        var->chan->qp_vol_sed[n][l] += var->chan->qp[n][l] * dt_sub;
                }
            }

        // The outlet is taken as the last node of the highest-numbered link.
        out_vol += var->chan->qp[var->chan->nx[var->chan->links]][var->chan->links] * dt_sub;
        // Volumes at the hydrograph locations are kept only when optimizing flow, not sediment.
        if (var->optimize && !var->optimize_sed && var->chan->vol_loc != nullptr)
            for (int k = 1; k <= input_view(var)->num_hyd_locations; ++k)
                var->chan->vol_loc[k] +=
                    var->chan->qp[input_view(var)->hnode[k]][input_view(var)->hlink[k]] * dt_sub;
    }

    // The outlet volume replaces the previous value, while the lateral totals accumulate.
    var->chan->chan_out_vol = out_vol;
    var->chan->chan_lat_in_vol += lat_in;
    var->chan->chan_lat_out_vol += lat_out;
    // Point-source series and the first-order inflow, of the accepted sub-steps only.
    var->chan->tot_stream_point_source_vol += point;
    *sewer_vol = sewer;
    *hb_in_vol = kept;
    *hb_out_vol = 0.0;
    // The last stream-aquifer result, or 0 when the exchange never ran.
    return result;
}
