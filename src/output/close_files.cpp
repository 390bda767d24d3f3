/*
 * Closes every file the run's output state holds, then the snow temperature dataset, the daily
 * output file and the XY writer. A second routine flushes the standard streams and releases the
 * plot window. output_close_files walks a local table of handle addresses, so each close() acts on
 * the handle stored in the output state.
 */
#include "output/close_files.h"

#include <cstdio>

#include "framework/run_state.h"
#include "output/output_state.h"

void output_close_files(const main_var_struct* var) {
    // Addresses, not handles: calling close() through the pointer changes the object in the output
    // state. A file handle added to the output state but left out of this table is not closed
    // here.
    gFILE* const files[] = {
        &var->output->drain_output_fp,
        &var->output->qrz_hydro_fp,
        &var->output->q8_inflow_fp,
        &var->output->out_hyd_location_final_fp,
        &var->output->new_bed_elev_fp,
        &var->output->depth_map_fp,
        &var->output->discharge_map_fp,
        &var->output->dis_rain_map_fp,
        &var->output->inf_depth_map_fp,
        &var->output->rate_of_infil_map_fp,
        &var->output->surf_moist_map_fp,
        &var->output->gw_output_map_fp,
        &var->output->ov_con_map_fp,
        &var->output->gw_recharge_cum_map_fp,
        &var->output->gw_recharge_inc_map_fp,
        &var->output->snow_swe_map_fp,
        &var->output->snow_sd_map_fp,
        &var->output->vol_sed_susp_fp,
        &var->output->max_sed_flux_fp,
        &var->output->net_sed_volume_fp,
        &var->output->flood_grid_fp,
        &var->output->outlet_hydro_fp,
        &var->output->overland_depth_location_fp,
        &var->output->overland_depths_fp,
        &var->output->overland_wse_location_fp,
        &var->output->overland_wse_fp,
        &var->output->out_hyd_location_fp,
        &var->output->out_gwflux_location_fp,
        &var->output->out_celldepdis_location_fp,
        &var->output->runoff_mmph_fp,
        &var->output->rainfall_mmph_fp,
        &var->output->sig_outlet_hydro_fp,
        &var->output->superlink_junc_flow_fp,
        &var->output->superlink_node_flow_fp,
        &var->output->lake_output_fp,
        &var->output->out_dep_location_fp,
        &var->output->out_con_location_fp,
        &var->output->out_mass_location_fp,
        &var->output->out_theta_location_fp,
        &var->output->write_chan_hotstart_depth_fp,
        &var->output->write_chan_hotstart_discharge_fp,
        &var->output->chan_depth_fp,
        &var->output->chan_discharge_fp,
        &var->output->chan_stage_fp,
        &var->output->chan_velocity_fp,
        &var->output->flood_stream_fp,
        &var->output->chan_sed_flux_fp,
        &var->output->pipe_head_fp,
        &var->output->pipe_tile_fp,
        &var->output->pipe_flow_fp,
    };
    // The table's order is the closing order; no handle depends on another being closed first.
    for (gFILE* f : files)
        f->close();
    var->output->snow_temp_dataset.close();
    var->output->daily_output.file.close();
    // The writer is reset only after every table file and dataset is closed.
    var->output->xy_writer.reset(); // ends the XY files
}

void main_endgraphics(const main_var_struct* var) {
    // stdout is flushed before stderr, and both before the window goes, so report text still
    // buffered reaches its destination before the display connection is released.
    std::fflush(stdout);
    std::fflush(stderr);
    var->output->xwin.reset();
}
