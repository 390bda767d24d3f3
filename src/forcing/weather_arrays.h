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
