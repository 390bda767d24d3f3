// Saturated-zone solver: one groundwater step of the two-dimensional unconfined aquifer. The
// cells' vertical and lateral sinks are gathered, the step is cut into sub-steps in Richards
// runs, and the implicit five-point head equation is solved by Picard iteration on
// transmissivity with line successive over-relaxation. Called by the groundwater time step
// with its arrays cut out of the run state (gw_solver_view); the Richards columns are coupled
// through the caller's rebuild hook.
#pragma once

#include "soil/layered.h"
#include "subsurface/gw_lines.h"

// What one groundwater step reads and writes: per-cell arrays are 1-based over 1..num_cells.
struct gw_solver_view {
    // grid
    int num_cells = 0, rows = 0, cols = 0;
    int** mask = nullptr; // numbered watershed mask [1..rows][1..cols]
    const int *above = nullptr, *below = nullptr, *left = nullptr, *right = nullptr;
    const int* gwbound = nullptr;
    // aquifer
    double* elevgw = nullptr;
    const double* bottom_elev = nullptr;
    const double* elev = nullptr;
    const double *Kx = nullptr, *Ky = nullptr, *DELX = nullptr, *DELY = nullptr; // m/s, m
    double* STOR = nullptr;
    double *TXX = nullptr, *TYY = nullptr, *gwh = nullptr;
    // five-point coefficients and right-hand side
    double *B = nullptr, *D = nullptr, *E = nullptr, *F = nullptr, *H = nullptr, *Q = nullptr;
    // line work (at least max(rows, cols) + 1 entries), the sweeps' order (laid out on the
    // first sweep) and per-cell work
    double *b = nullptr, *d = nullptr;
    gw_sweep_lines* lines = nullptr;
    double *h_start = nullptr, *h_prev = nullptr;
    // sinks (m/s, positive out of the aquifer) and the exchanges they are made of
    double *source = nullptr, *qrecharge = nullptr, *qwell = nullptr;
    const double* qwell_static = nullptr;
    double* pump_short = nullptr; // [cell] m3 the wells could not pump, accumulated
    // the soil's, read only: its columns' bottom flux and the exfiltration the aquifer still owes
    // the surface, which the solve takes in for every cell whose head is free (the caller has the
    // soil clear it after the step)
    const double* bottomfav = nullptr;   // cm, into the aquifer
    double* gw_unsat_exchange = nullptr; // cm, into the aquifer
    const double* exfiltrate = nullptr;  // m
    double *river_source = nullptr, *lake_source = nullptr, *vol_tile_grid = nullptr; // m3, out
    double* gw_flux = nullptr; // fixed-head outflow, m3, accumulated
    // settings
    double dt = 0.0;           // step length, s
    double now = 0.0;          // Julian days, for the wells
    double gridsize = 0.0;     // m, for the wells
    double leakage_rate = 0.0; // cm/h
    double relax = 1.0, tol = 1e-5;
    int direction = 0; // 1: lines along rows; otherwise along columns
    int order = 1;     // 1 forward; otherwise backward
    int use_wells = 0, river = 0, lakes = 0, tiles = 0;
    // Richards coupling: columns (numcells, THETA, THETAS, DZ per cell and node, cm), soil
    // records by soil type, the vertical spacing below the soil (m), the last node the arrays
    // hold, and the hook that rebuilds one cell's column to its new head and writes
    // gw_unsat_exchange[cell] (cm).
    int richards = 0;
    const int* numcells = nullptr;
    const double* const* THETA = nullptr;
    const double* const* THETAS = nullptr;
    const double* const* DZ = nullptr;
    const int* soiltype = nullptr;
    const layered* soil_layers = nullptr;
    double aquifer_delta_z = 0.0;
    int node_dim = 0;
    void (*rebuild)(void* ctx, int cell) = nullptr;
    void* rebuild_ctx = nullptr;
    // The hook that adds a column's exchange (cm) taken within the step to the soil's bottom
    // flux, cell by cell right after its rebuild (rebuild_ctx is its context).
    void (*to_bottom)(void* ctx, int cell, double x) = nullptr;
    // The aquifer's own porosity, by which its water is counted (Richards runs).
    const double* porosity = nullptr;
    // Permafrost cells (card PERMAFROST_GIPL): the hook recomputes their thawed saturated
    // thickness `thawed` from the current heads before every transmissivity pass, and that
    // thickness stands for head minus bottom where permaf_mask is 1 or more.
    const int* permaf_mask = nullptr;
    const double* thawed = nullptr;
    void (*thaw)(void* ctx) = nullptr;
    void* thaw_ctx = nullptr;
    // out: unsaturated exchange of the step's intermediate sub-steps, cm summed over cells
    double unsat_step_vol = 0.0;
    // out (Richards runs): m3 the sub-steps stored beyond `porosity`, since the head moved
    // through the columns' pores, which the heads at that porosity do not show
    double extra_storage_vol = 0.0;
    // out: Picard passes and line sweeps of the step (for the benchmarks)
    long picard_passes = 0, sweeps = 0;
};

// Cap of the line sweeps of one solve.
constexpr int kGwSweepCap = 100000;

// One groundwater step of v.dt seconds. Returns the net volume added to the aquifer (m3);
// 0 after an error (non-number head, no convergence), which is left in the error record.
double groundwater(gw_solver_view& v);
// Solves the five-point system B h(up) + D h(left) + E h + F h(right) + H h(down) = Q in place
// in h by line sweeps (lines along rows with direction 1, else columns; order 1 forward),
// relaxed by `relax`, until a sweep changes no head by tol or more. The sweeps run in the line
// order `lines` holds (laid out for g and direction when it does not), and the copies in and
// out of that order on the thread team when `team`. b and d are line work (max(rows, cols) + 1
// entries). Returns the last largest change; -1 when the sweeps reach `cap` (the run is stopped
// with the count and last change).
double LSOR_DIR_AD(double* h, double relax, const gw_grid_lines& g, const double* B,
                   const double* D, const double* E, const double* F, const double* H,
                   const double* Q, double tol, double* b, double* d, int order, int direction,
                   gw_sweep_lines& lines, bool team, long* sweeps = nullptr, int cap = kGwSweepCap);
// Effective storage of cell `cell` in a Richards run from the head change since the sub-step
// start (head_start): the moisture deficit of the nodes the table crosses; written to STOR.
void storage(const int* soiltype, const double* const* DZ, const double* const* THETAS,
             const int* numcells, const double* elev, double aquifer_delta_z, const double* elevgw,
             int cell, double* STOR, const double* head_start, const layered* soil_layers,
             int node_dim);
// Sizing pass of a Richards run for sub-step length `sub` (s): sets STOR of every cell not
// coded 2 or 5 and returns the largest count of column nodes the water table would cross.
int gw_sizing_pass(const gw_solver_view& v, double sub);
