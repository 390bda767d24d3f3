// Frozen ground: the continuous frozen-ground index per cell (card CFGI), advanced once an
// hour by the evapotranspiration hour, the liquid fraction of a soil's water below freezing
// (card GTFSM) and the conductivity of partly frozen soil that infiltration and soil moisture use.
#pragma once

class main_var_struct;

// Advances the frozen-ground index (degree-days, degrees C) of cells 1..N by one hour from the
// 24-hour register of air temperatures; snow depth in m, K the snow damping per cm of snow.
// Lake cells (of overland or channel lakes, when those are on) are never frozen. The second
// argument is not used.
void frost_index(int N, double, const double* snow_depth, int ov_lakes_on,
                 const int* ov_lake_of_cell, double* cfgi, int lakes_on, const int* lake_of_cell,
                 const double* temperature, double K, double** temp_hr, double* daily_temp);
// The run's hourly call: the index of every cell from the run state's arrays.
void frost_index(main_var_struct* var);
// Liquid fraction of the water of a soil at temperature T (K), with exponent b and air-entry
// head psi (m, negative); the second argument is not used. Not capped at 1.
double calculate_soil_ice(double T, double, double b, double psi);
// min(K, exp((1 - f) ln 1e-6 + f ln K)): conductivity K (any unit) with liquid fraction f.
double K_frozen_soil(double K, double f);
