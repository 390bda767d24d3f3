// Entry points of the overland readers and steps that the start-up chain and the time loop
// call: the headers of the built modules, and those of the processes not built yet, which
// do nothing; a project that switches such a process on is refused at start-up
// (run/unbuilt.h).
#pragma once

#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/initial_state.h"
#include "overland/overland_lakes.h"
#include "overland/routing.h"
#include "overland/surface.h"
#include "overland/wetlands.h"

