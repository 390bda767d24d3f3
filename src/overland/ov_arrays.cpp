#include "overland/ov_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"

using cell_alloc::mat;
using cell_alloc::vec;

void alloc_overland_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    var->ov->h.alloc_once(n, "h");
    if (var->flood_grid) var->ov->h_max_flood.alloc_once(n, "h_max_flood");
    var->ov->h_old.alloc_once(n, "h_old");
    var->ov->hold_ov.alloc_once(n, "hold_ov");
    vec(var->h_dep, n, "h_dep");
    vec(var->ri, n, "ri");
    var->ov->dh.alloc_once(n, "dh");
    vec(var->sox, n, "sox");
    vec(var->soy, n, "soy");
    vec(var->sox2, n, "sox2");
    vec(var->soy2, n, "soy2");
    var->ov->qx.alloc_once(n, "qx");
    var->ov->qy.alloc_once(n, "qy");
    var->ov->volx.alloc_once(n, "volx");
    var->ov->voly.alloc_once(n, "voly");
    if (var->options->discharge || var->chan_discharge) vec(var->qmap, n, "qmap");
    var->ov->hdummy.alloc_once(n, "hdummy");
    var->ov->qdummy.alloc_once(n, "qdummy");

    vec(var->belowcon, n, "belowcon");
    vec(var->rightcon, n, "rightcon");
    vec(var->abovecon, n, "abovecon");
    vec(var->leftcon, n, "leftcon");

    if (var->options->ovr_flow_block) {
        var->ov->ovr_flow_block_frac.alloc_once(n, 5, "ovr_flow_block_frac");
        var->ov->ovr_flow_block_area_frac.alloc_once(n, "ovr_flow_block_area_frac");
    }
    vec(var->yes_exfil, n, "yes_exfil");
}

void alloc_surface_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    var->ov->retent_dep.alloc_once(n, "retent_dep");
    var->ov->dist_rough.alloc_once(n, "dist_rough");
    var->ov->roughness_exp.alloc_once(n, "roughness_exp");
    var->ov->ov_mann_exp.alloc_once(n, "ov_mann_exp");
}

void alloc_overland_lake_arrays(main_var_struct* var) {
    if (var->options->overland_lake_map != 1) return;
    var->ov->oland_lake_mask.alloc_once(var->num_cells, "oland_lake_mask");
    var->ov->oland_lake_new.alloc_once(var->num_cells, "oland_lake_new");
}
