// An ADE or ADE-PC step: the sub-steps of ADE with their stability control and restarts, the
// predictor and corrector of ADE-PC, and the passes around the sweeps (snow's limit, the lakes'
// bookings, the outlet's drainage); see ade_internal.h.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/lake_books.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "overland/ade_internal.h"
#include "overland/ov_threads.h"
#include "overland/overland_messages.h"
#include "overland/overland_state.h"
#include "overland/surface.h"

namespace ade_detail {
namespace {

// Water moving through a snowpack flows on the pack's raised depth and by Darcy's law, so a
// face may carry more than the cell behind it holds: every cell that would give more than its
// depth h over a pass of s seconds in direction Dir has the faces along which it loses scaled
// so that it empties exactly (`share`, 1 elsewhere); its neighbours receive that much less.
// Cells whose depth the pass keeps (lake and specified-head cells) give nothing of their own.
// Each face loses from one cell only, so it is scaled once: by its upwind cell's share.
template <int Dir>
void limit_to_held(const ov_view& v, const double* h, double* q, double s, double* share) {
    const int* up = upstream<Dir>(v);
    const int* dn = downstream<Dir>(v);
    const int n = v.n;
    const double sdx = s / v.dx2;
    team_for(n, n >= kOvParallelCells, [&](int i) {
        share[i] = 1.0;
        if (lake_cell(v, i) || head_cell(v, i)) return;
        const double out =
            (std::max(q[i], 0.0) + std::max(-q[up[i]], 0.0)) * sdx / open_share(v, i);
        if (out > h[i]) share[i] = h[i] > 0.0 ? h[i] / out : 0.0;
    });
    team_for(n, n >= kOvParallelCells, [&](int i) {
        const int j = dn[i];
        if (j == 0 || q[i] == 0.0) return;
        q[i] *= share[q[i] > 0.0 ? i : j];
    });
}

void limit_to_held(const ov_view& v, int dir, const double* h, double* q, double s,
                   std::vector<double>& share, bool always) {
    if (!v.swe && !always) return;
    share.resize(static_cast<size_t>(v.n) + 1);
    share[0] = 1.0;
    if (dir == OV_DIR_X)
        limit_to_held<OV_DIR_X>(v, h, q, s, share.data());
    else
        limit_to_held<OV_DIR_Y>(v, h, q, s, share.data());
}

// Bookings of channel lakes across the faces of direction Dir, over a step of s seconds.
// A lake that would lose more than it holds across a face loses nothing there, and the face
// is closed (its discharge set to 0); this runs before the depths are updated, so a closed
// face moves no water on either side.
template <int Dir>
void book_channel_lakes(main_var_struct* var, const ov_view& v, double* q, double s) {
    const int* up = upstream<Dir>(v);
    const int* dn = downstream<Dir>(v);
    const int* lm = v.clake;
    const double* vol = chan_view(var)->lake_volume;
    for (int c = 0; c < v.num_lake_cells; ++c) {
        const int i = v.lake_cells[c];
        const int L = lm[i];
        if (L <= 0) continue;
        const int u = up[i];
        if (u != 0 && lm[u] == 0) {
            double w = q[u] * s;
            if (w <= 0.0 && vol[L] < std::fabs(w)) w = 0.0, q[u] = 0.0;
            chan_lake_exchange(var, L, w);
        }
        const int d = dn[i];
        if (d != 0 && lm[d] == 0) {
            double w = q[i] * s;
            if (w >= 0.0) {
                if (vol[L] < w) w = 0.0, q[i] = 0.0;
                chan_lake_give(var, L, w);
            } else {
                chan_lake_receive(var, L, std::fabs(w));
            }
        }
    }
}

void book_channel_lakes(main_var_struct* var, const ov_view& v, int dir, double* q, double s) {
    if (!v.clake) return;
    if (dir == OV_DIR_X)
        book_channel_lakes<OV_DIR_X>(var, v, q, s);
    else
        book_channel_lakes<OV_DIR_Y>(var, v, q, s);
}

// Bookings of overland lakes across the faces of one direction over s seconds, into dv. A
// lake never gives more than its room: a face that would take more than is left of it (the
// room less what dv holds) takes what is left, its discharge scaled down. This runs before the
// depths are updated, so both sides of the face move the same water.
void book_overland_lakes_ade(const ov_view& v, int dir, double* q, double s,
                             const std::vector<double>& room, std::vector<double>& dv) {
    if (!v.olake) return;
    const int* up = dir == OV_DIR_X ? v.left : v.above;
    const int* dn = dir == OV_DIR_X ? v.right : v.below;
    // Face discharge qf (m3/s, positive into the lake when `into` is +1) limited by the room.
    auto take = [&](int L, double& qf, double into) {
        const double out = -into * qf * s; // m3 out of the lake
        const double left = std::max(room[L] + dv[L], 0.0);
        if (out > left) qf *= left / out;
        dv[L] += into * qf * s;
    };
    for (int c = 0; c < v.num_lake_cells; ++c) {
        const int i = v.lake_cells[c];
        const int L = v.olake[i];
        if (L <= 0) continue;
        const int u = up[i], d = dn[i];
        if (u != 0 && v.olake[u] == 0) take(L, q[u], 1.0);
        if (d != 0 && v.olake[d] == 0) take(L, q[i], -1.0);
    }
}

// The roughness of one cell at depth `depth`, kept in ov_mann_exp as for every other cell.
double cell_roughness(main_var_struct* var, int i, double depth) {
    const double a = var->ov->roughness_exp ? var->ov->roughness_exp[i] : 0.0;
    const double n = depth_roughness(var->ov->dist_rough[i], a, depth);
    if (var->ov->ov_mann_exp) var->ov->ov_mann_exp[i] = n;
    return n;
}

// Normal-depth discharge (m3/s) of the outlet cell over the outlet slope at depth hd.
double outlet_discharge(main_var_struct* var, int o, double hd) {
    const double n = cell_roughness(var, o, hd);
    if (!(hd > 0.0)) return 0.0; // no water, no outflow (and no power of a negative depth)
    return var->gridsize * std::pow(hd, 5.0 / 3.0) * std::sqrt(var->outslope) / n;
}

// Recomputes ov_mann_exp, and the flow coefficients from it, from `depth` when some cell has
// a depth exponent.
void refresh_roughness(main_var_struct* var, ade_state& st, const double* depth) {
    if (!st.rough_exp_any) return;
    compute_overland_roughness(0, var->num_cells, var->ov->dist_rough, depth,
                               var->ov->roughness_exp, var->ov->ov_mann_exp);
    fill_flow_coef(st.flow_coef, var->ov->ov_mann_exp, var->num_cells, var->gridsize);
}

// Copies of the non-lake cells' depths and the zeroing of the face volumes (unless the first
// sub-step writes them: zero_vol false): at the start of the step (hold_ov := h) and at a
// restart (h := hold_ov). copy false: the depths are copied already.
void save_or_restore(const ov_view& v, main_var_struct* var, bool restore, bool zero_vol = true,
                     bool copy = true) {
    if (!copy && !zero_vol) return;
    double* h = var->ov->h;
    double* hold = var->ov->hold_ov;
    double* vx = var->ov->volx;
    double* vy = var->ov->voly;
    const int n = v.n;
    const bool plain = v.plain;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i) {
        if (!plain && lake_cell(v, i)) continue;
        if (restore)
            h[i] = hold[i];
        else if (copy)
            hold[i] = h[i];
        if (zero_vol) {
            vx[i] = 0.0;
            vy[i] = 0.0;
        }
    }
}

void print_too_small(double s, double min_dt, int cell) {
    std::fputs(overland_msg::kAdeStepTooSmall[0], stdout);
    std::printf(overland_msg::kAdeStepTooSmall[1], s);
    std::printf(overland_msg::kAdeStepTooSmall[2], min_dt);
    std::printf(overland_msg::kAdeStepTooSmall[3], static_cast<long>(cell));
    std::fputs(overland_msg::kAdeStepTooSmall[4], stdout);
    std::fputs(overland_msg::kAdeStepTooSmall[5], stdout);
}

// The two directions in the order the sweep toggle gives.
void sweep_order(int toggle, int order[2]) {
    order[0] = toggle == 1 ? OV_DIR_X : OV_DIR_Y;
    order[1] = toggle == 1 ? OV_DIR_Y : OV_DIR_X;
}

double* dir_q(main_var_struct* var, int dir) {
    return dir == OV_DIR_X ? var->ov->qx : var->ov->qy;
}
double* dir_vol(main_var_struct* var, int dir) {
    return dir == OV_DIR_X ? var->ov->volx : var->ov->voly;
}

} // namespace

// ADE (overtype 2): stability-controlled sub-steps, restarted from the step's start with half
// the sub-step when a pass fails. Returns false after a fatal error.
bool ade_step(main_var_struct* var, ade_state& st, const ov_view& v, double dt, double min_dt,
              step_totals& tot) {
    double s = dt;
    int big_cell = 0;
    bool held = false; // the opening test has copied the depths (hold_ov := h)
    // The opening choice needs the discharges of two earlier steps.
    if (var->ov->ov_route_calls > 1) {
        if (dt - st.dtt_last > 0.001) s = st.dtt_last;
        double* part = st.partial.data();
        check_result cx, cy;
        if (v.plain) {
            check_passes_plain(v, var->ov->qx, var->ov->qy, s, var->ov->h, st.stab_factor,
                               st.rect_cols, var->ov->hold_ov, part, cx, cy);
            held = true;
        } else
            check_passes<false>(v, var->ov->qx, var->ov->qy, s, var->ov->h, st.stab_factor, part,
                                cx, cy);
        for (int k = cy.nan_count + cx.nan_count; k > 0; --k)
            std::fputs(overland_msg::kAdeGreen, stdout);
        big_cell = cx.ratio != 0.0 ? cx.cell : cy.cell;
        const double m = std::max(cy.ratio, cx.ratio);
        if (cy.fail || cx.fail) {
            s = s / m;
            if (s < min_dt) s = 1.1 * min_dt;
        } else {
            if (m < 0.5) {
                if (1.4 * s - dt <= kTiny) s = 1.4 * s;
                ++st.stab_factor_count;
            }
        }
        if (st.stab_factor < 1.0 && st.stab_factor_count > 100) {
            st.stab_factor *= 2.0;
            st.stab_factor_count = 0;
        }
    }

    int order[2];
    sweep_order(var->ov->ov_alternate, order);
    double* part = st.partial.data();
    // The discharges can be computed in the sweep that moves the depths, except where all of
    // them must be known first: to limit the faces of lakes, or to take the depth-dependent
    // roughness of every cell.
    // With snow routing all the faces of a pass are limited before any depth moves.
    const bool fused = !v.clake && !v.olake && !st.rough_exp_any && !v.swe;
    // Fused passes go row by row where the rows are known.
    const bool rows = fused && !st.row_start.empty();
    // On a rectangle the lean sub-step finds the neighbours by arithmetic (see rect_sub_step):
    // its first sub-step writes the face volumes, and its last leaves the step's mean
    // discharges where they are wanted.
    const bool rect = rect_sub_step(v, st);
    const bool fresh_vol = rect && dt > kTiny;
    const bool means = rect && wants_mean_discharges(var);
    save_or_restore(v, var, false, !fresh_vol, !held);
    st.means_done = false;
    bool restart = false;
    for (;;) {
        if (v.clake && chan_view(var)->lake_volume) chan_lake_clear_step(var, restart);
        st.loopbreak = 0;
        std::fill(st.oland_lake_dv.begin(), st.oland_lake_dv.end(), 0.0);
        if (s < min_dt) {
            print_too_small(s, min_dt, big_cell);
            return false;
        }
        if (restart) save_or_restore(v, var, true, !fresh_vol);
        tot = step_totals{};
        const int o = v.outlet;
        double hold_outlet = o > 0 ? var->ov->h[o] : 0.0;
        const bool drains = !v.chan && o > 0 && !head_cell(v, o);
        double remaining = dt;
        bool failed = false;
        bool first = true;
        while (remaining > kTiny) {
            if (st.loopbreak == 1) {
                s = 0.6 * s;
                if (s < min_dt) s = 1.1 * min_dt;
            }
            st.dtt_last = s;
            remaining -= s;
            if (remaining < s / 2.0) {
                s += remaining;
                remaining = 0.0;
            }
            st.loopbreak = 0;
            ++st.substeps;
            // The arguments of the k-th pass of the sub-step; only the depth changes of the
            // last pass survive the step.
            auto args_for = [&](int k) {
                pass_args a{var->ov->h, (remaining <= 0.0 && k == 1) ? var->ov->dh.get() : nullptr,
                            dir_q(var, order[k]), s};
                a.keep_q = remaining <= 0.0 && !means;
                if (remaining <= 0.0 && means) a.mean_q = a.q, a.step_dt = dt;
                a.fresh_vol = fresh_vol && first;
                a.vol = dir_vol(var, order[k]);
                a.hold_outlet = hold_outlet;
                a.stab = st.stab_factor;
                return a;
            };
            // Books a pass; a failed one halves the sub-step and restarts the step.
            auto book = [&](const pass_sums& p) {
                if (p.status == 2) {
                    s = s / 2.0;
                    st.stab_factor /= 2.0;
                    st.stab_factor_count = 0;
                    failed = true;
                    return false;
                }
                st.loopbreak = std::max(st.loopbreak, p.status);
                tot.add(p);
                return true;
            };
            if (rows) {
                // Both passes row by row (see ade_rows); a failed first pass fails the
                // sub-step as when the second had not run.
                const pass_args a1 = args_for(0), a2 = args_for(1);
                pass_sums ps[2];
                if (rect && st.uniform)
                    ade_rows_rect_dir(v, uniform_props{st.uniform_ret, st.uniform_coef}, order[0],
                                      a1, a2, st, ps[0], ps[1]);
                else if (rect)
                    ade_rows_rect_dir(v, cell_props{v.ret, v.flow_coef}, order[0], a1, a2, st,
                                      ps[0], ps[1]);
                else
                    ade_rows_dir(v, order[0], st.row_start, a1, a2, st.row_part, ps[0], ps[1]);
                if (!book(ps[0]) || !book(ps[1])) break;
                if (o > 0) hold_outlet = var->ov->h[o];
                st.means_done = means && remaining <= 0.0;
            }
            for (int k = 0; k < 2 && !rows; ++k) {
                const int dir = order[k];
                double* q = dir_q(var, dir);
                const pass_args a = args_for(k);
                pass_sums ps;
                if (fused) {
                    ps = ade_pass_dir(v, dir, true, a, part);
                } else {
                    refresh_roughness(var, st, var->ov->h);
                    flowxy_dir(v, dir, var->ov->h, q, nullptr, level_coef(v.dx2, s));
                    limit_to_held(v, dir, var->ov->h, q, s, st.give_share, false);
                    book_channel_lakes(var, v, dir, q, s);
                    book_overland_lakes_ade(v, dir, q, s, st.oland_room, st.oland_lake_dv);
                    ps = ade_pass_dir(v, dir, false, a, part);
                }
                if (!book(ps)) break;
                if (o > 0) hold_outlet = var->ov->h[o];
            }
            if (failed) break;
            first = false;
            if (drains) {
                double& ho = var->ov->h[o];
                const double qo = outlet_discharge(var, o, ho);
                const double drop = qo * s / v.dx2;
                var->ov->dh[o] = drop;
                if (drop <= ho) {
                    ho -= drop;
                    tot.outvol += qo * s;
                } else {
                    tot.outvol += ho * v.dx2;
                    ho = 0.0;
                }
            }
        }
        if (!failed) break;
        restart = true;
    }
    if (v.olake)
        for (int L = 1; L <= var->ov->num_oland_lakes; ++L)
            var->ov->oland_lakes[L].step_dvol += st.oland_lake_dv[static_cast<size_t>(L)];
    return true;
}

// ADE-PC (overtype 3): the whole step at once, a predictor and a corrector per direction.
void adepc_step(main_var_struct* var, ade_state& st, const ov_view& v, double dt, step_totals& tot) {
    int order[2];
    sweep_order(var->ov->ov_alternate, order);
    const int o = v.outlet;
    const bool outlet_on = !v.chan && o > 0;
    const double f_o = outlet_on && v.bl_area ? open_share(v, o) : 1.0;
    ++st.substeps;
    double* part = st.partial.data();
    const bool fused = !v.clake && !v.olake && !st.rough_exp_any && !v.swe; // as for ADE
    // The overland lakes are booked once at the end; meanwhile this holds what the faces of
    // both directions have moved into each lake, against its room.
    std::fill(st.oland_lake_dv.begin(), st.oland_lake_dv.end(), 0.0);
    for (int k = 0; k < 2; ++k) {
        const int dir = order[k];
        double* q = dir_q(var, dir);
        pass_args a{var->ov->h, var->ov->dh, q, dt};
        a.hd = var->ov->hdummy;
        a.hpred = var->ov->hdummy;
        a.qsave = var->ov->qdummy;
        if (fused) {
            pc_predict_dir(v, dir, true, a, part);
        } else {
            refresh_roughness(var, st, var->ov->h);
            flowxy_dir(v, dir, var->ov->h, q, nullptr, 0.0);
            pc_predict_dir(v, dir, false, a, part);
        }
        if (outlet_on) {
            const double qo = outlet_discharge(var, o, var->ov->hdummy[o]);
            if (!head_cell(v, o)) {
                const double drop = 0.5 * qo * dt / v.dx2 / f_o;
                var->ov->hdummy[o] -= drop;
                var->ov->dh[o] = drop;
            }
        }
        if (fused) {
            tot.add(pc_correct_dir(v, dir, true, a, part));
        } else {
            refresh_roughness(var, st, var->ov->hdummy);
            flowxy_dir(v, dir, var->ov->hdummy, q, var->ov->qdummy, 0.0);
            // The corrector moves h by the averaged discharges: no cell gives more than h. A
            // face into an overland lake is not averaged, and over the whole step it could
            // draw more than its neighbour holds.
            limit_to_held(v, dir, var->ov->h, q, dt, st.give_share, v.olake != nullptr);
            book_channel_lakes(var, v, dir, q, dt);
            book_overland_lakes_ade(v, dir, q, dt, st.oland_room, st.oland_lake_dv);
            tot.add(pc_correct_dir(v, dir, false, a, part));
        }
        if (outlet_on && !head_cell(v, o)) {
            double& ho = var->ov->h[o];
            const double qo = outlet_discharge(var, o, ho);
            const double drop = 0.5 * qo * dt / v.dx2 / f_o;
            var->ov->dh[o] = drop;
            if (drop <= ho) {
                ho -= drop;
                tot.outvol += 0.5 * qo * dt;
            } else {
                tot.outvol += ho * v.dx2;
                ho = 0.0;
            }
        }
    }
    if (v.olake) {
        for (int c = 0; c < v.num_lake_cells; ++c) {
            const int i = v.lake_cells[c];
            const int L = v.olake[i];
            if (L <= 0) continue;
            double& dv = var->ov->oland_lakes[L].step_dvol;
            const int r = v.right[i], l = v.left[i], a = v.above[i], b = v.below[i];
            if (r != 0 && v.olake[r] == 0) dv -= var->ov->qx[i] * dt;
            if (l != 0 && v.olake[l] == 0) dv += var->ov->qx[l] * dt;
            if (a != 0 && v.olake[a] == 0) dv += var->ov->qy[a] * dt;
            if (b != 0 && v.olake[b] == 0) dv -= var->ov->qy[i] * dt;
        }
    }
}

} // namespace ade_detail
