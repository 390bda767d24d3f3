/*
 * Moves the sediment-attached mass of each constituent through the channel faces and lakes, then
 * splits every node and lake total between the dissolved phase and the fine classes.
 * mainloop_chan_sediment_contam checks the options and the clock, then for each constituent calls
 * chan_sediment_contam. That call runs face_masses, which fills the face masses and the lateral
 * input, and then update_totals, which applies them to node and lake totals. The loop then books
 * the outlet face, repartitions the nodes and lakes, and moves each dissolved share into a pending
 * source. attached_net bundles the channel and quality state of one constituent with its index
 * helpers. The upwind concentrations come from the previous partitioning, so partitioning must
 * follow transport in each step.
 */
#include "quality/chan_sed_contam.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"

namespace {

// Threshold for a dry node, an empty wash volume and a negative total.
constexpr double kTiny = 1e-16;
// One L/kg is 0.001 m3 per 1000 g, which is 1e-6 m3/g.
constexpr double kLitresPerKgToM3PerG = 1e-6;
// Codes printed with the bad-number message; they tell a node result from a lake result.
constexpr int kBadNodeConc = 11;
constexpr int kBadLakeConc = 12;

// The network and the attached arrays of one constituent.
struct attached_net {
    const channel_state& ch;
    quality_state& q;
    const int i;  // constituent
    const int nd; // node dimension of the flattened index
    const int nw; // wash positions
    // Maps wash position p (1..nw) to its sediment class c. Positions index qsmax and the wash
    // volumes, while classes index the concentration and lateral arrays.
    const int* order;

    // For example, with nd = 20, node 3 of link 2 is index 43.
    int x(int n, int l) const { return n + nd * l; }
    int last(int l) const { return x(ch.nx[l], l); }
    bool stream(int l) const { return is_not_structure_lake_or_flooded(ch.ltype[l]); }
    // Link numbers of 0 or less mean "no link", so they are never taken as lake or structure.
    bool lake(int l) const { return l > 0 && is_lake_or_flooded(ch.ltype[l]); }
    bool structure(int l) const { return l > 0 && is_structure(ch.ltype[l]); }
    // lake2link turns a lake link into its lake number.
    double lake_conc(int l, int c) const { return q.lake_sed_contam_conc[i][ch.lake2link[l]][c]; }
    double node_conc(int k, int c) const { return q.chan_sed_contam_node_conc[i][k][c]; }
    // Attached concentration of class c on the link (lake, or node n) that feeds link l's
    // first node from below.
    double below(int l, int c) const {
        // With no link below, nothing enters from below. A structure is passed through to the link
        // under it, and only that link's lake or first node is read.
        const int d = ch.dslink[l];
        if (d <= 0) return 0.0;
        if (structure(d)) {
            const int b = ch.dslink[d];
            if (b <= 0) return 0.0;
            return lake(b) ? lake_conc(b, c) : node_conc(x(1, b), c);
        }
        return lake(d) ? lake_conc(d, c) : node_conc(x(1, d), c);
    }
    // Attached concentration of class c upwind of the face below node n of link l.
    double upwind(int n, int l, int c, double flow) const {
        // Flow of zero or more runs downstream. A lake face takes the lake's concentration, and a
        // structure takes its first upstream link's lake or last node. Any other face takes its
        // own node.
        if (flow >= 0.0) {
            if (lake(l)) return lake_conc(l, c);
            if (structure(l)) {
                // A structure with no upstream links has no source, so it carries nothing.
                const int u = ch.ndep[l] > 0 ? ch.uslinks[l][1] : 0;
                if (u <= 0) return 0.0;
                return lake(u) ? lake_conc(u, c) : node_conc(last(u), c);
            }
            return node_conc(x(n, l), c);
        }
        // Reverse flow within a stream link takes the next node down; at the last node, or on a
        // lake or structure, it takes the feed from below.
        if (stream(l) && n < ch.nx[l]) return node_conc(x(n + 1, l), c);
        return below(l, c);
    }
    // What the links above link l pass into its first node through their last faces.
    double inflow(const double* F, int l) const {
        // Sums the last-face masses of upstream links 1..ndep; a link with none gets 0.
        double in = 0.0;
        for (int k = 1; k <= ch.ndep[l]; ++k) {
            const int u = ch.uslinks[l][k];
            if (u > 0) in += F[last(u)];
        }
        return in;
    }
};

attached_net net_of(main_var_struct* var, int i) {
    return attached_net{*chan_view(var),
                        *var->quality,
                        i,
                        chan_view(var)->node_dim,
                        var->quality->num_wash_classes,
                        var->quality->ov_sed->sed_class};
}

// Pass 1: the attached mass through every face in the step and the lateral inputs taken.
void face_masses(const attached_net& n, double* F, double* H, double dt) {
    // Walks links and nodes from the highest index down. Every face's mass is rewritten, so F
    // holds this step only.
    const channel_state& ch = n.ch;
    quality_state& q = n.q;
    double*** lat = q.chan_qlat_sed_mass;
    for (int l = ch.links; l >= 1; --l) {
        // A lake draining into a lake carries no faces; its entries stay 0 and its lateral store
        // is left untouched.
        const bool skip = n.lake(l) && n.lake(ch.dslink[l]);
        const bool stream = n.stream(l);
        for (int j = ch.nx[l]; j >= 1; --j) {
            const int k = n.x(j, l);
            F[k] = H[k] = 0.0;
            if (skip) continue;
            for (int p = 1; p <= n.nw; ++p) {
                const int c = n.order[p];
                const double flow = q.qsmax[k][p];
                // Mass through the face below node k. For example, 0.002 m3/s of class sediment
                // over 60 s at 500 g per m3 of sediment passes 60 g.
                F[k] += flow * dt * n.upwind(j, l, c, flow);
                // Only stream nodes add the lateral input to H. The per-class lateral store is
                // still emptied on every node that is not skipped.
                if (stream) H[k] += lat[n.i][k][c];
                lat[n.i][k][c] = 0.0;
            }
            if (stream) lat[n.i][k][0] = 0.0;
        }
    }
}

// Pass 2 and 3: node and lake totals from the face masses. A lake is charged with the one
// face its wash load leaves by: a structure's first node, or the face the stream below stored
// at the lake's last node.
void update_totals(const attached_net& n, const double* F, const double* H) {
    const channel_state& ch = n.ch;
    quality_state& q = n.q;
    for (int l = 1; l <= ch.links; ++l) {
        // Structures hold no totals; their face only passes mass on.
        if (n.structure(l)) continue;
        if (n.lake(l)) {
            const int L = ch.lake2link[l];
            // A lake link without a lake number is left out.
            if (L < 1) continue;
            double& src = q.chan_lake_sed_source[n.i][L];
            src += n.inflow(F, l);
            const int d = ch.dslink[l];
            if (n.structure(d))
                src -= F[n.x(1, d)];
            else if (d > 0 && n.stream(d))
                src -= F[n.last(l)];
            continue;
        }
        double* tot = q.chan_tot_node_mass[n.i];
        for (int j = 1; j <= ch.nx[l]; ++j) {
            const int k = n.x(j, l);
            // Node 1 is fed by the upstream links' last faces; every other node is fed by the face
            // below the node above it.
            const double in = j > 1 ? F[k - 1] : n.inflow(F, l);
            // A node balance; for example, H 5 g, in 60 g and out 45 g raise the total by 20 g.
            tot[k] += H[k] + in - F[k];
        }
    }
    // Both lake sources are added here, but they are cleared only by the loop after it books them.
    if (!ch.lakes_present) return;
    for (int L = 1; L <= ch.num_lakes; ++L)
        q.lake_tot_mass[n.i][L] += q.ov_lake_sed_source[n.i][L] + q.chan_lake_sed_source[n.i][L];
}

// The dissolved share D of a total leaves it as a pending change D - dissolved. A negative
// remainder is reported but kept: the transport adds the dissolved mass back to the total, so
// leaving the total whole would count that mass twice.
void take_dissolved_share(double& total, double fd, double dissolved, double& pending) {
    // For example, total 100 g, fd 0.3 and dissolved 25 g give pending +5 g and a total of 70 g.
    const double D = total * fd;
    pending += D - dissolved;
    total -= D;
    if (total <= -kTiny) std::fputs(quality_msg::kAttachedTotalNegative, stdout);
}

} // namespace

// Leaves F filled for the caller, which reads the outlet face and the node fluxes from it.
void chan_sediment_contam(main_var_struct* var, int i, double dt) {
    const attached_net n = net_of(var, i);
    double* F = n.q.temp_advect_flux;
    double* H = n.q.source_chan_node;
    face_masses(n, F, H, dt);
    update_totals(n, F, H);
}

// Repartitions only stream links. The node water volume is dx times the node's area, and the class
// sediment concentration is sed_density times the wash volume over that water volume.
void update_chan_sed_contam_conc(main_var_struct* var, int i) {
    const attached_net n = net_of(var, i);
    const channel_state& ch = n.ch;
    quality_state& q = n.q;
    // Partition coefficient as m3/g, so that K times a concentration in g/m3 is dimensionless.
    const double K = q.chan_soil_water_partition[i] * kLitresPerKgToM3PerG;
    for (int l = ch.links; l >= 1; --l) {
        if (!n.stream(l)) continue;
        for (int j = ch.nx[l]; j >= 1; --j) {
            const double V = ch.chan_dx[l] * ch.area[j][l];
            if (V <= kTiny) continue;
            const int k = n.x(j, l);
            const double* wash = q.ch_wash_vol[j][l];
            // Without chan_sed_conc the class concentrations are used but not stored.
            double* S = q.chan_sed_conc != nullptr ? q.chan_sed_conc[k] : nullptr;
            double P = 0.0;
            if (S != nullptr) S[0] = 0.0;
            for (int p = 1; p <= n.nw; ++p) {
                const int c = n.order[p];
                const double s = q.sed_density[c] * wash[p] / V;
                if (S != nullptr) {
                    S[c] = s;
                    S[0] += s;
                }
                P += K * s;
            }
            double* a = q.chan_sed_fract_attached[i][k];
            double* M = q.chan_sed_contam_node_conc[i][k];
            a[0] = 0.0;
            for (int p = 1; p <= n.nw; ++p) {
                const int c = n.order[p];
                // Attached fraction K s/(1 + sum of K s). For example, one class with K = 1e-3 and
                // s = 200 gives 0.2/1.2, about 0.167, leaving a dissolved fraction of about 0.833.
                a[c] = K * q.sed_density[c] * wash[p] / V / (1.0 + P);
                a[0] += a[c];
                // The node's attached total per m3 of class sediment; a class with no wash volume
                // gets 0.
                M[c] = wash[p] > kTiny ? q.chan_tot_node_mass[i][k] * a[c] / wash[p] : 0.0;
                if (std::isnan(M[c])) std::printf(quality_msg::kBadNumber, kBadNodeConc);
            }
            q.chan_node_fraction_dissolved[i][k] = 1.0 - a[0];
        }
    }
}

// Like the node version, but it reads the lake's suspended concentrations and volumes directly by
// wash position.
void update_lake_sed_contam_conc(main_var_struct* var, int i) {
    const attached_net n = net_of(var, i);
    quality_state& q = n.q;
    const double K = q.water_soil_partition_coef[i] * kLitresPerKgToM3PerG;
    for (int L = 1; L <= n.ch.num_lakes; ++L) {
        const double* S = q.SS_conc_lake[L];
        const double* held = q.SS_vol_lake[L];
        double P = 0.0;
        for (int p = 1; p <= n.nw; ++p)
            P += K * S[p];
        double* a = q.lake_sed_fract_attached[i][L];
        double* M = q.lake_sed_contam_conc[i][L];
        a[0] = 0.0;
        for (int p = 1; p <= n.nw; ++p) {
            const int c = n.order[p];
            a[c] = K * S[p] / (1.0 + P);
            a[0] += a[c];
            M[c] = held[p] > kTiny ? q.lake_tot_mass[i][L] * a[c] / held[p] : 0.0;
            if (std::isnan(M[c])) std::printf(quality_msg::kBadNumber, kBadLakeConc);
        }
        q.lake_fraction_dissolved[i][L] = 1.0 - a[0];
    }
}

void mainloop_chan_sediment_contam(main_var_struct* var) {
    quality_state& q = *var->quality;
    // Runs only with channel transport and sediment_contam on, the node totals allocated, and the
    // clock due.
    if (!quality_view(var)->chan_con_trans || !var->quality_opts->sediment_contam ||
        q.chan_tot_node_mass == nullptr || !q.chan_con_clock.due(var->now, var->time_tol))
        return;
    const channel_state& ch = *chan_view(var);
    // The clock runs in days; multiplying by 86400 gives dt in seconds.
    const double dt = (var->now - q.chan_con_clock.last) * 86400.0;
    // The flattened index of the last node of the last link, whose face leaves the network.
    const int outlet = ch.nx[ch.links] + ch.links * ch.node_dim;
    const double* F = q.temp_advect_flux;
    for (int i = 1; i <= q.num_constituents; ++i) {
        chan_sediment_contam(var, i, dt);
        // Dividing by 1000 books the outlet mass in kg.
        const double out = F[outlet] / 1000.0;
        q.event_chan_outlet_sed_mass[i] += out;
        q.CHAN_OUTLET_SED_MASS[i] += out;
        q.GLOBAL_MASS_OUT[i] += out;
        update_chan_sed_contam_conc(var, i);
        for (int l = 1; l <= ch.links; ++l) {
            // Only stream nodes hold totals to split; this matches the links
            // update_chan_sed_contam_conc repartitions.
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int j = 1; j <= ch.nx[l]; ++j) {
                const int k = j + l * ch.node_dim;
                take_dissolved_share(q.chan_tot_node_mass[i][k],
                                     q.chan_node_fraction_dissolved[i][k], ch.chan_node_mass[i][k],
                                     q.chan_node_sed_source_mass[i][k]);
                // Face mass as a rate per second; a zero step gives 0 instead of dividing by it.
                q.attached_chan_flux[i][k] = dt > 0.0 ? F[k] / dt : 0.0;
            }
        }
        if (!ch.lakes_present) continue;
        update_lake_sed_contam_conc(var, i);
        for (int L = 1; L <= ch.num_lakes; ++L) {
            take_dissolved_share(q.lake_tot_mass[i][L], q.lake_fraction_dissolved[i][L],
                                 q.lake_mass[i][L], q.lake_sed_contam_source[i][L]);
            double& chan_in = q.chan_lake_sed_source[i][L];
            q.event_chan_lake_sed_contam_mass[i] += chan_in / 1000.0;
            q.CHAN_LAKE_SED_CONTAM_MASS[i] += chan_in / 1000.0;
            // Clearing here is required: update_totals adds these sources into lake_tot_mass every
            // step, so a leftover would be counted again.
            chan_in = 0.0;
            double& ov_in = q.ov_lake_sed_source[i][L];
            q.event_ov_lake_sed_contam_mass[i] += ov_in / 1000.0;
            q.OV_LAKE_SED_CONTAM_MASS[i] += ov_in / 1000.0;
            ov_in = 0.0;
        }
    }
}
