// Helpers of the rainfall tests: a run state with a small grid and its per-cell arrays, rain
// files written to a temporary folder and opened as the run's rain file, and the error
// record cleared between cases.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"
#include "test_util.h"
#include "run/run_record.h"

namespace rain_test {

inline void clear_errors() {
    errptr.code = ERR_NONE;
    errptr.stop = 0;
    errptr.fatal = 0;
    errptr.out = nullptr;
}

// A calendar record of a rain-file date (seconds 0).
inline date make_date(int year, int month, int day, int hour, int minute) {
    date d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = hour;
    d.minute = minute;
    return d;
}

// A run state whose grid has `rows` x `cols` cells of `dx` metres with its north-west corner
// at (west, north); `active` lists the active cells row by row (1 = active), all active
// when empty. Cells are numbered in row order. Allocates the arrays of every rain step.
inline std::unique_ptr<run_record> make_state(int rows, int cols, double dx,
                                                   std::vector<int> active = {}, double west = 0.0,
                                                   double north = 0.0) {
    clear_errors();
    auto var = std::make_unique<run_record>();
    var->rows = var->grid_rows = var->map_rows = rows;
    var->cols = var->grid_cols = var->map_cols = cols;
    var->gridsize = dx;
    var->west = west;
    var->north = north;
    var->time_tol = 1.1574074074074074e-7;
    var->mask.alloc(rows + 1, cols + 1, "mask");
    int n = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            const size_t k = size_t(i - 1) * cols + (j - 1);
            if (active.empty() || active[k]) var->mask[i][j] = ++n;
        }
    var->num_cells = n;
    var->forcing->ri.alloc(n, "test");
    var->forcing->ri_eff.alloc(n, "test");
    var->forcing->icep_stor.alloc(n, "test");
    var->forcing->icep_coef.alloc(n, "test");
    var->forcing->icep_dep.alloc(n, "test");
    var->forcing->temper_gridded.alloc(n, "test");
    var->ov->h.alloc(n, "test");
    var->ov->dh.alloc(n, "test");
    return var;
}

// Writes `text` as a file in `dir` and opens it as the run's rain file.
inline void open_rain_file(main_var_struct* var, const korve_test::TempDir& dir,
                           const std::string& text, const std::string& name = "rain.gag") {
    const std::string path = dir.file(name);
    korve_test::write_file(path, text);
    var->forcing_opts->precip_file = path;
    ASSERT_TRUE(var->forcing->precip_file_fp.open(path.c_str(), "r"));
    var->forcing->precip_file_given = 1;
}

// A rain file event: title, gage count word, records with their dates and values.
inline std::string event_text(const std::string& title, const std::string& nrgag,
                              const std::vector<std::string>& coords,
                              const std::vector<std::string>& records) {
    std::string s =
        "EVENT " + title + "\nNRGAG " + nrgag + "\nNRPDS " + std::to_string(records.size()) + "\n";
    for (const auto& c : coords)
        s += "COORD " + c + "\n";
    for (const auto& r : records)
        s += r + "\n";
    return s;
}

// An ESRI ASCII grid: header and the values row by row, the northern row first.
inline std::string grid_text(int ncols, int nrows, double xll, double yll, double cellsize,
                             double nodata, const std::vector<double>& values) {
    char head[400];
    std::snprintf(head, sizeof head,
                  "ncols %d\nnrows %d\nxllcorner %g\nyllcorner %g\ncellsize %g\n"
                  "NODATA_value %g\n",
                  ncols, nrows, xll, yll, cellsize, nodata);
    std::string s = head;
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < ncols; ++c) {
            const size_t k = size_t(r) * ncols + c;
            s += std::to_string(k < values.size() ? values[k] : 0.0) + " ";
        }
        s += "\n";
    }
    return s;
}

} // namespace rain_test
