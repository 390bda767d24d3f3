/*
 * Moves sand along the channel network, once per chan_sedxport call. First, each stream node's bed
 * takes the sand its lateral inflow delivered, and each wet node gets a capacity in m3/s, signed
 * by the flow direction. The capacity comes from a grain fall velocity and an empirical
 * concentration formula in velocity, hydraulic radius and slope. Then each erodible node moves up
 * to capacity × step of its bed volume toward the neighbour the flow points at, passing sand into
 * lake deposits, across structures, or out at the outlet. Finally each node's class volumes are
 * summed into slot 0, and erodible trapezoid links get a bed elevation from that total.
 */
#include "quality/chan_sand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/con_handover.h"
#include "channel/linktype.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_messages.h"
#include "quality/quality_state.h"

namespace {
constexpr double kTiny = 1e-16;
constexpr double kSandGravity = 2.65;
} // namespace

// Grain diameter d is in metres, from the size in mm. w is the settling velocity (m/s) from the
// dimensionless diameter D, and G = log10(w d / nu) is the log of the fall Reynolds number;
// sand_concentration reads both.
sand_grain sand_grain_of(double sand_size_mm, double nu) {
    sand_grain g;
    g.d = sand_size_mm / 1000.0;
    g.nu = nu;
    // (s − 1) g / nu², with s = 2.65 the sand's specific gravity, taken to the one-third power and
    // multiplied by d, gives a diameter without units.
    const double D = g.d * std::pow((kSandGravity - 1.0) * 9.81 / (nu * nu), 0.33333333);
    g.w = 8.0 * nu / g.d * (std::sqrt(1.0 + 0.0139 * D * D * D) - 1.0);
    g.G = std::log10(g.w * g.d / nu);
    return g;
}

double sand_critical_ratio(double re) {
    if (re >= 70.0) return 2.05;
    return 2.5 / (std::log10(re) - 0.06) + 0.66;
}

double sand_concentration(const sand_grain& g, double v, double R, double S) {
    // Bed shear stress in N/m² from water's unit weight (9810 N/m³), hydraulic radius R and slope
    // S; u is the shear velocity for water of 1000 kg/m³. A zero slope or radius gives u = 0 and
    // so re = 0, which the 1.2 check turns into no transport.
    const double tau = 9810.0 * R * S;
    const double u = tau > kTiny ? std::sqrt(tau / 1000.0) : 0.0;
    const double re = u * g.d / g.nu;
    if (re < 1.2) return 0.0;
    const double c = sand_critical_ratio(re);
    const double V = std::fabs(v);
    // Below the critical velocity ratio no sand moves. Above it, the log of the concentration (ppm
    // by weight) is a linear mix of G, log10(u/w) and log10 of S·(V/w − c).
    if (V / g.w < c) return 0.0;
    const double lu = std::log10(u / g.w);
    const double logC = 5.435 - 0.286 * g.G - 0.457 * lu +
                        (1.799 - 0.409 * g.G - 0.314 * lu) * std::log10(S * V / g.w - S * c);
    return std::pow(10.0, logC);
}

// Volume rate of sand (m3/s) carried by a flow q (m3/s) at a concentration in ppm by weight.
// Dividing by 1e6 gives the weight ratio, and dividing by 2.65 turns it into sand volume per water
// volume. For example, q = 10 and ppm = 265 give 0.001.
double sand_capacity(double q, double ppm) {
    return q * ppm / (kSandGravity * 1.0e6);
}

// Interpolates area and wetted perimeter at `depth` in the node's cross-section table t. The
// table's rows are spaced e apart in height and run from 1 to N; row i stands at height i·e, and a
// row's perimeter is its xp plus its xtw. Both outputs are written, and the perimeter is also
// returned.
double area_perim(const main_var_struct* var, int node, int link, double depth, double* area,
                  double* perimeter) {
    const channel_state& ch = *chan_view(var);
    const int t = ch.table_num[node][link];
    const double e = ch.ht_spc[t];
    const int N = ch.numhts[t];
    auto P = [&](int i) { return ch.xp[i][t] + ch.xtw[i][t]; };
    // Shallower than the first row: row 1 is scaled by (depth/e)^(5/3), so both values reach zero
    // at depth 0.
    if (depth < e) {
        const double f = std::pow(depth / e, 5.0 / 3.0);
        *area = ch.xarea[1][t] * f;
        *perimeter = P(1) * f;
    } else if (depth > N * e) {
        // Above the table: values are extended linearly with the slope of the last two rows.
        const double f = (depth - N * e) / e;
        *area = ch.xarea[N][t] + (ch.xarea[N][t] - ch.xarea[N - 1][t]) * f;
        *perimeter = P(N) + (P(N) - P(N - 1)) * f;
    } else {
        // The clamp keeps i + 1 inside the table at depth = N·e, where i = N−1 and f = 1 give row
        // N exactly. For example, e = 0.5 and depth = 1.2 give i = 2 and f = 0.4.
        const int i = std::min(static_cast<int>(depth / e), N - 1);
        const double f = (depth - i * e) / e;
        *area = ch.xarea[i][t] + (ch.xarea[i + 1][t] - ch.xarea[i][t]) * f;
        *perimeter = P(i) + (P(i + 1) - P(i)) * f;
    }
    return *perimeter;
}

// Bed elevation of a trapezoid node from its total sand volume. The node starts with a layer
// max_eros deep over the bottom width. A total below that layer lowers the bed, at most to org_bel
// − max_eros. A total above it raises the bed by the depth that holds the surplus on the side
// slopes.
double sand_bed_elevation(double org_bel, double sand, double porosity, double max_eros,
                          double bottom, double side_slope, double dx) {
    // Solid volume of the starting layer, i.e. bulk volume times (1 − porosity). A max_eros of 0
    // makes it 0, so any sand counts as a gain.
    const double start = (1.0 - porosity) * dx * max_eros * bottom;
    const double gained = sand - start;
    if (std::fabs(gained) <= kTiny * std::max(1.0, start)) return org_bel;
    if (gained < 0.0) {
        // A loss empties the starting layer from the top, never below its bottom.
        const double share = start > kTiny ? std::min(1.0, -gained / start) : 0.0;
        return org_bel - share * max_eros;
    }
    // Bulk cross-section of the surplus. The rise r solves z r² + b r = A; for example, b = 2, z =
    // 1 and A = 3 give (√16 − 2)/2 = 1. With neither slope nor bottom width, the bed stays at
    // org_bel.
    const double A = gained / dx / (1.0 - porosity);
    double rise = 0.0;
    if (side_slope > kTiny)
        rise = (std::sqrt(bottom * bottom + 4.0 * side_slope * A) - bottom) / (2.0 * side_slope);
    else if (bottom > kTiny)
        rise = A / bottom;
    return org_bel + rise;
}

namespace {

// The network as the sand step reads it.
struct sand_net {
    const channel_state& ch;
    quality_state& qs; // the sediment arrays
    const int links, nd, ns;
    double dt;
    int nx(int l) const {
        // A last link that is a lake or a structure has one node for the sediment steps.
        return l == links && is_lake_or_structure(ch.ltype[l]) ? 1 : ch.nx[l];
    }
    bool stream(int l) const { return is_not_structure_lake_or_flooded(ch.ltype[l]); }
    bool wet(int j, int l) const { return ch.chan_depth[j][l] >= kTiny; }
    double surface(int j, int l) const { return ch.chan_depth[j][l] + ch.bel[j][l]; }
    bool outlet(int j, int l) const { return l == links && j == nx(l); }
    double* qsmax(int j, int l) const { return qs.qsmax[j + nd * l]; }
};

// Section and slope of node j of stream link l; false when the node has no water.
double node_capacity(const main_var_struct* var, const sand_net& n, const sand_grain& g, int j,
                     int l, double& slope) {
    const channel_state& ch = n.ch;
    const double h = ch.chan_depth[j][l];
    const double q = ch.qp[j][l];
    // The capacity carries the flow's sign, so route_node moves sand downstream for positive
    // values and upstream for negative ones. A breakpoint link's section comes from its table;
    // other links use a trapezoid of bottom b and side slope z.
    const double sign = q < -kTiny ? -1.0 : 1.0;
    double A = 0.0, P = 0.0;
    if (is_breakpoint(ch.ltype[l])) {
        area_perim(var, j, l, h, &A, &P);
    } else {
        const double b = ch.bottom[j][ch.ldex[l]], z = ch.sslope[j][ch.ldex[l]];
        A = z * h * h + b * h;
        P = b + 2.0 * h * std::sqrt(z * z + 1.0);
    }
    const double V = A > 0.0 ? q / A : 0.0;
    const double R = P > kTiny ? A / P : 0.0;
    const int N = n.nx(l), d = ch.dslink[l];
    // Slope rules: to the next node, the water-surface slope; at the outlet, the bed slope to the
    // node above; toward a lake, surface minus lake level over twice the spacing; toward a stream,
    // surface minus its first node's surface over the mean spacing. Where no branch applies, slope
    // keeps the value the caller passed in.
    if (j < N) {
        slope = std::fabs(n.surface(j, l) - n.surface(j + 1, l)) / ch.chan_dx[l];
    } else if (n.outlet(j, l)) {
        if (j > 1) slope = std::fabs(ch.bel[j - 1][l] - ch.bel[j][l]) / ch.chan_dx[l];
    } else if (d > 0 && is_lake_or_flooded(ch.ltype[d])) {
        slope = std::fabs(n.surface(j, l) - ch.lake_elev[ch.lake2link[d]]) / (2.0 * ch.chan_dx[l]);
    } else if (d > 0 && is_stream(ch.ltype[d])) {
        slope =
            std::fabs(n.surface(j, l) - n.surface(1, d)) / (0.5 * (ch.chan_dx[l] + ch.chan_dx[d]));
    }
    const double ppm = sand_concentration(g, V, R, slope);
    const double cap = sand_capacity(std::fabs(q), ppm) * sign;
    if (std::isnan(cap)) std::fputs(quality_msg::kBedLoadNaN, stdout);
    return cap;
}

// Moves up to v (m3) from `src` to `dst` (null: out of the network), class by class from the
// delivered sand to the bed material; records the rates in `rate`. Returns what moved.
void move_sand(const sand_net& n, double* src, double* dst, double v, double sign, double* rate,
               double* out_rate) {
    const int wash = n.qs.num_wash_classes;
    // v is spent class by class in index order: each class gives what it holds, up to what is
    // left. Later classes therefore move only after earlier ones run out, and a negative or empty
    // class moves nothing. The rate of class k goes to slot num_wash_classes + k.
    for (int k = 1; k <= n.ns + 1; ++k) {
        const double m = std::max(0.0, std::min(v, src[k]));
        src[k] -= m;
        v -= m;
        if (dst != nullptr) dst[k] += m;
        rate[wash + k] = sign * m / n.dt;
        if (out_rate != nullptr) out_rate[k] = m / n.dt;
    }
}

void zero_rates(const sand_net& n, double* rate) {
    for (int k = 1; k <= n.ns + 1; ++k)
        rate[n.qs.num_wash_classes + k] = 0.0;
}

// Receiver of sand passed downstream from the last node of link l (not the outlet): a lake's
// deposit, or the first node of the downstream link (through a structure to the link below).
void pass_downstream(const sand_net& n, int l, double* src, double v, double* rate) {
    const channel_state& ch = n.ch;
    quality_state& qs = n.qs;
    const int d = ch.dslink[l];
    // Sand entering a lake joins that lake's deposit volumes.
    if (is_lake_or_flooded(ch.ltype[d])) {
        move_sand(n, src, qs.lake_depo_vol[ch.lake2link[d]], v, 1.0, rate, nullptr);
        return;
    }
    double* first = qs.ch_sand_vol[1][d];
    move_sand(n, src, first, v, 1.0, rate, nullptr);
    if (!is_structure(ch.ltype[d])) return;
    // A structure holds no bed: what reaches it goes on to the link below, a lake's deposit,
    // or out of the network when the structure is the last link.
    const int below = ch.dslink[d];
    double* to = nullptr;
    if (below > 0)
        to = is_lake_or_flooded(ch.ltype[below]) ? qs.lake_depo_vol[ch.lake2link[below]]
                                                 : qs.ch_sand_vol[1][below];
    // Everything held in the structure's node is forwarded, not just what this call moved, and the
    // node ends empty, including its total in slot 0. Sand leaving the network is counted as a
    // rate over the step.
    for (int k = 1; k <= n.ns + 1; ++k) {
        if (to != nullptr)
            to[k] += first[k];
        else
            qs.qs_out_chan_sand[k] += first[k] / n.dt;
        first[k] = 0.0;
    }
    first[0] = 0.0;
}

// Source of sand drawn upstream into the last node of link l; null when none can give.
double* upstream_source(const sand_net& n, int l) {
    const channel_state& ch = n.ch;
    quality_state& qs = n.qs;
    const int d = ch.dslink[l];
    // Reverse flow draws from the first node of the link below only when that link is not a lake
    // and its first node is wet. Behind a structure it draws from the link below the structure
    // instead, unless that link is a lake, is dry, or is the single outlet node.
    if (d <= 0 || is_lake_or_flooded(ch.ltype[d]) || !n.wet(1, d)) return nullptr;
    if (!is_structure(ch.ltype[d])) return qs.ch_sand_vol[1][d];
    const int below = ch.dslink[d];
    if (below <= 0 || is_lake_or_flooded(ch.ltype[below]) || n.outlet(1, below) || !n.wet(1, below))
        return nullptr;
    return qs.ch_sand_vol[1][below];
}

void route_node(const sand_net& n, int j, int l, double c) {
    quality_state& qs = n.qs;
    double* rate = n.qsmax(j, l);
    // c is a capacity in m3/s, so v is the most sand volume this node can move in the step.
    const double v = std::fabs(c) * n.dt;
    const int N = n.nx(l);
    if (!(std::fabs(c) > kTiny)) {
        zero_rates(n, rate);
    } else if (c > 0.0) {
        if (!n.wet(j, l)) {
            zero_rates(n, rate);
        } else if (j < N) {
            move_sand(n, qs.ch_sand_vol[j][l], qs.ch_sand_vol[j + 1][l], v, 1.0, rate, nullptr);
        } else if (n.outlet(j, l)) {
            move_sand(n, qs.ch_sand_vol[j][l], nullptr, v, 1.0, rate, qs.qs_out_chan_sand);
        } else {
            pass_downstream(n, l, qs.ch_sand_vol[j][l], v, rate);
        }
    } else if (j < N) {
        if (n.wet(j + 1, l))
            move_sand(n, qs.ch_sand_vol[j + 1][l], qs.ch_sand_vol[j][l], v, -1.0, rate, nullptr);
        else
            zero_rates(n, rate);
    } else {
        // Reverse flow at the last node: the outlet has nothing downstream to draw from.
        double* src = n.outlet(j, l) ? nullptr : upstream_source(n, l);
        if (src != nullptr)
            move_sand(n, src, qs.ch_sand_vol[j][l], v, -1.0, rate, nullptr);
        else
            zero_rates(n, rate);
    }
}

} // namespace

void chan_sedxport(main_var_struct* var, double step) {
    const channel_state& ch = *chan_view(var);
    quality_state& qs = *var->quality;
    sand_net n{ch, qs, ch.links, ch.node_dim, qs.num_sand_classes, step};
    const int wash = qs.num_wash_classes, ns = qs.num_sand_classes;
    // Maps sand class k to its column in the lateral-sediment array, found at
    // order[num_wash_classes + k].
    const int* order = var->quality->ov_sed->sed_class;
    const sand_grain g =
        sand_grain_of(var->quality->sand_size, input_view(var)->sed_flags.kin_viscosity);
    for (int k = 0; k <= ns + 1; ++k)
        qs.qs_out_chan_sand[k] = 0.0;

    // Capacities first, from the flow as routing left it; the moves below then change beds only.
    double slope = 0.0;
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l)) continue;
        for (int j = 1; j <= n.nx(l); ++j) {
            // Sand the cell gave up joins the bed even where the node is dry.
            for (int k = 1; k <= ns; ++k) {
                const double add = qs.qlat_sed[j][l][order[wash + k]];
                qs.ch_sand_vol[j][l][k] += add;
                qs.totalsand[k] += add;
            }
            double& cap = qs.qspot[j + n.nd * l];
            cap = n.wet(j, l) ? node_capacity(var, n, g, j, l, slope) : 0.0;
        }
    }

    // Only erodible links route, in ascending link and node order, and each move reads the current
    // beds. Sand moved forward into node j+1 can therefore move again from it in the same step,
    // while sand drawn back upstream does not.
    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l) || !is_erodible(ch.ltype[l])) continue;
        for (int j = 1; j <= n.nx(l); ++j)
            route_node(n, j, l, qs.qspot[j + n.nd * l]);
    }

    for (int l = 1; l <= n.links; ++l) {
        if (!n.stream(l) || !is_erodible(ch.ltype[l])) continue;
        const bool trap = is_erodible_trapezoid(ch.ltype[l]);
        for (int j = 1; j <= n.nx(l); ++j) {
            double* s = qs.ch_sand_vol[j][l];
            s[0] = 0.0;
            // Slot 0 holds the node's total over all classes, class ns+1 included; the bed
            // elevation below is computed from it.
            for (int k = 1; k <= ns + 1; ++k)
                s[0] += s[k];
            if (!trap) continue;
            const int c = ch.ldex[l];
            chan_new_bel_set(
                var, j, l,
                sand_bed_elevation(var->quality->org_bel[j][l], s[0], qs.sed_porosity,
                                   ch.max_eros != nullptr ? ch.max_eros[j][l] : 0.0,
                                   ch.bottom[j][c], ch.sslope[j][c], ch.chan_dx[l]));
        }
    }
}
