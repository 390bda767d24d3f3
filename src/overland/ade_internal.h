// What the files of the ADE and ADE-PC schemes share, and no other file includes: the view of
// the run state their passes read, the face discharge, the arguments and sums of a pass, and
// the stages each file holds. ade.cpp sets a step up and enters it; ade_step.cpp takes a step's
// sub-steps and the passes around its sweeps (the lakes' bookings, snow, the outlet);
// ade_sweep.cpp sweeps the cells by the neighbour tables; ade_rect.cpp takes the sub-step on a
// rectangle by index arithmetic; ade_check.cpp holds the opening test.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "overland/ade.h"
#include "overland/boundary.h"
#include "overland/overland_lakes.h"
#include "overland/wetlands.h"

class main_var_struct;

namespace ade_detail {

constexpr double kTiny = 1e-16;
// Velocity factor of water moving through the snowpack per unit of snow permeability (cm2).
constexpr double kSnowPermeabilityFactor = 5489647.45;

// Cells per block of the passes that sum volumes or search a maximum. The blocks, not the
// threads, fix the order of the additions, so totals come out the same with any thread count.
constexpr int kBlock = 1024;
// Cells per tile of a fused sweep (a block holds whole tiles).
constexpr int kTile = 256;
constexpr int kTileMax = kTile;
// Values kept per block in ade_state::partial.
constexpr int kPartWidth = 4;

// d^(2/3) for a depth d of at least 1e-16 m, to within a few units in the last place. The
// library cube root costs more than the rest of a face's discharge together: here an estimate
// of d^(-1/3) from the upper half of the bits of d is refined by four Newton steps, which need
// no division. Every step is one the processor's vector unit can take for several depths at
// once (see face_tile).
inline double pow_two_thirds(double d) {
    const uint32_t hi = static_cast<uint32_t>(std::bit_cast<uint64_t>(d) >> 32);
    double r = std::bit_cast<double>(static_cast<uint64_t>(0x553EF0FFu - hi / 3u) << 32);
    for (int k = 0; k < 4; ++k)
        r = r * (4.0 - d * r * r * r) * (1.0 / 3.0);
    return d * r;
}

// What the passes read of the run state. Optional inputs are null while their option is off;
// `plain` says that all of them are off, which selects the lean instantiation of every pass.
struct ov_view {
    int n = 0;
    double dx = 0.0, dx2 = 0.0;
    const int* right = nullptr;
    const int* below = nullptr;
    const int* above = nullptr;
    const int* left = nullptr;
    double inv_dx = 0.0;
    const double* elev = nullptr;
    const double* ret = nullptr;
    // dx / n per cell, n the Manning n of the step (ov_mann_exp, or dist_rough itself when no
    // cell has an exponent): the part of a face's discharge that does not change in a step
    const double* flow_coef = nullptr;
    int outlet = 0;
    bool chan = false; // channel routing on: the outlet does not drain by itself

    const int* dike = nullptr;  // dike side bits
    const int* olake = nullptr; // current overland-lake number
    const lk* olk = nullptr;
    const int* clake = nullptr; // channel-lake number
    const double* clake_elev = nullptr;
    const int* wmask = nullptr; // wetland number
    const wland* wprops = nullptr;
    const double* swe = nullptr; // snow water equivalent, when water is routed through snow
    const double* const* snap = nullptr;
    double snow_darcy = 0.0;
    const double* bl_area = nullptr; // blocked area fraction
    double* const* bl_side = nullptr;
    const int* btype = nullptr; // overland boundary codes
    bool plain = true;
    // The cells of channel and overland lakes in cell order, when lakes are on.
    const int* lake_cells = nullptr;
    int num_lake_cells = 0;
};

inline bool lake_cell(const ov_view& v, int i) {
    return (v.clake && v.clake[i] >= 1) || (v.olake && v.olake[i] >= 1);
}
inline bool head_cell(const ov_view& v, int i) {
    return v.btype && ov_is_head_boundary(v.btype[i]);
}
// Both cells of a face lie in channel lakes, or both in overland lakes.
inline bool lake_pair(const ov_view& v, int i, int j) {
    if (j == 0) return false;
    return (v.clake && v.clake[i] > 0 && v.clake[j] > 0) ||
           (v.olake && v.olake[i] > 0 && v.olake[j] > 0);
}
// Divisor of a cell's depth change: the unblocked share of its area.
inline double open_share(const ov_view& v, int i) {
    if (v.bl_area) {
        const double f = v.bl_area[i];
        if (f < 1.0) return 1.0 - f;
    }
    return 1.0;
}

template <int Dir> inline const int* downstream(const ov_view& v) {
    return Dir == OV_DIR_X ? v.right : v.below;
}
template <int Dir> inline const int* upstream(const ov_view& v) {
    return Dir == OV_DIR_X ? v.left : v.above;
}

// The ADE sub-step's levelling bound. A face never moves, in one sub-step, more water than
// levels the water surfaces of its two cells: beyond that the pair swaps places and
// overshoots. In deep, nearly level water the discharge goes with the square root of a tiny
// slope, so it would move far more than that, and the surface would saw-tooth from sub-step
// to sub-step (the maximum depths keeping the overshoots). With every face of a pass at most
// levelling, each cell's new surface lies between its own and its neighbours' old ones.
// Two cells of the same area level when dx^2 x |zi - zj| / 2 has crossed: the bound of a
// discharge is |zi - zj| x level_coef(s), times the pair's area factor (pair_share).
inline double level_coef(double dx2, double s) {
    return 0.5 * dx2 / s;
}
// q held within +-cap (a select, not a branch, so that tiles of faces vectorise).
inline double level_limit(double q, double cap) {
    return q > cap ? cap : (q < -cap ? -cap : q);
}
// The share of dx^2 that raises cell i's water surface by a unit per unit of depth moved, or 0
// where the pass keeps the cell's depth (lake and specified-head cells): the unblocked share,
// times the snowpack's divisor where the water stands in snow.
inline double surface_share(const ov_view& v, int i) {
    if (lake_cell(v, i) || head_cell(v, i)) return 0.0;
    double a = open_share(v, i);
    if (v.swe && v.swe[i] > kTiny) a *= v.snap[i][4];
    return a;
}
// The levelling volume of a face as a share of that of two plain cells (1 for those, exactly):
// 2 ai aj / (ai + aj); -1 (no bound) where the pass keeps one cell's depth: a lake's edge and a
// specified-head cell exchange water by their own rules (the lake's bookings and room, the
// boundary's totals), against a level the step holds.
inline double pair_share(const ov_view& v, int i, int j) {
    const double ai = surface_share(v, i), aj = surface_share(v, j);
    if (ai == 0.0 || aj == 0.0) return -1.0;
    return 2.0 * ai * aj / (ai + aj);
}

// Discharge (m3/s) across the face from cell i to its neighbour j in direction Dir:
// diffusive-wave Manning flow over the depth above retention, with the exceptions of dikes,
// lakes, wetlands, snow and blocked sides. lv > 0: an ADE sub-step's level_coef, the discharge
// held to the levelling bound; 0: no bound (ADE-PC).
template <bool Plain, int Dir>
inline double face_flux(const ov_view& v, const double* h, int i, int j, double lv) {
    double di = h[i], dj = h[j];
    if constexpr (!Plain) {
        // Only the upper or left cell of the face carries the dike bit that closes it.
        if (v.dike && (v.dike[i] & (Dir == OV_DIR_X ? 2 : 4))) return 0.0;
        if (v.swe) {
            // Water inside a snowpack stands higher than its depth by the pack's divisor.
            if (v.swe[i] > kTiny) di = h[i] / v.snap[i][4];
            if (v.swe[j] > kTiny) dj = h[j] / v.snap[j][4];
        }
    }
    double zi = v.elev[i] + di;
    double zj = v.elev[j] + dj;
    int wi = 0, wj = 0;
    if constexpr (!Plain) {
        if (v.olake) {
            const int li = v.olake[i], lj = v.olake[j];
            if (li > 0 && lj > 0) return 0.0;
            if (li > 0) zi = v.olk[li].wse;
            if (lj > 0) zj = v.olk[lj].wse;
        }
        if (v.clake) {
            const int li = v.clake[i], lj = v.clake[j];
            if (li > 0 && lj > 0) return 0.0;
            if (li > 0) zi = v.clake_elev[li];
            if (lj > 0) zj = v.clake_elev[lj];
        }
        if (v.wmask) {
            wi = v.wmask[i];
            wj = v.wmask[j];
        }
    }
    const double S = (zi - zj) * v.inv_dx;
    if (std::fabs(S) < kTiny) return 0.0;
    auto bounded = [&](double q) {
        if (!(lv > 0.0)) return q;
        double cap = std::fabs(zi - zj) * lv;
        if constexpr (!Plain) {
            const double share = pair_share(v, i, j);
            if (share < 0.0) return q;
            cap *= share;
        }
        return level_limit(q, cap);
    };
    double B = 0.0;
    if constexpr (!Plain) {
        if (v.bl_side) {
            B = Dir == OV_DIR_X ? std::max(v.bl_side[j][4], v.bl_side[i][2])
                                : std::max(v.bl_side[j][1], v.bl_side[i][3]);
        }
    }
    // The upwind cell, chosen by selects rather than a branch: on rough ground the direction
    // of a face changes from cell to cell and would defeat branch prediction.
    const bool down = S > 0.0;
    const int k = down ? i : j;
    const double zk = down ? zi : zj;
    const double sign = down ? 1.0 : -1.0;
    const int w = down ? wi : wj;
    double d = zk - v.elev[k];
    if (w == 0) d -= v.ret[k]; // wetland cells keep no retention
    if (d < kTiny) return 0.0;
    double q = 0.0;
    double vel;
    if constexpr (!Plain) {
        if (w > 0) {
            const wland& wl = v.wprops[w];
            // Up to the layer depth water seeps through the wetland layer, linear in depth.
            if (d <= wl.flow_layer_depth) return bounded(d * S * wl.flow_layer_k * v.dx);
            q = wl.flow_layer_depth * S * wl.flow_layer_k * v.dx;
            d -= wl.flow_layer_depth;
        }
        if (v.swe && v.swe[k] > kTiny) {
            // Darcy flow through the pack.
            vel = v.snow_darcy >= kTiny ? v.snow_darcy * S
                                        : kSnowPermeabilityFactor * (v.snap[k][11] / 10000.0) * S;
            return bounded((1.0 - B) * (q + d * vel * v.dx));
        }
        if (w > 0) {
            const wland& wl = v.wprops[w];
            vel = sign * std::sqrt(std::fabs(S)) * pow_two_thirds(d) / wl.manning_n;
            if (d < wl.transition_depth) {
                const double r = d / wl.transition_depth;
                vel = vel * r + (1.0 - r) * wl.transition_k * S;
            }
            return bounded((1.0 - B) * (q + d * vel * v.dx));
        }
    }
    vel = sign * std::sqrt(std::fabs(S)) * pow_two_thirds(d) * v.flow_coef[k]; // times dx
    return bounded((1.0 - B) * (q + d * vel));
}

// What the lean faces read of a cell besides its depth and elevation: its retention depth and
// flow coefficient, per cell, or one value for all cells when every cell has the same (a plane
// of one roughness, say), which spares the passes two arrays.
struct cell_props {
    const double* ret_;
    const double* coef_;
    double ret(int k) const { return ret_[k]; }
    double coef(int k) const { return coef_[k]; }
};
struct uniform_props {
    double ret_, coef_;
    double ret(int) const { return ret_; }
    double coef(int) const { return coef_; }
};

inline int block_count(int n) {
    return (n + kBlock - 1) / kBlock;
}

// Sums of one pass over the blocks.
struct pass_sums {
    int status = 0;       // 0 ok, 1 warning, 2 failure
    double gained = 0.0;  // m3 gained from head-boundary cells
    double lost = 0.0;    // m3 lost to head-boundary cells
    double outvol = 0.0;  // m3 booked at a head-boundary outlet
    double cleanup = 0.0; // m3 created by clamping negative depths to 0
};

// The same sums for one block of cells, kept in ade_state::partial.
struct block_acc {
    int status = 0;
    double gained = 0.0, lost = 0.0, outvol = 0.0, cleanup = 0.0;
};

// What a pass of a scheme needs besides the view: the depths it moves, the discharges of its
// direction and the step.
struct pass_args {
    double* h;             // depths moved by the pass
    double* dh;            // depth changes, or null where they are not kept
    double* q;             // the direction's discharges
    double s;              // (sub-)step, s
    double* vol = nullptr; // ADE: the direction's face volumes
    double hold_outlet = 0.0;
    double stab = 1.0;
    const double* hd = nullptr; // ADE-PC: depths the discharges come from
    double* hpred = nullptr;    // ADE-PC predictor: predicted depths
    double* qsave = nullptr;    // ADE-PC: saved predictor discharges
    // The discharges must be left in q. Otherwise a pass that can keep them in its own rows
    // (see ade_rows_rect) need not: only the last sub-step's are read after the step.
    bool keep_q = true;
    // The first sub-step of the step's try, whose face volumes start at 0: they are written
    // instead of added to, and need not be zeroed before (rectangle only).
    bool fresh_vol = false;
    // The step's last sub-step, where q takes the step's mean discharges vol / step_dt as the
    // face volumes are completed (rectangle only; see ade_rows_rect), or null.
    double* mean_q = nullptr;
    double step_dt = 0.0;
};

// What the visit of a cell by an ADE pass needs besides the view.
struct visit_args {
    const int* up;       // the direction's upstream neighbours
    double* h;           // depths moved by the pass
    double* dh;          // depth changes, or null where they are not kept
    double* q;           // the direction's discharges
    double* vol;         // the direction's face volumes
    double s, sdx, warn; // sub-step, s / dx2, the grade's share of the depth
    bool long_step;      // the sub-step is long enough to be graded
    int hold_cell;       // the cell graded on hold_outlet instead of its own depth (0: none)
    double hold_outlet;
    bool fresh_vol;  // the face volumes start at 0 (see pass_args)
    double* mean_q;  // receives vol / step_dt, or null
    double step_dt;
};

inline visit_args make_visit_args(const ov_view& v, const pass_args& a, const int* up) {
    return visit_args{up,           a.h,          a.dh,      a.q,      a.vol,
                      a.s,          a.s / v.dx2,  0.5 * a.stab, a.s > 0.1, v.outlet,
                      a.hold_outlet, a.fresh_vol, a.mean_q,  a.step_dt};
}

// Result of the ADE opening test of one direction.
struct check_result {
    bool fail = false;
    double ratio = 0.0; // largest |dh| / (0.25 x stab x h)
    int cell = 0;       // where it occurs (lowest cell number on ties)
    int nan_count = 0;  // ratios that were not a number
};

// Totals of one overland step.
struct step_totals {
    double outvol = 0.0;
    double gained = 0.0;
    double lost = 0.0;
    double cleanup = 0.0;
    void add(const pass_sums& p) {
        outvol += p.outvol;
        gained += p.gained;
        lost += p.lost;
        cleanup += p.cleanup;
    }
};

// Set-up (ade.cpp).
// Fills out[1..n] with dx / rough[i] and returns it.
const double* fill_flow_coef(std::vector<double>& out, const double* rough, int n, double dx);
// Whether the ADE sub-steps go row by row on the rectangle (ade_rows_rect).
bool rect_sub_step(const ov_view& v, const ade_state& st);
// Whether an ADE step leaves the step's mean face discharges (vol / dt) in qx and qy.
bool wants_mean_discharges(main_var_struct* var);

// The steps (ade_step.cpp).
// ADE (overtype 2): stability-controlled sub-steps; false after a fatal error.
bool ade_step(main_var_struct* var, ade_state& st, const ov_view& v, double dt, double min_dt,
              step_totals& tot);
// ADE-PC (overtype 3): the whole step at once, a predictor and a corrector per direction.
void adepc_step(main_var_struct* var, ade_state& st, const ov_view& v, double dt, step_totals& tot);

// The sweeps by the neighbour tables (ade_sweep.cpp), each for the direction dir and the view's
// instantiation (plain or general). fused: the sweep computes the discharges as it goes.
// Face discharges of every cell in direction dir from the depths h (flowxy_pass); with qsave,
// averaged with those saved by the predictor.
void flowxy_dir(const ov_view& v, int dir, const double* h, double* q, const double* qsave,
                double lv);
// One ADE pass (ade_pass).
pass_sums ade_pass_dir(const ov_view& v, int dir, bool fused, const pass_args& a, double* part);
// One ADE sub-step of both passes row by row, `first` the direction of the first (ade_rows).
void ade_rows_dir(const ov_view& v, int first, const std::vector<int>& row_start,
                  const pass_args& a1, const pass_args& a2, std::vector<double>& row_part,
                  pass_sums& s1, pass_sums& s2);
// The ADE-PC predictor (pc_predict) and corrector (pc_correct).
void pc_predict_dir(const ov_view& v, int dir, bool fused, const pass_args& a, double* part);
pass_sums pc_correct_dir(const ov_view& v, int dir, bool fused, const pass_args& a, double* part);
// The two passes' totals from their per-row sums and their statuses.
void row_totals(const double* part, int rows, int st1, int st2, pass_sums& s1, pass_sums& s2);

// The rectangle sub-step (ade_rect.cpp): ade_rows_dir on a rectangle of st.rect_cols columns,
// by index arithmetic, with the cells' own or a uniform retention and roughness.
void ade_rows_rect_dir(const ov_view& v, const cell_props& props, int first, const pass_args& a1,
                       const pass_args& a2, ade_state& st, pass_sums& s1, pass_sums& s2);
void ade_rows_rect_dir(const ov_view& v, const uniform_props& props, int first, const pass_args& a1,
                       const pass_args& a2, ade_state& st, pass_sums& s1, pass_sums& s2);

// The opening test of both directions for a trial sub-step s (ade_check.cpp); instantiated for
// the general passes (Plain false) only.
template <bool Plain>
void check_passes(const ov_view& v, const double* qx, const double* qy, double s, const double* h,
                  double stab, double* part, check_result& rx, check_result& ry);
// The opening test on the lean instantiation, with the step's copy of the depths (hold := h).
void check_passes_plain(const ov_view& v, const double* qx, const double* qy, double s,
                        const double* h, double stab, int cols, double* hold, double* part,
                        check_result& rx, check_result& ry);

} // namespace ade_detail
