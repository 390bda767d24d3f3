// Melt water to the surface in long-term runs: the melt waiting in each cell's melt waves
// goes onto the cell's water depth at each wave's hourly rate, on the overland clock. Water
// that reaches a dry surface between events starts a wet period, so that the fast processes
// route and infiltrate it like rain. Called by the driver's time loop while melt waits.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// Loop step: acts on its own clock while the snow step has melt waiting; reports melt that
// reached a dry surface.
step_report mainloop_snow_melt_to_ov(main_var_struct* var);
