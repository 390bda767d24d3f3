// The groundwater per-cell arrays of a run: the aquifer exchange of streams and water table,
// the work vectors of the implicit solvers, and the two-dimensional groundwater model's heads,
// sources and aquifer properties. Allocated once per run (kept when they exist) by the
// per-cell allocation (run/cell_arrays).
#pragma once

class main_var_struct;

// The groundwater arrays of the run's options; those the Richards soil already allocated stay.
void alloc_gw_arrays(main_var_struct* var);

// Made by the Richards columns' set-ups at their places in the allocation order (which the
// allocation messages follow), once each:
// - the heads, fluxes and bottoms of the aquifer below the columns [cell];
void gw_alloc_column_heads(main_var_struct* var);
// - the solver's work vectors A-D of `n` entries, which the groundwater solver shares when its
//   rows are the longer.
void gw_alloc_solver_vectors(main_var_struct* var, int n);
