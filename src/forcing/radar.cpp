/*
 * Radar rain for the model grid: ReadRadarHeader takes the grid geometry from the six-entry header
 * of a radar file, SetupKORVEDataForRadar copies the model grid and the cells' rate array into the
 * container, and SetupRadarMapping then ties each active cell to the radar cell that holds its
 * centre. At each radar record, ReadRadarPrecip fills precip_data from one grid file of the same
 * size, and PutRadarPrecipToGrid copies each cell's mapped value into ri. The mapping needs
 * SetupKORVEDataForRadar first, since it stops the run while korve_to_precip is not allocated.
 */
#include "forcing/radar.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"

namespace {

// Values within this of the no-data value count as no data.
constexpr double nodata_band = 0.01;
// Rates above this (mm/h) are reported as suspicious.
constexpr double suspicious_rate = 100.0;
constexpr double mm_per_inch = 25.4;

// Reads "label value" header entries: the label is passed over, never compared. A value must
// be its whole word (a count an int) before a grid is sized from it: anything else is reported
// with the file and line (and the run stopped).
std::string_view header_value(word_stream& in) {
    // The first word is the label. An empty word at either read leaves the header unreadable.
    return in.next().empty() ? std::string_view() : in.next();
}
bool header_int(word_stream& in, int* v, const char* file, const char* what) {
    const std::string_view w = header_value(in);
    return !w.empty() && checked_int_word(w, in.place(file), what, v);
}
bool header_real(word_stream& in, double* v, const char* file, const char* what) {
    const std::string_view w = header_value(in);
    return !w.empty() && checked_double_word(w, in.place(file), what, v);
}

// A grid size within the limits of any grid of the run.
bool usable_size(int ncols, int nrows) {
    return ncols >= 1 && nrows >= 1 && ncols <= GRID_SIDE_MAX && nrows <= GRID_SIDE_MAX &&
           count_product(ncols, nrows) <= GRID_CELLS_MAX;
}

} // namespace

void print_radar_header_error(const char* file) {
    std::printf(forcing_msg::kRadarHeaderUnreadable, file);
}

int ReadRadarHeader(radar_container* radar, const char* file) {
    // The old size decides below whether precip_data is made anew.
    const int old_rows = radar->nrows;
    const int old_cols = radar->ncols;
    gFILE in;
    if (!in.open(file, "r")) return -1;
    int ncols = 0;
    int nrows = 0;
    double xll = 0.0;
    double yll = 0.0;
    double cellsize = 0.0;
    double nodata = 0.0;
    word_stream words(in);
    const bool read = header_int(words, &ncols, file, "radar column count") &&
                      header_int(words, &nrows, file, "radar row count") &&
                      header_real(words, &xll, file, "radar xllcorner") &&
                      header_real(words, &yll, file, "radar yllcorner") &&
                      header_real(words, &cellsize, file, "radar cell size") &&
                      header_real(words, &nodata, file, "radar no-data value");
    in.close();
    // A header is taken whole or not at all, so a failure leaves no half-new geometry.
    if (!read || !usable_size(ncols, nrows) || !(cellsize > 0.0)) return -1;
    radar->ncols = ncols;
    radar->nrows = nrows;
    radar->xllcorner = xll;
    radar->yllcorner = yll;
    radar->cellsize = cellsize;
    radar->nodata = nodata;
    radar->radar_west = xll;
    // This is the top edge of the grid: for nrows 100, cellsize 2000 and yllcorner 50000,
    // radar_north is 250000.
    radar->radar_north = nrows * cellsize + yll;
    // A grid of unchanged size keeps its array, so reading the header again for a later event does
    // not reallocate it.
    if (nrows != old_rows || ncols != old_cols || radar->precip_data == nullptr) {
        radar->precip_data.alloc(nrows * ncols, "precip_data");
    }
    return 0;
}

void SetupKORVEDataForRadar(radar_container* radar, main_var_struct* var) {
    radar->model_cols = var->map_cols;
    radar->model_rows = var->map_rows;
    radar->model_west = var->west;
    radar->model_north = var->north;
    radar->model_dx = var->gridsize;
    // The radar fills the cells' rain rates whenever its grid changes.
    radar->ri = var->forcing->ri;
    radar->num_cells = var->num_cells;
    // Holds one radar index per model cell, filled by SetupRadarMapping.
    radar->korve_to_precip.alloc(var->num_cells, "korve_to_precip");
}

// Gives the centre of a 1-based cell: row 1, column 1 lies half a cell east of west and half a
// cell south of north.
void XYfromIJ(double north, double west, int row, int col, double* x, double* y, double dx) {
    *x = west + (col - 0.5) * dx;
    *y = north - (row - 0.5) * dx;
}

// Gives the 0-based radar row and column by truncation. Points north of the top edge or west of
// the left edge go to row or column 0. For radar_north 250000, y 249000 and cellsize 2000, the row
// is 0.
void IJfromXY(double radar_north, double radar_west, double x, double y, int* row, int* col,
              double cellsize) {
    *row = y > radar_north ? 0 : static_cast<int>((radar_north - y) / cellsize);
    *col = x < radar_west ? 0 : static_cast<int>((x - radar_west) / cellsize);
}

void SetupRadarMapping(const char* file, radar_container* radar, int** mask) {
    if (ReadRadarHeader(radar, file) != 0) {
        print_radar_header_error(file);
        raise_error(ERR_STOP);
        return;
    }
    if (radar->precip_data == nullptr || radar->korve_to_precip == nullptr) {
        raise_error(ERR_STOP, forcing_msg::kRadarNotAllocated);
        return;
    }
    for (int i = 1; i <= radar->model_rows; ++i) {
        for (int j = 1; j <= radar->model_cols; ++j) {
            // The mask holds the cell's number, or 0 where there is no cell.
            const int cell = mask[i][j];
            if (cell == 0) continue;
            double x = 0.0;
            double y = 0.0;
            int p_i = 0;
            int p_j = 0;
            XYfromIJ(radar->model_north, radar->model_west, i, j, &x, &y, radar->model_dx);
            IJfromXY(radar->radar_north, radar->radar_west, x, y, &p_i, &p_j, radar->cellsize);
            // Only the bottom and right edges can be crossed, because the row and column from
            // IJfromXY are never negative.
            if (p_i > radar->nrows - 1 || p_j > radar->ncols - 1) {
                std::printf(forcing_msg::kRadarCellOutside, p_i, p_j);
                raise_error(ERR_RADAR_MAPPING);
                return;
            }
            // This is the row-major flat index into precip_data, the same layout that
            // ReadRadarPrecip writes.
            radar->korve_to_precip[cell] = p_i * radar->ncols + p_j;
        }
    }
}

int ReadRadarPrecip(const char* file, radar_container* radar, int radar_mm) {
    gFILE in;
    if (!in.open(file, "r")) {
        std::printf(forcing_msg::kRadarOpenFailed, file);
        return -1;
    }
    int ncols = 0;
    int nrows = 0;
    word_stream words(in);
    bool read = header_int(words, &ncols, file, "radar column count") &&
                header_int(words, &nrows, file, "radar row count");
    // The eight words are the labels and values of the four remaining header entries; they are
    // passed over and not compared with the kept header.
    for (int skipped = 0; read && skipped < 8; ++skipped)
        read = !words.next().empty();
    if (!read) {
        std::printf(forcing_msg::kRadarReadFailed, file);
        return -1;
    }
    // Only the size is compared with the header kept for the event, and a grid of another size is
    // refused before anything is written into precip_data.
    if (ncols != radar->ncols || nrows != radar->nrows || radar->precip_data == nullptr) {
        std::printf(forcing_msg::kRadarGridMismatch, file, ncols, nrows, radar->ncols,
                    radar->nrows);
        return -1;
    }
    double peak = 0.0;
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < ncols; ++c) {
            double v = 0.0;
            const std::string_view w = words.next();
            // A missing or non-numeric word ends the read. The second check below only reports the
            // bad word with its file and line.
            if (w.empty() || check_double_word(w, -DBL_MAX, DBL_MAX, &v) != read_fault::none) {
                std::printf(forcing_msg::kRadarReadFailed, file);
                if (!w.empty()) checked_double_word(w, words.place(file), "radar value", &v);
                return -1;
            }
            // No-data values, zero, negatives and NaN all become 0 rain.
            if (std::fabs(v - radar->nodata) < nodata_band || !(v > 0.0)) v = 0.0;
            // With radar_mm 0 the values are taken as inches, so 0.5 becomes 12.7 mm.
            if (!radar_mm && v > 0.0) v *= mm_per_inch;
            if (v > suspicious_rate) std::printf(forcing_msg::kRadarHighValue, v, r, c);
            if (v > peak) peak = v;
            radar->precip_data[r * ncols + c] = v;
        }
    }
    in.close();
    std::printf(forcing_msg::kRadarPeakRead, peak);
    return 0;
}

bool PutRadarPrecipToGrid(radar_container* radar) {
    const int total = radar->nrows * radar->ncols;
    double peak = 0.0;
    for (int cell = 1; cell <= radar->num_cells; ++cell) {
        const int k = radar->korve_to_precip[cell];
        // An index outside the grid stops the copy with false, and the cells already written keep
        // their new values.
        if (k < 0 || k >= total) {
            std::printf(forcing_msg::kRadarCellCount, k, total);
            return false;
        }
        // Negative values count as no rain.
        const double v = radar->precip_data[k] < 0.0 ? 0.0 : radar->precip_data[k];
        radar->ri[cell] = v;
        if (v > peak) peak = v;
    }
    std::printf(forcing_msg::kRadarPeakApplied, peak);
    return true;
}
