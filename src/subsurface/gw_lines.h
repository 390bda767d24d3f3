// The order of the aquifer's line sweeps: the cells of each grid line in the order a sweep
// takes them, and, where that is not the order of the cell numbers (lines down columns), copies
// of the five-point system and the heads laid out in it, so that a sweep reads memory as it
// walks instead of striding a grid row per cell. Built by the saturated-zone solver on its first
// sweep of a run (gw_solver); the record lives in the aquifer's state.
#pragma once

#include "framework/fixed_array.h"

struct gw_sweep_lines {
    // what the layout was built for: 0 not yet; the grid and the direction (1 rows, else columns)
    int cells = 0, rows = 0, cols = 0, direction = -1;
    int lines = 0;
    // the positions are the cell numbers (rows of a mask numbered row by row): the sweep reads
    // the cell arrays themselves and nothing below `start` is used
    bool in_place = false;
    fixed_array_1d<int> start; // [line] its first position, [lines + 1] one past the last
    // [position] positions of the two neighbours across the line (left and right of a column,
    // above and below a row), 0 where there is none
    fixed_array_1d<int> near1, near2;
    // [position] the system: along the line (lower, upper), diagonal, right-hand side, across
    // (cross1 with near1, cross2 with near2), and the heads
    fixed_array_1d<double> lower, upper, diag, rhs, cross1, cross2, h;
};

// The grid the solver sweeps: mask [1..rows][1..cols] numbering the cells 1..cells, and their
// neighbours (0 where there is none).
struct gw_grid_lines {
    int cells = 0, rows = 0, cols = 0;
    int** mask = nullptr;
    const int *above = nullptr, *below = nullptr, *left = nullptr, *right = nullptr;
};

// Lays out the lines of `g` in `direction` (1 rows, else columns) unless L already holds that
// layout; allocates only then (the solver's first sweep of a run).
void gw_lines_build(gw_sweep_lines& L, const gw_grid_lines& g, int direction);
// Copies the system B h(up) + D h(left) + E h + F h(right) + H h(down) = Q and the heads h into
// L's line order (nothing when in place), on the thread team when `team`.
void gw_lines_gather(gw_sweep_lines& L, const gw_grid_lines& g, const double* h, const double* B,
                     const double* D, const double* E, const double* F, const double* H,
                     const double* Q, bool team);
// Copies L's heads back to the cells' h (nothing when in place), on the team when `team`.
void gw_lines_scatter(const gw_sweep_lines& L, const gw_grid_lines& g, double* h, bool team);
