// The ADE opening test: from the discharges of the step before, whether a trial sub-step keeps
// every cell's depth change within its share of the depth, and the largest such ratio; see
// ade_internal.h.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/threads.h"
#include "overland/ade_internal.h"

namespace ade_detail {
namespace {

// Codes the ADE opening test passes over: the specified-head codes and the two flux codes.
inline bool check_skip_code(int c) {
    return ov_is_head_boundary(c) || c == OV_BOUND_TS_FLUX_CFS || c == OV_BOUND_TS_FLUX_CMS;
}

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

} // namespace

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

template void check_passes<false>(const ov_view& v, const double* qx, const double* qy, double s,
                                  const double* h, double stab, double* part, check_result& rx,
                                  check_result& ry);

namespace {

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

} // namespace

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

} // namespace ade_detail
