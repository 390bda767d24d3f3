// Three-layer soil tables: the MULTI_LAYER_SOIL block of the mapping-table file (with its
// soil-type index map) and the plain soil-layer file, both filled into the per-soil `layered`
// records. Called by the infiltration reader at start-up for layered-soil runs.
#pragma once

#include <string>
#include <vector>

#include "soil/layered.h"

class gFILE;

// Soil types run from 0 to this value less one: the size of the run's soil table.
inline constexpr int SOIL_TYPE_LIMIT = 100000;

// Soil types seen by a reader: known[id] is 1 once soil `id` has been read.
using soil_seen = std::vector<char>;

// Opens the mapping-table file, reads the soil-type index map of its MULTI_LAYER_SOIL card into
// soiltype[1..cells] and the block into soil_layers, and checks that every cell's soil type was
// read. Returns the number of soils, or -1 (error 136 left in the record for a missing index map).
int Read_multi_layered_soil_data(const std::string& mtable_file, int* soiltype,
                                 layered* soil_layers, double* north, double* south, double* east,
                                 double* west, int* map_rows, int* map_cols, int** mask, int rows,
                                 int cols, int toolbox_mode);
// Reads the block from the current position of `table` (just after its card line); returns the
// soil count, or 0 after a refused value or line (its message printed). Marks each soil in `seen`.
int read_multi_layered_soil_table(gFILE& table, int* soiltype, layered* soil_layers,
                                  soil_seen* seen = nullptr);
// Reads the plain soil-layer file from its start; returns the soil count, or 0 when the file gives
// none or a value or line is refused (its message printed). Marks each soil in `seen`.
int read_multi_table(gFILE& file, layered* soil_layers, soil_seen* seen = nullptr);
// True when every active cell's soil type lies in 0..SOIL_TYPE_LIMIT-1 and was read; otherwise
// prints which cell (row and column of `map_name`) refers to what and returns false.
bool check_cell_soil_types(int** mask, int rows, int cols, const int* soiltype,
                           const soil_seen& seen, const std::string& map_name);
