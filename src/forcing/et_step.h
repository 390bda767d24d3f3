// The evapotranspiration step of long-term runs: on its hourly clock it runs the energy
// balance of every cell, evaporates the channel lakes, keeps the frozen-ground register and
// the liquid fraction of the soil, and reports the hour's basin means on the screen and in
// the evapotranspiration series file. Called by the time loop after the hourly weather step.
#pragma once

class main_var_struct;

// Loop step: acts when the evapotranspiration clock is due (long-term runs only).
void mainloop_ET(main_var_struct* var);
// The first hour of the frozen-ground index: every cell's 24-hour register holds its air
// temperature, and the daily sum 24 times it. Later calls do nothing.
void et_seed_temperature_register(main_var_struct* var);
// The hour's basin means, on the screen and in the evapotranspiration series file.
void et_hourly_report(main_var_struct* var);
