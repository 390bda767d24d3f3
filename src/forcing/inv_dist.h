// Inverse-distance rain: each cell's rate from the gage rates of a record, weighted by the
// inverse squared distance from the cell's centre to each gage. What depends only on where the
// gages stand (each cell's sum of weights and the gage it stands at, if any) is kept between
// records of the same gages. Called by the rain step (rain_distribution) at each record.
#pragma once

#include <vector>

#include "framework/fixed_array.h"
#include "framework/flex_array.h"

// What one gage set gives every cell, kept for the records that follow; made again when the
// gages or the grid differ from those it was made for. About 12 bytes a cell.
struct inv_dist_weights {
    // The gages and grid the weights belong to.
    int nrgag = 0;
    double dx = 0.0, north = 0.0, west = 0.0;
    int rows = 0, cols = 0;
    const int* const* mask = nullptr; // compared, never read through
    std::vector<double> easting, northing;
    // Per cell (1-based): the sum of 1/d2 over every gage, in gage order; the first gage nearer
    // than dx (0 for none), whose rate the cell takes alone.
    fixed_array_1d<double> sum;
    fixed_array_1d<int> at;
    // Per row: the first and last active column (first > last for a row of no cell).
    std::vector<int> first, last;
    // Per column: the easting of the cell centres.
    std::vector<double> x;
    // The gages of the record being spread whose rate is not zero, in gage order.
    std::vector<double> e, n, v;
};

// ri of every active cell from the gage rates of `period` by inverse squared distance; a gage
// nearer than dx gives its rate alone, a single gage its rate everywhere. Cell centres from
// north, west and dx (m). Each value is the sum over the gages in gage order, as computed
// without the kept weights, bit for bit.
void inv_dist_rain(inv_dist_weights& w, double dx, int period, int** mask, int nrgag,
                   const double* northing, const double* easting, double north, double west,
                   flex_array_2d<double>& gage_values, double* ri, int rows, int cols);

// Test setting: the loops of the base instruction set (0) or the widest the processor has (-1,
// the default). Both give the same bits.
void inv_dist_kernel_level(int level);
