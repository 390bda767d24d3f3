// Fixture of the cell-connectivity tests: a numbered grid with the cell arrays allocated as the
// start-up does, on a fresh run-state record, and the values of a cell array.
#pragma once

#include <memory>
#include <vector>

#include "framework/alloc.h"
#include "input/run_state_fixture.h"
#include "overland/overland_state.h"
#include "run/run_record.h"

class ConnectivityTest : public RunStateTest {
  protected:
    // A numbered grid from `active` (row-major, 1 = active), with elevations per cell and the
    // cell arrays allocated as the start-up does.
    void grid(int rows, int cols, const std::vector<int>& active, const std::vector<double>& e,
              double size = 1.0) {
        var = std::make_unique<run_record>();
        var->rows = var->map_rows = rows;
        var->cols = var->map_cols = cols;
        var->gridsize = size;
        var->mask.alloc(rows + 1, cols + 1, "mask");
        int n = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (active[(r - 1) * cols + (c - 1)]) var->mask[r][c] = ++n;
        var->num_cells = n;
        var->rightcon.alloc(n, "neighbours");
        var->belowcon.alloc(n, "neighbours");
        var->abovecon.alloc(n, "neighbours");
        var->leftcon.alloc(n, "neighbours");
        var->ov->dike_mask.alloc(n, "neighbours");
        var->elev.alloc(n, "cell values");
        var->sox.alloc(n, "cell values");
        var->soy.alloc(n, "cell values");
        var->sox2.alloc(n, "cell values");
        var->soy2.alloc(n, "cell values");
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
