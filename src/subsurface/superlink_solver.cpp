#include "subsurface/superlink_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "channel/channel_view.h"
#include "framework/coupling.h"
#include "framework/errors.h"
#include "framework/lu.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "overland/cell_water.h"
#include "overland/overland_view.h"
#include "subsurface/conduit_geometry.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

namespace msg = subsurface_msg;

constexpr double kGravity = 9.81;
constexpr double kDepthFloor = 0.0001; // m: a dry pipe keeps this much for its geometry
constexpr double kFullPi = 3.14159;    // the full circle keeps this rounding
constexpr double kNoLimit = 100000.0;  // s: Courant limit when no pipe sets one
constexpr double kSlot = 0.01;         // slot width of a surcharged pipe, diameters

// A division by zero in the superlink equations stops the run, naming where it met.
int singular(int l, int n, const char* what) {
    raise_error(ERR_STOP, msg::kSewerSingular, l, n, what);
    return -1;
}

// End condition of one end: depth = gam H + kap Q + mu.
struct end_condition {
    double gam, kap, mu;
};

// Flow area (m2) and top width (m) of pipe p of superlink l at depth y (m): its own section
// up to the crown, and above it the narrow slot of a surcharged pipe.
void slot_section(const sewer_network& net, int p, int l, double y, double* area, double* top) {
    *area = *top = 0.0;
    if (!(y > 0.0)) return;
    const double Dm = net.diameter[p][l];
    double per = 0.0;
    superlink_culvsec(Dm, std::min(y, Dm), net.width[p][l], net.sec_type[p][l], area, &per, top);
    if (y >= Dm) {
        *top = kSlot * Dm;
        *area += kSlot * Dm * (y - Dm);
    }
}

// The outer half of an end pipe stands in the superjunction at that end: its water (m3) and
// surface (m2) with the superjunction's head at H (m).
void end_half(const sewer_network& net, const std::pair<int, int>& end, double H, double* water,
              double* surface) {
    const int l = end.first;
    const bool upstream = end.second == 1;
    const int p = upstream ? 1 : net.superlink_cnodes[l];
    double area = 0.0, top = 0.0;
    slot_section(net, p, l, H - (upstream ? net.us_Zinv[l] : net.ds_Zinv[l]), &area, &top);
    *water = 0.5 * net.dxc[p][l] * area;
    *surface = 0.5 * net.dxc[p][l] * top;
}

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

// Whether an end's half is part of its superjunction's water (as the last store left it).
bool junction_holds(const superlink_solver& s, const std::pair<int, int>& e) {
    return (e.second == 1 ? s.us_own[e.first] : s.ds_own[e.first]) == 0;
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

int end_depths(const sewer_network& net, int n, int l, double Q, double* yn, double* yc) {
    const int kind = net.sec_type[n][l];
    const double D = net.diameter[n][l], B = net.width[n][l];
    if (superlink_norm_calc(kind, D, B, net.M_n[n][l], std::fabs(Q), std::fabs(net.S0[n][l]), yn) !=
            0 ||
        superlink_crit_calc(kind, D, B, std::fabs(Q), yc) != 0) {
        raise_error(ERR_STOP); // the depth routine wrote its message
        return -1;
    }
    return 0;
}

// The depths an end condition reads, and only those: the critical depth of end pipe n when
// flow leaves the superlink there (`leaves`), and its normal depth when the critical one also
// stands above `over` (the superjunction's head over the end's invert). A circular pipe's
// normal depth cannot fail for a finite flow, so leaving it out changes nothing; its critical
// depth's iteration settles for every finite flow tried (diameters 0.05 to 6 m, flows 1e-14 to
// 1e4 m3/s), and were it not to, only an end that reads it stops the run. Every other section,
// and a flow that is not finite, has both depths found, first the normal one, as the end
// condition has always had them, so that a failure says what it always said.
int end_depths_read(const sewer_network& net, int n, int l, double Q, bool leaves, double over,
                    double* yn, double* yc) {
    const double D = net.diameter[n][l];
    if (net.sec_type[n][l] != 1 || !std::isfinite(Q) || !std::isfinite(D) || !(D > 0.0) ||
        !(net.M_n[n][l] > 0.0))
        return end_depths(net, n, l, Q, yn, yc);
    if (!leaves) return 0;
    if (superlink_crit_calc(1, D, net.width[n][l], std::fabs(Q), yc) != 0) {
        raise_error(ERR_STOP); // the depth routine wrote its message
        return -1;
    }
    if (*yc <= over) return 0;
    if (superlink_norm_calc(1, D, net.width[n][l], net.M_n[n][l], std::fabs(Q),
                            std::fabs(net.S0[n][l]), yn) != 0) {
        raise_error(ERR_STOP);
        return -1;
    }
    return 0;
}

// Networks of this many superjunctions and more are solved sparse. Assembly and solve of the
// heads on one core (bench_superlink, BM_SuperjunctionSolve, dendritic networks, CPU time at a
// load of 23 on 8 cores), dense against sparse: J = 5 0.51 and 0.53 us, 8 1.07 and 0.85 us,
// 10 1.58 and 1.02 us, 20 4.8 and 2.1 us, 200 1.8 ms and 20 us, 1,000 384 ms and 0.10 ms; an
// earlier run at a load of 16 put the crossing between J = 10 and 15. Below it the dense LU
// is as fast and keeps the small networks' answers as they always were.
constexpr int kSparseFromJunctions = 10;

// The way solvers set up from now on take (tests and benchmarks may force one).
superlink_solve_path solve_setting = superlink_solve_path::by_size;
superlink_solve_comparison comparison;

} // namespace

superlink_solve_path superlink_set_solve_path(superlink_solve_path path) {
    return std::exchange(solve_setting, path);
}

superlink_solve_comparison superlink_compared() {
    return comparison;
}

void superlink_alloc(superlink_solver& s, const sewer_network& net) {
    int widest = 1;
    for (int l = 1; l <= net.links; ++l)
        widest = std::max(widest, net.superlink_cnodes[l]);
    const int R = widest + 2, L = std::max(net.links, 1), J = std::max(net.junctions, 1);
    s.rows = R;
    s.links = net.links;
    s.junctions = net.junctions;
    for (fixed_array_2d<double>* p :
         {&s.Q, &s.ldepth, &s.A, &s.wet_per, &s.top_width, &s.hyd_R, &s.l_veloc, &s.n_veloc,
          &s.C, &s.Ac,     &s.a, &s.b,       &s.c,         &s.P,     &s.E,       &s.D,
          &s.T, &s.U,      &s.V, &s.W,       &s.O,         &s.X,     &s.Y,       &s.Z})
        p->alloc(R, L, "superlink solver");
    for (fixed_array_1d<double>* p :
         {&s.Q_us, &s.Q_ds, &s.ds_A, &s.us_gam, &s.us_kap, &s.us_mu, &s.ds_gam, &s.ds_kap, &s.ds_mu,
          &s.Dstar, &s.us_alpha, &s.us_beta, &s.us_chi, &s.ds_alpha, &s.ds_beta, &s.ds_chi})
        p->alloc(L, "superlink solver");
    for (fixed_array_1d<double>* p : {&s.bound_junc_head, &s.Q_junc_in, &s.G, &s.bb, &s.x, &s.scale,
                                      &s.in_beta, &s.in_chi, &s.out_alpha, &s.out_chi,
                                      &s.junc_in, &s.junc_out, &s.junc_keep})
        p->alloc(J, "superjunction solver");
    s.path = solve_setting;
    if (s.path == superlink_solve_path::by_size)
        s.path = net.junctions >= kSparseFromJunctions ? superlink_solve_path::sparse
                                                       : superlink_solve_path::dense;
    // A pattern KLU cannot order (no memory) leaves the dense LU to solve the network.
    if (s.path != superlink_solve_path::dense && !superlink_sparse_setup(s.sparse, net))
        s.path = superlink_solve_path::dense;
    if (s.path == superlink_solve_path::sparse) {
        // The sparse path never needs the two J x J matrices; a singular system that it hands
        // to the dense LU allocates the one that LU works in.
        s.F.reset();
        s.aa.reset();
    } else {
        if (s.path == superlink_solve_path::dense) superlink_sparse_free(s.sparse);
        s.F.alloc(J, J, "F");
        s.aa.alloc(J, J, "aa");
    }
    s.indx.alloc(J, "indx");
    s.node_water.alloc(R, L, "superlink solver");
    s.junc_water.alloc(J, "superjunction solver");
    for (fixed_array_1d<double>* p :
         {&s.us_end_water, &s.ds_end_water, &s.us_end_out, &s.ds_end_out})
        p->alloc(L, "superlink solver");
    s.us_own.alloc(L, "superlink solver");
    s.ds_own.alloc(L, "superlink solver");
    s.junc_ends.assign(static_cast<size_t>(J) + 1, {});
    for (int l = 1; l <= net.links; ++l) {
        s.junc_ends[static_cast<size_t>(net.us_junc[l])].emplace_back(l, 1);
        s.junc_ends[static_cast<size_t>(net.ds_junc[l])].emplace_back(l, 0);
    }
}

int superlink_reduce(superlink_solver& s, sewer_network& net, int l, double dt) {
    const int N = net.superlink_cnodes[l];
    double** y = net.slink_node_depth;
    const double g = kGravity;
    // 1. Depth floor.
    for (int n = 1; n <= N + 1; ++n)
        if (y[n][l] < kDepthFloor) y[n][l] = kDepthFloor;
    // 2. Pipe geometry.
    for (int n = 1; n <= N; ++n) {
        const double Dm = net.diameter[n][l], B = net.width[n][l];
        const int kind = net.sec_type[n][l];
        s.ldepth[n][l] = (y[n][l] + y[n + 1][l]) / 2.0;
        double area = 0.0, per = 0.0, top = 0.0;
        if (s.ldepth[n][l] >= Dm) {
            if (kind == 1) {
                area = kFullPi * Dm * Dm / 4.0;
                per = kFullPi * Dm;
            } else {
                // Boxes and arches keep their own full section.
                superlink_culvsec(Dm, Dm, B, kind, &area, &per, &top);
            }
            top = kSlot * Dm; // the slot that keeps a surcharged pipe's storage finite
        } else {
            superlink_culvsec(Dm, y[n][l], B, kind, &area, &per, &top);
        }
        s.A[n][l] = area;
        s.wet_per[n][l] = per;
        s.top_width[n][l] = top;
        s.l_veloc[n][l] = area > 0.0 ? s.Q[n][l] / area : 0.0;
        s.hyd_R[n][l] = area / per;
        s.Ac[n][l] = area;
    }
    {
        double area = 0.0, per = 0.0, top = 0.0;
        superlink_culvsec(net.diameter[N][l], y[N + 1][l], net.width[N][l], net.sec_type[N][l],
                          &area, &per, &top);
        s.ds_A[l] = area;
    }
    // 3. Node velocities.
    s.n_veloc[1][l] = s.l_veloc[1][l];
    s.n_veloc[N + 1][l] = s.l_veloc[N][l];
    for (int n = 2; n <= N; ++n) {
        const double d1 = net.dxc[n][l], d0 = net.dxc[n - 1][l];
        s.n_veloc[n][l] = (s.l_veloc[n][l] * d1 + s.l_veloc[n - 1][l] * d0) / (d1 + d0);
    }
    // 4. Momentum coefficients.
    for (int n = 1; n <= N; ++n) {
        const double Q = s.Q[n][l], A = s.A[n][l], R = s.hyd_R[n][l], dxc = net.dxc[n][l];
        const double nm = net.M_n[n][l], Cn = s.C[n][l], Ac = s.Ac[n][l];
        s.a[n][l] = s.n_veloc[n][l] > 0.0 ? -s.n_veloc[n][l] : 0.0;
        s.c[n][l] = s.n_veloc[n + 1][l] < 0.0 ? s.n_veloc[n + 1][l] : 0.0;
        s.b[n][l] = dxc / dt +
                    g * nm * nm * std::fabs(Q) * dxc / (std::pow(R, 1.3333333333333333) * A) +
                    A * std::fabs(Q) / (Cn * Cn * Ac * Ac) - s.a[n][l] - s.c[n][l];
        s.P[n][l] = g * A * net.S0[n][l] * dxc + dxc * Q / dt;
    }
    // 5. Continuity coefficients; the missing pipes 0 and N + 1 add nothing.
    for (int n = 1; n <= N + 1; ++n) {
        double area = net.As[n][l];
        if (n > 1) area += net.dxc[n - 1][l] * s.top_width[n - 1][l] / 2.0;
        if (n <= N) area += net.dxc[n][l] * s.top_width[n][l] / 2.0;
        s.E[n][l] = area / dt;
        s.D[n][l] = s.E[n][l] * y[n][l] + net.Q_node[n][l];
    }
    // 6. Forward and backward recurrences. The end nodes stand in their superjunctions and
    // hold no storage of their own: both recurrences leave out the upwind exchange with them
    // (the forward one starts without node 1's, the backward one without node N + 1's), so
    // that both describe the same momentum balance of the end pipes and the back-substituted
    // flows keep the interior nodes' continuity.
    double **a = s.a, **b = s.b, **c = s.c, **P = s.P, **E = s.E, **D = s.D, **A = s.A;
    double **T = s.T, **U = s.U, **V = s.V, **W = s.W, **O = s.O, **X = s.X, **Y = s.Y, **Z = s.Z;
    auto c_in = [&](int n) { return n == N ? 0.0 : c[n][l]; }; // exchange with node n + 1
    auto a_in = [&](int n) { return n == 1 ? 0.0 : a[n][l]; }; // exchange with node n
    T[1][l] = a[1][l] + b[1][l] + c[1][l];
    if (T[1][l] == 0.0) return singular(l, 1, "T");
    U[1][l] = (c_in(1) * E[2][l] - g * A[1][l]) / T[1][l];
    V[1][l] = (P[1][l] - c_in(1) * D[2][l]) / T[1][l];
    W[1][l] = g * A[1][l] / T[1][l];
    for (int n = 2; n <= N; ++n) {
        const double k = (g * A[n][l] - a[n][l] * E[n][l]) / (U[n - 1][l] - E[n][l]);
        T[n][l] = a[n][l] + b[n][l] + c[n][l] - k;
        if (T[n][l] == 0.0) return singular(l, n, "T");
        U[n][l] = (c_in(n) * E[n + 1][l] - g * A[n][l]) / T[n][l];
        V[n][l] =
            (a[n][l] * D[n][l] + P[n][l] - c_in(n) * D[n + 1][l] - (D[n][l] + V[n - 1][l]) * k) /
            T[n][l];
        W[n][l] = -k * W[n - 1][l] / T[n][l];
    }
    O[N][l] = a[N][l] + b[N][l] + c[N][l];
    if (O[N][l] == 0.0) return singular(l, N, "O");
    X[N][l] = (g * A[N][l] - a_in(N) * E[N][l]) / O[N][l];
    Y[N][l] = (a_in(N) * D[N][l] + P[N][l]) / O[N][l];
    Z[N][l] = -g * A[N][l] / O[N][l];
    for (int n = N - 1; n >= 1; --n) {
        const double m = (g * A[n][l] - c[n][l] * E[n + 1][l]) / (E[n + 1][l] + X[n + 1][l]);
        O[n][l] = a[n][l] + b[n][l] + c[n][l] + m;
        if (O[n][l] == 0.0) return singular(l, n, "O");
        X[n][l] = (g * A[n][l] - a_in(n) * E[n][l]) / O[n][l];
        Y[n][l] = (a_in(n) * D[n][l] + P[n][l] - c[n][l] * D[n + 1][l] -
                   (D[n + 1][l] - Y[n + 1][l]) * m) /
                  O[n][l];
        Z[n][l] = m * Z[n + 1][l] / O[n][l];
    }
    // Back-substitution divides by X at every interior node.
    for (int n = 2; n <= N; ++n)
        if (X[n][l] == 0.0) return singular(l, n, "X");

    // 7. End conditions and the superlink's two relations.
    const double H_us = net.sjunc_head[net.us_junc[l]], H_ds = net.sjunc_head[net.ds_junc[l]];
    double yn = 0.0, yc = 0.0;
    if (end_depths_read(net, 1, l, s.Q_us[l], !(s.Q_us[l] >= 0.0), H_us - net.us_Zinv[l], &yn,
                        &yc) != 0)
        return -1;
    end_condition us{1.0, 0.0, -net.us_Zinv[l]};
    if (!(s.Q_us[l] >= 0.0 || yc <= H_us - net.us_Zinv[l])) {
        // Flow leaves upstream over a superjunction standing below critical depth.
        us = {0.0, (yc <= yn ? yc : yn) / s.Q_us[l], 0.0};
        if (std::fabs(s.Q_us[l]) < 1e-11) us.kap = 0.0;
    }
    if (end_depths_read(net, N, l, s.Q_ds[l], !(s.Q_ds[l] <= 0.0), H_ds - net.ds_Zinv[l], &yn,
                        &yc) != 0)
        return -1;
    end_condition ds{1.0, 0.0, -net.ds_Zinv[l]};
    if (s.Q_ds[l] <= 0.0 || yc <= H_ds - net.ds_Zinv[l]) {
        const double Cn = s.C[N + 1][l];
        const double den = 2.0 * Cn * Cn * s.ds_A[l] * s.ds_A[l] * g;
        ds.kap = std::fabs(den) > 1e-9 ? std::fabs(s.Q_ds[l]) / den : 0.0;
    } else {
        // Free fall into the downstream superjunction.
        ds = {0.0, (yc <= yn ? yc : yn) / s.Q_ds[l], 0.0};
        if (std::fabs(s.Q_ds[l]) < 1e-11) ds.kap = 0.0;
    }
    s.us_gam[l] = us.gam;
    s.us_kap[l] = us.kap;
    s.us_mu[l] = us.mu;
    s.ds_gam[l] = ds.gam;
    s.ds_kap[l] = ds.kap;
    s.ds_mu[l] = ds.mu;

    const double X1 = X[1][l], Y1 = Y[1][l], Z1 = Z[1][l];
    const double UN = U[N][l], VN = V[N][l], WN = W[N][l];
    const double Ds = ds.kap * Z1 * us.kap * (-WN) + (1.0 - us.kap * X1) * (1.0 - ds.kap * UN);
    if (Ds == 0.0) return singular(l, 1, "Dstar");
    s.Dstar[l] = Ds;
    s.us_alpha[l] = (ds.kap * Z1 * WN * us.gam + us.gam * (1.0 - ds.kap * UN) * X1) / Ds;
    s.us_beta[l] = (ds.kap * Z1 * UN * ds.gam + ds.gam * (1.0 - ds.kap * UN) * Z1) / Ds;
    s.us_chi[l] = ((ds.mu * UN + VN + us.mu * WN) * Z1 * ds.kap +
                   (1.0 - ds.kap * UN) * (ds.mu * Z1 + Y1 + us.mu * X1)) /
                  Ds;
    s.ds_alpha[l] = (us.kap * X1 * WN * us.gam + us.gam * (1.0 - us.kap * X1) * WN) / Ds;
    s.ds_beta[l] = (us.kap * WN * Z1 * ds.gam + ds.gam * (1.0 - us.kap * X1) * UN) / Ds;
    s.ds_chi[l] = ((ds.mu * Z1 + Y1 + us.mu * X1) * WN * us.kap +
                   (1.0 - us.kap * X1) * (ds.mu * UN + VN + us.mu * WN)) /
                  Ds;
    s.Q_us[l] = s.us_alpha[l] * H_us + s.us_beta[l] * H_ds + s.us_chi[l];
    s.Q_ds[l] = s.ds_alpha[l] * H_us + s.ds_beta[l] * H_ds + s.ds_chi[l];
    return 0;
}

void superlink_back_substitute(superlink_solver& s, sewer_network& net, int l) {
    const int N = net.superlink_cnodes[l];
    double** y = net.slink_node_depth;
    const double H_us = net.sjunc_head[net.us_junc[l]], H_ds = net.sjunc_head[net.ds_junc[l]];
    s.Q_us[l] = s.us_alpha[l] * H_us + s.us_beta[l] * H_ds + s.us_chi[l];
    s.Q_ds[l] = s.ds_alpha[l] * H_us + s.ds_beta[l] * H_ds + s.ds_chi[l];
    y[1][l] = s.us_gam[l] * H_us + s.us_kap[l] * s.Q_us[l] + s.us_mu[l];
    y[N + 1][l] = s.ds_gam[l] * H_ds + s.ds_kap[l] * s.Q_ds[l] + s.ds_mu[l];
    s.Q[1][l] = s.Q_us[l];
    s.Q[N][l] = s.Q_ds[l];
    // A surcharged pipe's pressure head may stand far above its crown, up to the higher of
    // the superlink's end heads: only a depth beyond that by ten diameters is taken for a
    // runaway of the recurrences.
    const double H_top = std::max(H_us, H_ds);
    for (int n = N; n >= 2; --n) {
        double d = (s.Q[n][l] - s.Y[n][l] - y[N + 1][l] * s.Z[n][l]) / s.X[n][l];
        const double Dm = net.diameter[n][l];
        const double reach = std::max(H_top - net.slink_node_Zinv[n][l], 0.0);
        if (d > reach + 10.0 * Dm || d < -10.0 * Dm) d = 0.0;
        if (d < 0.0) d = kDepthFloor;
        y[n][l] = d;
        if (n > 2) s.Q[n - 1][l] = y[1][l] * s.W[n - 1][l] + s.V[n - 1][l] + d * s.U[n - 1][l];
    }
}

namespace {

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

namespace {

// The superjunction system's entries as the dense path holds them.
struct dense_entries {
    double** F;
    const sewer_network& net;
    void clear() {
        for (int j = 1; j <= net.junctions; ++j)
            std::fill(F[j] + 1, F[j] + net.junctions + 1, 0.0);
    }
    double& up(int l) { return F[net.us_junc[l]][net.ds_junc[l]]; }
    double& down(int l) { return F[net.ds_junc[l]][net.us_junc[l]]; }
    double& diag(int j) { return F[j][j]; }
};

// The same entries in the sparse path's slots.
struct sparse_entries {
    superlink_sparse& sp;
    void clear() { std::fill(sp.Ax.begin(), sp.Ax.end(), 0.0); }
    double& up(int l) { return sp.Ax[static_cast<size_t>(sp.up[static_cast<size_t>(l)])]; }
    double& down(int l) { return sp.Ax[static_cast<size_t>(sp.down[static_cast<size_t>(l)])]; }
    double& diag(int j) { return sp.Ax[static_cast<size_t>(sp.diag[static_cast<size_t>(j)])]; }
};

template <class Entries>
void assemble(superlink_solver& s, const sewer_network& net, double dt, Entries F) {
    const int J = net.junctions, L = net.links;
    F.clear();
    for (int j = 1; j <= J; ++j)
        s.in_beta[j] = s.in_chi[j] = s.out_alpha[j] = s.out_chi[j] = 0.0;
    // One pass over the superlinks in order gives every superjunction's sums in link order.
    for (int l = 1; l <= L; ++l) {
        const int u = net.us_junc[l], d = net.ds_junc[l];
        s.in_beta[d] += s.ds_beta[l];
        s.in_chi[d] += s.ds_chi[l];
        if (u != d) {
            s.out_alpha[u] += s.us_alpha[l];
            s.out_chi[u] += s.us_chi[l];
        }
        if (!net.bound[u]) F.up(l) += s.us_beta[l];
        if (!net.bound[d]) F.down(l) += -s.ds_alpha[l];
    }
    for (int j = 1; j <= J; ++j) {
        if (net.bound[j]) {
            F.diag(j) = 1.0;
            s.G[j] = s.bound_junc_head[j];
            continue;
        }
        // The outer halves of the end pipes fill and empty with the superjunction's head.
        double surface = net.As_sjunc[j];
        for (const std::pair<int, int>& e : s.junc_ends[static_cast<size_t>(j)]) {
            if (!junction_holds(s, e)) continue;
            double water = 0.0, top = 0.0;
            end_half(net, e, net.sjunc_head[j], &water, &top);
            surface += top;
        }
        const double storage = surface / dt;
        F.diag(j) = storage - s.in_beta[j] + s.out_alpha[j];
        double g = storage * net.sjunc_head[j] + s.in_chi[j] - s.out_chi[j];
        if (net.inlet_type[0][j] < OUTLET_TO_OVERLAND) g += net.Q_junc[j];
        s.G[j] = g;
    }
}

} // namespace

void superlink_assemble(superlink_solver& s, const sewer_network& net, double dt) {
    if (s.path != superlink_solve_path::sparse) assemble(s, net, dt, dense_entries{s.F, net});
    if (s.path != superlink_solve_path::dense) assemble(s, net, dt, sparse_entries{s.sparse});
}

void sl_nrerror(const char* message) {
    std::fputs(msg::kNrErrorHead, stderr);
    std::fprintf(stderr, "%s\n", message);
    std::fputs(msg::kNrErrorTail, stderr);
}

namespace {

// The lines of a row whose elements are all zero (a NaN counts as zero).
void zero_row_lines(int row) {
    std::printf(msg::kSewerZeroRow, row);
    sl_nrerror(msg::kSewerSingularMatrix);
}

// One line per NaN head of b[1..n], last superjunction first.
void nan_head_lines(const double* b, int n) {
    for (int i = n; i >= 1; --i)
        if (std::isnan(b[i])) std::printf(msg::kSewerHeadNaN, i);
}

} // namespace

int ludcmp_cwd(double** a, int n, int* indx, double* d, double* vv) {
    const int zero_row = lu_decompose(a, n, indx, d, vv);
    if (zero_row == 0) return 0;
    zero_row_lines(zero_row);
    return -1;
}

void lubksb_cwd(double** a, int n, const int* indx, double* b) {
    lu_solve(a, n, indx, b);
    nan_head_lines(b, n);
}

namespace {

// Dense LU of aa with right-hand side bb, the solution in x. 0, or -1 with code 134 stored.
int dense_solve(superlink_solver& s, int J) {
    double d = 1.0;
    if (ludcmp_cwd(s.aa, J, s.indx, &d, s.scale) != 0) {
        report_error(ERR_SEWER_CRASH, "", "");
        return -1;
    }
    std::copy(s.bb.get() + 1, s.bb.get() + J + 1, s.x.get() + 1);
    lubksb_cwd(s.aa, J, s.indx, s.x);
    return 0;
}

// The sparse solve of the assembled system, the solution in x. 0, or -1 with code 134 stored.
int sparse_solve(superlink_solver& s, int J) {
    superlink_sparse& sp = s.sparse;
    // The dense LU's first check, row by row over the stored elements (the others are zero).
    std::fill(sp.row_big.begin(), sp.row_big.end(), 0.0);
    bool finite = true;
    for (size_t p = 0; p < sp.Ax.size(); ++p) {
        double& big = sp.row_big[static_cast<size_t>(sp.Ai[p])];
        big = std::fmax(big, std::fabs(sp.Ax[p]));
        finite = finite && std::isfinite(sp.Ax[p]);
    }
    for (int j = 1; j <= J; ++j)
        if (sp.row_big[static_cast<size_t>(j) - 1] == 0.0) {
            zero_row_lines(j);
            report_error(ERR_SEWER_CRASH, "", "");
            return -1;
        }
    for (int j = 1; j <= J; ++j) {
        sp.x[static_cast<size_t>(j) - 1] = s.G[j];
        finite = finite && std::isfinite(s.G[j]);
    }
    if (finite && superlink_sparse_solve(sp) == 0) {
        std::copy(sp.x.begin(), sp.x.end(), s.x.get() + 1);
        nan_head_lines(s.x, J);
        return 0;
    }
    // What KLU cannot factor (a zero pivot) and a NaN or infinite element go to the dense LU,
    // which answers them as it always has: its pivot floor of 1e-20, its NaN lines.
    s.aa.alloc_once(J, J, "aa");
    if (s.aa == nullptr) return -1;
    for (int j = 1; j <= J; ++j)
        std::fill(s.aa[j] + 1, s.aa[j] + J + 1, 0.0);
    for (int c = 0; c < J; ++c)
        for (int p = sp.Ap[static_cast<size_t>(c)]; p < sp.Ap[static_cast<size_t>(c) + 1]; ++p)
            s.aa[sp.Ai[static_cast<size_t>(p)] + 1][c + 1] = sp.Ax[static_cast<size_t>(p)];
    std::copy(s.G.get() + 1, s.G.get() + J + 1, s.bb.get() + 1);
    return dense_solve(s, J);
}

// Solves the dense system (F copied into aa), and when comparing the sparse one too: the dense
// heads stay in x, the difference is recorded. 0, or -1 with code 134 stored.
int dense_and_compared(superlink_solver& s, int J) {
    for (int j = 1; j <= J; ++j) {
        std::copy(s.F[j] + 1, s.F[j] + J + 1, s.aa[j] + 1);
        s.bb[j] = s.G[j];
    }
    if (dense_solve(s, J) != 0) return -1;
    if (s.path != superlink_solve_path::compare) return 0;
    const std::vector<double> dense(s.x.get() + 1, s.x.get() + J + 1);
    for (const double h : dense)
        if (std::isnan(h)) return 0; // the dense solve has spoken; nothing to compare
    if (sparse_solve(s, J) != 0) {
        comparison.worst = HUGE_VAL;
        return -1;
    }
    ++comparison.systems;
    for (int j = 1; j <= J; ++j) {
        const double hd = dense[static_cast<size_t>(j) - 1], hs = s.x[j];
        const double size = std::fmax(std::fabs(hd), std::fabs(hs));
        const double rel = size > 0.0 ? std::fabs(hs - hd) / size : 0.0;
        if (!(rel <= comparison.worst)) comparison.worst = std::isnan(rel) ? HUGE_VAL : rel;
        s.x[j] = hd;
    }
    return 0;
}

} // namespace

int superlink_solve_heads(superlink_solver& s, sewer_network& net) {
    const int J = net.junctions;
    const int rc =
        s.path == superlink_solve_path::sparse ? sparse_solve(s, J) : dense_and_compared(s, J);
    if (rc != 0) return -1;
    for (int j = 1; j <= J; ++j) {
        net.sjunc_head[j] = s.x[j];
        if (s.x[j] < net.junc_bottom[j] - 0.001) net.sjunc_head[j] = net.junc_bottom[j];
    }
    return 0;
}

double superlink_substep(double dt, double dt_c, double ddt_min) {
    double step = dt;
    if (dt_c > 1e-8 && dt_c < dt) {
        step = dt_c;
        if (dt_c < ddt_min) step = dt <= ddt_min ? dt : ddt_min;
    }
    return step;
}

double superlink_step_length(double dt, double t, double step) {
    // A remainder shorter than half a sub-step joins the last one.
    return dt - (t + step) < 0.5 * step ? dt - t : step;
}

double superlink_courant(const superlink_solver& s, const sewer_network& net) {
    double dt_c = kNoLimit;
    for (int l = 1; l <= net.links; ++l)
        for (int n = 1; n <= net.superlink_cnodes[l]; ++n) {
            const double v = net.dxc[n][l] * 1.0 /
                             (std::sqrt(kGravity * s.ldepth[n][l]) + std::fabs(s.n_veloc[n][l]));
            if (v > 1e-8 && v < dt_c) dt_c = v;
        }
    return dt_c;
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

void superlink_start(superlink_solver& s, sewer_network& net) {
    for (int j = 1; j <= net.junctions; ++j) {
        net.Q_junc[j] = 0.0;
        if (net.bound[j]) s.bound_junc_head[j] = net.junc_bottom[j];
        net.sjunc_head[j] = net.junc_bottom[j];
    }
    for (int l = 1; l <= net.links; ++l) {
        const int N = net.superlink_cnodes[l];
        s.Q_us[l] = s.Q_ds[l] = 0.0;
        net.us_Zinv[l] = net.slink_node_Zinv[1][l];
        net.ds_Zinv[l] = net.slink_node_Zinv[N + 1][l];
        for (int n = 1; n <= N + 1; ++n) {
            s.A[n][l] = 0.0;
            net.slink_node_depth[n][l] = kDepthFloor;
            s.l_veloc[n][l] = s.n_veloc[n][l] = 0.0;
            s.top_width[n][l] = 0.0;
            net.Q_node[n][l] = 0.0;
            s.Q[n][l] = 0.0;
            s.C[n][l] = 1.0;
            s.node_water[n][l] = 0.0;
        }
        s.us_end_water[l] = s.ds_end_water[l] = s.us_end_out[l] = s.ds_end_out[l] = 0.0;
        s.us_own[l] = net.bound[net.us_junc[l]];
        s.ds_own[l] = net.bound[net.ds_junc[l]];
    }
    for (int j = 1; j <= net.junctions; ++j)
        s.junc_water[j] = 0.0;
}

namespace {

// Books an inlet's exchange with cell `cell` (volume > 0 taken, < 0 released); a release
// also goes to `released_to` (the superjunction that books it).
void book_inlet(main_var_struct* var, superlink_solver& s, int cell, double volume,
                double& released_to, bool counts_inflow) {
    subsurface_state& sub = *var->subsurface;
    if (volume >= -1e-16) {
        if (counts_inflow) s.inflow_vol += volume;
        if (cell > 0) sub.ov_superlink_vol[cell] += volume;
        s.taken_vol += volume;
    } else {
        s.outflow_vol += -volume;
        released_to += -volume;
        if (cell > 0) sub.ov_superlink_vol[cell] += volume;
        sub.superlink_to_ov_flag = 1;
    }
}

// Inflows of the step: inlets of superjunctions and nodes, drain outlets, leaky pipes.
void superlink_inflows(main_var_struct* var, superlink_solver& s, sewer_network& net, double dt) {
    subsurface_state& sub = *var->subsurface;
    const int release = var->subsurface_opts->high_head_release;
    const double* h = overland_view(var)->h;
    const drain_var_struct* dr =
        var->subsurface_opts->storm_drain ? var->subsurface->drain_vars.get() : nullptr;
    for (int j = 1; j <= net.junctions; ++j) {
        const int cell = net.superlink_junc_gnum[j];
        const inlet_take t = inlet_flow(net.inlet_type[0][j], release, net.sjunc_head[j],
                                        net.ground_elev[j], net.As_sjunc[j], dt, h, cell, s.dx2,
                                        net.grate_sidelength_junc[j], net.grate_dia_sjunc[j]);
        inlet_apply(var, cell, t);
        net.Q_junc[j] = t.rate;
        book_inlet(var, s, cell, t.volume, sub.superlink_q_to_cell[j], false);
        if (dr != nullptr && dr->q_to_superlink != nullptr)
            net.Q_junc[j] += dr->q_to_superlink[j] / dt;
    }
    // The tile water has left the aquifer already: a surcharged junction takes it too, rather
    // than let it vanish.
    if (sub.tile_exchange_flag && net.superlink_tile_flow != nullptr)
        for (int l = 1; l <= net.links; ++l) {
            const int u = net.us_junc[l];
            for (int n = 1; n <= net.nnodes[l]; ++n)
                net.Q_junc[u] += net.superlink_tile_flow[n][l];
        }
    for (int j = 1; j <= net.junctions; ++j) {
        s.Q_junc_in[j] = net.Q_junc[j];
        if (net.inlet_type[0][j] < OUTLET_TO_OVERLAND && net.Q_junc[j] > 0.0)
            s.inflow_vol += net.Q_junc[j] * dt;
    }
    for (int l = 1; l <= net.links; ++l) {
        const int N = net.superlink_cnodes[l];
        net.Q_node[1][l] = 0.0;
        for (int n = 2; n <= N; ++n) {
            const int cell = net.superlink_node_gnum[n][l];
            const inlet_take t =
                inlet_flow(net.inlet_type[n][l], release,
                           net.slink_node_Zinv[n][l] + net.slink_node_depth[n][l],
                           net.node_ground_elev[n][l], net.As[n][l], dt, h, cell, s.dx2,
                           net.grate_sidelength_node[n][l], net.grate_dia_node[n][l]);
            inlet_apply(var, cell, t);
            net.Q_node[n][l] = t.rate;
            book_inlet(var, s, cell, t.volume, sub.superlink_q_to_cell[net.ds_junc[l]], true);
        }
        net.Q_node[N + 1][l] = 0.0;
    }
}

// The two lines of an outlet whose flow is not a number, naming junction j and `where`.
std::string outlet_lines(const char* first, int j, long where) {
    return err_format(first, static_cast<long>(j), where) + msg::kSewerCheckNetwork;
}

} // namespace

int superlink_outlets(main_var_struct* var, superlink_solver& s, sewer_network& net,
                      double* handed) {
    subsurface_state& sub = *var->subsurface;
    const channel_state& ch = *chan_view(var);
    coupling_record& cpl = *var->coupling;
    for (const int code : {OUTLET_TO_CHANNEL, OUTLET_TO_OVERLAND}) {
        for (int l = 1; l <= net.links; ++l) {
            const int j = net.ds_junc[l];
            if (net.inlet_type[0][j] != code) continue;
            // What left the pipe's outlet end: its flow less what its outer half kept.
            const double v = s.ds_end_out[l];
            const bool channel = code == OUTLET_TO_CHANNEL;
            const long where =
                channel ? static_cast<long>(cpl.sewer_outlet_link[j]) * ch.node_dim +
                              cpl.sewer_outlet_node[j]
                        : net.superlink_junc_gnum[j];
            if (std::isnan(v)) {
                raise_error(ERR_STOP, outlet_lines(channel ? msg::kSewerToChannelNaN
                                                           : msg::kSewerToCellNaN,
                                                   j, where));
                return -1;
            }
            if (!channel && std::fabs(s.Q_ds[l]) > 1e-8) sub.superlink_to_ov_flag = 1;
            if (v < 0.0) {
                const std::string text = outlet_lines(
                    channel ? msg::kSewerToChannelNegative : msg::kSewerToCellNegative, j, where);
                std::fputs(text.c_str(), stdout);
                continue;
            }
            if (channel) {
                cpl.sewer_to_chan[j] += v;
                s.to_channel_vol += v;
                if (s.Q_ds[l] > 1e-8) cpl.sewer_to_chan_flag = 1;
            } else {
                const int cell = net.superlink_junc_gnum[j];
                ov_take_sewer_outflow(var, cell, v / s.dx2);
                sub.superlink_q_to_cell[j] += v;
                sub.ov_superlink_vol[cell] -= v;
            }
            s.outflow_vol += v;
            net.Q_junc[j] -= v;
            *handed += v;
        }
    }
    return 0;
}

namespace {

// What the boundary superjunctions took in over a sub-step of dt s (m3).
double boundary_inflow(const superlink_solver& s, const sewer_network& net, double dt) {
    double v = 0.0;
    for (int l = 1; l <= net.links; ++l) {
        if (net.bound[net.ds_junc[l]]) v += s.ds_end_out[l];
        if (net.bound[net.us_junc[l]]) v += s.us_end_out[l];
    }
    for (int j = 1; j <= net.junctions; ++j)
        if (net.bound[j]) v += s.Q_junc_in[j] * dt;
    return v;
}

// Appends the call's line to the flow file; a failed write stops the run.
int flow_line(superlink_solver& s, int call, double dt) {
    if (std::fprintf(s.flow_fp, msg::kSewerFlowLine, call, s.inflow_vol, s.outflow_vol,
                     s.inflow_vol / dt, s.outflow_vol / dt) < 0 ||
        std::fflush(s.flow_fp) != 0) {
        raise_error(ERR_STOP, "%s\n", msg::kSewerFlowFile);
        return -1;
    }
    return 0;
}

} // namespace

int superlink(main_var_struct* var, int call, double dt) {
    subsurface_state& sub = *var->subsurface;
    sewer_network& net = sub.sewer;
    superlink_solver& s = sub.superlink;
    if (call == 0) {
        s.dx2 = var->gridsize * var->gridsize;
        s.ddt_min = 1.0;
        if (!s.flow_fp.open("superlink_flows.out", "w") ||
            std::fputs(msg::kSewerFlowHeader, s.flow_fp) < 0) {
            raise_error(ERR_STOP, "%s\n", msg::kSewerFlowFile); // the network is never solved unset
            return -9;
        }
    }
    if (s.A == nullptr || s.rows == 0) superlink_alloc(s, net);
    if (errptr.stop) return -1;
    if (call == 0) superlink_start(s, net);
    if (call == 1)
        var->subsurface->superlink_init_vol = superlink_pipe_volume(s, net) +
                                              superlink_manhole_volume(s, net) +
                                              superlink_end_half_volume(s, net);

    var->coupling->sewer_to_chan_flag = 0;
    sub.superlink_to_ov_flag = 0;
    s.inflow_vol = s.outflow_vol = s.to_channel_vol = 0.0;
    s.substeps = 0;
    const double dt_c = call > 0 ? superlink_courant(s, net) : 0.0;
    s.last_dt_c = dt_c;
    superlink_inflows(var, s, net, dt);
    // A boundary superjunction's Q_junc gathers volumes over the sub-steps (what it took in,
    // less what its outlets handed on); it becomes a mean rate again at the step's end.
    for (int j = 1; j <= net.junctions; ++j)
        if (net.inlet_type[0][j] > INLET_CAPTURE_ALL) net.Q_junc[j] *= dt;

    double step = superlink_substep(dt, dt_c, s.ddt_min);
    double t = 0.0;
    while (t < dt - 1e-16) {
        step = superlink_step_length(dt, t, step);
        t += step;
        ++s.substeps;
        for (int l = 1; l <= net.links; ++l)
            if (superlink_reduce(s, net, l, step) != 0) return -1;
        superlink_assemble(s, net, step);
        if (superlink_solve_heads(s, net) != 0) return -1;
        for (int l = 1; l <= net.links; ++l)
            superlink_back_substitute(s, net, l);
        superlink_limit_outflows(s, net, step);
        superlink_end_halves(s, net, step);
        double handed = 0.0;
        if (superlink_outlets(var, s, net, &handed) != 0) return -1;
        s.boundary_out_vol += boundary_inflow(s, net, step) - handed;
        superlink_store(s, net, step);
    }
    const double nodes = superlink_pipe_volume(s, net), ends = superlink_end_half_volume(s, net);
    var->subsurface->final_drain_vol = nodes + superlink_manhole_volume(s, net) + ends;
    // The water in the pipes keeps a dry long-term network awake; what a superjunction holds
    // below them (a sump) cannot leave it and does not. The end pipes' halves are in the pipes.
    s.pipe_vol = nodes + ends;
    for (int j = 1; j <= net.junctions; ++j) {
        if (net.bound[j]) continue;
        for (const std::pair<int, int>& e : s.junc_ends[static_cast<size_t>(j)]) {
            if (!junction_holds(s, e)) continue;
            double water = 0.0, top = 0.0;
            end_half(net, e, net.sjunc_head[j], &water, &top);
            s.pipe_vol += water;
        }
    }
    for (int j = 1; j <= net.junctions; ++j)
        if (net.inlet_type[0][j] > INLET_CAPTURE_ALL) net.Q_junc[j] /= dt;
    return flow_line(s, call, dt);
}
