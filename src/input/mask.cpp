#include "input/mask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_messages.h"
#include "input/input_util.h"

using input_util::format;
using input_util::print;

namespace {

// Screen lines of start-up are for the first process of an interactive run only.
bool gated(const main_var_struct* v) {
    return v->super_quiet == 0 && mpidata.GetMyId() == 0 && v->toolbox_mode != 1;
}

// A start-up line: on the screen when gated, and always into the summary file.
void report(const main_var_struct* v, const std::string& line) {
    if (gated(v)) print(line);
    FILE* s = v->summary_fp.get_fp();
    if (s != nullptr) std::fwrite(line.data(), 1, line.size(), s);
}

// A cell size in whole tenths of a metre after adding 1 mm (kept as a double so that any
// value, however large, compares safely).
double tenths(double size) {
    return std::trunc((size + 0.001) * 10.0);
}

// True (after the message and code 4000) when the mask's cells differ from GRIDSIZE.
bool grid_size_differs(main_var_struct* v, double dx, double dy) {
    const double g = tenths(v->gridsize);
    const char* side = nullptr;
    double size = 0.0;
    if (g != tenths(dy)) {
        side = "north-south";
        size = dy;
    } else if (g != tenths(dx)) {
        side = "east-west";
        size = dx;
    } else {
        return false;
    }
    if (v->super_quiet == 0 && mpidata.GetMyId() == 0) {
        print(format(input_msg::kGridSizeDiffers, v->gridsize));
        print(format(input_msg::kGridSizeDimension, side, size));
        print(input_msg::kGridSizeCheck);
    }
    errptr.code = ERR_STOP;
    main_err(&errptr);
    return true;
}

// Writes the numbered mask as a map over the mask's header.
void write_maskmap(main_var_struct* v) {
    std::strcpy(v->maskmap_file, "maskmap");
    if (!v->maskmap_fp.open(v->maskmap_file, "w")) {
        print(input_msg::kMaskMapOpenFailed);
        return;
    }
    FILE* f = v->maskmap_fp.get_fp();
    std::fprintf(f, "north: %9.2lf\n", v->north);
    std::fprintf(f, "south: %9.2lf\n", v->south);
    std::fprintf(f, "east: %9.2lf\n", v->east);
    std::fprintf(f, "west: %9.2lf\n", v->west);
    std::fprintf(f, "rows: %5d\n", v->map_rows);
    std::fprintf(f, "cols: %5d\n", v->map_cols);
    // The mask holds the project grid; a header of another size has stopped the run already.
    const int rows = std::min(v->map_rows, v->rows);
    const int cols = std::min(v->map_cols, v->cols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            std::fprintf(f, "%d ", v->mask[r][c]);
        std::fputc('\n', f);
    }
    v->maskmap_fp.close();
}

// Reads the mask (read type 2, into `mask`) or the elevation (type 1, into `values`) from its
// file, closing it, or from the TALF source when that is selected; announces it first.
void read_start_map(main_var_struct* v, int type, const char* what, gFILE& fp, const char* file,
                    double* values, const std::string& talf_line) {
    v->grid_read_type = type;
    if (v->talf_input) {
        if (gated(v)) print(talf_line);
        talf_read_map(v->talf_input_id, v->talf_input_file, file, type, &v->north, &v->south,
                      &v->east, &v->west, &v->map_rows, &v->map_cols, v->mask, values,
                      v->null_dmap_b, v->null_imap, v->rows, v->cols);
        return;
    }
    report(v, format(input_msg::kReadingStartMap, what, file));
    read_grass_map(fp, file, type, &v->north, &v->south, &v->east, &v->west, &v->map_rows,
                   &v->map_cols, v->mask, values, v->null_dmap_b, v->null_imap, v->rows, v->cols,
                   v->toolbox_mode);
    fp.close();
}

} // namespace

void read_watershed_mask(main_var_struct* v) {
    // A grid the allocator refused has stopped the run already.
    if (v->mask == nullptr) return;
    read_start_map(v, MAPREAD_GRID, "watershed mask", v->watershed_mask_fp, v->watershed_mask_file,
                   v->null_dmap_a, format(input_msg::kReadingMaskTalf, v->talf_input_file));

    // Cell sizes of the mask header; a header without cells has been refused by the reader.
    const bool has_cells = v->map_rows > 0 && v->map_cols > 0;
    const double dy = has_cells ? (v->north - v->south) / v->map_rows : 0.0;
    const double dx = has_cells ? (v->east - v->west) / v->map_cols : 0.0;
    if (has_cells && grid_size_differs(v, dx, dy)) {
        // No cells are numbered: leave none active, or the elevation read that follows would
        // store a value per unnumbered entry into an array of no cells.
        for (int r = 0; r <= v->rows + 1; ++r)
            for (int c = 0; c <= v->cols + 1; ++c)
                v->mask[r][c] = 0;
        return;
    }

    // Every non-zero entry is active, whatever its value; numbers follow row-major order.
    int n = 0;
    for (int r = 0; r <= v->rows + 1; ++r)
        for (int c = 0; c <= v->cols + 1; ++c)
            if (v->mask[r][c] != 0) v->mask[r][c] = ++n;
    v->num_cells = n;

    v->cell_row.add_cells(n);
    v->cell_col.add_cells(n);
    v->cell_x.add_cells(n);
    v->cell_y.add_cells(n);
    for (int r = 0; r <= v->rows + 1; ++r)
        for (int c = 0; c <= v->cols + 1; ++c) {
            const int k = v->mask[r][c];
            if (k == 0) continue;
            v->cell_row[k] = r;
            v->cell_col[k] = c;
            v->cell_x[k] = v->west + (c - 0.5) * dx;
            v->cell_y[k] = v->north - (r - 0.5) * dy;
        }

    write_maskmap(v);
    report(v, format(input_msg::kCellCount, v->num_cells));
    v->watershed_area = v->num_cells * v->gridsize * v->gridsize;
    mpidata.init_mask(v->num_cells, v->rows, v->cols, v->mask);
}

void Read_Elevation_Map(main_var_struct* v) {
    if (v->mask == nullptr) return;
    read_start_map(v, MAPREAD_CELL_VALUES, "elevation map", v->elevation_fp, v->elevation_file,
                   v->elev,
                   format(input_msg::kReadingElevationTalf, v->talf_input_file, v->elevation_file));

    // The outlet is looked up only inside both the map read and the mask's grid.
    v->outlet_cell = 0;
    if (v->outrow >= 1 && v->outrow <= std::min(v->map_rows, v->rows) && v->outcol >= 1 &&
        v->outcol <= std::min(v->map_cols, v->cols))
        v->outlet_cell = v->mask[v->outrow][v->outcol];

    if (v->outlet_cell == 0 && v->chan_explic == 0) {
        print(input_msg::kOutletOutside);
        errptr.code = ERR_STOP;
        main_err(&errptr);
        return;
    }
    report(v, format(input_msg::kOutletCell, v->outlet_cell));
}

void gnum_locater(int** mask, int rows, int cols, int, const int* row, const int* col, int* cell,
                  int j) {
    int k = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (mask[r][c] == 0) continue;
            ++k;
            if (r == row[j] && c == col[j]) {
                cell[j] = k;
                std::printf("%d  %d   %d \n", row[j], col[j], cell[j]);
                return;
            }
        }
}
