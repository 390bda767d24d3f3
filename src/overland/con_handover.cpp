/*
 * Bodies of the constituent handover: the outlet volume cleared, the step's depths kept as h_old,
 * and one nutrient map read into the work vector hdummy.
 */
#include "overland/con_handover.h"

#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "overland/overland_state.h"

void ov_exit_vol_taken(main_var_struct* var) {
    var->ov->ov_exit_vol = 0.0;
}

void ov_con_depths_kept(main_var_struct* var) {
    double* h_old = var->ov->h_old;
    const double* h = var->ov->h;
    // Cells run 1..num_cells, so index 0 of h_old is never written.
    for (int j = 1, n = var->num_cells; j <= n; ++j)
        h_old[j] = h[j];
}

// ---- The overland work vector the nutrient set-up fills ----

void ov_work_map_read(main_var_struct* var, gFILE& fp, const char* file) {
    // Sized by the first map only, so each later map overwrites the same vector.
    var->ov->hdummy.alloc_once(var->num_cells, "hdummy");
    read_grass_map(fp, file, MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east, &var->west,
                   &var->map_rows, &var->map_cols, var->mask, var->ov->hdummy.get(), nullptr,
                   nullptr, var->rows, var->cols, var->toolbox_mode);
}
