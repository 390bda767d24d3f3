// An owning one-based double matrix of the estimation toolbox's allocator, cleared or filled
// from rows, for the toolbox's tests.
#pragma once

#include <vector>

#include "calibration/toolbox/one_based.h"

namespace korve_test {

using Rows = std::vector<std::vector<double>>;

// An owning one-based double matrix filled from rows (for the tests only).
struct Mat {
    int r, c;
    double** m;
    Mat(int rows, int cols) : r(rows), c(cols), m(dmatrix(1, rows, 1, cols)) {
        for (int i = 1; i <= r; ++i)
            for (int j = 1; j <= c; ++j)
                m[i][j] = 0.0;
    }
    explicit Mat(const Rows& rows)
        : Mat(static_cast<int>(rows.size()), static_cast<int>(rows[0].size())) {
        for (int i = 1; i <= r; ++i)
            for (int j = 1; j <= c; ++j)
                m[i][j] = rows[i - 1][j - 1];
    }
    Mat(const Mat& o) : Mat(o.r, o.c) {
        for (int i = 1; i <= r; ++i)
            for (int j = 1; j <= c; ++j)
                m[i][j] = o.m[i][j];
    }
    Mat& operator=(const Mat&) = delete;
    ~Mat() { free_dmatrix(m, 1, r, 1, c); }
    double* operator[](int i) const { return m[i]; }
};

} // namespace korve_test
