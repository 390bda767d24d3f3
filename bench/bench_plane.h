// A square plane of generated cells for the benchmarks: row-by-row numbering, the four
// neighbour tables, and 2 cm of water (now and at the last step) on every cell.
#pragma once

#include <memory>

#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "run/run_record.h"

inline std::unique_ptr<run_record> bench_plane(int side) {
    auto v = std::make_unique<run_record>();
    const int n = side * side;
    v->rows = v->grid_rows = v->cols = v->grid_cols = side;
    v->num_cells = n;
    v->gridsize = 10.0;
    v->rightcon.alloc(n, "r");
    v->belowcon.alloc(n, "b");
    v->leftcon.alloc(n, "l");
    v->abovecon.alloc(n, "a");
    v->ov->h.alloc(n, "h");
    v->ov->h_old.alloc(n, "h_old");
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) {
            const int i = (r - 1) * side + c;
            v->rightcon[i] = c < side ? i + 1 : 0;
            v->leftcon[i] = c > 1 ? i - 1 : 0;
            v->belowcon[i] = r < side ? i + side : 0;
            v->abovecon[i] = r > 1 ? i - side : 0;
            v->ov->h[i] = v->ov->h_old[i] = 0.02;
        }
    return v;
}
