// Plain-text raster writers: an ESRI ASCII grid (cell-centre header and a no-data value) and
// a GRASS ASCII map (edge header, read back by the map reader). Used by the map step, the
// gridded datasets' per-time grids and the end-of-run maps. They write the whole rectangle
// of the mask; active cells take their values in cell-number order. The file is neither
// opened nor closed here; a closed file receives nothing.
#pragma once

class gFILE;

// Writes an ESRI ASCII grid of `rows` x `cols` (edges in map units, m) with -9999.9999 at
// inactive cells; values[k] is the k-th active cell met row by row from the north-west.
void write_double_ascii_map(gFILE& file, const int* const* mask, double north, double south,
                            double east, double west, int rows, int cols, const double* values,
                            double cellsize);
// The same grid as write_double_ascii_map (second name used by the map outputs).
void write_grass_map(gFILE& file, const int* const* mask, double north, double south, double east,
                     double west, int rows, int cols, const double* values, double cellsize);
// Writes a GRASS ASCII map of doubles (six decimals) with 0 at inactive cells.
void write_float_grass_map(gFILE& file, const int* const* mask, double north, double south,
                           double east, double west, int rows, int cols, const double* values);
