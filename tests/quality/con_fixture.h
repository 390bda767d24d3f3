// Fixture of the overland constituent tests: a run state of a small grid (cells numbered row
// by row, neighbours, depths, faces, rain) carrying n contaminants with their arrays, the
// constituent clocks at the base step and the outlet in the last cell.
#pragma once

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "grid_fixture.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/con_setup.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"

namespace con_test {

// Builds a rows x cols grid of square cells of side `cell` m with `ncon` contaminants and
// transport on; the constituent step is dt seconds.
inline void build(main_var_struct& v, int rows, int cols, int ncon, double cell = 10.0,
                  double dt = 30.0) {
    const int n = rows * cols;
    grid_test::build_cells(v, rows, cols, cell);
    v.ov->h_old.alloc(n, "h_old");
    v.forcing->ri_eff.alloc(n, "ri_eff");
    v.quality->ov_con_trans = 1;
    v.quality->contam_table = 1;
    v.quality->num_contaminants = ncon;
    con_add_contaminant_rows(&v, ncon);
    malloc_basic_constituents(&v, ncon, CON_CONTAMINANT);
    v.outlet_cell = n;
    v.time_tol = 0.01 / 86400.0;
    v.now = 2451545.0;
    quality_state& q = *v.quality;
    for (process_clock* c :
         {&q.ov_con_clock, &q.precip_src_clock, &q.inf_src_clock, &q.uptake_clock, &q.decay_clock,
          &q.ov_exit_clock, &v.ov->clock, &v.soil->inf_clock}) {
        c->set_step(dt);
        c->last = v.now - c->dt_days;
        c->next = v.now;
    }
}

// Sets depth h in every cell (also the depth of the last step) and concentration c of
// constituent i, with the matching masses.
inline void fill(main_var_struct& v, int i, double h, double c) {
    const double area = v.gridsize * v.gridsize;
    for (int j = 1; j <= v.num_cells; ++j) {
        v.ov->h[j] = v.ov->h_old[j] = h;
        v.quality->ov_conc[i][j] = c;
        v.quality->ov_mass[i][j] = c * h * area;
    }
}

// Total overland mass of constituent i (g).
inline double total(main_var_struct& v, int i) {
    double s = 0.0;
    for (int j = 1; j <= v.num_cells; ++j)
        s += v.quality->ov_mass[i][j];
    return s;
}

// Moves every clock of the fixture on by one step (the loop's time advance).
inline void advance(main_var_struct& v) {
    v.now += v.quality->ov_con_clock.dt_days;
}

} // namespace con_test
