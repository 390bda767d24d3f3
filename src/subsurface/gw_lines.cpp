#include "subsurface/gw_lines.h"

#include <algorithm>

#include "framework/threads.h"

namespace {

// Columns walked together: a band's cells of one grid row lie side by side, so that each row of
// a band reads one cache line of each cell array, while the band's lines are written in order.
constexpr int kBand = 16;

// Calls f(position, cell) for every cell of the mask in L's layout, walking it row by row (a
// band of columns at a time for column lines), rows or bands split over the team when `team`.
template <class F> void walk(const gw_sweep_lines& L, const gw_grid_lines& g, bool team, F&& f) {
    if (L.direction == 1) {
        team_for(g.rows, team, [&](int r) {
            int k = L.start[r];
            for (int c = 1; c <= g.cols; ++c)
                if (const int i = g.mask[r][c]; i > 0) f(k++, i);
        });
        return;
    }
    const int bands = (g.cols + kBand - 1) / kBand;
    team_for(bands, team, [&](int band) {
        const int c0 = (band - 1) * kBand + 1, c1 = std::min(g.cols, c0 + kBand - 1);
        int next[kBand];
        for (int c = c0; c <= c1; ++c)
            next[c - c0] = L.start[c];
        for (int r = 1; r <= g.rows; ++r)
            for (int c = c0; c <= c1; ++c)
                if (const int i = g.mask[r][c]; i > 0) f(next[c - c0]++, i);
    });
}

// Stores one cell's five-point row (coupling up B, left D, diagonal E, right F, down H,
// right-hand side Q) and head h at position k of L's copies.
void put(gw_sweep_lines& L, int k, double B, double D, double E, double F, double H, double Q,
         double h) {
    // Along a row the line couples left and right, across it up and down; a column the reverse.
    const bool by_rows = L.direction == 1;
    L.lower[k] = by_rows ? D : B;
    L.upper[k] = by_rows ? F : H;
    L.diag[k] = E;
    L.rhs[k] = Q;
    L.cross1[k] = by_rows ? B : D;
    L.cross2[k] = by_rows ? H : F;
    L.h[k] = h;
}

} // namespace

void gw_lines_build(gw_sweep_lines& L, const gw_grid_lines& g, int direction) {
    const int dir = direction == 1 ? 1 : 0;
    if (L.cells == g.cells && L.rows == g.rows && L.cols == g.cols && L.direction == dir) return;
    const bool by_rows = dir == 1;
    const int lines = by_rows ? g.rows : g.cols, along = by_rows ? g.cols : g.rows;
    L.start.alloc(lines + 1, "gw_line_start");
    // Each cell's position in the layout; made here and dropped when the layout stands.
    fixed_array_1d<int> pos;
    pos.alloc(g.cells, "gw_line_order");
    int k = 0;
    bool in_place = true;
    for (int line = 1; line <= lines; ++line) {
        L.start[line] = k + 1;
        for (int p = 1; p <= along; ++p) {
            const int i = by_rows ? g.mask[line][p] : g.mask[p][line];
            if (i <= 0) continue;
            pos[i] = ++k;
            in_place = in_place && i == k;
        }
    }
    L.start[lines + 1] = k + 1;
    L.cells = g.cells;
    L.rows = g.rows;
    L.cols = g.cols;
    L.direction = dir;
    L.lines = lines;
    L.in_place = in_place;
    for (auto* a : {&L.near1, &L.near2})
        a->reset();
    for (auto* a : {&L.lower, &L.upper, &L.diag, &L.rhs, &L.cross1, &L.cross2, &L.h})
        a->reset();
    if (in_place) return;
    L.near1.alloc(g.cells, "gw_line_near1");
    L.near2.alloc(g.cells, "gw_line_near2");
    for (auto* a : {&L.lower, &L.upper, &L.diag, &L.rhs, &L.cross1, &L.cross2, &L.h})
        a->alloc(g.cells, "gw_line_system");
    const int* n1 = by_rows ? g.above : g.left;
    const int* n2 = by_rows ? g.below : g.right;
    for (int i = 1; i <= g.cells; ++i) {
        if (pos[i] == 0) continue;
        L.near1[pos[i]] = n1[i] > 0 ? pos[n1[i]] : 0;
        L.near2[pos[i]] = n2[i] > 0 ? pos[n2[i]] : 0;
    }
}

void gw_lines_gather(gw_sweep_lines& L, const gw_grid_lines& g, const double* h, const double* B,
                     const double* D, const double* E, const double* F, const double* H,
                     const double* Q, bool team) {
    if (L.in_place) return;
    walk(L, g, team, [&](int k, int i) { put(L, k, B[i], D[i], E[i], F[i], H[i], Q[i], h[i]); });
}

void gw_lines_scatter(const gw_sweep_lines& L, const gw_grid_lines& g, double* h, bool team) {
    if (L.in_place) return;
    walk(L, g, team, [&](int k, int i) { h[i] = L.h[k]; });
}
