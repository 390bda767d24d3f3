// The ADE sub-step on a rectangle of cells: both directions row by row with the neighbours
// found by index arithmetic, the faces and visits of a tile taken by row kernels built for
// several instruction sets; see ade_internal.h.
#include <algorithm>
#include <cmath>
#include <omp.h>

#include "overland/ade_internal.h"
#include "overland/ov_threads.h"

namespace ade_detail {
namespace {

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

template <class Props>
void rows_rect(const ov_view& v, const Props& props, int first, const pass_args& a1,
               const pass_args& a2, ade_state& st, pass_sums& s1, pass_sums& s2) {
    if (first == OV_DIR_X)
        ade_rows_rect<OV_DIR_X>(v, props, st.rect_cols, a1, a2, st.row_part, st.row_buf,
                                st.tail_rows, st.chunk_rows, s1, s2);
    else
        ade_rows_rect<OV_DIR_Y>(v, props, st.rect_cols, a1, a2, st.row_part, st.row_buf,
                                st.tail_rows, st.chunk_rows, s1, s2);
}

} // namespace

void ade_rows_rect_dir(const ov_view& v, const cell_props& props, int first, const pass_args& a1,
                       const pass_args& a2, ade_state& st, pass_sums& s1, pass_sums& s2) {
    rows_rect(v, props, first, a1, a2, st, s1, s2);
}

void ade_rows_rect_dir(const ov_view& v, const uniform_props& props, int first, const pass_args& a1,
                       const pass_args& a2, ade_state& st, pass_sums& s1, pass_sums& s2) {
    rows_rect(v, props, first, a1, a2, st, s1, s2);
}

} // namespace ade_detail

void ade_kernel_level(int level) {
    ade_detail::g_kernel_level = level;
}
