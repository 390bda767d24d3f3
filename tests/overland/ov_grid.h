// A small synthetic overland grid for the tests: a run state with a rectangular block of
// active cells (optionally with holes), numbered row by row from the north-west, the four
// neighbour arrays as the connectivity step fills them, a tilted ground with optional noise,
// every overland array allocated, and a clock. Also a driver that rains uniformly onto the
// cells, books the rain as the rain step would, and calls the overland step.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/alloc.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/connectivity.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/ov_threads.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/routing.h"
#include "snow/snow_state.h"
#include "run/run_record.h"
#include "run/scheduler.h"

namespace ov_test {

struct grid_spec {
    int rows = 5;
    int cols = 5;
    double dx = 10.0;       // cell size, m
    double slope_x = 0.01;  // ground falls eastward by this slope
    double slope_y = 0.005; // ground falls southward by this slope
    double noise = 0.0;     // amplitude of a deterministic bump pattern, m
    double manning = 0.03;  // Manning n of every cell
    double dt = 10.0;       // overland step, s
    int overtype = 2;       // 1 explicit, 2 ADE, 3 ADE-PC
    double outslope = 0.01; // slope over which the outlet cell drains
    std::vector<int> holes; // grid positions r * cols + c (0-based) outside the watershed
};

// Deterministic pseudo-random number in [-1, 1) from an integer seed.
inline double bump(uint32_t k) {
    k ^= k >> 16;
    k *= 0x7feb352dU;
    k ^= k >> 15;
    k *= 0x846ca68bU;
    k ^= k >> 16;
    return (k & 0xffffff) / double(0x800000) - 1.0;
}

// The grid position of every cell, 1-based by cell number.
struct grid_cells {
    std::vector<int> row, col; // 1-based grid row and column
};

// Builds the run state of a grid. The outlet is the south-east active cell.
inline run_record* make_grid(const grid_spec& g, grid_cells* cells_out = nullptr) {
    auto* var = new run_record;
    std::vector<std::vector<int>> mask(g.rows + 2, std::vector<int>(g.cols + 2, 0));
    grid_cells cells;
    cells.row.push_back(0);
    cells.col.push_back(0);
    int n = 0;
    for (int r = 1; r <= g.rows; ++r)
        for (int c = 1; c <= g.cols; ++c) {
            bool hole = false;
            for (int p : g.holes)
                if (p == (r - 1) * g.cols + (c - 1)) hole = true;
            if (hole) continue;
            mask[r][c] = ++n;
            cells.row.push_back(r);
            cells.col.push_back(c);
        }
    var->num_cells = n;
    var->rows = var->grid_rows = g.rows;
    var->cols = var->grid_cols = g.cols;
    var->gridsize = g.dx;
    var->ov->sw.overtype = g.overtype;
    var->outslope = g.outslope;
    var->overland_opts->manning_n = g.manning;

    var->rightcon.alloc(n, "rightcon");
    var->leftcon.alloc(n, "leftcon");
    var->abovecon.alloc(n, "abovecon");
    var->belowcon.alloc(n, "belowcon");
    for (int i = 1; i <= n; ++i) {
        const int r = cells.row[i], c = cells.col[i];
        var->rightcon[i] = mask[r][c + 1];
        var->leftcon[i] = mask[r][c - 1];
        var->abovecon[i] = mask[r - 1][c];
        var->belowcon[i] = mask[r + 1][c];
    }
    var->elev.alloc(n, "overland");
    var->snow->snowdepth.alloc(n, "overland");
    var->sox.alloc(n, "overland");
    var->soy.alloc(n, "overland");
    var->ov->h.alloc(n, "overland");
    var->ov->h_old.alloc(n, "overland");
    var->ov->hold_ov.alloc(n, "overland");
    var->ov->dh.alloc(n, "overland");
    var->ov->qx.alloc(n, "overland");
    var->ov->qy.alloc(n, "overland");
    var->ov->volx.alloc(n, "overland");
    var->ov->voly.alloc(n, "overland");
    var->ov->hdummy.alloc(n, "overland");
    var->ov->qdummy.alloc(n, "overland");
    var->ov->retent_dep.alloc(n, "overland");
    var->ov->dist_rough.alloc(n, "overland");
    var->ov->roughness_exp.alloc(n, "overland");
    var->ov->ov_mann_exp.alloc(n, "overland");
    var->ov->h_max_flood.alloc(n, "overland");
    for (int i = 1; i <= n; ++i) {
        const int r = cells.row[i], c = cells.col[i];
        var->elev[i] = 100.0 - g.slope_x * g.dx * c - g.slope_y * g.dx * r +
                      g.noise * bump(static_cast<uint32_t>(i * 7919));
        var->ov->dist_rough[i] = g.manning;
        var->ov->ov_mann_exp[i] = g.manning;
    }
    main_calc_slopes(var);
    var->outlet_cell = n;
    // Clock: Julian days near 100, where a step of seconds keeps plenty of digits.
    var->ov->clock.dt = g.dt;
    var->ov->clock.dt_days = g.dt / 86400.0;
    var->time_tol = 1.1574074074074074e-7;
    var->ov->clock.last = 100.0;
    var->now = var->ov->clock.next = 100.0 + var->ov->clock.dt_days;
    var->ov->ov_alternate = 1;
    var->raining = 1;
    if (cells_out) *cells_out = cells;
    return var;
}

// Recomputes the ground slopes of the explicit scheme after a test has changed `elev`.
inline void set_slopes(main_var_struct* var) {
    main_calc_slopes(var);
}

// Puts rate (mm/h) of rain on every cell for the coming overland step and books it as the rain
// step does (rain_vol, tot_precip_vol; rain on a specified-head cell is lost to the boundary);
// returns the volume, m3.
inline double rain(main_var_struct* var, double rate) {
    const double dt = (var->now - var->ov->clock.last) * 86400.0;
    const double d = rate * dt / 3600000.0;
    const double dx2 = var->gridsize * var->gridsize;
    const int n = var->num_cells;
    double* h = var->ov->h;
    double* dh = var->ov->dh;
    const int* code = var->ov->sw.ov_boundary ? var->ov->boundary_type.get() : nullptr;
    int head_cells = 0;
    // Threads only where the grid is large enough for the schemes to use them too: a team
    // started for a few dozen cells costs more than the step itself.
#pragma omp parallel for schedule(static) reduction(+ : head_cells) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i) {
        dh[i] = 0.0;
        const int c = code ? code[i] : 0;
        if (c == 2 || c == 3 || c == 9)
            ++head_cells;
        else
            h[i] += d;
    }
    // Every cell gets the same volume, so the totals need no sum over cells.
    const double cell_vol = rate * dx2 * dt / 3600000.0;
    var->balance->tot_ov_head_bound_out_vol += head_cells * dx2 * d;
    var->forcing->rain_vol += n * cell_vol;
    var->forcing->tot_precip_vol += n * cell_vol;
    return n * cell_vol;
}

// One pass of the loop: rain, the overland step, and the clock moved to the next step.
inline void step(main_var_struct* var, double rate) {
    if (rate > 0.0) rain(var, rate);
    sched_after_step(var, mainloop_overland_routing(var));
    var->now = var->ov->clock.next;
}

// Water standing on the cells, m3.
inline double storage(const main_var_struct* var) {
    double s = 0.0;
    for (int i = 1; i <= var->num_cells; ++i)
        s += var->ov->h[i] * var->gridsize * var->gridsize;
    return s;
}

// rain in + cleanup - (outlet + storage + boundary out - boundary in), relative to the rain.
inline double ledger_error(const main_var_struct* var, double initial_storage = 0.0) {
    const double in = var->forcing->tot_precip_vol + var->ov->ov_cleanup_error + initial_storage +
                      var->balance->tot_ov_head_bound_in_vol;
    const double out =
        var->ov->tot_discharge_vol + storage(var) + var->balance->tot_ov_head_bound_out_vol;
    return std::fabs(in - out) / std::max(var->forcing->tot_precip_vol, 1e-300);
}

// Owner of a run state made by make_grid.
struct run_state_ptr {
    run_record* p;
    explicit run_state_ptr(run_record* var) : p(var) {}
    ~run_state_ptr() { delete p; }
    run_state_ptr(const run_state_ptr&) = delete;
    run_state_ptr& operator=(const run_state_ptr&) = delete;
    main_var_struct* operator->() const { return p; }
    operator main_var_struct*() const { return p; }
};

// A clean error record.
inline void clear_errors() {
    errptr.code = ERR_NONE;
    errptr.stop = 0;
}

} // namespace ov_test
