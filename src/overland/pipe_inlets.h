// What the overland hands the pipe networks' inlets (subsurface/inlets, run by the drain and
// storm-sewer steps): an inlet takes ponded water from its cell and, with high-head release,
// lets water out onto it, and a drain outlet onto a cell adds its water there, in place in the
// cell's depth, junction by junction within the network's step, so the overland lends them its
// depths for that step.
#pragma once

#include "framework/run_state.h"
#include "overland/overland_state.h"

// The cells' water depths `h` [cell] (m), writable, for the inlets and outlets of one network
// step.
inline double* ov_depths_for_pipe_inlets(main_var_struct* var) {
    return var->ov->h;
}
