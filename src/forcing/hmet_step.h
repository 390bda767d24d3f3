// The hourly weather step of long-term runs: on the weather clock it takes the next record of
// the weather file, puts it on the cells and the gage table, finds the sun, reads the hour's
// orographic lapse rate and has the basin distribution give every cell its weather and
// radiation. Called by the time loop after infiltration and before evapotranspiration.
#pragma once

#include "framework/step_report.h"

class main_var_struct;
struct date;

// Start-up: the weather gage's coordinates from HMET_XCOORD_GAGE and HMET_YCOORD_GAGE.
void Read_OrogVar_HMET(main_var_struct* var);
// Specific humidity (kg/kg) at T deg C, P mbar and relative humidity rh percent.
double Calculate_Specific_Humidity(double T, double P, double rh);
// Loop step: acts when the weather clock is due (long-term runs only); reports the end of the
// weather data. A record or orographic line not dated an hour after the one before it, or, with
// a start date, weather that begins more than an hour after the start, stops the run.
step_report mainloop_Read_HMET(main_var_struct* var);
// Reads the hour's line of the orographic gage file and sets the lapse rate from it; `when`
// gets the line's date as written. A file that ends or holds a line that cannot be read stops
// the run naming the file and the line.
void hmet_orographic_rate(main_var_struct* var, date* when);
