/*
 * Opens, reads and closes the subsurface state's file handles, using the file names in the option
 * group. Each opener acts only under its card or switch. The aquifer openers test the state's
 * derived gw_simulation, while the location openers test the option cards. The readers use handles
 * that the openers left in the state, so each opener must run before its reader. Every handle
 * stays in the state until subsurface_close_files.
 */
#include "subsurface/subsurface_files.h"

#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/locations.h"
#include "input/openfiles.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

void subsurface_open_aquifer_boundary(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    subsurface_state& s = *var->subsurface;
    // The test is on the state's derived switch, not on the GW_SIMULATION card in the option
    // group.
    if (s.gw_simulation != 1) return;
    // If the boundary map fails to open, or there is no well level switch, the well files are
    // skipped.
    if (!open_option_file(s.gw_boundfile_fp, o.gw_boundfile, "r", "groundwater boundary") ||
        !s.gw_well_level)
        return;
    // The well level output is opened for writing only after the well location file has opened for
    // reading.
    if (open_option_file(s.out_well_location_fp, o.out_well_location_file, "r", "well location"))
        open_option_file(s.gw_well_level_fp, s.gw_well_level_file, "w", "well level output");
}

void subsurface_open_aquifer_maps(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    subsurface_state& s = *var->subsurface;
    if (s.gw_simulation != 1) return;
    // A failed conductivity or porosity map stops the opening early. With Richards columns, the
    // water table and the aquifer bottom are left to their own openers below.
    if ((s.gw_hycond_map == 1 &&
         !open_option_file(s.gw_hycond_map_fp, o.gw_hycond_map_file, "r", "groundwater hycond")) ||
        (s.gw_porosity_map == 1 && !open_option_file(s.gw_porosity_map_fp, o.gw_porosity_map_file,
                                                     "r", "groundwater porosity")) ||
        input_view(var)->inf_richards != 0)
        return;
    // A water table that fails to open also leaves the aquifer bottom unopened.
    if (o.water_table == 1 &&
        !open_option_file(s.water_table_fp, o.water_table_file, "r", "water table"))
        return;
    open_option_file(s.aquifer_bottom_fp, o.aquifer_bottom_file, "r", "aquifer bottom");
}

void subsurface_open_aquifer_bottom(main_var_struct* var) {
    subsurface_state& s = *var->subsurface;
    // Any nonzero gw_simulation qualifies. The handle test keeps this call from replacing a bottom
    // map already opened by subsurface_open_aquifer_maps.
    if (s.gw_simulation && !s.aquifer_bottom_fp)
        open_option_file(s.aquifer_bottom_fp, var->subsurface_opts->aquifer_bottom_file, "r",
                         "aquifer bottom");
}

void subsurface_open_water_table(main_var_struct* var) {
    subsurface_state& s = *var->subsurface;
    if (var->subsurface_opts->water_table && !s.water_table_fp)
        open_option_file(s.water_table_fp, var->subsurface_opts->water_table_file, "r",
                         "water table");
}

void subsurface_open_gwflux_locations(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    if (o.in_gwflux_location == 1)
        open_option_file(var->subsurface->in_gwflux_location_fp, o.in_gwflux_location_file, "r",
                         "groundwater flux location");
}

void subsurface_open_junction_locations(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    if (o.superlink_junc_location == 1)
        open_option_file(var->subsurface->superlink_junc_location_fp,
                         o.superlink_junc_location_file, "r", "superjunction location");
}

void subsurface_open_node_locations(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    if (o.superlink_node_location == 1)
        open_option_file(var->subsurface->superlink_node_location_fp,
                         o.superlink_node_location_file, "r", "superlink node location");
}

void subsurface_read_gwflux_locations(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    // The reader gets the handle that subsurface_open_gwflux_locations opened, so that opener must
    // run first.
    if (o.in_gwflux_location == 0) return;
    Read_gwflux_Locations(var, var->subsurface->in_gwflux_location_fp,
                          o.in_gwflux_location_file.c_str());
}

void subsurface_read_sewer_locations(main_var_struct* var) {
    subsurface_options& o = *var->subsurface_opts;
    subsurface_state& s = *var->subsurface;
    if (o.superlink_junc_location != 0)
        Read_Superlink_Junc_Locations(var, s.superlink_junc_location_fp,
                                      o.superlink_junc_location_file.c_str());
    if (o.superlink_node_location != 0)
        Read_Superlink_Node_Locations(var, s.superlink_node_location_fp,
                                      o.superlink_node_location_file.c_str());
}

void subsurface_close_files(main_var_struct* var) {
    // A null state means nothing was opened, so there is nothing to close.
    if (!var->subsurface) return;
    auto& s = *var->subsurface;
    // Pointers to all sixteen handles let one loop close them. A handle added to the state but not
    // to this list is never closed here.
    gFILE* const files[] = {
        &s.storm_sewer_fp,
        &s.grid_pipe_fp,
        &s.storm_drain_fp,
        &s.drain_grid_pipe_fp,
        &s.adjust_elev_fp,
        &s.gw_fluxboundtable_fp,
        &s.gw_boundfile_fp,
        &s.out_well_location_fp,
        &s.gw_hycond_map_fp,
        &s.gw_porosity_map_fp,
        &s.water_table_fp,
        &s.aquifer_bottom_fp,
        &s.gw_well_level_fp,
        &s.in_gwflux_location_fp,
        &s.superlink_junc_location_fp,
        &s.superlink_node_location_fp,
    };
    for (gFILE* f : files)
        f->close();
}
