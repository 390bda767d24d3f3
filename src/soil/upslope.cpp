/*
 * Computes, for each watershed cell, the upslope area draining into it and a topographic index,
 * releasing cells from high to low over repeated sweeps of the grid. A released cell splits its
 * gathered area among lower watershed neighbours in proportion to width times drop over distance.
 * Pits and flats get their index from their mean rise instead.
 */
#include "soil/upslope.h"

#include <cmath>
#include <cstdio>

#include "soil/soil_messages.h"

namespace {

// Flow width of a corner neighbour per unit cell size (a quarter of the diagonal).
constexpr double kCornerWidth = 0.3535533905932738;
// Flow width of a side neighbour per unit cell size (half a cell).
constexpr double kSideWidth = 0.5;
// A pit whose mean rise to its neighbours is at most this is flat: it gets kFlatIndex.
constexpr double kFlatRise = 1e-8;
constexpr double kFlatIndex = 0.333;
constexpr double kPrintRise = 1e-6;

// Neighbour offsets: the first four are the sides and the last four the corners, which the
// weighting tells apart by k < 4.
constexpr int kDr[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int kDc[8] = {0, 0, -1, 1, -1, 1, -1, 1};

} // namespace

int upslope_accumulate(const double* elev, int* const* mask, int rows, int cols, double gridsize,
                       bool flat_print, upslope_grids& g) {
    g.rows = rows;
    g.cols = cols;
    // Grids are 1-based with a spare row 0 and column 0, and every cell starts with its own area.
    const size_t n_all = static_cast<size_t>(rows + 1) * (cols + 1);
    g.A.assign(n_all, gridsize * gridsize);
    g.T.assign(n_all, 0.0);
    std::vector<double> Z(n_all, 0.0);
    // A done flag of its own: a negative index is a finished cell, not a waiting one.
    std::vector<char> done(n_all, 1);
    const auto at = [cols](int r, int c) { return static_cast<size_t>(r) * (cols + 1) + c; };
    long waiting = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            // Cells outside the watershed read elev[0]; they start done, so they never hold a
            // neighbour back.
            Z[at(r, c)] = elev[mask[r][c]];
            if (mask[r][c] != 0) {
                g.T[at(r, c)] = -1.0;
                done[at(r, c)] = 0;
                ++waiting;
            }
        }
    const double diag = std::sqrt(2.0) * gridsize;
    int passes = 0;
    while (waiting > 0) {
        ++passes;
        long completed = 0;
        for (int c = 1; c <= cols; ++c)
            for (int r = 1; r <= rows; ++r) {
                const size_t p = at(r, c);
                if (done[p]) continue;
                const double z = Z[p];
                bool held = false;
                for (int k = 0; k < 8 && !held; ++k) {
                    const int rn = r + kDr[k], cn = c + kDc[k];
                    if (rn < 1 || rn > rows || cn < 1 || cn > cols) continue;
                    const size_t q = at(rn, cn);
                    // Only a strictly higher neighbour that is still waiting holds a cell, so
                    // cells of equal height do not wait on each other.
                    held = Z[q] > z && !done[q];
                }
                if (held) continue;
                double w[8] = {};
                double S = 0.0, rise = 0.0;
                int counted = 0;
                for (int k = 0; k < 8; ++k) {
                    const int rn = r + kDr[k], cn = c + kDc[k];
                    if (rn < 1 || rn > rows || cn < 1 || cn > cols || mask[rn][cn] <= 0) continue;
                    const double zn = Z[at(rn, cn)];
                    const bool side = k < 4;
                    const double dist = side ? gridsize : diag;
                    rise += (zn - z) / dist;
                    ++counted;
                    if (zn < z) {
                        // Example: with gridsize 10, a side neighbour 1 m lower gives 0.5 x 10 x
                        // 0.1 = 0.5, and a corner neighbour 1 m lower gives 0.354 x 10 x 0.0707 =
                        // 0.25.
                        w[k] = (side ? kSideWidth : kCornerWidth) * gridsize * (z - zn) / dist;
                        S += w[k];
                    }
                }
                // All higher neighbours are done, so A already holds every share passed down to
                // this cell.
                const double A = g.A[p];
                if (S > 0.0) {
                    g.T[p] = std::log(A / S);
                    for (int k = 0; k < 8; ++k)
                        if (w[k] > 0.0) g.A[at(r + kDr[k], c + kDc[k])] += A * w[k] / S;
                } else {
                    // m averages the rise to watershed neighbours only; a cell with none gets 0
                    // and so kFlatIndex.
                    const double m = counted > 0 ? rise / counted : 0.0;
                    if (m > kFlatRise) {
                        g.T[p] = std::log(A / (2.0 * gridsize * m));
                        if (flat_print && m < kPrintRise) std::printf(soil_msg::kSacFlatSlope, m);
                    } else {
                        g.T[p] = kFlatIndex;
                    }
                }
                done[p] = 1;
                ++completed;
            }
        waiting -= completed;
        // A pass that releases no cell would repeat forever; the grids are left partly filled.
        if (completed == 0) return -1;
    }
    return passes;
}
