// Entry points of the infiltration and soil-model readers and steps that the start-up chain,
// the time loop and the event start call before their modules exist. Each does nothing; a
// project that switches such a process on is refused at start-up (framework/unbuilt.h).
#pragma once

class main_var_struct;

// Infiltration parameters and initial moisture.
void Read_Infiltration(main_var_struct* var);
// Sacramento parameter file.
void Read_Sacramento(main_var_struct* var);
// Conceptual groundwater parameter file.
void Read_Conceptual_GW(main_var_struct* var);
// Soil-moisture hot start.
void ReadSMHotstart(main_var_struct* var);
// Start-up: initial infiltration and soil state.
void main_infil_init(main_var_struct* var);
// Loop: infiltration by the run's method.
void mainloop_infiltrate(main_var_struct* var);
// Loop: soil-moisture accounting.
void mainloop_soil_moisture(main_var_struct* var);
// Loop: Sacramento soil-moisture accounting.
void mainloop_sac_sma(main_var_struct* var);
// Loop: conceptual groundwater store.
void mainloop_conceptual_groundwater(main_var_struct* var);
// One Richards solve over every soil column for `seconds`; the evaporation depth (m).
double richards_solver(double seconds, main_var_struct* var);
