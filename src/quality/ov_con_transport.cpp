#include "quality/ov_con_transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/con_handover.h"
#include "overland/overland_view.h"
#include "quality/nutrients.h"
#include "quality/ov_con_cells.h"
#include "quality/ov_con_sources.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sed_constituents.h"
#include "soil/soil_view.h"

namespace {

constexpr double kTiny = 1e-16;

// The lake of cell k for the transport faces, or 0 when the cell is not a lake cell.
int lake_of(const ov_transport_view& v, int k) {
    if (v.lake_mask == nullptr) return 0;
    const int flooded = v.new_flooded ? v.new_flooded[k] : 0;
    const bool lake = (v.lake_mask[k] >= 1 && flooded == 0) || flooded == -1;
    return lake ? std::max(v.lake_mask[k], 0) : 0;
}
bool is_lake(const ov_transport_view& v, int k) {
    if (v.lake_mask == nullptr) return false;
    const int flooded = v.new_flooded ? v.new_flooded[k] : 0;
    return (v.lake_mask[k] >= 1 && flooded == 0) || flooded == -1;
}

// Advection F and dispersion D across the face between k and its upstream neighbour u, from
// the concentrations `c`.
void face(const ov_transport_view& v, const int* up, const double* q, const double* c, int k,
          double& F, double& D) {
    F = D = 0.0;
    const int u = up[k];
    if (u == 0) return;
    const double flow = q[u];
    const bool lk = is_lake(v, k), lu = is_lake(v, u);
    if (!lk && !lu) {
        F = flow * (flow >= 0.0 ? c[u] : c[k]);
        if (v.h[k] > kTiny && v.h[u] > kTiny)
            D = (c[u] - c[k]) * std::min(v.E[k] * v.h[k], v.E[u] * v.h[u]);
    } else if (!lk) {
        // A cell that has just left its lake belongs to no lake that could give or take the
        // mass: its face carries none.
        const int L = lake_of(v, u);
        if (L >= 1) F = flow * (flow > 0.0 ? v.lake_conc[L] : c[k]);
    } else if (!lu) {
        const int L = lake_of(v, k);
        if (L >= 1) F = flow * (flow > 0.0 ? c[u] : v.lake_conc[L]);
    }
}

// One predictor-corrector pass in the direction given by the upstream and downstream
// neighbour vectors and the face discharges of the upstream cells. Each loop writes only its
// own cell (faces first, then cells), so the loops may share the cells among threads; the
// lake inflow and the negative-mass sums are gathered afterwards in cell order, so the
// result does not depend on the thread count.
void pass(ov_transport_view& v, const int* up, const int* down, const double* q,
          const double* h_after, bool first) {
    double* F = v.work[0];
    double* D = v.work[1];
    double* Fc = v.work[2];
    double* Dc = v.work[3];
    double* Mp = v.work[4];
    double* Cp = v.work[5];
    const int n = v.n;
    const double dt = v.dt;
    const bool team = n >= kParallelHeavy;
#pragma omp parallel for schedule(static) if (team)
    for (int k = 1; k <= n; ++k)
        face(v, up, q, v.C, k, F[k], D[k]);
#pragma omp parallel for schedule(static) if (team)
    for (int k = 1; k <= n; ++k) {
        if (is_lake(v, k)) {
            Mp[k] = v.M[k];
            Cp[k] = v.C[k];
            continue;
        }
        const int d = down[k];
        const double Fd = d ? F[d] : 0.0, Dd = d ? D[d] : 0.0;
        Mp[k] = (v.S[k] / 2.0 + D[k] - Dd + F[k] - Fd) * dt + v.M[k];
        Cp[k] = (h_after[k] < kTiny || Mp[k] < 0.0) ? 0.0 : Mp[k] / (h_after[k] * v.area);
    }
#pragma omp parallel for schedule(static) if (team)
    for (int k = 1; k <= n; ++k) {
        double f, dd;
        face(v, up, q, Cp, k, f, dd);
        Fc[k] = (F[k] + f) / 2.0;
        Dc[k] = (D[k] + dd) / 2.0;
    }
    // A cell never gives in a pass more than it holds with its half source: where the water
    // that crossed a cell's faces in the step exceeds what it holds at the end, the mass it
    // would send at its concentration is cut, every outgoing face alike.
    double* share = F;
#pragma omp parallel for schedule(static) if (team)
    for (int k = 1; k <= n; ++k) {
        share[k] = 1.0;
        if (is_lake(v, k)) continue;
        const int d = down[k];
        const double in_up = Fc[k] + Dc[k], to_down = d ? Fc[d] + Dc[d] : 0.0;
        const double out = ((in_up < 0.0 ? -in_up : 0.0) + (to_down > 0.0 ? to_down : 0.0)) * dt;
        // the first pass keeps back what a sink will take in the second
        const double sink = first && v.S[k] < 0.0 ? v.S[k] / 2.0 * dt : 0.0;
        const double hold = v.M[k] + v.S[k] / 2.0 * dt + sink;
        if (out > hold) share[k] = hold > 0.0 ? hold / out : 0.0;
    }
#pragma omp parallel for schedule(static) if (team)
    for (int k = 1; k <= n; ++k) {
        const int u = up[k];
        if (u == 0) continue;
        const double s = share[Fc[k] + Dc[k] >= 0.0 ? u : k];
        Fc[k] *= s;
        Dc[k] *= s;
    }
    if (v.lake_inflow != nullptr)
        for (int k = 1; k <= n; ++k) {
            const int u = up[k];
            if (u == 0) continue;
            const bool lk = is_lake(v, k), lu = is_lake(v, u);
            if (lu && !lk && lake_of(v, u) >= 1) v.lake_inflow[lake_of(v, u)] -= Fc[k] * dt;
            if (lk && !lu && lake_of(v, k) >= 1) v.lake_inflow[lake_of(v, k)] += Fc[k] * dt;
        }
    // The predicted mass is spent: its vector now holds each cell's negative mass cut off.
    double* cut = Mp;
    int negatives = 0;
#pragma omp parallel for schedule(static) if (team) reduction(+ : negatives)
    for (int k = 1; k <= n; ++k) {
        cut[k] = 0.0;
        if (is_lake(v, k)) continue;
        const int d = down[k];
        const double Fd = d ? Fc[d] : 0.0, Dd = d ? Dc[d] : 0.0;
        double& m = v.M[k];
        m += (v.S[k] / 2.0 + Dc[k] - Dd + Fc[k] - Fd) * dt;
        if (h_after[k] < kTiny) {
            v.C[k] = 0.0;
        } else if (m < 0.0) {
            cut[k] = -m;
            ++negatives;
            v.C[k] = m = 0.0;
        } else {
            v.C[k] = m / (h_after[k] * v.area);
        }
    }
    if (negatives > 0 && v.neg_mass != nullptr)
        for (int k = 1; k <= n; ++k)
            *v.neg_mass += cut[k] / 1000.0;
}

// Books the masses released in the last step into the totals (kg) and clears them.
void book_step(main_var_struct* var, int i) {
    quality_state& q = *var->quality;
    auto book = [i](flex_array_1d<double>& step, std::initializer_list<flex_array_1d<double>*> to) {
        for (flex_array_1d<double>* t : to)
            (*t)[i] += step[i] / 1000.0;
    };
    if (!input_view(var)->chan_explic)
        book(q.ov_out_dmt, {&q.OV_MASS_OUT, &q.GLOBAL_MASS_OUT, &q.event_ov_mass_out});
    else
        book(q.ov_qlat_dmt, {&q.OV_QLAT_MASS, &q.event_ov_qlat_mass});
    book(q.ov_point_dmt, {&q.OV_POINT_MASS, &q.event_ov_point_mass, &q.GLOBAL_POINT_SOURCE});
    book(q.ov_decay_dmt, {&q.OV_MASS_DECAY, &q.event_ov_decay_mass, &q.GLOBAL_MASS_DECAY});
    book(q.ov_infil_dmt, {&q.OV_INFIL_MASS, &q.event_ov_infil_mass});
    book(q.ov_uptake_dmt, {&q.OV_UPTAKE_MASS, &q.event_ov_uptake_mass});
    book(q.ov_precip_dmt, {&q.OV_PRECIP_MASS, &q.GLOBAL_PRECIP_MASS, &q.event_ov_precip_mass});
    book(q.ov_exfil_dmt, {&q.OV_EXFIL_MASS, &q.event_ov_exfil_mass});
    book(q.ov_kvl_dmt_out, {&q.event_ov_kvl_mass_out, &q.OV_KVL_MASS_OUT, &q.GLOBAL_KVL_MASS_OUT});
    book(q.ov_kvl_dmt_in, {&q.event_ov_kvl_mass_in, &q.OV_KVL_MASS_IN, &q.GLOBAL_KVL_MASS_IN});
    if (var->quality_opts->sediment_contam && i <= q.ov_sed_source_dmt.get_num_cells()) {
        book(q.ov_sed_source_dmt, {&q.OV_SED_SOURCE_MASS, &q.event_ov_sed_source_mass});
        q.ov_sed_source_dmt[i] = 0.0;
    }
    for (flex_array_1d<double>* a :
         {&q.ov_out_dmt, &q.ov_qlat_dmt, &q.ov_point_dmt, &q.ov_decay_dmt, &q.ov_infil_dmt,
          &q.ov_uptake_dmt, &q.ov_precip_dmt, &q.ov_kvl_dmt, &q.ov_kvl_dmt_in, &q.ov_kvl_dmt_out,
          &q.ov_exfil_dmt})
        (*a)[i] = 0.0;
}

// Mass left on a cell that has dried goes to its lake, or back to the soil.
void hand_on_stranded(main_var_struct* var, int i, int j) {
    quality_state& q = *var->quality;
    double& m = q.ov_mass[i][j];
    if (q.constituent_type[i] == CON_SEDIMENT && !con_cell_in_lake(var, j)) {
        sed_con_strand(var, i, j, m);
    } else if (con_cell_in_lake(var, j)) {
        if (var->quality->lake_ov_inflow_mass)
            var->quality->lake_ov_inflow_mass[i][chan_view(var)->lake_mask[j]] += m;
    } else if (!var->quality_opts->soil_con_trans) {
        // Booked as uptake towards the soil, so that the overland balance sees it leave.
        q.soil_column_mass[i][j] += m;
        q.ov_uptake_dmt[i] -= m;
    } else {
        // Into the soil as infiltration: a nutrient species' into its own pool, or out of the
        // watershed when it has none.
        q.ov_infil_dmt[i] += m;
        const int pool = ntr_soil_row(var, i);
        if (pool >= 1) q.soil_infil_dmt[pool][j] += m;
    }
    m = var->quality->ov_conc[i][j] = 0.0;
}

// The depth between the two passes (into v.h_mid): the first pass moves the water of its own
// faces and half of what no face moved (rain the step started with aside: infiltration, the
// outlet, boundaries), so that every pass divides a cell's mass by the water it then holds.
void depth_between_passes(ov_transport_view& v, bool north_south_first) {
    const double* h = v.h;
    const double* h0 = v.h_start;
    double* mid = v.h_mid;
    const int n = v.n;
    const double scale = v.dt / v.area;
    // The net inflow through the faces of one direction over the step, m.
    auto net = [&](const int* up, const int* down, const double* q, int k) {
        double in = 0.0;
        if (up[k]) in += q[up[k]];
        if (down[k]) in -= q[k];
        return in * scale;
    };
#pragma omp parallel for schedule(static) if (n >= kParallelHeavy)
    for (int k = 1; k <= n; ++k) {
        const double ns = net(v.above, v.below, v.qy, k);
        const double we = net(v.left, v.right, v.qx, k);
        const double first = north_south_first ? ns : we, second = north_south_first ? we : ns;
        mid[k] = std::max((h0[k] + h[k]) / 2.0 + (first - second) / 2.0, 0.0);
    }
}

} // namespace

void generic_overland_transporter(ov_transport_view& v) {
    const bool ns_first = v.sweep_order == 1;
    const bool split = v.h_start != nullptr && v.h_mid != nullptr;
    if (split) depth_between_passes(v, ns_first);
    for (int p = 0; p < 2; ++p) {
        const bool north_south = ns_first == (p == 0);
        const double* after = split && p == 0 ? v.h_mid : v.h;
        if (north_south)
            pass(v, v.above, v.below, v.qy, after, p == 0);
        else
            pass(v, v.left, v.right, v.qx, after, p == 0);
    }
}

namespace {

// The depth the cells' masses stand for where the step starts: the depth of the last step
// with the rain the precipitation source put in since (into the first depth vector).
const double* start_depths(main_var_struct* var) {
    quality_state& q = *var->quality;
    double* h0 = q.ov_con_depth[0];
    const double* h_old = overland_view(var)->h_old;
    const bool rained = q.precip_src_clock.last == var->now;
    const double* rate = var->forcing_opts->interception == 1 ? forcing_view(var)->ri_eff.get()
                                                              : forcing_view(var)->ri.get();
    for (int j = 1; j <= var->num_cells; ++j) {
        h0[j] = h_old[j];
        if (rained && !con_cell_lake_or_leaving(var, j))
            h0[j] += rate[j] / 3600000.0 * q.precip_src_dt;
    }
    return h0;
}

} // namespace

void mainloop_overland_transport(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    if (!q.ov_con_clock.due(var->now, var->time_tol)) return;
    // The interval since the last step, reckoned as the routing reckons its own, so that the
    // discharges move over the same seconds the water moved.
    const double dt = (var->now - q.ov_con_clock.last) * 86400.0;
    const int n = var->num_cells;
    ov_transport_view v;
    v.n = n;
    v.dt = dt;
    v.area = var->gridsize * var->gridsize;
    v.right = var->rightcon;
    v.below = var->belowcon;
    v.above = var->abovecon;
    v.left = var->leftcon;
    v.h = overland_view(var)->h;
    v.qx = overland_view(var)->qx;
    v.qy = overland_view(var)->qy;
    v.C = q.conc_ov_cell;
    v.M = q.mass_ov_cell;
    v.E = q.disp_coef_ov_cell;
    v.S = q.source_ov_cell;
    for (int w = 0; w < 6; ++w)
        v.work[w] = q.ov_con_work[w];
    v.sweep_order = q.ov_con_sweep_order;
    v.h_start = start_depths(var);
    v.h_mid = q.ov_con_depth[1];
    // The lake faces need the lakes' constituent arrays, which channel constituents make.
    const bool lakes =
        chan_view(var)->lakes_present && chan_view(var)->lake_mask && var->quality->lake_conc;
    if (lakes) {
        v.lake_mask = chan_view(var)->lake_mask;
        v.new_flooded = chan_view(var)->new_flooded_grid;
    }
    double* C = q.conc_ov_cell;
    double* M = q.mass_ov_cell;
    double* E = q.disp_coef_ov_cell;
    double* S = q.source_ov_cell;
    sed_con_erode(var, dt);
    for (int i = 1; i <= q.num_constituents; ++i) {
        if (q.constituent_type[i] == CON_SOIL_NUTRIENT) continue;
        const bool sediment = q.constituent_type[i] == CON_SEDIMENT;
        double* conc = var->quality->ov_conc[i];
        double* mass = q.ov_mass[i];
        const double* disp = q.ov_disp_coef_grid[i];
        for (int j = 1; j <= n; ++j) {
            C[j] = conc[j];
            M[j] = mass[j];
            E[j] = disp[j];
            S[j] = con_cell_lake_or_leaving(var, j) ? 0.0 : ov_source_dmdt(var, i, j, dt);
            if (sediment) S[j] = sed_con_source(var, i, j, dt, M[j], S[j]);
        }
        if (lakes) {
            v.lake_conc = var->quality->lake_conc[i];
            v.lake_inflow =
                var->quality->lake_ov_inflow_mass ? var->quality->lake_ov_inflow_mass[i] : nullptr;
        }
        double cut = 0.0; // kg
        v.neg_mass = &cut;
        generic_overland_transporter(v);
        const double* h = overland_view(var)->h;
        for (int j = 1; j <= n; ++j) {
            if (M[j] < 0.0) {
                // (a dry cell keeps a negative mass through the passes; it is cut here)
                cut += -M[j] / 1000.0;
                mass[j] = conc[j] = 0.0;
            } else {
                mass[j] = M[j];
                conc[j] = C[j];
            }
            if (h[j] < kTiny && mass[j] >= kTiny) hand_on_stranded(var, i, j);
        }
        q.event_ov_neg_mass[i] += cut;
        q.OV_NEG_MASS[i] += cut;
        if (var->quality_opts->sediment_contam && q.sed_bound_suspended_mass[i] != nullptr) {
            // The dissolved mass joins the attached mass the sediment step left.
            double* total = q.sed_bound_suspended_mass[i];
            for (int j = 1; j <= n; ++j) {
                total[j] += mass[j];
                if (total[j] < 0.0) {
                    q.OV_SED_NEG_MASS[i] += -total[j] / 1000.0;
                    total[j] = 0.0;
                }
                if (std::isnan(total[j])) std::printf(quality_msg::kTotalMassNan, i, j);
            }
        }
        book_step(var, i);
    }
    sed_con_after_transport(var, dt);
    q.ov_con_sweep_order = q.ov_con_sweep_order == 1 ? 2 : 1;
    q.ov_con_clock.ran(var->now);
    ov_con_depths_kept(var);
}
