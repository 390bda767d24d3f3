#include "forcing/inv_dist.h"

#include <algorithm>

#include "framework/threads.h"

namespace {

// Columns of a row taken at a time: their sums stay in the first-level cache while every gage
// passes over them, and the cells side by side fill the processor's vector lanes.
constexpr int kStretch = 256;

struct gage_list {
    const double* e; // easting
    const double* n; // northing
    const double* v; // rate (unused for the weights)
    int count;
};

// Sums, gage after gage, v/d2 of every gage over m cells of one row (centres x[0..m), northing
// y): each cell's sum runs over the gages in their order, as one cell alone would add them.
// With Weights the term is 1.0/d2, the weight itself, and near[t] takes the number (from 1) of
// the first gage with d2 < lim. Each cell is its own lane: no sum is split or reordered.
template <bool Weights>
[[gnu::always_inline]] inline void stretch_sums(const double* __restrict x, int m, double y,
                                                const gage_list& g, double lim,
                                                double* __restrict acc, double* __restrict near) {
    for (int t = 0; t < m; ++t)
        acc[t] = 0.0;
    if constexpr (Weights)
        for (int t = 0; t < m; ++t)
            near[t] = 0.0;
    for (int k = 0; k < g.count; ++k) {
        const double e = g.e[k];
        const double dy = y - g.n[k];
        const double dy2 = dy * dy;
        const double v = Weights ? 1.0 : g.v[k];
        for (int t = 0; t < m; ++t) {
            const double dx = x[t] - e;
            const double d2 = dx * dx + dy2;
            acc[t] += v / d2;
            if constexpr (Weights)
                near[t] = ((near[t] == 0.0) & (d2 < lim)) ? static_cast<double>(k + 1) : near[t];
        }
    }
}

using stretch_fn = void (*)(const double*, int, double, const gage_list&, double, double*, double*);

template <bool Weights>
void base_stretch(const double* x, int m, double y, const gage_list& g, double lim, double* acc,
                  double* near) {
    stretch_sums<Weights>(x, m, y, g, lim, acc, near);
}
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVE_VECTOR_STRETCH 1
template <bool Weights>
[[gnu::target("avx2")]] void avx2_stretch(const double* x, int m, double y, const gage_list& g,
                                          double lim, double* acc, double* near) {
    stretch_sums<Weights>(x, m, y, g, lim, acc, near);
}
#endif

int g_kernel_level = -1;

template <bool Weights> stretch_fn stretch_for_cpu() {
#ifdef KORVE_VECTOR_STRETCH
    __builtin_cpu_init();
    if (g_kernel_level != 0 && __builtin_cpu_supports("avx2")) return avx2_stretch<Weights>;
#endif
    return base_stretch<Weights>;
}

bool same_gages(const inv_dist_weights& w, double dx, int** mask, int nrgag, const double* northing,
                const double* easting, double north, double west, int rows, int cols) {
    return w.sum != nullptr && w.nrgag == nrgag && w.dx == dx && w.north == north &&
           w.west == west && w.rows == rows && w.cols == cols && w.mask == mask &&
           std::equal(easting + 1, easting + 1 + nrgag, w.easting.begin()) &&
           std::equal(northing + 1, northing + 1 + nrgag, w.northing.begin());
}

// Runs body(i, j0, m, acc, near) over the stretches of active columns of every row, with the
// stretch's sums from `fn`, on the thread team for a large grid.
template <bool Weights, class Body>
void over_stretches(const inv_dist_weights& w, const gage_list& g, Body body) {
    const stretch_fn fn = stretch_for_cpu<Weights>();
    const double lim = w.dx * w.dx;
#pragma omp parallel for schedule(static) if (w.rows * w.cols >= kParallelHeavy)
    for (int i = 1; i <= w.rows; ++i) {
        double acc[kStretch];
        double near[kStretch];
        const double y = w.north - (i - 0.5) * w.dx;
        for (int j0 = w.first[i]; j0 <= w.last[i]; j0 += kStretch) {
            const int m = std::min(kStretch, w.last[i] - j0 + 1);
            fn(&w.x[j0], m, y, g, lim, acc, near);
            body(i, j0, m, acc, near);
        }
    }
}

// Makes the weights of these gages over this grid; false for a grid of no cell, or when the
// memory was refused (which stops the run).
bool make_weights(inv_dist_weights& w, double dx, int** mask, int nrgag, const double* northing,
                  const double* easting, double north, double west, int rows, int cols) {
    w.nrgag = nrgag;
    w.dx = dx;
    w.north = north;
    w.west = west;
    w.rows = rows;
    w.cols = cols;
    w.mask = mask;
    w.easting.assign(easting + 1, easting + 1 + nrgag);
    w.northing.assign(northing + 1, northing + 1 + nrgag);
    w.e.resize(nrgag);
    w.n.resize(nrgag);
    w.v.resize(nrgag);
    w.x.assign(cols + 1, 0.0);
    for (int j = 1; j <= cols; ++j)
        w.x[j] = west + (j - 0.5) * dx;
    w.first.assign(rows + 1, 1);
    w.last.assign(rows + 1, 0);
    int cells = 0;
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
            if (mask[i][j] == 0) continue;
            if (w.last[i] == 0) w.first[i] = j;
            w.last[i] = j;
            cells = std::max(cells, mask[i][j]);
        }
    }
    w.sum.alloc(cells, "inverse-distance weights");
    w.at.alloc(cells, "inverse-distance gages");
    if (w.sum == nullptr || w.at == nullptr) {
        w.sum.reset();
        return false;
    }
    const gage_list all{w.easting.data(), w.northing.data(), nullptr, nrgag};
    over_stretches<true>(w, all,
                         [&w, mask](int i, int j0, int m, const double* acc, const double* near) {
                             for (int t = 0; t < m; ++t) {
                                 const int cell = mask[i][j0 + t];
                                 if (cell == 0) continue;
                                 w.sum[cell] = acc[t];
                                 w.at[cell] = static_cast<int>(near[t]);
                             }
                         });
    return true;
}

} // namespace

void inv_dist_kernel_level(int level) {
    g_kernel_level = level;
}

void inv_dist_rain(inv_dist_weights& w, double dx, int period, int** mask, int nrgag,
                   const double* northing, const double* easting, double north, double west,
                   flex_array_2d<double>& gage_values, double* ri, int rows, int cols) {
    double** v = gage_values;
    if (nrgag == 1) {
#pragma omp parallel for schedule(static) if (rows * cols >= kParallelHeavy)
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                if (mask[i][j] != 0) ri[mask[i][j]] = v[1][period];
        return;
    }
    if (!same_gages(w, dx, mask, nrgag, northing, easting, north, west, rows, cols) &&
        !make_weights(w, dx, mask, nrgag, northing, easting, north, west, rows, cols))
        return;
    // A gage whose rate is zero adds +0 or -0 to a sum that starts at +0: it changes no sum,
    // so it is left out (a dry record costs nothing per gage).
    int reporting = 0;
    for (int k = 1; k <= nrgag; ++k) {
        if (v[k][period] == 0.0) continue;
        w.e[reporting] = easting[k];
        w.n[reporting] = northing[k];
        w.v[reporting] = v[k][period];
        ++reporting;
    }
    const gage_list wet{w.e.data(), w.n.data(), w.v.data(), reporting};
    const double* sum = w.sum;
    const int* at = w.at;
    over_stretches<false>(w, wet, [=](int i, int j0, int m, const double* acc, const double*) {
        for (int t = 0; t < m; ++t) {
            const int cell = mask[i][j0 + t];
            if (cell == 0) continue;
            ri[cell] = at[cell] != 0 ? v[at[cell]][period] : acc[t] / sum[cell];
        }
    });
}
