// Fixture of the cell-connectivity tests: a numbered grid with the cell arrays allocated as the
// start-up does, on a fresh run-state record, and the values of a cell array.
#pragma once

#include <memory>
#include <vector>

#include "framework/alloc.h"
#include "input/run_state_fixture.h"
#include "overland/overland_state.h"

class ConnectivityTest : public RunStateTest {
  protected:
    // A numbered grid from `active` (row-major, 1 = active), with elevations per cell and the
    // cell arrays allocated as the start-up does.
    void grid(int rows, int cols, const std::vector<int>& active, const std::vector<double>& e,
              double size = 1.0) {
        var = std::make_unique<main_var_struct>();
        var->rows = var->map_rows = rows;
        var->cols = var->map_cols = cols;
        var->gridsize = size;
        i2_alloc(&var->mask, rows + 1, cols + 1, "mask");
        int n = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (active[(r - 1) * cols + (c - 1)]) var->mask[r][c] = ++n;
        var->num_cells = n;
        for (int** p : {&var->rightcon, &var->belowcon, &var->abovecon, &var->leftcon})
            l_alloc(p, n, "neighbours");
        var->ov->dike_mask.alloc(n, "neighbours");
        for (double** p : {&var->elev, &var->sox, &var->soy, &var->sox2, &var->soy2})
            d_alloc(p, n, "cell values");
        for (int i = 1; i <= n; ++i)
            var->elev[i] = e[i - 1];
    }
    std::vector<double> values(const double* a) const {
        return std::vector<double>(a + 1, a + var->num_cells + 1);
    }
    std::vector<int> values(const int* a) const {
        return std::vector<int>(a + 1, a + var->num_cells + 1);
    }
};
