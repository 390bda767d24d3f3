/*
 * Copies every cell's overland depth into kept_h and back, so a redone channel sub-step restarts
 * from its starting water.
 */
#include "overland/kept_depths.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_alloc_kept_depths(main_var_struct* var, int n) {
    var->ov->kept_h.alloc(n, "hold");
}

void ov_keep_depths(main_var_struct* var) {
    overland_state& ov = *var->ov;
    // Cells run from 1 to num_cells, as in every per-cell array here.
    for (int i = 1; i <= var->num_cells; ++i)
        ov.kept_h[i] = ov.h[i];
}

void ov_return_to_kept_depths(main_var_struct* var) {
    overland_state& ov = *var->ov;
    for (int i = 1; i <= var->num_cells; ++i)
        ov.h[i] = ov.kept_h[i];
}
