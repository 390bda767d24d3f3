#include "overland/ov_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::mat;
using cell_alloc::vec;

void alloc_overland_arrays(main_var_struct* v) {
    const int n = v->num_cells;
    vec(v->h, n, "h");
    if (v->flood_grid) vec(v->h_max_flood, n, "h_max_flood");
    vec(v->h_old, n, "h_old");
    vec(v->hold_ov, n, "hold_ov");
    vec(v->h_dep, n, "h_dep");
    vec(v->ri, n, "ri");
    vec(v->dh, n, "dh");
    vec(v->sox, n, "sox");
    vec(v->soy, n, "soy");
    vec(v->sox2, n, "sox2");
    vec(v->soy2, n, "soy2");
    vec(v->qx, n, "qx");
    vec(v->qy, n, "qy");
    vec(v->volx, n, "volx");
    vec(v->voly, n, "voly");
    if (v->discharge || v->chan_discharge) vec(v->qmap, n, "qmap");
    vec(v->hdummy, n, "hdummy");
    vec(v->qdummy, n, "qdummy");

    vec(v->belowcon, n, "belowcon");
    vec(v->rightcon, n, "rightcon");
    vec(v->abovecon, n, "abovecon");
    vec(v->leftcon, n, "leftcon");

    if (v->ovr_flow_block) {
        mat(v->ovr_flow_block_frac, n, 5, "ovr_flow_block_frac");
        vec(v->ovr_flow_block_area_frac, n, "ovr_flow_block_area_frac");
    }
    vec(v->yes_exfil, n, "yes_exfil");
}

void alloc_surface_arrays(main_var_struct* v) {
    const int n = v->num_cells;
    vec(v->retent_dep, n, "retent_dep");
    vec(v->dist_rough, n, "dist_rough");
    vec(v->roughness_exp, n, "roughness_exp");
    vec(v->ov_mann_exp, n, "ov_mann_exp");
}

void alloc_overland_lake_arrays(main_var_struct* v) {
    if (v->overland_lake_map != 1) return;
    vec(v->oland_lake_mask, v->num_cells, "oland_lake_mask");
    vec(v->oland_lake_new, v->num_cells, "oland_lake_new");
}
