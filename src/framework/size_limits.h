// The largest sizes a run takes from its project cards and input files. Every count, and every
// product of counts, that sizes an array or indexes one is compared with one of these limits
// in 64 bits before anything is allocated; a reader that finds one exceeded stops the run with
// a message naming the card or the file. They are far above any real project, and low enough
// that the arrays they size, their 1-based spare entries included, are indexed in int.
#pragma once

#include <climits>

// Rows, or columns, of the grid (ROWS, COLS, the header of a radar grid).
inline constexpr int GRID_SIDE_MAX = 1'000'000;
// Cells of the grid, rows x columns.
inline constexpr long long GRID_CELLS_MAX = 100'000'000;
// Cell size (GRIDSIZE), m. The overland schemes divide by it and their sub-steps shrink with
// it: a zero, negative or vanishing size would run forever.
inline constexpr double GRID_CELL_SIZE_MIN = 0.01;
inline constexpr double GRID_CELL_SIZE_MAX = 100'000.0;
// Channel nodes of the [node][link] arrays, (MAXNODES + 1) x (LINKS + 1).
inline constexpr long long CHANNEL_NODES_MAX = 100'000'000;
// Station-elevation pairs of one breakpoint cross-section (NPAIRS).
inline constexpr int XSEC_PAIRS_MAX = 10'000;
// Pairs kept for the erodible breakpoint links: (their count + 1) x (MAXNODES + 1) x (NPAIRS + 1).
inline constexpr long long XSEC_PAIR_VALUES_MAX = 100'000'000;
// Rows of one table of a mapping table (NUM_IDS); IDs have six characters.
inline constexpr int TABLE_ROWS_MAX = 1'000'000;
// Values of one rain event, gages x records.
inline constexpr long long RAIN_VALUES_MAX = 100'000'000;
// Series of one table file (the points of an XY boundary table).
inline constexpr int SERIES_COUNT_MAX = 1'000'000;
// Entries of a location list: locations, or locations x soil nodes.
inline constexpr long long LOCATION_VALUES_MAX = 100'000'000;

// The mask and the other grids hold (rows + 2) x (cols + 2) entries.
static_assert(GRID_CELLS_MAX + 2LL * (GRID_SIDE_MAX + GRID_SIDE_MAX) + 4 < INT_MAX / 2);
static_assert(CHANNEL_NODES_MAX < INT_MAX / 2);
static_assert(RAIN_VALUES_MAX < INT_MAX / 2 && LOCATION_VALUES_MAX < INT_MAX / 2);

// a x b in 64 bits for counts read as ints (no overflow for any two ints).
constexpr long long count_product(int a, int b) {
    return static_cast<long long>(a) * static_cast<long long>(b);
}
