// Snow held in the canopy of long-term runs: the start-up reader of its per-cell table (called
// by the infiltration reader when card SNOW_CANOPY_INTERCEPT is on) and the hourly
// interception, sublimation and drip that the snow step runs before the pack's update.
#pragma once

class main_var_struct;

// Reads the SNOW_CANOPY_INTERCEPTION table into SHD, LAI_Max and LAI_Min; a project without
// that table stops the run.
void Read_Snow_Canopy(main_var_struct* var);

// One hourly pass over the cells: the canopy takes its load out of the precipitation on the
// pack (the pack gives up the change of the load, which the rain step had put on it), the
// load sublimates into the air and drips onto the pack. veg is the vegetation height (m);
// snow_present is set when some canopy still holds snow.
void canopy_interception_sublimation_and_drip(
    int num_cells, double dt, double cell_size, int month, const double* veg,
    const double* albedo_w_snow, const double* vel_gridded, int snow_canopy_intercept,
    double* snowdepth, const double* temper_gridded, double pxtemp, const double* rh_gridded,
    const double* inc_solar_rad, const double* SHD, const double* LAI_Min, const double* LAI_Max,
    double* Intercepted_Snow, double* tot_canopy_sublimation_vol, double* Sublimated_from_Canopy,
    double* Drip_from_Canopy, double* H_Val, int* snow_present);
