// The overland per-cell arrays of a run: depths, slopes, face fluxes, the neighbour vectors,
// flow blockage and exfiltration flags; the retention and roughness arrays; the overland-lake
// masks. Allocated once per run (kept when they exist) by the per-cell allocation
// (run/cell_arrays), which calls these groups in its fixed order.
#pragma once

class main_var_struct;

// The depths of every run (and the flood maxima when asked), the first group of the per-cell
// allocation; the rain rates come between them and the rest.
void alloc_overland_depths(main_var_struct* var);
// Depth changes, slopes, face fluxes, neighbours, flow blockage and exfiltration flags of every
// run.
void alloc_overland_arrays(main_var_struct* var);
// Retention depth, distributed roughness and the roughness depth exponents of every run.
void alloc_surface_arrays(main_var_struct* var);
// The overland-lake mask and its working copy, when the run has an overland lake map.
void alloc_overland_lake_arrays(main_var_struct* var);
