// Multiple-direction accumulation of upslope area over the elevation grid, shared by the
// Sacramento topographic index and the conceptual groundwater model's upslope area. Called
// once at start-up by their readers.
#pragma once

#include <vector>

#include "framework/fixed_array.h"

// Work grids of the accumulation, (rows + 1) x (cols + 1), 1-based, row 1 at the north edge.
struct upslope_grids {
    int rows = 0, cols = 0;
    std::vector<double> A; // contributing area, m2
    std::vector<double> T; // topographic index ln(a / tan b) (0 outside the watershed)
    double& a(int r, int c) { return A[static_cast<size_t>(r) * (cols + 1) + c]; }
    double& t(int r, int c) { return T[static_cast<size_t>(r) * (cols + 1) + c]; }
};

// Accumulates the area of every watershed cell in passes (columns outside, rows inside): a cell
// waits until its higher neighbours are done, then passes its area to its lower neighbours in
// proportion to length x slope; pits and flats keep their area. `flat_print` prints the
// shallow-slope line of the topographic index. Returns the passes taken, or -1 when a pass
// completed no cell (the caller reports it).
int upslope_accumulate(const double* elev, int* const* mask, int rows, int cols, double gridsize,
                       bool flat_print, upslope_grids& g);
