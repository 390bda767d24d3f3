#include "input/input_files.h"

#include "framework/run_state.h"
#include "input/input_state.h"

void input_close_files(main_var_struct* var) {
    if (!var->input) return;
    auto& s = *var->input;
    gFILE* const files[] = {
        &s.elevation_fp,
        &s.watershed_mask_fp,
        &s.soil_type_map_fp,
        &s.precip_file_fp,
        &s.moisture_fp,
        &s.roughness_fp,
        &s.conductivity_fp,
        &s.contam_map_fp,
        &s.capillary_fp,
        &s.porosity_fp,
        &s.pore_index_fp,
        &s.residual_sat_fp,
        &s.reten_depth_fp,
        &s.in_hyd_location_fp,
        &s.in_gwflux_location_fp,
        &s.in_celldepdis_location_fp,
        &s.superlink_node_location_fp,
        &s.superlink_junc_location_fp,
        &s.hmet_fp,
        &s.hmet_orog_gages_fp,
        &s.albedo_fp,
        &s.vheight_fp,
        &s.tcoeff_fp,
        &s.canopy_fp,
        &s.wilting_point_fp,
        &s.in_sed_hyd_location_fp,
        &s.stream_cell_fp,
        &s.overland_lake_map_fp,
        &s.overland_lake_file_fp,
        &s.sacramento_fp,
        &s.conceptual_gw_fp,
        &s.water_table_fp,
        &s.aquifer_bottom_fp,
        &s.summary_fp,
        &s.in_theta_location_fp,
        &s.soil_layer_input_file_fp,
        &s.out_sed_hyd_location_fp,
        &s.out_well_location_fp,
        &s.chan_hotstart_out_fp,
        &s.channel_input_fp,
        &s.read_chan_hotstart_depth_fp,
        &s.read_chan_hotstart_discharge_fp,
        &s.gw_boundfile_fp,
        &s.gw_hycond_map_fp,
        &s.gw_porosity_map_fp,
        &s.gw_well_level_fp,
        &s.maskmap_fp,
        &s.evap_out_fp,
        &s.ov_init_depth_fp,
        &s.read_sm_hotstart_fp,
        &s.sed_flags.vol_sed_susp_fp,
        &s.sed_flags.max_sed_flux_fp,
        &s.sed_flags.net_sed_volume_fp,
        &s.sed_flags.outlet_sed_flux_fp,
        &s.sed_flags.outlet_sed_tss_fp,
        &s.sed_flags.out_tss_loc_fp,
    };
    for (gFILE* f : files)
        f->close();
}
