// The ADE and ADE-PC sweeps by the neighbour tables: the passes of one direction over the
// cells, and the ADE sub-step of both directions row by row; see ade_internal.h.
#include <algorithm>
#include <cmath>
#include <omp.h>
#include <type_traits>

#include "framework/threads.h"
#include "overland/ade_internal.h"
#include "overland/ov_threads.h"

namespace ade_detail {
namespace {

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

} // namespace

void flowxy_dir(const ov_view& v, int dir, const double* h, double* q, const double* qsave,
                double lv) {
    dispatch(v, dir, [&](auto P, auto D) {
        if (qsave)
            flowxy_pass<decltype(P)::value, decltype(D)::value, true>(v, h, q, qsave, lv);
        else
            flowxy_pass<decltype(P)::value, decltype(D)::value, false>(v, h, q, nullptr, lv);
    });
}

pass_sums ade_pass_dir(const ov_view& v, int dir, bool fused, const pass_args& a, double* part) {
    return dispatch(v, dir, [&](auto P, auto D) {
        if (fused) return ade_pass<decltype(P)::value, decltype(D)::value, true>(v, a, part);
        return ade_pass<decltype(P)::value, decltype(D)::value, false>(v, a, part);
    });
}

void ade_rows_dir(const ov_view& v, int first, const std::vector<int>& row_start,
                  const pass_args& a1, const pass_args& a2, std::vector<double>& row_part,
                  pass_sums& s1, pass_sums& s2) {
    dispatch(v, first, [&](auto P, auto D) {
        ade_rows<decltype(P)::value, decltype(D)::value>(v, row_start, a1, a2, row_part, s1, s2);
    });
}

void pc_predict_dir(const ov_view& v, int dir, bool fused, const pass_args& a, double* part) {
    dispatch(v, dir, [&](auto P, auto D) {
        if (fused)
            pc_predict<decltype(P)::value, decltype(D)::value, true>(v, a, part);
        else
            pc_predict<decltype(P)::value, decltype(D)::value, false>(v, a, part);
    });
}

pass_sums pc_correct_dir(const ov_view& v, int dir, bool fused, const pass_args& a, double* part) {
    return dispatch(v, dir, [&](auto P, auto D) {
        if (fused) return pc_correct<decltype(P)::value, decltype(D)::value, true>(v, a, part);
        return pc_correct<decltype(P)::value, decltype(D)::value, false>(v, a, part);
    });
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

} // namespace ade_detail
