// Entry points of the Sacramento and conceptual groundwater readers and steps that the
// start-up chain and the time loop call before their modules exist. Each does nothing; a
// project that switches such a process on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Sacramento parameter file.
void Read_Sacramento(main_var_struct* var);
// Conceptual groundwater parameter file.
void Read_Conceptual_GW(main_var_struct* var);
// Loop: Sacramento soil-moisture accounting.
void mainloop_sac_sma(main_var_struct* var);
// Loop: conceptual groundwater store.
void mainloop_conceptual_groundwater(main_var_struct* var);
