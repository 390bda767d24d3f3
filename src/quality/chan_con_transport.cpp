#include "quality/chan_con_transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "channel/channel_view.h"
#include "channel/con_handover.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/chan_con_sources.h"
#include "quality/quality_messages.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sed_constituents.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kCourantVolume = 1e-6; // m3: a node with less water has no Courant number of
                                        // its own
constexpr double kDryingCourant = 5.0;  // dry at the sub-time but wet at the end of the step
constexpr double kCourantMax = 0.5;
constexpr double kShortStep = 0.1;      // s: the Courant rule and the pass budget stop here
constexpr double kShortestStep = 0.001; // s: a sub-step that must get shorter stops the run
constexpr double kNegativeMass = -1e-6; // g: a node mass below this rejects the sub-step
constexpr double kConverged = 1e-6;     // g/m3
constexpr int kPassBudget = 100;        // corrector passes of a whole transport step

// The network and arrays of one transport step of one constituent.
struct chan_net {
    const channel_state& ch;
    quality_state& q;
    const int i; // constituent
    const double dt;
    int links, nd;
    // The outlet node and the water that left through it in the step (m3); the mass that
    // water took in the sub-step last computed (g).
    int outlet = 0;
    double exit_vol = 0.0;
    double* exit_mass = nullptr;

    int x(int n, int l) const { return n + nd * l; }
    bool stream(int l) const { return is_not_structure_lake_or_flooded(ch.ltype[l]); }
    bool lake(int l) const { return is_lake_or_flooded(ch.ltype[l]); }
    bool structure(int l) const { return is_structure(ch.ltype[l]); }
    int last(int l) const { return x(ch.nx[l], l); }
    double Q(int n, int l) const { return ch.qp_vol[n][l]; }
};

// Dispersive mass rate (g/s) from the node at x1 to the node at x2, both with water at the
// start of the channel step; `dx` is the node spacing of the receiving link.
double dispersion(const chan_net& n, const double* C, int x1, double ao1, int x2, double ao2,
                  double dx) {
    if (!(ao1 > 0.0 && ao2 > 0.0) || dx <= kTiny) return 0.0;
    const double* E = n.q.disp_coef_chan_node;
    return std::min(E[x1] * ao1, E[x2] * ao2) * (C[x1] - C[x2]) / dx;
}

// The faces of structure link l: every node carries the water of the node (or lake) that
// feeds it in the direction of flow, and the stream above gives up exactly what the structure
// passes on.
void structure_fluxes(const chan_net& n, const double* C, double* A, double* F, int l, double s) {
    const channel_state& ch = n.ch;
    const int u = ch.ndep[l] > 0 ? ch.uslinks[l][1] : 0, d = ch.dslink[l];
    const double Q1 = n.Q(1, l);
    const int ref = Q1 >= kTiny ? u : (Q1 <= -kTiny ? d : 0);
    double c = 0.0;
    if (ref > 0 && n.lake(ref))
        c = n.q.conc_lake[ch.lake2link[ref]];
    else if (ref > 0 && n.stream(ref))
        c = ref == u ? C[n.last(u)] : C[n.x(1, d)];
    for (int j = 1; j <= ch.nx[l]; ++j) {
        A[n.x(j, l)] = ref > 0 ? c * n.Q(j, l) * s : 0.0;
        F[n.x(j, l)] = 0.0;
    }
    if (u > 0 && n.stream(u)) {
        A[n.last(u)] = A[n.last(l)];
        F[n.last(u)] = 0.0;
    }
}

void compute_fluxes(const chan_net& n, const double* C, double* A, double* F, double s) {
    const channel_state& ch = n.ch;
    const double* conc_lake = n.q.conc_lake;
    for (int l = n.links; l >= 1; --l) {
        if (n.lake(l)) {
            for (int k = 1; k <= ch.ndep[l]; ++k) {
                const int u = ch.uslinks[l][k];
                if (u <= 0 || n.structure(u)) continue;
                const int xu = n.last(u);
                A[xu] = F[xu] = 0.0;
                if (n.lake(u)) continue;
                const double Q = n.Q(ch.nx[u], u);
                if (Q > kTiny)
                    A[xu] = C[xu] * Q * s;
                else if (Q < -kTiny)
                    A[xu] = conc_lake[ch.lake2link[l]] * Q * s;
            }
            continue;
        }
        if (n.structure(l)) {
            structure_fluxes(n, C, A, F, l, s);
            continue;
        }
        const double dx = ch.chan_dx[l];
        for (int j = ch.nx[l]; j >= 2; --j) {
            const int a = n.x(j - 1, l), b = n.x(j, l);
            const double Q = n.Q(j - 1, l);
            A[a] = (Q >= 0.0 ? C[a] : C[b]) * Q * s;
            F[a] = dispersion(n, C, a, ch.area_old[j - 1][l], b, ch.area_old[j][l], dx);
        }
        // The outlet node loses mass only through the outlet exit of update_mass_conc.
        if (l == n.links) A[n.last(l)] = F[n.last(l)] = 0.0;
        const int first = n.x(1, l);
        for (int k = 1; k <= ch.ndep[l]; ++k) {
            const int u = ch.uslinks[l][k];
            if (u <= 0 || n.structure(u)) continue;
            const int xu = n.last(u);
            if (n.lake(u)) {
                // The one outflow face of a lake: the lake's water with the volume the lake
                // released, no dispersion.
                const double Q = n.Q(1, u);
                A[xu] = Q > kTiny ? conc_lake[ch.lake2link[u]] * Q * s
                                  : (Q < -kTiny ? C[first] * Q * s : 0.0);
                F[xu] = 0.0;
                continue;
            }
            const double Q = n.Q(ch.nx[u], u);
            A[xu] = (Q >= 0.0 ? C[xu] : C[first]) * Q * s;
            F[xu] = dispersion(n, C, xu, ch.area_old[ch.nx[u]][u], first, ch.area_old[1][l], dx);
        }
    }
}

// New masses M and concentrations C of the stream nodes from the sub-step's start masses M0,
// the face masses A (g), the dispersive rates F and the sources (g/s) over h seconds. A node
// without water keeps its mass at concentration 0.
void update_mass_conc(const chan_net& n, const double* M0, double* M, double* C, const double* A,
                      const double* F, double h) {
    const channel_state& ch = n.ch;
    const double* S = n.q.source_chan_node;
    double** area = n.q.area_adt;
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        const double dx = ch.chan_dx[l];
        for (int j = 1; j <= ch.nx[l]; ++j) {
            const int k = n.x(j, l);
            double gain = (S[k] - F[k]) * h - A[k];
            if (j > 1) {
                gain += F[k - 1] * h + A[k - 1];
            } else {
                for (int e = 1; e <= ch.ndep[l]; ++e) {
                    const int u = ch.uslinks[l][e];
                    if (u > 0) gain += F[n.last(u)] * h + A[n.last(u)];
                }
            }
            M[k] = M0[k] + gain;
            const double V = dx * area[j][l];
            if (k == n.outlet && n.exit_vol > 0.0) {
                // The water that left at the outlet in the sub-step takes the node's mass at
                // the concentration the node ends it with, that water still counted in: the
                // node never gives more than it holds, and water that leaves a node just wetted
                // takes its mass with it.
                const double out = n.exit_vol * h / n.dt;
                const double x = M[k] > 0.0 ? M[k] * out / (V + out) : 0.0;
                M[k] -= x;
                *n.exit_mass = x;
            }
            C[k] = V >= kTiny ? std::max(M[k] / V, 0.0) : 0.0;
        }
    }
}

void update_lake_mass_conc(const chan_net& n, const double* A, double h) {
    const channel_state& ch = n.ch;
    quality_state& q = n.q;
    for (int l = 1; l <= n.links; ++l) {
        if (!n.lake(l)) continue;
        const int L = ch.lake2link[l];
        if (L < 1) continue;
        for (int k = 1; k <= ch.ndep[l]; ++k) {
            const int u = ch.uslinks[l][k];
            if (u <= 0 || n.lake(u)) continue;
            const double a = A[n.last(u)];
            q.mass_lake[L] += a;
            q.lake_chan_inflow_mass[n.i][L] += a;
            q.lake_chan_inflow_dmt[n.i] += a;
        }
        const int d = ch.dslink[l];
        if (d <= 0 || n.lake(d)) continue;
        // A structure below takes at its first node; a stream below at the face the stream's
        // fluxes stored at the lake's last node.
        const double a = n.structure(d) ? A[n.x(1, d)] : A[n.last(l)];
        q.mass_lake[L] -= a;
        q.lake_chan_outflow_mass[n.i][L] += a;
        q.lake_chan_outflow_dmt[n.i] += a;
    }
    for (int L = 1; L <= ch.num_lakes; ++L) {
        q.mass_lake[L] += q.source_lake[L] * h;
        const double V = q.lake_volume_adt[L];
        q.conc_lake[L] = V > kTiny ? q.mass_lake[L] / V : 0.0;
    }
}

// Flow areas and lake volumes at `t` seconds into the step.
void set_sub_time(const chan_net& n, double t) {
    const channel_state& ch = n.ch;
    const double f = n.dt > 0.0 ? t / n.dt : 1.0;
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        for (int j = 1; j <= ch.nx[l]; ++j)
            n.q.area_adt[j][l] = ch.area_old[j][l] + (ch.area[j][l] - ch.area_old[j][l]) * f;
    }
    if (!ch.lakes_present) return;
    for (int L = 1; L <= ch.num_lakes; ++L)
        n.q.lake_volume_adt[L] =
            ch.lake_volume_last_chan[L] + (ch.lake_volume[L] - ch.lake_volume_last_chan[L]) * f;
}

// The largest Courant number of the stream nodes for a sub-step of h seconds.
double courant(const chan_net& n, double h) {
    const channel_state& ch = n.ch;
    double cmax = 0.0;
    for (int l = n.links; l >= 1; --l) {
        if (!n.stream(l)) continue;
        const double dx = ch.chan_dx[l];
        for (int j = ch.nx[l]; j >= 1; --j) {
            // Reverse flow empties a node as fast as forward flow does.
            const double q = std::fabs(n.Q(j, l)) * h / n.dt;
            const double V = dx * n.q.area_adt[j][l];
            double c;
            if (V > kCourantVolume)
                c = q / V;
            else if (dx * ch.area[j][l] > kCourantVolume)
                c = kDryingCourant;
            else
                c = q;
            cmax = std::max(cmax, c);
        }
    }
    return cmax;
}

// Applies f(k) to every stream node's flattened index.
template <typename Fn> void each_node(const chan_net& n, Fn f) {
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        const int a = n.x(1, l), b = n.x(n.ch.nx[l], l);
        for (int k = a; k <= b; ++k)
            f(k);
    }
}

void make_arrays(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const int nld = ch.node_link_dim;
    for (fixed_array_1d<double>* a : {&q.cstarI1, &q.mstarI1, &q.chan_step_advect})
        a->alloc_once(nld, "channel transporter array");
    q.area_adt.alloc_once(ch.node_dim, ch.link_dim, "area_adt");
    if (ch.lakes_present) q.lake_volume_adt.alloc_once(ch.num_lakes, "lake_volume_adt");
}

} // namespace

bool generic_chan_transporter(main_var_struct* var, int i, double dt, chan_transport_stats* stats) {
    make_arrays(var);
    quality_state& q = *var->quality;
    const channel_state& ch = *chan_view(var);
    chan_net n{ch, q, i, dt, ch.links, ch.node_dim};
    double exit_sub = 0.0;
    n.outlet = n.last(n.links);
    n.exit_vol = n.stream(n.links) ? std::max(n.ch.chan_out_vol, 0.0) : 0.0;
    n.exit_mass = &exit_sub;
    const int nld = n.ch.node_link_dim;
    double* C = q.conc_chan_node;
    double* M = q.mass_chan_node;
    double* A = q.advect_flux;
    double* F = q.disp_flux;
    double* TA = q.temp_advect_flux;
    double* TF = q.temp_disp_flux;
    double* Cs = q.cstar;
    double* Ms = q.mstar;
    double* Cc = q.cstarI1;
    double* Mc = q.mstarI1;
    double* moved = q.chan_step_advect;
    for (int k = 0; k <= nld; ++k)
        A[k] = F[k] = TA[k] = TF[k] = moved[k] = 0.0;
    if (dt < kTiny) return true;

    double R = dt, h = dt, elapsed = 0.0;
    int passes = 0;
    while (R > kTiny) {
        set_sub_time(n, elapsed);
        const double cmax = courant(n, h);
        if (cmax > kCourantMax && h > kShortStep) h = std::max(h * kCourantMax / cmax, kShortStep);
        if (h > R) h = R;
        set_sub_time(n, elapsed + h);
        const double s = h / dt;

        compute_fluxes(n, C, TA, TF, s);
        update_mass_conc(n, M, Ms, Cs, TA, TF, h);
        double change = 0.0;
        do {
            ++passes;
            compute_fluxes(n, Cs, A, F, s);
            for (int k = 0; k <= nld; ++k) {
                A[k] = (A[k] + TA[k]) / 2.0;
                F[k] = (F[k] + TF[k]) / 2.0;
            }
            update_mass_conc(n, M, Mc, Cc, A, F, h);
            change = 0.0;
            each_node(n, [&](int k) { change = std::max(change, std::fabs(Cc[k] - Cs[k])); });
            std::swap(Cs, Cc);
            std::swap(Ms, Mc);
            std::swap(A, TA);
            std::swap(F, TF);
        } while (change > kConverged && passes <= kPassBudget);
        // The last pass's averaged fluxes are in TA and TF now.

        bool negative = false;
        each_node(n, [&](int k) { negative = negative || Ms[k] < kNegativeMass; });
        if (negative) {
            // Taken again alone, shorter: the accepted sub-steps stand.
            if (stats) ++stats->rejected;
            h /= 2.0;
            if (h < kShortestStep) {
                raise_error(ERR_STOP, "%s", quality_msg::kChanConStepSmall);
                if (stats) stats->passes += passes;
                return false;
            }
            continue;
        }
        each_node(n, [&](int k) {
            C[k] = Cs[k];
            M[k] = Ms[k];
            moved[k] += TA[k];
        });
        q.chan_qout_dmt[i] += exit_sub;
        exit_sub = 0.0;
        if (n.ch.lakes_present) update_lake_mass_conc(n, TA, h);
        if (stats) ++stats->substeps;
        R -= h;
        elapsed += h;
        if (R > kTiny && passes > kPassBudget && h > kShortStep) h = std::max(h / 2.0, kShortStep);
    }
    if (stats) stats->passes += passes;
    return true;
}

namespace {

// The total (attached) mass of a node or lake takes back its transported dissolved mass. A
// negative total is kept as it is: clipping it would create mass that no ledger books.
void add_to_total(double& total, double dissolved, const char* nan_text, int i, int where) {
    total += dissolved;
    if (std::isnan(total)) std::printf(nan_text, i, where);
}

// Books the step masses of constituent i into the run, whole-model and event totals (kg) and
// clears them.
// The channel's event totals take their share through the channel's own verb.
void book_step(main_var_struct* var, int i) {
    const bool lakes = chan_view(var)->lakes_present != 0;
    quality_state& q = *var->quality;
    // Adds the step's mass (g) to each total as kg and hands back what it added.
    auto book = [i](double& step, std::initializer_list<double*> to) {
        const double kg = step / 1000.0;
        for (double* t : to)
            if (t != nullptr) t[i] += kg;
        step = 0.0;
        return kg;
    };
    chan_con_event_masses ev;
    ev.out = book(q.chan_qout_dmt[i], {q.CHAN_MASS_OUT, q.GLOBAL_MASS_OUT});
    ev.point = book(q.chan_point_dmt[i], {q.CHAN_POINT_MASS, q.GLOBAL_POINT_SOURCE});
    ev.decay = book(q.chan_decay_dmt[i], {q.CHAN_MASS_DECAY, q.GLOBAL_MASS_DECAY});
    ev.lat = book(q.chan_qlat_dmt[i], {q.CHAN_LAT_MASS});
    ev.gw = book(q.chan_gw_dmt[i], {q.CHAN_GW_MASS, q.GLOBAL_GW_MASS});
    ev.kvl_in = book(q.chan_kvl_dmt_in[i], {q.CHAN_KVL_MASS_IN, q.GLOBAL_KVL_MASS_IN});
    ev.kvl_out = book(q.chan_kvl_dmt_out[i], {q.CHAN_KVL_MASS_OUT, q.GLOBAL_KVL_MASS_OUT});
    q.chan_kvl_dmt[i] = 0.0;
    if (q.chan_sed_dmt != nullptr)
        book(q.chan_sed_dmt[i], {q.CHAN_SED_SOURCE_MASS, q.event_chan_sed_source_mass});
    if (!lakes) {
        chan_con_event_book(var, i, ev, false);
        return;
    }
    if (q.lake_sed_contam_dmt != nullptr)
        book(q.lake_sed_contam_dmt[i],
             {q.LAKE_SED_CONTAM_SOURCE_MASS, q.event_lake_sed_contam_source_mass});
    ev.lake_chan_inflow = book(q.lake_chan_inflow_dmt[i], {q.LAKE_CHAN_INFLOW_MASS});
    ev.lake_chan_outflow = book(q.lake_chan_outflow_dmt[i], {q.LAKE_CHAN_OUTFLOW_MASS});
    ev.lake_point = book(q.lake_point_dmt[i], {q.LAKE_POINT_MASS, q.GLOBAL_POINT_SOURCE});
    ev.lake_decay = book(q.lake_decay_dmt[i], {q.LAKE_DECAY_MASS, q.GLOBAL_MASS_DECAY});
    ev.lake_gw = book(q.lake_gw_dmt[i], {q.LAKE_GW_MASS, q.GLOBAL_GW_MASS});
    ev.lake_precip = book(q.lake_precip_dmt[i], {q.LAKE_PRECIP_MASS, q.GLOBAL_PRECIP_MASS});
    ev.lake_chan_exchange = book(q.lake_chan_exchange_dmt[i], {q.LAKE_CHAN_EXCHANGE_MASS});
    ev.lake_ov_inflow = book(q.lake_ov_inflow_dmt[i], {q.LAKE_OV_INFLOW_MASS});
    chan_con_event_book(var, i, ev, true);
    if (q.lake_kvl_dmt[i] <= 0.0) {
        q.lake_kvl_dmt[i] = -q.lake_kvl_dmt[i];
        book(q.lake_kvl_dmt[i], {q.LAKE_KVL_MASS_OUT, q.GLOBAL_KVL_MASS_OUT});
    } else {
        book(q.lake_kvl_dmt[i], {q.LAKE_KVL_MASS_IN, q.GLOBAL_KVL_MASS_IN});
    }
}

} // namespace

void mainloop_chan_transport(main_var_struct* var) {
    if (!quality_view(var)->chan_con_trans || var->quality->conc_chan_node == nullptr) return;
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    if (!q.chan_con_clock.due(var->now, var->time_tol)) return;
    const double dt = (var->now - q.chan_con_clock.last) * 86400.0;
    const int nd = ch.node_dim;
    double* C = q.conc_chan_node;
    double* M = q.mass_chan_node;
    double* E = q.disp_coef_chan_node;
    double* S = q.source_chan_node;
    for (int i = 1; i <= q.num_constituents; ++i) {
        if (q.constituent_type[i] == CON_SOIL_NUTRIENT) continue;
        const double* conc = ch.chan_conc.data()[i];
        const double* mass = ch.chan_node_mass[i];
        const double* disp = q.chan_node_disp.data()[i];
        for (int l = ch.links; l >= 1; --l) {
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int j = ch.nx[l]; j >= 1; --j) {
                const int k = j + l * nd;
                C[k] = conc[k];
                M[k] = mass[k];
                E[k] = disp[k];
                S[k] = dt > 0.0 ? chan_source_dmdt(var, i, k, dt, l == ch.links && j == ch.nx[l])
                                : 0.0;
            }
        }
        if (ch.lakes_present)
            for (int L = 1; L <= ch.num_lakes; ++L) {
                q.conc_lake[L] = q.lake_conc[i][L];
                q.mass_lake[L] = q.lake_mass[i][L];
                q.source_lake[L] = dt > 0.0 ? lake_source_dmdt(var, i, L, dt) : 0.0;
            }
        if (!generic_chan_transporter(var, i, dt)) return;
        for (int l = 1; l <= ch.links; ++l) {
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int j = 1; j <= ch.nx[l]; ++j) {
                const int k = j + l * nd;
                chan_con_node_set(var, i, k, M[k], C[k]);
                q.dissolved_chan_flux[i][k] = dt > 0.0 ? q.chan_step_advect[k] / dt : 0.0;
                if (q.chan_tot_node_mass != nullptr)
                    add_to_total(q.chan_tot_node_mass[i][k], M[k], quality_msg::kTotalNodeMassNan,
                                 i, k);
            }
        }
        if (ch.lakes_present)
            for (int L = 1; L <= ch.num_lakes; ++L) {
                q.lake_conc[i][L] = q.conc_lake[L];
                q.lake_mass[i][L] = q.mass_lake[L];
                if (q.lake_tot_mass != nullptr)
                    add_to_total(q.lake_tot_mass[i][L], q.mass_lake[L],
                                 quality_msg::kTotalLakeMassNan, i, L);
            }
        const int outlet = ch.nx[ch.links] + ch.links * nd;
        if (dt > 0.0) q.dissolved_chan_flux[i][outlet] = q.chan_qout_dmt[i] / dt;
        book_step(var, i);
    }
    sed_con_channel_step(var);
    q.chan_con_clock.last = var->now;
    q.chan_con_clock.next = ch.clock.next;
    chan_con_volumes_taken(var);
}
