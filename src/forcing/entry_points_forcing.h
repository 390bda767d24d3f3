// Entry points of the rainfall and weather steps that the start-up chain and the time loop
// call before their modules exist. Each does nothing; a project that switches such a process
// on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Weather-gage elevation, basin elevation range and elevation bands.
void Determine_HMET_Elevation_Bands_Information(main_var_struct* var);
// Weather-gage position, orographic elevation and lapse rate.
void Read_OrogVar_HMET(main_var_struct* var);
// Start-up: cell-to-gage distances and elevation bands of long-term runs.
void main_setup_hmet_elevation_adjustments(main_var_struct* var);
// Loop: hourly weather record of long-term runs.
void mainloop_Read_HMET(main_var_struct* var);
// Loop: hourly evapotranspiration of long-term runs.
void mainloop_ET(main_var_struct* var);
