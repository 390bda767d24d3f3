// The state the project reader owns: what it derives from the cards at start-up (the switches,
// methods and names that are more than a plain copy of an option), the files it opens for the
// processes and the readers that read them, the mapping-table flags, the location lists it reads
// and the rain-file and card settings the rain and weather steps read. It is the lowest process
// state, so every folder above input may read it; input writes it at start-up and a process
// that changes one of these values later writes it here. The run-state record holds it as
// `var->input`; only the code that reads it includes this header.
#pragma once

#include <string>

#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "input/mapping_flags.h"
#include "input/sed_flags.h"

struct q8_options;

struct input_state {
    gFILE elevation_fp;               // file of card ELEVATION, opened "r"
    gFILE watershed_mask_fp;          // file of card WATERSHED_MASK, opened "r"
    gFILE moisture_fp;                // file of card MOISTURE, opened "r"
    gFILE in_hyd_location_fp;         // file of card IN_HYD_LOCATION, opened "r"
    gFILE in_gwflux_location_fp;      // file of card IN_GWFLUX_LOCATION, opened "r"
    gFILE in_celldepdis_location_fp;  // file of card IN_CELLDEPDIS_LOCATION, opened "r"
    gFILE superlink_node_location_fp; // file of card SUPERLINK_NODE_LOCATION, opened "r"
    gFILE superlink_junc_location_fp; // file of card SUPERLINK_JUNC_LOCATION, opened "r"
    // input sediment hydrograph-locations file, opened "r" by the sediment output set-up
    gFILE in_sed_hyd_location_fp;
    gFILE summary_fp;                 // file of card SUMMARY, opened "w"
    gFILE in_theta_location_fp;       // file of card IN_THETA_LOCATION, opened "r"
    // output sediment hydrograph file, opened "w" by the sediment output set-up
    gFILE out_sed_hyd_location_fp;
    // channel hot-start file written at the end of the run (explicit or mesh channel routing),
    // opened "w"
    gFILE chan_hotstart_out_fp;

    int map_type = 0;  // output map format (card MAP_TYPE; 1 = GRASS ASCII)
    int roughness = 0; // a spatial roughness map was given (card ROUGHNESS)
    int moisture = 0;  // an initial moisture map was given (card MOISTURE)
    // cleared by main_readprj and set by nothing else; tested by the infiltration reader and the
    // run report ("Uniform initial soil moisture.")
    int moisture_uniform = 0;
    int conductivity = 0; // a hydraulic-conductivity map was given (card CONDUCTIVITY)
    int capillary = 0;    // a capillary-head map was given (card CAPILLARY)
    int porosity = 0;     // a porosity map was given (card POROSITY)
    int pore_index = 0;   // a pore-distribution-index map was given (card PORE_INDEX)
    int residual_sat = 0; // a residual-saturation map was given (card RESIDUAL_SAT)
    // hydrometeorological file in Surface Airways format (card HMET_SURFAWAYS)
    int hmet_surfaways = 0;
    int hmet_samson = 0;     // hydrometeorological file in SAMSON format (card HMET_SAMSON)
    int hmet_qta = 0;        // hydrometeorological file in the QTA format (card HMET_QTA)
    int albedo = 0;          // an albedo map was given (card ALBEDO)
    int vheight = 0;         // a vegetation-height map was given (card VHEIGHT)
    int tcoeff = 0;          // a transmission-coefficient map was given (card TCOEFF)
    int canopy = 0;          // a canopy-resistance map was given (card CANOPY)
    int wilting_point = 0;   // a wilting-point map was given (card WILTING_POINT)
    int hmet_ascii = 0;      // hydrometeorological file in ASCII format (card HMET_ASCII)

    // uniform initial soil water content used when no moisture map is given (0.15, set by the
    // project reader
    double uniform_moisture = 0.0;
    // the mapping table holds wetland parameters (from the master-table flags); guards wetland
    // reading and routing
    int wetlands = 0;
    int inf_redist = 0; // infiltration with redistribution (infiltration type card INF_REDIST)
    int green_ampt = 0; // Green-Ampt infiltration (card GREEN_AMPT)
    // soil-moisture accounting on (set with redistribution or layered-soil infiltration)
    int sm_accounting = 0;
    // top soil-layer depth in cm = 100 x TOP_LAYER_DEPTH (m); default 40; replaced by
    // soil_moist_depth if below 1e-16 for contaminants
    double top_layer_depth = 40.0;
    // soil-moisture accounting depth in cm = 100 x SOIL_MOIST_DEPTH (m); default 40
    double soil_moist_depth = 40.0;
    int et_calc_penman = 0;    // Penman evapotranspiration (card ET_CALC_PENMAN)
    int et_calc_deardorff = 0; // Deardorff evapotranspiration (card ET_CALC_DEARDORFF)
    // minimum outlet discharge that keeps a long-term event going (card EVENT_MIN_Q; default 0.1,
    // below 1e-5 set to 0.05)
    double event_min_q = 0.0;
    // uniform retention depth (card RETENTION) when retention_given, else 0; divided by 1000 when
    // filling the per-cell retention depths
    double retention = 0.0;
    // change overland roughness under snow in long-term runs (card SNOW_ROUGHNESS)
    int snow_roughness = 0;
    double snow_darcy = -1.0; // snow Darcy parameter (card SNOW_DARCY; default -1.0)
    // overland routing scheme (card OVERTYPE): 1 explicit, 2 ADE (default), 3 ADE-PC
    int overtype = 2;

    int ov_con_trans = 0; // overland constituent transport on (card OV_CON_TRANS)
    // 1 when OV_CON_TRANS is 1 (set by main_readprj); tested by the overland contaminant reader
    int ov_contaminants = 0;
    int con_trans = 0; // 1 when overland or channel constituent transport is on
    // multiplier of the constituent time step for kinetics updates (card KINETICS_TIMESTEP_FACTOR;
    // default 1.0)
    double kinetics_timestep_factor = 1.0;
    // surface mixing-layer depth in cm = 100 x MIXING_LAYER_DEPTH (m); replaced by the top-layer
    // depth if below 1e-16
    double mixing_layer_depth = 40.0;

    // implicit channel routing selected (channel methods 2 CHAN_DRAIN and 5 CHAN_BACKWATER);
    // refused by consistency check 35
    int chan_implicit = 0;
    // explicit diffusive-wave channel routing (cards CHAN_EXPLIC or DIFFUSIVE_WAVE; channel method
    // 3)
    int chan_explic = 0;
    // APFA cross-sections flag; cleared by main_readprj, nothing sets it; printed by the run report
    int chan_apfa = 0;
    // trapezoidal cross-sections with Preissmann slots; cleared by main_readprj, set through a
    // pointer by the channel-input reader
    int chan_trap_slots = 0;
    // look-up table cross-sections with Preissmann slots; cleared by main_readprj, set through a
    // pointer by the channel-input reader
    int chan_table_slots = 0;
    int chan_drain = 0; // channel method 2 (card CHAN_DRAIN)
    // backwater channel initialisation flag; cleared by main_readprj and set by nothing
    int chan_backwater = 0;
    // look-up table data were read; cleared by main_readprj, set through a pointer by the channel-
    // input reader
    int chan_lookup_table = 0;
    int overbank_flow = 0;  // overbank flow exchange on (card OVERBANK_FLOW)
    int stream_loss = 0;    // stream-aquifer exchange (losing streams) on (card STREAM_LOSS)
    // number of hydrograph output locations (first integer of the hydrograph-location file)
    int num_hyd_locations = 0;
    fixed_array_1d<int> hlink;       // vector
    fixed_array_1d<int> hnode;       // vector
    fixed_array_1d<int> gwflink;     // vector
    fixed_array_1d<int> gwfnode;     // vector
    fixed_array_1d<int> celrowloc;   // vector
    fixed_array_1d<int> celcolloc;   // vector
    fixed_array_1d<int> gnumlocater; // vector
    fixed_array_1d<int> sjunc;       // vector
    fixed_array_1d<int> sl_link;     // vector
    fixed_array_1d<int> sl_node;     // vector
    // counts of the groundwater-exchange, cell depth and discharge, storm-sewer junction and
    // storm-sewer node output locations (first value of each location file)
    int num_gwflux_locations = 0;
    int num_celldepdis_locations = 0;
    int num_superlink_junc_locations = 0;
    int num_superlink_node_locations = 0;
    // baseflow added to event_min_q when deciding the end of a long-term event (set to 0 by the
    // project reader)
    double baseflow = 0.0;
    int gst_active = 0; // 1 when the grid-stream tables are built (explicit channel routing)
    int chan_mesh = 0;  // mesh channel routing (card CHAN_MESH; channel method 4)

    int chan_con_trans = 0; // channel constituent transport on (card CHAN_CON_TRANS)
    // uniform channel dispersion coefficient that seeds the per-node dispersion array (card
    // CHAN_DISP_COEF)
    double chan_disp_coef = 0.0;
    // initial dissolved concentration given to every channel node and lake (card INIT_CHAN_CONC)
    double init_chan_conc = 0.0;
    // first-order channel/lake decay coefficient per day; divided by 86400 into the per-second
    // decay arrays (card CHAN_DECAY_COEF)
    double chan_decay_coef_per_day = 0.0;

    // 1 when precipitation comes from a rain-gage file (precipitation mode 1, card PRECIP_FILE); 0
    // for uniform rain
    int precip_file_given = 0;
    // 1 when gage rainfall is distributed by inverse distance (card RAIN_INV_DISTANCE)
    int rain_inv_distance = 0;
    // 1 when gage rainfall is distributed by Thiessen polygons (card RAIN_THIESSEN)
    int rain_thiessen = 0;
    // rain-file period type RADAR: 0 none, 1 radar values per gage, 2 radar grid files (gage count
    // given as "files")
    int precip_radar = 0;
    int precip_gages = 0; // 1 when the current rain event gives GAGES depth cards
    // 1 when the current rain event gives RATES cards (the period count is then increased by one)
    int precip_rates = 0;
    // year of the start of the current rain event (or of the START_DATE of a uniform-rain run);
    // 1000 when no more rain data
    int event_year = 0;
    int event_month = 0;  // month of the start of the current rain event
    int event_day = 0;    // day of the start of the current rain event
    int event_hour = 0;   // hour of the start of the current rain event
    int event_minute = 0; // minute of the start of the current rain event
    // Julian start time of each rain event of the rain file, 1-based; zeroed by the constructor;
    // bounds the events to 1,999
    double event_start_julian[2000] = {};
    double rain_intensity = 0.0; // uniform rainfall intensity in mm/h (card RAIN_INTENSITY)
    // 1 when rain is uniform (precipitation mode 0, card PRECIP_UNIF): intensity and duration come
    // from the project file
    int precip_unif = 0;
    double rain_duration = 0.0; // uniform rainfall duration in minutes (card RAIN_DURATION)

    // sediment options sub-record: flags, erosion option, water temperature and viscosity, class
    // count, nine output file names and six output gFILEs
    ov_sed_flags sed_flags;
    int num_sed_locations = 0; // number of sedigraph output locations read from the IN_SED_LOC file
    fixed_array_1d<int> snode; // channel node of each sedigraph location
    fixed_array_1d<int> slink; // channel link of each sedigraph location
    // 1 when sediment is routed in channels: set by the consistency checks for SOIL_EROSION with
    // channel routing, kept only if the channel input file holds erodable trapezoidal links (link
    // type 30), else the run stops
    int chan_sed_routing = 0;
    int in_sed_loc = 0; // 1 when sedigraph output locations are read (card IN_SED_LOC)

    // 1 when meltwater is routed laterally over the overland (card ROUTE_LAT_SNOW)
    int route_lat_snow = 0;
    // 1 when hydrometeorological values vary with orography (cards OROGVAR_HMET and
    // HMET_OROG_GAGES)
    int orogvar_hmet = 0;
    // 1 when orographic hydrometeorological gages are read (card HMET_OROG_GAGES)
    int hmet_orog_gages = 0;
    int hmet_elev_gage = 0;  // 1 when card HMET_ELEV_GAGE is given
    int hmet_lapse_rate = 0; // 1 when card HMET_LAPSE_RATE is given

    // 1 when concentration series at locations are written (card OUT_CON_LOCATION)
    int out_con_location = 0;
    // 1 when mass series at locations are written (card OUT_MASS_LOCATION)
    int out_mass_location = 0;
    // 1 when maps are written into QRZ dataset files (MAP_TYPE non-zero); 0 for GRASS ASCII maps
    // per output time (MAP_TYPE 0)
    int qrz_maps = 0;
    // 1 when the QRZ map datasets are binary (MAP_TYPE 2): records of int 200, short 1 and the
    // double time instead of the text line "TS 1 %lf"
    int qrz_binary_maps = 0;

    // file name of card MAPPING_TABLE; read by every mapping-table reader
    char mapping_table_file[2056] = {};
    char st_mapping_table_file[2056] = {}; // file name of card ST_MAPPING_TABLE
    // TALF file from which input maps and tables would be read when talf_input is set; only the
    // constructor writes it (empty)
    char talf_input_file[2056] = {};
    // channel hot-start files: the base name of EXPLIC_HOTSTART / READ_CHAN_HOTSTART (read) or of
    // WRITE_CHAN_HOTSTART / EXPLIC_BACKWATER (written) followed by ".dht" (depths) or ".qht"
    // (discharges); held whole, however long the base name
    std::string read_chan_hotstart_depth_file;
    std::string read_chan_hotstart_discharge_file;
    std::string write_chan_hotstart_depth_file;
    std::string write_chan_hotstart_discharge_file;
    char out_well_location_file[2056] = {}; // file name of card OUT_WELL_LOCATION
    char soil_type_map_file[2056] = {};     // file name of card SOIL_TYPE_MAP
    char optimize_file[2056] = {};          // file name of card OPTIMIZE (optimization output)

    // 1 for infiltration method 3, multi-layer soil Green-Ampt (card INF_LAYERED_SOIL); with it
    // soil-moisture accounting is on
    int inf_layered_soil = 0;
    char in_sed_loc_file[2056] = {}; // file name of card IN_SED_LOC (sedigraph locations)
    // groundwater step in seconds as given on card GW_TIMESTEP (the time-step setup copies it into
    // gw_dt)
    double gw_timestep = 0.0;
    // 1 when soil moisture is assigned from the water table (card GW_ASSIGN_THETA)
    int gw_assign_theta = 0;
    int gw_simulation = 0; // 1 when saturated groundwater is simulated (card GW_SIMULATION)
    // 1 when the groundwater conductivity comes from a map (card GW_HYCOND_MAP)
    int gw_hycond_map = 0;
    // 1 when the groundwater porosity comes from a map (card GW_POROSITY_MAP)
    int gw_porosity_map = 0;
    // 1 when card GW_UNIF_POROSITY gives one porosity for the aquifer
    int gw_unif_porosity_given = 0;
    // 1 when card GW_UNIF_HYCOND gives one conductivity for the aquifer
    int gw_unif_hycond_given = 0;
    int gw_lsor_dir = 0; // LSOR direction option of the groundwater solver (card GW_LSOR_DIR)
    // relaxation coefficient of the groundwater solver, default 1.0 (card GW_RELAX_COEFF)
    double gw_relax_coeff = 1.0;
    double gw_unif_porosity = 0.0; // uniform aquifer porosity (card GW_UNIF_POROSITY)
    // leakage rate to the deep aquifer (card GW_LEAKAGE_RATE), used by infiltration and the
    // groundwater step
    double gw_leakage_rate = 0.0;
    // convergence criterion of the groundwater LSOR solver, card default 1e-5 (card GW_LSOR_CON)
    double gw_lsor_con = 1e-5;
    // unsaturated/saturated coupling value, card default 0.75 (card SINGLE_UNSAT_SAT), read by the
    // infiltration setup
    double single_unsat_sat = 0.0;
    double gw_unif_hycond = 0.0; // uniform aquifer conductivity (card GW_UNIF_HYCOND)
    int gw_well_level = 0;       // 1 when well water levels are written (card GW_WELL_LEVEL)
    int gw_output = 0;           // 1 when groundwater head maps are written (card GW_OUTPUT)
    // 1 when a channel hot-start file is written (cards EXPLIC_BACKWATER, WRITE_CHAN_HOTSTART)
    int write_chan_hotstart = 0;
    // 1 when a channel hot-start file is read (cards EXPLIC_HOTSTART, READ_CHAN_HOTSTART)
    int read_chan_hotstart = 0;
    char gw_hycond_map_file[2056] = {}; // file name of card GW_HYCOND_MAP
    // file name of card GW_BOUNDFILE
    char gw_boundfile[2056] = {};
    // file name of cards GW_FLUXBOUNDTABLE / GW_FLUX_BOUNDTABLE
    char gw_fluxboundtable_file[2056] = {};
    char gw_porosity_map_file[2056] = {}; // file name of card GW_POROSITY_MAP
    char gw_well_level_file[2056] = {};   // file name of card GW_WELL_LEVEL (well level output)
    gFILE gw_well_level_fp;               // well level output (card GW_WELL_LEVEL)
    char gw_output_file[2056] = {}; // file name of card GW_OUTPUT; maps "%sgw_head.%s"
    // output file "maskmap" holding the numbered watershed mask, written once by
    // read_watershed_mask
    gFILE maskmap_fp;
    int inf_richards = 0; // 1 for infiltration method 4, Richards equation (card INF_RICHARDS)
    // aquifer vertical cell size, card default -999.9 (card AQUIFER_DELTA_Z); passed to the soil
    // table readers and the groundwater step
    double aquifer_delta_z = 0.0;
    // count returned by the soil table reader (read_soil_table or ReadRichardsData)
    int richards_node_count = 0;
    int seasonal_rs = 0; // 1 when canopy resistance varies with the season (card SEASONAL_RS)
    // spring day of the seasonal canopy resistance (card SEASONAL_RS_SPRING)
    int seasonal_rs_spring = 0;
    int seasonal_rs_fall = 0; // fall day of the seasonal canopy resistance (card SEASONAL_RS_FALL)
    // summer start day of the seasonal canopy resistance (card SEASONAL_RS_SUMMER_START)
    int seasonal_rs_summer_start = 0;
    // summer end day of the seasonal canopy resistance (card SEASONAL_RS_SUMMER_END)
    int seasonal_rs_summer_end = 0;
    char water_table_file[2056] = {};    // file name of card WATER_TABLE
    char aquifer_bottom_file[2056] = {}; // file name of card AQUIFER_BOTTOM

    // hourly evapotranspiration series file written by the ET step when Richards or soil-moisture
    // accounting is on
    gFILE evap_out_fp;
    int num_theta_locations = 0;    // count of the soil-moisture output locations
    fixed_array_1d<int> cell_loc;   // vector
    fixed_array_1d<int> cell_num;   // vector
    fixed_array_2d<int> cell_num_2; // matrix; allocation name "cell_num"

    // "exchange/" plus the file name through which data are shared with BRUK
    std::string bruk_share_file;
    // "exchange/" plus the soil moisture exchange file name for BRUK
    std::string moist_to_bruk_file;
    std::string ksat_to_bruk_file; // "exchange/" plus the Ksat exchange file name for BRUK
    // "exchange/" plus the roughness exchange file name for BRUK
    std::string rough_to_bruk_file;
    // "exchange/" plus the porosity exchange file name for BRUK, written at event end when
    // poros_to_bruk is set
    std::string poros_to_bruk_file;
    // "exchange/" plus the soil moisture file read back from BRUK
    std::string moist_from_bruk_file;
    std::string ksat_from_bruk_file;  // "exchange/" plus the Ksat file read back from BRUK
    std::string rough_from_bruk_file; // "exchange/" plus the roughness file read back from BRUK

    // one int per mapping-table section (35) set by SetupMTableFlags, in the order Roughness,
    // Rough_exp, Ovr_flow_block, Interception, Retention, G&A Infiltration, G&A Soil Moisture,
    // Multi layer G&A, Richards Havercamp, Richards Brooks, Evapotranspiration, Sediments, Sediment
    // Erosion, Contaminants, Wetlands, Overland Boundary, Groundwater Wells, Groundwater,
    // Groundwater Boundary, Area Reduction, 12 nutrient tables, Snow Canopy, BMP
    master_table_flags mtable_flags;
    // flags of the stream mapping table sections, set by StSetupMTableFlags when ST_MAPPING_TABLE
    // is given
    st_master_table_flags st_mtable_flags;
    // watershed area in m2: num_cells x cell width x cell width, set by read_watershed_mask
    double watershed_area = 0.0;
    // 1 when a topographic index option is used with the Sacramento soil-moisture accounting model
    // (card TOPO_INDEX)
    int topo_index = 0;
    char sacramento_file[2056] = {}; // file name of cards SACRAMENTO / SACRAMENTO_PARS
    // 1 when a topographic index map is used with the conceptual groundwater model (card
    // TOPO_INDEX_CGS)
    int topo_index_cgs = 0;
    char conceptual_gw_file[2056] = {}; // file name of card CONCEPTUAL_GW
    int flush_buffer_given = 0; // 1 when card FLUSH_BUFFER is given
    int flush_buffer = 5000;    // output lines between flushes, default 5000 (card FLUSH_BUFFER)
    // TALF file handle passed with talf_input_file to the TALF map and table readers; only the
    // constructor writes it (0)
    int talf_input_id = 0;
    // 1 would make every map and table reader take its input from the TALF file talf_input_file
    // instead of the card's file
    int talf_input = 0;
    int flood_grid = 0; // 1 when the maximum overland flood depth map is written (card FLOOD_GRID)
    int flood_stream = 0; // 1 when maximum stream flood depths are written (card FLOOD_STREAM)
    char flood_grid_file[2056] = {};   // file name of card FLOOD_GRID
    char flood_stream_file[2056] = {}; // file name of card FLOOD_STREAM

    // points at the Q8 options block inside dunveloptions when card Q8_INPUT or Q8_FLUXES is given,
    // else null
    q8_options* q8_opts = nullptr;
    // name of the soil-moisture and evaporation diagnostics file, set by main_openfiles
    char evap_out_file[2056] = {};
    // name of the numbered-mask output file, set to "maskmap" by read_watershed_mask
    char maskmap_file[2056] = {};
};
