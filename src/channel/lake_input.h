// Channel lakes at start-up: the lake cards of the channel input file (search cells, rating
// tables, water-surface limits, static and lake-loss switches) and the initial lake state
// (volume, level, area and the cells each lake holds), the lookup in a lake's rating table
// and the test whether a cell lies in a lake. The per-cell allocation allocates the lake
// numbers of the cells; the channel-input reader calls the block reader after the grid-stream
// file; the lake steps use the lookup, the event starts the cell test.
#pragma once

#include <string>
#include <vector>

class main_var_struct;

// Search cells of a NUMPTS list given on one line (row-column pairs).
constexpr int kLakeCellsPerLine = 10;

// Allocates (when still missing) the lake number of every cell, when channel lakes are present.
void alloc_lake_arrays(main_var_struct* var);

// Largest NUMRATE and NUMPTS of the file, from the reader's counting pass.
struct lake_block_sizes {
    int max_numrate = 0;
    int max_numpts = 0;
    bool any_mlake = false; // some lake carries an MLAKE card
};

// Reads the lake cards of `lines` (the channel input file) into the lake arrays and sets the
// start-up state of every lake. False (error record set) for a malformed lake block.
bool read_lake_block(main_var_struct* var, const std::vector<std::string>& lines,
                     const lake_block_sizes& sizes);
// The y of lake `lake`'s table at x, linear between rows 0..n of xcol[lake] (row 0 holds
// zeros). When no row interval holds x: the rating message, 0 and the stop code (4000).
double lake_rating_curve_interpolator(int lake, double x, int n, double** xcol, double** ycol);
// As lake_rating_curve_interpolator, for parallel loops: the value into *y and true, or the
// message, *y = 0 and false, leaving the error record alone.
bool lake_rating_lookup(int lake, double x, int n, double** xcol, double** ycol, double* y);
// True when cell `cell` lies inside a channel lake (lakes present and its lake-mask entry set).
bool cell_in_channel_lake(const main_var_struct* var, int cell);
