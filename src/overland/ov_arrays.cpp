/*
 * Allocates the overland per-cell arrays in four groups of num_cells entries each. alloc_once
 * keeps an array that already exists, so calling a group again in the same run makes nothing new.
 * Options decide which of the optional arrays exist.
 */
#include "overland/ov_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "soil/soil_event.h"

using cell_alloc::mat;
using cell_alloc::vec;

void alloc_overland_depths(main_var_struct* var) {
    const int n = var->num_cells;
    var->ov->h.alloc_once(n, "h");
    // h_max_flood stays unallocated when the run keeps no flood grid.
    if (var->ov->flood_grid) var->ov->h_max_flood.alloc_once(n, "h_max_flood");
    var->ov->h_old.alloc_once(n, "h_old");
    var->ov->hold_ov.alloc_once(n, "hold_ov");
}

void alloc_overland_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    // The soil module's surface-exchange arrays are made through its own allocator, ahead of the
    // overland's arrays.
    soil_alloc_surface_exchange(var, n);
    var->ov->dh.alloc_once(n, "dh");
    var->sox.alloc_once(n, "sox");
    var->soy.alloc_once(n, "soy");
    var->sox2.alloc_once(n, "sox2");
    var->soy2.alloc_once(n, "soy2");
    var->ov->qx.alloc_once(n, "qx");
    var->ov->qy.alloc_once(n, "qy");
    var->ov->volx.alloc_once(n, "volx");
    var->ov->voly.alloc_once(n, "voly");
    var->ov->hdummy.alloc_once(n, "hdummy");
    var->ov->qdummy.alloc_once(n, "qdummy");

    var->belowcon.alloc_once(n, "belowcon");
    var->rightcon.alloc_once(n, "rightcon");
    var->abovecon.alloc_once(n, "abovecon");
    var->leftcon.alloc_once(n, "leftcon");

    if (var->overland_opts->ovr_flow_block) {
        // Five fractions per cell for a blocked flow, and one area fraction per cell; neither
        // exists without OVR_FLOW_BLOCK.
        var->ov->ovr_flow_block_frac.alloc_once(n, 5, "ovr_flow_block_frac");
        var->ov->ovr_flow_block_area_frac.alloc_once(n, "ovr_flow_block_area_frac");
    }
}

void alloc_surface_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    var->ov->retent_dep.alloc_once(n, "retent_dep");
    var->ov->dist_rough.alloc_once(n, "dist_rough");
    var->ov->roughness_exp.alloc_once(n, "roughness_exp");
    var->ov->ov_mann_exp.alloc_once(n, "ov_mann_exp");
}

void alloc_overland_lake_arrays(main_var_struct* var) {
    // Any overland_lake_map value other than 1 allocates nothing here.
    if (var->overland_opts->overland_lake_map != 1) return;
    var->ov->oland_lake_mask.alloc_once(var->num_cells, "oland_lake_mask");
    var->ov->oland_lake_new.alloc_once(var->num_cells, "oland_lake_new");
}
