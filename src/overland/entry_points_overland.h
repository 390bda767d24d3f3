// Entry points of the overland readers and steps that the start-up chain and the time loop
// call before their modules exist. Each does nothing; a project that switches such a process
// on is refused at start-up (framework/unbuilt.h).
#pragma once

// The built ones come from their modules.
#include "overland/initial_state.h"
#include "overland/routing.h"
#include "overland/surface.h"
#include "overland/wetlands.h"

class main_var_struct;

// Dike map and low-spot file.
void Read_Dikes(main_var_struct* var);
// Overland boundary codes, values and rating curves.
void Read_OV_Boundary(main_var_struct* var);
// Overland lake map and lake data.
void Read_Overland_Lakes(main_var_struct* var);
// Best-management-practice table.
void Read_BMPs(main_var_struct* var);
// Loop: overland boundary values and pumping.
void mainloop_ov_boundary(main_var_struct* var);
// Loop: BMP storage units.
void mainloop_ov_BMP(main_var_struct* var);
// Loop: overland lake volumes and extents.
void mainloop_overland_lakes(main_var_struct* var);
