/*
 * Writes a cell's aquifer boundary code into the shared subsurface state.
 */
#include "subsurface/lake_cells.h"

#include "framework/run_state.h"
#include "subsurface/subsurface_state.h"

void gw_take_lake_bound(main_var_struct* var, int c, int bound) {
    var->subsurface->gwbound[c] = bound;
}
