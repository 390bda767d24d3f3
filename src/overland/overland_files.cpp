/*
 * Opens the overland state's map streams at their places in the run's file opening, and closes all
 * of them at the run's end. Each stream stays in the overland state until it is closed.
 */
#include "overland/overland_files.h"

#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

void ov_open_surface_maps(main_var_struct* var) {
    overland_options& o = *var->overland_opts;
    overland_state& s = *var->ov;
    const master_table_flags& t = input_view(var)->mtable_flags;
    // The lake file is tried only if the lake map opened, and a failure returns before the
    // retention and roughness maps are tried.
    if (o.overland_lake_map == 1 &&
        (!open_option_file(s.overland_lake_map_fp, o.overland_lake_map_file, "r",
                           "overland lake map") ||
         !open_option_file(s.overland_lake_file_fp, o.overland_lake_file, "r",
                           "overland lake data")))
        return;
    if (o.reten_depth == 1 && !open_option_file(s.reten_depth_fp, o.reten_depth_file, "r",
                                                "retention depth", t.retention != 0))
        return;
    // This goes by the derived switch, which the mapping table's Roughness section can set without
    // any ROUGHNESS card.
    if (var->ov->sw.roughness == 1)
        open_option_file(s.roughness_fp, o.roughness_file, "r", "Manning roughness",
                         t.roughness != 0);
}

void ov_open_hotstart(main_var_struct* var) {
    overland_options& o = *var->overland_opts;
    if (o.ov_init_depth)
        open_option_file(var->ov->ov_init_depth_fp, o.ov_init_depth_file, "r",
                         "overland hotstart");
}

void ov_close_files(main_var_struct* var) {
    // With no overland state there is nothing to close.
    if (!var->ov) return;
    auto& s = *var->ov;
    gFILE* const files[] = {
        &s.dike_map_fp,
        &s.lowspot_file_fp,
        &s.overland_lake_map_fp,
        &s.overland_lake_file_fp,
        &s.reten_depth_fp,
        &s.roughness_fp,
        &s.ov_init_depth_fp,
    };
    for (gFILE* f : files)
        f->close();
}
