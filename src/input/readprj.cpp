#include "input/readprj.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/clock.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/mapping_table.h"
#include "input/project_file.h"
#include "input/st_mapping_table.h"

namespace {

// Copies a NUL-terminated name whole; the target is never narrower than the source.
template <std::size_t N, std::size_t M> void copy_name(char (&dst)[N], const char (&src)[M]) {
    static_assert(N >= M, "a name field narrower than its option field could cut a name");
    std::size_t n = strnlen(src, M - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Stage 4: the copies made even when the map type is refused afterwards.
void copy_early(main_var_struct* v) {
    dunveloptions& o = v->options;
    dunveljobcontrolrecord& j = v->job;
    if (j.end_year != 0) {
        v->end_time_given = 1;
        v->end_time_julian =
            greg_2_jul(j.end_year, j.end_month, j.end_day, j.end_hour, j.end_minute, 0.0);
    }
    v->nutrients = o.nutrients;
    if (v->nutrients) {
        // The run state owns the nutrient record from here on.
        v->nutr = o.nutr;
        o.nutr = nullptr;
    }
    // The Q8 inflow file is started by the next start-up row (main_q8_start).
    if (o.q8.q8_input || o.q8.q8_fluxes) v->q8_opts = &o.q8;
    v->ov_boundary = o.ov_boundary;
    v->xy_ov_boundary = o.xy_ov_input;
    v->xy_ov_stage_interp = o.xy_ov_stage_input;
    o.xy_input.warn_streams_unapplied();
    if (o.flood_grid) {
        v->flood_grid = 1;
        copy_name(v->flood_grid_file, o.flood_grid_file);
    }
    if (o.flood_stream) {
        v->flood_stream = 1;
        copy_name(v->flood_stream_file, o.flood_stream_file);
    }
    if (o.flush_buffer_given) {
        v->flush_buffer_given = 1;
        v->flush_buffer = o.flush_buffer;
    }
}

// Group A: which tables the mapping tables hold; later groups read these flags.
void copy_mapping_tables(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->mapping_table = o.mapping_table;
    if (v->mapping_table) {
        copy_name(v->mapping_table_file, o.mapping_table_file);
        SetupMTableFlags(v->mapping_table_file, &v->mtable_flags, v->talf_input, v->talf_input_id,
                         v->talf_input_file, v->toolbox_mode);
    }
    v->st_mapping_table = o.st_mapping_table;
    if (v->st_mapping_table) {
        copy_name(v->st_mapping_table_file, o.st_mapping_table_file);
        StSetupMTableFlags(v->st_mapping_table_file, &v->st_mtable_flags, v->toolbox_mode);
    }
}

// Group B: overland flow, structures and outputs.
void copy_overland(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->interception = o.interception;
    v->overland_depths = o.overland_depths;
    copy_name(v->overland_depths_file, o.overland_depths_file);
    copy_name(v->overland_depth_location_file, o.overland_depth_location_file);
    v->overland_wse = o.overland_wse;
    copy_name(v->overland_wse_file, o.overland_wse_file);
    copy_name(v->overland_wse_location_file, o.overland_wse_location_file);
    v->dike_map = o.dike_map;
    copy_name(v->dike_map_file, o.dike_map_file);
    v->lowspot_file_given = o.lowspot_file_given;
    copy_name(v->lowspot_file, o.lowspot_file);
    v->ov_con_trans = o.ov_con_trans;
    if (v->ov_con_trans == 1) {
        v->ov_contaminants = 1;
        v->con_trans = 1;
    }
    v->all_contam_output = o.all_contam_output;
    v->contam_map = o.contam_map;
    v->soil_con_trans = o.soil_con_trans;
    v->soil_static_conc = o.soil_static_conc;
    v->soil_noflux = o.soil_noflux;
    v->sediment_contam = o.sediment_contam;
    v->ov_decay_coef = o.ov_decay_coef;
    v->ov_disp_coef = o.ov_disp_coef;
    v->ov_mass_load = o.ov_mass_load;
    v->ov_uptake_rate = o.ov_uptake_rate;
    v->kinetics_timestep_factor = o.kinetics_timestep_factor;
    v->units = v->job.units;
    v->manning_n_given = o.manning_n_given;
    v->manning_n = o.manning_n;
    // A uniform Manning n outweighs the table's Roughness section.
    v->roughness = v->manning_n_given ? o.roughness : (o.roughness || v->mtable_flags.roughness);
    v->ovr_flow_block = o.ovr_flow_block;
    v->ov_bmp = o.ov_bmp;
    v->snow_no_infiltrate = o.snow_no_infiltrate;
    v->snow_roughness = o.snow_roughness_given;
    v->snow_calibrate = o.snow_calibrate;
    v->snow_darcy_given = o.snow_darcy_given;
    if (v->snow_darcy_given) v->snow_darcy = o.snow_darcy;
    v->lakes_present = 0;
    v->retention_given = o.retention_given;
    v->reten_depth = o.reten_depth;
    v->overtype = o.overtype;
    v->overland_lake_map = o.overland_lake_map;
    copy_name(v->overland_lake_map_file, o.overland_lake_map_file);
    copy_name(v->overland_lake_file, o.overland_lake_file);
    v->storm_sewer = o.storm_sewer;
    copy_name(v->storm_sewer_file, o.storm_sewer_file);
    copy_name(v->grid_pipe_file, o.grid_pipe_file);
    v->storm_drain = o.storm_drain;
    copy_name(v->storm_drain_file, o.storm_drain_file);
    copy_name(v->drain_grid_pipe_file, o.drain_grid_pipe_file);
    copy_name(v->drain_output_file, o.drain_output_file);
    v->drain_output = o.drain_output;
    v->superlink_c_opt = o.superlink_c_opt;
    v->high_head_release = o.high_head_release;
    v->superlink_drainmod = o.superlink_drainmod;
    v->superlink_junc_location = o.superlink_junc_location;
    v->superlink_node_location = o.superlink_node_location;
    v->superlink_junc_flow = o.superlink_junc_flow;
    v->superlink_node_flow = o.superlink_node_flow;
    copy_name(v->superlink_junc_location_file, o.superlink_junc_location_file);
    copy_name(v->superlink_node_location_file, o.superlink_node_location_file);
    copy_name(v->superlink_junc_flow_file, o.superlink_junc_flow_file);
    copy_name(v->superlink_node_flow_file, o.superlink_node_flow_file);
    // Wetlands are simulated exactly when the mapping table describes them.
    v->wetlands = v->mtable_flags.wetlands;
}

// Group D: long-term settings; event runs keep the constructor values.
void copy_long_term(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->hmet_surfaways = o.hmet_surfaways;
    v->hmet_samson = o.hmet_samson;
    v->hmet_qta = o.hmet_qta;
    v->hmet_ascii = o.hmet_ascii;
    if (o.hmet_surfaways || o.hmet_samson || o.hmet_qta || o.hmet_ascii)
        copy_name(v->hmet_file, o.hmet_file);
    v->et_calc_penman = o.et_calc_penman;
    v->et_calc_deardorff = o.et_calc_deardorff;
    v->event_min_q = o.event_min_q;
    v->seasonal_rs = o.seasonal_rs;
    if (v->seasonal_rs == 1 && o.seasonal_rs_spring > 0) {
        v->seasonal_rs_spring = o.seasonal_rs_spring;
        v->seasonal_rs_fall = o.seasonal_rs_fall;
        v->seasonal_rs_summer_start = o.seasonal_rs_summer_start;
        v->seasonal_rs_summer_end = o.seasonal_rs_summer_end;
    }
    v->snow_canopy_intercept = o.snow_canopy_intercept;
    v->nwsrfs_snow = o.nwsrfs_snow;
    v->nwsrfs_snow_w_rad = o.nwsrfs_snow_w_rad;
    v->eb_snow = o.eb_snow;
    v->hy_snow = o.hy_snow;
    v->reb_snow = o.reb_snow;
    v->nwsrfs_retention = o.nwsrfs_retention;
    v->snap_retention = o.snap_retention;
    v->multiple_melt_waves = o.multiple_melt_waves;
    v->snap_snow_depth = o.snap_snow_depth;
    v->route_lat_snow = o.route_lat_snow;
    v->nwsrfs_mf_max = o.nwsrfs_mf_max_given;
    v->nwsrfs_mf_min = o.nwsrfs_mf_min_given;
    v->nwsrfs_fr_use = o.nwsrfs_fr_use_given;
    v->nwsrfs_scf = o.nwsrfs_scf_given;
    v->nwsrfs_tipm = o.nwsrfs_tipm_given;
    v->nwsrfs_nmf = o.nwsrfs_nmf_given;
    v->nwsrfs_fua = o.nwsrfs_fua_given;
    v->nwsrfs_plwhc = o.nwsrfs_plwhc_given;
    v->snow_temp_base = o.snow_temp_base_given;
    v->snow_pxtemp = o.snow_pxtemp_given;
    v->nwsrfs_elev_snow = o.nwsrfs_elev_snow;
    if (v->nwsrfs_elev_snow == 1) copy_name(v->nwsrfs_elev_snow_file, o.nwsrfs_elev_snow_file);
    v->orogvar_hmet = o.orogvar_hmet;
    v->hmet_elev_gage = o.hmet_elev_gage_given;
    v->hmet_lapse_rate = o.hmet_lapse_rate_given;
    v->hmet_orog_gages = o.hmet_orog_gages;
    if (v->hmet_orog_gages == 1) copy_name(v->hmet_orog_gages_file, o.hmet_orog_gages_file);
    v->cfgi_index = o.cfgi_index;
    v->cfgi_k = o.cfgi_k;
    v->cfgi_flag = o.cfgi;
    v->gtfsm = o.gtfsm;
}

// Group E: calendar, evapotranspiration parameters, event-end threshold, soil depths,
// calibration and sediment switches.
void copy_general(main_var_struct* v) {
    dunveloptions& o = v->options;
    const int et_table = v->mtable_flags.evapotranspiration;
    v->strict_julian_date = o.strict_julian_date;
    v->albedo = o.albedo || et_table;
    v->vheight = o.vheight || et_table;
    v->tcoeff = o.tcoeff || et_table;
    v->canopy = o.canopy || et_table;
    v->wilting_point = o.wilting_point || et_table;
    if (v->event_min_q < 1e-5) v->event_min_q = 0.05;
    // Depths arrive in metres and are held in centimetres.
    v->soil_moist_depth = o.soil_moist_depth * 100.0;
    v->top_layer_depth = o.top_layer_depth * 100.0;
    v->mixing_layer_depth = o.mixing_layer_depth * 100.0;
    v->optimize = o.optimize;
    if (v->optimize) copy_name(v->optimize_file, o.optimize_file);
    v->optimize_sed = o.optimize_sed;
    v->sed_flags.soil_erosion = o.soil_erosion_given;
    v->sed_flags.adjust_channel_bed = o.adjust_channel_bed;
}

// Group F: channel routing method, outputs and the settings of explicit routing.
void copy_channels(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->chan_mesh = 0;
    v->chan_implicit = 0;
    v->chan_explic = 0;
    v->chan_drain = 0;
    v->chan_backwater = 0;
    v->chan_apfa = 0;
    v->chan_trap_slots = 0;
    v->chan_table_slots = 0;
    v->chan_lookup_table = 0;
    v->chan_depth_output = o.chan_depth;
    v->chan_discharge_output = o.chan_discharge;
    v->chan_stage_output = o.chan_stage;
    v->chan_velocity_output = o.chan_velocity;
    v->chan_sed_flux_output = o.chan_sed_flux;
    v->max_courant_number = o.max_courant_number;
    switch (v->job.chan_method) {
    case 2: // CHAN_DRAIN
        v->chan_implicit = 1;
        v->chan_drain = 1;
        break;
    case 3: // CHAN_EXPLIC, DIFFUSIVE_WAVE
        v->chan_explic = 1;
        break;
    case 4: // CHAN_MESH
        v->chan_mesh = 1;
        break;
    case 5: // CHAN_BACKWATER
        v->chan_implicit = 1;
        break;
    default: // none, CHAN_PREISS
        break;
    }
    if (v->chan_explic != 1) return;
    v->overbank_flow = o.overbank_flow;
    if (o.overbank_max_dv_given == 1) v->overbank_max_dv = o.overbank_max_dv;
    v->overland_backwater = o.overland_backwater;
    v->gst_active = 1;
    v->head_bound = o.head_bound;
    v->bound_depth = o.bound_depth;
    v->bound_ts_given = o.bound_ts_given;
    copy_name(v->bound_ts, o.bound_ts);
    v->k_river = o.k_river;
    v->m_river = o.m_river;
    v->m_lake_given = o.m_lake_option;
    v->m_lake = o.m_lake;
    v->write_chan_hotstart = (o.explic_backwater || o.write_chan_hotstart) ? 1 : 0;
    v->read_chan_hotstart = (o.explic_hotstart || o.read_chan_hotstart) ? 1 : 0;
    v->stream_loss = o.stream_loss;
    copy_name(v->stream_cell_file, o.stream_cell_file);
    v->first_order_chan_q = o.first_order_chan_q;
    v->chan_decay_coef_per_day = o.chan_decay_coef;
    v->chan_disp_coef = o.chan_disp_coef;
    v->init_chan_conc = o.init_chan_conc;
    v->out_con_location = o.out_con_location;
    v->out_mass_location = o.out_mass_location;
    v->chan_con_trans = o.chan_con_trans;
    if (v->chan_con_trans == 1) v->con_trans = 1;
}

// Group G: infiltration method flags, exclusive by construction.
void copy_infiltration_method(main_var_struct* v) {
    v->green_ampt = 0;
    v->inf_redist = 0;
    v->inf_richards = 0;
    v->inf_layered_soil = 0;
    switch (v->job.infil_method) {
    case 1:
        v->green_ampt = 1;
        break;
    case 2:
        v->inf_redist = 1;
        v->sm_accounting = 1;
        break;
    case 3:
        v->inf_layered_soil = 1;
        v->sm_accounting = 1;
        break;
    case 4:
        v->inf_richards = 1;
        break;
    default:
        break;
    }
    // With a mapping table the initial moisture may come from the table.
    v->moisture = v->mapping_table ? 1 : v->options.moisture;
    v->moisture_uniform = 0;
}

// Group H: Richards solver and groundwater.
void copy_groundwater(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->richards_iter_max = o.richards_iter_max;
    v->richards_weight = o.richards_weight;
    v->richards_k_option = o.richards_k_option;
    v->richards_c_option = o.richards_c_option;
    v->richards_dtheta_max = o.richards_dtheta_max;
    v->richards_upper_option = o.richards_upper_option;
    v->water_table = o.water_table;
    if (!v->water_table) return;
    v->gw_assign_theta = o.gw_assign_theta;
    copy_name(v->water_table_file, o.water_table_file);
    v->gw_simulation = o.gw_simulation;
    if (!v->gw_simulation) return;
    // Stream-aquifer exchange always goes with simulated groundwater.
    v->stream_loss = 1;
    v->gw_lsor_dir = o.gw_lsor_dir;
    v->gw_timestep = o.gw_timestep;
    v->gw_lsor_con = o.gw_lsor_con;
    v->single_unsat_sat = o.single_unsat_sat;
    v->gw_leakage_rate = o.gw_leakage_rate;
    v->gw_relax_coeff = o.gw_relax_coeff;
    v->aquifer_delta_z = o.aquifer_delta_z;
    v->gw_porosity_map = o.gw_porosity_map;
    copy_name(v->gw_porosity_map_file, o.gw_porosity_map_file);
    v->gw_unif_porosity_given = o.gw_unif_porosity_given;
    v->gw_unif_porosity = o.gw_unif_porosity;
    v->gw_hycond_map = o.gw_hycond_map;
    copy_name(v->gw_hycond_map_file, o.gw_hycond_map_file);
    v->gw_unif_hycond_given = o.gw_unif_hycond_given;
    v->gw_unif_hycond = o.gw_unif_hycond;
    copy_name(v->gw_fluxboundtable_file, o.gw_fluxboundtable_file);
    copy_name(v->gw_boundfile, o.gw_boundfile);
    copy_name(v->gw_output_file, o.gw_output_file);
    copy_name(v->gw_well_level_file, o.gw_well_level_file);
    copy_name(v->out_well_location_file, o.out_well_location_file);
    copy_name(v->aquifer_bottom_file, o.aquifer_bottom_file);
    v->gw_well_level = o.gw_well_level;
    v->gw_output = o.gw_output;
}

// Groups I, J and K: conceptual soil models, infiltration parameter maps, area reduction.
void copy_soil_models(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->sacramento = o.sacramento;
    if (v->sacramento) {
        v->topo_index = o.topo_index;
        copy_name(v->sacramento_file, o.sacramento_file);
    }
    v->conceptual_gw = o.conceptual_gw;
    if (v->conceptual_gw == 1) {
        v->topo_index_cgs = o.topo_index_cgs;
        copy_name(v->conceptual_gw_file, o.conceptual_gw_file);
    }
    // The table's G&A Infiltration section gives all five maps where they can be used.
    const int table = (v->green_ampt == 0 && v->inf_redist == 0 && v->long_term == 0)
                          ? 0
                          : v->mtable_flags.ga_infiltration;
    v->conductivity = o.conductivity || table;
    v->capillary = o.capillary || table;
    v->porosity = o.porosity || table;
    v->pore_index = o.pore_index || table;
    v->residual_sat = o.residual_sat || table;
    v->area_reduction = o.area_reduction;
}

// Group L: precipitation mode and, for uniform rain, the start of the run.
void copy_precipitation(main_var_struct* v) {
    const dunvelprecip& p = v->precip;
    v->precip_unif = 0;
    v->rain_thiessen = 0;
    v->rain_inv_distance = 0;
    v->precip_radar = 0;
    v->precip_gages = 0;
    v->precip_rates = 0;
    v->precip_file_given = 0;
    if (p.mode == 0) {
        v->precip_unif = 1;
        v->rain_intensity = p.rain_intensity;
        v->rain_duration = static_cast<double>(p.rain_duration);
        set_calendar_from_start_cards(v);
        v->event_year = v->year;
        v->event_month = v->month;
        v->event_day = v->day;
        v->event_hour = v->hour;
        v->event_minute = v->minute;
        v->raining = 1;
        v->now = greg_2_jul(v->year, v->month, v->day, v->hour, v->minute, 0.0);
        v->start_time = v->now;
        v->event_start_time = v->now;
        v->event_start_julian[1] = v->now;
    } else if (p.mode == 1) {
        v->precip_file_given = 1;
        v->raining = 0;
        if (p.distribution == 1)
            v->rain_thiessen = 1;
        else if (p.distribution == 0)
            v->rain_inv_distance = 1;
    }
    v->radar_mm = v->options.radar_mm;
}

// Group M: land-management coupling; every exchange path lies under "exchange/".
void copy_coupling(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->tpx_run = o.tpx;
    v->bruk_exchange = o.bruk;
    v->tpx_event_num = o.tpx_event_num;
    v->tpx_event_num_given = o.tpx_event_num_given;
    v->bruk_first = o.bruk_first;
    v->moist_to_bruk = o.moist_to_bruk;
    v->ksat_to_bruk = o.ksat_to_bruk;
    v->rough_to_bruk = o.rough_to_bruk;
    v->poros_to_bruk = o.poros_to_bruk;
    v->moist_from_bruk = o.moist_from_bruk;
    v->ksat_from_bruk = o.ksat_from_bruk;
    v->rough_from_bruk = o.rough_from_bruk;
    const std::string folder = "exchange/";
    v->bruk_share_file = folder + o.bruk_file;
    v->moist_to_bruk_file = folder + o.moist_to_bruk_file;
    v->ksat_to_bruk_file = folder + o.ksat_to_bruk_file;
    v->rough_to_bruk_file = folder + o.rough_to_bruk_file;
    v->poros_to_bruk_file = folder + o.poros_to_bruk_file;
    v->moist_from_bruk_file = folder + o.moist_from_bruk_file;
    v->ksat_from_bruk_file = folder + o.ksat_from_bruk_file;
    v->rough_from_bruk_file = folder + o.rough_from_bruk_file;
}

// Group N: output map format.
void copy_map_format(main_var_struct* v) {
    v->qrz_maps = 0;
    v->qrz_binary_maps = 0;
    v->map_type = 0;
    switch (v->job.map_type) {
    case 0:
        v->map_type = 1;
        break;
    case 1:
        v->qrz_maps = 1;
        break;
    case 2:
        v->qrz_maps = 1;
        v->qrz_binary_maps = 1;
        break;
    default:
        break;
    }
}

// Group O: output switches and location-list flags.
void copy_output_switches(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->depth = o.depth;
    v->include_channel_depth = o.include_channel_depth;
    v->dis_rain = o.dis_rain;
    v->gw_recharge_cum = o.gw_recharge_cum;
    v->gw_recharge_inc = o.gw_recharge_inc;
    v->inf_depth = o.inf_depth;
    v->surf_moist = o.surf_moist;
    v->chan_depth_report = o.chan_depth;
    v->discharge = o.discharge;
    v->chan_discharge = o.chan_discharge;
    v->chan_sed_flux = o.chan_sed_flux;
    // Infiltration rates exist only with an infiltration method.
    v->rate_of_infil = (v->job.infil_method != 0) ? o.rate_of_infil : 0;
    v->in_hyd_location = o.in_hyd_location;
    v->in_gwflux_location = o.in_gwflux_location;
    v->in_celldepdis_location = o.in_celldepdis_location;
    v->out_dep_location = o.out_dep_location;
    v->in_theta_location = o.in_theta_location;
    v->ov_con_map = o.ov_con_map;
    v->ov_point_source = o.ov_point_source;
    v->sig_outlet_hydro = o.sig_outlet_hydro;
    v->lake_output = o.lake_output;
    v->gw_flux_boundtable = v->job.gw_flux_boundtable;
    v->runoff_mmph = o.runoff_mmph;
    v->rainfall_mmph = o.rainfall_mmph;
    v->qrz_hydro = o.qrz_hydro;
}

// Group P: file names, given or not.
void copy_file_names(main_var_struct* v) {
    dunveloptions& o = v->options;
    copy_name(v->elevation_file, o.elevation_file);
    copy_name(v->watershed_mask_file, o.watershed_mask_file);
    copy_name(v->permafrost_gipl_file, o.gipl_file);
    copy_name(v->out_gipl_temp_file, o.out_gipl_temp_file);
    copy_name(v->moisture_file, o.moisture_file);
    copy_name(v->conductivity_file, o.conductivity_file);
    copy_name(v->capillary_file, o.capillary_file);
    copy_name(v->porosity_file, o.porosity_file);
    copy_name(v->pore_index_file, o.pore_index_file);
    copy_name(v->residual_sat_file, o.residual_sat_file);
    copy_name(v->roughness_file, o.roughness_file);
    copy_name(v->precip_file, v->precip.precip_file);
    copy_name(v->links_file, o.links_file);
    const std::string in_base = o.chan_hotstart_in_file;
    v->read_chan_hotstart_depth_file = in_base + ".dht";
    v->read_chan_hotstart_discharge_file = in_base + ".qht";
    const std::string out_base = o.chan_hotstart_out_file;
    v->write_chan_hotstart_discharge_file = out_base + ".qht";
    v->write_chan_hotstart_depth_file = out_base + ".dht";
    copy_name(v->channel_input_file, o.channel_input);
    copy_name(v->summary_file, o.summary_file);
    copy_name(v->outlet_hydro_file, o.outlet_hydro_file);
    copy_name(v->runoff_mmph_file, o.runoff_mmph_file);
    copy_name(v->rainfall_mmph_file, o.rainfall_mmph_file);
    copy_name(v->sig_outlet_hydro_file, o.sig_outlet_hydro_file);
    copy_name(v->lake_output_file, o.lake_output_file);
    copy_name(v->qrz_hydro_file, o.qrz_hydro_file);
    copy_name(v->storage_capacity_file, o.storage_capacity_file);
    copy_name(v->interception_coeff_file, o.interception_coeff_file);
    copy_name(v->reten_depth_file, o.reten_depth_file);
    copy_name(v->out_hyd_location_file, o.out_hyd_location_file);
    copy_name(v->out_gwflux_location_file, o.out_gwflux_location_file);
    copy_name(v->out_celldepdis_location_file, o.out_celldepdis_location_file);
    copy_name(v->out_dep_location_file, o.out_dep_location_file);
    copy_name(v->chan_point_input_file, o.chan_point_input_file);
    copy_name(v->out_con_location_file, o.out_con_location_file);
    copy_name(v->out_mass_location_file, o.out_mass_location_file);
    copy_name(v->in_theta_location_file, o.in_theta_location_file);
    copy_name(v->out_theta_location_file, o.out_theta_location_file);
    copy_name(v->contam_map_file, o.contam_map_file);
    copy_name(v->in_hyd_location_file, o.in_hyd_location_file);
    copy_name(v->in_gwflux_location_file, o.in_gwflux_location_file);
    copy_name(v->in_celldepdis_location_file, o.in_celldepdis_location_file);
    copy_name(v->albedo_file, o.albedo_file);
    copy_name(v->vheight_file, o.vheight_file);
    copy_name(v->tcoeff_file, o.tcoeff_file);
    copy_name(v->canopy_file, o.canopy_file);
    copy_name(v->wilting_point_file, o.wilting_point_file);
    copy_name(v->soil_type_map_file, o.soil_type_map_file);
    copy_name(v->soil_layer_input_file, o.soil_layer_input_file);
}

// Group Q: plot window and the daily-output switch.
void copy_plot_window(main_var_struct* v) {
    dunveloptions& o = v->options;
    v->xwindows = o.xwindows;
    v->xdepth = o.xdepth;
    v->xrain = o.xrain;
    v->xinfdep = o.xinfdep;
    v->xsurf = o.xsurf;
    v->x_freq = o.x_freq;
    v->xchan = o.xchan;
    v->xwin_width = o.xwin_width;
    v->xwin_height = o.xwin_height;
    v->xbig = o.xbig;
    v->daily_output.on = o.daily_output;
}

} // namespace

void main_copy_options(main_var_struct* v) {
    if (v->job.read_failed) {
        errptr.code = ERR_PROJECT_NOT_FOUND;
        errptr.stop = 1;
        return;
    }
    copy_early(v);
    if (v->job.map_type == 4) {
        errptr.code = ERR_TALF_NOT_BUILT;
        errptr.stop = 1;
        return;
    }
    copy_mapping_tables(v);
    copy_overland(v);
    v->long_term = v->options.long_term;
    if (v->long_term) copy_long_term(v);
    copy_general(v);
    copy_channels(v);
    copy_infiltration_method(v);
    copy_groundwater(v);
    copy_soil_models(v);
    copy_precipitation(v);
    copy_coupling(v);
    copy_map_format(v);
    copy_output_switches(v);
    copy_file_names(v);
    copy_plot_window(v);

    v->uniform_moisture = 0.15;
    v->retention = v->options.retention_given ? v->options.retention : 0.0;
    v->baseflow = 0.0;
    v->super_quiet = v->options.super_quiet;
    if (v->super_quiet == 0 && mpidata.GetMyId() == 0 && v->toolbox_mode != 1)
        std::printf(input_msg::kFinishedProject);
}

void main_readprj(char* project_file, main_var_struct* v) {
    if (v->optimize == 0 && mpidata.GetMyId() == 0 && v->super_quiet != 1 && v->toolbox_mode != 1)
        std::printf(input_msg::kReadingProject, project_file);
    dqReadDUNVELProject(project_file, v->options, v->job, v->precip, v->toolbox_mode);
    main_copy_options(v);
}
