/*
 * Applies a pipe network's inlet and outlet amounts to a cell's overland depth.
 */
#include "overland/pipe_inlets.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_take_inlet_water(main_var_struct* var, int c, double depth) {
    var->ov->h[c] -= depth;
}

void ov_take_pipe_outflow(main_var_struct* var, int c, double depth) {
    var->ov->h[c] += depth;
}
