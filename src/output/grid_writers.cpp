#include "output/grid_writers.h"

#include <algorithm>
#include <cstdio>

#include "framework/gfile.h"

namespace {

// No-data value of the ESRI grids; the header line spells it out the same way.
constexpr double kNoData = -9999.9999;

// Writes rows 1..rows of the grid body: each cell with `format`, the next value at an active
// cell and `fill` elsewhere, a line feed after each row.
void write_body(FILE* fp, const int* const* mask, int rows, int cols, const double* values,
                double fill, const char* format) {
    int next = 1;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const double v = mask[r][c] != 0 ? values[next++] : fill;
            std::fprintf(fp, format, v);
        }
        std::fputc('\n', fp);
    }
}

} // namespace

void write_double_ascii_map(gFILE& file, const int* const* mask, double north, double south,
                            double east, double west, int rows, int cols, const double* values,
                            double cellsize) {
    FILE* fp = file.get_fp();
    if (fp == nullptr) return;
    std::fprintf(fp, "ncols \t%d\n", cols);
    std::fprintf(fp, "nrows \t%d\n", rows);
    std::fprintf(fp, "xllcenter %9.2lf\n", std::min(east, west) + cellsize / 2.0);
    std::fprintf(fp, "yllcenter %9.2lf\n", std::min(north, south) + cellsize / 2.0);
    std::fprintf(fp, "cellsize %9.2lf\n", cellsize);
    std::fputs("NODATA_value -9999.9999\n", fp);
    write_body(fp, mask, rows, cols, values, kNoData, "%6.4lf ");
}

void write_grass_map(gFILE& file, const int* const* mask, double north, double south, double east,
                     double west, int rows, int cols, const double* values, double cellsize) {
    write_double_ascii_map(file, mask, north, south, east, west, rows, cols, values, cellsize);
}

void write_float_grass_map(gFILE& file, const int* const* mask, double north, double south,
                           double east, double west, int rows, int cols, const double* values) {
    FILE* fp = file.get_fp();
    if (fp == nullptr) return;
    std::fprintf(fp, "north: %9.2lf\n", north);
    std::fprintf(fp, "south: %9.2lf\n", south);
    std::fprintf(fp, "east: %9.2lf\n", east);
    std::fprintf(fp, "west: %9.2lf\n", west);
    std::fprintf(fp, "rows: %5d\n", rows);
    std::fprintf(fp, "cols: %5d\n", cols);
    write_body(fp, mask, rows, cols, values, 0.0, "%lf ");
}
