#include "output/close_files.h"

#include <cstdio>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// Every file handle of the run-state record. A handle added to the record belongs here too.
gFILE main_var_struct::*const kRunFiles[] = {
    &main_var_struct::elevation_fp,
    &main_var_struct::watershed_mask_fp,
    &main_var_struct::soil_type_map_fp,
    &main_var_struct::precip_file_fp,
    &main_var_struct::moisture_fp,
    &main_var_struct::roughness_fp,
    &main_var_struct::conductivity_fp,
    &main_var_struct::contam_map_fp,
    &main_var_struct::capillary_fp,
    &main_var_struct::porosity_fp,
    &main_var_struct::pore_index_fp,
    &main_var_struct::residual_sat_fp,
    &main_var_struct::storage_capacity_fp,
    &main_var_struct::interception_coeff_fp,
    &main_var_struct::reten_depth_fp,
    &main_var_struct::area_reduction_fp,
    &main_var_struct::in_hyd_location_fp,
    &main_var_struct::in_gwflux_location_fp,
    &main_var_struct::in_celldepdis_location_fp,
    &main_var_struct::superlink_node_location_fp,
    &main_var_struct::superlink_junc_location_fp,
    &main_var_struct::superlink_junc_flow_fp,
    &main_var_struct::superlink_node_flow_fp,
    &main_var_struct::hmet_fp,
    &main_var_struct::hmet_orog_gages_fp,
    &main_var_struct::albedo_fp,
    &main_var_struct::vheight_fp,
    &main_var_struct::tcoeff_fp,
    &main_var_struct::canopy_fp,
    &main_var_struct::wilting_point_fp,
    &main_var_struct::in_sed_hyd_location_fp,
    &main_var_struct::stream_cell_fp,
    &main_var_struct::dike_map_fp,
    &main_var_struct::lowspot_file_fp,
    &main_var_struct::overland_lake_map_fp,
    &main_var_struct::overland_lake_file_fp,
    &main_var_struct::sacramento_fp,
    &main_var_struct::conceptual_gw_fp,
    &main_var_struct::water_table_fp,
    &main_var_struct::aquifer_bottom_fp,
    &main_var_struct::summary_fp,
    &main_var_struct::exchange_map_fp,
    &main_var_struct::out_hyd_location_fp,
    &main_var_struct::out_gwflux_location_fp,
    &main_var_struct::out_celldepdis_location_fp,
    &main_var_struct::out_dep_location_fp,
    &main_var_struct::out_con_location_fp,
    &main_var_struct::out_mass_location_fp,
    &main_var_struct::in_theta_location_fp,
    &main_var_struct::out_theta_location_fp,
    &main_var_struct::soil_layer_input_file_fp,
    &main_var_struct::out_sed_hyd_location_fp,
    &main_var_struct::optimize_fp,
    &main_var_struct::out_well_location_fp,
    &main_var_struct::chan_hotstart_out_fp,
    &main_var_struct::sig_outlet_hydro_fp,
    &main_var_struct::lake_output_fp,
    &main_var_struct::rainfall_mmph_fp,
    &main_var_struct::runoff_mmph_fp,
    &main_var_struct::chan_depth_fp,
    &main_var_struct::chan_discharge_fp,
    &main_var_struct::chan_velocity_fp,
    &main_var_struct::chan_stage_fp,
    &main_var_struct::chan_sed_flux_fp,
    &main_var_struct::storm_sewer_fp,
    &main_var_struct::grid_pipe_fp,
    &main_var_struct::storm_drain_fp,
    &main_var_struct::drain_grid_pipe_fp,
    &main_var_struct::drain_output_fp,
    &main_var_struct::channel_input_fp,
    &main_var_struct::read_chan_hotstart_depth_fp,
    &main_var_struct::read_chan_hotstart_discharge_fp,
    &main_var_struct::write_chan_hotstart_depth_fp,
    &main_var_struct::write_chan_hotstart_discharge_fp,
    &main_var_struct::outlet_hydro_fp,
    &main_var_struct::qrz_hydro_fp,
    &main_var_struct::out_hyd_location_final_fp,
    &main_var_struct::con_output_fp,
    &main_var_struct::nwsrfs_elev_snow_fp,
    &main_var_struct::depth_map_fp,
    &main_var_struct::discharge_map_fp,
    &main_var_struct::dis_rain_map_fp,
    &main_var_struct::inf_depth_map_fp,
    &main_var_struct::rate_of_infil_map_fp,
    &main_var_struct::surf_moist_map_fp,
    &main_var_struct::gw_output_map_fp,
    &main_var_struct::ov_con_map_fp,
    &main_var_struct::gw_recharge_cum_map_fp,
    &main_var_struct::gw_recharge_inc_map_fp,
    &main_var_struct::snow_swe_map_fp,
    &main_var_struct::snow_sd_map_fp,
    &main_var_struct::adjust_elev_fp,
    &main_var_struct::gw_boundfile_fp,
    &main_var_struct::gw_hycond_map_fp,
    &main_var_struct::gw_fluxboundtable_fp,
    &main_var_struct::gw_porosity_map_fp,
    &main_var_struct::gw_well_level_fp,
    &main_var_struct::overland_depth_location_fp,
    &main_var_struct::overland_wse_location_fp,
    &main_var_struct::overland_depths_fp,
    &main_var_struct::overland_wse_fp,
    &main_var_struct::maskmap_fp,
    &main_var_struct::evap_out_fp,
    &main_var_struct::flood_grid_fp,
    &main_var_struct::flood_stream_fp,
    &main_var_struct::init_swe_depth_fp,
    &main_var_struct::ov_init_depth_fp,
    &main_var_struct::read_sm_hotstart_fp,
    &main_var_struct::pipe_head_fp,
    &main_var_struct::pipe_tile_fp,
    &main_var_struct::pipe_flow_fp,
    &main_var_struct::total_chan_n_fp,
    &main_var_struct::total_chan_p_fp,
    &main_var_struct::total_chan_kn_fp,
    &main_var_struct::permafrost_gipl_fp,
    &main_var_struct::out_gipl_temp_fp,
};

} // namespace

void main_close_all_files(main_var_struct* var) {
    for (gFILE main_var_struct::*f : kRunFiles)
        (var->*f).close();
    var->chan->links_fp.close();
    var->chan->chan_point_input_fp.close();
    var->sed_flags.vol_sed_susp_fp.close();
    var->sed_flags.max_sed_flux_fp.close();
    var->sed_flags.net_sed_volume_fp.close();
    var->sed_flags.outlet_sed_flux_fp.close();
    var->sed_flags.outlet_sed_tss_fp.close();
    var->sed_flags.out_tss_loc_fp.close();
    var->snow_temp_dataset.close();
    var->daily_output.file.close();
    var->options->spare_fp.close();
    // The record goes right after this; the error reporter must not keep its summary file.
    if (errptr.out == &var->summary_fp) errptr.out = nullptr;
}

void main_endgraphics() {
    std::fflush(stdout);
    std::fflush(stderr);
}
