// Entry points of the overland readers and steps that the start-up chain and the time loop
// call: the headers of the built modules, and those of the processes not built yet, which
// do nothing; a project that switches such a process on is refused at start-up
// (framework/unbuilt.h).
#pragma once

#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/initial_state.h"
#include "overland/routing.h"
#include "overland/surface.h"
#include "overland/wetlands.h"

class main_var_struct;

// Overland lake map and lake data.
void Read_Overland_Lakes(main_var_struct* var);
// Loop: overland lake volumes and extents.
void mainloop_overland_lakes(main_var_struct* var);
