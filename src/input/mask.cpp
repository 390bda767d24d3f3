#include "input/mask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/grass_map.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/input_util.h"
#include "input/options.h"

using input_util::format;
using input_util::print;

namespace {

// Screen lines of start-up are for the first process of an interactive run only.
bool gated(const main_var_struct* var) {
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1;
}

// A start-up line: on the screen when gated, and always into the summary file.
void report(const main_var_struct* var, const std::string& line) {
    if (gated(var)) print(line);
    FILE* s = var->input->summary_fp.get_fp();
    if (s != nullptr) std::fwrite(line.data(), 1, line.size(), s);
}

// A cell size in whole tenths of a metre after adding 1 mm (kept as a double so that any
// value, however large, compares safely).
double tenths(double size) {
    return std::trunc((size + 0.001) * 10.0);
}

// True (after the message and code 4000) when the mask's cells differ from GRIDSIZE.
bool grid_size_differs(main_var_struct* var, double dx, double dy) {
    const double g = tenths(var->gridsize);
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
    if (var->super_quiet == 0 && my_process_id() == 0) {
        print(format(input_msg::kGridSizeDiffers, var->gridsize));
        print(format(input_msg::kGridSizeDimension, side, size));
        print(input_msg::kGridSizeCheck);
    }
    raise_error(ERR_STOP);
    main_err(&errptr);
    return true;
}

// Writes the numbered mask as a map over the mask's header.
void write_maskmap(main_var_struct* var) {
    std::strcpy(var->input->maskmap_file, "maskmap");
    if (!var->input->maskmap_fp.open(var->input->maskmap_file, "w")) {
        print(input_msg::kMaskMapOpenFailed);
        return;
    }
    FILE* f = var->input->maskmap_fp.get_fp();
    std::fprintf(f, "north: %9.2lf\n", var->north);
    std::fprintf(f, "south: %9.2lf\n", var->south);
    std::fprintf(f, "east: %9.2lf\n", var->east);
    std::fprintf(f, "west: %9.2lf\n", var->west);
    std::fprintf(f, "rows: %5d\n", var->map_rows);
    std::fprintf(f, "cols: %5d\n", var->map_cols);
    // The mask holds the project grid; a header of another size has stopped the run already.
    const int rows = std::min(var->map_rows, var->rows);
    const int cols = std::min(var->map_cols, var->cols);
    // A row is formatted whole and written at once: a formatted print per cell took longer
    // than reading the mask. to_chars gives the digits of "%d".
    std::string row;
    row.reserve(static_cast<size_t>(std::max(cols, 0)) * 12 + 1);
    for (int r = 1; r <= rows; ++r) {
        row.clear();
        for (int c = 1; c <= cols; ++c) {
            char digits[12];
            const auto end = std::to_chars(digits, digits + sizeof digits, var->mask[r][c]).ptr;
            row.append(digits, end);
            row.push_back(' ');
        }
        row.push_back('\n');
        std::fwrite(row.data(), 1, row.size(), f);
    }
    var->input->maskmap_fp.close();
}

// Reads the mask (read type 2, into `mask`) or the elevation (type 1, into `values`) from its
// file, closing it, or from the TALF source when that is selected; announces it first.
void read_start_map(main_var_struct* var, int type, const char* what, gFILE& fp, const char* file,
                    double* values, const std::string& talf_line) {
    var->grid_read_type = type;
    if (var->input->talf_input) {
        if (gated(var)) print(talf_line);
        talf_read_map(var->input->talf_input_id, var->input->talf_input_file, file, type,
                      &var->north, &var->south, &var->east, &var->west, &var->map_rows,
                      &var->map_cols, var->mask, values, var->null_dmap_b, var->null_imap,
                      var->rows, var->cols);
        return;
    }
    report(var, format(input_msg::kReadingStartMap, what, file));
    read_grass_map(fp, file, type, &var->north, &var->south, &var->east, &var->west, &var->map_rows,
                   &var->map_cols, var->mask, values, var->null_dmap_b, var->null_imap, var->rows, var->cols,
                   var->toolbox_mode);
    fp.close();
}

} // namespace

void read_watershed_mask(main_var_struct* var) {
    // A grid the allocator refused has stopped the run already.
    if (var->mask == nullptr) return;
    read_start_map(var, MAPREAD_GRID, "watershed mask", var->input->watershed_mask_fp,
                   var->options->watershed_mask_file.c_str(), var->null_dmap_a,
                   format(input_msg::kReadingMaskTalf, var->input->talf_input_file));

    // Cell sizes of the mask header; a header without cells has been refused by the reader.
    const bool has_cells = var->map_rows > 0 && var->map_cols > 0;
    const double dy = has_cells ? (var->north - var->south) / var->map_rows : 0.0;
    const double dx = has_cells ? (var->east - var->west) / var->map_cols : 0.0;
    if (has_cells && grid_size_differs(var, dx, dy)) {
        // No cells are numbered: leave none active, or the elevation read that follows would
        // store a value per unnumbered entry into an array of no cells.
        for (int r = 0; r <= var->rows + 1; ++r)
            for (int c = 0; c <= var->cols + 1; ++c)
                var->mask[r][c] = 0;
        return;
    }

    // Every non-zero entry is active, whatever its value; numbers follow row-major order.
    int n = 0;
    for (int r = 0; r <= var->rows + 1; ++r)
        for (int c = 0; c <= var->cols + 1; ++c)
            if (var->mask[r][c] != 0) var->mask[r][c] = ++n;
    var->num_cells = n;

    var->cell_row.add_cells(n);
    var->cell_col.add_cells(n);
    var->cell_x.add_cells(n);
    var->cell_y.add_cells(n);
    for (int r = 0; r <= var->rows + 1; ++r)
        for (int c = 0; c <= var->cols + 1; ++c) {
            const int k = var->mask[r][c];
            if (k == 0) continue;
            var->cell_row[k] = r;
            var->cell_col[k] = c;
            var->cell_x[k] = var->west + (c - 0.5) * dx;
            var->cell_y[k] = var->north - (r - 0.5) * dy;
        }

    write_maskmap(var);
    report(var, format(input_msg::kCellCount, var->num_cells));
    var->input->watershed_area = var->num_cells * var->gridsize * var->gridsize;
    threads_for_grid(var->num_cells);
}

void Read_Elevation_Map(main_var_struct* var) {
    if (var->mask == nullptr) return;
    read_start_map(var, MAPREAD_CELL_VALUES, "elevation map", var->input->elevation_fp,
                   var->options->elevation_file.c_str(), var->elev,
                   format(input_msg::kReadingElevationTalf, var->input->talf_input_file,
                          var->options->elevation_file.c_str()));

    // The outlet is looked up only inside both the map read and the mask's grid.
    var->outlet_cell = 0;
    if (var->outrow >= 1 && var->outrow <= std::min(var->map_rows, var->rows) && var->outcol >= 1 &&
        var->outcol <= std::min(var->map_cols, var->cols))
        var->outlet_cell = var->mask[var->outrow][var->outcol];

    // The overland schemes and the outlet's constituents take the outlet cell in every project,
    // channels or none: an outlet off the watershed would be cell 0.
    if (var->outlet_cell == 0) {
        raise_error(ERR_STOP, std::string(input_msg::kOutletOutside));
        main_err(&errptr);
        return;
    }
    report(var, format(input_msg::kOutletCell, var->outlet_cell));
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
