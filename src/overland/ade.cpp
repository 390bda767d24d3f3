#include "overland/ade.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <omp.h>
#include <type_traits>

#include "channel/channel_view.h"
#include "channel/lake_books.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/ov_threads.h"
#include "overland/overland_lakes.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/surface.h"
#include "overland/wetlands.h"
#include "snow/snow_view.h"

namespace {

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

// Codes the ADE opening test passes over: the specified-head codes and the two flux codes.
inline bool check_skip_code(int c) {
    return ov_is_head_boundary(c) || c == OV_BOUND_TS_FLUX_CFS || c == OV_BOUND_TS_FLUX_CMS;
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

// Fills out[1..n] with dx / rough[i] and returns it.
const double* fill_flow_coef(std::vector<double>& out, const double* rough, int n, double dx) {
    out.resize(static_cast<size_t>(n) + 1);
    double* c = out.data();
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i)
        c[i] = dx / rough[i];
    return c;
}

ov_view make_view(main_var_struct* var, const double* flow_coef) {
    ov_view v;
    v.n = var->num_cells;
    v.dx = var->gridsize;
    v.dx2 = var->gridsize * var->gridsize;
    v.inv_dx = 1.0 / var->gridsize;
    v.right = var->rightcon;
    v.below = var->belowcon;
    v.above = var->abovecon;
    v.left = var->leftcon;
    v.elev = var->elev;
    v.ret = var->ov->retent_dep;
    v.flow_coef = flow_coef;
    v.outlet = var->outlet_cell;
    v.chan = input_view(var)->chan_explic != 0;
    if (var->overland_opts->dike_map && var->ov->dike_mask) v.dike = var->ov->dike_mask;
    if (var->overland_opts->overland_lake_map && var->ov->oland_lake_new && var->ov->oland_lakes) {
        v.olake = var->ov->oland_lake_new;
        v.olk = var->ov->oland_lakes.get();
    }
    if (chan_view(var)->lakes_present && chan_view(var)->lake_mask && chan_view(var)->lake_elev) {
        v.clake = chan_view(var)->lake_mask;
        v.clake_elev = chan_view(var)->lake_elev;
    }
    if (var->ov->sw.wetlands && var->ov->wetland_mask && var->ov->wetland_props) {
        v.wmask = var->ov->wetland_mask;
        v.wprops = var->ov->wetland_props.get();
    }
    if (var->ov->sw.route_lat_snow && snow_view(var)->snowdepth &&
        snow_view(var)->snap_korve_params) {
        v.swe = snow_view(var)->snowdepth;
        v.snap = snow_view(var)->snap_korve_params;
        v.snow_darcy = var->ov->sw.snow_darcy;
    }
    if (var->overland_opts->ovr_flow_block && var->ov->ovr_flow_block_area_frac &&
        var->ov->ovr_flow_block_frac) {
        v.bl_area = var->ov->ovr_flow_block_area_frac;
        v.bl_side = var->ov->ovr_flow_block_frac;
    }
    // Normal-depth and rating-curve cells are drained by the boundary step and route like any
    // other cell: only specified-head and given-discharge codes need the general passes.
    if (var->ov->sw.ov_boundary && var->ov->boundary_type) {
        ov_boundary_index(var);
        if (var->ov->boundary_ade_codes) v.btype = var->ov->boundary_type;
    }
    v.plain = !(v.dike || v.olake || v.clake || v.wmask || v.swe || v.bl_area || v.btype);
    return v;
}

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

// The faces of a tile of m cells lo.. (m at most kTile) on the lean instantiation:
// out[t] := face_flux(i, j) for cell i = lo + t and its neighbour j = nb(i) downstream, 0 where
// there is none (j = 0). The discharges come out exactly as face_flux gives them: the same
// operations in the same order, only the powers and the products of the faces of the tile are
// taken together, which the compiler turns into vector instructions. lv: the sub-step's
// level_coef.
template <class Props, class Nb>
inline void lean_faces(const ov_view& v, const Props& p, const double* h, int lo, int m, Nb nb,
                       double lv, double* out) {
    double depth[kTileMax], slope[kTileMax], coef[kTileMax], cap[kTileMax];
    for (int t = 0; t < m; ++t) {
        const int i = lo + t;
        const int j = nb(i);
        // A face with no flow keeps a depth the power can take and gives 0.
        depth[t] = 1.0, slope[t] = 0.0, coef[t] = 0.0, cap[t] = 0.0;
        if (j == 0) continue;
        const double zi = v.elev[i] + h[i];
        const double zj = v.elev[j] + h[j];
        cap[t] = std::fabs(zi - zj) * lv;
        const double S = (zi - zj) * v.inv_dx;
        if (std::fabs(S) < kTiny) continue;
        const bool down = S > 0.0;
        const int k = down ? i : j;
        const double zk = down ? zi : zj;
        const double sign = down ? 1.0 : -1.0;
        double d = zk - v.elev[k];
        d -= p.ret(k);
        if (d < kTiny) continue;
        depth[t] = d;
        slope[t] = sign * std::sqrt(std::fabs(S));
        coef[t] = p.coef(k);
    }
#pragma omp simd
    for (int t = 0; t < m; ++t) {
        const double d = depth[t];
        const double vel = slope[t] * pow_two_thirds(d) * coef[t];
        out[t] = level_limit((1.0 - 0.0) * (0.0 + d * vel), cap[t]);
    }
}

// The rectangle sub-step's row kernels (ade_rows_rect): the faces of a tile and the visits of
// its cells, each a single loop without branches over cells that sit next to each other in
// memory, so that the compiler takes several cells per instruction. The kernels are built once
// for the processor's widest vector unit as well as for the plain instruction set, and the run
// picks the widest the processor has; every lane does the scalar operations in the scalar
// order (the source file is built without fused multiply-adds), so the results are the same
// bits on any of them.
struct rect_faces_in {
    const double* elev;
    const double* h;
    double inv_dx;
    const double* ret;  // per cell, or null: ret0 on every cell
    const double* coef; // per cell, or null: coef0 on every cell
    double ret0, coef0;
    double lv; // the sub-step's level_coef
};

// out[t] := the lean face discharge from cell i = lo + t to cell i + off for t < mv, 0 for
// mv <= t < m: lean_faces' values, the faces without flow taken with a depth of 1, a slope and a
// coefficient of 0 as there.
template <bool PerCell>
[[gnu::always_inline]] inline void rect_faces_body(const rect_faces_in& f, int lo, int m, int mv,
                                                   int off, double* out) {
    const double* elev = f.elev;
    const double* h = f.h;
    double depth_of[kTileMax], slope_of[kTileMax], coef_of[kTileMax], cap_of[kTileMax];
    // Two loops, as in lean_faces: the plain instruction set takes the second only.
#pragma omp simd
    for (int t = 0; t < mv; ++t) {
        const int i = lo + t, j = i + off;
        const double ei = elev[i], ej = elev[j];
        const double zi = ei + h[i];
        const double zj = ej + h[j];
        const double S = (zi - zj) * f.inv_dx;
        cap_of[t] = std::fabs(zi - zj) * f.lv;
        const bool down = S > 0.0;
        const double zk = down ? zi : zj;
        double d = zk - (down ? ei : ej);
        double ck = f.coef0;
        if constexpr (PerCell) {
            const double ri = f.ret[i], rj = f.ret[j], ci = f.coef[i], cj = f.coef[j];
            d -= down ? ri : rj;
            ck = down ? ci : cj;
        } else {
            d -= f.ret0;
        }
        const double sign = down ? 1.0 : -1.0;
        // Both tests taken, not short-cut, so that the loop has no branch.
        const bool flows = !(std::fabs(S) < kTiny) & !(d < kTiny);
        depth_of[t] = flows ? d : 1.0;
        slope_of[t] = flows ? sign * std::sqrt(std::fabs(S)) : 0.0;
        coef_of[t] = flows ? ck : 0.0;
    }
#pragma omp simd
    for (int t = 0; t < mv; ++t) {
        const double depth = depth_of[t];
        const double vel = slope_of[t] * pow_two_thirds(depth) * coef_of[t];
        out[t] = level_limit((1.0 - 0.0) * (0.0 + depth * vel), cap_of[t]);
    }
    for (int t = mv; t < m; ++t)
        out[t] = 0.0;
}

// What the visits of a pass need: visit_args' values on the lean instantiation.
struct rect_visit_in {
    double* h;
    double* dh;     // or null (Dh false)
    double* vol;
    double* mean_q; // or null (Mean false)
    double s, sdx, warn, step_dt, dx2, hold_outlet;
    bool long_step;
    int hold_cell;
};

// ade_move<true> on the cells lo..lo+m-1 (m at most kTile), cell lo + t between the faces
// q_in[t] and q_out[t]: returns the worst status, and adds the water created by clamping to
// `cleanup` in cell order, as the visits one by one do.
template <bool Dh, bool Fresh, bool Mean>
[[gnu::always_inline]] inline int rect_visit_body(const rect_visit_in& a, int lo, int m,
                                                  const double* q_in, const double* q_out,
                                                  double& cleanup) {
    double* h = a.h + lo;
    double* vol = a.vol + lo;
    double hn_of[kTileMax];
    int worst = 0, negative = 0;
#pragma omp simd reduction(max : worst, negative)
    for (int t = 0; t < m; ++t) {
        const double qo = q_out[t];
        const double d = (q_in[t] - qo) * a.sdx;
        if constexpr (Dh) a.dh[lo + t] = d;
        const double vv = (Fresh ? 0.0 : vol[t]) + a.s * qo;
        vol[t] = vv;
        if constexpr (Mean) a.mean_q[lo + t] = vv / a.step_dt;
        const double h0 = h[t];
        const double hold = lo + t == a.hold_cell ? a.hold_outlet : h0;
        double hn = h0 + d;
        // The tests are all taken, not short-cut, so that the loop has no branch.
        const bool fails = std::isnan(hn) | (hn < -1e-5);
        const bool warns =
            (hn < -1e-8) | (a.long_step & (hold > 0.01) & (std::fabs(d) > a.warn * hold));
        const int cs = fails ? 2 : (warns ? 1 : 0);
        hn_of[t] = hn;
        negative = std::max(negative, hn < 0.0 ? 1 : 0);
        h[t] = hn < 0.0 ? 0.0 : hn;
        worst = std::max(worst, cs);
    }
    if (negative)
        for (int t = 0; t < m; ++t)
            if (hn_of[t] < 0.0) cleanup -= hn_of[t] * a.dx2;
    return worst;
}

using rect_faces_fn = void (*)(const rect_faces_in&, int, int, int, int, double*);
using rect_visit_fn = int (*)(const rect_visit_in&, int, int, const double*, const double*,
                              double&);
// The kernels of one instruction set: faces[per cell], visit[dh x 4 + fresh x 2 + mean].
struct rect_kernels {
    rect_faces_fn faces[2];
    rect_visit_fn visit[8];
};

#define KORVE_RECT_KERNELS(NAME, ATTR)                                                           \
    template <bool PerCell>                                                                      \
    ATTR void NAME##_faces(const rect_faces_in& f, int lo, int m, int mv, int off, double* out) { \
        rect_faces_body<PerCell>(f, lo, m, mv, off, out);                                        \
    }                                                                                            \
    template <bool Dh, bool Fresh, bool Mean>                                                    \
    ATTR int NAME##_visit(const rect_visit_in& a, int lo, int m, const double* q_in,             \
                          const double* q_out, double& cleanup) {                               \
        return rect_visit_body<Dh, Fresh, Mean>(a, lo, m, q_in, q_out, cleanup);                 \
    }                                                                                            \
    const rect_kernels NAME##_kernels = {                                                        \
        {NAME##_faces<false>, NAME##_faces<true>},                                               \
        {NAME##_visit<false, false, false>, NAME##_visit<false, false, true>,                    \
         NAME##_visit<false, true, false>, NAME##_visit<false, true, true>,                      \
         NAME##_visit<true, false, false>, NAME##_visit<true, false, true>,                      \
         NAME##_visit<true, true, false>, NAME##_visit<true, true, true>}};

KORVE_RECT_KERNELS(base, )
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVE_VECTOR_KERNELS 1
KORVE_RECT_KERNELS(avx2, [[gnu::target("avx2")]])
KORVE_RECT_KERNELS(avx512, [[gnu::target("avx512f,avx512vl,avx512dq")]])
#endif
#undef KORVE_RECT_KERNELS

// The kernels the run uses: the widest the processor has, or those of the level a test asked
// for (ade_kernel_level).
int g_kernel_level = -1;
const rect_kernels& rect_kernels_for_cpu() {
#ifdef KORVE_VECTOR_KERNELS
    __builtin_cpu_init();
    const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                      __builtin_cpu_supports("avx512dq");
    const bool avx2 = __builtin_cpu_supports("avx2");
    const int level = g_kernel_level < 0 ? 2 : g_kernel_level;
    if (level >= 2 && wide) return avx512_kernels;
    if (level >= 1 && avx2) return avx2_kernels;
#endif
    return base_kernels;
}

// The faces' inputs of the rectangle sub-step for the cells' retention and roughness.
constexpr int props_per_cell(const uniform_props&) {
    return 0;
}
constexpr int props_per_cell(const cell_props&) {
    return 1;
}
rect_faces_in faces_in(const ov_view& v, const uniform_props& p, const double* h, double lv) {
    return rect_faces_in{v.elev, h, v.inv_dx, nullptr, nullptr, p.ret_, p.coef_, lv};
}
rect_faces_in faces_in(const ov_view& v, const cell_props& p, const double* h, double lv) {
    return rect_faces_in{v.elev, h, v.inv_dx, p.ret_, p.coef_, 0.0, 0.0, lv};
}

// The faces of the tile lo..hi in direction Dir on the lean instantiation, by the neighbour
// tables: q[i] := face_flux(i, j) for every cell whose neighbour j downstream is 1..last, 0
// where there is none; cells whose neighbour lies beyond `last` are left alone.
template <int Dir>
inline void face_tile(const ov_view& v, const double* h, double* q, int lo, int hi, int last,
                      double lv) {
    const int* dn = downstream<Dir>(v);
    double out[kTileMax];
    const int m = hi - lo + 1;
    lean_faces(
        v, cell_props{v.ret, v.flow_coef}, h, lo, m, [dn](int i) { return dn[i]; }, lv, out);
    for (int t = 0; t < m; ++t) {
        const int j = dn[lo + t];
        if (j <= last) q[lo + t] = out[t];
    }
}

// Face discharges of every cell in direction Dir from the depths h. With Avg, the result is
// averaged with the saved predictor discharge qsave, except on faces inside lakes. lv: as for
// face_flux.
template <bool Plain, int Dir, bool Avg>
void flowxy_pass(const ov_view& v, const double* h, double* q, const double* qsave, double lv) {
    const int* nb = downstream<Dir>(v);
    const int n = v.n;
    team_for(n, n >= kOvParallelCells, [&](int i) {
        const int j = nb[i];
        const double qn = j ? face_flux<Plain, Dir>(v, h, i, j, lv) : 0.0;
        if constexpr (Avg) {
            if (!Plain && lake_pair(v, i, j))
                q[i] = qn;
            else
                q[i] = (qsave[i] + qn) / 2.0;
        } else {
            q[i] = qn;
        }
    });
}

// Calls f with the instantiation flags (plain or general, direction) as integral constants.
template <class F> decltype(auto) dispatch(const ov_view& v, int dir, F&& f) {
    using PX = std::integral_constant<int, OV_DIR_X>;
    using PY = std::integral_constant<int, OV_DIR_Y>;
    if (v.plain) {
        if (dir == OV_DIR_X) return f(std::true_type{}, PX{});
        return f(std::true_type{}, PY{});
    }
    if (dir == OV_DIR_X) return f(std::false_type{}, PX{});
    return f(std::false_type{}, PY{});
}

int block_count(int n) {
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

// Head-boundary booking of a depth change d the cell does not take: at an outlet that drains
// by itself it leaves through the outlet; elsewhere it is lost to (d > 0) or gained from the
// boundary.
inline void book_head(const ov_view& v, int i, double d, block_acc& a) {
    if (i == v.outlet && !v.chan)
        a.outvol += v.dx2 * d;
    else if (d > 0.0)
        a.lost += v.dx2 * d;
    else
        a.gained += v.dx2 * std::fabs(d);
}

// Blocks per chunk of a sweep: about a dozen chunks per thread.
int chunk_blocks(int nblocks) {
    const int nt = omp_get_max_threads();
    return std::max(1, nblocks / (12 * std::max(nt, 1)));
}

// One sweep of direction Dir over the cells: cell(i, acc) visits every cell. The cells go in
// chunks of whole blocks, handed out by chunk_shares: each thread works through its own share
// and then helps the others, so that a thread on a slower or busier core does less of the
// work; the block sums are kept per block and added in block order, so the totals do not
// depend on the threads or on who took which chunk.
// With Fused, the sweep also computes the direction's face discharges, q[i] := face(i, j) for
// the neighbour j downstream, a tile of cells before it visits them. Cells are numbered row
// by row, so the upstream face of a cell has been computed before the cell is visited, and no
// face still to be computed reads a cell already visited: a visit that moves a depth cannot
// change a discharge still to come. The faces that leave a chunk (its tail) are computed for
// every chunk before any cell is visited.
// The faces of the tile lo..hi one by one: q[i] := face(i, j) where the neighbour j downstream is
// 1..last, 0 where there is none.
template <class FaceFn>
inline void each_face(const int* dn, double* q, int lo, int hi, int last, FaceFn& face) {
    for (int i = lo; i <= hi; ++i) {
        const int j = dn[i];
        if (j <= last) q[i] = j ? face(i, j) : 0.0;
    }
}

template <int Dir, bool Fused, class FaceFn, class TileFn, class CellFn>
pass_sums sweep(const ov_view& v, double* q, double* part, FaceFn face, TileFn tile, CellFn cell) {
    const int n = v.n;
    const int nblocks = block_count(n);
    const int per_chunk = chunk_blocks(nblocks);
    const int nchunks = (nblocks + per_chunk - 1) / per_chunk;
    const int* dn = downstream<Dir>(v);
    auto chunk_end = [&](int c) { return std::min(n, (c + 1) * per_chunk * kBlock); };
    // The faces that leave chunk c (fused only).
    auto tail = [&](int c) {
        const int lo = 1 + c * per_chunk * kBlock;
        const int hi = chunk_end(c);
        // The cells whose downstream neighbour lies beyond the chunk form its tail.
        for (int i = hi; i >= lo; --i) {
            const int j = dn[i];
            if (j != 0 && j <= hi) break;
            if (j != 0) q[i] = face(i, j);
        }
    };
    // The visits of the cells of chunk c; returns the worst status met.
    auto visit = [&](int c) {
        int worst = 0;
        const int hi = chunk_end(c);
        const int b1 = std::min(nblocks, (c + 1) * per_chunk);
        for (int b = c * per_chunk; b < b1; ++b) {
            const int blo = 1 + b * kBlock;
            const int bhi = std::min(n, blo + kBlock - 1);
            block_acc acc;
            if constexpr (Fused) {
                // Discharges and visits go by tiles: the discharges of a tile are independent
                // of each other, which keeps the processor busy, and still in cache for the
                // visits.
                for (int tlo = blo; tlo <= bhi; tlo += kTile) {
                    const int thi = std::min(bhi, tlo + kTile - 1);
                    tile(tlo, thi, hi);
                    for (int i = tlo; i <= thi; ++i)
                        cell(i, acc);
                }
            } else {
                for (int i = blo; i <= bhi; ++i)
                    cell(i, acc);
            }
            double* p = part + static_cast<size_t>(b) * kPartWidth;
            p[0] = acc.gained, p[1] = acc.lost, p[2] = acc.outvol, p[3] = acc.cleanup;
            worst = std::max(worst, acc.status);
        }
        return worst;
    };
    int status = 0;
    if (n >= kOvParallelCells) {
        chunk_shares tails(nchunks), shares(nchunks);
#pragma omp parallel reduction(max : status)
        {
            if constexpr (Fused) {
                for (int c = tails.take(); c >= 0; c = tails.take())
                    tail(c);
#pragma omp barrier
            }
            for (int c = shares.take(); c >= 0; c = shares.take())
                status = std::max(status, visit(c));
        }
    } else {
        // A small grid: no thread team (see team_for).
        if constexpr (Fused)
            for (int c = 0; c < nchunks; ++c)
                tail(c);
        for (int c = 0; c < nchunks; ++c)
            status = std::max(status, visit(c));
    }
    pass_sums r;
    for (int b = 0; b < nblocks; ++b) {
        const double* p = part + static_cast<size_t>(b) * kPartWidth;
        r.gained += p[0];
        r.lost += p[1];
        r.outvol += p[2];
        r.cleanup += p[3];
    }
    r.status = status;
    return r;
}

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

visit_args make_visit_args(const ov_view& v, const pass_args& a, const int* up) {
    return visit_args{up,           a.h,          a.dh,      a.q,      a.vol,
                      a.s,          a.s / v.dx2,  0.5 * a.stab, a.s > 0.1, v.outlet,
                      a.hold_outlet, a.fresh_vol, a.mean_q,  a.step_dt};
}

// The visit of cell i by an ADE pass: moves its depth by the face discharges, clamps a
// negative depth, grades the change and adds s x q to the face volume.
// The discharges are those of the cell's upstream face, q_in, and of its downstream face, q_out.
template <bool Plain>
inline void ade_move(const ov_view& v, const visit_args& a, int i, double q_in, double q_out,
                     block_acc& acc) {
    double* h = a.h;
    double d = (q_in - q_out) * a.sdx;
    if constexpr (!Plain) d /= open_share(v, i);
    if (a.dh) a.dh[i] = d;
    a.vol[i] = (a.fresh_vol ? 0.0 : a.vol[i]) + a.s * q_out;
    if (a.mean_q) a.mean_q[i] = a.vol[i] / a.step_dt;
    if constexpr (!Plain) {
        if (head_cell(v, i)) {
            book_head(v, i, d, acc);
            return;
        }
    }
    const double hold = i == a.hold_cell ? a.hold_outlet : h[i];
    double hn = h[i] + d;
    int cs = 0;
    if (std::isnan(hn) || hn < -1e-5)
        cs = 2;
    else if (hn < -1e-8)
        cs = 1;
    if (hn < 0.0) {
        acc.cleanup -= hn * v.dx2;
        hn = 0.0;
    }
    if (cs == 0 && a.long_step && hold > 0.01 && std::fabs(d) > a.warn * hold) cs = 1;
    h[i] = hn;
    acc.status = std::max(acc.status, cs);
}

template <bool Plain>
inline void ade_visit(const ov_view& v, const visit_args& a, int i, block_acc& acc) {
    if constexpr (!Plain) {
        if (lake_cell(v, i)) return;
    }
    ade_move<Plain>(v, a, i, a.q[a.up[i]], a.q[i], acc);
}

// The faces of the tile lo..hi in direction Dir from the depths h: q[i] := face(i, j) for the
// neighbour j downstream where j is 1..last, 0 where there is none.
template <bool Plain, int Dir>
inline void tile_faces(const ov_view& v, const double* h, double* q, int lo, int hi, int last,
                       double lv) {
    if constexpr (Plain) {
        face_tile<Dir>(v, h, q, lo, hi, last, lv);
    } else {
        auto face = [&](int i, int j) { return face_flux<Plain, Dir>(v, h, i, j, lv); };
        each_face(downstream<Dir>(v), q, lo, hi, last, face);
    }
}

// One ADE pass in direction Dir: moves every non-lake cell's depth by the face discharges,
// clamps negative depths, grades the pass and adds s x q to the face volumes. The grade's
// depth at the start of the pass is the cell's depth, except at the outlet, whose drainage
// lowers its depth between passes: hold_outlet carries its depth after the last pass.
// Fused, the sweep computes the discharges from the depths as it goes.
template <bool Plain, int Dir, bool Fused>
pass_sums ade_pass(const ov_view& v, const pass_args& a, double* part) {
    const visit_args va = make_visit_args(v, a, upstream<Dir>(v));
    const double lv = level_coef(v.dx2, a.s);
    auto face = [&](int i, int j) { return face_flux<Plain, Dir>(v, a.h, i, j, lv); };
    auto tile = [&](int lo, int hi, int last) {
        tile_faces<Plain, Dir>(v, a.h, a.q, lo, hi, last, lv);
    };
    auto cell = [&](int i, block_acc& acc) { ade_visit<Plain>(v, va, i, acc); };
    return sweep<Dir, Fused>(v, a.q, part, face, tile, cell);
}

// The grid rows that hold cells, for the sub-step that takes both directions row by row:
// row r (0-based) holds the cells start[r]..start[r+1]-1, cells being numbered row by row.
// Left empty when the cells' rows are not known.
void make_row_starts(main_var_struct* var, std::vector<int>& start) {
    const int n = var->num_cells;
    start.clear();
    if (n < 1 || var->cell_row.cell_count < n) return;
    for (int i = 1; i <= n; ++i)
        if (i == 1 || var->cell_row[i] != var->cell_row[i - 1]) start.push_back(i);
    start.push_back(n + 1);
}

// Cells per row when the cells fill a rectangle row by row, every row as long, and the
// neighbour tables say what index arithmetic says (right i + 1 and below i + cols within the
// rectangle, 0 beyond it); 0 otherwise.
int rect_columns(main_var_struct* var, const std::vector<int>& start) {
    const int rows = static_cast<int>(start.size()) - 1;
    if (rows < 1) return 0;
    const int cols = start[1] - start[0];
    if (static_cast<long long>(rows) * cols != var->num_cells) return 0;
    for (int r = 0; r < rows; ++r) {
        if (start[r + 1] - start[r] != cols) return 0;
        for (int c = 0; c < cols; ++c) {
            const int i = start[r] + c;
            const bool ok = var->rightcon[i] == (c + 1 < cols ? i + 1 : 0) &&
                            var->leftcon[i] == (c > 0 ? i - 1 : 0) &&
                            var->belowcon[i] == (r + 1 < rows ? i + cols : 0) &&
                            var->abovecon[i] == (r > 0 ? i - cols : 0);
            if (!ok) return 0;
        }
    }
    return cols;
}

// Whether a[1..n] all hold the same bits, and b[1..n] too (one sweep for both).
bool all_same(const double* a, const double* b, int n) {
    const uint64_t first_a = std::bit_cast<uint64_t>(a[1]);
    const uint64_t first_b = std::bit_cast<uint64_t>(b[1]);
    // The bits that differ, gathered: a loop of exclusive ors the processor takes side by side.
    uint64_t differ = 0;
    // Blocks of the cells 2..n, by shares (chunk_shares).
    const int blocks = n >= 2 ? (n - 2) / kBlock + 1 : 0;
    chunk_shares shares(blocks);
#pragma omp parallel reduction(| : differ) if (n >= kParallelLight)
    for (int k = shares.take(); k >= 0; k = shares.take()) {
        const int hi = std::min(n, 1 + (k + 1) * kBlock);
#pragma omp simd reduction(| : differ)
        for (int i = 2 + k * kBlock; i <= hi; ++i)
            differ |= (std::bit_cast<uint64_t>(a[i]) ^ first_a) |
                      (std::bit_cast<uint64_t>(b[i]) ^ first_b);
    }
    return differ == 0;
}

// The two passes' totals from their per-row sums (row by row, in row order, so that they do
// not depend on the thread count) and their statuses.
void row_totals(const double* part, int rows, int st1, int st2, pass_sums& s1, pass_sums& s2) {
    s1 = pass_sums{};
    s2 = pass_sums{};
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 2; ++k) {
            const double* p = part + (static_cast<size_t>(r) * 2 + k) * kPartWidth;
            pass_sums& t = k == 0 ? s1 : s2;
            t.gained += p[0];
            t.lost += p[1];
            t.outvol += p[2];
            t.cleanup += p[3];
        }
    s1.status = st1;
    s2.status = st2;
}

// One ADE sub-step of both passes on the fused sweeps, row by row: the first pass (direction
// First) runs a row or two ahead of the second, so that each row is read from memory once for
// both. Every face of a pass is still computed from the depths the pass starts with, which
// the order below keeps:
// - X first: a row's X faces and visits need that row only; a row's Y faces need it and the
//   row below after X, before Y visits either. So X runs on row r + 1 before the Y faces and
//   visits of row r.
// - Y first: a row's Y faces need it and the row below before Y visits them; X on a row needs
//   it after Y. So row r takes its Y faces, its Y visits, then X.
// The rows go in chunks; the Y faces of a chunk's last row (its tail) read the next chunk's
// first row, so tails are computed for all chunks first (with X first, after X on the chunks'
// first and last rows). The sums are kept per row and pass and added in row order, so the
// totals do not depend on the threads or the chunks.
template <bool Plain, int First>
void ade_rows(const ov_view& v, const std::vector<int>& row_start, const pass_args& a1,
              const pass_args& a2, std::vector<double>& row_part, pass_sums& s1, pass_sums& s2) {
    constexpr int Second = First == OV_DIR_X ? OV_DIR_Y : OV_DIR_X;
    const int rows = static_cast<int>(row_start.size()) - 1;
    const int* start = row_start.data();
    const int n = v.n;
    row_part.assign(static_cast<size_t>(rows) * 2 * kPartWidth, 0.0);
    double* part = row_part.data();
    const visit_args v1 = make_visit_args(v, a1, upstream<First>(v));
    visit_args v2 = make_visit_args(v, a2, upstream<Second>(v));
    // The second pass grades the outlet on the depth the first pass left, its own.
    v2.hold_cell = 0;
    const visit_args& vx = First == OV_DIR_X ? v1 : v2;
    const visit_args& vy = First == OV_DIR_X ? v2 : v1;
    const int px = First == OV_DIR_X ? 0 : 1; // pass index of X in the row sums
    const double lv = level_coef(v.dx2, a1.s); // both passes take the same sub-step

    // Row r in direction Dir: with faces (all of them for X, the row's for Y), then visits.
    auto run_row = [&](auto dir, int r, bool faces) {
        constexpr int Dir = decltype(dir)::value;
        const visit_args& a = Dir == OV_DIR_X ? vx : vy;
        double* q = a.q;
        const int lo = start[r], hi = start[r + 1] - 1;
        const int last = Dir == OV_DIR_X ? hi : n;
        block_acc acc;
        for (int tlo = lo; tlo <= hi; tlo += kTile) {
            const int thi = std::min(hi, tlo + kTile - 1);
            if (faces) tile_faces<Plain, Dir>(v, a.h, q, tlo, thi, last, lv);
            for (int i = tlo; i <= thi; ++i)
                ade_visit<Plain>(v, a, i, acc);
        }
        double* p =
            part + (static_cast<size_t>(r) * 2 + (Dir == OV_DIR_X ? px : 1 - px)) * kPartWidth;
        p[0] = acc.gained, p[1] = acc.lost, p[2] = acc.outvol, p[3] = acc.cleanup;
        return acc.status;
    };
    using DX = std::integral_constant<int, OV_DIR_X>;
    using DY = std::integral_constant<int, OV_DIR_Y>;
    auto y_faces = [&](int r) {
        const int lo = start[r], hi = start[r + 1] - 1;
        for (int tlo = lo; tlo <= hi; tlo += kTile)
            tile_faces<Plain, OV_DIR_Y>(v, vy.h, vy.q, tlo, std::min(hi, tlo + kTile - 1), n, lv);
    };

    const bool team = n >= kOvParallelCells;
    const int nt = team ? omp_get_max_threads() : 1;
    // A dozen chunks per thread, their bounds where a static split of the cells puts the
    // threads' bounds (see chunk_shares).
    const int nchunks = std::max(1, std::min(12 * std::max(nt, 1), rows));
    auto first_row = [&](int c) {
        return static_cast<int>(static_cast<long long>(c) * rows / nchunks);
    };
    auto last_row = [&](int c) { return first_row(c + 1) - 1; };
    int st1 = 0, st2 = 0;
    auto pre_x = [&](int c, int& sx) {
        const int a = first_row(c), b = last_row(c);
        sx = std::max(sx, run_row(DX{}, a, true));
        if (b != a) sx = std::max(sx, run_row(DX{}, b, true));
    };
    auto chunk = [&](int c, int& sa, int& sb) {
        const int a = first_row(c), b = last_row(c);
        for (int r = a; r <= b; ++r) {
            if constexpr (First == OV_DIR_X) {
                if (r + 1 < b) sa = std::max(sa, run_row(DX{}, r + 1, true));
                sb = std::max(sb, run_row(DY{}, r, r < b));
            } else {
                sa = std::max(sa, run_row(DY{}, r, r < b));
                sb = std::max(sb, run_row(DX{}, r, true));
            }
        }
    };
    if (team) {
        chunk_shares pres(nchunks), tails(nchunks), shares(nchunks);
#pragma omp parallel reduction(max : st1, st2)
        {
            if constexpr (First == OV_DIR_X) {
                for (int c = pres.take(); c >= 0; c = pres.take())
                    pre_x(c, st1);
#pragma omp barrier
            }
            for (int c = tails.take(); c >= 0; c = tails.take())
                y_faces(last_row(c));
#pragma omp barrier
            for (int c = shares.take(); c >= 0; c = shares.take())
                chunk(c, st1, st2);
        }
    } else {
        if constexpr (First == OV_DIR_X)
            for (int c = 0; c < nchunks; ++c)
                pre_x(c, st1);
        for (int c = 0; c < nchunks; ++c)
            y_faces(last_row(c));
        for (int c = 0; c < nchunks; ++c)
            chunk(c, st1, st2);
    }
    row_totals(part, rows, st1, st2, s1, s2);
}

// The chunks of rows of the rectangle sub-step on a team of nt threads: start[c] is the first
// row of chunk c, start[count] = rows; returns the count. A dozen chunks per thread, each
// thread's share (chunk_shares) ending where a static split of the cells puts the threads'
// bounds, so that it holds the cells the per-cell loops give that thread. Within a share the
// chunks shrink, from about three times the size of the last to it: the owner takes the large
// ones first, and the last ones, which a thread that has finished its own may take, keep the
// wait at the end of a sweep short. Every chunk has at least two rows, so that only the last
// chunk (whose tail has no faces) can be a single row (see ade_rows_rect's pre); a grid too
// small for that gets even chunks.
int rect_chunks(int rows, int nt, std::vector<int>& start) {
    constexpr int kPerThread = 12;
    // Weights kPerThread + 4 - j of the share's chunks j = 0..kPerThread-1.
    constexpr int kTotal = kPerThread * (kPerThread + 4) - kPerThread * (kPerThread - 1) / 2;
    const int shares = std::max(nt, 1);
    const int count = kPerThread * shares;
    start.assign(static_cast<size_t>(count) + 1, 0);
    bool ok = rows >= 2 * count;
    for (int s = 0; s < shares && ok; ++s) {
        const long long r0 = static_cast<long long>(s) * rows / shares;
        const long long r1 = static_cast<long long>(s + 1) * rows / shares;
        for (int j = 0; j < kPerThread; ++j) {
            const long long w = static_cast<long long>(j) * (kPerThread + 4) - j * (j - 1) / 2;
            start[static_cast<size_t>(s * kPerThread + j)] =
                static_cast<int>(r0 + (r1 - r0) * w / kTotal);
        }
    }
    start[static_cast<size_t>(count)] = rows;
    for (int c = 0; c < count && ok; ++c)
        ok = start[static_cast<size_t>(c) + 1] - start[static_cast<size_t>(c)] >= 2;
    if (ok) return count;
    const int even = std::max(1, std::min(count, rows / 2));
    start.assign(static_cast<size_t>(even) + 1, 0);
    for (int c = 0; c <= even; ++c)
        start[static_cast<size_t>(c)] = static_cast<int>(static_cast<long long>(c) * rows / even);
    return even;
}

// The sub-step of ade_rows on a rectangle of `cols` cells per row (ade_state::rect_cols), on
// the lean instantiation: the same faces and visits in the same order, but the neighbours are
// found by index arithmetic (right i + 1, below i + cols) instead of the tables, and the face
// discharges of the rows in work are kept in a few rows of the thread's own (buf, 3 rows)
// instead of the grid's q arrays: a sub-step then streams the depths, elevations and face
// volumes only. The Y faces of a chunk's last row (its tail), which the next chunk reads, are
// kept in a row per chunk (tails). A pass that must keep its faces (keep_q) copies them to
// the grid's q arrays; on the step's last sub-step the visits may write the step's mean
// discharges there instead (mean_q), which no face of the sub-step reads.
// The chunks' first rows (X first) and tails are computed in one loop: the tail of chunk c
// needs X on its last row and on the next chunk's first row, which the same iteration does.
template <int First, class Props>
void ade_rows_rect(const ov_view& v, const Props& props, int cols, const pass_args& a1,
                   const pass_args& a2, std::vector<double>& row_part, std::vector<double>& buf,
                   std::vector<double>& tails, std::vector<int>& chunk_rows, pass_sums& s1,
                   pass_sums& s2) {
    const int n = v.n;
    const int rows = n / cols;
    row_part.assign(static_cast<size_t>(rows) * 2 * kPartWidth, 0.0);
    double* part = row_part.data();
    const visit_args v1 = make_visit_args(v, a1, nullptr);
    visit_args v2 = make_visit_args(v, a2, nullptr);
    v2.hold_cell = 0; // as in ade_rows
    const visit_args& vx = First == OV_DIR_X ? v1 : v2;
    const visit_args& vy = First == OV_DIR_X ? v2 : v1;
    const bool keep_x = (First == OV_DIR_X ? a1 : a2).keep_q;
    const bool keep_y = (First == OV_DIR_X ? a2 : a1).keep_q;
    const int px = First == OV_DIR_X ? 0 : 1; // pass index of X in the row sums
    // q[0]: the discharge of the face a cell on the grid's edge has upstream.
    const double qx_edge = vx.q[0], qy_edge = vy.q[0];
    auto sums = [&](int r, int dir, const block_acc& acc) {
        double* p =
            part + (static_cast<size_t>(r) * 2 + (dir == OV_DIR_X ? px : 1 - px)) * kPartWidth;
        p[0] = acc.gained, p[1] = acc.lost, p[2] = acc.outvol, p[3] = acc.cleanup;
        return acc.status;
    };
    const rect_kernels& kern = rect_kernels_for_cpu();
    const rect_faces_fn faces = kern.faces[props_per_cell(props)];
    // Both passes take the same sub-step.
    const rect_faces_in fin = faces_in(v, props, vx.h, level_coef(v.dx2, a1.s));
    auto visit_in = [&](const visit_args& a) {
        return rect_visit_in{a.h,   a.dh,    a.vol,   a.mean_q,      a.s,         a.sdx,
                             a.warn, a.step_dt, v.dx2, a.hold_outlet, a.long_step, a.hold_cell};
    };
    auto visit_of = [&](const visit_args& a) {
        return kern.visit[(a.dh ? 4 : 0) + (a.fresh_vol ? 2 : 0) + (a.mean_q ? 1 : 0)];
    };
    const rect_visit_in vin_x = visit_in(vx), vin_y = visit_in(vy);
    const rect_visit_fn visit_x = visit_of(vx), visit_y = visit_of(vy);
    // X on row r, its faces in q (a row, q[-1] the grid edge's face).
    auto run_x = [&](int r, double* q) {
        const int lo = 1 + r * cols, hi = lo + cols - 1;
        block_acc acc;
        q[-1] = qx_edge;
        for (int tlo = lo; tlo <= hi; tlo += kTile) {
            const int m = std::min(kTile, hi - tlo + 1);
            double* qt = q + (tlo - lo);
            // The row's last cell has no face to the right.
            faces(fin, tlo, m, tlo + m - 1 == hi ? m - 1 : m, 1, qt);
            acc.status = std::max(acc.status, visit_x(vin_x, tlo, m, qt - 1, qt, acc.cleanup));
        }
        if (keep_x) std::copy(q, q + cols, vx.q + lo);
        return sums(r, OV_DIR_X, acc);
    };
    // The Y faces of row r into q (a row).
    auto y_faces = [&](int r, int tlo, int m, double* q) {
        faces(fin, tlo, m, r + 1 < rows ? m : 0, cols, q);
    };
    // Y on row r: with its faces into q unless they are there (a tail), then the visits; q_up
    // holds the faces of the row above (the grid edge's on the first row).
    auto run_y = [&](int r, const double* q_up, double* q, bool faces_due) {
        const int lo = 1 + r * cols, hi = lo + cols - 1;
        block_acc acc;
        for (int tlo = lo; tlo <= hi; tlo += kTile) {
            const int m = std::min(kTile, hi - tlo + 1);
            const int t0 = tlo - lo;
            if (faces_due) y_faces(r, tlo, m, q + t0);
            acc.status =
                std::max(acc.status, visit_y(vin_y, tlo, m, q_up + t0, q + t0, acc.cleanup));
        }
        if (keep_y) std::copy(q, q + cols, vy.q + lo);
        return sums(r, OV_DIR_Y, acc);
    };
    auto tail = [&](int r, double* q) {
        const int lo = 1 + r * cols;
        for (int t = 0; t < cols; t += kTile)
            y_faces(r, lo + t, std::min(kTile, cols - t), q + t);
    };

    const bool team = n >= kOvParallelCells;
    const int nt = team ? omp_get_max_threads() : 1;
    const int nchunks = rect_chunks(rows, nt, chunk_rows);
    const int* chunk_start = chunk_rows.data();
    auto first_row = [&](int c) { return chunk_start[c]; };
    auto last_row = [&](int c) { return chunk_start[c + 1] - 1; };
    // Each thread's rows: a slot for the X face at the grid's edge, the X row and two Y rows,
    // on cache lines of their own.
    const size_t own_size = (static_cast<size_t>(3) * cols + 8 + 7) / 8 * 8 + 8;
    buf.resize(static_cast<size_t>(nt) * own_size);
    // The chunks' tails, then a row of the Y faces at the grid's edge, for the first row.
    tails.resize(static_cast<size_t>(nchunks + 1) * cols);
    auto tail_of = [&](int c) { return tails.data() + static_cast<size_t>(c) * cols; };
    std::fill(tail_of(nchunks), tail_of(nchunks) + cols, qy_edge);
    auto rows_of = [&](int thread) {
        return buf.data() + static_cast<size_t>(thread) * own_size + 8;
    };
    int st1 = 0, st2 = 0;
    auto fold = [&](int dir, int& sx, int& sy, int s) {
        int& t = dir == OV_DIR_X ? sx : sy;
        t = std::max(t, s);
    };
    // Before the chunks: X first, X on the chunk's first row (chunk 0; the others' are done by
    // the chunk before), on its last row and on the next chunk's first row; then the tail.
    auto pre = [&](int c, double* own, int& sx) {
        const int a = first_row(c), b = last_row(c);
        if constexpr (First == OV_DIR_X) {
            if (c == 0) sx = std::max(sx, run_x(a, own));
            if (b != a) sx = std::max(sx, run_x(b, own));
            if (b + 1 < rows) sx = std::max(sx, run_x(b + 1, own));
        }
        tail(b, tail_of(c));
    };
    auto chunk = [&](int c, double* own, int& sx, int& sy) {
        const int a = first_row(c), b = last_row(c);
        double* ybuf[2] = {own + cols, own + 2 * cols};
        const double* q_up = c > 0 ? tail_of(c - 1) : tail_of(nchunks);
        for (int r = a; r <= b; ++r) {
            double* q = r < b ? ybuf[r & 1] : tail_of(c);
            if constexpr (First == OV_DIR_X) {
                if (r + 1 < b) fold(OV_DIR_X, sx, sy, run_x(r + 1, own));
                fold(OV_DIR_Y, sx, sy, run_y(r, q_up, q, r < b));
            } else {
                fold(OV_DIR_Y, sx, sy, run_y(r, q_up, q, r < b));
                fold(OV_DIR_X, sx, sy, run_x(r, own));
            }
            q_up = q;
        }
    };
    int sx = 0, sy = 0;
    if (team) {
        // The chunks' pre work by shares too: no two chunks' pre work touches one row.
        chunk_shares pres(nchunks), shares(nchunks);
#pragma omp parallel reduction(max : sx, sy)
        {
            double* own = rows_of(omp_get_thread_num());
            for (int c = pres.take(); c >= 0; c = pres.take())
                pre(c, own, sx);
#pragma omp barrier
            for (int c = shares.take(); c >= 0; c = shares.take())
                chunk(c, own, sx, sy);
        }
    } else {
        double* own = rows_of(0);
        for (int c = 0; c < nchunks; ++c)
            pre(c, own, sx);
        for (int c = 0; c < nchunks; ++c)
            chunk(c, own, sx, sy);
    }
    st1 = First == OV_DIR_X ? sx : sy;
    st2 = First == OV_DIR_X ? sy : sx;
    row_totals(part, rows, st1, st2, s1, s2);
}

// Result of the ADE opening test of one direction.
struct check_result {
    bool fail = false;
    double ratio = 0.0; // largest |dh| / (0.25 x stab x h)
    int cell = 0;       // where it occurs (lowest cell number on ties)
    int nan_count = 0;  // ratios that were not a number
};

// The opening test's results from the blocks' largest ratios and their cells (in block order,
// the lowest cell on ties) and the teams' flags and count.
void check_totals(const double* part, int nblocks, int fail_x, int fail_y, int nans,
                  check_result& rx, check_result& ry) {
    rx = check_result{};
    ry = check_result{};
    for (int b = 0; b < nblocks; ++b) {
        const double* p = part + static_cast<size_t>(b) * kPartWidth;
        if (p[0] > rx.ratio) rx.ratio = p[0], rx.cell = static_cast<int>(p[1]);
        if (p[2] > ry.ratio) ry.ratio = p[2], ry.cell = static_cast<int>(p[3]);
    }
    rx.fail = fail_x != 0;
    ry.fail = fail_y != 0;
    rx.nan_count = nans; // the two directions' count together: only their sum is used
}

// The ADE opening test of both directions for a trial sub-step s, with the discharges qx, qy
// left by the previous step: one pass over the cells for both.
template <bool Plain>
void check_passes(const ov_view& v, const double* qx, const double* qy, double s, const double* h,
                  double stab, double* part, check_result& rx, check_result& ry) {
    const int* upx = upstream<OV_DIR_X>(v);
    const int* upy = upstream<OV_DIR_Y>(v);
    const int n = v.n;
    const int nblocks = block_count(n);
    const double sdx = s / v.dx2;
    const double limit = 0.25 * stab;
    const bool long_step = s > 0.1;
    int fail_x = 0, fail_y = 0, nans = 0;
    // clang-format off
#pragma omp parallel for schedule(static) if (n >= kParallelLight) \
    reduction(max : fail_x, fail_y) reduction(+ : nans)
    // clang-format on
    for (int b = 0; b < nblocks; ++b) {
        const int lo = 1 + b * kBlock;
        const int hi = std::min(n, lo + kBlock - 1);
        double best[2] = {0.0, 0.0};
        int cell[2] = {0, 0};
        for (int i = lo; i <= hi; ++i) {
            if constexpr (!Plain) {
                if (lake_cell(v, i)) continue;
                if (v.btype && check_skip_code(v.btype[i])) continue;
            }
            const double hi_ = h[i];
            if (!(hi_ > 0.01)) continue;
            double d[2] = {(qx[upx[i]] - qx[i]) * sdx, (qy[upy[i]] - qy[i]) * sdx};
            for (int k = 0; k < 2; ++k) {
                if constexpr (!Plain) {
                    if (v.bl_area) {
                        const double f = v.bl_area[i];
                        d[k] = f < 1.0 ? d[k] / (1.0 - f) : 0.0;
                    }
                }
                const double r = std::fabs(d[k]) / (limit * hi_);
                if (std::isnan(r)) {
                    ++nans;
                    continue;
                }
                if (long_step && std::fabs(d[k]) / hi_ > limit) (k == 0 ? fail_x : fail_y) = 1;
                if (r > best[k]) best[k] = r, cell[k] = i;
            }
        }
        double* p = part + static_cast<size_t>(b) * kPartWidth;
        p[0] = best[0], p[1] = cell[0], p[2] = best[1], p[3] = cell[1];
    }
    check_totals(part, nblocks, fail_x, fail_y, nans, rx, ry);
}

// Cells per tile of the opening test's filter.
constexpr int kCheckTile = 64;

// What the opening test's filter reads, and the depths' copy it writes.
struct filter_in {
    const double* h;
    const double* qx;
    const double* qy;
    const int* upx;
    const int* upy;
    double* hold;
    double sdx;
    int cols; // > 0: the rectangle's columns, the neighbours by index arithmetic
};

// The filter of check_passes_plain on the cells lo..lo+m-1 (m at most kCheckTile): copies their
// depths to hold and sets due[t] for each cell whose ratios are not certainly within the bounds
// (|d| at most bound x h in both directions); returns whether any is due. On the rectangle
// (Rect) the cells of the grid's first row and first column, which lack an upstream neighbour,
// are all due.
template <bool Rect>
[[gnu::always_inline]] inline int opening_filter(const filter_in& f, int lo, int m,
                                                 const double bound[2], unsigned char* due) {
    const double* h = f.h;
    const double* qx = f.qx;
    const double* qy = f.qy;
    const double bx = bound[0], by = bound[1], sdx = f.sdx;
    int t0 = 0, any = 0;
    if constexpr (Rect) {
        t0 = std::min(m, std::max(0, f.cols + 1 - lo));
        for (int t = 0; t < t0; ++t) {
            f.hold[lo + t] = h[lo + t];
            due[t] = 1;
            any = 1;
        }
    }
#pragma omp simd reduction(| : any)
    for (int t = t0; t < m; ++t) {
        const int i = lo + t;
        const double hh = h[i];
        f.hold[i] = hh;
        double qxu, qyu;
        if constexpr (Rect) {
            qxu = qx[i - 1];
            qyu = qy[i - f.cols];
        } else {
            qxu = qx[f.upx[i]];
            qyu = qy[f.upy[i]];
        }
        const double ax = std::fabs((qxu - qx[i]) * sdx);
        const double ay = std::fabs((qyu - qy[i]) * sdx);
        const bool sure =
            (ax <= bx * hh) & (ay <= by * hh) & (ax <= DBL_MAX) & (ay <= DBL_MAX);
        const int d = (hh > 0.01) & !sure;
        due[t] = static_cast<unsigned char>(d);
        any |= d;
    }
    if constexpr (Rect) {
        // The first cells of the rows.
        const int c0 = (lo - 1) % f.cols;
        for (int t = c0 == 0 ? 0 : f.cols - c0; t < m; t += f.cols)
            due[t] = 1, any = 1;
    }
    return any;
}

// The opening test on the lean instantiation (no lakes, boundary codes or blocked areas), with
// the step's copy of the depths (hold := h) in the same sweep. Its values are check_passes'
// to the bit, with few of its divisions: a cell whose ratios are certainly no larger than the
// largest found so far and certainly pass the test cannot change the outcome, and a sweep of
// products over a tile finds which cells are not certainly so; those take check_passes' own
// arithmetic, one by one in cell order. The margin (2^-40) is far above the few roundings by
// which the products and the quotients may differ. The largest ratio the thread has found in
// the blocks it did before (in whatever order it took them) also rules cells out: a block may
// then find less than its own largest ratio, but only where that is below the grid's largest,
// which a cell of that ratio never is (it is never certainly below itself), so the blocks'
// sums in block order still find it, at its first cell. cols > 0: the grid is a rectangle of cols
// columns, its upstream neighbours found by index arithmetic.
void check_passes_plain(const ov_view& v, const double* qx, const double* qy, double s,
                        const double* h, double stab, int cols, double* hold, double* part,
                        check_result& rx, check_result& ry) {
    const int* upx = upstream<OV_DIR_X>(v);
    const int* upy = upstream<OV_DIR_Y>(v);
    const int n = v.n;
    const int nblocks = block_count(n);
    const double sdx = s / v.dx2;
    const double limit = 0.25 * stab;
    const bool long_step = s > 0.1;
    constexpr double kMargin = 1.0 - 0x1p-40;
    // A bound below this is taken as 0, where a product may lose its relative precision.
    constexpr double kSmallest = 1e-280;
    const filter_in fin{h, qx, qy, upx, upy, hold, sdx, cols};
    int fail_x = 0, fail_y = 0, nans = 0;
    // The blocks go by chunk_shares: a thread's own blocks, then others'.
    chunk_shares shares(nblocks);
    // clang-format off
#pragma omp parallel if (n >= kParallelLight) reduction(max : fail_x, fail_y) reduction(+ : nans)
    // clang-format on
    {
        // The largest ratios this thread has found, in any of its blocks.
        double seen[2] = {0.0, 0.0};
        for (int b = shares.take(); b >= 0; b = shares.take()) {
            const int lo = 1 + b * kBlock;
            const int hi = std::min(n, lo + kBlock - 1);
            double best[2] = {0.0, 0.0};
            int cell[2] = {0, 0};
            int failed[2] = {0, 0};
            for (int tlo = lo; tlo <= hi; tlo += kCheckTile) {
                const int m = std::min(kCheckTile, hi - tlo + 1);
                // |d| at or below bound x h: the ratio is below the largest seen and the test
                // passes.
                double bound[2];
                for (int k = 0; k < 2; ++k) {
                    double b_k = std::max(best[k], seen[k]) * limit * kMargin;
                    if (long_step && !failed[k]) b_k = std::min(b_k, limit * kMargin);
                    bound[k] = b_k < kSmallest ? 0.0 : b_k;
                }
                unsigned char due[kCheckTile];
                const int any = cols > 0 ? opening_filter<true>(fin, tlo, m, bound, due)
                                         : opening_filter<false>(fin, tlo, m, bound, due);
                if (!any) continue;
                for (int t = 0; t < m; ++t) {
                    if (!due[t]) continue;
                    const int i = tlo + t;
                    const double hi_ = h[i];
                    if (!(hi_ > 0.01)) continue;
                    double d[2] = {(qx[upx[i]] - qx[i]) * sdx, (qy[upy[i]] - qy[i]) * sdx};
                    for (int k = 0; k < 2; ++k) {
                        const double r = std::fabs(d[k]) / (limit * hi_);
                        if (std::isnan(r)) {
                            ++nans;
                            continue;
                        }
                        if (long_step && std::fabs(d[k]) / hi_ > limit) failed[k] = 1;
                        if (r > best[k]) best[k] = r, cell[k] = i;
                    }
                }
            }
            fail_x = std::max(fail_x, failed[0]);
            fail_y = std::max(fail_y, failed[1]);
            seen[0] = std::max(seen[0], best[0]);
            seen[1] = std::max(seen[1], best[1]);
            double* p = part + static_cast<size_t>(b) * kPartWidth;
            p[0] = best[0], p[1] = cell[0], p[2] = best[1], p[3] = cell[1];
        }
    }
    check_totals(part, nblocks, fail_x, fail_y, nans, rx, ry);
}

// ADE-PC predictor of direction Dir: saves the discharges (not on faces inside lakes) and
// predicts every non-lake cell's depth (head-boundary cells keep theirs). Fused, the sweep
// computes the discharges from the depths as it goes.
template <bool Plain, int Dir, bool Fused>
void pc_predict(const ov_view& v, const pass_args& a, double* part) {
    const int* up = upstream<Dir>(v);
    const int* dn = downstream<Dir>(v);
    const double* h = a.h;
    double* hd = a.hpred;
    double* dh = a.dh;
    double* q = a.q;
    double* qsave = a.qsave;
    const double sdx = a.s / v.dx2;
    auto face = [&](int i, int j) { return face_flux<Plain, Dir>(v, h, i, j, 0.0); };
    auto cell = [&](int i, block_acc&) {
        if (Plain || !lake_pair(v, i, dn[i])) qsave[i] = q[i];
        if constexpr (!Plain) {
            if (lake_cell(v, i)) return;
            if (head_cell(v, i)) {
                hd[i] = h[i];
                return;
            }
        }
        double d = (q[up[i]] - q[i]) * sdx;
        if constexpr (!Plain) d /= open_share(v, i);
        dh[i] = d;
        hd[i] = h[i] + d;
    };
    auto tile = [&](int lo, int hi, int last) { each_face(dn, q, lo, hi, last, face); };
    sweep<Dir, Fused>(v, q, part, face, tile, cell);
}

// ADE-PC corrector of direction Dir with the averaged discharges: moves every non-lake cell's
// depth (unclamped) and books the head-boundary cells' changes. Fused, the sweep computes the
// discharges from the predicted depths and averages them with the saved ones as it goes.
template <bool Plain, int Dir, bool Fused>
pass_sums pc_correct(const ov_view& v, const pass_args& a, double* part) {
    const int* up = upstream<Dir>(v);
    double* h = a.h;
    double* dh = a.dh;
    double* q = a.q;
    const double* hd = a.hd;
    const double* qsave = a.qsave;
    const double sdx = a.s / v.dx2;
    auto face = [&](int i, int j) {
        const double qn = face_flux<Plain, Dir>(v, hd, i, j, 0.0);
        if (!Plain && lake_pair(v, i, j)) return qn;
        return (qsave[i] + qn) / 2.0;
    };
    auto cell = [&](int i, block_acc& acc) {
        if constexpr (!Plain) {
            if (lake_cell(v, i)) return;
        }
        double d = (q[up[i]] - q[i]) * sdx;
        if constexpr (!Plain) d /= open_share(v, i);
        dh[i] = d;
        if constexpr (!Plain) {
            if (head_cell(v, i)) {
                book_head(v, i, d, acc);
                return;
            }
        }
        h[i] += d;
    };
    auto tile = [&](int lo, int hi, int last) {
        each_face(downstream<Dir>(v), q, lo, hi, last, face);
    };
    return sweep<Dir, Fused>(v, q, part, face, tile, cell);
}

// Water moving through a snowpack flows on the pack's raised depth and by Darcy's law, so a
// face may carry more than the cell behind it holds: every cell that would give more than its
// depth h over a pass of s seconds in direction Dir has the faces along which it loses scaled
// so that it empties exactly (`share`, 1 elsewhere); its neighbours receive that much less.
// Cells whose depth the pass keeps (lake and specified-head cells) give nothing of their own.
// Each face loses from one cell only, so it is scaled once: by its upwind cell's share.
template <int Dir>
void limit_to_held(const ov_view& v, const double* h, double* q, double s, double* share) {
    const int* up = upstream<Dir>(v);
    const int* dn = downstream<Dir>(v);
    const int n = v.n;
    const double sdx = s / v.dx2;
    team_for(n, n >= kOvParallelCells, [&](int i) {
        share[i] = 1.0;
        if (lake_cell(v, i) || head_cell(v, i)) return;
        const double out =
            (std::max(q[i], 0.0) + std::max(-q[up[i]], 0.0)) * sdx / open_share(v, i);
        if (out > h[i]) share[i] = h[i] > 0.0 ? h[i] / out : 0.0;
    });
    team_for(n, n >= kOvParallelCells, [&](int i) {
        const int j = dn[i];
        if (j == 0 || q[i] == 0.0) return;
        q[i] *= share[q[i] > 0.0 ? i : j];
    });
}

void limit_to_held(const ov_view& v, int dir, const double* h, double* q, double s,
                   std::vector<double>& share) {
    if (!v.swe) return;
    share.resize(static_cast<size_t>(v.n) + 1);
    share[0] = 1.0;
    if (dir == OV_DIR_X)
        limit_to_held<OV_DIR_X>(v, h, q, s, share.data());
    else
        limit_to_held<OV_DIR_Y>(v, h, q, s, share.data());
}

// Bookings of channel lakes across the faces of direction Dir, over a step of s seconds.
// A lake that would lose more than it holds across a face loses nothing there, and the face
// is closed (its discharge set to 0); this runs before the depths are updated, so a closed
// face moves no water on either side.
template <int Dir>
void book_channel_lakes(main_var_struct* var, const ov_view& v, double* q, double s) {
    const int* up = upstream<Dir>(v);
    const int* dn = downstream<Dir>(v);
    const int* lm = v.clake;
    const double* vol = chan_view(var)->lake_volume;
    for (int c = 0; c < v.num_lake_cells; ++c) {
        const int i = v.lake_cells[c];
        const int L = lm[i];
        if (L <= 0) continue;
        const int u = up[i];
        if (u != 0 && lm[u] == 0) {
            double w = q[u] * s;
            if (w <= 0.0 && vol[L] < std::fabs(w)) w = 0.0, q[u] = 0.0;
            chan_lake_exchange(var, L, w);
        }
        const int d = dn[i];
        if (d != 0 && lm[d] == 0) {
            double w = q[i] * s;
            if (w >= 0.0) {
                if (vol[L] < w) w = 0.0, q[i] = 0.0;
                chan_lake_give(var, L, w);
            } else {
                chan_lake_receive(var, L, std::fabs(w));
            }
        }
    }
}

void book_channel_lakes(main_var_struct* var, const ov_view& v, int dir, double* q, double s) {
    if (!v.clake) return;
    if (dir == OV_DIR_X)
        book_channel_lakes<OV_DIR_X>(var, v, q, s);
    else
        book_channel_lakes<OV_DIR_Y>(var, v, q, s);
}

// Bookings of overland lakes across the faces of one direction over s seconds, into dv. A
// lake never gives more than its room: a face that would take more than is left of it (the
// room less what dv holds) takes what is left, its discharge scaled down. This runs before the
// depths are updated, so both sides of the face move the same water.
void book_overland_lakes_ade(const ov_view& v, int dir, double* q, double s,
                             const std::vector<double>& room, std::vector<double>& dv) {
    if (!v.olake) return;
    const int* up = dir == OV_DIR_X ? v.left : v.above;
    const int* dn = dir == OV_DIR_X ? v.right : v.below;
    // Face discharge qf (m3/s, positive into the lake when `into` is +1) limited by the room.
    auto take = [&](int L, double& qf, double into) {
        const double out = -into * qf * s; // m3 out of the lake
        const double left = std::max(room[L] + dv[L], 0.0);
        if (out > left) qf *= left / out;
        dv[L] += into * qf * s;
    };
    for (int c = 0; c < v.num_lake_cells; ++c) {
        const int i = v.lake_cells[c];
        const int L = v.olake[i];
        if (L <= 0) continue;
        const int u = up[i], d = dn[i];
        if (u != 0 && v.olake[u] == 0) take(L, q[u], 1.0);
        if (d != 0 && v.olake[d] == 0) take(L, q[i], -1.0);
    }
}

// The roughness of one cell at depth `depth`, kept in ov_mann_exp as for every other cell.
double cell_roughness(main_var_struct* var, int i, double depth) {
    const double a = var->ov->roughness_exp ? var->ov->roughness_exp[i] : 0.0;
    const double n = depth_roughness(var->ov->dist_rough[i], a, depth);
    if (var->ov->ov_mann_exp) var->ov->ov_mann_exp[i] = n;
    return n;
}

// Normal-depth discharge (m3/s) of the outlet cell over the outlet slope at depth hd.
double outlet_discharge(main_var_struct* var, int o, double hd) {
    const double n = cell_roughness(var, o, hd);
    if (!(hd > 0.0)) return 0.0; // no water, no outflow (and no power of a negative depth)
    return var->gridsize * std::pow(hd, 5.0 / 3.0) * std::sqrt(var->outslope) / n;
}

// Recomputes ov_mann_exp, and the flow coefficients from it, from `depth` when some cell has
// a depth exponent.
void refresh_roughness(main_var_struct* var, ade_state& st, const double* depth) {
    if (!st.rough_exp_any) return;
    compute_overland_roughness(0, var->num_cells, var->ov->dist_rough, depth,
                               var->ov->roughness_exp, var->ov->ov_mann_exp);
    fill_flow_coef(st.flow_coef, var->ov->ov_mann_exp, var->num_cells, var->gridsize);
}

// Per-run set-up of the scheme state (first call of a run) and sizing of the work space.
void prepare_state(main_var_struct* var, ade_state& st, double dt) {
    if (!st.ready || var->ov->ov_route_calls == 0) {
        st.stab_factor = 1.0;
        st.stab_factor_count = 0;
        st.dtt_last = dt;
        st.loopbreak = 0;
        st.substeps = 0;
        st.rough_exp_any = false;
        if (var->ov->roughness_exp)
            for (int i = 1; i <= var->num_cells; ++i)
                if (var->ov->roughness_exp[i] != 0.0) st.rough_exp_any = true;
        make_row_starts(var, st.row_start);
        st.rect_cols = rect_columns(var, st.row_start);
        st.ready = true;
    }
    const size_t parts = static_cast<size_t>(block_count(var->num_cells)) * kPartWidth;
    if (st.partial.size() < parts) st.partial.assign(parts, 0.0);
    const size_t lakes = static_cast<size_t>(std::max(var->ov->num_oland_lakes, 0)) + 1;
    if (var->overland_opts->overland_lake_map && st.oland_lake_dv.size() < lakes) {
        st.oland_lake_dv.assign(lakes, 0.0);
        st.oland_room.assign(lakes, 0.0);
    }
}

// Stops the run with `text` (empty when the step that failed wrote its own lines).
double fatal(const std::string& text = std::string()) {
    raise_error(ERR_STOP, text);
    main_err(&errptr);
    return -1.0;
}

// The entry test of both schemes: a depth that is not a number, or below -1e-5 m, stops the
// run; a smaller negative depth is reported, set to 0 and booked as water created. `first`, the
// first such cell where the caller's scan found it (0: not scanned).
bool entry_check(main_var_struct* var, int first) {
    const int n = var->num_cells;
    const double* h = var->ov->h;
    if (first <= 0) {
        first = n + 1;
#pragma omp parallel for schedule(static) reduction(min : first) if (n >= kParallelLight)
        for (int i = 1; i <= n; ++i)
            if (std::isnan(h[i]) || h[i] < 0.0) first = std::min(first, i);
    }
    const double dx2 = var->gridsize * var->gridsize;
    for (int i = first; i <= n; ++i) {
        if (std::isnan(var->ov->h[i])) {
            fatal(err_format(overland_msg::kAdeEntryNaN, static_cast<long>(i)) +
                  overland_msg::kAdeProgramStopped);
            return false;
        }
        if (var->ov->h[i] < 0.0) {
            std::printf(overland_msg::kAdeEntryNegative, static_cast<long>(i));
            if (var->ov->h[i] < -1e-5) {
                fatal(overland_msg::kAdeProgramStopped);
                return false;
            }
            var->ov->ov_cleanup_error -= var->ov->h[i] * dx2;
            var->ov->h[i] = 0.0;
        }
    }
    return true;
}

// Copies of the non-lake cells' depths and the zeroing of the face volumes (unless the first
// sub-step writes them: zero_vol false): at the start of the step (hold_ov := h) and at a
// restart (h := hold_ov). copy false: the depths are copied already.
void save_or_restore(const ov_view& v, main_var_struct* var, bool restore, bool zero_vol = true,
                     bool copy = true) {
    if (!copy && !zero_vol) return;
    double* h = var->ov->h;
    double* hold = var->ov->hold_ov;
    double* vx = var->ov->volx;
    double* vy = var->ov->voly;
    const int n = v.n;
    const bool plain = v.plain;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i) {
        if (!plain && lake_cell(v, i)) continue;
        if (restore)
            h[i] = hold[i];
        else if (copy)
            hold[i] = h[i];
        if (zero_vol) {
            vx[i] = 0.0;
            vy[i] = 0.0;
        }
    }
}

void print_too_small(double s, double min_dt, int cell) {
    std::fputs(overland_msg::kAdeStepTooSmall[0], stdout);
    std::printf(overland_msg::kAdeStepTooSmall[1], s);
    std::printf(overland_msg::kAdeStepTooSmall[2], min_dt);
    std::printf(overland_msg::kAdeStepTooSmall[3], static_cast<long>(cell));
    std::fputs(overland_msg::kAdeStepTooSmall[4], stdout);
    std::fputs(overland_msg::kAdeStepTooSmall[5], stdout);
}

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

// The two directions in the order the sweep toggle gives.
void sweep_order(int toggle, int order[2]) {
    order[0] = toggle == 1 ? OV_DIR_X : OV_DIR_Y;
    order[1] = toggle == 1 ? OV_DIR_Y : OV_DIR_X;
}

double* dir_q(main_var_struct* var, int dir) {
    return dir == OV_DIR_X ? var->ov->qx : var->ov->qy;
}
double* dir_vol(main_var_struct* var, int dir) {
    return dir == OV_DIR_X ? var->ov->volx : var->ov->voly;
}

// Whether the ADE sub-steps go row by row on the rectangle (ade_rows_rect): the lean
// instantiation, without depth-dependent roughness, on a rectangular grid.
bool rect_sub_step(const ov_view& v, const ade_state& st) {
    return v.plain && !st.rough_exp_any && !st.row_start.empty() && st.rect_cols > 0;
}

// Whether an ADE step leaves the step's mean face discharges (vol / dt) in qx and qy, for the
// outputs and the next step's opening test; with lakes, the last sub-step's (limited by the
// lakes) stay.
bool wants_mean_discharges(main_var_struct* var) {
    return !chan_view(var)->lakes_present && !var->overland_opts->overland_lake_map;
}

void mean_discharges(main_var_struct* var, double dt) {
    const int n = var->num_cells;
    double* qx = var->ov->qx;
    double* qy = var->ov->qy;
    const double* vx = var->ov->volx;
    const double* vy = var->ov->voly;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i) {
        qx[i] = vx[i] / dt;
        qy[i] = vy[i] / dt;
    }
}

// ADE (overtype 2): stability-controlled sub-steps, restarted from the step's start with half
// the sub-step when a pass fails. Returns false after a fatal error.
bool ade_step(main_var_struct* var, ade_state& st, const ov_view& v, double dt, double min_dt,
              step_totals& tot) {
    double s = dt;
    int big_cell = 0;
    bool held = false; // the opening test has copied the depths (hold_ov := h)
    // The opening choice needs the discharges of two earlier steps.
    if (var->ov->ov_route_calls > 1) {
        if (dt - st.dtt_last > 0.001) s = st.dtt_last;
        double* part = st.partial.data();
        check_result cx, cy;
        if (v.plain) {
            check_passes_plain(v, var->ov->qx, var->ov->qy, s, var->ov->h, st.stab_factor,
                               st.rect_cols, var->ov->hold_ov, part, cx, cy);
            held = true;
        } else
            check_passes<false>(v, var->ov->qx, var->ov->qy, s, var->ov->h, st.stab_factor, part,
                                cx, cy);
        for (int k = cy.nan_count + cx.nan_count; k > 0; --k)
            std::fputs(overland_msg::kAdeGreen, stdout);
        big_cell = cx.ratio != 0.0 ? cx.cell : cy.cell;
        const double m = std::max(cy.ratio, cx.ratio);
        if (cy.fail || cx.fail) {
            s = s / m;
            if (s < min_dt) s = 1.1 * min_dt;
        } else {
            if (m < 0.5) {
                if (1.4 * s - dt <= kTiny) s = 1.4 * s;
                ++st.stab_factor_count;
            }
        }
        if (st.stab_factor < 1.0 && st.stab_factor_count > 100) {
            st.stab_factor *= 2.0;
            st.stab_factor_count = 0;
        }
    }

    int order[2];
    sweep_order(var->ov->ov_alternate, order);
    double* part = st.partial.data();
    // The discharges can be computed in the sweep that moves the depths, except where all of
    // them must be known first: to limit the faces of lakes, or to take the depth-dependent
    // roughness of every cell.
    // With snow routing all the faces of a pass are limited before any depth moves.
    const bool fused = !v.clake && !v.olake && !st.rough_exp_any && !v.swe;
    // Fused passes go row by row where the rows are known.
    const bool rows = fused && !st.row_start.empty();
    // On a rectangle the lean sub-step finds the neighbours by arithmetic (see rect_sub_step):
    // its first sub-step writes the face volumes, and its last leaves the step's mean
    // discharges where they are wanted.
    const bool rect = rect_sub_step(v, st);
    const bool fresh_vol = rect && dt > kTiny;
    const bool means = rect && wants_mean_discharges(var);
    save_or_restore(v, var, false, !fresh_vol, !held);
    st.means_done = false;
    bool restart = false;
    for (;;) {
        if (v.clake && chan_view(var)->lake_volume) chan_lake_clear_step(var, restart);
        st.loopbreak = 0;
        std::fill(st.oland_lake_dv.begin(), st.oland_lake_dv.end(), 0.0);
        if (s < min_dt) {
            print_too_small(s, min_dt, big_cell);
            return false;
        }
        if (restart) save_or_restore(v, var, true, !fresh_vol);
        tot = step_totals{};
        const int o = v.outlet;
        double hold_outlet = o > 0 ? var->ov->h[o] : 0.0;
        const bool drains = !v.chan && o > 0 && !head_cell(v, o);
        double remaining = dt;
        bool failed = false;
        bool first = true;
        while (remaining > kTiny) {
            if (st.loopbreak == 1) {
                s = 0.6 * s;
                if (s < min_dt) s = 1.1 * min_dt;
            }
            st.dtt_last = s;
            remaining -= s;
            if (remaining < s / 2.0) {
                s += remaining;
                remaining = 0.0;
            }
            st.loopbreak = 0;
            ++st.substeps;
            // The arguments of the k-th pass of the sub-step; only the depth changes of the
            // last pass survive the step.
            auto args_for = [&](int k) {
                pass_args a{var->ov->h, (remaining <= 0.0 && k == 1) ? var->ov->dh.get() : nullptr,
                            dir_q(var, order[k]), s};
                a.keep_q = remaining <= 0.0 && !means;
                if (remaining <= 0.0 && means) a.mean_q = a.q, a.step_dt = dt;
                a.fresh_vol = fresh_vol && first;
                a.vol = dir_vol(var, order[k]);
                a.hold_outlet = hold_outlet;
                a.stab = st.stab_factor;
                return a;
            };
            // Books a pass; a failed one halves the sub-step and restarts the step.
            auto book = [&](const pass_sums& p) {
                if (p.status == 2) {
                    s = s / 2.0;
                    st.stab_factor /= 2.0;
                    st.stab_factor_count = 0;
                    failed = true;
                    return false;
                }
                st.loopbreak = std::max(st.loopbreak, p.status);
                tot.add(p);
                return true;
            };
            if (rows) {
                // Both passes row by row (see ade_rows); a failed first pass fails the
                // sub-step as when the second had not run.
                const pass_args a1 = args_for(0), a2 = args_for(1);
                pass_sums ps[2];
                auto run_rect = [&](const auto& props) {
                    if (order[0] == OV_DIR_X)
                        ade_rows_rect<OV_DIR_X>(v, props, st.rect_cols, a1, a2, st.row_part,
                                                st.row_buf, st.tail_rows, st.chunk_rows, ps[0],
                                                ps[1]);
                    else
                        ade_rows_rect<OV_DIR_Y>(v, props, st.rect_cols, a1, a2, st.row_part,
                                                st.row_buf, st.tail_rows, st.chunk_rows, ps[0],
                                                ps[1]);
                };
                auto run = [&](auto plain) {
                    constexpr bool P = decltype(plain)::value;
                    if (order[0] == OV_DIR_X)
                        ade_rows<P, OV_DIR_X>(v, st.row_start, a1, a2, st.row_part, ps[0], ps[1]);
                    else
                        ade_rows<P, OV_DIR_Y>(v, st.row_start, a1, a2, st.row_part, ps[0], ps[1]);
                };
                if (rect && st.uniform)
                    run_rect(uniform_props{st.uniform_ret, st.uniform_coef});
                else if (rect)
                    run_rect(cell_props{v.ret, v.flow_coef});
                else if (v.plain)
                    run(std::true_type{});
                else
                    run(std::false_type{});
                if (!book(ps[0]) || !book(ps[1])) break;
                if (o > 0) hold_outlet = var->ov->h[o];
                st.means_done = means && remaining <= 0.0;
            }
            for (int k = 0; k < 2 && !rows; ++k) {
                const int dir = order[k];
                double* q = dir_q(var, dir);
                const pass_args a = args_for(k);
                pass_sums ps;
                if (fused) {
                    ps = dispatch(v, dir, [&](auto P, auto D) {
                        return ade_pass<decltype(P)::value, decltype(D)::value, true>(v, a, part);
                    });
                } else {
                    refresh_roughness(var, st, var->ov->h);
                    dispatch(v, dir, [&](auto P, auto D) {
                        flowxy_pass<decltype(P)::value, decltype(D)::value, false>(
                            v, var->ov->h, q, nullptr, level_coef(v.dx2, s));
                    });
                    limit_to_held(v, dir, var->ov->h, q, s, st.give_share);
                    book_channel_lakes(var, v, dir, q, s);
                    book_overland_lakes_ade(v, dir, q, s, st.oland_room, st.oland_lake_dv);
                    ps = dispatch(v, dir, [&](auto P, auto D) {
                        return ade_pass<decltype(P)::value, decltype(D)::value, false>(v, a, part);
                    });
                }
                if (!book(ps)) break;
                if (o > 0) hold_outlet = var->ov->h[o];
            }
            if (failed) break;
            first = false;
            if (drains) {
                double& ho = var->ov->h[o];
                const double qo = outlet_discharge(var, o, ho);
                const double drop = qo * s / v.dx2;
                var->ov->dh[o] = drop;
                if (drop <= ho) {
                    ho -= drop;
                    tot.outvol += qo * s;
                } else {
                    tot.outvol += ho * v.dx2;
                    ho = 0.0;
                }
            }
        }
        if (!failed) break;
        restart = true;
    }
    if (v.olake)
        for (int L = 1; L <= var->ov->num_oland_lakes; ++L)
            var->ov->oland_lakes[L].step_dvol += st.oland_lake_dv[static_cast<size_t>(L)];
    return true;
}

// ADE-PC (overtype 3): the whole step at once, a predictor and a corrector per direction.
void adepc_step(main_var_struct* var, ade_state& st, const ov_view& v, double dt, step_totals& tot) {
    int order[2];
    sweep_order(var->ov->ov_alternate, order);
    const int o = v.outlet;
    const bool outlet_on = !v.chan && o > 0;
    const double f_o = outlet_on && v.bl_area ? open_share(v, o) : 1.0;
    ++st.substeps;
    double* part = st.partial.data();
    const bool fused = !v.clake && !v.olake && !st.rough_exp_any && !v.swe; // as for ADE
    // The overland lakes are booked once at the end; meanwhile this holds what the faces of
    // both directions have moved into each lake, against its room.
    std::fill(st.oland_lake_dv.begin(), st.oland_lake_dv.end(), 0.0);
    for (int k = 0; k < 2; ++k) {
        const int dir = order[k];
        double* q = dir_q(var, dir);
        pass_args a{var->ov->h, var->ov->dh, q, dt};
        a.hd = var->ov->hdummy;
        a.hpred = var->ov->hdummy;
        a.qsave = var->ov->qdummy;
        if (fused) {
            dispatch(v, dir, [&](auto P, auto D) {
                pc_predict<decltype(P)::value, decltype(D)::value, true>(v, a, part);
            });
        } else {
            refresh_roughness(var, st, var->ov->h);
            dispatch(v, dir, [&](auto P, auto D) {
                flowxy_pass<decltype(P)::value, decltype(D)::value, false>(v, var->ov->h, q,
                                                                           nullptr, 0.0);
            });
            dispatch(v, dir, [&](auto P, auto D) {
                pc_predict<decltype(P)::value, decltype(D)::value, false>(v, a, part);
            });
        }
        if (outlet_on) {
            const double qo = outlet_discharge(var, o, var->ov->hdummy[o]);
            if (!head_cell(v, o)) {
                const double drop = 0.5 * qo * dt / v.dx2 / f_o;
                var->ov->hdummy[o] -= drop;
                var->ov->dh[o] = drop;
            }
        }
        if (fused) {
            tot.add(dispatch(v, dir, [&](auto P, auto D) {
                return pc_correct<decltype(P)::value, decltype(D)::value, true>(v, a, part);
            }));
        } else {
            refresh_roughness(var, st, var->ov->hdummy);
            dispatch(v, dir, [&](auto P, auto D) {
                flowxy_pass<decltype(P)::value, decltype(D)::value, true>(v, var->ov->hdummy, q,
                                                                          var->ov->qdummy, 0.0);
            });
            // The corrector moves h by the averaged discharges: no cell gives more than h.
            limit_to_held(v, dir, var->ov->h, q, dt, st.give_share);
            book_channel_lakes(var, v, dir, q, dt);
            book_overland_lakes_ade(v, dir, q, dt, st.oland_room, st.oland_lake_dv);
            tot.add(dispatch(v, dir, [&](auto P, auto D) {
                return pc_correct<decltype(P)::value, decltype(D)::value, false>(v, a, part);
            }));
        }
        if (outlet_on && !head_cell(v, o)) {
            double& ho = var->ov->h[o];
            const double qo = outlet_discharge(var, o, ho);
            const double drop = 0.5 * qo * dt / v.dx2 / f_o;
            var->ov->dh[o] = drop;
            if (drop <= ho) {
                ho -= drop;
                tot.outvol += 0.5 * qo * dt;
            } else {
                tot.outvol += ho * v.dx2;
                ho = 0.0;
            }
        }
    }
    if (v.olake) {
        for (int c = 0; c < v.num_lake_cells; ++c) {
            const int i = v.lake_cells[c];
            const int L = v.olake[i];
            if (L <= 0) continue;
            double& dv = var->ov->oland_lakes[L].step_dvol;
            const int r = v.right[i], l = v.left[i], a = v.above[i], b = v.below[i];
            if (r != 0 && v.olake[r] == 0) dv -= var->ov->qx[i] * dt;
            if (l != 0 && v.olake[l] == 0) dv += var->ov->qx[l] * dt;
            if (a != 0 && v.olake[a] == 0) dv += var->ov->qy[a] * dt;
            if (b != 0 && v.olake[b] == 0) dv -= var->ov->qy[i] * dt;
        }
    }
}

} // namespace

void ade_kernel_level(int level) {
    g_kernel_level = level;
}

void FLOWXY(main_var_struct* var, int dir, const double* depth, double* q) {
    std::vector<double> coef;
    const ov_view v =
        make_view(var, fill_flow_coef(coef, var->ov->ov_mann_exp, var->num_cells, var->gridsize));
    dispatch(v, dir, [&](auto P, auto D) {
        flowxy_pass<decltype(P)::value, decltype(D)::value, false>(v, depth, q, nullptr, 0.0);
    });
}

namespace {

double route_step(main_var_struct* var, ade_state& st, double dt, int entry_cell) {
    prepare_state(var, st, dt);
    st.means_done = false;
    const double min_dt = 0.001 * var->gridsize / 100.0;
    if (!entry_check(var, entry_cell)) return -1.0;

    const double* rough = st.rough_exp_any ? var->ov->ov_mann_exp : var->ov->dist_rough;
    ov_view v = make_view(var, nullptr);
    // The ADE sub-step on a rectangle reads a retention and a roughness that are the same on
    // every cell once, and needs no coefficient per cell then.
    st.uniform = var->ov->sw.overtype != 3 && rect_sub_step(v, st) && all_same(v.ret, rough, v.n);
    if (st.uniform) {
        st.uniform_ret = v.ret[1];
        st.uniform_coef = var->gridsize / rough[1];
    } else {
        v.flow_coef = fill_flow_coef(st.flow_coef, rough, var->num_cells, var->gridsize);
    }
    if (v.clake || v.olake) {
        // The lake bookings of every pass go over the lake cells only.
        st.lake_cells.clear();
        for (int i = 1; i <= v.n; ++i)
            if ((v.clake && v.clake[i] > 0) || (v.olake && v.olake[i] > 0))
                st.lake_cells.push_back(i);
        v.lake_cells = st.lake_cells.data();
        v.num_lake_cells = static_cast<int>(st.lake_cells.size());
    }
    if (v.olake)
        olake_room(v.n, v.olake, v.elev, v.dx, var->ov->num_oland_lakes, v.olk,
                   st.oland_room.data());
    step_totals tot;
    if (var->ov->sw.overtype == 3) {
        adepc_step(var, st, v, dt, tot);
    } else if (!ade_step(var, st, v, dt, min_dt, tot)) {
        return fatal();
    }
    var->ov->ov_cleanup_error += tot.cleanup;
    if (var->overland_opts->lowspot_file_given) lowspot_q(var, dt, &tot.lost, &tot.gained);
    book_head_boundary_out(var, tot.lost);
    book_head_boundary_in(var, tot.gained);
    return tot.outvol;
}

} // namespace

double route_overland_ADEPC(main_var_struct* var, double dt, int entry_cell) {
    if (!var->ov->ov_ade) var->ov->ov_ade = std::make_unique<ade_state>();
    ade_state& st = *var->ov->ov_ade;
    const double outvol = route_step(var, st, dt, entry_cell);
    // Also after a step that stopped the run, as the outputs written then expect.
    if (var->ov->sw.overtype == 2 && wants_mean_discharges(var) && !st.means_done)
        mean_discharges(var, dt);
    return outvol;
}
