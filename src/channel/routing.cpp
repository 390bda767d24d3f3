#include "channel/routing.h"

#include <cmath>
#include <cstdio>

#include "channel/chan_alloc.h"
#include "channel/hydraulics.h"
#include "channel/lake_takeover.h"
#include "channel/node_flux.h"
#include "channel/linktype.h"
#include "subsurface/entry_points_subsurface.h"
#include "channel/channel_messages.h"
#include "framework/errors.h"
#include "framework/run_state.h"

chan_route_work::~chan_route_work() {
    d2_free(&area_old);
    d2_free(&area_iter);
    d2_free(&qp_old);
    d2_free(&qp_last);
    d2_free(&qp_iter);
    d2_free(&qriv_old);
    d2_free(&qlat_old);
    d_free(&hold);
}

namespace {

// Prints the routine's lines, stores the stop code and reports it.
int fail() {
    errptr.code = ERR_STOP;
    main_err(&errptr);
    return -1;
}

// The work arrays of the run, made (or remade when the network or grid changed size).
chan_route_work* work_arrays(main_var_struct* v) {
    chan_route_work*& w = v->route_work;
    if (w != nullptr && w->node_dim == v->node_dim && w->link_dim == v->link_dim &&
        w->num_cells == v->num_cells)
        return w;
    delete w;
    w = new chan_route_work;
    w->node_dim = v->node_dim;
    w->link_dim = v->link_dim;
    w->num_cells = v->num_cells;
    const int nd = v->node_dim, ld = v->link_dim;
    chan_alloc::mat(w->area_old, nd, ld, "area_old");
    chan_alloc::mat(w->area_iter, nd, ld, "area_iter");
    chan_alloc::mat(w->qp_old, nd, ld, "qp_old");
    chan_alloc::mat(w->qp_last, nd, ld, "qp_last");
    chan_alloc::mat(w->qp_iter, nd, ld, "qp_iter");
    chan_alloc::mat(w->qriv_old, nd, ld, "qriv_old");
    chan_alloc::mat(w->qlat_old, nd + 1, ld + 1, "qlat_old");
    chan_alloc::vec(w->hold, v->num_cells, "hold");
    return w;
}

bool routed(const main_var_struct* v, int link) {
    return is_not_structure_lake_or_flooded(v->ltype[link]);
}

bool head_boundary_cell(const main_var_struct* v, int cell) {
    if (!v->ov_boundary || v->boundary_type == nullptr) return false;
    const int t = v->boundary_type[cell];
    return t == 2 || t == 3 || t == 8 || t == 9;
}

// Soil-model water that the exchange adds to a grid-stream entry's node (m3/s).
double soil_model_inflow(const main_var_struct* v, int s, int k) {
    double w = 0.0;
    if (v->sacramento && v->gst_sac_weight != nullptr)
        w += v->gst_sac_weight[s][k] * v->sac_outflow_cms;
    if (v->conceptual_gw && v->gst_cgw_weight != nullptr)
        w += v->gst_cgw_weight[s][k] * v->congw_outflow_cms;
    return w;
}

// True when the exchange skipped the entry (and so added no soil-model water to it).
bool exchange_skips(const main_var_struct* v, int link, int node, int cell) {
    if (is_structure_lake_or_flooded(v->ltype[link])) return true;
    return v->lakes_present &&
           ((v->lake_mask != nullptr && v->lake_mask[cell] > 0) || node > v->nx[link]);
}

// Step 1 of a sub-step: the largest Courant number of the routed nodes, or -1 on a bad node.
double courant_number(main_var_struct* v, double dt_sub) {
    double c = 0.0;
    for (int l = 1; l <= v->links; ++l) {
        if (!routed(v, l)) continue;
        for (int n = 1; n <= v->nx[l]; ++n) {
            const double a = v->area[n][l];
            if (std::isnan(a)) {
                std::printf(channel_msg::kAreaNaN, l, n);
                v->area[n][l] = 0.0;
                v->yp[n][l] = v->bel[n][l];
                return -1.0;
            }
            if (v->yp[n][l] - v->bel[n][l] < 0.0) {
                std::printf(channel_msg::kNegativeDepth, l, n);
                std::printf("%s\n", channel_msg::kProgramStopped);
                return -1.0;
            }
            // Reverse flow moves water as fast as forward flow: the limit takes |velocity|.
            const double cn =
                a > 1e-16 ? std::fabs(v->qp[n][l] / a) * (dt_sub / v->chan_dx[l]) : 0.0;
            if (cn > c) c = cn;
        }
    }
    return c;
}

// Lake bookings of one accepted sub-step.
void book_lakes(main_var_struct* v, double dt_sub) {
    for (int l = 1; l <= v->links; ++l) {
        const int w = v->ltype[l];
        if (is_flooded_stream(w)) {
            const int L = v->lake2link[l];
            for (int i = 1; i <= v->ndep[l]; ++i) {
                const int u = v->uslinks[l][i];
                if (is_flooded_stream(v->ltype[u]) || is_lake(v->ltype[u])) continue;
                const double q = v->qp[v->nx[u]][u] * dt_sub;
                v->lake_volume[L] += q;
                if (q >= 0.0)
                    v->lake_in_dv[L] += q;
                else
                    v->lake_out_dv[L] -= q;
            }
        } else if (is_lake(w)) {
            const int L = v->lake2link[l];
            const int d = v->dslink[l];
            const double qd = v->qp[1][d];
            const double q = qd * dt_sub;
            v->lake_volume[L] -= q;
            if (qd > 1e-16) v->lake_out_dv[L] += q;
            if (qd < -1e-16) v->lake_in_dv[L] -= q;
            for (int i = 1; i <= v->ndep[l]; ++i) {
                const int u = v->uslinks[l][i];
                if (is_flooded_stream(v->ltype[u])) continue;
                const double qu = v->qp[v->nx[u]][u] * dt_sub;
                v->lake_volume[L] += qu;
                if (qu >= 0.0)
                    v->lake_in_dv[L] += qu;
                else
                    v->lake_out_dv[L] -= qu;
            }
        }
    }
    if (v->lake_gw_exchange != 1) return;
    const double A = v->gridsize * v->gridsize;
    for (int L = 1; L <= v->num_lakes; ++L) {
        if (v->calc_loss == nullptr || v->calc_loss[L] == 0) continue;
        for (int k = 1; k <= v->lake_cells[L]; ++k) {
            const int cell = v->mask[v->lake_search[L][1][k]][v->lake_search[L][2][k]];
            const double q = v->gst_qlake[cell] * dt_sub * A;
            v->lake_volume[L] += q;
            if (v->gst_qlake[cell] > 0.0)
                v->lake_in_dv[L] += q;
            else
                v->lake_out_dv[L] -= q;
            if (v->chan_con_trans == 1) v->lake_gw_vol[cell] += q;
            v->lake_source[cell] += q;
        }
    }
}

// Stream-aquifer bookings of one accepted sub-step.
void book_stream_aquifer(main_var_struct* v, const chan_route_work* w, double dt_sub) {
    for (int s = v->streamcells; s >= 1; --s)
        for (int k = v->gst_ncellsingrid[s]; k >= 1; --k) {
            const int l = v->gst_link[s][k];
            if (!routed(v, l)) continue;
            const int n = v->gst_node[s][k];
            if (n > v->nx[l]) {
                v->gst_qriv[s][k] = 0.0;
                continue;
            }
            const double q0 = w->qriv_old[n][l];
            // update_areas may have cut the node's loss; the pieces keep their shares of what is
            // left.
            if (std::fabs(q0) < 1e-16)
                v->gst_qriv[s][k] = 0.0;
            else
                v->gst_qriv[s][k] *= v->qriv[n][l] / q0;
            const double q = v->chan_dx[l] * v->gst_qriv[s][k] * dt_sub * v->gst_pct[s][k];
            v->river_source[v->gst_gnum[s][k]] += q;
            if (v->chan_con_trans) v->gst_qriv_vol[s][k] += q;
        }
}

// Overbank correction after a sub-step that is not the last one: outflow onto a cell stops for
// the rest of the channel step once the channel has fallen below its bank or below the cell's
// water surface. Returns the volume (m3) kept in the channel for head-boundary cells.
double overbank_correction(main_var_struct* v, double remaining) {
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n)
            v->qlat[n][l] = 0.0;
    double kept = 0.0;
    const double A = v->gridsize * v->gridsize;
    for (int s = v->streamcells; s >= 1; --s)
        for (int k = v->gst_ncellsingrid[s]; k >= 1; --k) {
            const int l = v->gst_link[s][k];
            if (!routed(v, l)) continue;
            const int n = v->gst_node[s][k];
            const int c = v->gst_gnum[s][k];
            if (n > v->nx[l]) {
                v->qlat[n][l] = 0.0;
                continue;
            }
            // The exchange added the soil models' water to qlat directly; it stays in.
            if (!exchange_skips(v, l, n, c))
                v->qlat[n][l] += soil_model_inflow(v, s, k) / v->chan_dx[l];
            const double g = v->gst_qlat[s][k];
            if (g < -1e-16 && (v->yp[n][l] < v->bankfull_dep[n][l] + v->bel[n][l] ||
                               v->yp[n][l] < v->h[c] + v->elev[c])) {
                if (head_boundary_cell(v, c)) {
                    // The exchange booked the whole step's outflow to the boundary; the part
                    // that now stays in the channel comes back from it.
                    kept += -g * remaining;
                } else {
                    v->h[c] += g * remaining / A;
                }
                v->gst_qlat[s][k] = 0.0;
                if (v->h[c] < -1e-16) v->h[c] = 0.0;
            }
            v->qlat[n][l] += v->gst_qlat[s][k] / v->chan_dx[l];
        }
    return kept;
}

void set_routed(main_var_struct* v, double** dst, double** src) {
    for (int l = 1; l <= v->links; ++l) {
        if (!routed(v, l)) continue;
        for (int n = 1; n <= v->nx[l]; ++n)
            dst[n][l] = src[n][l];
    }
}

} // namespace

int ex_flow_route(main_var_struct* v, double step, double* sewer_vol, double* hb_in_vol,
                  double* hb_out_vol) {
    if (!(v->max_courant_number > 0.0)) {
        std::printf(channel_msg::kCourantNotPositive);
        return fail();
    }
    chan_route_work* w = work_arrays(v);
    if (w->area_old == nullptr || w->qlat_old == nullptr) return fail();
    const bool overbank = v->overbank_flow == 1 || v->overbank_links == 1;
    const int max_iter =
        (overbank || v->chan_sed_routing == 1 || v->chan_con_trans == 1 || v->lakes_present == 1)
            ? 2
            : 1;
    const bool sl = v->stream_loss != 0 && v->qriv != nullptr;

    if (v->lakes_present && lake_takeover(v) != 0) {
        if (errptr.code != ERR_STOP) errptr.code = ERR_STOP;
        errptr.stop = 1;
        return -1;
    }

    double dt_sub = step;
    double remaining = step;
    int result = 0;
    double out_vol = 0.0, lat_in = 0.0, lat_out = 0.0, sewer = 0.0, kept = 0.0, point = 0.0;

    while (remaining > 1e-16) {
        const double c = courant_number(v, dt_sub);
        if (c < 0.0) return fail();
        if (c >= v->max_courant_number) {
            const int n = static_cast<int>(c / v->max_courant_number + 1.0);
            dt_sub /= n;
            if (dt_sub < 0.001) dt_sub = 0.0015;
        }

        if (v->stream_loss == 1 || v->lake_gw_exchange == 1) result = gw_chan_exchange(v);

        set_routed(v, w->area_old, v->area);
        set_routed(v, w->qp_old, v->qp);
        set_routed(v, w->qp_last, v->qp);
        set_routed(v, w->qp_iter, v->qp);
        if (sl) set_routed(v, w->qriv_old, v->qriv);
        if (overbank) {
            set_routed(v, w->qlat_old, v->qlat);
            for (int i = 1; i <= v->num_cells; ++i)
                w->hold[i] = v->h[i];
        }

        double it_in = 0.0, it_out = 0.0, it_sewer = 0.0, it_point_in = 0.0, it_point_out = 0.0;
        for (;;) {
            if (dt_sub < 0.001) {
                std::printf("%s", channel_msg::kSubStepTooSmall);
                return fail();
            }
            remaining -= dt_sub;
            if (remaining <= 0.001) {
                dt_sub += remaining;
                remaining = 0.0;
            }
            double change = 1.0;
            int iter = 0;
            bool negative = false;
            while (change > 0.01 && iter < max_iter) {
                if (iter > 0) ex_section_on(v, 1, v->area);
                if (update_flux(v, w->qp_last, v->area, dt_sub, v->now, step) == -1) return fail();
                for (int l = 1; l <= v->links; ++l) {
                    if (!routed(v, l)) continue;
                    for (int n = 1; n <= v->nx[l]; ++n) {
                        v->area[n][l] = w->area_old[n][l];
                        w->area_iter[n][l] = w->area_old[n][l];
                        if (sl) v->qriv[n][l] = w->qriv_old[n][l];
                    }
                }
                ex_section_on(v, 1, w->area_iter);
                {
                    double s_unused = 0.0, o_unused = 0.0, pi_unused = 0.0, po_unused = 0.0;
                    update_areas(v, w->qp_last, w->area_iter, dt_sub, v->now, step, &s_unused,
                                 &o_unused, &pi_unused, &po_unused);
                }
                for (int l = 1; l <= v->links; ++l) {
                    if (!routed(v, l)) continue;
                    for (int n = 1; n <= v->nx[l]; ++n)
                        if (w->area_iter[n][l] < 0.0) w->area_iter[n][l] = 0.0;
                }
                ex_section_on(v, 1, w->area_iter);
                if (update_flux(v, w->qp_iter, w->area_iter, dt_sub, v->now, step) == -1)
                    return fail();
                for (int l = 1; l <= v->links; ++l) {
                    if (is_lake_or_flooded(v->ltype[l])) continue;
                    for (int n = 1; n <= v->nx[l]; ++n) {
                        v->qp[n][l] = (w->qp_last[n][l] + w->qp_iter[n][l]) / 2.0;
                        if (sl && routed(v, l)) v->qriv[n][l] = w->qriv_old[n][l];
                    }
                }
                it_out = 0.0;
                it_in = update_areas(v, v->qp, v->area, dt_sub, v->now, step, &it_sewer, &it_out,
                                     &it_point_in, &it_point_out);
                change = 0.0;
                for (int l = 1; l <= v->links && !negative; ++l) {
                    if (!routed(v, l)) continue;
                    for (int n = 1; n <= v->nx[l]; ++n) {
                        if (v->area[n][l] < -1e-8) {
                            negative = true;
                            break;
                        }
                        const double d = std::fabs(v->area[n][l] - w->area_iter[n][l]);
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
            set_routed(v, v->area, w->area_old);
            set_routed(v, v->qp, w->qp_old);
            set_routed(v, w->qp_last, w->qp_old);
            set_routed(v, w->qp_iter, w->qp_old);
            if (sl) set_routed(v, v->qriv, w->qriv_old);
            if (overbank) set_routed(v, v->qlat, w->qlat_old);
            ex_section_on(v, 1, v->area);
            if (overbank)
                for (int i = 1; i <= v->num_cells; ++i)
                    v->h[i] = w->hold[i];
        }
        if (errptr.stop) return -1;
        ++w->substeps;

        lat_in += it_in;
        lat_out += it_out;
        sewer += it_sewer;
        point += it_point_in + it_point_out;
        for (int l = 1; l <= v->links; ++l) {
            if (!routed(v, l)) continue;
            for (int n = 1; n <= v->nx[l]; ++n)
                if (v->area[n][l] < 0.0) v->area[n][l] = 0.0;
        }
        ex_section_on(v, 1, v->area);
        if (errptr.stop) return -1;

        if (v->lakes_present) book_lakes(v, dt_sub);
        if (v->stream_loss == 1 && sl) book_stream_aquifer(v, w, dt_sub);
        if (overbank && remaining > 1e-16) kept += overbank_correction(v, remaining);

        if (v->chan_con_trans || v->chan_sed_routing)
            for (int l = 1; l <= v->links; ++l) {
                if (is_lake_or_flooded(v->ltype[l])) continue;
                for (int n = 1; n <= v->nx[l]; ++n) {
                    if (v->chan_con_trans) {
                        v->qp_vol[n][l] += v->qp[n][l] * dt_sub;
                        if (v->chan_point_inputs && v->vol_chan_point != nullptr) {
                            const int i = n + l * v->node_dim;
                            v->vol_chan_point[i] += v->chan_point_Q[i] * dt_sub;
                        }
                    }
                    if (v->chan_sed_routing) v->qp_vol_sed[n][l] += v->qp[n][l] * dt_sub;
                }
            }

        out_vol += v->qp[v->nx[v->links]][v->links] * dt_sub;
        if (v->optimize && !v->optimize_sed && v->vol_loc != nullptr)
            for (int k = 1; k <= v->num_hyd_locations; ++k)
                v->vol_loc[k] += v->qp[v->hnode[k]][v->hlink[k]] * dt_sub;
    }

    v->chan_out_vol = out_vol;
    v->chan_lat_in_vol += lat_in;
    v->chan_lat_out_vol += lat_out;
    // Point-source series and the first-order inflow, of the accepted sub-steps only.
    v->tot_stream_point_source_vol += point;
    *sewer_vol = sewer;
    *hb_in_vol = kept;
    *hb_out_vol = 0.0;
    return result;
}
