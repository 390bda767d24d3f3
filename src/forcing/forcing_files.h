// The files the forcing state holds: the weather, evapotranspiration and rain inputs opened at
// their place in the file opening's order, and every handle closed at the end of every run
// (called by output's closing of the run's files).
#pragma once

#include <string>

class main_var_struct;

// Opener of the file opening's weather-and-rain slot: in long-term runs the weather file, the
// orographic gage file (HMET_OROG_GAGES) and the evapotranspiration parameter maps (the maps
// the mapping table's EVAPOTRANSPIRATION table supplies may be missing; vegetation height,
// transmission coefficient, canopy resistance and wilting point with Penman-Monteith only), then
// the rain-gage file when the run has one. The first that cannot be opened stops the run.
void forcing_open_weather_and_rain(main_var_struct* var);
// Opener of the evaporation-output slot: with Richards columns or soil-moisture accounting, the
// hourly evapotranspiration series "evap_out" with its header line (the two layer columns with
// soil-moisture accounting); a failure stops the run.
void forcing_open_evap_output(main_var_struct* var);

// Closes every file handle of the forcing state (handles never opened or already closed are left
// as they are).
void forcing_close_files(main_var_struct* var);
// The name of the calibration's event-result file (card OPTIMIZE); calibration's derivation
// hands it on.
void forcing_set_optimize_file(main_var_struct* var, const std::string& name);
