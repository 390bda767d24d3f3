// The small grid the quality tests build by hand: rows x cols active cells of side `cell`
// numbered row by row, the mask, the four neighbour vectors, and the depth, face discharge
// and rain vectors of the overland step.
#pragma once

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"

namespace grid_test {

inline void build_cells(main_var_struct& v, int rows, int cols, double cell) {
    const int n = rows * cols;
    v.rows = v.grid_rows = rows;
    v.cols = v.grid_cols = cols;
    v.num_cells = n;
    v.gridsize = cell;
    v.mask.alloc(rows + 1, cols + 1, "mask");
    v.rightcon.alloc(n, "r");
    v.belowcon.alloc(n, "b");
    v.leftcon.alloc(n, "l");
    v.abovecon.alloc(n, "a");
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const int i = (r - 1) * cols + c;
            v.mask[r][c] = i;
            v.rightcon[i] = c < cols ? i + 1 : 0;
            v.leftcon[i] = c > 1 ? i - 1 : 0;
            v.belowcon[i] = r < rows ? i + cols : 0;
            v.abovecon[i] = r > 1 ? i - cols : 0;
        }
    v.ov->h.alloc(n, "h");
    v.ov->qx.alloc(n, "qx");
    v.ov->qy.alloc(n, "qy");
    v.forcing->ri.alloc(n, "ri");
}

} // namespace grid_test
