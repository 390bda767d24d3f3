// Option records of the project file: `dunveloptions` (almost every card),
// `dunveljobcontrolrecord` (grid, times, outlet, output frequencies, method codes) and
// `dunvelprecip` (rainfall input). Members `options`, `job` and `precip` of the run
// state; the card reader fills them and the project reader copies them into the run state.
#pragma once

#include "framework/gfile.h"
#include "input/q8_options.h"
#include "input/xy_input.h"
#include "input/xy_output_options.h"

struct nutr_options;
struct KVLNutrientProperties;

// Field names follow the cards: card X sets the int flag `x`, its file or series name
// `x_file` (cards whose own name ends in FILE keep the card's name for the text and add
// `_given` to the flag), and a number `x` with the presence flag `x_given`. Kept
// exceptions: `channel_input`, `vol_sed_susp`, `max_sed_flux` and `net_sed_volume` are
// names; `init_elev_head` is the flag and `init_elev_head_value` the number;
// `gipl_timestep` is the number and `gipl_timestep_flag` the flag. Text fields hold names
// of at most 2,055 characters (`bound_ts` at most 151), empty when the card was not given.
class dunveloptions {
  public:
    dunveloptions() = default;
    // Deletes the nutrient settings and the nutrient property record.
    ~dunveloptions();
    dunveloptions(const dunveloptions&) = delete;
    dunveloptions& operator=(const dunveloptions&) = delete;
    char watershed_mask_file[2056] = {};
    char mapping_table_file[2056] = {};
    int mapping_table = 0;
    char materials_file[2056] = {};
    char elevation_file[2056] = {};
    char overland_lake_map_file[2056] = {};
    char overland_lake_file[2056] = {};
    int overland_lake_map = 0;
    char storm_sewer_file[2056] = {};
    char grid_pipe_file[2056] = {};
    int storm_sewer = 0;
    int storm_drain = 0;
    char storm_drain_file[2056] = {};
    char drain_grid_pipe_file[2056] = {};
    char drain_output_file[2056] = {};
    int drain_output = 0;
    int superlink_c_opt = 0;
    int high_head_release = 0;
    int superlink_drainmod = 0;
    char lake_output_file[2056] = {};
    int lake_output = 0;
    char dike_map_file[2056] = {};
    char lowspot_file[2056] = {};
    char stream_cell_file[2056] = {};
    int initial_depth = 0;
    char initial_depth_file[2056] = {};
    char sacramento_file[2056] = {};
    int sacramento = 0;
    int topo_index = 0;
    char conceptual_gw_file[2056] = {};
    int conceptual_gw = 0;
    int topo_index_cgs = 0;
    int long_term = 0;
    int strict_julian_date = 0;
    int overbank_flow = 0;
    int overbank_max_dv_given = 0;
    double overbank_max_dv = 0.0;
    int overland_backwater = 0;
    int chan_explic_option = 0;
    int dike_map = 0;
    int lowspot_file_given = 0;
    int head_bound = 0;
    double bound_depth = 0.0;
    int bound_ts_given = 0;
    char bound_ts[152] = {};
    double max_courant_number = 0.04;
    int explic_backwater = 0;
    int explic_hotstart = 0;
    int write_chan_hotstart = 0;
    int hotstart_is_depth = 0;
    char chan_hotstart_out_file[2056] = {};
    char chan_hotstart_in_file[2056] = {};
    int read_chan_hotstart = 0;
    int stream_loss = 0;
    double k_river = 0.0;
    double m_river = 1.0;
    double first_order_chan_q = 0.0;
    double event_min_q = 0.0;
    double manning_n = 0.0;
    double soil_moist_depth = 0.0;
    double top_layer_depth = 0.0;
    double mixing_layer_depth = 0.0;
    char hmet_file[2056] = {};
    char hmet_orog_gages_file[2056] = {};
    int hmet_surfaways = 0;
    int hmet_samson = 0;
    int hmet_qta = 0;
    int hmet_ascii = 0;
    int roughness = 0;
    int ovr_flow_block = 0;
    int ov_bmp = 0;
    int manning_n_given = 0;
    int radar_mm = 0;
    int snow_roughness_given = 0;
    double snow_roughness = 0.0;
    int snow_darcy_given = 0;
    double snow_darcy = 0.0;
    int snow_reynolds_given = 0;
    double snow_reynolds = 0.0;
    char roughness_file[2056] = {};
    char soil_layer_input_file[2056] = {};
    char soil_type_map_file[2056] = {};
    int route_lat_snow = 0;
    int orogvar_hmet = 0;
    int hmet_orog_gages = 0;
    int hmet_elev_gage_given = 0;
    int hmet_lapse_rate_given = 0;
    double hmet_elev_gage = 0.0;
    double hmet_xcoord_gage = 0.0;
    double hmet_ycoord_gage = 0.0;
    double hmet_lapse_rate = 0.0;
    int yes_dalr_flag_given = 0;
    double yes_dalr_flag = 0.0;
    int veg_trans_min_given = 0;
    double veg_trans_min = 0.0;
    int soil_erosion_given = 0;
    int adjust_channel_bed = 0;
    char soil_erodability_file[2056] = {};
    char crop_management_file[2056] = {};
    char conservation_practice_file[2056] = {};
    char sand_map_file[2056] = {};
    char silt_map_file[2056] = {};
    int in_sed_loc = 0;
    int outlet_sed_tss = 0;
    int out_tss_loc = 0;
    char in_sed_loc_file[2056] = {};
    char vol_sed_susp[2056] = {};
    char max_sed_flux[2056] = {};
    char net_sed_volume[2056] = {};
    char outlet_sed_flux_file[2056] = {};
    char outlet_sed_tss_file[2056] = {};
    char out_tss_loc_file[2056] = {};
    char out_sed_loc_file[2056] = {};
    int net_sed_volume_given = 0;
    int max_sed_flux_given = 0;
    int vol_sed_susp_given = 0;
    int adjust_elev = 0;
    char adjust_elev_file[2056] = {};
    double sand_size = 0.0;
    double silt_size = 0.0;
    double clay_size = 0.0;
    double water_temp = 0.0;
    double sed_porosity = 0.0;
    int soil_erosion = 0;
    double richards_weight = 0.0;
    double richards_dtheta_max = 0.0;
    int richards_k_option = 0;
    int richards_c_option = 0;
    int richards_iter_max = 0;
    int overtype = 0;
    char water_table_file[2056] = {};
    char aquifer_bottom_file[2056] = {};
    double aquifer_delta_z = 0.0;
    int water_table = 0;
    int richards_upper_option = 0;
    int seasonal_rs = 0;
    int seasonal_rs_spring = 0;
    int seasonal_rs_fall = 0;
    int seasonal_rs_summer_start = 0;
    int seasonal_rs_summer_end = 0;
    int conductivity = 0;
    char conductivity_file[2056] = {};
    int contam_map = 0;
    char contam_map_file[2056] = {};
    int capillary = 0;
    char capillary_file[2056] = {};
    int porosity = 0;
    char porosity_file[2056] = {};
    int moisture = 0;
    char moisture_file[2056] = {};
    int pore_index = 0;
    char pore_index_file[2056] = {};
    int albedo = 0;
    char albedo_file[2056] = {};
    int vheight = 0;
    char vheight_file[2056] = {};
    int tcoeff = 0;
    char tcoeff_file[2056] = {};
    int canopy = 0;
    char canopy_file[2056] = {};
    int wilting_point = 0;
    char wilting_point_file[2056] = {};
    int et_calc_penman = 0;
    int et_calc_deardorff = 0;
    int residual_sat = 0;
    char residual_sat_file[2056] = {};
    int retention_given = 0;
    double retention = 0.0;
    int reten_depth = 0;
    char reten_depth_file[2056] = {};
    int area_reduction = 0;
    char area_reduction_file[2056] = {};
    int unif_area_reduction_given = 0;
    double unif_area_reduction = 0.0;
    char channel_input[2056] = {};
    char optimize_file[2056] = {};
    int optimize = 0;
    int optimize_sed = 0;
    char section_table_file[2056] = {};
    char links_file[2056] = {};
    char nodes_file[2056] = {};
    char dis_profile_file[2056] = {};
    char wat_surf_profile_file[2056] = {};
    char dis_profile_out_file[2056] = {};
    char wat_surf_profile_out_file[2056] = {};
    char summary_file[2056] = {};
    char rainfall_mmph_file[2056] = {};
    int rainfall_mmph = 0;
    int suppress_printing = 0;
    char in_hyd_location_file[2056] = {};
    char in_gwflux_location_file[2056] = {};
    char in_celldepdis_location_file[2056] = {};
    char superlink_node_location_file[2056] = {};
    char superlink_junc_location_file[2056] = {};
    char superlink_junc_flow_file[2056] = {};
    char superlink_node_flow_file[2056] = {};
    char in_theta_location_file[2056] = {};
    char out_dep_location_file[2056] = {};
    int in_hyd_location = 0;
    int in_gwflux_location = 0;
    int in_celldepdis_location = 0;
    int out_dep_location = 0;
    int in_theta_location = 0;
    int no_cont_inf_redist = 0;
    int superlink_junc_location = 0;
    int superlink_node_location = 0;
    int superlink_junc_flow = 0;
    int superlink_node_flow = 0;
    char out_con_location_file[2056] = {};
    int out_con_location = 0;
    int out_mass_location = 0;
    char out_mass_location_file[2056] = {};
    int chan_con_trans = 0;
    char chan_point_input_file[2056] = {};
    double chan_decay_coef = 0.0;
    double chan_disp_coef = 0.0;
    double init_chan_conc = 0.0;
    int ov_con_trans = 0;
    int all_contam_output = 0;
    int soil_con_trans = 0;
    int soil_static_conc = 0;
    int soil_noflux = 0;
    int sediment_contam = 0;
    char ov_point_source_file[2056] = {};
    int ov_con_map = 0;
    char ov_con_map_file[2056] = {};
    int ov_point_source = 0;
    double ov_decay_coef = 0.0;
    double ov_disp_coef = 0.0;
    double ov_mass_load = 0.0;
    double ov_uptake_rate = 0.0;
    double kinetics_timestep_factor = 0.0;
    double soil_kinetics_timestep_factor = 0.0;
    int gw_simulation = 0;
    int gw_assign_theta = 0;
    int gw_lsor_dir = 0;
    double gw_timestep = 0.0;
    double gw_lsor_con = 0.0;
    double single_unsat_sat = 0.0;
    double gw_leakage_rate = 0.0;
    double gw_relax_coeff = 0.0;
    char gw_fluxboundtable_file[2056] = {};
    char gw_boundfile[2056] = {};
    char gw_output_file[2056] = {};
    int gw_output = 0;
    int gw_boundfile_given = 0;
    double gw_unif_porosity = 0.0;
    int gw_unif_porosity_given = 0;
    int gw_porosity_map = 0;
    char gw_porosity_map_file[2056] = {};
    double gw_unif_hycond = 0.0;
    int gw_unif_hycond_given = 0;
    int gw_hycond_map = 0;
    char gw_hycond_map_file[2056] = {};
    int gw_well_level = 0;
    char gw_well_level_file[2056] = {};
    char out_well_location_file[2056] = {};
    int tpx = 0;
    int bruk = 0;
    int tpx_event_num = 0;
    int tpx_event_num_given = 0;
    char bruk_file[2056] = {};
    int bruk_first = 0;
    int moist_to_bruk = 0;
    int ksat_to_bruk = 0;
    int rough_to_bruk = 0;
    int poros_to_bruk = 0;
    int erosivity_to_bruk = 0;
    int crop_fact_to_bruk = 0;
    int net_erosion_to_bruk = 0;
    char moist_to_bruk_file[2056] = {};
    char ksat_to_bruk_file[2056] = {};
    char rough_to_bruk_file[2056] = {};
    char poros_to_bruk_file[2056] = {};
    char erosivity_to_bruk_file[2056] = {};
    char crop_fact_to_bruk_file[2056] = {};
    char net_erosion_to_bruk_file[2056] = {};
    int moist_from_bruk = 0;
    int ksat_from_bruk = 0;
    int rough_from_bruk = 0;
    int erosivity_from_bruk = 0;
    int crop_fact_from_bruk = 0;
    int et_demand_from_bruk = 0;
    char moist_from_bruk_file[2056] = {};
    char ksat_from_bruk_file[2056] = {};
    char rough_from_bruk_file[2056] = {};
    char erosivity_from_bruk_file[2056] = {};
    char crop_fact_from_bruk_file[2056] = {};
    char et_demand_from_bruk_file[2056] = {};
    int flush_buffer_given = 0;
    int flush_buffer = 0;
    int pause = 0;
    int m_lake_option = 0;
    double m_lake = 0.0;
    int flood_grid = 0;
    char flood_grid_file[2056] = {};
    int flood_stream = 0;
    char flood_stream_file[2056] = {};
    int ov_boundary = 0;
    int xy_ov_input = 0;
    int xy_ov_stage_input = 0;
    int use_wells = 0;
    int lake_pump = 0;
    char lake_pump_file[2056] = {};
    char talf_file[2056] = {};
    char talf_base_grid_file[2056] = {};
    char talf_base_stream_file[2056] = {};
    char talf_datasetgroup_file[2056] = {};
    int talf_compression = 0;
    int stream_info = 0;
    int nutrients = 0;
    // settings of the NUTRIENTS card and the nutrient cards after it; owned here, null when
    // NUTRIENTS was not given
    nutr_options* nutr = nullptr;
    int ov_init_depth = 0;
    char ov_init_depth_file[2056] = {};
    int read_sm_hotstart = 0;
    char read_sm_hotstart_file[2056] = {};
    int ov_pump = 0;
    char ov_pump_file[2056] = {};
    double init_elev_head_value = 0.0;
    int init_elev_head = 0;
    gFILE spare_fp; // a file wrapper that no operation opens
    int super_quiet = 0;
    q8_options q8; // the Q8 flux options
    int calib_comp_data = 0;
    char calib_obs_data_file[2056] = {};
    int calib_obj_func = 0;
    int pipe_head = 0;
    int pipe_tile = 0;
    int pipe_flow = 0;
    char pipe_head_file[2056] = {};
    char pipe_tile_file[2056] = {};
    char pipe_flow_file[2056] = {};
    int st_mapping_table = 0;
    char st_mapping_table_file[2056] = {};
    int analyzers = 0;
    char analyzers_file[2056] = {};
    char project_folder[2056] = {};
    double chan_ph = 0.0;
    int total_ov_n = 0;
    int total_ov_p = 0;
    int total_chan_n = 0;
    int total_chan_kn = 0;
    int total_chan_p = 0;
    char total_ov_n_file[2056] = {};
    char total_ov_p_file[2056] = {};
    char total_chan_n_file[2056] = {};
    char total_chan_kn_file[2056] = {};
    char total_chan_p_file[2056] = {};
    int soils_kvl_p = 0;
    int soils_kvl_n = 0;
    int soils_kvl_c = 0;
    // Km/Koc record made by the first nutrient property card; owned here
    KVLNutrientProperties* kvl_nutrient_properties = nullptr;
    char sourcefile_file[2056] = {};
    int sourcefile = 0;
    int xy_output_given = 0;
    xy_output_options xy_out; // the XY boundary output options
    ::xy_input xy_input;      // the XY boundary input object
};

// Grid, times, outlet, output frequencies and the method codes.
struct dunveljobcontrolrecord {
    int units = 0;         // units flag (UNITS)
    int rows = 0;          // grid rows (ROWS)
    int cols = 0;          // grid columns (COLS)
    double gridsize = 0.0; // cell size, m (GRIDSIZE)
    int tot_time = 0;      // simulation duration, min (TOT_TIME)
    double timestep = 0.0; // base time step, s (TIMESTEP)
    int start_day = 0;     // start date (START_DATE year month day)
    int start_month = 0;
    int start_year = 0;
    int start_hour = 0; // start time (START_TIME)
    int start_minute = 0;
    int outrow = 0; // outlet cell (OUTROW, OUTCOL)
    int outcol = 0;
    double latitude = 0.0;  // LATITUDE, degrees north
    double longitude = 0.0; // LONGITUDE, degrees east
    int latitude_given = 0;
    int longitude_given = 0;
    double gmt = 0.0;       // time-zone offset from GMT, h (GMT)
    int gmt_given = 0;
    int qout_cfs = 0;      // report discharge in ft3/s (QOUT_CFS)
    int quiet = 0;         // QUIET
    double outslope = 0.0; // outlet slope (OUTSLOPE)
    double hyd_freq = 0.0; // hydrograph output interval, min (HYD_FREQ)
    int map_freq = 0;      // map output interval, min (MAP_FREQ)
    int map_type = 0;      // output map format code (MAP_TYPE)
    int read_failed = 0;   // 1 when the project file could not be opened
    // 0 none, 1 GREEN_AMPT, 2 INF_REDIST, 3 INF_LAYERED_SOIL, 4 INF_RICHARDS
    int infil_method = 0;
    // 0 none, 1 CHAN_PREISS, 2 CHAN_DRAIN, 3 CHAN_EXPLIC/DIFFUSIVE_WAVE, 4 CHAN_MESH,
    // 5 CHAN_BACKWATER
    int chan_method = 0;
    int end_day = 0; // end of the run (END_TIME year month day hour minute)
    int end_month = 0;
    int end_year = 0;
    int end_hour = 0;
    int end_minute = 0;
    double st_time_step = 0.0;  // storm-sewer time step, s (ST_TIME_STEP)
    int gw_flux_boundtable = 0; // a groundwater flux boundary table was given
};

// Rainfall input.
struct dunvelprecip {
    int mode = 0;                // 0 uniform storm (PRECIP_UNIF), 1 gage file (PRECIP_FILE)
    int distribution = 0;        // 0 inverse distance, 1 Thiessen polygons
    double rain_intensity = 0.0; // uniform storm intensity, mm/h (RAIN_INTENSITY)
    int rain_duration = 0;       // uniform storm duration, min (RAIN_DURATION)
    char precip_file[2056] = {}; // rain-gage event file (PRECIP_FILE)
};
