/*
 * Empty bodies for the Sacramento and conceptual groundwater readers and loop steps.
 */
#include "soil/entry_points_soil.h"

void Read_Sacramento(main_var_struct*) {}
void Read_Conceptual_GW(main_var_struct*) {}
void mainloop_sac_sma(main_var_struct*) {}
void mainloop_conceptual_groundwater(main_var_struct*) {}
