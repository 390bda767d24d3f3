// Canopy interception: the storage capacity and coefficient of every cell, and the part of
// each step's rain that the canopy holds before the rest reaches the surface. The per-cell
// allocation allocates its arrays and the reader runs in the start-up chain when interception
// is on; the rain-to-surface step calls rain_intercept every overland step while it rains.
#pragma once

class main_var_struct;

// Allocates (when still missing) the interception arrays with interception on, or only the
// effective rain with the snow canopy.
void alloc_interception_arrays(main_var_struct* var);

// Event start, with interception on: the canopy holds nothing. Called by the event start
// (run/event_start.cpp).
void interception_event_start(main_var_struct* var);
// Start-up reader (interception on): storage capacity (mm) and coefficient of every cell from
// the mapping table's INTERCEPTION table, replaced by the STORAGE_CAPACITY and
// INTERCEPTION_COEFF maps when those are given.
void Read_Interception(main_var_struct* var);

// Divisor of the storage capacity and coefficient for the month: 1 without seasons; with
// seasons a table by latitude (no spring month given) or the four season months.
double interception_season_factor(int month, int seasonal_rs, double latitude, int spring, int fall,
                                  int summer_start, int summer_end);
// Fills ri_eff (mm/h) of cells 1..n from ri over a step of dt seconds and adds the held
// depth to icep_dep (mm) and its volume to *tot_interception_vol (m3, cells dx metres wide).
// Cells of channel lakes and overland lakes, and cells where the snow canopy takes the
// precipitation, pass their rate unchanged. Intercepted_Snow is not used.
void rain_intercept(int n, double dt, double* icep_stor, double* icep_coef, const double* ri,
                    double* ri_eff, double* icep_dep, double* tot_interception_vol, double dx,
                    int month, int seasonal_rs, double latitude, int lakes_present,
                    const int* lake_mask, int spring, int fall, int summer_start, int summer_end,
                    int snow_canopy_intercept, const double* Intercepted_Snow,
                    double* temper_gridded, double pxtemp, int overland_lake_map,
                    const int* oland_lake_new);
