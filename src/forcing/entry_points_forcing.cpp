/*
 * Each weather and evapotranspiration entry point here has an empty body, so a call leaves the run
 * unchanged.
 */
#include "forcing/entry_points_forcing.h"

void Determine_HMET_Elevation_Bands_Information(main_var_struct*) {}
void Read_OrogVar_HMET(main_var_struct*) {}
void main_setup_hmet_elevation_adjustments(main_var_struct*) {}
void mainloop_Read_HMET(main_var_struct*) {}
void mainloop_ET(main_var_struct*) {}
