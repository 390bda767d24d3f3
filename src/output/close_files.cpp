#include "output/close_files.h"

#include <cstdio>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "snow/permafrost_diag.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

namespace {

// Closes every file handle that the states of the run hold outside their own records. A handle
// added to a state belongs here too.
void close_state_files(main_var_struct* var) {
    gFILE* const files[] = {
        &var->input->elevation_fp,
        &var->input->watershed_mask_fp,
        &var->input->soil_type_map_fp,
        &var->input->precip_file_fp,
        &var->input->moisture_fp,
        &var->input->roughness_fp,
        &var->input->conductivity_fp,
        &var->input->contam_map_fp,
        &var->input->capillary_fp,
        &var->input->porosity_fp,
        &var->input->pore_index_fp,
        &var->input->residual_sat_fp,
        &var->forcing->storage_capacity_fp,
        &var->forcing->interception_coeff_fp,
        &var->input->reten_depth_fp,
        &var->soil->area_reduction_fp,
        &var->input->in_hyd_location_fp,
        &var->input->in_gwflux_location_fp,
        &var->input->in_celldepdis_location_fp,
        &var->input->superlink_node_location_fp,
        &var->input->superlink_junc_location_fp,
        &var->input->superlink_junc_flow_fp,
        &var->input->superlink_node_flow_fp,
        &var->input->hmet_fp,
        &var->input->hmet_orog_gages_fp,
        &var->input->albedo_fp,
        &var->input->vheight_fp,
        &var->input->tcoeff_fp,
        &var->input->canopy_fp,
        &var->input->wilting_point_fp,
        &var->input->in_sed_hyd_location_fp,
        &var->input->stream_cell_fp,
        &var->ov->dike_map_fp,
        &var->ov->lowspot_file_fp,
        &var->input->overland_lake_map_fp,
        &var->input->overland_lake_file_fp,
        &var->input->sacramento_fp,
        &var->input->conceptual_gw_fp,
        &var->input->water_table_fp,
        &var->input->aquifer_bottom_fp,
        &var->input->summary_fp,
        &var->exchange_map_fp,
        &var->input->out_hyd_location_fp,
        &var->input->out_gwflux_location_fp,
        &var->input->out_celldepdis_location_fp,
        &var->input->out_dep_location_fp,
        &var->input->out_con_location_fp,
        &var->input->out_mass_location_fp,
        &var->input->in_theta_location_fp,
        &var->input->out_theta_location_fp,
        &var->input->soil_layer_input_file_fp,
        &var->input->out_sed_hyd_location_fp,
        &var->forcing->optimize_fp,
        &var->input->out_well_location_fp,
        &var->input->chan_hotstart_out_fp,
        &var->input->sig_outlet_hydro_fp,
        &var->input->lake_output_fp,
        &var->input->rainfall_mmph_fp,
        &var->input->runoff_mmph_fp,
        &var->input->chan_depth_fp,
        &var->input->chan_discharge_fp,
        &var->input->chan_velocity_fp,
        &var->input->chan_stage_fp,
        &var->input->chan_sed_flux_fp,
        &var->subsurface->storm_sewer_fp,
        &var->subsurface->grid_pipe_fp,
        &var->subsurface->storm_drain_fp,
        &var->subsurface->drain_grid_pipe_fp,
        &var->output->drain_output_fp,
        &var->input->channel_input_fp,
        &var->input->read_chan_hotstart_depth_fp,
        &var->input->read_chan_hotstart_discharge_fp,
        &var->input->write_chan_hotstart_depth_fp,
        &var->input->write_chan_hotstart_discharge_fp,
        &var->input->outlet_hydro_fp,
        &var->output->qrz_hydro_fp,
        &var->output->q8_inflow_fp,
        &var->output->out_hyd_location_final_fp,
        &var->output->new_bed_elev_fp,
        &var->chan->con_output_fp,
        &var->snow->nwsrfs_elev_snow_fp,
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
        &var->subsurface->adjust_elev_fp,
        &var->input->gw_boundfile_fp,
        &var->input->gw_hycond_map_fp,
        &var->subsurface->gw_fluxboundtable_fp,
        &var->input->gw_porosity_map_fp,
        &var->input->gw_well_level_fp,
        &var->input->overland_depth_location_fp,
        &var->input->overland_wse_location_fp,
        &var->input->overland_depths_fp,
        &var->input->overland_wse_fp,
        &var->input->maskmap_fp,
        &var->input->evap_out_fp,
        &var->output->flood_grid_fp,
        &var->input->flood_stream_fp,
        &var->snow->init_swe_depth_fp,
        &var->input->ov_init_depth_fp,
        &var->input->read_sm_hotstart_fp,
        &var->input->pipe_head_fp,
        &var->input->pipe_tile_fp,
        &var->input->pipe_flow_fp,
        &var->quality->total_chan_n_fp,
        &var->quality->total_chan_p_fp,
        &var->quality->total_chan_kn_fp,
        &var->snow->permafrost_gipl_fp,
        &var->snow->out_gipl_temp_fp,
    };
    for (gFILE* f : files)
        f->close();
}

} // namespace

void main_close_all_files(main_var_struct* var) {
    // The permafrost diagnostic files end holding what their routines last gave them.
    if (var->snow) gipl_diag_output(var);
    close_state_files(var);
    var->chan->links_fp.close();
    var->chan->chan_point_input_fp.close();
    var->input->sed_flags.vol_sed_susp_fp.close();
    var->input->sed_flags.max_sed_flux_fp.close();
    var->input->sed_flags.net_sed_volume_fp.close();
    var->input->sed_flags.outlet_sed_flux_fp.close();
    var->input->sed_flags.outlet_sed_tss_fp.close();
    var->input->sed_flags.out_tss_loc_fp.close();
    var->output->snow_temp_dataset.close();
    var->output->daily_output.file.close();
    var->options->spare_fp.close();
    var->output->xy_writer.reset(); // ends the XY files
    // The record goes right after this; the error reporter must not keep its summary file.
    if (errptr.out == &var->input->summary_fp) errptr.out = nullptr;
}

void main_endgraphics(main_var_struct* var) {
    std::fflush(stdout);
    std::fflush(stderr);
    var->output->xwin.reset();
}
