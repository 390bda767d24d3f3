// The weather and radiation per-cell arrays of a long-term run: the gridded weather, the
// Penman arrays, the gage tables and their distances, the hourly shade flags and the radiation
// arrays; with them the dry-adiabatic lapse option, the vegetation transmissivity and the
// single weather gage. Allocated once per run (kept when they exist) by the per-cell
// allocation (run/cell_arrays), whose fixed order puts the snowmelt arrays between these two
// groups.
#pragma once

class main_var_struct;

// The gridded weather of every cell and the vegetation arrays of evapotranspiration.
void alloc_weather_arrays(main_var_struct* var);
// Lapse and transmissivity options, gage tables, hourly shade, radiation and the per-cell
// counters of the snow surface (hours since snow, melt, albedo, accumulation hours).
void alloc_radiation_arrays(main_var_struct* var);

// The arrays of the hourly evapotranspiration that the snow's long-term allocation makes among
// its own (at that point of the allocation order, which the allocation messages follow), once:
// - the cells' albedo `alb`;
void et_alloc_albedo(main_var_struct* var);
// - the ground's temperature and heat flux `Ts`, `fTs`;
void et_alloc_ground_energy(main_var_struct* var);
// - the potential and actual rates `pot_et`, `pot_aet` that the soil steps take.
void et_alloc_potential_et(main_var_struct* var);
