#include "overland/ov_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::mat;
using cell_alloc::vec;

void alloc_overland_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    vec(var->h, n, "h");
    if (var->flood_grid) vec(var->h_max_flood, n, "h_max_flood");
    vec(var->h_old, n, "h_old");
    vec(var->hold_ov, n, "hold_ov");
    vec(var->h_dep, n, "h_dep");
    vec(var->ri, n, "ri");
    vec(var->dh, n, "dh");
    vec(var->sox, n, "sox");
    vec(var->soy, n, "soy");
    vec(var->sox2, n, "sox2");
    vec(var->soy2, n, "soy2");
    vec(var->qx, n, "qx");
    vec(var->qy, n, "qy");
    vec(var->volx, n, "volx");
    vec(var->voly, n, "voly");
    if (var->discharge || var->chan_discharge) vec(var->qmap, n, "qmap");
    vec(var->hdummy, n, "hdummy");
    vec(var->qdummy, n, "qdummy");

    vec(var->belowcon, n, "belowcon");
    vec(var->rightcon, n, "rightcon");
    vec(var->abovecon, n, "abovecon");
    vec(var->leftcon, n, "leftcon");

    if (var->ovr_flow_block) {
        mat(var->ovr_flow_block_frac, n, 5, "ovr_flow_block_frac");
        vec(var->ovr_flow_block_area_frac, n, "ovr_flow_block_area_frac");
    }
    vec(var->yes_exfil, n, "yes_exfil");
}

void alloc_surface_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    vec(var->retent_dep, n, "retent_dep");
    vec(var->dist_rough, n, "dist_rough");
    vec(var->roughness_exp, n, "roughness_exp");
    vec(var->ov_mann_exp, n, "ov_mann_exp");
}

void alloc_overland_lake_arrays(main_var_struct* var) {
    if (var->overland_lake_map != 1) return;
    vec(var->oland_lake_mask, var->num_cells, "oland_lake_mask");
    vec(var->oland_lake_new, var->num_cells, "oland_lake_new");
}
