// Radiation, snow albedo and leaf area of the cells in long-term runs: the leaf area index of
// the month, the albedo of snow-covered cells renewed at every midnight, the short-wave and
// long-wave radiation that reach a cell each weather hour, and the noon short-wave input of a
// day against the year's largest for the radiation-driven snow model. The basin distribution
// of the hourly weather calls the per-cell routines for every cell; the snow model and
// evapotranspiration read their results. Radiation is in W/m2, temperatures in deg C.
#pragma once

class main_var_struct;

// Leaf area index of `month` (1..12) between the cell's summer and winter values; 0 for any
// other month.
double Calculate_LAI(int month, double LAI_Max, double LAI_Min);
// Midnight update of the cell's snow albedo from the snow-free albedo, the hours since the
// last snowfall, the melt flag (cleared here) and the mean air temperature of the last
// `hours` hours (their sum in temper_gridded_sum, zeroed here; the current temperature when
// hours is 0).
void Calculate_Snow_Albedo_Values(int cell, const double* alb, double* albedo_w_snow,
                                  const int* Hours_Since_Snow, const double* snowdepth,
                                  int* melt_occurred, int hours, const double* temper_gridded,
                                  double* temper_gridded_sum);
// Long-wave (R_long) and absorbed short-wave (R_short) radiation of the cell this hour, the
// short-wave incident before albedo (inc_solar_rad) and, while the sun is up, the radiative
// temperature excess over the air (eff_temp_gridded). snowdepth is the snow water equivalent
// (m); cloud cover in tenths; vapour_pressure in mbar; the shade flag is read at `hour` (0..24,
// 24 as 0); incidence is the cosine of the sun's incidence on the cell.
void Calculate_Radiation_Using_KORVE_Methods(
    int cell, const double* temper_gridded, double* eff_temp_gridded,
    const double* cloud_cover_gridded, const double* snowdepth, int julian_day, int hour,
    double veg_trans, const double* albedo_w_snow, double* R_short, double* R_long,
    bool** hourly_shade, const double* incidence, double sun_zenith, double vapour_pressure,
    double lai, const double* elev, double* inc_solar_rad);
// Short-wave input (W/m2) on flat ground at mean elevation z_mean at `hour` of the date, at
// latitude `latitude` (degrees); the flat ground's incidence cosine is left in
// incidence[num_cells + 1].
double Calculate_SW_Contribution(int num_cells, int year, int month, int day, int hour,
                                 double latitude, double* incidence, double z_mean);

// The run's snow albedo of `cell` at midnight (snow_albedo_hours hours since the last one).
void radiation_snow_albedo(main_var_struct* var, int cell);
// The run's radiation of `cell` for the current weather hour (the sun of sun_position_update),
// with the cell's vegetation transmission, vapour pressure (mbar) and leaf area index.
void radiation_cell(main_var_struct* var, int cell, int hour, double veg_trans,
                    double vapour_pressure, double lai);
// The noon short-wave input of the radiation-driven snow model for the weather record's date:
// on the first weather hour also the mean cell elevation and the largest noon input over the
// days of 2008; on later hours only at hour 0, for the new day.
void radiation_sw_update(main_var_struct* var, int year, int month, int day, int hour);

// The snow melted on `cell` this hour: the cell's count of melt hours since its snow albedo was
// last reset goes up by one (called by the melt step).
void radiation_count_melt(main_var_struct* var, int cell);
