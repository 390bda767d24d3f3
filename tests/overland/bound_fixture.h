// Helpers of the boundary, BMP and low-spot tests: a small flat grid built on the synthetic
// overland grid with its mask, boundary arrays, one channel lake and the record of errors
// cleared; mapping-table text (table rows, index maps) written to a temporary folder; and
// capture of what a step prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/elevseries.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "overland/boundary.h"
#include "overland/ov_grid.h"
#include "overland/overland_state.h"
#include "overland/pumps.h"
#include "test_util.h"
#include "run/run_record.h"

namespace bound_test {

inline void clear_errors() {
    errptr = err_struct();
}

using state_ptr = std::unique_ptr<run_record>;

// A grid of rows x cols cells of dx metres, ground flat at 100 m unless slopes are given, with
// the numbered mask [0..rows+1][0..cols+1] the readers and the low spots use.
inline state_ptr make_state(int rows, int cols, double dx = 10.0, double slope_x = 0.0,
                            double slope_y = 0.0) {
    clear_errors();
    ov_test::grid_spec g;
    g.rows = rows;
    g.cols = cols;
    g.dx = dx;
    g.slope_x = slope_x;
    g.slope_y = slope_y;
    ov_test::grid_cells cells;
    state_ptr var(ov_test::make_grid(g, &cells));
    var->map_rows = rows;
    var->map_cols = cols;
    var->mask.alloc(rows + 1, cols + 1, "mask");
    for (int i = 1; i <= var->num_cells; ++i)
        var->mask[cells.row[static_cast<size_t>(i)]][cells.col[static_cast<size_t>(i)]] = i;
    return var;
}

// Switches the overland boundaries on with every cell at code 0.
inline void add_boundaries(main_var_struct* var) {
    const int n = var->num_cells;
    var->ov->sw.ov_boundary = 1;
    var->ov->boundary_temp.alloc(n, "boundary_temp");
    var->ov->boundary_val.alloc(n, "boundary_val");
    var->ov->boundary_type.alloc(n, "boundary_type");
    var->ov->face_dir.alloc(4, "face_dir");
    var->ov->face_head.alloc(4, "face_head");
}

// One channel lake (number 1) holding `volume` m3 at level `level`, over the given cells.
inline void add_channel_lake(main_var_struct* var, const std::vector<int>& cells, double level,
                             double volume) {
    var->chan->lakes_present = 1;
    var->chan->num_lakes = 1;
    var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
    for (fixed_array_1d<double>* p : {&var->chan->lake_elev, &var->chan->lake_volume,
                                      &var->chan->lake_in_dv, &var->chan->lake_out_dv})
        p->alloc(1, "lake");
    for (int c : cells)
        var->chan->lake_mask[c] = 1;
    var->chan->lake_elev[1] = level;
    var->chan->lake_volume[1] = volume;
}

// A mapping-table row: the ID in characters 1-6, a description to character 86, the values.
inline std::string table_row(int id, const std::string& values) {
    std::string s = std::to_string(id);
    s.resize(6, ' ');
    s += "class";
    s.resize(86, ' ');
    return s + values + "\n";
}

// A GRASS ASCII map of the given rows.
inline std::string map_text(int rows, int cols, const std::string& body) {
    return "north: 100\nsouth: 0\neast: 100\nwest: 0\nrows: " + std::to_string(rows) +
           "\ncols: " + std::to_string(cols) + "\n" + body;
}

// A temporary folder for the test's files, with the series lists emptied around the test.
class files {
  public:
    files() {
        tsDestroyTheList();
        elDestroyTheList();
        reset_gsTimeSeriesRead();
    }
    ~files() {
        tsDestroyTheList();
        elDestroyTheList();
        reset_gsTimeSeriesRead();
    }
    std::string write(const std::string& name, const std::string& text) const {
        korve_test::write_file(dir_.file(name), text);
        return dir_.file(name);
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

  private:
    korve_test::TempDir dir_{"korve_ovbound"};
};

// Standard output (or error) printed while `f` runs.
template <class F> std::string printed(F&& f, bool err = false) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (err)
        ::testing::internal::CaptureStderr();
    else
        ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    std::fflush(stderr);
    return err ? ::testing::internal::GetCapturedStderr()
               : ::testing::internal::GetCapturedStdout();
}

// An elevation series of breakpoints (x, value), owned by the test.
inline elv_struct make_curve(const std::vector<double>& x, const std::vector<double>& v) {
    elv_struct e;
    e.elevs = x;
    e.values = v;
    e.count = static_cast<int>(x.size());
    e.name = "curve";
    return e;
}

} // namespace bound_test
