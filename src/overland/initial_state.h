// Initial overland state of a run: the starting snow water equivalent and snow depth, the
// overland depth from a hot-start map and a uniform initial water level, and the initial
// surface volume the end-of-run summary reports. Called by the start-up chain.
#pragma once

class main_var_struct;

// Sets the starting snow (long-term runs; an event run says it ignores INIT_SWE_DEPTH), overland
// depths (h, h_old, hold_ov) and, in long-term runs, the wet-period and snow flags; resets the
// run's routing-call count.
void ReadOVHotstart(main_var_struct* var);
// run_init_surface_vol := the water on the cells outside lakes, m3.
void compute_OV_VOLSTART(main_var_struct* var);
