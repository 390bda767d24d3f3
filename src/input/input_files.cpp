#include "input/input_files.h"

#include "framework/run_state.h"
#include "input/input_state.h"

void input_close_files(main_var_struct* var) {
    if (!var->input) return;
    auto& s = *var->input;
    gFILE* const files[] = {
        &s.elevation_fp,
        &s.watershed_mask_fp,
        &s.moisture_fp,
        &s.in_hyd_location_fp,
        &s.in_gwflux_location_fp,
        &s.in_celldepdis_location_fp,
        &s.superlink_node_location_fp,
        &s.superlink_junc_location_fp,
        &s.superlink_junc_flow_fp,
        &s.superlink_node_flow_fp,
        &s.in_sed_hyd_location_fp,
        &s.summary_fp,
        &s.out_hyd_location_fp,
        &s.out_gwflux_location_fp,
        &s.out_celldepdis_location_fp,
        &s.out_dep_location_fp,
        &s.out_con_location_fp,
        &s.out_mass_location_fp,
        &s.in_theta_location_fp,
        &s.out_theta_location_fp,
        &s.out_sed_hyd_location_fp,
        &s.chan_hotstart_out_fp,
        &s.sig_outlet_hydro_fp,
        &s.lake_output_fp,
        &s.rainfall_mmph_fp,
        &s.runoff_mmph_fp,
        &s.chan_depth_fp,
        &s.chan_discharge_fp,
        &s.chan_velocity_fp,
        &s.chan_stage_fp,
        &s.chan_sed_flux_fp,
        &s.write_chan_hotstart_depth_fp,
        &s.write_chan_hotstart_discharge_fp,
        &s.outlet_hydro_fp,
        &s.gw_well_level_fp,
        &s.overland_depth_location_fp,
        &s.overland_wse_location_fp,
        &s.overland_depths_fp,
        &s.overland_wse_fp,
        &s.maskmap_fp,
        &s.evap_out_fp,
        &s.flood_stream_fp,
        &s.pipe_head_fp,
        &s.pipe_tile_fp,
        &s.pipe_flow_fp,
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
