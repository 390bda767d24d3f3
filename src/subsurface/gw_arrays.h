// The groundwater per-cell arrays of a run: the aquifer exchange of streams and water table,
// the work vectors of the implicit solvers, and the two-dimensional groundwater model's heads,
// sources and aquifer properties. Allocated once per run (kept when they exist) by the
// per-cell allocation (run/cell_arrays).
#pragma once

class main_var_struct;

// The groundwater arrays of the run's options; those the Richards soil already allocated stay.
void alloc_gw_arrays(main_var_struct* var);
