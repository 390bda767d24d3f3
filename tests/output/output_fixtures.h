// Helpers shared by the output tests: a hand-built mask inside a run state, captured screen
// output, and a clean error record around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "test_util.h"

namespace output_test {

// Builds a [0..rows+1][0..cols+1] mask from rows of '1'/'0' characters and numbers the active
// cells row by row, as the mask reader does. Release with i2_free.
inline int** make_mask(const std::vector<std::string>& pattern, int* num_cells = nullptr) {
    const int rows = static_cast<int>(pattern.size());
    const int cols = rows > 0 ? static_cast<int>(pattern[0].size()) : 0;
    int** mask = nullptr;
    i2_alloc(&mask, rows + 1, cols + 1, "mask");
    int n = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (pattern[r - 1][c - 1] != '0') mask[r][c] = ++n;
    if (num_cells != nullptr) *num_cells = n;
    return mask;
}

// Gives a run state the grid of `pattern` (edges in m, 10 m cells from west 1000, south 2000).
inline void set_grid(main_var_struct* var, const std::vector<std::string>& pattern) {
    var->rows = var->grid_rows = var->map_rows = static_cast<int>(pattern.size());
    var->cols = var->grid_cols = var->map_cols = static_cast<int>(pattern[0].size());
    var->mask = make_mask(pattern, &var->num_cells);
    var->gridsize = 10.0;
    var->west = 1000.0;
    var->east = 1000.0 + 10.0 * var->cols;
    var->south = 2000.0;
    var->north = 2000.0 + 10.0 * var->rows;
}

// Runs `f` and gives what it printed on standard output.
template <class F> std::string captured(F f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// A fixture with a temporary folder and a clean error record.
class OutputTest : public ::testing::Test {
  protected:
    void SetUp() override { errptr = err_struct(); }
    void TearDown() override { errptr = err_struct(); }
    std::string path(const std::string& name) const { return dir.file(name); }
    korve_test::TempDir dir{"korve_output"};
};

} // namespace output_test
