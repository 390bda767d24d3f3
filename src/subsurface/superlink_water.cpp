// The water the network holds over a sub-step: the limit on what a node or superjunction
// gives, the end pipes' halves, the store of the flows into the water and the depths and heads
// found from it, and the volumes; see superlink_internal.h.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "subsurface/inlets.h"
#include "subsurface/sewer_network.h"
#include "subsurface/superlink_internal.h"
#include "subsurface/superlink_solver.h"

using namespace superlink_detail;

namespace {

// The bisection behind depths and heads: the smallest y above `base` at which a volume, 0 at
// `base`, reaches the water, to 1e-13 m; below(y) says whether the volume at y falls short of
// the water. `base` when no depth below the 64th doubling of 0.01 m holds it.
template <class Below> double bisect_depth(Below below, double base) {
    double lo = base, hi = base + 0.01;
    int k = 0;
    for (; k < 64 && below(hi); ++k) {
        lo = hi;
        hi = base + 2.0 * (hi - base);
    }
    if (k == 64) return base;
    for (int i = 0; i < 200 && hi - lo > 1e-13 * (1.0 + std::fabs(hi)); ++i) {
        const double mid = 0.5 * (lo + hi);
        // Either way without a jump: the side a depth falls on cannot be foretold.
        const bool short_of = below(mid);
        lo = short_of ? mid : lo;
        hi = short_of ? hi : mid;
    }
    return 0.5 * (lo + hi);
}

// The bisection's answer, found with a few volumes instead of some fifty. Newton's method on
// the volume puts a narrow window around the depth; the bisection then compares with the
// volume only inside it, and outside it takes the answer the volume would give: the volume
// rises with depth on each piece between the crowns of its circular pipes (where the full
// section's rounded pi drops it a little), and a margin far above its rounding error on both
// sides of the window, checked on the volumes at the window's edges and at the crowns beside
// them, makes each answer taken the one the volume gives. The depth is therefore the
// bisection's, bit for bit. `Volume` gives the volume at y exactly as the bisection would
// (value), with its slope (eval); a size of its terms up to a depth (scale, never falling as
// the depth rises), whose 2e-14 (90 units of round-off) is the margin for the volumes up to
// that depth: a section's area is off by at most about one unit of round-off of the square of
// its diameter (measured against quadruple precision; some four by the error bounds of its
// operations), a circle's below its crown by at most about two of D^2 sqrt(y / D) (the terms
// of its segment's area are of the size of r^2 theta, and theta is below pi sqrt(y / D)), the
// volume's sum by a few more; whether it rises at all (an arch's fitted area does not near its
// invert); and its crowns with what the volume drops by there at most (each_crown, true when
// its test holds at every one). Each side of the window takes the margin of the depths it
// decides: below it, those under the answer; above it, those up to the shallowest depth
// Newton met above the answer when that depth's volume clears the water by the margin up to
// the cap (it then decides the depths beyond it), else those up to the cap. A near-dry pipe,
// whose water is a minute fraction of its full section's round-off, thus has its depth
// without evaluating the bisection's depths above it.
struct depth_window {
    double lo = -HUGE_VAL; // the volume falls short of the water at and below this
    double hi = HUGE_VAL;  // and reaches it at and above this, up to `cap`
    double cap = -HUGE_VAL;
};

template <class Volume>
bool find_window(const Volume& vol, double base, double water, double guess, depth_window* w) {
    double y = guess > base && guess < base + 1e6 ? guess : base + 0.01;
    double lo = base, hi = HUGE_VAL; // the bracket the volumes have shown
    double v = 0.0, slope = 0.0, v_hi = 0.0;
    bool found = false;
    for (int it = 0; it < 60 && !found; ++it) {
        vol.eval(y, &v, &slope);
        if (v < water) {
            lo = y;
        } else {
            hi = y;
            v_hi = v;
        }
        const double step = (water - v) / slope;
        // A step this short leaves the next depth within round-off of the answer (Newton
        // squares the error): the window goes there, and its edges check it.
        if (std::fabs(step) <= 1e-8 && y + step > base) {
            y += step;
            found = true;
            break;
        }
        double next = y + step;
        if (!(next > lo && next < hi))
            next = hi < HUGE_VAL ? 0.5 * (lo + hi) : base + 2.0 * (y - base) + 0.01;
        y = next;
    }
    if (!found || !(slope > 0.0)) return false;
    // The bisection asks for no depth beyond twice the one it finds (its doubling stops there).
    w->cap = base + 2.0 * (y - base) + 0.02;
    // A crown within a hair of a window's edge counts on either side of it.
    const double hair = 1e-9 * (1.0 + std::fabs(y));
    const double margin_cap = 2e-14 * vol.scale(w->cap);
    const double margin_lo = 2e-14 * vol.scale(y);
    double margin_hi = margin_cap;
    if (hi < w->cap && v_hi > water + margin_cap &&
        vol.each_crown([&](double at, double drop) {
            return !(at >= hi - hair && at <= w->cap + hair) ||
                   vol.value(std::max(at, hi)) - drop > water + margin_cap;
        }))
        margin_hi = 2e-14 * vol.scale(hi);
    const double least = 1e-16 * (1.0 + std::fabs(y));
    const double half_lo = std::max(2.0 * margin_lo / slope, least);
    const double half_hi = std::max(2.0 * margin_hi / slope, least);
    // An edge past the base or the cap stays past it in every wider window: that side is done.
    bool low = false, high = false, low_open = true, high_open = true;
    for (double grow = 1.0;; grow *= 16.0) {
        const bool try_low = !low && low_open && half_lo * grow < 1.0;
        const bool try_high = !high && high_open && half_hi * grow < 1.0;
        if (!try_low && !try_high) break;
        if (try_low) {
            const double yl = y - half_lo * grow;
            low_open = yl > base;
            low = low_open && vol.value(yl) < water - margin_lo &&
                  vol.each_crown([&](double at, double drop) {
                      return !(at <= yl + hair) ||
                             vol.value(std::min(at, yl)) + drop < water - margin_lo;
                  });
            if (low) w->lo = yl;
        }
        if (try_high) {
            const double yh = y + half_hi * grow;
            high_open = yh < w->cap;
            high = high_open && vol.value(yh) > water + margin_hi &&
                   vol.each_crown([&](double at, double drop) {
                       return !(at >= yh - hair && at <= w->cap + hair) ||
                              vol.value(std::max(at, yh)) - drop > water + margin_hi;
                   });
            if (high) w->hi = yh;
        }
    }
    return low || high;
}

template <class Volume>
double depth_of(const Volume& vol, double base, double water, double guess) {
    if (!(water > 0.0)) return base;
    auto below = [&](double y) { return vol.value(y) < water; };
    depth_window w;
    if (!vol.rises() || !find_window(vol, base, water, guess, &w)) return bisect_depth(below, base);
    return bisect_depth(
        [&](double y) {
            const bool low = y <= w.lo;
            const bool known = low || (y >= w.hi && y <= w.cap);
            return known ? low : below(y);
        },
        base);
}

// What the full circle's rounded pi (kPi in the section routine, 3.1415926) leaves out of the
// section's area at the crown, per square of the diameter, with room to spare.
constexpr double kCrownDrop = 0.25 * 6e-8;

// Size of a pipe's section terms up to depth y (m), for the rounding bound: a circle below its
// crown takes its segment's share, twice the bound measured (0 where the pipe is dry).
double section_size(const sewer_network& net, int p, int l, double y) {
    const double Dm = net.diameter[p][l];
    const double size =
        0.5 * net.dxc[p][l] * std::max(Dm, std::fabs(net.width[p][l])) * (Dm + std::fabs(y));
    if (net.sec_type[p][l] != 1 || !(y < Dm) || !(Dm > 0.0)) return size;
    return y > 0.0 ? size * std::min(1.0, 2.0 * std::sqrt(y / Dm)) : 0.0;
}

// The water of interior node n of superlink l at depth y, as superlink_node_volume gives it
// (two like pipes share one section).
struct node_volume_of {
    const sewer_network& net;
    int n, l;
    bool like;
    node_volume_of(const sewer_network& nt, int node, int link)
        : net(nt), n(node), l(link), like(nt.diameter[node - 1][link] == nt.diameter[node][link] &&
                                          nt.width[node - 1][link] == nt.width[node][link] &&
                                          nt.sec_type[node - 1][link] == nt.sec_type[node][link]) {}
    void eval(double y, double* v, double* slope) const {
        double up = 0.0, down = 0.0, top_up = 0.0, top_down = 0.0;
        slot_section(net, n - 1, l, y, &up, &top_up);
        if (like) {
            down = up;
            top_down = top_up;
        } else {
            slot_section(net, n, l, y, &down, &top_down);
        }
        *v = net.As[n][l] * std::max(y, 0.0) + 0.5 * net.dxc[n - 1][l] * up +
             0.5 * net.dxc[n][l] * down;
        *slope = (y > 0.0 ? net.As[n][l] : 0.0) + 0.5 * net.dxc[n - 1][l] * top_up +
                 0.5 * net.dxc[n][l] * top_down;
    }
    double value(double y) const {
        double v = 0.0, slope = 0.0;
        eval(y, &v, &slope);
        return v;
    }
    double scale(double y) const {
        return std::fabs(net.As[n][l] * y) + section_size(net, n - 1, l, y) +
               section_size(net, n, l, y);
    }
    bool rises() const { return net.sec_type[n - 1][l] != 2 && net.sec_type[n][l] != 2; }
    template <class Test> bool each_crown(Test test) const {
        for (const int p : {n - 1, n}) {
            if (net.sec_type[p][l] != 1) continue;
            const double Dm = net.diameter[p][l];
            if (!test(Dm, 0.5 * net.dxc[p][l] * Dm * Dm * kCrownDrop)) return false;
        }
        return true;
    }
};

// Whether the outer half of superlink l's end pipe (upstream or downstream) holds its own
// water over this sub-step: at a boundary superjunction, or where the end falls freely.
bool owns_half(const superlink_solver& s, const sewer_network& net, int l, bool upstream) {
    return net.bound[upstream ? net.us_junc[l] : net.ds_junc[l]] != 0 ||
           (upstream ? s.us_gam[l] : s.ds_gam[l]) == 0.0;
}

// The water of non-boundary superjunction j at head H, as superlink_junction_volume gives it.
struct junction_volume_of {
    const superlink_solver& s;
    const sewer_network& net;
    int j;
    const std::vector<std::pair<int, int>>& ends;
    junction_volume_of(const superlink_solver& sv, const sewer_network& nt, int junction)
        : s(sv), net(nt), j(junction), ends(sv.junc_ends[static_cast<size_t>(junction)]) {}
    static int pipe(const sewer_network& net, const std::pair<int, int>& e) {
        return e.second == 1 ? 1 : net.superlink_cnodes[e.first];
    }
    static double invert(const sewer_network& net, const std::pair<int, int>& e) {
        return e.second == 1 ? net.us_Zinv[e.first] : net.ds_Zinv[e.first];
    }
    void eval(double H, double* v, double* slope) const {
        *v = net.As_sjunc[j] * std::max(H - net.junc_bottom[j], 0.0);
        *slope = H > net.junc_bottom[j] ? net.As_sjunc[j] : 0.0;
        double area = 0.0, top = 0.0;
        const std::pair<int, int>* last = nullptr;
        for (const std::pair<int, int>& e : ends) {
            if (!junction_holds(s, e)) continue;
            const int p = pipe(net, e), l = e.first;
            // Ends of like pipes at one invert (the branches of a tree) share their section.
            if (last == nullptr || !like_end(*last, e))
                slot_section(net, p, l, H - invert(net, e), &area, &top);
            last = &e;
            *v += 0.5 * net.dxc[p][l] * area;
            *slope += 0.5 * net.dxc[p][l] * top;
        }
    }
    bool like_end(const std::pair<int, int>& a, const std::pair<int, int>& b) const {
        const int pa = pipe(net, a), pb = pipe(net, b);
        return invert(net, a) == invert(net, b) &&
               net.diameter[pa][a.first] == net.diameter[pb][b.first] &&
               net.width[pa][a.first] == net.width[pb][b.first] &&
               net.sec_type[pa][a.first] == net.sec_type[pb][b.first];
    }
    double value(double H) const {
        double v = 0.0, slope = 0.0;
        eval(H, &v, &slope);
        return v;
    }
    double scale(double H) const {
        double size = std::fabs(net.As_sjunc[j] * (H - net.junc_bottom[j]));
        for (const std::pair<int, int>& e : ends)
            if (junction_holds(s, e))
                size += section_size(net, pipe(net, e), e.first, H - invert(net, e));
        return size;
    }
    bool rises() const {
        for (const std::pair<int, int>& e : ends)
            if (junction_holds(s, e) && net.sec_type[pipe(net, e)][e.first] == 2) return false;
        return true;
    }
    template <class Test> bool each_crown(Test test) const {
        for (const std::pair<int, int>& e : ends) {
            const int p = pipe(net, e), l = e.first;
            if (!junction_holds(s, e) || net.sec_type[p][l] != 1) continue;
            const double Dm = net.diameter[p][l];
            if (!test(invert(net, e) + Dm, 0.5 * net.dxc[p][l] * Dm * Dm * kCrownDrop))
                return false;
        }
        return true;
    }
};

// The water of the outer half of end pipe p of superlink l at depth y over its end invert.
struct end_half_volume_of {
    const sewer_network& net;
    int p, l;
    void eval(double y, double* v, double* slope) const {
        double area = 0.0, top = 0.0;
        slot_section(net, p, l, y, &area, &top);
        *v = 0.5 * net.dxc[p][l] * area;
        *slope = 0.5 * net.dxc[p][l] * top;
    }
    double value(double y) const {
        double v = 0.0, slope = 0.0;
        eval(y, &v, &slope);
        return v;
    }
    double scale(double y) const { return section_size(net, p, l, y); }
    bool rises() const { return net.sec_type[p][l] != 2; }
    template <class Test> bool each_crown(Test test) const {
        if (net.sec_type[p][l] != 1) return true;
        const double Dm = net.diameter[p][l];
        return test(Dm, 0.5 * net.dxc[p][l] * Dm * Dm * kCrownDrop);
    }
};

// Passes of the outflow limit that count what a unit receives in the same sub-step; a cut
// reaches the units downstream of it one pass later.
constexpr int kLimitPasses = 64;

// The share (0..1) of its outflows a unit can give when it holds `water` m3, gains `gain` m3
// from outside the pipes and receives `in` m3 from its neighbours while giving `out` m3. An
// excess of round-off size is let pass: a cut unit is not cut again for the last bit of its
// division.
double outflow_share(double water, double gain, double in, double out) {
    const double avail = water + gain + in;
    if (!(out > 0.0) || out <= avail + 1e-12 * out) return 1.0;
    return avail > 0.0 ? avail / out : 0.0;
}

// What a freely falling end's half holding `water` (m3) passes on when its pipe brings it
// `from_pipe` (m3) and the end node stands y (m) deep.
double passed_on(const sewer_network& net, int p, int l, double water, double from_pipe, double y) {
    return std::max(water + from_pipe - end_half_volume_of{net, p, l}.value(y), 0.0);
}

} // namespace

void superlink_limit_outflows(superlink_solver& s, sewer_network& net, double dt) {
    // The linearised sub-step may draw a near-dry node or superjunction below empty (its flows
    // come from the depth floor, not from its water). Each flow has one giving unit, the one
    // it leaves: a unit that would give more than it has cuts all its outflows by the same
    // share. Cuts only lower flows, so what a unit receives can only fall: the passes repeat
    // until none cuts; the last one counts no inflow at all, which no later cut can undo.
    double** Q = s.Q;
    for (int pass = 0; pass <= kLimitPasses; ++pass) {
        const double counts_in = pass < kLimitPasses ? 1.0 : 0.0;
        bool cut = false;
        for (int j = 1; j <= net.junctions; ++j)
            s.junc_in[j] = s.junc_out[j] = 0.0;
        for (int l = 1; l <= net.links; ++l) {
            const int N = net.superlink_cnodes[l];
            const double qu = Q[1][l], qd = Q[N][l];
            const int u = net.us_junc[l], d = net.ds_junc[l];
            // A freely falling end's half passes on what it does not keep; a half that stops
            // falling freely gives its water back.
            if (owns_half(s, net, l, true)) {
                s.junc_in[u] +=
                    passed_on(net, 1, l, s.us_end_water[l], -dt * qu, net.slink_node_depth[1][l]) /
                    dt;
            } else {
                (qu > 0.0 ? s.junc_out[u] : s.junc_in[u]) += std::fabs(qu);
                s.junc_in[u] += s.us_end_water[l] / dt;
            }
            if (owns_half(s, net, l, false)) {
                s.junc_in[d] += passed_on(net, N, l, s.ds_end_water[l], dt * qd,
                                          net.slink_node_depth[N + 1][l]) /
                                dt;
            } else {
                (qd > 0.0 ? s.junc_in[d] : s.junc_out[d]) += std::fabs(qd);
                s.junc_in[d] += s.ds_end_water[l] / dt;
            }
            for (int n = 2; n <= N; ++n) {
                const double up = Q[n - 1][l], down = Q[n][l];
                const double in = std::max(up, 0.0) + std::max(-down, 0.0);
                const double out = std::max(-up, 0.0) + std::max(down, 0.0);
                const double f = outflow_share(s.node_water[n][l], dt * net.Q_node[n][l],
                                               counts_in * dt * in, dt * out);
                if (f == 1.0) continue;
                cut = true;
                if (up < 0.0) Q[n - 1][l] = up * f;
                if (down > 0.0) Q[n][l] = down * f;
            }
        }
        for (int j = 1; j <= net.junctions; ++j) {
            s.junc_keep[j] = 1.0;
            if (net.bound[j]) continue; // boundaries hold their heads whatever they give
            s.junc_keep[j] = outflow_share(s.junc_water[j], dt * net.Q_junc[j],
                                           counts_in * dt * s.junc_in[j], dt * s.junc_out[j]);
            if (s.junc_keep[j] != 1.0) cut = true;
        }
        for (int l = 1; l <= net.links; ++l) {
            const int N = net.superlink_cnodes[l];
            if (Q[1][l] > 0.0) Q[1][l] *= s.junc_keep[net.us_junc[l]];
            if (Q[N][l] < 0.0) Q[N][l] *= s.junc_keep[net.ds_junc[l]];
        }
        if (!cut) break;
    }
    // A one-pipe superlink carries one flow at both ends.
    for (int l = 1; l <= net.links; ++l) {
        s.Q_us[l] = Q[1][l];
        s.Q_ds[l] = Q[net.superlink_cnodes[l]][l];
    }
}

double superlink_pipe_volume(const superlink_solver& s, const sewer_network& net) {
    double v = 0.0;
    for (int l = 1; l <= net.links; ++l)
        for (int n = 2; n <= net.superlink_cnodes[l]; ++n)
            v += s.node_water[n][l];
    return v;
}

double superlink_manhole_volume(const superlink_solver& s, const sewer_network& net) {
    double v = 0.0;
    for (int j = 1; j <= net.junctions; ++j)
        if (!net.bound[j]) v += s.junc_water[j];
    return v;
}

double superlink_end_half_volume(const superlink_solver& s, const sewer_network& net) {
    double v = 0.0;
    for (int l = 1; l <= net.links; ++l)
        v += s.us_end_water[l] + s.ds_end_water[l];
    return v;
}

namespace {

bool is_outlet(const sewer_network& net, int j) {
    return net.inlet_type[0][j] == OUTLET_TO_CHANNEL || net.inlet_type[0][j] == OUTLET_TO_OVERLAND;
}

// An end's own half over a sub-step: `water` (m3) takes `from_pipe` (m3, < 0 when the pipe
// draws from it) and fills to the end node's depth y (m); what is left over passes into the
// superjunction (returned, m3). Where the superjunction cannot fill it (`feeds` false) it gives
// the half only what its pipe draws beyond its water, and the depth is then what the water
// gives.
double own_half_step(const sewer_network& net, int p, int l, bool feeds, double from_pipe,
                     double& water, double& y) {
    const end_half_volume_of half{net, p, l};
    const double avail = water + from_pipe;
    double out = avail - half.value(y);
    if (!feeds && out < 0.0) {
        out = std::min(avail, 0.0);
        y = depth_of(half, 0.0, avail - out, std::max(y, 0.0));
    }
    water = avail - out;
    return out;
}

} // namespace

void superlink_end_halves(superlink_solver& s, sewer_network& net, double dt) {
    double** y = net.slink_node_depth;
    for (int l = 1; l <= net.links; ++l) {
        const int N = net.superlink_cnodes[l];
        for (const bool up : {false, true}) {
            const int j = up ? net.us_junc[l] : net.ds_junc[l];
            double& water = up ? s.us_end_water[l] : s.ds_end_water[l];
            double& out = up ? s.us_end_out[l] : s.ds_end_out[l];
            int& own = up ? s.us_own[l] : s.ds_own[l];
            if (!owns_half(s, net, l, up)) {
                // A half that no longer falls freely is its superjunction's again, water and all.
                out = water;
                water = 0.0;
                own = 0;
                continue;
            }
            own = 1;
            // A boundary fills the half from its head; a free fall stands apart from the head
            // below it, and an outlet hands its water on: neither fills it.
            const bool feeds =
                net.bound[j] && (up ? s.us_gam[l] : s.ds_gam[l]) != 0.0 && !is_outlet(net, j);
            out = own_half_step(net, up ? 1 : N, l, feeds, up ? -dt * s.Q_us[l] : dt * s.Q_ds[l],
                                water, y[up ? 1 : N + 1][l]);
        }
    }
}

double superlink_node_volume(const sewer_network& net, int n, int l, double y) {
    double up = 0.0, down = 0.0, top = 0.0;
    slot_section(net, n - 1, l, y, &up, &top);
    slot_section(net, n, l, y, &down, &top);
    return net.As[n][l] * std::max(y, 0.0) + 0.5 * net.dxc[n - 1][l] * up +
           0.5 * net.dxc[n][l] * down;
}

double superlink_junction_volume(const superlink_solver& s, const sewer_network& net, int j,
                                 double H) {
    double v = net.As_sjunc[j] * std::max(H - net.junc_bottom[j], 0.0);
    for (const std::pair<int, int>& e : s.junc_ends[static_cast<size_t>(j)]) {
        if (!junction_holds(s, e)) continue;
        double water = 0.0, top = 0.0;
        end_half(net, e, H, &water, &top);
        v += water;
    }
    return v;
}

void superlink_store(superlink_solver& s, sewer_network& net, double dt) {
    for (int l = 1; l <= net.links; ++l) {
        const int N = net.superlink_cnodes[l];
        for (int n = 2; n <= N; ++n) {
            double& water = s.node_water[n][l];
            water += dt * (s.Q[n - 1][l] - s.Q[n][l] + net.Q_node[n][l]);
            // The back-substituted depth is near the one the water gives, unless the node is
            // near dry: its plan area alone would hold the water below that depth, and Newton
            // starts there, from above.
            double guess = net.slink_node_depth[n][l];
            if (net.As[n][l] > 0.0) guess = std::min(guess, water / net.As[n][l]);
            net.slink_node_depth[n][l] = depth_of(node_volume_of(net, n, l), 0.0, water, guess);
        }
        // Boundary superjunctions hold their heads whatever they pass. An end's half that
        // holds its own water passes on what it does not keep.
        const int d = net.ds_junc[l], u = net.us_junc[l];
        if (!net.bound[d])
            s.junc_water[d] += (s.ds_own[l] ? 0.0 : dt * s.Q_ds[l]) + s.ds_end_out[l];
        if (!net.bound[u])
            s.junc_water[u] += (s.us_own[l] ? 0.0 : -dt * s.Q_us[l]) + s.us_end_out[l];
    }
    for (int j = 1; j <= net.junctions; ++j) {
        if (net.bound[j]) continue;
        s.junc_water[j] += dt * net.Q_junc[j];
        // An end pipe's invert may lie below the superjunction's bottom: its half holds water
        // there before the superjunction does.
        double base = net.junc_bottom[j];
        for (const std::pair<int, int>& e : s.junc_ends[static_cast<size_t>(j)])
            base = std::min(base, e.second == 1 ? net.us_Zinv[e.first] : net.ds_Zinv[e.first]);
        net.sjunc_head[j] =
            depth_of(junction_volume_of(s, net, j), base, s.junc_water[j], net.sjunc_head[j]);
    }
}
