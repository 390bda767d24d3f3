/*
 * Moves each wash-load class through the channel nodes for one channel step, then balances the
 * suspended load of the channel lakes. chan_wash_transport adds the lateral sediment first. It
 * then computes upwind face fluxes from the start state into a predicted state, recomputes the
 * fluxes from that predicted state, and applies the mean of both flux sets to the start state. A
 * face flux is a sediment volume (concentration times the water volume that passed the face),
 * capped by the store it draws on. Index 0 of every per-position array holds the sum over
 * positions 1..nw, and order maps each position to its sediment class.
 */
#include "quality/chan_wash.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kLakeEmpty = 1e-8; // m3: a lake this small settles all it carries

// The network and the sediment arrays as the wash-load step reads them.
struct wash_net {
    main_var_struct* var;
    const channel_state& ch;
    quality_state& q;
    const int links, nd, nw;
    const int* order; // class of each wash position
    double dt;

    // When the outlet link is a lake or structure it counts as one node, so its face at node 1 is
    // the outlet face read by average_fluxes.
    int nx(int l) const { return l == links && is_lake_or_structure(ch.ltype[l]) ? 1 : ch.nx[l]; }
    // Node j of link l maps to j + nd*l; with nd 20, node 1 of link 2 is 41.
    int x(int j, int l) const { return j + nd * l; }
    bool stream(int l) const { return is_not_structure_lake_or_flooded(ch.ltype[l]); }
    bool lake(int l) const { return is_lake_or_flooded(ch.ltype[l]); }
    int lake_of(int l) const { return ch.lake2link[l]; }
    // Water held at the node, cross-section area times reach length; it divides every volumetric
    // concentration.
    double water(int j, int l) const { return ch.area[j][l] * ch.chan_dx[l]; }
    // Water volume that passed face j of link l over the step, positive downstream, so c x Q is a
    // sediment volume and not a rate.
    double Q(int j, int l) const { return ch.qp_vol_sed[j][l]; }
};

// The concentrations and volumes a flux computation reads.
struct wash_state {
    double** conc; // [flattened node/link][position]
    double*** vol; // [node][link][position]
};

// c x Q limited in magnitude to what the giving store holds.
double limited(double c, double Q, double held) {
    const double f = c * Q;
    return f >= 0.0 ? std::min(f, std::max(held, 0.0)) : std::max(f, -std::max(held, 0.0));
}

// Adds the step's lateral sediment, stored by class and so picked through order[p], to each stream
// node, then recomputes its concentrations. A node without water keeps the added volume but
// reports zero concentration.
void sed_qlat(const wash_net& n) {
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        for (int j = 1; j <= n.nx(l); ++j) {
            double* v = n.q.ch_wash_vol[j][l];
            double* c = n.q.SS_node_conc_vol[n.x(j, l)];
            const double V = n.water(j, l);
            for (int p = 1; p <= n.nw; ++p) {
                const double add = n.q.qlat_sed[j][l][n.order[p]];
                v[p] += add;
                v[0] += add;
                c[p] = V > kTiny ? v[p] / V : 0.0;
            }
            c[0] = V > kTiny ? v[0] / V : 0.0;
        }
    }
}

// Faces of the last nodes of the links above the first node of stream link l. Reverse flow
// draws on the first node, and all links above together never take more than it holds.
void junction_faces(const wash_net& n, const wash_state& s, double** flux, int l) {
    // The first node's volume is the one limit shared by all reverse faces. Each reverse face
    // takes a negative v, which lowers what the next link above may draw. Example: node holds 1.0
    // and two links each ask -0.7: the first gets -0.7, leaving 0.3, and the second gets -0.3.
    double* budget = n.q.wash_budget;
    for (int p = 1; p <= n.nw; ++p)
        budget[p] = s.vol[1][l][p];
    const double* c1 = s.conc[n.x(1, l)];
    for (int i = 1; i <= n.ch.ndep[l]; ++i) {
        const int u = n.ch.uslinks[l][i];
        // Structures above are skipped here because structure_faces sets their faces, including
        // this shared one.
        if (u <= 0 || is_structure(n.ch.ltype[u])) continue;
        const int Nu = n.nx(u);
        double* f = flux[n.x(Nu, u)];
        const bool from_lake = n.lake(u);
        // The face out of a lake carries the lake's water with the volume the lake released.
        const double Q = from_lake ? n.Q(1, u) : n.Q(Nu, u);
        for (int p = 1; p <= n.nw; ++p) {
            double v = 0.0;
            // Lake outflow below kTiny, and lake reverse flow above -kTiny, leave the face at
            // zero.
            if (from_lake && Q >= kTiny) {
                const int L = n.lake_of(u);
                v = limited(n.q.SS_conc_vol_lake[L][p], Q, n.q.SS_vol_lake[L][p]);
            } else if (!from_lake && Q >= 0.0) {
                v = limited(s.conc[n.x(Nu, u)][p], Q, s.vol[Nu][u][p]);
            } else if (Q < 0.0 && (!from_lake || Q <= -kTiny)) {
                v = limited(c1[p], Q, budget[p]);
                budget[p] += v;
            }
            f[p] = v;
        }
    }
}

// Faces of the links above lake or flooded link l.
void lake_faces(const wash_net& n, const wash_state& s, double** flux, int l) {
    // A lake link's faces draw on the lake-wide store of lake L, not on node volumes.
    const int L = n.lake_of(l);
    for (int i = 1; i <= n.ch.ndep[l]; ++i) {
        const int u = n.ch.uslinks[l][i];
        if (u <= 0 || is_structure(n.ch.ltype[u])) continue;
        const int Nu = n.nx(u);
        double* f = flux[n.x(Nu, u)];
        const double Q = n.Q(Nu, u);
        for (int p = 1; p <= n.nw; ++p) {
            double v = 0.0;
            // A lake above a lake passes nothing through this face; lake_exchange skips such links
            // as well.
            if (n.lake(u))
                v = 0.0;
            else if (Q > kTiny)
                v = limited(s.conc[n.x(Nu, u)][p], Q, s.vol[Nu][u][p]);
            else if (Q < -kTiny)
                v = limited(n.q.SS_conc_vol_lake[L][p], Q, n.q.SS_vol_lake[L][p]);
            f[p] = v;
        }
    }
}

// Faces of structure link l, all fed by one node (or lake) chosen by the flow direction.
void structure_faces(const wash_net& n, const wash_state& s, double** flux, int l) {
    // Only the first link above can feed the structure. The sign of the flow at its first node
    // picks that link or the link below as the one source for every node.
    const int u = n.ch.ndep[l] > 0 ? n.ch.uslinks[l][1] : 0, d = n.ch.dslink[l];
    const double Q1 = n.Q(1, l);
    const double* feed_c = nullptr;
    const double* feed_v = nullptr;
    int link = 0;
    if (Q1 >= kTiny && u > 0)
        link = u;
    else if (Q1 <= -kTiny && d > 0)
        link = d;
    // A structure as neighbour, or flow within kTiny of zero, leaves feed_c null and every face
    // zero.
    if (link > 0 && n.lake(link)) {
        feed_c = n.q.SS_conc_vol_lake[n.lake_of(link)];
        feed_v = n.q.SS_vol_lake[n.lake_of(link)];
    } else if (link > 0 && n.stream(link)) {
        const int j = link == u ? n.nx(u) : 1;
        feed_c = s.conc[n.x(j, link)];
        feed_v = s.vol[j][link];
    }
    const int N = n.nx(l);
    // Each face is capped by the whole feed store on its own, not by what earlier faces took.
    for (int j = 1; j <= N; ++j) {
        double* f = flux[n.x(j, l)];
        for (int p = 1; p <= n.nw; ++p)
            f[p] = feed_c != nullptr ? limited(feed_c[p], n.Q(j, l), feed_v[p]) : 0.0;
    }
    // The stream above gives up what the structure passes on (a lake above gives up its
    // share in the lake balance).
    if (u > 0 && !n.lake(u)) {
        double* f = flux[n.x(n.nx(u), u)];
        const double* last = flux[n.x(N, l)];
        for (int p = 1; p <= n.nw; ++p)
            f[p] = last[p];
    }
}

// Fills one flux set from state s. A link's last face is written while its downstream link is
// handled (junction, lake or structure faces); only the outlet stream link writes its own.
void compute_fluxes(const wash_net& n, const wash_state& s, double** flux) {
    // Zeroing covers every node of ch.nx and position 0, so faces no branch writes read as zero.
    for (int l = 1; l <= n.links; ++l)
        for (int j = 1; j <= n.ch.nx[l]; ++j)
            for (int p = 0; p <= n.nw; ++p)
                flux[n.x(j, l)][p] = 0.0;
    for (int l = 1; l <= n.links; ++l) {
        if (n.stream(l)) {
            const int N = n.nx(l);
            for (int j = N - 1; j >= 1; --j) {
                const double Q = n.Q(j, l);
                // Upwind choice: forward flow draws on node j, reverse flow on node j+1. Q of 0
                // counts as forward and gives zero.
                const int g = Q >= 0.0 ? j : j + 1;
                for (int p = 1; p <= n.nw; ++p)
                    flux[n.x(j, l)][p] = limited(s.conc[n.x(g, l)][p], Q, s.vol[g][l][p]);
            }
            // No node lies beyond the outlet to supply reverse flow, so the outlet face only lets
            // sediment out.
            if (l == n.links) {
                const double Q = n.Q(N, l);
                for (int p = 1; p <= n.nw; ++p)
                    flux[n.x(N, l)][p] =
                        std::max(0.0, limited(s.conc[n.x(N, l)][p], Q, s.vol[N][l][p]));
            }
            if (n.ch.ndep[l] > 0) junction_faces(n, s, flux, l);
        } else if (n.lake(l)) {
            lake_faces(n, s, flux, l);
        } else {
            structure_faces(n, s, flux, l);
        }
    }
}

// Applies one flux set to state s. Each stream node gains its inflow face, which is the face above
// or, at a first node, the sum of the last faces of all links above. It then loses its own face.
void update_vol_conc(const wash_net& n, const wash_state& s, double** flux) {
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        for (int j = 1; j <= n.nx(l); ++j) {
            double* v = s.vol[j][l];
            double* c = s.conc[n.x(j, l)];
            const double* out = flux[n.x(j, l)];
            const double V = n.water(j, l);
            v[0] = c[0] = 0.0;
            for (int p = 1; p <= n.nw; ++p) {
                double in = 0.0;
                if (j > 1) {
                    in = flux[n.x(j - 1, l)][p];
                } else {
                    for (int i = 1; i <= n.ch.ndep[l]; ++i) {
                        const int u = n.ch.uslinks[l][i];
                        if (u > 0) in += flux[n.x(n.nx(u), u)][p];
                    }
                }
                // Example: v 0.2, in 0.05, out 0.1 gives 0.15; with V 30 m3, c is 0.005.
                v[p] += in - out[p];
                if (V >= kTiny) {
                    c[p] = v[p] / V;
                    // Negative concentrations within kTiny are kept; larger ones reset both volume
                    // and concentration.
                    if (c[p] < -kTiny) v[p] = c[p] = 0.0;
                } else {
                    // A dry node keeps no suspended load.
                    v[p] = c[p] = 0.0;
                }
                // The totals at index 0 are rebuilt from the positions, so they match after every
                // update.
                v[0] += v[p];
                c[0] += c[p];
            }
        }
    }
}

// The predicted state starts as a copy of the start state after lateral inflow, so the predictor's
// update leaves the start state as it was.
void copy_to_predicted(const wash_net& n) {
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        for (int j = 1; j <= n.nx(l); ++j)
            for (int p = 0; p <= n.nw; ++p) {
                n.q.wash_conc_pred[n.x(j, l)][p] = n.q.SS_node_conc_vol[n.x(j, l)][p];
                n.q.wash_vol_pred[j][l][p] = n.q.ch_wash_vol[j][l][p];
            }
    }
}

void average_fluxes(const wash_net& n) {
    for (int l = 1; l <= n.links; ++l)
        for (int j = 1; j <= n.ch.nx[l]; ++j) {
            const int i = n.x(j, l);
            for (int p = 1; p <= n.nw; ++p) {
                const double f = 0.5 * (n.q.wash_flux_pred[i][p] + n.q.wash_flux_corr[i][p]);
                n.q.wash_flux[i][p] = f;
                n.q.qsmax[i][p] = f / n.dt;
            }
        }
    // The outlet discharge is the averaged face at the last node of the last link, which is node 1
    // when that link is a lake or structure.
    const int N = n.nx(n.links);
    const double* f = n.q.wash_flux[n.x(N, n.links)];
    n.q.qs_out_chan_wash[0] = 0.0;
    for (int p = 1; p <= n.nw; ++p) {
        n.q.qs_out_chan_wash[p] = f[p] / n.dt;
        n.q.qs_out_chan_wash[0] += f[p] / n.dt;
    }
}

// Output is indexed by class rather than position. It is the mass concentration from each class's
// density, and nothing is written when there is no output array.
void output_concentrations(const wash_net& n) {
    double** out = n.var->quality->chan_sed_conc;
    if (out == nullptr) return;
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        for (int j = 1; j <= n.nx(l); ++j) {
            double* c = out[n.x(j, l)];
            const double V = n.water(j, l);
            c[0] = 0.0;
            for (int p = 1; p <= n.nw; ++p) {
                const int cls = n.order[p];
                c[cls] = V > kTiny ? n.q.sed_density[cls] * n.q.ch_wash_vol[j][l][p] / V : 0.0;
                c[0] += c[cls];
            }
        }
    }
}

// What the channel faces moved into and out of each lake in the step.
void lake_exchange(const wash_net& n) {
    // Uses the averaged faces, so the lake stores change by the same volumes the channel nodes
    // gave or took. A reverse face is negative and lowers the store.
    double** flux = n.q.wash_flux;
    for (int l = 1; l <= n.links; ++l) {
        if (!n.lake(l)) continue;
        const int L = n.lake_of(l);
        double* held = n.q.SS_vol_lake[L];
        for (int i = 1; i <= n.ch.ndep[l]; ++i) {
            const int u = n.ch.uslinks[l][i];
            // Lakes above are skipped; lake_faces leaves their shared face at zero.
            if (u <= 0 || n.lake(u)) continue;
            const double* f = flux[n.x(n.nx(u), u)];
            for (int p = 1; p <= n.nw; ++p) {
                held[p] += f[p];
                n.q.SS_vol_chan_to_lake[L][p] += f[p];
            }
        }
        const int d = n.ch.dslink[l];
        // One face leaves a lake: a structure's first node, or the face the stream below
        // stored at the lake's own last node.
        const double* f = nullptr;
        if (d > 0 && is_structure(n.ch.ltype[d]))
            f = flux[n.x(1, d)];
        else if (d > 0 && n.stream(d))
            f = flux[n.x(n.nx(l), l)];
        // A lake with no link below, or with a lake below, has no outflow face here.
        if (f == nullptr) continue;
        for (int p = 1; p <= n.nw; ++p) {
            held[p] -= f[p];
            n.q.SS_vol_lake_to_chan[L][p] += f[p];
        }
    }
}

// Settles part of each lake's suspended load onto its flooded cells. The depth d and the water
// over the cell, H = min(lake volume, d x cell area), set the amount: the fraction fall velocity x
// dt / d, at most 1, of the sediment in H. Example: fall 1e-4 m/s, dt 60 s and d 2 m give 0.003;
// with H 200 m3 and concentration 0.001 that is 0.0006 m3.
void settlement_sus_inlake(const wash_net& n) {
    const double A = n.var->gridsize * n.var->gridsize;
    double*** vol_sed = n.q.ov_sed->vol_sed;
    for (int L = 1; L <= n.ch.num_lakes; ++L) {
        const double elev = n.ch.lake_elev[L], volume = n.ch.lake_volume[L];
        double* settled = n.q.SS_vol_lake_settled[L];
        for (int k = 1; k <= n.ch.numpts[L]; ++k) {
            const int c = n.var->mask[n.ch.lake_search[L][1][k]][n.ch.lake_search[L][2][k]];
            // Search points whose cell lies outside this lake are skipped.
            if (c <= 0 || n.ch.lake_mask[c] != L) continue;
            const double d = elev - n.var->elev[c];
            // Cells at or above the lake level get nothing; the negated test also skips a NaN
            // depth.
            if (!(d > kTiny)) continue;
            const double H = std::min(volume, d * A);
            for (int p = 1; p <= n.nw; ++p) {
                const int cls = n.order[p];
                const double share = std::min(1.0, n.q.sed_fall[cls] * n.dt / d);
                // A cell takes at most what the cells before it left in the water.
                const double left = std::max(0.0, n.q.SS_vol_lake[L][p] - settled[p]);
                const double s = std::clamp(share * H * n.q.SS_conc_vol_lake[L][p], 0.0, left);
                settled[p] += s;
                // The cell's deposited store gains s, and settled keeps the amount that
                // update_lake_vol_conc removes from the lake.
                if (vol_sed != nullptr) vol_sed[c][cls][SED_STORE_DEPOSITED] += s;
            }
        }
    }
}

// Adds the overland inflow by class, removes what settled, and recomputes the volumetric and mass
// concentrations. It must follow settlement_sus_inlake, which reads the concentrations not yet
// updated in this step.
void update_lake_vol_conc(const wash_net& n) {
    const double* gravity = n.q.ov_sed->spec_grav;
    for (int L = 1; L <= n.ch.num_lakes; ++L) {
        const double volume = n.ch.lake_volume[L];
        double* held = n.q.SS_vol_lake[L];
        double* cv = n.q.SS_conc_vol_lake[L];
        double* cm = n.q.SS_conc_lake[L];
        held[0] = cm[0] = 0.0;
        for (int p = 1; p <= n.nw; ++p) {
            const int cls = n.order[p];
            held[p] += n.q.sed_vol_overland_to_lake[L][cls] - n.q.SS_vol_lake_settled[L][p];
            // A lake at or below kLakeEmpty settles everything it holds: the store moves into the
            // settled total and every value drops to zero.
            if (volume > kLakeEmpty) {
                cv[p] = held[p] / volume;
                cm[p] = held[p] * 998200.0 * gravity[cls] / volume;
            } else {
                n.q.SS_vol_lake_settled[L][p] += held[p];
                held[p] = cv[p] = cm[p] = 0.0;
            }
            // Any negative value zeroes all three for that position.
            if (held[p] < 0.0 || cv[p] < 0.0 || cm[p] < 0.0) held[p] = cv[p] = cm[p] = 0.0;
            held[0] += held[p];
            cm[0] += cm[p];
        }
        // The total uses kTiny, so a volume between kTiny and kLakeEmpty divides a zero total and
        // gives 0.
        if (volume > kTiny)
            cv[0] = held[0] / volume;
        else
            cv[0] = cm[0] = 0.0;
    }
}

} // namespace

void chan_wash_transport(main_var_struct* var, double step) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    wash_net n{var,
               ch,
               *var->quality,
               ch.links,
               ch.node_dim,
               q.num_wash_classes,
               var->quality->ov_sed->sed_class,
               step};
    const wash_state now{q.SS_node_conc_vol, var->quality->ch_wash_vol};
    const wash_state pred{q.wash_conc_pred, q.wash_vol_pred};

    // Lateral inflow must come before copy_to_predicted so that both states carry it.
    sed_qlat(n);
    copy_to_predicted(n);
    compute_fluxes(n, now, q.wash_flux_pred);
    // Predictor: the predicted state moves with fluxes from the start state, and the corrector
    // fluxes are then computed from it.
    update_vol_conc(n, pred, q.wash_flux_pred);
    compute_fluxes(n, pred, q.wash_flux_corr);
    average_fluxes(n);
    // The averaged fluxes are applied to the start state, not to the predicted one.
    update_vol_conc(n, now, q.wash_flux);
    output_concentrations(n);
    // The lake steps run only when the channel has lakes.
    if (!ch.lakes_present) return;
    lake_exchange(n);
    settlement_sus_inlake(n);
    update_lake_vol_conc(n);
}
