/*
 * Converts each stream-link node of the channel either from flow area to depth or from
 * water-surface level to area, for three section kinds: single trapezoids, compound trapezoids
 * with a second side slope above bankfull depth, and breakpoint tables. ex_section chooses a pair
 * of node functions by link type and runs the chosen one over every node of the link. All node
 * functions share one section_arrays bundle holding the channel's arrays plus the caller's area
 * array. The *_props helpers compute a section at a given depth without writing anything, so
 * section_conveyance reuses them. A node function returns false after raising a stop, and that
 * ends the sweep.
 */
#include "channel/hydraulics.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// Areas and depths down to this much below zero are rounding of a dry node.
constexpr double kNegTol = 0.0001;

// The arrays of one ex_section call.
struct section_arrays {
    // Bottom width, both side slopes and bankfull depth are indexed [node][ldex[link]]; yp, bel,
    // area, conv, dconv, topw, chan_depth and table_num are indexed [node][link]; the breakpoint
    // columns are indexed [level][table].
    double** bottom;
    double** sslope;
    double** sslope2;
    // One value per link, used as 1/n in Manning's conveyance K = strick * A * (A/P)^(2/3).
    double* strick;
    double** yp;
    double** bel;
    double** area;
    double** conv;
    double** dconv;
    double** topw;
    int* ldex;
    double** bankfull_dep;
    double** xarea;
    double** xtw;
    double** xk;
    int* numhts;
    double* ht_spc;
    int num_xsec_tables;
    int** table_num;
    double** chan_depth;
    // Set by any node whose area or depth lies above its breakpoint table; ex_section copies it to
    // the channel once the sweep is over.
    bool exceeded = false;
};

// Raises a stop with the message and two node numbers and returns false, so a node function can
// report and return in one statement; ex_section stops at the first false.
bool stop_with(const char* format, int a, int b) {
    raise_error(ERR_STOP, format, a, b);
    return false;
}

// Depth of a trapezoid of bottom b and side slope z holding area a; a rectangle when z is 0.
double trapezoid_depth(double a, double b, double z) {
    // A rectangle of zero or negative width gets depth 0 rather than a division by that width.
    if (z == 0.0) return b > 0.0 ? a / b : 0.0;
    // Positive root of z y^2 + b y - a = 0; e.g. b = 2, z = 1, a = 3 gives (sqrt(16) - 2) / 2 = 1,
    // and (1 + 2) * 1 = 3 checks back.
    return (std::sqrt(4.0 * z * a + b * b) - b) / (2.0 * z);
}

// Area to depth for a trapezoid node: depth from the area, then water-surface level, then Manning
// conveyance with wetted perimeter b + 2y sqrt(z^2 + 1).
bool trapezoid_area_to_depth(section_arrays& s, int k, int l) {
    const int c = s.ldex[l];
    const double b = s.bottom[k][c], z = s.sslope[k][c];
    double a = s.area[k][l];
    // An area between -kNegTol and 0 is rounding: it is clamped to 0 and written back so later
    // readers of the area see a dry node; anything lower stops the run.
    if (a < 0.0) {
        if (a <= -kNegTol) return stop_with(channel_msg::kExTrapNegArea, k, l);
        a = 0.0;
        s.area[k][l] = 0.0;
    }
    double y = 0.0;
    if (a != 0.0) {
        y = trapezoid_depth(a, b, z);
        // The same rounding clamp, applied to the depth.
        if (y > -kNegTol && y < 0.0) y = 0.0;
    }
    s.chan_depth[k][l] = y;
    s.yp[k][l] = s.bel[k][l] + y;
    double conv = 0.0;
    // A dry node has no wetted perimeter to divide by, so its conveyance stays 0.
    if (y > 0.0) {
        const double p = b + 2.0 * y * std::sqrt(z * z + 1.0);
        conv = s.strick[l] * a * std::pow(a / p, 2.0 / 3.0);
    }
    s.conv[k][l] = conv;
    return true;
}

// Area, top width, conveyance and dK/dy of a section at a depth above its bed.
struct section_props {
    double area = 0.0, topw = 0.0, conv = 0.0, dconv = 0.0;
};

// A trapezoid of bottom b, side slope z and 1/n `strick` at depth y > 0.
section_props trapezoid_props(double b, double z, double strick, double y) {
    const double root = std::sqrt(z * z + 1.0);
    const double t = 2.0 * y * z + b;
    const double p = b + 2.0 * y * root;
    const double a = (z * y + b) * y;
    const double n = strick;
    section_props r;
    r.topw = t;
    r.area = a;
    r.conv = std::pow(a / p, 0.6666666666666666) * n * a;
    // dK/dy from K = n A^(5/3) P^(-2/3), using dA/dy = top width t and dP/dy = 2 sqrt(z^2 + 1).
    r.dconv =
        n * ((5.0 / 3.0) * std::pow(a, 0.6666666666666666) * std::pow(p, -0.6666666666666666) * t -
             (2.0 / 3.0) * std::pow(a, 1.6666666666666667) * std::pow(p, -1.6666666666666667) *
                 2.0 * root);
    return r;
}

void put_props(section_arrays& s, int k, int l, const section_props& r) {
    s.area[k][l] = r.area;
    s.topw[k][l] = r.topw;
    s.conv[k][l] = r.conv;
    s.dconv[k][l] = r.dconv;
}

// Stage to area for a trapezoid node: depth is level minus bed; at the bed or up to kNegTol below
// it the node is dry and all four outputs are zeroed, and deeper below it stops.
bool trapezoid_stage_to_area(section_arrays& s, int k, int l) {
    const int c = s.ldex[l];
    const double y = s.yp[k][l] - s.bel[k][l];
    if (y < -kNegTol) return stop_with(channel_msg::kExTrapNegDepth, k, l);
    if (y <= 0.0) {
        s.area[k][l] = s.topw[k][l] = s.conv[k][l] = s.dconv[k][l] = 0.0;
        return true;
    }
    put_props(s, k, l, trapezoid_props(s.bottom[k][c], s.sslope[k][c], s.strick[l], y));
    return true;
}

// The node's table, or 0 after its error.
int node_table(const section_arrays& s, int k, int l, bool stage_mode) {
    // Valid tables run 1..num_xsec_tables, so 0 is free to mean "no table" and doubles as this
    // function's failure value; the out-of-range message differs by mode.
    const int t = s.table_num[k][l];
    if (t == 0) {
        raise_error(ERR_STOP, err_outlet::error_stream, channel_msg::kExBpNoTable, k, l);
        return 0;
    }
    if (t > s.num_xsec_tables || t < 0) {
        if (stage_mode)
            raise_error(ERR_STOP, err_outlet::error_stream, channel_msg::kExBpTableMax2, k, l);
        else
            raise_error(ERR_STOP, err_outlet::error_stream, "%s", channel_msg::kExBpTableMax);
        return 0;
    }
    return t;
}

// Area to depth for a breakpoint node; table level i lies at depth i * ht_spc[t].
bool breakpoint_area_to_depth(section_arrays& s, int k, int l) {
    const double a = s.area[k][l];
    if (a < -kNegTol) return stop_with(channel_msg::kExBpNegArea, k, l);
    // The table is checked after the negative-area test but before the dry test, so a missing
    // table stops the run even for a dry node.
    const int t = node_table(s, k, l, false);
    if (t == 0) return false;
    if (a <= 0.0) {
        s.yp[k][l] = s.bel[k][l];
        s.conv[k][l] = 0.0;
        s.chan_depth[k][l] = 0.0;
        return true;
    }
    const double sp = s.ht_spc[t];
    const int n = s.numhts[t];
    auto A = [&](int i) { return s.xarea[i][t]; };
    auto K = [&](int i) { return s.xk[i][t]; };
    double y = 0.0, conv = 0.0;
    // Below the first level the area is taken to grow as depth to the 5/3, so depth is sp (a /
    // A1)^0.6 and conveyance follows the same power of depth.
    if (a < A(1)) {
        y = sp * std::pow(a / A(1), 0.6);
        conv = K(1) / std::pow(sp, 5.0 / 3.0) * std::pow(y, 5.0 / 3.0);
    } else if (a <= A(n)) {
        // lo defaults to n - 1 so an area exactly at A(n) interpolates on the top segment; the
        // last bracketing segment wins.
        int lo = n - 1;
        for (int i = 1; i <= n - 1; ++i)
            if (A(i) <= a && a < A(i + 1)) lo = i;
        // E.g. sp = 0.5, A(1) = 1, A(2) = 3, a = 2: lo = 1, y = 0.5 + 1 / (2 / 0.5) = 0.75.
        y = lo * sp + (a - A(lo)) / ((A(lo + 1) - A(lo)) / sp);
        conv = K(lo) + (y - lo * sp) * (K(lo + 1) - K(lo)) / sp;
    } else {
        // Above the table, depth and conveyance continue the slope of the last two levels, and the
        // node is flagged.
        y = n * sp + (a - A(n)) * sp / (A(n) - A(n - 1));
        conv = K(n) + (K(n) - K(n - 1)) * (y - n * sp) / sp;
        s.exceeded = true;
    }
    s.chan_depth[k][l] = y;
    s.yp[k][l] = s.bel[k][l] + y;
    s.conv[k][l] = conv;
    return true;
}

// Breakpoint table t (columns [level][table]) at depth y > 0; a depth above the table is
// extrapolated from its last two levels and sets *above.
section_props breakpoint_props(const double* const* xarea, const double* const* xtw,
                               const double* const* xk, double sp, int n, int t, double y,
                               bool* above) {
    section_props r;
    const double* const* cols[3] = {xarea, xtw, xk};
    double* out[3] = {&r.area, &r.topw, &r.conv};
    // Below the first level, area, top width and conveyance are all level 1's values scaled by (y
    // / sp)^(5/3).
    if (y < sp) {
        const double c = 1.0 / std::pow(sp, 5.0 / 3.0);
        const double y53 = std::pow(y, 5.0 / 3.0);
        for (int j = 0; j < 3; ++j)
            *out[j] = cols[j][1][t] * c * y53;
        r.dconv = xk[1][t] * c * std::pow(y, 2.0 / 3.0);
    } else if (y <= n * sp) {
        // i is the level at or below y; y exactly n * sp gives i = n, clamped so i + 1 stays
        // inside the table. E.g. sp = 0.5, y = 1.2: i = 2, q = 0.2, so each value is level 2's
        // plus 0.4 of the way to level 3.
        int i = static_cast<int>(std::floor(y / sp));
        if (i >= n) i = n - 1;
        const double q = y - i * sp;
        for (int j = 0; j < 3; ++j)
            *out[j] = cols[j][i][t] + q * (cols[j][i + 1][t] - cols[j][i][t]) / sp;
        // dK/dy is the slope of the segment in use, so it is constant within a segment.
        r.dconv = (xk[i + 1][t] - xk[i][t]) / sp;
    } else {
        *above = true;
        const double q = y - n * sp;
        for (int j = 0; j < 3; ++j)
            *out[j] = cols[j][n][t] + (cols[j][n][t] - cols[j][n - 1][t]) * q / sp;
        r.dconv = (xk[n][t] - xk[n - 1][t]) / sp;
    }
    return r;
}

// Stage to area for a breakpoint node: the table is checked before the dry test, and a level up to
// kNegTol below the bed counts as dry.
bool breakpoint_stage_to_area(section_arrays& s, int k, int l) {
    const double y = s.yp[k][l] - s.bel[k][l];
    if (y < -kNegTol) return stop_with(channel_msg::kExBpNegDepth, k, l);
    const int t = node_table(s, k, l, true);
    if (t == 0) return false;
    if (y <= 0.0) {
        s.area[k][l] = s.topw[k][l] = s.conv[k][l] = s.dconv[k][l] = 0.0;
        return true;
    }
    put_props(s, k, l,
              breakpoint_props(s.xarea, s.xtw, s.xk, s.ht_spc[t], s.numhts[t], t, y, &s.exceeded));
    return true;
}

// Area to depth for a compound trapezoid, where any negative area stops. Up to the bankfull area
// abf the lower trapezoid holds the water; the rest fills a trapezoid whose bottom is the bankfull
// top width tbf and whose side slope is z2. E.g. b = 2, z1 = 1, yb = 1: abf = 3, tbf = 4; with z2
// = 2 and a = 9 the upper part holds 6, ya = (sqrt(48 + 16) - 4) / 4 = 1, y = 2.
bool compound_area_to_depth(section_arrays& s, int k, int l) {
    const int c = s.ldex[l];
    const double b = s.bottom[k][c], z1 = s.sslope[k][c], z2 = s.sslope2[k][c];
    const double yb = s.bankfull_dep[k][c];
    const double a = s.area[k][l];
    if (a < 0.0) return stop_with(channel_msg::kExDtNegArea, k, l);
    const double tbf = 2.0 * z1 * yb + b;
    const double abf = (z1 * yb + b) * yb;
    double y = 0.0, p = 0.0;
    if (a <= abf) {
        if (4.0 * z1 * a + b * b < 0.0) return stop_with(channel_msg::kExDtRoot1, l, k);
        y = trapezoid_depth(a, b, z1);
        if (y < 0.0) return stop_with(channel_msg::kExDtDepth2, l, k);
        p = b + 2.0 * y * std::sqrt(z1 * z1 + 1.0);
    } else {
        if (4.0 * z2 * (a - abf) + tbf * tbf < 0.0) return stop_with(channel_msg::kExDtRoot3, l, k);
        const double ya = trapezoid_depth(a - abf, tbf, z2);
        if (ya < 0.0) return stop_with(channel_msg::kExDtYabf, l, k);
        y = yb + ya;
        if (y < 0.0) return stop_with(channel_msg::kExDtDepth4, l, k);
        // The banks up to bankfull and the banks above it both count, the bottom width once.
        p = b + 2.0 * yb * std::sqrt(z1 * z1 + 1.0) + 2.0 * ya * std::sqrt(z2 * z2 + 1.0);
    }
    s.chan_depth[k][l] = y;
    s.yp[k][l] = s.bel[k][l] + y;
    // A dry node (no area, no wetted perimeter) conveys nothing.
    s.conv[k][l] =
        p > 0.0 ? std::pow(a, 1.6666666666666667) * s.strick[l] / std::pow(p, 0.6666666666666666)
                : 0.0;
    return true;
}

// A compound trapezoid (bottom b, side slopes z1 up to bankfull depth yb and z2 above it,
// 1/n `strick`) at depth y >= 0.
section_props compound_props(double b, double z1, double z2, double yb, double strick, double y) {
    const double n = strick;
    const double r1 = std::sqrt(z1 * z1 + 1.0);
    double t = 0.0, p = 0.0, a = 0.0, dk = 0.0;
    if (y <= yb) {
        t = 2.0 * y * z1 + b;
        p = b + 2.0 * y * r1;
        a = (z1 * y + b) * y;
        if (p > 0.0) {
            const double r = a / p;
            dk = (std::pow(r, 0.6666667) * (2.0 * z1 * y + b) * 1.66667 -
                  std::pow(r, 1.6666667) * r1 * 1.33333) *
                 n;
        }
    } else {
        const double ya = y - yb;
        const double r2 = std::sqrt(z2 * z2 + 1.0);
        t = 2.0 * z2 * ya + b + 2.0 * yb * z1;
        p = 2.0 * ya * r2 + 2.0 * yb * r1 + b;
        // Bankfull area plus the mean of the bankfull top width and t, times the depth above
        // bankfull.
        a = (2.0 * yb * z1 + b + t) * ya * 0.5 + (z1 * yb + b) * yb;
        const double r = a / p;
        dk = n * 1.6666666666666667 * std::pow(r, 0.6666667) * (2.0 * z2 * ya + b + 2.0 * yb * z1) -
             r2 * std::pow(r, 1.6666667) * n * 1.3333333333333333;
    }
    section_props out;
    out.topw = t;
    out.area = a;
    out.dconv = dk;
    // A zero wetted perimeter (no depth and no bottom width) gives no conveyance.
    out.conv = p > 0.0 ? std::pow(a, 1.666667) * n / std::pow(p, 0.666667) : 0.0;
    return out;
}

// Any level below the bed stops the run; a level at the bed goes through compound_props and gives
// zero area and conveyance with top width b.
bool compound_stage_to_area(section_arrays& s, int k, int l) {
    const int c = s.ldex[l];
    const double y = s.yp[k][l] - s.bel[k][l];
    if (y < 0.0) return stop_with(channel_msg::kExDtNegDepth, k, l);
    put_props(s, k, l,
              compound_props(s.bottom[k][c], s.sslope[k][c], s.sslope2[k][c], s.bankfull_dep[k][c],
                             s.strick[l], y));
    return true;
}

} // namespace

void ex_section(channel_state& chan, int mode, double** area) {
    if (mode != EX_AREA_TO_DEPTH && mode != EX_STAGE_TO_AREA) return;
    section_arrays s{chan.bottom,    chan.sslope,    chan.sslope2,
                     chan.strick,    chan.yp,        chan.bel,
                     area,           chan.conv,      chan.dconv,
                     chan.topw,      chan.ldex,      chan.bankfull_dep,
                     chan.xarea,     chan.xtw,       chan.xk,
                     chan.numhts,    chan.ht_spc,    chan.num_xsec_tables,
                     chan.table_num, chan.chan_depth};
    const int links = chan.links;
    const int* nx = chan.nx;
    const int* ltype = chan.ltype;
    const bool to_depth = mode == EX_AREA_TO_DEPTH;
    bool ok = true;
    // Link types that are none of the three section kinds get no node function and are skipped.
    for (int l = 1; l <= links && ok; ++l) {
        const int w = ltype[l];
        bool (*node_fn)(section_arrays&, int, int) = nullptr;
        if (is_trapezoid(w))
            node_fn = to_depth ? trapezoid_area_to_depth : trapezoid_stage_to_area;
        else if (is_breakpoint(w))
            node_fn = to_depth ? breakpoint_area_to_depth : breakpoint_stage_to_area;
        else if (is_double_trap(w))
            node_fn = to_depth ? compound_area_to_depth : compound_stage_to_area;
        else
            continue;
        for (int k = 1; k <= nx[l] && ok; ++k)
            ok = node_fn(s, k, l);
    }
    // Copied even when the sweep stopped on an error.
    if (s.exceeded) chan.xsec_table_exceeded = 1;
}

void ex_section_all(main_var_struct* var, int mode) {
    ex_section_on(var, mode, var->chan->area);
}

void ex_section_on(main_var_struct* var, int mode, double** area) {
    ex_section(*var->chan, mode, area);
}

double section_conveyance(const channel_state& chan, int node, int link, double depth) {
    // Written as !(depth > 0) so a NaN depth also gives 0.
    if (!(depth > 0.0)) return 0.0;
    const int w = chan.ltype[link];
    const int c = chan.ldex[link];
    if (is_trapezoid(w))
        return trapezoid_props(chan.bottom[node][c], chan.sslope[node][c], chan.strick[link], depth)
            .conv;
    if (is_breakpoint(w)) {
        // An invalid table number gives 0 quietly instead of raising the stop that ex_section
        // would.
        const int t = chan.table_num[node][link];
        if (t < 1 || t > chan.num_xsec_tables) return 0.0;
        // The node's own level decides the table warning, not a level asked about.
        bool above = false;
        return breakpoint_props(chan.xarea, chan.xtw, chan.xk, chan.ht_spc[t], chan.numhts[t], t,
                                depth, &above)
            .conv;
    }
    if (is_double_trap(w))
        return compound_props(chan.bottom[node][c], chan.sslope[node][c], chan.sslope2[node][c],
                              chan.bankfull_dep[node][c], chan.strick[link], depth)
            .conv;
    return 0.0;
}
