// Entry points of the snow and permafrost readers and steps that the start-up chain and the
// time loop call before their modules exist. Each does nothing; a project that switches such a
// process on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Permafrost mask and soil table.
void Setup_GIPL(main_var_struct* var);
// Loop: permafrost heat model.
void mainloop_GIPL(main_var_struct* var);
// Evapotranspiration hour: the continuous frozen-ground index from the 24-hour register of
// air temperatures (temp_hr, daily_temp).
void frost_index(main_var_struct* var);
// Liquid fraction of the soil water at ground temperature Ts (K) for a soil of the given
// porosity, pore-size index and head (m); 1 (unfrozen) until the frozen-ground model exists.
double calculate_soil_ice(double Ts, double porosity, double pore_index, double head);
