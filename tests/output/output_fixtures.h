// Helpers shared by the output tests: a hand-built mask inside a run state, captured screen
// output, and a clean error record around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "test_util.h"

namespace output_test {

// Numbers the active cells of rows of '1'/'0' characters row by row, as the mask reader does.
inline void number_cells(int** mask, const std::vector<std::string>& pattern, int* num_cells) {
    int n = 0;
    for (size_t r = 1; r <= pattern.size(); ++r)
        for (size_t c = 1; c <= pattern[r - 1].size(); ++c)
            if (pattern[r - 1][c - 1] != '0') mask[r][c] = ++n;
    if (num_cells != nullptr) *num_cells = n;
}
// Builds a [0..rows+1][0..cols+1] mask from such rows. Release with i2_free.
inline int** make_mask(const std::vector<std::string>& pattern, int* num_cells = nullptr) {
    const int rows = static_cast<int>(pattern.size());
    const int cols = rows > 0 ? static_cast<int>(pattern[0].size()) : 0;
    int** mask = nullptr;
    i2_alloc(&mask, rows + 1, cols + 1, "mask");
    number_cells(mask, pattern, num_cells);
    return mask;
}
// The same, into the run's owning mask.
inline void fill_mask(fixed_array_2d<int>& mask, const std::vector<std::string>& pattern,
                      int* num_cells) {
    const int rows = static_cast<int>(pattern.size());
    mask.alloc(rows + 1, rows > 0 ? static_cast<int>(pattern[0].size()) + 1 : 1, "mask");
    number_cells(mask, pattern, num_cells);
}

// Gives a run state the grid of `pattern` (edges in m, 10 m cells from west 1000, south 2000).
inline void set_grid(main_var_struct* var, const std::vector<std::string>& pattern) {
    var->rows = var->grid_rows = var->map_rows = static_cast<int>(pattern.size());
    var->cols = var->grid_cols = var->map_cols = static_cast<int>(pattern[0].size());
    fill_mask(var->mask, pattern, &var->num_cells);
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
    // Opens `name` in the temporary folder for writing into `file`.
    void open_out(gFILE& file, const std::string& name) {
        ASSERT_TRUE(file.open(path(name), "w")) << name;
    }
    // What `file`, opened on `name`, holds so far (the stream is flushed first).
    std::string written(gFILE& file, const std::string& name) {
        if (file) std::fflush(file);
        return korve_test::read_file(path(name));
    }
    korve_test::TempDir dir{"korve_output"};
};

} // namespace output_test

namespace output_test {

// A 1-based vector holding `values` in entries 1..n (entry 0 is 0), from the run's allocator
// so that the run state can release it.
inline double* vec(const std::vector<double>& values) {
    double* p = nullptr;
    d_alloc(&p, static_cast<int>(values.size()) + 1, "test vector");
    for (size_t i = 0; i < values.size(); ++i)
        p[i + 1] = values[i];
    return p;
}
inline int* ivec(const std::vector<int>& values) {
    int* p = nullptr;
    l_alloc(&p, static_cast<int>(values.size()) + 1, "test vector");
    for (size_t i = 0; i < values.size(); ++i)
        p[i + 1] = values[i];
    return p;
}
// A zeroed [0..rows][0..cols] matrix from the run's allocator.
inline double** mat(int rows, int cols) {
    double** p = nullptr;
    d2_alloc(rows, cols, &p, "test matrix");
    return p;
}

using korve_test::fill_ivec;
using korve_test::fill_mat;
using korve_test::fill_vec;

// Lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace output_test
