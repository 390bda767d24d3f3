// Clocks of the hourly weather: the weather record and evapotranspiration of long-term runs,
// both stepping by the hour. Started by the time-step set-up (run/time_step_setup.cpp).
#pragma once

class main_var_struct;

// Start-up at Julian time T, in long-term runs: weather and evapotranspiration act first at
// T, then every hour.
void weather_clocks_start(main_var_struct* var, double T);
