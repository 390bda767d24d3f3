// The snow per-cell arrays of a long-term run: canopy snow and leaf area, the snowpack and its
// melt waves, snow cover and frozen ground, and the snowfall and melt accounting. Allocated once
// per run (kept when they exist) by the per-cell allocation (run/cell_arrays), whose fixed
// order puts the weather arrays between these two groups.
#pragma once

class main_var_struct;

// Canopy snow, leaf area, snowpack, melt waves, snow cover (1 everywhere) and, with GTFSM,
// the frozen-ground state; also the root depth, direct evaporation and potential
// evapotranspiration arrays, which the allocation order places among them.
void alloc_snow_arrays(main_var_struct* var);
// Snowfall and melt accounting: temperature index, six-hour snowfall, melt to the surface.
void alloc_snowmelt_arrays(main_var_struct* var);
