#include "overland/explicit_scheme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/lake_books.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/ov_threads.h"
#include "overland/overland_lakes.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"

namespace {

constexpr double kDepthExp = 1.6666666666666667;
constexpr double kOutletExp = 1.666667;
constexpr double kSlopeFloor = 1e-20;
// Split test limits: share of the cell size a face may move in one pass, the depth a face may
// move (m), and how far below zero a losing cell may be drawn (m).
constexpr double kMaxRatio = 0.06;
constexpr double kMaxDepthMove = 0.1;
constexpr double kMaxOverdraw = -0.0001;
// A cell whose depth a pass moves against the way the previous pass moved it, at the same
// rate or faster, asks for a division once the change exceeds the larger of these two: a depth
// (m) and a share of the cell's depth.
constexpr double kMinSeesaw = 0.0001;
constexpr double kSeesawShare = 0.01;
// Pass lengths (s) at or below this are not divided further.
constexpr double kShortestPass = 0.005;
constexpr int kMaxDivisions = 5;
// The passes of a step end when less than this (s) of the step is left.
constexpr double kStepTol = 0.0001;
// Cells per block of the end-of-call clamp sums.
constexpr int kBlock = 1024;

enum form_kind { FORM_A, FORM_B, FORM_C };
enum dir_kind { DIR_X = 0, DIR_Y = 1 };

// What the sweeps read of the run state; optional inputs are null while their option is off.
struct xview {
    int n = 0;
    double dx = 0.0, dx2 = 0.0;
    const int* right = nullptr;
    const int* below = nullptr;
    const int* left = nullptr;
    const int* above = nullptr;
    const double* elev = nullptr;
    const double* ret = nullptr;
    const double* rough = nullptr;
    const double* sox = nullptr;
    const double* soy = nullptr;
    const int* dike = nullptr;
    const int* wmask = nullptr;
    const wland* wprops = nullptr;
    const int* olake = nullptr; // form B: current overland-lake number
    lk* olk = nullptr;
    const int* clake = nullptr; // form C: channel-lake number
    const double* clake_elev = nullptr;
    const int* btype = nullptr;
    int outlet = 0;
    bool chan = false;
    int form = FORM_A;
    double eps = 1e-30;
    bool quiet = false;
};

// Result of one face.
struct face_result {
    double q = 0.0;     // unit-width flux, m2/s, positive from owner to neighbour
    bool set = false;   // the face carried something (q is written)
    double own = 0.0;   // depth increment of the owner, m
    double nb = 0.0;    // depth increment of the neighbour, m
    bool test = false;  // the face takes the split tests
    int tested = 0;     // the cell whose depth is tested (it loses water), 0 for none
    double after = 0.0; // that cell's depth after the face, m
};

inline double sgn(double s) {
    return s >= 0.0 ? 1.0 : -1.0;
}
inline double floor_slope(double s) {
    return std::fabs(s) < kSlopeFloor ? kSlopeFloor : s;
}
inline double manning(double S, double d, double n) {
    return sgn(S) * std::sqrt(std::fabs(S)) / n * std::pow(d, kDepthExp);
}
// Flow above a wetland's seepage layer at depth d2 over the layer, blended towards the
// layer's velocity while d2 is below the transition depth.
inline double wet_above(double S, double d2, const wland& w) {
    if (!(d2 > 0.0)) return 0.0;
    const double F = sgn(S) * std::sqrt(std::fabs(S)) / w.manning_n * std::pow(d2, kDepthExp);
    if (d2 > w.transition_depth) return F;
    const double r = d2 / w.transition_depth;
    return F * r + (1.0 - r) * d2 * S * w.transition_k;
}

// Flux of a lake face with c the cell outside the lake and S the face's slope (positive from
// owner to neighbour). A plain cell's flowing depth is its own above retention, except that
// with `use_lake_depth` water running from the lake onto c flows at the lake's depth over c's
// ground, lake_depth.
double lake_face_flux(const xview& v, const double* h, int c, double S, bool use_lake_depth,
                      double lake_depth) {
    const int w = v.wmask ? v.wmask[c] : 0;
    if (w > 0) {
        const wland& wl = v.wprops[w];
        const double d = h[c] - wl.flow_layer_depth;
        if (!(d > 0.0)) return h[c] * S * wl.flow_layer_k;
        return wl.flow_layer_depth * S * wl.flow_layer_k + wet_above(S, d, wl);
    }
    const double d = use_lake_depth ? lake_depth : h[c] - v.ret[c];
    if (!(d > 0.0)) return 0.0;
    return manning(S, d, v.rough[c]);
}

// One face of the sweep of direction `dir` owned by cell j, over a pass of p seconds, on the
// depths h of the pass start.
face_result face(const xview& v, const double* h, int dir, int j, double p) {
    face_result r;
    const int k = dir == DIR_X ? v.right[j] : v.below[j];
    if (k == 0) return r;
    if (v.dike && (v.dike[j] & (dir == DIR_X ? 2 : 4))) return r;
    const double dx = v.dx;

    // Lake faces.
    int lj = 0, lk_ = 0;
    if (v.form == FORM_B && v.olake) lj = v.olake[j], lk_ = v.olake[k];
    if (v.form == FORM_C && v.clake) lj = v.clake[j], lk_ = v.clake[k];
    if (lj > 0 && lk_ > 0) return r;
    if (lj > 0 || lk_ > 0) {
        const bool owner_out = lj == 0;
        const int c = owner_out ? j : k;
        const int L = owner_out ? lk_ : lj;
        const double wc = h[c] + v.elev[c];
        double q;
        if (v.form == FORM_B) {
            const double wse = v.olk[L].wse;
            const double S = floor_slope((owner_out ? wc - wse : wse - wc) / dx + 1e-20);
            q = lake_face_flux(v, h, c, S, false, 0.0);
        } else {
            const double le = v.clake_elev[L];
            const double S = floor_slope((owner_out ? wc - le : le - wc) / dx);
            const bool from_lake = owner_out ? S < 0.0 : S >= 0.0;
            q = lake_face_flux(v, h, c, S, from_lake, le - v.elev[c]);
        }
        const double dh = p * q / dx;
        r.q = q;
        r.set = true;
        if (owner_out) {
            r.own = -dh;
            // Only a face owned by the cell outside the lake is tested, on that cell when it
            // loses water.
            r.test = v.form == FORM_C;
            if (q > 0.0) r.tested = j, r.after = h[j] - dh;
        } else {
            r.nb = dh;
        }
        return r;
    }

    const double S0 = dir == DIR_X ? v.sox[j] : v.soy[j];
    const int wj = v.wmask ? v.wmask[j] : 0;
    double q;
    r.set = true;
    if (wj <= 0) {
        if (v.form != FORM_B && h[j] < v.ret[j]) return r; // q := 0, nothing moves
        const double S = floor_slope(S0 - (h[k] - h[j]) / dx + v.eps);
        const int u = S >= 0.0 ? j : k;
        const double d = h[u] - v.ret[u];
        q = d > 0.0 ? manning(S, d, v.rough[j]) : 0.0;
    } else {
        const wland& wl = v.wprops[wj];
        const bool kwet = v.wmask[k] >= 1;
        const double S = floor_slope(S0 - (h[k] - h[j]) / dx + v.eps);
        const int u = S >= 0.0 ? j : k;
        double d;
        if (S >= 0.0)
            d = h[j] - wl.flow_layer_depth;
        else
            d = kwet ? h[k] - wl.flow_layer_depth : h[k] - v.ret[k];
        if (!(d > 0.0))
            q = (S >= 0.0 || kwet) ? h[u] * S * wl.flow_layer_k : 0.0;
        else if (!kwet)
            q = manning(S, d, v.rough[k]);
        else
            q = wl.flow_layer_depth * S * wl.flow_layer_k + wet_above(S, d, wl);
    }
    const double dh = p * q / dx;
    r.q = q;
    r.own = -dh;
    r.nb = dh;
    r.test = v.form != FORM_B;
    if (q > 0.0)
        r.tested = j, r.after = h[j] - dh;
    else if (q < 0.0)
        r.tested = k, r.after = h[k] + dh;
    return r;
}

// Form A: a failing test asks for a division, or bars further division (for the rest of the
// worker's sweep) when the pass is already the shortest.
inline void request_or_bar(double dt_cur, bool& barred_here, int& bars, int& requests) {
    if (dt_cur <= kShortestPass) {
        barred_here = true;
        ++bars;
    } else {
        ++requests;
    }
}

struct sweep_counts {
    int requests = 0; // faces that ask for a division
    int bars = 0;     // faces that bar further division (form A at a short pass)
};

// First half of a sweep: every face's flux and the increments it gives, stored per face
// owner, with the split tests while `testing`. Parallel over owners in forms A and C.
sweep_counts sweep_faces(const xview& v, const double* h, int dir, double p, double dt_cur,
                         bool testing, double* q, double* own, double* nb) {
    const int n = v.n;
    const bool par = v.form != FORM_B && n >= kOvParallelCells;
    int requests = 0, bars = 0;
#pragma omp parallel if (par) reduction(+ : requests, bars)
    {
        bool barred_here = false; // form A: this worker has barred division in this sweep
#pragma omp for schedule(static)
        for (int j = 1; j <= n; ++j) {
            const face_result f = face(v, h, dir, j, p);
            if (f.set) q[j] = f.q;
            own[j] = f.own;
            nb[j] = f.nb;
            if (!testing || !f.test) continue;
            const double U = std::fabs(f.q) * p / v.dx;
            const double H = p * f.q / v.dx; // the depth the face moves from owner to neighbour
            const bool ratio = U >= kMaxRatio;
            const bool height = std::fabs(H) > kMaxDepthMove;
            const bool depth = f.tested != 0 && f.after < kMaxOverdraw;
            if (!(ratio || height || depth)) continue;
            if (v.form == FORM_A) {
                if (barred_here) continue;
                std::printf(dir == DIR_X ? overland_msg::kExplicitNeedSplitX
                                         : overland_msg::kExplicitNeedSplitY,
                            U, H, f.after);
                request_or_bar(dt_cur, barred_here, bars, requests);
            } else {
                ++requests;
                if (v.quiet) continue;
                if (ratio)
                    std::printf(overland_msg::kExplicitCelerity[dir], U, H, f.q, dt_cur, j);
                else if (height)
                    std::printf(overland_msg::kExplicitHeight[dir], U, H, f.q, dt_cur, j);
                else
                    std::printf(overland_msg::kExplicitDepth[dir], f.after, f.tested);
            }
        }
    }
    return {requests, bars};
}

// The sweeps of a pass whose increments are still to be added, in sweep order.
struct pass_sweeps {
    int count = 0;
    int dir[2] = {DIR_X, DIR_Y};
};

// The depth change of cell i from the sweeps of the pass: in each sweep the increment of the
// face whose neighbour it is, then that of the face it owns, the order of a serial sweep.
inline double cell_change(const xview& v, const explicit_state& st, const pass_sweeps& ps, int i) {
    double d = 0.0;
    for (int s = 0; s < ps.count; ++s) {
        const bool x = ps.dir[s] == DIR_X;
        const int u = x ? v.left[i] : v.above[i];
        const double* own = (x ? st.own_x : st.own_y).data();
        const double* nb = (x ? st.nb_x : st.nb_y).data();
        if (u != 0) d += nb[u];
        d += own[i];
    }
    return d;
}

// Cell i over the sweeps of the pass: its depth change, the depth it gives away (m, positive),
// and the largest single face of that: the depth it moves (owner to neighbour, m) and its
// direction.
struct cell_loss {
    double net = 0.0; // the cell's depth change of the pass, m
    double out = 0.0;
    double biggest = 0.0;
    double face_dh = 0.0;
    int dir = DIR_X;
};

inline cell_loss loss_of(const xview& v, const explicit_state& st, const pass_sweeps& ps, int i) {
    cell_loss c;
    for (int s = 0; s < ps.count; ++s) {
        const bool x = ps.dir[s] == DIR_X;
        const int u = x ? v.left[i] : v.above[i];
        const double own = (x ? st.own_x : st.own_y)[static_cast<size_t>(i)];
        const double nb = u != 0 ? (x ? st.nb_x : st.nb_y)[static_cast<size_t>(u)] : 0.0;
        c.net += nb;
        c.net += own;
        if (own < 0.0) {
            c.out -= own;
            if (-own > c.biggest) c.biggest = -own, c.face_dh = -own, c.dir = ps.dir[s];
        }
        if (nb < 0.0) {
            c.out -= nb;
            if (-nb > c.biggest) c.biggest = -nb, c.face_dh = nb, c.dir = ps.dir[s];
        }
    }
    return c;
}

// A cell whose depth the scheme does not move (lake cells of the form, specified-head cells).
inline bool kept_cell(const xview& v, int i) {
    const int* keep = v.form == FORM_B ? v.olake : v.form == FORM_C ? v.clake : nullptr;
    return (keep && keep[i] > 0) || (v.btype && ov_is_head_boundary(v.btype[i]));
}

// The pass's tests over cells, after the face tests of its sweeps.
// - Overdraw: a face alone may pass its tests while the cell loses over two or more faces more
//   than it holds, so every cell is tested on the sum of its losses. A cell drawn below the
//   overdraw limit asks for a division (form A bars it at the shortest pass) and prints its
//   diagnostic when no single face of it did.
// - Seesaw (with `seesaw`): a cell whose depth the pass moves against the way the previous pass
//   moved it, at the same rate or faster. Explicit diffusive flow where the water surface is
//   nearly level (the cross-slope flow that gathers water to an outlet, ponds) is unstable at a
//   pass length that every face's own tests accept, and settles into a cell-to-cell,
//   pass-to-pass swing of depths that the outlet discharge follows; a shorter pass damps it.
// Every cell that would still give more than it holds gets the factor that empties it exactly
// in `scale` (1 elsewhere); `any_scaled` tells whether there is one.
sweep_counts test_pass(const xview& v, explicit_state& st, const pass_sweeps& ps, const double* h,
                       double p, double dt_cur, bool testing, bool seesaw, bool& any_scaled) {
    const int n = v.n;
    double* scale = st.scale.data();
    const double* prev = st.prev_rate.data();
    const bool par = v.form != FORM_B && n >= kOvParallelCells;
    int requests = 0, bars = 0, scaled = 0;
#pragma omp parallel if (par) reduction(+ : requests, bars, scaled)
    {
        bool barred_here = false; // form A: this worker has barred division in this pass
#pragma omp for schedule(static)
        for (int i = 1; i <= n; ++i) {
            scale[i] = 1.0;
            if (kept_cell(v, i)) continue;
            const cell_loss c = loss_of(v, st, ps, i);
            const bool over = c.out > h[i];
            if (over) {
                scale[i] = h[i] > 0.0 ? h[i] / c.out : 0.0;
                ++scaled;
            }
            if (!testing) continue;
            const double after = h[i] - c.out;
            const bool overdraw = over && after < kMaxOverdraw;
            const double r = c.net / p;
            const bool swing = seesaw && !overdraw && r * prev[i] < 0.0 &&
                               std::fabs(r) >= std::fabs(prev[i]) &&
                               std::fabs(c.net) > std::max(kMinSeesaw, kSeesawShare * h[i]);
            if (!overdraw && !swing) continue;
            // A face of this cell that failed its own test has printed the cell's line already.
            const bool face_saw_it = overdraw && h[i] - c.biggest < kMaxOverdraw;
            if (v.form == FORM_A) {
                if (barred_here) continue;
                if (!face_saw_it) {
                    if (overdraw)
                        std::printf(c.dir == DIR_X ? overland_msg::kExplicitNeedSplitX
                                                   : overland_msg::kExplicitNeedSplitY,
                                    c.biggest, c.face_dh, after);
                    else
                        std::printf(c.dir == DIR_X ? overland_msg::kExplicitNeedSplitX
                                                   : overland_msg::kExplicitNeedSplitY,
                                    std::fabs(c.net), c.net, h[i] + c.net);
                }
                request_or_bar(dt_cur, barred_here, bars, requests);
            } else {
                ++requests;
                if (face_saw_it || v.quiet) continue;
                if (overdraw)
                    std::printf(overland_msg::kExplicitDepth[c.dir], after, i);
                else
                    std::printf(overland_msg::kExplicitHeight[c.dir], std::fabs(c.net), c.net,
                                c.net * v.dx / p, dt_cur, i);
            }
        }
    }
    any_scaled = scaled > 0;
    return {requests, bars};
}

// Scales the faces along which a cell loses more than it holds by that cell's factor, so that
// the cell empties exactly; its neighbours receive that much less. Every face loses water from
// one cell only, so each face is scaled by one iteration.
void scale_losses(const xview& v, explicit_state& st, const pass_sweeps& ps, double* qx,
                  double* qy) {
    const int n = v.n;
    const double* scale = st.scale.data();
    const bool par = v.form != FORM_B && n >= kOvParallelCells;
#pragma omp parallel for schedule(static) if (par)
    for (int i = 1; i <= n; ++i) {
        const double f = scale[i];
        if (!(f < 1.0)) continue;
        for (int s = 0; s < ps.count; ++s) {
            const bool x = ps.dir[s] == DIR_X;
            double* own = (x ? st.own_x : st.own_y).data();
            double* nb = (x ? st.nb_x : st.nb_y).data();
            double* q = x ? qx : qy;
            if (own[i] < 0.0) {
                own[i] *= f;
                nb[i] *= f;
                q[i] *= f;
            }
            const int u = x ? v.left[i] : v.above[i];
            if (u != 0 && nb[u] < 0.0) {
                nb[u] *= f;
                own[u] *= f;
                q[u] *= f;
            }
        }
    }
}

// Volumes a pass books for the specified-head cells, m3.
struct head_sums {
    double lost = 0.0, gained = 0.0, outvol = 0.0;
    void clear() { lost = gained = outvol = 0.0; }
};

// Second half of the sweeps: every cell takes its change, except the cells the form keeps
// (lake cells) and the specified-head cells, whose change is booked instead. Parallel over
// cells in forms A and C.
void apply_changes(const xview& v, explicit_state& st, const pass_sweeps& ps, double p, double* h,
                   head_sums& hs) {
    for (int i : st.head_cells) {
        const double d = cell_change(v, st, ps, i);
        if (i == v.outlet && !v.chan)
            hs.outvol += d * v.dx2;
        else if (d > 0.0)
            hs.lost += d * v.dx2;
        else
            hs.gained -= d * v.dx2;
    }
    const int n = v.n;
    const int* keep = v.form == FORM_B ? v.olake : v.form == FORM_C ? v.clake : nullptr;
    const int* btype = v.btype;
    double* rate = st.prev_rate.data();
    const bool par = v.form != FORM_B && n >= kOvParallelCells;
#pragma omp parallel for schedule(static) if (par)
    for (int i = 1; i <= n; ++i) {
        rate[i] = 0.0;
        if (keep && keep[i] > 0) continue;
        if (btype && ov_is_head_boundary(btype[i])) continue;
        const double d = cell_change(v, st, ps, i);
        h[i] += d;
        rate[i] = d / p; // for the next pass's seesaw test
    }
}

// Form C: the water that crossed the faces beside channel lakes goes into or out of the lakes.
// A lake never gives more than it holds: such a face is closed before the depths move.
void book_channel_lakes(const xview& v, explicit_state& st, main_var_struct* var) {
    const double* vol = chan_view(var)->lake_volume;
    for (int code : st.lake_edge) {
        const int j = code / 2;
        const int dir = code % 2;
        const int k = dir == DIR_X ? v.right[j] : v.below[j];
        const bool owner_out = v.clake[j] == 0;
        const int L = owner_out ? v.clake[k] : v.clake[j];
        double& inc = owner_out ? (dir == DIR_X ? st.own_x : st.own_y)[static_cast<size_t>(j)]
                                : (dir == DIR_X ? st.nb_x : st.nb_y)[static_cast<size_t>(j)];
        const double w = -inc * v.dx2; // m3 into the lake
        if (w >= 0.0) {
            chan_lake_receive(var, L, w);
        } else if (vol[L] < -w) {
            inc = 0.0;
            (dir == DIR_X ? var->ov->qx : var->ov->qy)[j] = 0.0;
        } else {
            chan_lake_give(var, L, -w);
        }
    }
}

// Form B: the water that crossed the faces beside overland lakes in the sweep of `dir`, after
// any scaling of the losses, goes into the lakes' volume change of the step. A lake never
// gives more than its room: a face that would take more takes what is left of it, before the
// depths move.
void book_overland_lakes(const xview& v, explicit_state& st, int dir, double* q) {
    double* room = st.lake_room.data();
    for (int code : st.lake_edge) {
        if (code % 2 != dir) continue;
        const int j = code / 2;
        const int k = dir == DIR_X ? v.right[j] : v.below[j];
        const bool owner_out = v.olake[j] == 0;
        const int L = owner_out ? v.olake[k] : v.olake[j];
        const size_t at = static_cast<size_t>(j);
        double& inc = owner_out ? (dir == DIR_X ? st.own_x : st.own_y)[at]
                                : (dir == DIR_X ? st.nb_x : st.nb_y)[at];
        double w = -inc * v.dx2; // m3 into the lake
        const double left = std::max(room[L], 0.0);
        if (w < -left) {
            const double f = left / -w;
            inc *= f;
            q[j] *= f;
            w = -inc * v.dx2;
        }
        room[L] += w;
        v.olk[L].step_dvol += w;
    }
}

xview make_view(main_var_struct* var, int form) {
    xview v;
    v.n = var->num_cells;
    v.dx = var->gridsize;
    v.dx2 = v.dx * v.dx;
    v.right = var->rightcon;
    v.below = var->belowcon;
    v.left = var->leftcon;
    v.above = var->abovecon;
    v.elev = var->elev;
    v.ret = var->ov->retent_dep;
    v.rough = var->ov->dist_rough;
    v.sox = var->sox;
    v.soy = var->soy;
    if (var->overland_opts->dike_map && var->ov->dike_mask) v.dike = var->ov->dike_mask;
    if (var->ov->sw.wetlands && var->ov->wetland_mask && var->ov->wetland_props) {
        v.wmask = var->ov->wetland_mask;
        v.wprops = var->ov->wetland_props.get();
    }
    if (form == FORM_B) {
        v.olake = var->ov->oland_lake_new;
        v.olk = var->ov->oland_lakes.get();
    }
    if (form == FORM_C) {
        v.clake = chan_view(var)->lake_mask;
        v.clake_elev = chan_view(var)->lake_elev;
    }
    if (var->ov->sw.ov_boundary && var->ov->boundary_type) v.btype = var->ov->boundary_type;
    v.outlet = var->outlet_cell;
    v.chan = input_view(var)->chan_explic != 0;
    v.form = form;
    v.eps = form == FORM_A ? 1e-30 : 1e-20;
    v.quiet = var->quiet != 0;
    return v;
}

// Sizes the work space for the run's grid and lakes (the first call of a run does the work).
void prepare(explicit_state& st, const main_var_struct* var, int form, const xview& v) {
    const size_t cells = static_cast<size_t>(var->num_cells) + 1;
    for (auto* a : {&st.h_old, &st.own_x, &st.nb_x, &st.own_y, &st.nb_y, &st.scale, &st.prev_rate})
        if (a->size() < cells) a->assign(cells, 0.0);
    const size_t blocks = static_cast<size_t>((var->num_cells + kBlock - 1) / kBlock);
    if (st.partial.size() < blocks) st.partial.assign(blocks, 0.0);
    if (form == FORM_C) {
        const size_t lakes = static_cast<size_t>(chan_view(var)->num_lakes) + 1;
        for (auto* a : {&st.lakeelev_old, &st.lakevol_old, &st.lakeindv_old, &st.lakeoutdv_old})
            if (a->size() < lakes) a->assign(lakes, 0.0);
    }
    if (form == FORM_B) {
        const size_t lakes = static_cast<size_t>(var->ov->num_oland_lakes) + 1;
        if (st.lake_room.size() < lakes) st.lake_room.assign(lakes, 0.0);
    }
    st.head_cells.clear();
    if (v.btype)
        for (int i = 1; i <= v.n; ++i)
            if (ov_is_head_boundary(v.btype[i])) st.head_cells.push_back(i);
    st.lake_edge.clear();
    const int* lake = form == FORM_C ? v.clake : form == FORM_B ? v.olake : nullptr;
    if (lake)
        for (int j = 1; j <= v.n; ++j)
            for (int dir : {DIR_X, DIR_Y}) {
                const int k = dir == DIR_X ? v.right[j] : v.below[j];
                if (k != 0 && (lake[j] > 0) != (lake[k] > 0)) st.lake_edge.push_back(2 * j + dir);
            }
}

// Sets every depth below 0 to 0; returns the water this creates, m3. The sums go by blocks,
// so that the total does not depend on the thread count.
double clamp_negative(const xview& v, explicit_state& st, double* h) {
    const int n = v.n;
    const int blocks = (n + kBlock - 1) / kBlock;
    double* part = st.partial.data();
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int b = 0; b < blocks; ++b) {
        const int lo = 1 + b * kBlock;
        const int hi = std::min(n, lo + kBlock - 1);
        double s = 0.0;
        for (int i = lo; i <= hi; ++i)
            if (h[i] < 0.0) {
                s -= h[i] * v.dx2;
                h[i] = 0.0;
            }
        part[b] = s;
    }
    double total = 0.0;
    for (int b = 0; b < blocks; ++b)
        total += part[b];
    return total;
}

// Forms A and C: passes over the step, restarted from the call's start with a third of the
// pass length when a sweep asks for it.
void adaptive(main_var_struct* var, explicit_state& st, const xview& v, double dt, double& dt_cur,
              head_sums& hs) {
    const int n = v.n;
    double* h = var->ov->h;
    double* dh = var->ov->dh;
    double* qx = var->ov->qx;
    double* qy = var->ov->qy;
    const double* hcopy = st.h_old.data();
    const bool par = n >= kOvParallelCells;
    const bool quiet = v.quiet;
    int order[2];
    order[0] = st.callnum == 1 ? DIR_Y : DIR_X;
    order[1] = st.callnum == 1 ? DIR_X : DIR_Y;
    int divisions = 0;
    bool barred = false;
    for (;;) { // one attempt of the whole step
        const bool form_c = v.form == FORM_C;
#pragma omp parallel for schedule(static) if (par)
        for (int i = 1; i <= n; ++i) {
            dh[i] = 0.0;
            h[i] = hcopy[i];
            if (form_c) qx[i] = qy[i] = 0.0;
        }
        if (form_c) {
            for (int L = 1; L <= chan_view(var)->num_lakes; ++L)
                chan_lake_restore(var, L, st.lakeelev_old[static_cast<size_t>(L)],
                                  st.lakevol_old[static_cast<size_t>(L)]);
        }
        hs.clear();
        double elapsed = 0.0;
        bool restart = false;
        long long passes = 0;
        // A sweep's (or the pass's) tests asked for a division or barred it: true when the
        // step is to restart with a shorter pass.
        auto divide = [&](const sweep_counts& c) {
            if (barred || (c.requests == 0 && c.bars == 0)) return false;
            if (c.bars > 0 || (form_c && dt_cur <= kShortestPass)) {
                barred = true;
                return false;
            }
            if (divisions < kMaxDivisions) {
                dt_cur /= 3.0;
                ++divisions;
                if (!quiet) std::printf(overland_msg::kExplicitChanging, dt_cur);
                st.last_dt = dt_cur;
                st.steps_more = 4;
                return true;
            }
            barred = true;
            if (!quiet) std::fputs(overland_msg::kExplicitCannotDivide, stdout);
            return false;
        };
        while (!(dt - elapsed < kStepTol)) {
            const double p = std::min(dt_cur, dt - elapsed);
            pass_sweeps ps;
            for (int k = 0; k < 2 && !restart; ++k) {
                const int dir = order[k];
                double* own = (dir == DIR_X ? st.own_x : st.own_y).data();
                double* nb = (dir == DIR_X ? st.nb_x : st.nb_y).data();
                const sweep_counts c =
                    sweep_faces(v, h, dir, p, dt_cur, !barred, dir == DIR_X ? qx : qy, own, nb);
                restart = divide(c);
                ps.dir[ps.count++] = dir;
            }
            if (restart) break;
            bool any_scaled = false;
            restart = divide(test_pass(v, st, ps, h, p, dt_cur, !barred, true, any_scaled));
            if (restart) break;
            if (any_scaled) scale_losses(v, st, ps, qx, qy);
            if (form_c) book_channel_lakes(v, st, var);
            apply_changes(v, st, ps, p, h, hs);
            elapsed += p;
            ++passes;
        }
        st.cell_passes += passes * n;
        if (!restart) return;
    }
}

// Form B: one serial pass of the whole step, right-hand faces first, then the faces below on
// the depths the first sweep left.
void overland_lake_pass(main_var_struct* var, explicit_state& st, const xview& v, double dt,
                        head_sums& hs) {
    double* h = var->ov->h;
    double* dh = var->ov->dh;
    for (int i = 1; i <= v.n; ++i)
        dh[i] = 0.0;
    hs.clear();
    olake_room(v.n, v.olake, v.elev, v.dx, var->ov->num_oland_lakes, v.olk, st.lake_room.data());
    for (int dir : {DIR_X, DIR_Y}) {
        double* own = (dir == DIR_X ? st.own_x : st.own_y).data();
        double* nb = (dir == DIR_X ? st.nb_x : st.nb_y).data();
        sweep_faces(v, h, dir, dt, dt, false, dir == DIR_X ? var->ov->qx : var->ov->qy, own, nb);
        pass_sweeps ps;
        ps.dir[ps.count++] = dir;
        bool any_scaled = false;
        test_pass(v, st, ps, h, dt, dt, false, false, any_scaled);
        if (any_scaled) scale_losses(v, st, ps, var->ov->qx, var->ov->qy);
        book_overland_lakes(v, st, dir, dir == DIR_X ? var->ov->qx : var->ov->qy);
        apply_changes(v, st, ps, dt, h, hs);
    }
    st.cell_passes += v.n;
}

} // namespace

double route_overland_adtv_wetlands(main_var_struct* var, double dt) {
    if (!var->ov->ov_explicit) var->ov->ov_explicit = std::make_unique<explicit_state>();
    explicit_state& st = *var->ov->ov_explicit;
    const int n = var->num_cells;
    const bool clakes = chan_view(var)->lakes_present && chan_view(var)->num_lakes > 0 &&
                        chan_view(var)->lake_mask && chan_view(var)->lake_elev &&
                        chan_view(var)->lake_volume && chan_view(var)->lake_in_dv &&
                        chan_view(var)->lake_out_dv;
    const bool olakes = var->overland_opts->overland_lake_map && var->ov->num_oland_lakes > 0 &&
                        var->ov->oland_lake_new && var->ov->oland_lakes;
    const int form = clakes ? FORM_C : olakes ? FORM_B : FORM_A;
    const xview v = make_view(var, form);
    prepare(st, var, form, v);

    // Call set-up.
    st.callnum = (st.callnum + 1) % 2;
    double dt_cur;
    if (st.steps_more > 0) {
        dt_cur = st.last_dt;
        st.steps_more -= 1;
        st.was_stepped = 1;
    } else {
        dt_cur = dt;
        if (st.was_stepped == 1) {
            if (!v.quiet) std::printf(overland_msg::kExplicitReset, dt);
            st.was_stepped = 0;
        }
    }
    double* h = var->ov->h;
    double* qx = var->ov->qx;
    double* qy = var->ov->qy;
    double* hcopy = st.h_old.data();
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i) {
        hcopy[i] = h[i];
        qx[i] = 0.0;
        qy[i] = 0.0;
    }
    if (form == FORM_C) {
        for (int L = 1; L <= chan_view(var)->num_lakes; ++L) {
            const size_t l = static_cast<size_t>(L);
            st.lakeelev_old[l] = chan_view(var)->lake_elev[L];
            st.lakevol_old[l] = chan_view(var)->lake_volume[L];
            st.lakeindv_old[l] = chan_view(var)->lake_in_dv[L];
            st.lakeoutdv_old[l] = chan_view(var)->lake_out_dv[L];
        }
    }

    head_sums hs;
    if (form == FORM_B)
        overland_lake_pass(var, st, v, dt, hs);
    else
        adaptive(var, st, v, dt, dt_cur, hs);

    // Call end.
    var->ov->ov_cleanup_error += clamp_negative(v, st, h);
    if (var->overland_opts->lowspot_file_given) lowspot_q(var, dt, &hs.lost, &hs.gained);
    book_head_boundary_out(var, hs.lost);
    book_head_boundary_in(var, hs.gained);
    double outvol = hs.outvol;
    const int o = v.outlet;
    const bool head_outlet = o > 0 && v.btype && ov_is_head_boundary(v.btype[o]);
    if (!v.chan && o > 0 && !head_outlet && h[o] > 0.0) {
        const double Q =
            std::sqrt(var->outslope) * std::pow(h[o], kOutletExp) * v.dx / var->ov->dist_rough[o];
        const double vol = std::min(Q * dt, h[o] * v.dx2);
        h[o] -= vol / v.dx2;
        if (h[o] < 0.0) h[o] = 0.0;
        outvol += vol;
    }
    const double dx = v.dx;
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i) {
        qx[i] *= dx;
        qy[i] *= dx;
    }
    return v.chan ? 0.0 : outvol;
}
