#include "overland/explicit_scheme.h"

// Not built yet: the start-up refuses OVERTYPE 1, so this is never reached in a run. It
// moves no water.
double route_overland_adtv_wetlands(main_var_struct* /*mv*/, double /*dt*/) { return 0.0; }
