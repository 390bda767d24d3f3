// Run-state record: the whole state of one simulation.
// The per-run driver creates one record per run on the free store, hands it to every
// start-up and loop step, and destroys it when the run is over; the record owns every
// array and sub-record it points to (except the radar container's borrowed `ri`, and a
// results record the caller owns) and releases them all, so that calibration can run
// the model thousands of times in one process.
#pragma once

#include <memory>
#include <string>

#include "forcing/radar.h"
#include "framework/calendar.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"
#include "framework/zeroed_table.h"
#include "input/mapping_flags.h"
#include "input/options.h"
#include "output/daily_output.h"
#include "output/grid_dataset.h"
#include "output/linknode_dataset.h"
#include "quality/constituents.h"
#include "quality/sediment.h"
#include "snow/permafrost_soil.h"
#include "soil/conceptual_gw.h"
#include "soil/layered.h"
#include "soil/sacramento.h"

struct channel_state;
struct overland_state;
class analyzer;
class drain_var_struct;
class nutr_main;
class ov_sed_var_struct;
class q8_data_struct;
class run_results;
struct q8_options;
struct pump_struct;
struct ts_struct;

// Arrays are 1-based: [cell] means entries 1..num_cells, [constituent] 1..num_constituents,
// [node][link] one entry per channel node of each link. Every field not given a value here
// starts at zero, null or the empty string.
class main_var_struct {
  public:
    // Every field at its default.
    main_var_struct();
    // Releases everything the record owns and empties the process-wide lists of the run
    // (time series, elevation series, wells, parameter replacement).
    ~main_var_struct();
    main_var_struct(const main_var_struct&) = delete;
    main_var_struct& operator=(const main_var_struct&) = delete;

    // ---- Subsystem states ----
    // the option records the card reader fills, read where the cards put them:
    // almost every card; the job record (units, grid, total time, time step, start date and
    // time, outlet, location); the precipitation record (mode, distribution, uniform intensity
    // and duration, rain file)
    std::unique_ptr<dunveloptions> options;
    std::unique_ptr<dunveljobcontrolrecord> job;
    std::unique_ptr<dunvelprecip> precip;
    std::unique_ptr<channel_state> chan; // the channel (channel/channel_state.h)
    std::unique_ptr<overland_state> ov;  // the overland (overland/overland_state.h)

    // ---- Input and output files ----
    gFILE elevation_fp;          // file of card ELEVATION, opened "r"
    gFILE watershed_mask_fp;     // file of card WATERSHED_MASK, opened "r"
    gFILE soil_type_map_fp;      // file of card SOIL_TYPE_MAP, opened "r"
    gFILE precip_file_fp;        // file of card PRECIP_FILE, opened "r"
    gFILE moisture_fp;           // file of card MOISTURE, opened "r"
    gFILE roughness_fp;          // file of card ROUGHNESS, opened "r"
    gFILE conductivity_fp;       // file of card CONDUCTIVITY, opened "r"
    gFILE contam_map_fp;         // file of card CONTAM_MAP, opened "r"
    gFILE capillary_fp;          // file of card CAPILLARY, opened "r"
    gFILE porosity_fp;           // file of card POROSITY, opened "r"
    gFILE pore_index_fp;         // file of card PORE_INDEX, opened "r"
    gFILE residual_sat_fp;       // file of card RESIDUAL_SAT, opened "r"
    gFILE storage_capacity_fp;   // file of card STORAGE_CAPACITY, opened "r"
    gFILE interception_coeff_fp; // file of card INTERCEPTION_COEFF, opened "r"
    gFILE reten_depth_fp;        // file of card RETEN_DEPTH, opened "r"
    // area-reduction map file, opened "r" (message "area reduction"); read unless the mapping table
    // supplies it
    gFILE area_reduction_fp;
    gFILE in_hyd_location_fp;         // file of card IN_HYD_LOCATION, opened "r"
    gFILE in_gwflux_location_fp;      // file of card IN_GWFLUX_LOCATION, opened "r"
    gFILE in_celldepdis_location_fp;  // file of card IN_CELLDEPDIS_LOCATION, opened "r"
    gFILE superlink_node_location_fp; // file of card SUPERLINK_NODE_LOCATION, opened "r"
    gFILE superlink_junc_location_fp; // file of card SUPERLINK_JUNC_LOCATION, opened "r"
    gFILE superlink_junc_flow_fp;     // file of card SUPERLINK_JUNC_FLOW, opened "w"
    gFILE superlink_node_flow_fp;     // file of card SUPERLINK_NODE_FLOW, opened "w"
    // hydrometeorological data file, opened "r" on the file of card HMET_SURFAWAYS, HMET_SAMSON,
    // HMET_QTA or HMET_ASCII
    gFILE hmet_fp;
    gFILE hmet_orog_gages_fp; // file of card HMET_OROG_GAGES, opened "r"
    gFILE albedo_fp;          // file of card ALBEDO, opened "r"
    gFILE vheight_fp;         // file of card VHEIGHT, opened "r"
    gFILE tcoeff_fp;          // file of card TCOEFF, opened "r"
    gFILE canopy_fp;          // file of card CANOPY, opened "r"
    gFILE wilting_point_fp;   // file of card WILTING_POINT, opened "r"
    // input sediment hydrograph-locations file, opened "r" by the sediment output set-up
    gFILE in_sed_hyd_location_fp;
    gFILE stream_cell_fp;        // file of card STREAM_CELL, opened "r"
    gFILE dike_map_fp;           // file of card DIKE_MAP/EMBANKMENT, opened "r"
    gFILE lowspot_file_fp;       // file of card LOWSPOT_FILE, opened "r"
    gFILE overland_lake_map_fp;  // file of card OVERLAND_LAKE_MAP, opened "r"
    gFILE overland_lake_file_fp; // file of card OVERLAND_LAKE_FILE, opened "r"
    gFILE sacramento_fp;         // file of card SACRAMENTO/SACRAMENTO_PARS, opened "r"
    gFILE conceptual_gw_fp;      // file of card CONCEPTUAL_GW, opened "r"
    gFILE water_table_fp;        // file of card WATER_TABLE, opened "r"
    gFILE aquifer_bottom_fp;     // file of card AQUIFER_BOTTOM, opened "r"
    gFILE summary_fp;            // file of card SUMMARY, opened "w"
    // handle through which the TPX start-up and the event-over step write and read the BRUK
    // exchange maps
    gFILE exchange_map_fp;
    gFILE out_hyd_location_fp;        // file of card OUT_HYD_LOCATION, opened "w"
    gFILE out_gwflux_location_fp;     // file of card OUT_GWFLUX_LOCATION, opened "w"
    gFILE out_celldepdis_location_fp; // file of card OUT_CELLDEPDIS_LOCATION, opened "w"
    gFILE out_dep_location_fp;        // file of card OUT_DEP_LOCATION, opened "w"
    gFILE out_con_location_fp;        // file of card OUT_CON_LOCATION, opened "w"
    gFILE out_mass_location_fp;       // file of card OUT_MASS_LOCATION, opened "w"
    gFILE in_theta_location_fp;       // file of card IN_THETA_LOCATION, opened "r"
    gFILE out_theta_location_fp;      // file of card OUT_THETA_LOCATION, opened "w"
    gFILE soil_layer_input_file_fp;   // file of card SOIL_LAYER_INPUT_FILE, opened "r"
    // output sediment hydrograph file, opened "w" by the sediment output set-up
    gFILE out_sed_hyd_location_fp;
    gFILE optimize_fp;          // file of card OPTIMIZE, opened "w"
    gFILE out_well_location_fp; // file of card OUT_WELL_LOCATION, opened "r"
    // channel hot-start file written at the end of the run (explicit or mesh channel routing),
    // opened "w"
    gFILE chan_hotstart_out_fp;
    gFILE sig_outlet_hydro_fp; // file of card SIG_OUTLET_HYDRO, opened "w"
    gFILE lake_output_fp;      // file of card LAKE_OUTPUT, opened "w"
    gFILE rainfall_mmph_fp;    // file of card RAINFALL_MMPH, opened "w"
    gFILE runoff_mmph_fp;      // file of card RUNOFF_MMPH, opened "w"

    // ---- Grid, outlet and run control ----
    // base time step in seconds: the smaller of TIMESTEP and ST_TIME_STEP (error 52 if <= 0.001);
    // elapsed minutes = step index x dt / 60
    double dt = 0.0;
    // second copy of the base time step (s) kept by main_prjvarinit; dt in days and in hours are
    // derived from it
    double base_dt = 0.0;
    // grid rows from card ROWS; loop bound over the grid and the expected row count passed to every
    // map reader
    int rows = 0;
    // grid columns from card COLS; loop bound over the grid and the expected column count passed to
    // every map reader
    int cols = 0;
    // simulation duration in minutes (card TOT_TIME; "simulation duration %d minutes"); event-mode
    // end time = tot_time/1440 + start
    int tot_time = 0;
    // hydrograph/ASCII output interval in time steps = int(60/dt x HYD_FREQ minutes)")
    int hyd_interval = 0;
    // map output interval in time steps = int(60/dt x MAP_FREQ minutes), MAP_FREQ default 360 with
    // a warning")
    int map_interval = 0;
    int outrow = 0; // outlet row (card OUTROW)
    int outcol = 0; // outlet column (card OUTCOL)
    // outlet slope (card OUTSLOPE; error 56 if < 1e-9), used by overland routing at the outlet cell
    double outslope = 0.0;
    // peak outlet discharge of the finished event, copied from peak_q by the end-of-event mass
    // balance: %12.4lf")
    double event_peak_q = 0.0;
    double elapsed_min = 0.0; // elapsed simulation minutes = step index x dt / 60
    // running peak of the outlet discharge in the current event (reset at event start, raised by
    // the peak trap)
    double peak_q = 0.0;
    // never allocated (stays null): passed as the ignored double receiver of the map readers
    double* null_dmap_a = nullptr;
    // outlet discharge this step (m3/s; screen line "Qout=%16.8lf cms"); the event ends when it
    // falls below the minimum event discharge
    double q_outlet = 0.0;
    double peak_time = 0.0; // Julian time of peak_q
    // never allocated (stays null): passed as the ignored second double receiver of the map readers
    double* null_dmap_b = nullptr;
    // never allocated (stays null): passed as the ignored int receiver of the map readers
    int* null_imap = nullptr;
    // date and time of peak_q (year, month, day, hour, minute, second copied from the current date
    date peak_date;
    int map_rows = 0; // rows read from the header of the last map read (every reader writes it
    int map_cols = 0; // columns read from the header of the last map read
    // number of the outlet cell, the watershed cell number at the outlet row and column (OUTROW,
    // OUTCOL); 0 when that grid position is no active cell
    int outlet_cell = 0;
    // read mode passed to the map reader (2 = integer mask grid; 1 and 3 = doubles by cell; 4 =
    // integers by cell)
    int grid_read_type = 0;
    double north = 0.0; // north edge of the grid from the map headers; passed to every map writer
    double south = 0.0; // south edge of the grid
    double east = 0.0;  // east edge of the grid
    double west = 0.0;  // west edge of the grid
    // loop-continue flag: set 1 by the time-step setup; the per-run loop goes on while it is 1
    int running = 0;
    int step_calls = 0; // count of time-step calls; the first call does not advance the clock
    // cell number of the right-hand neighbour of each cell (0 outside the watershed)
    int* rightcon = nullptr;
    // cell number of the neighbour below each cell (0 outside the watershed)
    int* belowcon = nullptr;
    // cell number of the left-hand neighbour of each cell (0 outside the watershed)
    int* leftcon = nullptr;
    // cell number of the neighbour above each cell (0 outside the watershed)
    int* abovecon = nullptr;
    // scratch integer grid [0..rows+1][0..cols+1] that the infiltration and old-stream readers pass
    // to the map reader
    int** data = nullptr;
    // grid cell size in metres (card GRIDSIZE; must agree with the mask header
    double gridsize = 0.0;
    int step = 0;                // time-step index n; current time = n x dt_days + time origin
    double* tmpv = nullptr;      // vector
    double* theta_all = nullptr; // per-cell vector
    // 1 while rain is falling (set when an event's rain starts, cleared when it ends)
    int raining = 0;

    // ---- Water-balance volumes, card switches and channel output files ----
    // copy of the sediment (soil erosion) flag taken before the channel input is read
    int sed_flag_saved = 0;
    // outlet discharge volume of the finished event, copied from the running sum at the end of the
    // event
    double discharge_vol = 0.0;
    // running sum of the outlet outflow volume in the current event (added each overland step;
    // zeroed at event start)
    double discharge_vol_sum = 0.0;
    double final_surface_vol = 0.0; // volume remaining on the surface at the end
    double init_ov_vol = 0.0;       // initial overland volume at event start
    double init_chan_vol = 0.0;     // initial channel volume at event start
    double final_chan_vol = 0.0;    // final channel volume:")
    // rain volume reaching the surface in the current event (zeroed at event start
    double rain_vol = 0.0;
    double event_lake_precip_vol = 0.0; // precipitation volume onto lakes in the event
    double total_lake_precip_vol = 0.0; // precipitation volume onto lakes over the run
    double ov_to_lake_vol = 0.0;        // overland volume into lakes
    double ov_from_lake_vol = 0.0;      // volume from lakes onto the overland
    double infil_vol = 0.0;             // infiltrated volume
    // index of the next radar precipitation file to read ("Reading radar precip file %s.")
    int radar_file_index = 0;
    // 1 at event start until the first step with rain, when rain_start_min is taken
    int first_rain_pending = 0;
    int rain_steps = 0; // number of time steps with rain
    // sum of the per-cell rain rates (mm/h) applied since the event start; zeroed by the event
    // initialisation
    double event_rain_rate_sum = 0.0;
    // initial surface volume at event start when above 1e-6 m3, else 0 (rain-to-surface step reads
    // and updates it)
    double event_start_ov_vol = 0.0;
    double rain_start_min = 0.0; // elapsed minutes at the first step with rain in the event
    // 35.314667 cubic feet per cubic metre, multiplies the outlet discharge printed in ft3/s
    double cfs_per_cms = 35.314667;
    // 1: the run report says that a project file of the pre-processing application was used;
    // default 1
    int qrz_project = 1;
    int map_type = 0;     // output map format (card MAP_TYPE; 1 = GRASS ASCII)
    int roughness = 0;    // a spatial roughness map was given (card ROUGHNESS)
    int moisture = 0; // an initial moisture map was given (card MOISTURE)
    // cleared by main_readprj and set by nothing else; tested by the infiltration reader and the
    // run report ("Uniform initial soil moisture.")
    int moisture_uniform = 0;
    int conductivity = 0; // a hydraulic-conductivity map was given (card CONDUCTIVITY)
    int capillary = 0;    // a capillary-head map was given (card CAPILLARY)
    int porosity = 0;     // a porosity map was given (card POROSITY)
    int pore_index = 0;   // a pore-distribution-index map was given (card PORE_INDEX)
    int residual_sat = 0; // a residual-saturation map was given (card RESIDUAL_SAT)
    int qout_cfs = 0;     // print the outlet discharge in cfs instead of cms (card QOUT_CFS)
    int quiet = 0; // suppress the per-step screen line (card QUIET; also set by snow calibration)
    int long_term = 0;          // long-term (continuous) simulation (card LONG_TERM)
    // hydrometeorological file in Surface Airways format (card HMET_SURFAWAYS)
    int hmet_surfaways = 0;
    int hmet_samson = 0;   // hydrometeorological file in SAMSON format (card HMET_SAMSON)
    int hmet_qta = 0;      // hydrometeorological file in the QTA format (card HMET_QTA)
    int albedo = 0;        // an albedo map was given (card ALBEDO)
    int vheight = 0;       // a vegetation-height map was given (card VHEIGHT)
    int tcoeff = 0;        // a transmission-coefficient map was given (card TCOEFF)
    int canopy = 0;        // a canopy-resistance map was given (card CANOPY)
    int wilting_point = 0; // a wilting-point map was given (card WILTING_POINT)
    int hmet_ascii = 0;    // hydrometeorological file in ASCII format (card HMET_ASCII)
    // calibration run flag (card OPTIMIZE, or set when the driver is given a results record)
    int optimize = 0;
    double* qp_loc = nullptr;  // vector
    double* vol_loc = nullptr; // vector
    gFILE chan_depth_fp;     // file of card CHAN_DEPTH, opened "w"
    gFILE chan_discharge_fp; // file of card CHAN_DISCHARGE, opened "w"
    gFILE chan_velocity_fp;  // file of card CHAN_VELOCITY, opened "w"
    gFILE chan_stage_fp;     // file of card CHAN_STAGE, opened "w"
    gFILE chan_sed_flux_fp;  // file of card CHAN_SED_FLUX, opened "w"

    // ---- Calendar of the current time and the per-process clocks ----
    // current year (set from START_DATE, then by the date conversion of the current time every
    // step)
    int year = 0;
    int month = 0;        // current month (START_DATE, then every step)
    int day = 0;          // current day of month (START_DATE, then every step)
    int hour = 0;         // current hour (START_TIME, then every step)
    int minute = 0;       // current minute (START_TIME, then every step)
    int second = 0;       // current second, truncated from seconds
    double seconds = 0.0; // current seconds with fraction, from the date conversion
    int day_of_year = 0;  // current day of the year (leap test year % 4 only)
    // Julian start of the simulation (START_DATE/START_TIME, the first hydrometeorological record
    // in long-term runs, or the first precipitation event)
    double start_time = 0.0;
    // time-equality tolerance 1.1574074074074074e-7 days (0.01 s): a process fires when the
    // absolute value of (next - now) is below it
    double time_tol = 0.0;
    double dt_days = 0.0;     // base time step in days = base_dt / 86400
    double now = 0.0;         // current simulation time, Julian days = step x dt_days + time_origin
    double time_origin = 0.0; // time origin of the step counter (Julian days)
    // infiltration time step in seconds (overland step, or hourly with Richards in long-term runs,
    // not above the groundwater step)
    double inf_dt = 0.0;
    double inf_dt_days = 0.0;   // infiltration time step in days
    double inf_last_time = 0.0; // Julian time of the last infiltration step
    double inf_next_time = 0.0; // Julian time of the next infiltration step
    double et_dt = 0.0;          // evapotranspiration time step in seconds (3600 in long-term runs)
    double et_dt_days = 0.0;     // evapotranspiration time step in days
    double et_last_time = 0.0;   // Julian time of the last evapotranspiration step
    double et_next_time = 0.0;   // Julian time of the next evapotranspiration step
    double hmet_dt = 0.0;        // hydrometeorological read interval in seconds (3600)
    double hmet_dt_days = 0.0;   // hydrometeorological read interval in days
    double hmet_last_time = 0.0; // Julian time of the last hydrometeorological record read
    // Julian time of the next hydrometeorological record (set to -10 at the end of the data in the
    // last event)
    double hmet_next_time = 0.0;
    double sm_dt = 0.0;        // soil-moisture accounting time step in seconds
    double sm_dt_days = 0.0;   // soil-moisture accounting time step in days
    double sm_last_time = 0.0; // Julian time of the last soil-moisture accounting step
    double sm_next_time = 0.0; // Julian time of the next soil-moisture accounting step
    double gw_dt = 0.0;        // groundwater time step in seconds (card GW_TIMESTEP)
    double gw_dt_days = 0.0;   // groundwater time step in days
    double gw_last_time = 0.0; // Julian time of the last groundwater step
    double gw_next_time = 0.0; // Julian time of the next groundwater step
    // Julian start of the current rain event (copied from event_start_time when the event's
    // precipitation is read)
    double rain_start_time = 0.0;
    // Julian time the current wet period began (set when exfiltration or snowmelt brings water
    // between events)
    double wet_start_time = 0.0;
    double exfil_vol = 0.0;             // exfiltrated volume in the event:")
    double event_start_exfil_vol = 0.0; // exfiltrated volume at the start of the event:")
    double total_exfil_vol = 0.0;       // exfiltrated volume over the run:")
    // Julian start of the next event; the event initialisation fires when now equals it
    double event_start_time = 0.0;
    // 1 when an event has ended and its mass balance is still to be written (set by the end-of-
    // event steps, cleared by the mass balance)
    int mass_balance_due = 0;
    // steps since the event started (1 at event start, +1 every advancing step; passed to erosion
    // as the step count)
    int event_steps = 0;
    // infiltration steps of the current event: 1 at event start, +1 by each infiltration step, 0 at
    // time-step set-up
    int event_inf_steps = 0;
    int run_steps = 0; // advancing steps since the start of the run
    // event mode only: start_time + tot_time/1440, the Julian time at which the run ends (set by
    // the event start, tested by the end test)
    double event_end_time = 0.0;

    // ---- Cell arrays, weather record and process options ----
    // saturated hydraulic conductivity per cell (from the CONDUCTIVITY map or the infiltration
    // table)
    double* ks_map = nullptr;
    double* contam_map_values = nullptr; // vector; allocation name "contam_map"
    // capillary head per cell (from the CAPILLARY map or the infiltration table)
    double* hc_map = nullptr;
    // porosity per cell (from the POROSITY map or the infiltration table)
    double* phi_map = nullptr;
    // pore-distribution index per cell (from the PORE_INDEX map or the infiltration table)
    double* lam_map = nullptr;
    // residual water content per cell (from the RESIDUAL_SAT map or the infiltration table)
    double* thr_map = nullptr;
    double* field_capacity = nullptr; // field capacity per cell (infiltration table)
    double* thi = nullptr;            // per-cell vector
    double* surf = nullptr;           // per-cell vector
    double* infdep = nullptr;         // per-cell vector
    double* infdep_all = nullptr;     // per-cell vector
    // second per-cell array also allocated as "infdep": infiltration depth of the current wetting
    // period, zeroed at event start and when snowmelt or exfiltration starts a wet period
    double* infdep2 = nullptr;
    double* fav = nullptr;            // per-cell vector
    double* sm_inf_depth = nullptr;   // per-cell vector
    double* sm_bottom_loss = nullptr; // vector
    int* soiltype = nullptr;          // soil-type index per cell (row of the soil-property table)
    double* ri = nullptr;             // rainfall rate per cell
    // effective rainfall rate per cell, used instead of ri when interception is on
    double* ri_eff = nullptr;
    // uniform initial soil water content used when no moisture map is given (0.15, set by the
    // project reader
    double uniform_moisture = 0.0;
    // the mapping table holds wetland parameters (from the master-table flags); guards wetland
    // reading and routing
    int wetlands = 0;
    int inf_redist = 0; // infiltration with redistribution (infiltration type card INF_REDIST)
    int green_ampt = 0; // Green-Ampt infiltration (card GREEN_AMPT)
    // with inf_redist: 1 while the wetting profile is active; cleared when the infiltration clock
    // jumps over a dry period, set again when water arrives
    int redist_active = 0;
    int* iter_pond_1 = nullptr;               // per-cell vector
    int* iter_n = nullptr;                    // per-cell vector
    int* no_wat_prof = nullptr;               // per-cell vector
    int* iter_i_less_k = nullptr;             // per-cell vector
    double* teta_n = nullptr;                 // per-cell vector
    double* vinf_n = nullptr;                 // per-cell vector
    // Green-Ampt work vector: capillary head x moisture deficit per cell (m), kept for the run
    double* SFM = nullptr;
    // volume each cell booked to its overland head boundary in the last infiltration step (m3)
    double* inf_bound_vol = nullptr;
    double* Intercepted_Snow = nullptr;       // per-cell vector
    double* Sublimated_from_Canopy = nullptr; // per-cell vector
    double* Drip_from_Canopy = nullptr;       // per-cell vector
    double* SHD = nullptr;                    // per-cell vector
    double* LAI_Max = nullptr;                // per-cell vector
    double* LAI_Min = nullptr;                // per-cell vector
    // soil-moisture accounting on (set with redistribution or layered-soil infiltration)
    int sm_accounting = 0;
    double* alb = nullptr;    // per-cell vector
    double* veg = nullptr;    // per-cell vector
    double* Kt = nullptr;     // per-cell vector
    double* Rs = nullptr;     // per-cell vector
    double* Wp = nullptr;     // wilting point per cell (infiltration table)
    double* Ws1 = nullptr;    // per-cell vector
    double* Ws1_L1 = nullptr; // per-cell vector
    double* Ws1_L2 = nullptr; // per-cell vector
    // top soil-layer depth in cm = 100 x TOP_LAYER_DEPTH (m); default 40; replaced by
    // soil_moist_depth if below 1e-16 for contaminants
    double top_layer_depth = 40.0;
    double* Ts = nullptr;      // per-cell vector
    double* fTs = nullptr;     // per-cell vector
    int hmet_start_year = 0;   // year of the first hydrometeorological record
    int hmet_start_month = 0;  // month of the first hydrometeorological record
    int hmet_start_day = 0;    // day of the first hydrometeorological record
    int hmet_start_hour = 0;   // hour of the first hydrometeorological record
    int hmet_end_year = 0;     // year of the last hydrometeorological record
    int hmet_end_month = 0;    // month of the last hydrometeorological record
    int hmet_end_day = 0;      // day of the last hydrometeorological record
    int hmet_end_hour = 0;     // hour of the last hydrometeorological record
    double hmet_diffuse = 0.0; // diffuse radiation of the current weather hour, global minus direct
    double hmet_direct = 0.0;  // direct radiation of the current weather hour
    // cloud cover fraction of the current weather hour, sky cover tenths / 10
    double hmet_cloud_cover = 0.0;
    double hmet_temper = 0.0; // air temperature of the current weather hour, deg C
    double hmet_rh = 0.0;     // relative humidity of the current weather hour, percent
    double hmet_pres = 0.0;   // barometric pressure of the current weather hour, mbar
    double hmet_vel = 0.0;    // wind speed of the current weather hour, m/s
    double latitude = 0.0;    // latitude (card LATITUDE)
    double longitude = 0.0;   // longitude (card LONGITUDE)
    // soil-moisture accounting depth in cm = 100 x SOIL_MOIST_DEPTH (m); default 40
    double soil_moist_depth = 40.0;
    double* soil_depth = nullptr; // per-cell vector
    double* root_depth = nullptr; // per-cell vector
    int event_num = 0;            // index of the current event
    // number of events whose mass balance has been written (compared with the event count before
    // reading the next event)
    int events_done = 0;
    int et_calc_penman = 0;    // Penman evapotranspiration (card ET_CALC_PENMAN)
    int et_calc_deardorff = 0; // Deardorff evapotranspiration (card ET_CALC_DEARDORFF)
    // 1 when the end test has ended the current event (or the run); triggers the event-over actions
    // and the end-of-event analyzers
    int event_ended = 0;
    // 1 while the current event is active: set when its rain starts (or at setup for uniform rain),
    // cleared when the rain stops in distribution and when overland routing ends the event
    int event_running = 0;
    double gmt = 0.0; // time-zone offset from GMT in hours (card GMT
    // run-state copy (same name as the job-record member it is copied from): 1 when card GMT was
    // given (copied by main_prjvarinit from dunveljobcontrolrecord.gmt_given)
    int gmt_given = 0;
    // minimum outlet discharge that keeps a long-term event going (card EVENT_MIN_Q; default 0.1,
    // below 1e-5 set to 0.05)
    double event_min_q = 0.0;
    int hmet_repaired = 0; // number of hydrometeorological values repaired while reading
    // weather read counter: 1 before the set-up scan of the weather file, 2 after it, then +1 after
    // every hourly record; the weather reader scans when it is 1
    int hmet_read_count = 0;
    // number of weather records found by the set-up scan; 1 in event runs
    int hmet_record_count = 0;
    double hmet_station_lat = 0.0;   // station latitude from the SAMSON header, degrees
    double hmet_station_lon = 0.0;   // station longitude from the SAMSON header, degrees
    char hmet_station_name[22] = {}; // station name from the first SAMSON header line
    // basin actual evapotranspiration of the last hour in cm/h; used by the Sacramento model
    double aet_rate = 0.0;
    // basin average of the initial soil water content relative to porosity (fraction), computed at
    // event start (redistribution, layered and Richards long-term runs)
    double init_soil_water_content = 0.0;
    double* direct_gridded = nullptr;      // per-cell vector
    double* diffuse_gridded = nullptr;     // per-cell vector
    double* cloud_cover_gridded = nullptr; // per-cell vector
    double* temper_gridded = nullptr;      // per-cell vector
    double* rh_gridded = nullptr;          // per-cell vector
    double* pres_gridded = nullptr;        // per-cell vector
    double* vel_gridded = nullptr;         // per-cell vector
    double* elev = nullptr;                // ground-surface elevation per cell
    double* sox = nullptr;                 // per-cell vector
    double* soy = nullptr;                 // per-cell vector
    double* sox2 = nullptr;                // per-cell vector
    double* soy2 = nullptr;                // per-cell vector
    double* qmap = nullptr;                // per-cell vector
    double* icep_stor = nullptr;           // per-cell vector
    double* icep_coef = nullptr;           // per-cell vector
    double* icep_dep = nullptr;            // per-cell vector
    // uniform retention depth (card RETENTION) when retention_given, else 0; divided by 1000 when
    // filling the per-cell retention depths
    double retention = 0.0;
    // change overland roughness under snow in long-term runs (card SNOW_ROUGHNESS)
    int snow_roughness = 0;
    double snow_darcy = -1.0;          // snow Darcy parameter (card SNOW_DARCY; default -1.0)
    int* snow_no_infil_cell = nullptr; // per-cell vector
    int* lake_num = nullptr;           // vector
    // 1 while a wet period runs between events (set by event start, snowmelt or exfiltration;
    // cleared when the clocks jump to the next event)
    int wet_period = 0;
    // overland routing scheme (card OVERTYPE): 1 explicit, 2 ADE (default), 3 ADE-PC
    int overtype = 2;
    // sweep-order toggle of overland constituent transport, 1 or 2, flipped after every transport
    // step; default 1
    int ov_transport_alternate = 1;
    double** Temp_Daily_Avg = nullptr; // matrix

    // ---- Constituents ----
    int ov_con_trans = 0; // overland constituent transport on (card OV_CON_TRANS)
    // 1 when OV_CON_TRANS is 1 (set by main_readprj); tested by the overland contaminant reader
    int ov_contaminants = 0;
    double ov_con_dt = 0.0;        // overland constituent time step in seconds (the overland step)
    double ov_con_dt_days = 0.0;   // overland constituent time step in days
    double ov_con_next_time = 0.0; // Julian time of the next overland constituent transport step
    double ov_con_last_time = 0.0; // Julian time of the last overland constituent transport step
    // Julian time of the next precipitation source-term update of overland constituents
    double precip_src_next_time = 0.0;
    double precip_src_last_time = 0.0; // Julian time of the last precipitation source-term update
    // Julian time of the next infiltration source-term update of overland constituents
    double inf_src_next_time = 0.0;
    double inf_src_last_time = 0.0; // Julian time of the last infiltration source-term update
    // Julian time of the next first-order uptake update of overland constituents
    double uptake_next_time = 0.0;
    double uptake_last_time = 0.0; // Julian time of the last first-order uptake update
    // Julian time of the next first-order decay update of overland constituents
    double decay_next_time = 0.0;
    double decay_last_time = 0.0; // Julian time of the last first-order decay update
    // Julian time of the next outlet-mass update of overland constituents (no channel routing)
    double ov_exit_next_time = 0.0;
    double ov_exit_last_time = 0.0; // Julian time of the last outlet-mass update
    // Julian time of the next overland-to-channel lateral source update (channel routing on)
    double ov_chan_src_next_time = 0.0;
    // Julian time of the last overland-to-channel lateral source update
    double ov_chan_src_last_time = 0.0;
    double kinetics_next_time = 0.0; // Julian time of the next overland nutrient-kinetics update
    double kinetics_last_time = 0.0; // Julian time of the last overland nutrient-kinetics update
    // Julian time of the next nutrient soil-interaction update
    double soil_interact_next_time = 0.0;
    // Julian time of the last nutrient soil-interaction update
    double soil_interact_last_time = 0.0;
    // overland constituent concentration [constituent][cell] = mass / (depth x cell area); filled
    // first from the contaminant table
    flex_array_2d<double> ov_conc{0};
    // overland constituent mass [constituent][cell]; precipitation, infiltration and the other
    // source terms add to it
    flex_array_2d<double> ov_mass{0};
    double* cell_conc_num = nullptr;      // vector
    double* q_cell_point = nullptr;       // vector
    flex_array_1d<double> precip_conc{0}; // per-constituent array
    double* ov_disp_coef_all = nullptr;     // vector
    double* ov_decay_coef_all = nullptr;    // vector
    double* ov_uptake_coef_all = nullptr;   // vector
    double* ov_cell_mass_all = nullptr;     // vector
    double ov_point_vol = 0.0;              // water volume from overland point sources in the event
    double total_ov_point_vol = 0.0;        // water volume from overland point sources over the run
    flex_array_1d<double> OV_MASS_INIT{0};  // per-constituent array
    flex_array_1d<double> OV_MASS_FINAL{0}; // per-constituent array
    flex_array_1d<double> OV_MASS_OUT{0};   // per-constituent array
    flex_array_1d<double> OV_QLAT_MASS{0};  // per-constituent array
    flex_array_1d<double> OV_MASS_DECAY{0}; // per-constituent array
    flex_array_1d<double> OV_POINT_MASS{0}; // per-constituent array
    flex_array_1d<double> OV_EXFIL_MASS{0}; // per-constituent array
    flex_array_1d<double> OV_PRECIP_MASS{0}; // per-constituent array
    flex_array_1d<double> OV_INFIL_MASS{0};  // per-constituent array
    // run total per constituent of mass infiltrated from the surface into the soil (kg)
    flex_array_1d<double> SOIL_INFIL_MASS{0};
    flex_array_1d<double> OV_MASS_ERROR{0};      // per-constituent array
    flex_array_1d<double> OV_LAND_MASS{0};       // per-constituent array
    flex_array_1d<double> OV_LAND_MASS_INIT{0};  // per-constituent array
    flex_array_1d<double> OV_LAND_MASS_FINAL{0}; // per-constituent array
    flex_array_1d<double> OV_UPTAKE_MASS{0};     // per-constituent array
    // run total per constituent of the signed soil-surface exchange mass (kg)
    flex_array_1d<double> SOIL_EXCHANGE_MASS{0};
    // run total per constituent of nutrient-kinetics mass gained overland (kg; sum of
    // ov_kvl_dmt_in)
    flex_array_1d<double> OV_KVL_MASS_IN{0};
    // run total per constituent of nutrient-kinetics mass lost overland (kg; sum of ov_kvl_dmt_out)
    flex_array_1d<double> OV_KVL_MASS_OUT{0};
    flex_array_1d<double> event_ov_mass_init{0};  // per-constituent array
    flex_array_1d<double> event_ov_decay_mass{0}; // per-constituent array
    // event total per constituent of nutrient-kinetics mass lost overland (kg); an output of the
    // event balance of nutrient constituents
    flex_array_1d<double> event_ov_kvl_mass_out{0};
    // event total per constituent of nutrient-kinetics mass gained overland (kg); an input of the
    // event balance
    flex_array_1d<double> event_ov_kvl_mass_in{0};
    flex_array_1d<double> event_ov_uptake_mass{0}; // per-constituent array
    // event total per constituent of mass moved from the surface into the soil by soil-surface
    // exchange (kg; negative exchange)
    flex_array_1d<double> event_ov_to_soil_mass{0};
    // event total per constituent of mass moved from the soil to the surface by soil-surface
    // exchange (kg; positive exchange)
    flex_array_1d<double> event_soil_to_ov_mass{0};
    flex_array_1d<double> event_ov_infil_mass{0}; // per-constituent array
    // event total per constituent of mass infiltrated into the soil (kg); an input of the soil
    // event balance
    flex_array_1d<double> event_soil_infil_mass{0};
    flex_array_1d<double> event_ov_exfil_mass{0};  // per-constituent array
    flex_array_1d<double> event_ov_qlat_mass{0};   // per-constituent array
    flex_array_1d<double> event_ov_mass_out{0};    // per-constituent array
    flex_array_1d<double> event_ov_point_mass{0};  // per-constituent array
    flex_array_1d<double> event_ov_precip_mass{0}; // per-constituent array
    flex_array_1d<double> event_ov_land_mass{0};   // per-constituent array
    flex_array_1d<double> event_ov_neg_mass{0};    // per-constituent array
    flex_array_1d<double> ov_out_dmt{0};           // per-constituent array
    flex_array_1d<double> ov_point_dmt{0};         // per-constituent array
    flex_array_1d<double> ov_decay_dmt{0};         // per-constituent array
    flex_array_1d<double> ov_infil_dmt{0};         // per-constituent array
    flex_array_1d<double> ov_qlat_dmt{0};          // per-constituent array
    flex_array_1d<double> ov_uptake_dmt{0};        // per-constituent array
    flex_array_1d<double> ov_kvl_dmt{0};           // per-constituent array
    flex_array_1d<double> ov_kvl_dmt_in{0};        // per-constituent array
    flex_array_1d<double> ov_kvl_dmt_out{0};       // per-constituent array
    flex_array_1d<double> ov_precip_dmt{0};        // per-constituent array
    double* ov_precip_vol = nullptr; // vector
    double* ov_exfil_vol = nullptr;  // vector
    // exfiltrated volume per cell handed to soil constituent transport (m3)
    double* soil_exfil_vol = nullptr;
    // constituent mass brought to the surface by exfiltration [constituent][cell] (g)
    flex_array_2d<double> ov_exfil_con_mass{0};
    // groundwater constituent concentration [constituent][cell] (g/m3)
    flex_array_2d<double> gw_con_conc{0};
    double* ov_qlat_vol = nullptr;   // vector
    double* ov_infil_vol = nullptr;  // vector
    // constituent mass added by precipitation [constituent][cell], accumulated
    flex_array_2d<double> precip_mass{0};
    // constituent mass in the whole soil column [constituent][cell] (sum of soil_mass over the
    // layers)
    flex_array_2d<double> soil_column_mass{0};
    flex_array_1d<double> ov_exit_mass{0}; // per-constituent array
    int con_trans = 0;                     // 1 when overland or channel constituent transport is on
    double chan_con_next_time = 0.0; // Julian time of the next channel constituent transport step
    double chan_con_last_time = 0.0; // Julian time of the last channel constituent transport step
    // Julian time of the next update of the constituent mass leaving the channel outlet
    double chan_outlet_next_time = 0.0;
    double chan_outlet_last_time = 0.0; // Julian time of the last outlet-mass update
    // Julian time of the next first-order decay update of channel constituents
    double chan_decay_next_time = 0.0;
    double chan_decay_last_time = 0.0; // Julian time of the last channel decay update
    // Julian time of the next channel/lake groundwater exchange update of constituents
    double chan_gw_next_time = 0.0;
    double chan_gw_last_time = 0.0; // Julian time of the last channel groundwater exchange update
    // Julian time of the next stream and lake nutrient-kinetics update
    double chan_kinetics_next_time = 0.0;
    // Julian time of the last stream and lake nutrient-kinetics update
    double chan_kinetics_last_time = 0.0;
    // next time of the soil nutrient hooks in the soil constituent step (the soil-moisture clock's
    // next time)
    double soil_kinetics_next_time = 0.0;
    // last time of the soil nutrient hooks in the soil constituent step
    double soil_kinetics_last_time = 0.0;
    // multiplier of the constituent time step for kinetics updates (card KINETICS_TIMESTEP_FACTOR;
    // default 1.0)
    double kinetics_timestep_factor = 1.0;
    flex_array_1d<double> GLOBAL_MASS_CON_ERROR{0}; // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_DECAY{0};     // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_INIT{0};      // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_FINAL{0};     // per-constituent array
    flex_array_1d<double> GLOBAL_POINT_SOURCE{0};   // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_OUT{0};       // per-constituent array
    flex_array_1d<double> GLOBAL_GW_MASS{0};        // per-constituent array
    // whole-model total per constituent of nutrient-kinetics mass gained (kg)
    flex_array_1d<double> GLOBAL_KVL_MASS_IN{0};
    // whole-model total per constituent of nutrient-kinetics mass lost (kg)
    flex_array_1d<double> GLOBAL_KVL_MASS_OUT{0};
    flex_array_1d<con_type> constituent_type{0}; // per-constituent array
    // number of constituents (contaminants, plus sediment classes when sediment-bound contaminants
    // are on)
    int num_constituents = 0;
    double* conc_ov_cell = nullptr;      // vector
    double* mass_ov_cell = nullptr;      // vector
    double* disp_coef_ov_cell = nullptr; // vector
    double* source_ov_cell = nullptr;    // vector
    // 1 once the contaminant master table has been read; guards the decay and uptake source terms
    int contam_table = 0;
    // number of soil layers used by soil constituent transport (third index of soil_mass)
    int con_soil_layers = 0;
    // thicknesses of the constituent soil layers 1..3 in m (filled by the soil constituent step)
    double con_layer_thickness[4] = {};
    // Julian time of the next soil constituent step (follows the soil-moisture or infiltration
    // clock)
    double soil_con_next_time = 0.0;
    double soil_con_last_time = 0.0; // Julian time of the last soil constituent step
    // surface mixing-layer depth in cm = 100 x MIXING_LAYER_DEPTH (m); replaced by the top-layer
    // depth if below 1e-16
    double mixing_layer_depth = 40.0;
    // run total per constituent of mass leaving the soil (kg)
    flex_array_1d<double> SOIL_MASS_OUT{0};
    // run total per constituent of mass entering the soil from other sources (kg)
    flex_array_1d<double> SOIL_MASS_IN{0};
    // event total per constituent of mass entering the soil from other sources (kg)
    flex_array_1d<double> event_soil_mass_in{0};
    // event total per constituent of mass leaving the soil (kg)
    flex_array_1d<double> event_soil_mass_out{0};
    // run total per constituent of mass decayed in the soil (kg)
    flex_array_1d<double> SOIL_MASS_DECAY{0};
    // event total per constituent of mass decayed in the soil (kg)
    flex_array_1d<double> event_soil_decay_mass{0};
    // soil mass-balance error per constituent in percent = (inputs - outputs) / inputs x 100, 0
    // when inputs <= 1e-16
    flex_array_1d<double> SOIL_MASS_ERROR{0};
    // soil mass per constituent at the end of the event (kg)
    flex_array_1d<double> event_soil_mass_final{0};
    // soil mass per constituent at the start of the event (kg)
    flex_array_1d<double> event_soil_mass_init{0};
    // soil decay mass per constituent in the last soil step (added to the event and run totals,
    // then zeroed)
    flex_array_1d<double> soil_decay_dmt{0};
    // mass leaving the soil per constituent in the last soil step
    flex_array_1d<double> soil_out_dmt{0};
    // mass entering the soil per constituent in the last soil step
    flex_array_1d<double> soil_in_dmt{0};
    flex_array_1d<double> water_soil_partition_coef{0}; // per-constituent array
    // mass infiltrated into the soil [constituent][cell] in the last step
    flex_array_2d<double> soil_infil_dmt{0};
    // signed soil-surface exchange mass [constituent][cell] in the last step (positive towards the
    // surface)
    flex_array_2d<double> soil_exchange_dmt{0};
    // constituent mass in the soil [constituent][cell][layer]
    flex_array_3d<double> soil_mass{0, 0};
    // constituent concentration in the soil [constituent][cell][layer]
    flex_array_3d<double> soil_conc{0, 0};
    double** ov_sed_vol_eroded = nullptr;    // [cell][sediment class] matrix
    double** ov_sed_vol_deposited = nullptr; // [cell][sediment class] matrix
    double** ov_sed_vol_qsx = nullptr;       // [cell][sediment class] matrix
    double** ov_sed_vol_qsy = nullptr;       // [cell][sediment class] matrix
    double** ov_sed_vol_susp = nullptr;      // [cell][sediment class] matrix
    double** ov_vol_sed_susp = nullptr;      // matrix
    // [constituent][cell] constituent mass attached to suspended sediment
    flex_array_2d<double> sed_bound_suspended_mass{0};
    // [constituent][cell] constituent mass attached to settled sediment; element 0 of each row
    // holds the basin total
    flex_array_2d<double> sed_bound_settled_mass{0};
    // [constituent][cell][sediment class] constituent concentration attached to suspended sediment;
    // cleared at event start
    flex_array_3d<double> sed_bound_conc{0, 0};

    // ---- Storm sewer and drains ----
    // storm-sewer (SUPERLINK) network file, opened "r" on the file of card STORM_SEWER
    gFILE storm_sewer_fp;
    gFILE grid_pipe_fp;  // grid-to-pipe file, opened "r" on the file of card GRID_PIPE
    // 1 when the pipe network has tile drains (set when the tile arrays are allocated by the drain-
    // network reader)
    int tile_drains = 0;
    // storm-sewer step in seconds, set by the time-step setup; superlink_dt_days is derived from it
    double superlink_dt = 0.0;
    double superlink_dt_days = 0.0;            // storm-sewer time step in days
    double superlink_next_time = 0.0;          // Julian time of the next storm-sewer step
    double superlink_last_time = 0.0;          // Julian time of the last storm-sewer step
    double final_drain_vol = 0.0;              // volume remaining in the sub-surface drains
    int superlink_junctions = 0;               // number of storm-sewer junctions
    int superlink_links = 0;                   // number of storm-sewer links (same label)
    // set when the storm-sewer step put water on the cells in its last step; keeps the overland
    // clock on its base step in dry periods
    int superlink_to_ov_flag = 0;
    int* nnodes = nullptr;                     // vector
    int** otc_node = nullptr;                  // matrix
    int** inlet_type = nullptr;                // matrix
    double** slink_node_Zinv = nullptr;        // matrix
    double** slink_node_depth = nullptr;       // matrix
    double* Q_junc = nullptr;                  // vector
    double** Q_node = nullptr;                 // matrix
    int* superlink_junc_gnum = nullptr;        // vector
    int** superlink_node_gnum = nullptr;       // matrix
    int* superlink_chan_con_node = nullptr;    // vector
    int* superlink_chan_con_link = nullptr;    // vector
    double* superlink_q_to_channel = nullptr;  // vector
    double* Q_tile_grid = nullptr;             // vector
    double* vol_tile_grid = nullptr;           // vector
    double** superlink_tile_flow = nullptr;    // matrix
    double* tilerecharge_to_gw = nullptr;      // vector
    double* chan_heads_to_superlink = nullptr; // vector
    double* ov_superlink_vol = nullptr;        // vector
    double** ov_superlink_sed = nullptr;       // [sediment class][cell] matrix
    // water volume carrying sediment into the storm sewer in the event %16.8lf m3")
    double event_superlink_sed_water_vol = 0.0;
    double* event_ov_to_superlink_sed = nullptr;      // per-sediment-class vector
    double* event_ov_from_superlink_sed = nullptr;    // per-sediment-class vector
    double* GLOBAL_OV_TO_SUPERLINK_SED = nullptr;     // per-sediment-class vector
    double* GLOBAL_OV_FROM_SUPERLINK_SED = nullptr;   // vector
    double* chan_superlink_vol = nullptr;             // vector
    double** chan_superlink_sed = nullptr;            // matrix
    double* event_chan_to_superlink_sed = nullptr;    // per-sediment-class vector
    double* event_chan_from_superlink_sed = nullptr;  // per-sediment-class vector
    double* GLOBAL_CHAN_TO_SUPERLINK_SED = nullptr;   // vector
    double* GLOBAL_CHAN_FROM_SUPERLINK_SED = nullptr; // vector
    // second per-sediment-class array also allocated as "event_ov_to_superlink_sed": accumulates
    // the same overland-to-storm-sewer sediment volume, never reported
    double* event_ov_to_superlink_sed_copy = nullptr;
    // vector; allocation name "event_ov_from_superlink_sed"
    double* event_ov_from_superlink_sed_copy = nullptr;
    // second per-sediment-class array also allocated as "GLOBAL_OV_TO_SUPERLINK_SED": accumulates
    // the same quantity, never reported
    double* GLOBAL_OV_TO_SUPERLINK_SED_COPY = nullptr;
    // vector; allocation name "GLOBAL_OV_FROM_SUPERLINK_SED"
    double* GLOBAL_OV_FROM_SUPERLINK_SED_COPY = nullptr;
    double ov_to_superlink_vol = 0.0; // overland volume into the storm sewer in the event
    // run total of overland volume into the storm sewer (added to the non-storm-sewer drain total
    // in "Volume of overland to subsurface drains")
    double total_ov_to_superlink_vol = 0.0;
    double superlink_to_chan_vol = 0.0; // storm-sewer volume into channels in the event
    // run total of storm-sewer volume into channels ("Volume of subsurface drains to channels")
    double total_superlink_to_chan_vol = 0.0;
    double superlink_to_ov_vol = 0.0; // storm-sewer volume onto the overland in the event
    // run total of storm-sewer volume onto the overland ("Volume of subsurface drains to overland")
    double total_superlink_to_ov_vol = 0.0;
    double gw_to_tile_vol = 0.0; // groundwater volume into tile drains in the event:")
    // run total of groundwater volume into tile drains ("Volume of groundwater to tile drains")
    double total_gw_to_tile_vol = 0.0;
    double superlink_init_vol = 0.0; // storm-sewer volume printed as the initial drain volume
    int pipe_tiles_present = 0;      // 1 when the storm sewer has tile pipes
    double* superlink_q_to_cell = nullptr; // vector
    double init_drain_vol = 0.0;           // initial volume in the sub-surface drains
    gFILE storm_drain_fp; // sub-surface drain file, opened "r" on the file of card STORM_DRAIN
    // drain grid-to-pipe file, opened "r" on the file of card DRAIN_GRID_PIPE
    gFILE drain_grid_pipe_fp;
    gFILE drain_output_fp; // drain output file, opened "w" on the file of card DRAIN_OUTPUT

    // ---- Channels ----
    // state of the sub-surface drain network (owned; deleted by the record's destructor)
    drain_var_struct* drain_vars = nullptr;
    double drain_next_time = 0.0; // Julian time of the next drain step
    double drain_last_time = 0.0; // Julian time of the last drain step
    // sub-surface drain step in seconds, set by the time-step setup; drain_dt_days is derived from
    // it
    double drain_dt = 0.0;
    double drain_dt_days = 0.0; // drain time step in days
    // set by the end test: 1 when any channel node carries more than EVENT_MIN_Q
    int chan_flowing = 0;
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
    int chan_trap_preissmann = 0;  // trapezoidal sections with Preissmann slots
    int chan_table_preissmann = 0; // look-up table sections with Preissmann slots
    int chan_tables_read = 0;      // look-up table section data were read
    // backwater channel initialisation flag; cleared by main_readprj and set by nothing
    int chan_backwater = 0;
    // look-up table data were read; cleared by main_readprj, set through a pointer by the channel-
    // input reader
    int chan_lookup_table = 0;
    int overbank_flow = 0;  // overbank flow exchange on (card OVERBANK_FLOW)
    int stream_loss = 0;    // stream-aquifer exchange (losing streams) on (card STREAM_LOSS)
    gFILE channel_input_fp; // channel input file, opened "r" on the file of card CHANNEL_INPUT
    // channel depth hot-start file, opened "r" (cards READ_CHAN_HOTSTART, EXPLIC_HOTSTART)
    gFILE read_chan_hotstart_depth_fp;
    // channel discharge hot-start file, opened "r" (same cards)
    gFILE read_chan_hotstart_discharge_fp;
    // channel depth hot-start file, opened "w" (cards WRITE_CHAN_HOTSTART, EXPLIC_BACKWATER)
    gFILE write_chan_hotstart_depth_fp;
    // channel discharge hot-start file, opened "w" (same cards)
    gFILE write_chan_hotstart_discharge_fp;
    gFILE outlet_hydro_fp; // outlet hydrograph file, opened "w" on the file of card OUTLET_HYDRO
    gFILE qrz_hydro_fp;    // file of card QRZ_HYDRO, opened "w"
    gFILE out_hyd_location_final_fp; // file handle (opened by main_finish_output)
    // number of hydrograph output locations (first integer of the hydrograph-location file)
    int num_hyd_locations = 0;
    int* hlink = nullptr;       // vector
    int* hnode = nullptr;       // vector
    int* gwflink = nullptr;     // vector
    int* gwfnode = nullptr;     // vector
    int* celrowloc = nullptr;   // vector
    int* celcolloc = nullptr;   // vector
    int* gnumlocater = nullptr; // vector
    int* sjunc = nullptr;       // vector
    int* sl_link = nullptr;     // vector
    int* sl_node = nullptr;     // vector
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
    int chan_mesh = 0;                // mesh channel routing (card CHAN_MESH; channel method 4)
    // the storm-sewer step delivered water to the channel in its last step
    int superlink_to_chan_flag = 0;

    // ---- Channel lakes and point inputs ----
    // cleared by the overland step; set when overland, channel or end-of-event bookings move water
    // between a lake and the cells
    int lake_ov_exchange = 0;
    int lake_gw_dv_flag = 0; // the groundwater step's last lake booking found lake exchange
    gFILE con_output_fp; // channel constituent output file, opened "w" on the base name con_output
    // name of the channel constituent output file; opened "w" into con_output_fp by
    // Setup_Channel_Contaminants
    char chan_con_output_file[2056] = "con_output";

    // ---- Channel and lake constituents ----
    int chan_con_trans = 0; // channel constituent transport on (card CHAN_CON_TRANS)
    // channel constituent concentration [constituent][link x maxnodes + node]; at the outlet node
    // times the outlet volume it gives the exit mass
    flex_array_2d<double> chan_conc{0};
    double** q_node_mass = nullptr;                  // [constituent][channel node] matrix
    double* chan_point_Q = nullptr;                  // vector
    double** chan_point_conc = nullptr;              // [constituent][channel node] matrix
    double** chan_point_mass_flux = nullptr;         // [constituent][channel node] matrix
    double** conc_qlat = nullptr;                    // [constituent][channel node] matrix
    double** chan_qlat_mass = nullptr;               // [constituent][channel node] matrix
    double** chan_kvl_source = nullptr;              // [constituent][channel node] matrix
    double* chan_kvl_dmt = nullptr;                  // vector
    double* chan_kvl_dmt_in = nullptr;               // vector; allocation name "chan_kvl_dmt"
    double* chan_kvl_dmt_out = nullptr;              // vector; allocation name "chan_kvl_dmt"
    double** qriv_mass = nullptr;                    // [constituent][channel node] matrix
    double** chan_decay_coef = nullptr;              // [constituent][channel node] matrix
    double** chan_disp = nullptr;                    // [constituent][channel node] matrix
    double** chan_mass = nullptr;                    // [constituent][channel node] matrix
    double* chan_exit_mass = nullptr;                // vector
    double** chan_gw_mass = nullptr;                 // [constituent][channel node] matrix
    double* conc_chan_node = nullptr;                // vector
    double* mass_chan_node = nullptr;                // vector
    double* disp_coef_chan_node = nullptr;           // vector
    double* source_chan_node = nullptr;              // vector
    double* disp_flux = nullptr;                     // vector
    double* advect_flux = nullptr;                   // vector
    double* temp_disp_flux = nullptr;                // vector
    double* temp_advect_flux = nullptr;              // vector
    double* cstar = nullptr;                         // vector
    double* mstar = nullptr;                         // vector
    double** lake_mass = nullptr;                    // [constituent][lake] matrix
    double** lake_conc = nullptr;                    // [constituent][lake] matrix
    double** lake_decay_coef = nullptr;              // matrix
    double** lake_decay_mass = nullptr;              // matrix
    double** lake_chan_exchange_mass = nullptr;      // [constituent][lake] matrix
    // constituent mass held by each channel node [constituent][node + link x node_dim] (kg)
    double** chan_node_mass = nullptr;
    double** lake_gw_mass = nullptr;                 // matrix
    double** lake_precip_mass = nullptr;             // matrix
    double** lake_chan_inflow_mass = nullptr;        // matrix
    double** lake_chan_outflow_mass = nullptr;       // matrix
    double** lake_ov_inflow_mass = nullptr;          // [constituent][lake] matrix
    double** lake_point_mass = nullptr;              // matrix
    double** lake_kvl_source = nullptr;              // [constituent][lake] matrix
    double* lake_kvl_dmt = nullptr;                  // vector
    double* lake_precip_vol = nullptr;               // per-lake vector
    double* lake_gw_vol = nullptr;                   // per-cell vector
    double* conc_lake = nullptr;                     // vector
    double* mass_lake = nullptr;                     // vector
    double* source_lake = nullptr;                   // vector
    double* LAKE_OV_INFLOW_MASS = nullptr;           // per-constituent vector
    double* event_lake_ov_inflow_mass = nullptr;     // per-constituent vector
    double* lake_ov_inflow_dmt = nullptr;            // vector
    double* LAKE_GW_MASS = nullptr;                  // per-constituent vector
    double* event_lake_gw_mass = nullptr;            // per-constituent vector
    double* lake_gw_dmt = nullptr;                   // vector
    double* LAKE_KVL_MASS_IN = nullptr;              // per-constituent vector
    double* LAKE_KVL_MASS_OUT = nullptr;             // per-constituent vector
    double* LAKE_POINT_MASS = nullptr;               // per-constituent vector
    double* event_lake_point_mass = nullptr;         // per-constituent vector
    double* lake_point_dmt = nullptr;                // vector
    double* LAKE_PRECIP_MASS = nullptr;              // per-constituent vector
    double* event_lake_precip_mass = nullptr;        // per-constituent vector
    double* lake_precip_dmt = nullptr;               // vector
    double* LAKE_CHAN_EXCHANGE_MASS = nullptr;       // per-constituent vector
    double* event_lake_chan_exchange_mass = nullptr; // per-constituent vector
    double* lake_chan_exchange_dmt = nullptr;        // vector
    double* LAKE_DECAY_MASS = nullptr;               // per-constituent vector
    double* event_lake_decay_mass = nullptr;         // per-constituent vector
    double* lake_decay_dmt = nullptr;                // vector
    double* LAKE_MASS_INIT = nullptr;                // per-constituent vector
    double* LAKE_MASS_FINAL = nullptr;               // per-constituent vector
    double* LAKE_MASS_BALANCE = nullptr;             // per-constituent vector
    double* event_lake_mass_init = nullptr;          // per-constituent vector
    double* event_lake_mass_final = nullptr;         // per-constituent vector
    double* event_lake_mass_balance = nullptr;       // per-constituent vector
    double* LAKE_CHAN_INFLOW_MASS = nullptr;         // per-constituent vector
    double* event_lake_chan_inflow_mass = nullptr;   // per-constituent vector
    double* lake_chan_inflow_dmt = nullptr;          // vector
    double* LAKE_CHAN_OUTFLOW_MASS = nullptr;        // per-constituent vector
    double* event_lake_chan_outflow_mass = nullptr;  // per-constituent vector
    double* lake_chan_outflow_dmt = nullptr;         // vector
    double*** chan_qlat_sed_mass = nullptr;     // [constituent][channel node][sediment class] array
    double* event_chan_qlat_sed_mass = nullptr; // per-constituent vector
    double* CHAN_QLAT_SED_MASS = nullptr;       // per-constituent vector
    // sediment-bound constituents of the cells, read and moved by the channel sediment exchange:
    // dissolved fraction of the soil mass [constituent][cell][layer]
    double*** soil_diss_frac = nullptr;
    // attached mass per unit volume of suspended sediment [constituent][cell][class]
    double*** ov_susp_sed_conc = nullptr;
    double** ov_susp_sed_mass = nullptr; // attached mass of suspended sediment [constituent][cell]
    double** ov_soil_sed_mass = nullptr; // attached mass of loose sediment [constituent][cell]
    double** chan_tot_node_mass = nullptr;      // [constituent][channel node] matrix
    // [constituent][channel node][sediment class] array
    double*** chan_sed_contam_node_conc = nullptr;
    double* event_chan_outlet_sed_mass = nullptr; // per-constituent vector
    // run total of sediment-attached contaminant mass leaving at the outlet, summary line "Exiting
    // outlet"
    double* CHAN_OUTLET_SED_MASS = nullptr;
    // event total of channel exchange between dissolved and sediment-attached phases
    double* event_chan_sed_source_mass = nullptr;
    // run total of channel dissolved/attached exchange, summary line "Exchange with sediment"
    double* CHAN_SED_SOURCE_MASS = nullptr;
    // channel total of dissolved plus attached mass, event summary line "Total
    // (dissolved+attached)"
    double* CHAN_TOT_NODE_MASS = nullptr;
    // sediment-attached contaminant mass in channels, summary lines "Final suspended" / "Attached
    // to suspended sed"
    double* CHAN_SED_TOT_MASS = nullptr;
    // dissolved contaminant flux written to the link/node output
    double** dissolved_chan_flux = nullptr;
    // sediment-attached contaminant flux for the link/node output
    double** attached_chan_flux = nullptr;
    double*** lake_sed_contam_conc = nullptr;    // 3-D array
    double** ov_lake_sed_source = nullptr;       // matrix
    double** chan_lake_sed_source = nullptr;     // matrix
    double** lake_tot_mass = nullptr;            // matrix
    double** lake_settled_sed_mass = nullptr;    // matrix
    double** lake_sed_contam_source = nullptr;   // matrix
    double* lake_sed_contam_dmt = nullptr;       // vector
    double** lake_fraction_dissolved = nullptr;  // matrix
    double*** lake_sed_fract_attached = nullptr; // 3-D array
    // event attached-contaminant mass entering lakes from overland, event summary line "Overland
    // inflow"
    double* event_ov_lake_sed_contam_mass = nullptr;
    // event attached-contaminant mass entering lakes from channels, event summary line "Channel
    // inflow"
    double* event_chan_lake_sed_contam_mass = nullptr;
    // event exchange between attached and dissolved contaminant in lakes, event summary line
    // "Exchange with attached"
    double* event_lake_sed_contam_source_mass = nullptr;
    // event attached-contaminant mass settled in lakes
    double* event_lake_settled_sed_mass = nullptr;
    double* OV_LAKE_SED_CONTAM_MASS = nullptr;     // vector
    double* CHAN_LAKE_SED_CONTAM_MASS = nullptr;   // vector
    double* LAKE_SED_CONTAM_SOURCE_MASS = nullptr; // vector
    double* LAKE_SETTLED_SED_MASS = nullptr;       // vector
    // uniform channel dispersion coefficient that seeds the per-node dispersion array (card
    // CHAN_DISP_COEF)
    double chan_disp_coef = 0.0;
    // initial dissolved concentration given to every channel node and lake (card INIT_CHAN_CONC)
    double init_chan_conc = 0.0;
    // first-order channel/lake decay coefficient per day; divided by 86400 into the per-second
    // decay arrays (card CHAN_DECAY_COEF)
    double chan_decay_coef_per_day = 0.0;
    // run total of dissolved channel mass lost to decay, summary line "Mass decay loss"
    double* CHAN_MASS_DECAY = nullptr;
    // initial dissolved mass in channels, summary line "Initial Mass in Channels"
    double* CHAN_MASS_INIT = nullptr;
    // final dissolved mass in channels, summary line "Final Mass in Channels"
    double* CHAN_MASS_FINAL = nullptr;
    double* CHAN_POINT_MASS = nullptr; // run total of channel point-source mass gain
    // run total of groundwater mass gain/loss of channels, summary line "Groundwater mass
    // gain/loss"
    double* CHAN_GW_MASS = nullptr;
    // run total of mass gained from overland (lateral inflow), summary line "Mass gain from
    // overland"
    double* CHAN_LAT_MASS = nullptr;
    double* CHAN_MASS_OUT = nullptr; // run total of dissolved mass leaving at the outlet
    // run total of channel mass lost to the nutrient kinetics, summary line "Mass lost to KVL
    // kinetics"
    double* CHAN_KVL_MASS_OUT = nullptr;
    // run total of channel mass gained from the nutrient kinetics, summary line "Mass gained from
    // KVL kinetics"
    double* CHAN_KVL_MASS_IN = nullptr;
    // dissolved channel mass-balance error in percent, (in - out)/in*100, 0 when in <= 1e-16
    double* CHAN_MASS_BALANCE = nullptr;
    // event dissolved channel mass lost to decay, event summary line "Mass decay loss"
    double* event_chan_decay_mass = nullptr;
    // dissolved channel mass at event start, event summary line "Initial Dissolved Mass in
    // Channels"
    double* event_chan_mass_init = nullptr;
    double* event_chan_point_mass = nullptr; // event channel point-source mass
    // event groundwater exchange of channel mass, event summary line "Groundwater net mass
    // gain(+)/loss(-)"
    double* event_chan_gw_mass = nullptr;
    // event mass gained from overland, event summary line "Mass gain from overland"
    double* event_chan_lat_mass = nullptr;
    // event dissolved mass leaving at the outlet, event summary line "Outlet mass flux"
    double* event_chan_mass_out = nullptr;
    // event channel mass lost to the nutrient kinetics, event summary line "Mass lost in KVL
    // kinetics"; allocated under the name of event_chan_mass_out
    double* event_chan_kvl_mass_out = nullptr;
    // event channel mass gained from the nutrient kinetics, event summary line "Mass gained in KVL
    // kinetics"
    double* event_chan_kvl_mass_in = nullptr;
    // channel mass change from groundwater exchange in the current step
    double* chan_gw_dmt = nullptr;
    double* chan_qout_dmt = nullptr;  // channel mass leaving at the outlet in the current step
    double* chan_point_dmt = nullptr; // channel point-source mass in the current step
    double* chan_decay_dmt = nullptr; // channel mass lost to decay in the current step
    double* chan_qlat_dmt = nullptr;  // channel mass gained from lateral inflow in the current step

    // ---- Rain file and current rain event ----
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
    // 1 when the current rain event gives ACCUM cards (accumulated depths, turned into rates by
    // difference)
    int precip_accum = 0;
    // number of rain gages of the current event (NRGAG card of the rain file; -1 read as radar grid
    // files)
    int nrgag = 0;
    int nrpds = 0; // number of rain periods of the current event (NRPDS card of the rain file)
    // nearest rain gage, allocated on first use when the event has more than one gage and
    // rain_thiessen is on, filled by find_neighbor
    int* nearest = nullptr;
    double* easting = nullptr;  // easting of each rain gage of the current event, 1-based
    double* northing = nullptr; // northing of each rain gage of the current event
    // [gage][period] rain values of the current event, grown to nrgag+1 by nrpds+1 by
    // read_precip_data
    flex_array_2d<double> gage_values{0};
    // year of the start of the current rain event (or of the START_DATE of a uniform-rain run);
    // 1000 when no more rain data
    int event_year = 0;
    int event_month = 0;  // month of the start of the current rain event
    int event_day = 0;    // day of the start of the current rain event
    int event_hour = 0;   // hour of the start of the current rain event
    int event_minute = 0; // minute of the start of the current rain event
    // simulation time (Julian days) when the current rain event was read
    double event_begin_time = 0.0;
    // rain-reading state: 0 ready to read the next event, 1 event read (raining), 2 no more data in
    // the rain file, 3 no more data and the event is over
    int rain_status = 0;
    // dates of the rain periods of the current event as read from the rain file (read_precip_data
    // fills elements 1..nrpds; 0 ignored)
    zeroed_table<date, 100000> event_dates;
    // [2000][150] radar grid file names of the rain file, allocated when the gage count reads
    // "files"
    char** radar_filenames = nullptr;
    // radar grid precipitation state (headers, mapping of radar cells to grid cells, current radar
    // values)
    radar_container radar;
    // Julian start time of each rain event of the rain file, 1-based; zeroed by the constructor;
    // bounds the events to 1,999
    double event_start_julian[2000] = {};
    double rain_intensity = 0.0; // uniform rainfall intensity in mm/h (card RAIN_INTENSITY)
    // 1 when rain is uniform (precipitation mode 0, card PRECIP_UNIF): intensity and duration come
    // from the project file
    int precip_unif = 0;
    double rain_duration = 0.0; // uniform rainfall duration in minutes (card RAIN_DURATION)
    // number of rain events found in the rain file (forced to 1 when neither LONG_TERM nor the TPX
    // coupling is on)
    int num_precip_events = 0;
    // index of the current rain period of the event, 1-based (set to 1 when an event is read;
    // counted up each rain step of uniform rain)
    int rain_period = 1;
    // cell-mean rainfall rate of the current step, written with the time to the RAINFALL_MMPH file
    double mean_rainfall = 0.0;
    // 1 when `ri` was written since the rain distribution last checked it; the per-cell test and
    // mean of the rates run only then (every writer of ri sets it; 1 at the start of a run)
    int rain_rates_changed = 1;

    // ---- Sediment ----
    // overland sediment arrays (erodibility parameters, sediment volumes and fluxes per cell and
    // class)
    ov_sed_var_struct* ov_sed = nullptr;
    // sediment options sub-record: flags, erosion option, water temperature and viscosity, class
    // count, nine output file names and six output gFILEs
    ov_sed_flags sed_flags;
    int num_sed_locations = 0; // number of sedigraph output locations read from the IN_SED_LOC file
    int* snode = nullptr;      // channel node of each sedigraph location
    int* slink = nullptr;      // channel link of each sedigraph location
    // grain size dividing sand classes from wash-load classes (card SAND_SIZE)
    double sand_size = 0.0;
    // [flattened node/link index][sediment class+1] maximum channel sediment discharge
    double** qsmax = nullptr;
    // maximum total channel sediment discharge for the link/node output
    double** qsmax_total = nullptr;
    double** ov_sed_conc = nullptr; // matrix
    int num_sand_classes = 0; // number of sediment classes whose grain size is not below sand_size
    int num_wash_classes = 0; // number of sediment classes finer than sand_size (wash load)
    double** GLOBAL_MASS_SED = nullptr; // matrix
    double** GLOBAL_VOL_SED = nullptr;  // matrix
    // sediment volume moved from overland into channel lakes
    double** sed_vol_overland_to_lake = nullptr;
    // event suspended-sediment volume from overland into lakes
    double** SS_vol_overland_to_lake = nullptr;
    // suspended-sediment volume from lakes back to overland
    double** SS_vol_lake_to_overland = nullptr;
    double** SS_vol_lake_settled = nullptr; // event suspended-sediment volume settled in lakes
    double** SS_conc_lake = nullptr;        // suspended-sediment concentration in lakes in mg/L
    double** SS_conc_vol_lake = nullptr;    // suspended-sediment concentration in lakes in cc/m3
    double** SS_vol_lake = nullptr;         // suspended-sediment volume in lakes
    // 1 for a sand class (grain size not below sand_size), 0 for a wash-load class
    int* sand = nullptr;
    // event suspended-sediment volume from channels into lakes
    double** SS_vol_chan_to_lake = nullptr;
    // event suspended-sediment volume from lakes into channels
    double** SS_vol_lake_to_chan = nullptr;
    double** GLOBAL_SS_vol_lake_to_chan = nullptr;      // run total of SS_vol_lake_to_chan
    double** GLOBAL_SS_vol_chan_to_lake = nullptr;      // run total of SS_vol_chan_to_lake
    double** GLOBAL_sed_vol_overland_to_lake = nullptr; // run total of sed_vol_overland_to_lake
    double** GLOBAL_SS_vol_lake_to_overland = nullptr;  // run total of SS_vol_lake_to_overland
    double** GLOBAL_SS_vol_overland_to_lake = nullptr;  // run total of SS_vol_overland_to_lake
    double** GLOBAL_SS_vol_lake_settled = nullptr;      // run total of SS_vol_lake_settled
    double*** qlat_lake = nullptr;                      // 3-D array
    double** qlat_lake_sed = nullptr;                   // matrix
    // settling velocity: Stokes fall velocity for grains up to 1e-4 m, else
    // 8*nu/d*(sqrt(1+0.0139*D*^3)-1)
    double* sed_fall = nullptr;
    double* sed_density = nullptr; // density, specific gravity * 998.2 * 1000
    // lake sediment array of the channel sediment step, allocated by Setup_Channel_Sediment, used
    // by channel routing
    double** lake_depo_vol = nullptr;
    double* tot_lake_depo_in = nullptr; // run total of overland sand settled in lake boundaries
    double tot_lake_wash_settled = 0.0; // run total of wash load settled in lakes in m3
    double tot_lake_wash_in = 0.0;      // run total of wash load entering lakes from overland in m3
    // lake sediment array of the channel sediment step, used by channel routing
    double* lake_into_vol = nullptr;
    double* tot_lake_sand_in = nullptr; // run total of sand carried from channels into lakes
    // lake sand array of the channel sediment step, used by channel routing
    double* totalsand = nullptr;
    double tot_sand_to_chan = 0.0;   // run total of sand delivered from overland to channels in m3
    double event_lake_wash_in = 0.0; // event wash load entering lakes from overland in m3
    double event_lake_wash_settled = 0.0; // event wash load settled in lakes in m3
    double* event_lake_sand_in = nullptr; // event sand from channels into lakes
    double* event_lake_depo_in = nullptr; // event overland sand settled in lake boundaries
    double* init_sed_vol_lake = nullptr;  // suspended sediment volume at event start
    // 1 when sediment is routed in channels: set by the consistency checks for SOIL_EROSION with
    // channel routing, kept only if the channel input file holds erodable trapezoidal links (link
    // type 30), else the run stops
    int chan_sed_routing = 0;
    // copy of chan_sed_routing taken before the channel input file is read; compared with what the
    // file allows
    int chan_sed_routing_requested = 0;
    int in_sed_loc = 0; // 1 when sedigraph output locations are read (card IN_SED_LOC)
    // 1 when the outlet total suspended sediment series is written (card OUTLET_SED_TSS)
    int outlet_sed_tss = 0;
    // 1 when suspended sediment series are written at the output locations (card OUT_TSS_LOC)
    int out_tss_loc = 0;
    double** new_bel = nullptr; // updated channel bed elevation
    // channel bed elevation at the start of the run, before any bed adjustment
    double** org_bel = nullptr;
    double*** qlat_sed = nullptr; // lateral sediment inflow array of the channel sediment step
    // accumulated counterpart of qlat_sed, also read by the final summary
    double*** qlat_tot_sed = nullptr;
    double*** ch_wash_vol = nullptr; // wash-load volume in suspension in channel nodes
    // [flattened node/link index][sediment class] suspended-sediment concentration by volume at
    // channel nodes
    double** SS_node_conc_vol = nullptr;
    double** SS_node_conc = nullptr; // matrix
    double*** ch_sand_vol = nullptr; // [node][link][sediment class+1] sand volume in channel nodes
    double* qs_out_chan_sand = nullptr;    // sand discharge at the channel outlet in the step
    double* qs_out_chan_wash = nullptr;    // wash-load discharge at the channel outlet in the step
    double* tot_sed_to_chan = nullptr;     // run total of sediment from overland to channels
    double tot_sand_out = 0.0;             // run total of sand discharged at the outlet in m3
    double tot_wash_out = 0.0;             // run total of wash load discharged at the outlet in m3
    double run_init_chan_sand_vol = 0.0;   // sand volume in channels at the start of the run in m3
    double sed_porosity = 0.0;             // porosity of deposited sediment (card SED_POROSITY)
    double event_init_wash_vol = 0.0;      // wash load in suspension at event start in m3
    double event_init_chan_sand_vol = 0.0; // sand volume in channels at event start in m3
    // event wash load discharged at the outlet in m3; passed to the calibration event record
    double event_wash_out = 0.0;
    double event_max_wash_rate = 0.0;    // event maximum rate of wash-load discharge in m3/s
    double event_sand_out = 0.0;         // event sand discharged at the outlet in m3
    double* event_sed_to_chan = nullptr; // event sediment from overland to channels
    double event_sand_to_chan = 0.0;     // event sand delivered from overland to channels in m3

    // ---- Snow, frozen ground and their clocks ----
    // [flattened node/link index][sediment class] sediment concentration at channel nodes for the
    // link/node output
    double** chan_sed_conc = nullptr;
    // snow water equivalent per cell: the "swe" maps and the "Snow Water Equivalent" dataset
    double* snowdepth = nullptr;
    // snow depth per cell: the "sd" maps and the "Snow Depth" dataset
    double* snowdepth_m = nullptr;
    // [cell][melt wave][1..] meltwater waves routed through the snowpack; waves with less than 1e-8
    // are cleared
    double*** Melt_Waves = nullptr;
    double* Snowpack_Temp = nullptr;      // array of the snow model
    double* Snowpack_Density = nullptr;   // array of the snow model
    double* Prev_Timestep_Temp = nullptr; // array of the snow model
    // default values of the seven SNAP snow-model parameters (elements 1 to 7; element 0
    // unused), copied into snap_korve_params[cell][1..7] of every cell in long-term runs
    double snap_param_defaults[8] = {0.0, 0.0, 0.0, 3.0, 0.67, 10.0, 3.0, 0.0};
    int snap_timestep = 3600; // SNAP snow-model time step in seconds, 3600
    // [cell][1..23] SNAP snow state; elements 16 and 10 start at 3.0 and 0.67 in long-term runs,
    // the rest at 0
    double** sn_stat = nullptr;
    // [cell][..] SNAP snow parameters; elements 1..7 from snap_param_defaults, then snap_timestep,
    // snap_param_9 and snap_param_10
    double** snap_korve_params = nullptr;
    double*** wave = nullptr; // [cell][1..51][1..5] meltwater wave table of the SNAP model
    // SNAP parameter copied into every cell's parameter record after the time step, default 1.0
    double snap_param_9 = 1.0;
    // SNAP parameter copied twice into every cell's parameter record, 0.077
    double snap_param_10 = 0.077;
    // 1 once snow is on the ground: set when precipitation falls as snow in a long-term run, when
    // an initial snow water equivalent is read, and by the snow step
    int snow_present = 0;
    // 1 while some cell still holds melt water in its melt waves (set and cleared by the snow step
    // and the melt-to-overland step)
    int melt_water_left = 0;
    // the melt-to-overland step runs only when 1; cleared when no melt water is left
    int melt_to_ov_active = 0;
    double snow_melt_param_a = 80.0;  // constant 80.0 handed to snow_melt by the snowmelt step
    double snow_melt_param_b = 27.0;  // constant 27.0 handed to snow_melt by the snowmelt step
    double event_init_snow_vol = 0.0; // snow water volume (liquid equivalent) at event start
    double event_melt_vol = 0.0;      // meltwater volume of the event
    // frozen ground index per cell, computed by frost_index and read by infiltration, ET, drains
    // and storm sewers
    double* CFGI = nullptr;
    int cfgi_flag = 0; // 1 when the continuous frozen ground index is computed (card CFGI)
    // frozen ground index value, default 83 (card CFGI_INDEX), passed to the Richards,
    // redistribution and multi-layer infiltration steps
    double cfgi_index = 83.0;
    // frozen ground index coefficient, default 0.5 (card CFGI_K), passed to frost_index
    double cfgi_k = 0.5;
    double** temp_hr = nullptr;         // matrix
    double* daily_temp = nullptr;       // vector
    double* ATI_2 = nullptr;            // array of the snow model, written as a map output
    double* D_2 = nullptr;              // array of the snow model
    double** SNOW_PRECIP_6HR = nullptr; // [cell][..] array of the snow model
    // array of the snow model, also passed to canopy interception, sublimation and drip
    double* H_Val = nullptr;
    int* St_Event = nullptr;       // marker of the snow model
    double* TSNOW_P = nullptr;     // array of the snow model
    double* TSNOW_T = nullptr;     // array of the snow model
    double* PSNOW_Total = nullptr; // array of the snow model
    double* Wq = nullptr;          // array of the snow model
    double* Wi = nullptr;          // array of the snow model
    double* MF_Max = nullptr;      // vector
    double* MF_Min = nullptr;      // vector
    double* fr_use = nullptr;      // vector
    double* SCF = nullptr;  // array of the snow model, also read by the overland and ET steps
    double* TIPM = nullptr; // vector
    double* NMF = nullptr;  // vector
    // rain/snow threshold air temperature: the SNOW_PXTEMP card value when that card is given, else
    // 0
    double pxtemp = 0.0;
    double* fua = nullptr;   // vector
    double* PLWHC = nullptr; // vector
    // 1 when snow interception, sublimation and drip in the canopy are simulated (card
    // SNOW_CANOPY_INTERCEPT)
    int snow_canopy_intercept = 0;
    int nwsrfs_snow = 0; // 1 for the NWSRFS temperature-index snow model (card NWSRFS_SNOW)
    // 1 for the NWSRFS snow model with radiation (card NWSRFS_SNOW_W_RAD)
    int nwsrfs_snow_w_rad = 0;
    int eb_snow = 0;          // 1 for the energy-balance snow model (card EB_SNOW)
    int hy_snow = 0;          // 1 for the hybrid snow model (card HY_SNOW)
    int reb_snow = 0;         // 1 for the reduced energy-balance snow model (card REB_SNOW)
    double* S2 = nullptr;     // vector
    int nwsrfs_retention = 0; // 1 for NWSRFS meltwater retention (card NWSRFS_RETENTION)
    // 1 for SNAP meltwater retention with six melt waves (card SNAP_RETENTION)
    int snap_retention = 0;
    int multiple_melt_waves = 0; // 1 when several melt waves are tracked (card MULTIPLE_MELT_WAVES)
    // 1 when snow depth is computed with the SNAP method (card SNAP_SNOW_DEPTH)
    int snap_snow_depth = 0;
    // 1 when meltwater is routed laterally over the overland (card ROUTE_LAT_SNOW)
    int route_lat_snow = 0;
    int num_melt_waves = 0; // number of melt waves per cell: 6 with SNAP_RETENTION, else 1
    // 1 when NWSRFS snow parameters vary by elevation band (card NWSRFS_ELEV_SNOW)
    int nwsrfs_elev_snow = 0;
    gFILE nwsrfs_elev_snow_fp; // elevation-based NWSRFS snow parameter file (card NWSRFS_ELEV_SNOW)
    char nwsrfs_elev_snow_file[2056] = {}; // file name of card NWSRFS_ELEV_SNOW
    // 1 when hydrometeorological values vary with orography (cards OROGVAR_HMET and
    // HMET_OROG_GAGES)
    int orogvar_hmet = 0;
    // 1 when orographic hydrometeorological gages are read (card HMET_OROG_GAGES)
    int hmet_orog_gages = 0;
    // the two numbers of the orographic gage file's header: elevation of the weather-file gage and
    // of the orographic gage, m
    double orog_gage_elev1 = 0.0;
    double orog_gage_elev2 = 0.0;
    int nwsrfs_mf_max = 0;       // 1 when card NWSRFS_MF_MAX is given
    int nwsrfs_mf_min = 0;       // 1 when card NWSRFS_MF_MIN (minimum melt factor) is given
    int nwsrfs_fr_use = 0;       // 1 when card NWSRFS_FR_USE is given
    int nwsrfs_scf = 0;          // 1 when card NWSRFS_SCF is given
    int hmet_elev_gage = 0;      // 1 when card HMET_ELEV_GAGE is given
    int hmet_lapse_rate = 0;     // 1 when card HMET_LAPSE_RATE is given
    int nwsrfs_tipm = 0;         // 1 when card NWSRFS_TIPM is given
    int nwsrfs_nmf = 0;          // 1 when card NWSRFS_NMF is given
    int nwsrfs_fua = 0;          // 1 when card NWSRFS_FUA is given
    int nwsrfs_plwhc = 0;        // 1 when card NWSRFS_PLWHC is given
    int snow_temp_base = 0;      // 1 when card SNOW_TEMP_BASE is given
    int snow_pxtemp = 0;         // 1 when card SNOW_PXTEMP is given (its value goes to pxtemp)
    double snow_dt = 0.0;        // snow step interval in seconds, 3600 in long-term runs
    double snow_dt_days = 0.0;   // snow step interval in days
    double snow_last_time = 0.0; // simulation time (Julian days) of the last snow step
    // simulation time (Julian days) of the next snow step; the step runs when it is within 0.01 s
    // of the current time
    double snow_next_time = 0.0;
    double* snow_melt_to_ov = nullptr; // meltwater released to the overland
    // interval of the melt-to-overland step in seconds (the overland step's), default 1.0
    double snow_to_ov_dt = 1.0;
    double snow_to_ov_dt_days = 0.0;   // interval of the melt-to-overland step in days
    double snow_to_ov_last_time = 0.0; // simulation time of the last melt-to-overland step
    double snow_to_ov_next_time = 0.0; // simulation time of the next melt-to-overland step

    // ---- Overland lakes ----

    // ---- Output switches and the option records ----
    int rate_of_infil = 0;     // 1 when infiltration rate maps are written (card RATE_OF_INFIL)
    // 1 when channel discharge output is written (card CHAN_DISCHARGE); cleared by the consistency
    // checks when channels are not routed
    int chan_discharge = 0;
    // 1 when concentration series at locations are written (card OUT_CON_LOCATION)
    int out_con_location = 0;
    // 1 when mass series at locations are written (card OUT_MASS_LOCATION)
    int out_mass_location = 0;
    double* h_dep = nullptr; // overland depth prepared for the map and screen outputs
    // number of the last output time of the grid-file map form (the first files carry 0001)
    int map_file_count = 0;
    // first column of the series in long-term runs: the decimal year, or the Julian day with
    // STRICT_JULIAN_DATE
    double lt_output_time = 0.0;
    // lines written to the outlet hydrograph file; the QRZ hydrograph reads back this many
    int hyd_output_count = 0;
    // record index of each link-node output, advanced after each record it writes
    int chan_depth_ts = 0;
    int chan_sed_flux_ts = 0;
    int chan_discharge_ts = 0;
    int chan_velocity_ts = 0;
    int chan_stage_ts = 0;
    int pipe_flow_ts = 0;
    int pipe_head_ts = 0;
    int pipe_tile_ts = 0;
    // channel depth (m) and discharge (m3/s) extremes of the last STREAM_INFO report, with the
    // node and link where each was found (-1 when none)
    double max_yp = 0.0;
    double min_yp = 0.0;
    double max_qp = 0.0;
    double min_qp = 0.0;
    int max_yp_node = 0, max_yp_link = 0, min_yp_node = 0, min_yp_link = 0;
    int max_qp_node = 0, max_qp_link = 0, min_qp_node = 0, min_qp_link = 0;
    // constituent output datasets: the count of contaminant constituents, the same count when
    // their map datasets exist, and per constituent its concentration (entry 1) and mass (entry
    // 2) map and link-node datasets
    int num_contam_datasets = 0;
    int num_ov_contam_datasets = 0;
    flex_array_2d<output_2dg_dataset> ov_contam_datasets{0};
    flex_array_2d<output_ln_dataset> st_contam_datasets{0};
    // 1 when maps are written into QRZ dataset files (MAP_TYPE non-zero); 0 for GRASS ASCII maps
    // per output time (MAP_TYPE 0)
    int qrz_maps = 0;
    int start_hhmm = 0; // start time as hour*100+minute, written in the QRZ hydrograph header
    // start date as year*10000+month*100+day, written in the QRZ hydrograph header
    int start_yyyymmdd = 0;
    // 1 when the QRZ map datasets are binary (MAP_TYPE 2): records of int 200, short 1 and the
    // double time instead of the text line "TS 1 %lf"
    int qrz_binary_maps = 0;
    // Map dataset files of the map cards in the dataset forms (MAP_TYPE 1 and 2), opened at
    // start-up; FLOOD_GRID uses flood_grid_fp and the sediment maps the files of sed_flags.
    gFILE depth_map_fp;
    gFILE discharge_map_fp;
    gFILE dis_rain_map_fp;
    gFILE inf_depth_map_fp;
    gFILE rate_of_infil_map_fp;
    gFILE surf_moist_map_fp;
    gFILE gw_output_map_fp;
    gFILE ov_con_map_fp;
    gFILE gw_recharge_cum_map_fp;
    gFILE gw_recharge_inc_map_fp;
    gFILE snow_swe_map_fp;
    gFILE snow_sd_map_fp; // SNOW_SD_FILE: no dataset is opened for it
    // snow-temperature map dataset of card SNOW_TEMP (values ATI_2)
    output_2dg_dataset snow_temp_dataset;
    // TALF handles of the standard map datasets by index 0-14, and of the TALF groups (no
    // input selects TALF, so they stay 0)
    int map_talf_handles[kNumStandardMaps] = {};
    int talf_opened = 0;
    int talf_grid_group = 0;
    int talf_stream_group = 0;

    // ---- Card file names ----
    // file name of card MAPPING_TABLE; read by every mapping-table reader
    char mapping_table_file[2056] = {};
    char st_mapping_table_file[2056] = {}; // file name of card ST_MAPPING_TABLE
    // TALF file from which input maps and tables would be read when talf_input is set; only the
    // constructor writes it (empty)
    char talf_input_file[2056] = {};
    // hourly weather file name of whichever of HMET_SURFAWAYS, HMET_SAMSON, HMET_QTA, HMET_ASCII is
    // given (long-term runs)
    char hmet_file[2056] = {};
    char hmet_orog_gages_file[2056] = {}; // file name of card HMET_OROG_GAGES
    // channel hot-start files: the base name of EXPLIC_HOTSTART / READ_CHAN_HOTSTART (read) or of
    // WRITE_CHAN_HOTSTART / EXPLIC_BACKWATER (written) followed by ".dht" (depths) or ".qht"
    // (discharges); held whole, however long the base name
    std::string read_chan_hotstart_depth_file;
    std::string read_chan_hotstart_discharge_file;
    std::string write_chan_hotstart_depth_file;
    std::string write_chan_hotstart_discharge_file;
    // file name of card STREAM_CELL (grid-stream connectivity), copied with explicit channel
    // routing
    char stream_cell_file[2056] = {};
    char out_well_location_file[2056] = {};       // file name of card OUT_WELL_LOCATION
    char soil_type_map_file[2056] = {};           // file name of card SOIL_TYPE_MAP
    char optimize_file[2056] = {}; // file name of card OPTIMIZE (optimization output)

    // ---- Groundwater, Richards soil columns, weather gages and radiation ----
    // 1 for infiltration method 3, multi-layer soil Green-Ampt (card INF_LAYERED_SOIL); with it
    // soil-moisture accounting is on
    int inf_layered_soil = 0;
    double* wetdep = nullptr; // layered-soil infiltration array passed to inf_gna_multi
    // [cell][layer] soil moisture of the multi-layer soil, passed to the GIPL moisture linkage and
    // read by the hot-start and infiltration steps
    double** THETA_ML = nullptr;
    char in_sed_loc_file[2056] = {}; // file name of card IN_SED_LOC (sedigraph locations)
    // 1 when the adjusted elevation map is written at the end (card ADJUST_ELEV)
    int adjust_elev = 0;
    gFILE adjust_elev_fp;             // file handle (opened by main_finish_output)
    char adjust_elev_file[2056] = {}; // file name of card ADJUST_ELEV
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
    // sweep-order toggle of the groundwater step, 1 or 2, flipped after every groundwater step;
    // default 1
    int gw_alternate = 1;
    int gw_lsor_dir = 0; // LSOR direction option of the groundwater solver (card GW_LSOR_DIR)
    // relaxation coefficient of the groundwater solver, default 1.0 (card GW_RELAX_COEFF)
    double gw_relax_coeff = 1.0;
    double gw_unif_porosity = 0.0; // uniform aquifer porosity (card GW_UNIF_POROSITY)
    // leakage rate to the deep aquifer (card GW_LEAKAGE_RATE), used by infiltration and the
    // groundwater step
    double gw_leakage_rate = 0.0;
    // convergence criterion of the groundwater LSOR solver, card default 1e-5 (card GW_LSOR_CON)
    double gw_lsor_con = 0.0;
    // return code of the last channel routing call (ex_flow_route) or stream-aquifer exchange
    // (gw_chan_exchange)
    int chan_route_status = 0;
    // 1 while channel routing has work in a long-term run (set by channel setup, hot start, lakes
    // above their outlet, TPX event runs, drains, storm sewers, groundwater and the end-of-event
    // step
    int chan_active = 0;
    // 1 while the storm-sewer network has to be computed (set by the time-step setup, the event
    // start and the melt step
    int superlink_active = 0;
    // unsaturated/saturated coupling value, card default 0.75 (card SINGLE_UNSAT_SAT), read by the
    // infiltration setup
    double single_unsat_sat = 0.0;
    double* gw_unsat_exchange = nullptr; // groundwater step array
    // event volume moved from groundwater to the unsaturated zone, recharge excluded, in m3
    double event_gw_to_unsat_vol = 0.0;
    double* qwell = nullptr; // groundwater step array
    // groundwater array filled by Read_GW2 from the flux table and used by the groundwater step
    double* qwell_static = nullptr;
    // groundwater recharge array set up by the infiltration setup and used by the groundwater step
    double* qrecharge = nullptr;
    double* source = nullptr; // groundwater step array, also written as a map
    // exfiltration array allocated by Read_GW1, used by infiltration and the groundwater step
    double* exfiltrate = nullptr;
    // channel/groundwater exchange array shared by the groundwater step and channel routing
    double* river_source = nullptr;
    double event_gw_to_chan_vol = 0.0; // event volume from groundwater to channels in m3
    double event_chan_to_gw_vol = 0.0; // event volume from channels to groundwater in m3
    // run total of net lateral inflow into channels (inflow plus outflow totals)
    double chan_lat_net_vol = 0.0;
    double chan_lat_in_vol = 0.0;  // run total of lateral flow into channels
    double chan_lat_out_vol = 0.0; // run total of lateral flow out of channels
    // chan_lat_net_vol at event start; the event summary prints "net volume of lateral inflow:" as
    // the difference
    double event_start_chan_lat_net_vol = 0.0;
    double event_start_chan_lat_in_vol = 0.0;  // chan_lat_in_vol at event start
    double event_start_chan_lat_out_vol = 0.0; // chan_lat_out_vol at event start
    double tot_gw_to_river_flux = 0.0;         // run total flux from groundwater to channels
    double tot_river_to_gw_flux = 0.0;         // run total flux from channels to groundwater
    double gw_to_lake_vol = 0.0;               // volume from groundwater to lakes
    double lake_to_gw_vol = 0.0;               // volume from lakes to groundwater
    double tot_gw_to_lake_flux = 0.0;          // run total flux from groundwater to lakes
    double tot_lake_to_gw_flux = 0.0;          // run total flux from lakes to groundwater
    // stream-aquifer exchange kept for event start and hydrograph output
    double** av_qriv = nullptr;
    double* gwh = nullptr;        // groundwater solver array passed to groundwater
    double* elevgw_old = nullptr; // groundwater step array of the previous heads
    // groundwater boundary array read from the GW_BOUNDFILE map and by the XY groundwater boundary
    // set-up
    int* gwbound = nullptr;
    // copy of the groundwater boundary types made by Read_New_Streams
    int* og_gwbound_type = nullptr;
    int* yes_exfil = nullptr; // 1 when groundwater reaches the surface and exfiltrates
    // 1 when any cell exfiltrates (yes_exfil set) after a groundwater step
    int gw_exfiltration = 0;
    int* num_unsat_cells = nullptr;   // vector
    double tot_gw_inputs = 0.0;       // run total of inputs to groundwater
    double run_init_gw_vol = 0.0;     // groundwater volume at the start of the run
    double tot_unsat_to_gw_vol = 0.0; // run total volume from the unsaturated zone into groundwater
    double tot_gw_recharge = 0.0;     // run total recharge to groundwater
    double tot_gw_leakage = 0.0;      // run total leakage to the deep aquifer
    double tot_gw_pumping = 0.0;      // run total pumping from groundwater
    double* TXX = nullptr;            // groundwater solver array passed to groundwater
    double* TYY = nullptr;            // groundwater solver array passed to groundwater
    double* DELX = nullptr; // groundwater solver array passed to groundwater, filled by Read_GW2
    double* DELY = nullptr; // groundwater solver array passed to groundwater, filled by Read_GW2
    double* STOR = nullptr; // groundwater storage array passed to groundwater
    // aquifer conductivity in x, read from the GW_HYCOND_MAP map or the mapping table
    double* gw_Kx_hycond = nullptr;
    double* gw_Ky_hycond = nullptr;      // aquifer conductivity in y
    double gw_unif_hycond = 0.0;         // uniform aquifer conductivity (card GW_UNIF_HYCOND)
    double* gw_array_porosity = nullptr; // aquifer porosity
    int gw_well_level = 0; // 1 when well water levels are written (card GW_WELL_LEVEL)
    // number of overland depth output locations read from the OVERLAND_DEPTH_LOCATION file
    int num_overland_depth_locs = 0;
    int* overland_depth_row = nullptr; // row of each overland depth output location
    int* overland_depth_col = nullptr; // column of each overland depth output location
    // number of overland water-surface output locations read from the OVERLAND_WSE_LOCATION file
    int num_overland_wse_locs = 0;
    int* overland_wse_row = nullptr; // row of each water-surface output location
    int* overland_wse_col = nullptr; // column of each water-surface output location
    int gw_output = 0;               // 1 when groundwater head maps are written (card GW_OUTPUT)
    // 1 when a channel hot-start file is written (cards EXPLIC_BACKWATER, WRITE_CHAN_HOTSTART)
    int write_chan_hotstart = 0;
    // 1 when a channel hot-start file is read (cards EXPLIC_HOTSTART, READ_CHAN_HOTSTART)
    int read_chan_hotstart = 0;
    // at the end of a run with exfiltration, write the saturated-source map; default 1
    int satsource_output = 1;
    int num_wells = 0;          // number of wells whose levels are written, read from the well file
    int* well_row = nullptr;    // row of each output well
    int* well_column = nullptr; // column of each output well
    // soil moisture array shared by the redistribution infiltration, the groundwater step and the
    // mass balances
    double* gw_inf_redist_theta = nullptr;
    char gw_hycond_map_file[2056] = {}; // file name of card GW_HYCOND_MAP
    // file name of card GW_BOUNDFILE
    char gw_boundfile[2056] = {};
    // file name of cards GW_FLUXBOUNDTABLE / GW_FLUX_BOUNDTABLE
    char gw_fluxboundtable_file[2056] = {};
    char gw_porosity_map_file[2056] = {}; // file name of card GW_POROSITY_MAP
    char gw_well_level_file[2056] = {};   // file name of card GW_WELL_LEVEL (well level output)
    gFILE gw_boundfile_fp;                // groundwater boundary map (card GW_BOUNDFILE)
    gFILE gw_hycond_map_fp;               // groundwater conductivity map (card GW_HYCOND_MAP)
    gFILE gw_fluxboundtable_fp;           // file handle (opened by Read_GW2)
    gFILE gw_porosity_map_fp;             // groundwater porosity map (card GW_POROSITY_MAP)
    gFILE gw_well_level_fp;               // well level output (card GW_WELL_LEVEL)
    // overland depth output locations (card OVERLAND_DEPTH_LOCATION)
    gFILE overland_depth_location_fp;
    // overland water-surface output locations (card OVERLAND_WSE_LOCATION)
    gFILE overland_wse_location_fp;
    gFILE overland_depths_fp; // overland depths at locations output (card OVERLAND_DEPTHS)
    // overland water surface elevations at locations output (card OVERLAND_WSE)
    gFILE overland_wse_fp;
    char gw_output_file[2056] = {}; // file name of card GW_OUTPUT; maps "%sgw_head.%s"
    // output file "maskmap" holding the numbered watershed mask, written once by
    // read_watershed_mask
    gFILE maskmap_fp;
    // 1 when channel lakes exchange water with groundwater (returned by the channel input reader);
    // enables the channel's lake_source and the lake/groundwater totals
    int lake_gw_exchange = 0;
    double* Bdummy = nullptr; // work array of the groundwater and overland transport steps
    double* Fdummy = nullptr; // work array of the groundwater and overland transport steps
    double* Ddummy = nullptr; // work array of the groundwater and overland transport steps
    double* Edummy = nullptr; // work array of the groundwater and overland transport steps
    double* Hdummy = nullptr; // work array of the groundwater and overland transport steps
    double* Qdummy = nullptr; // work array of the groundwater step
    double* Adummy = nullptr; // work array of the overland transport step
    int inf_richards = 0;     // 1 for infiltration method 4, Richards equation (card INF_RICHARDS)
    // sum over cells of bottomfav accumulated during the event; the end-of-event balance turns it
    // into the recharge volume (sum / 100 x cell area)
    double event_bottomfav_sum = 0.0;
    // aquifer vertical cell size, card default -999.9 (card AQUIFER_DELTA_Z); passed to the soil
    // table readers and the groundwater step
    double aquifer_delta_z = 0.0;
    double* bottom_elev = nullptr;       // aquifer bottom elevation
    double* elevgw = nullptr;            // groundwater head (water table elevation)
    double* gw_flux = nullptr;           // groundwater step array
    double tot_gw_head_bound_flux = 0.0; // run total flux across groundwater head boundaries
    double** PHEAD = nullptr;            // [cell][node] Richards solver array
    double** KHEAD = nullptr;            // [cell][node] Richards solver array
    double** THETA = nullptr;            // [cell][node] soil moisture of the Richards solver
    double** WATCAP = nullptr;           // [cell][node] Richards solver array
    double** WATFLUX = nullptr;          // [cell][node] Richards solver array
    double** SOURCE = nullptr;           // [cell][node] Richards solver array
    double** KS = nullptr;               // [cell][node] Richards soil parameter array
    double** DZ = nullptr;               // [cell][node] node thickness
    double** thehac = nullptr;           // [cell][node] soil parameter array of the Brooks relation
    double** BChc = nullptr;             // [cell][node] soil parameter array of the Brooks relation
    double** BP = nullptr;               // [cell][node] soil parameter array of the Brooks relation
    double** LAM = nullptr;              // [cell][node] soil parameter array of the Brooks relation
    // [cell][node] soil parameter array of the Brooks and Havercamp relations, also read by ET and
    // the soil contaminant step
    double** THETAS = nullptr;
    // [cell][node] soil parameter array of the Brooks and Havercamp relations
    double** THETAR = nullptr;
    double** THETAWP = nullptr; // [cell][node] soil parameter array
    double** THETAFC = nullptr; // [cell][node] soil parameter array
    double** ALPHA = nullptr;   // [cell][node] soil parameter array of the Havercamp relation
    double** BETA = nullptr;    // [cell][node] soil parameter array of the Havercamp relation
    double** AHAV = nullptr;    // [cell][node] soil parameter array of the Havercamp relation
    double** BHAV = nullptr;    // [cell][node] soil parameter array of the Havercamp relation
    double* KRINTER = nullptr;  // Richards solver work array
    double* A = nullptr;        // solver work array, also read by the hydrograph output
    double* B = nullptr;        // solver work array
    double* C = nullptr;        // solver work array
    double* D = nullptr;        // solver work array
    // Richards solver work array sized by the largest of richards_node_count, the channel node
    // count and the cell count
    double* PHEADOLD = nullptr;
    double* PHEADITER = nullptr; // Richards solver work array
    double* dtr = nullptr;       // Richards array per cell
    double* avgks = nullptr;     // Richards array per cell
    double* totaldz = nullptr;   // Richards array per cell
    int* num1 = nullptr;         // soil column array filled by the soil table reader
    int* num2 = nullptr;         // soil column array filled by the soil table reader
    int* num3 = nullptr;         // soil column array filled by the soil table reader
    // soil column array filled by the soil table reader, the node count of each cell's column (loop
    // bound of the THETA x DZ sums)
    int* numcells = nullptr;
    int* numtot = nullptr;            // soil column array filled by the soil table reader
    int* bound_type = nullptr;        // soil column array of the Richards set-up
    double* bottomfav = nullptr;      // flux array passed to the soil-moisture steps
    double* gwrechage = nullptr;      // groundwater recharge per cell, written as the recharge maps
    double* gwrechargecalc = nullptr; // recharge array of the soil-moisture step
    // flux array of the soil-moisture step used with L1L2_Flux by the soil contaminant transport;
    // allocated under the name of bottomfav
    double* bottom_flux = nullptr;
    // soil flux array of the soil-moisture step, also used by the soil contaminant transport
    double* L1L2_Flux = nullptr;
    double* VOLCHANGE = nullptr; // vector
    double* MASSERROR = nullptr; // vector
    // count returned by the soil table reader (read_soil_table or ReadRichardsData)
    int richards_node_count = 0;
    double* pot_et = nullptr;           // potential ET array passed to the soil-moisture steps
    double* pot_aet = nullptr;          // ET array passed to the soil-moisture steps
    double* DIRECT_EVAP = nullptr;      // direct evaporation per cell
    double event_direct_evap_vol = 0.0; // event volume of direct evaporation in m3
    int num_hmet_gages = 1; // number of hydrometeorological gages of the gridded weather setup, 1
    // number of elevation bands: (highest - lowest cell or gage elevation) / band width + 4, band
    // width 100
    int num_elev_bands = 0;
    // height of one weather elevation band in m (band count = elevation range / height + 4);
    // default 100.0
    double hmet_band_height = 100.0;
    // [gage][1..10] gage table of the gridded weather set-up
    double** Gage_XYZ_Lev_P_rh_c_w_t_qh = nullptr;
    double** GAGE_IDW = nullptr;       // [gage][1..7] gage weights of the gridded weather set-up
    double** Dist_Cell2Gage = nullptr; // cell-to-gage distances
    // [gage][elevation band][1..6] elevation-band table of the gridded weather set-up
    double*** El_T_P_e_es_LR = nullptr;
    // [cell][hour 0..23] shaded-hour flags set by the hourly shading calculation; each row
    // allocated with new[], freed with free by the destructor
    bool** hourly_shade = nullptr;
    double* R_short = nullptr;       // radiation array per cell
    double* R_long = nullptr;        // radiation array per cell
    double* inc_solar_rad = nullptr; // radiation array per cell
    // radiation array, num_cells+1 entries with the last set to 0
    double* Cell_Aspect_Eff_Rad_Percent = nullptr;
    // short-wave contribution of the current day at 12:00 computed by Calculate_SW_Contribution in
    // the gridded weather step; passed to the snow step
    double sw_contribution = 0.0;
    // largest noon short-wave contribution over all days of the year 2008 (February with 29 days),
    // computed by the gridded weather step with Calculate_SW_Contribution
    double sw_contribution_max = 0.0;
    int* LR_Num = nullptr;              // elevation-band number per cell
    int* Hours_Since_Snow = nullptr;    // snow counter per cell of the gridded weather step
    int* melt_occurred = nullptr;       // melt flag per cell
    int* Snow_Accumulated_Hr = nullptr; // snow counter per cell
    double* albedo_w_snow = nullptr;    // albedo array per cell
    // with gridded hourly weather (format 2), cells whose snow value exceeds 1e-16 get albedo 0.83,
    // others the base albedo; default 1
    int snow_albedo_adjust = 1;
    int yes_dalr_flag = 0; // 1 when card YES_DALR_FLAG is given (dry adiabatic lapse rate)
    // value of card YES_DALR_FLAG, copied when that card is given; used by the gridded weather step
    double yes_dalr_value = 0.0;
    double* temper_gridded_sum = nullptr; // gridded temperature array per cell
    double* eff_temp_gridded = nullptr;   // gridded temperature array per cell
    // minimum vegetation transmission: card VEG_TRANS_MIN when given, else 0.4; used by the gridded
    // weather step
    double veg_trans_min = 0.0;
    // 1: terrain shading and the per-cell radiation of the basin distribution are used
    int terrain_shading = 1;
    int seasonal_rs = 0; // 1 when canopy resistance varies with the season (card SEASONAL_RS)
    // spring day of the seasonal canopy resistance (card SEASONAL_RS_SPRING)
    int seasonal_rs_spring = 0;
    int seasonal_rs_fall = 0; // fall day of the seasonal canopy resistance (card SEASONAL_RS_FALL)
    // summer start day of the seasonal canopy resistance (card SEASONAL_RS_SUMMER_START)
    int seasonal_rs_summer_start = 0;
    // summer end day of the seasonal canopy resistance (card SEASONAL_RS_SUMMER_END)
    int seasonal_rs_summer_end = 0;
    // infiltration array of the Richards step, read by the event mass balance
    double* inf_rich = nullptr;
    double event_net_infil_vol = 0.0;    // event net volume infiltrated to the soil in m3
    char water_table_file[2056] = {};    // file name of card WATER_TABLE
    char aquifer_bottom_file[2056] = {}; // file name of card AQUIFER_BOTTOM

    // ---- Summary values ----
    // number of contaminants found in the contaminant table of the mapping table ("%d contaminants
    // found"); sizes the BMP constituent arrays
    int num_contaminants = 0;
    // [contaminant][300] contaminant descriptions from the mapping table, printed in the transport
    // summaries
    char** contamdescriptions = nullptr;
    // [contaminant][300] output file names of the contaminants
    char** contamoutputfilenames = nullptr;
    // hourly evapotranspiration series file written by the ET step when Richards or soil-moisture
    // accounting is on
    gFILE evap_out_fp;
    double event_init_soil_vol = 0.0; // soil water volume at event start in m3
    // soil water total computed by the infiltration setup at the start of the run; used in the soil
    // water balance of the final summary
    double run_init_soil_water_vol = 0.0;
    int event_start_num_cells = 0;     // cell count printed at event start
    double run_init_surface_vol = 0.0; // overland water volume at the start of the run
    // overland lake volume at the start of the run (water surface minus cell elevation times cell
    // area over all lake cells)
    double run_init_oland_lake_vol = 0.0;
    double run_init_chan_vol = 0.0; // channel water volume at the start of the run
    double run_init_soil_vol = 0.0; // soil water volume at the start of the run
    double tot_precip_vol = 0.0;    // run total precipitation volume
    // evaporation returned by the last Richards or soil-moisture call (depth); added times the cell
    // area to tot_evap_vol and event_evap_vol
    double step_evap = 0.0;
    double tot_evap_vol = 0.0;            // run total evaporation volume
    // run total of evapotranspiration the soil-moisture accounts drew from below their depth (m3)
    double tot_subsoil_evap_vol = 0.0;
    double event_evap_vol = 0.0;          // event evaporation volume
    double tot_direct_evap_vol = 0.0;     // run total direct evaporation
    double tot_discharge_vol = 0.0;       // run total discharge volume at the outlet
    double tot_unsat_downward_flux = 0.0; // run total downward flux from the unsaturated zone
    double tot_infil_vol = 0.0;           // run total infiltration volume
    // sum of aquifer_storage and richards_soil_water, recomputed by the infiltration setup and each
    // groundwater step
    double subsurface_storage = 0.0;
    // sum over cells of (elevgw - bottom_elev) x gw_array_porosity x 100, recomputed by each
    // groundwater step
    double aquifer_storage = 0.0;
    // sum over cells and soil nodes of THETA x DZ (Richards runs), recomputed by each groundwater
    // step
    double richards_soil_water = 0.0;
    int num_theta_locations = 0; // count of the soil-moisture output locations
    int* cell_loc = nullptr;                 // vector
    int* cell_num = nullptr;                 // vector
    int** cell_num_2 = nullptr;              // matrix; allocation name "cell_num"

    // Figures of the end-of-event balance (m3 unless said), overwritten at every event end.
    double final_oland_lake_vol = 0.0;  // water held in overland lakes
    double final_lake_vol = 0.0;        // water in the channel lakes
    double final_snow_vol = 0.0;        // snow water on the ground and in the canopy
    double final_melt_vol = 0.0;        // melt water released and not yet routed
    double final_sac_storage_vol = 0.0; // Sacramento subsurface storage
    double event_recharge_vol = 0.0;    // recharge from the soil accounts
    // water in the soil at the end (Richards columns at event end; every soil store at run end)
    double final_soil_vol = 0.0;
    int event_end_num_cells = 0;        // soil nodes counted over the Richards columns
    double richards_mass_error = 0.0;   // Richards-column balance error, percent
    double event_ov_cleanup_error = 0.0; // overland mass-cleanup error of the event
    double event_interception_vol = 0.0;
    double event_lake_point_source_vol = 0.0;
    double event_lake_point_sink_vol = 0.0;
    double event_stream_point_source_vol = 0.0;
    double event_stream_point_sink_vol = 0.0;
    double event_lake_evap_vol = 0.0;
    double event_mass_in = 0.0;  // input plus initial storage of the event
    double event_mass_out = 0.0; // output plus final storage of the event
    // (in - out) / in of the event, -1 when nothing came in
    double mass_balance_error = 0.0;
    double event_final_soil_moisture = 0.0; // basin-averaged saturation at event end, fraction
    double final_chan_sand_vol = 0.0;       // sand left in the channels
    double final_chan_wash_vol = 0.0;       // wash load left in suspension in the channels
    int lake_exchange_active = 0; // 1 once channel lakes and the overland exchanged water
    // Totals of the end-of-run balance (m3; errors in percent), all written once.
    double final_simple_soil_vol = 0.0;    // soil water within the accounting depth
    double final_perennial_lake_vol = 0.0; // water in the channel lakes
    double final_gw_vol = 0.0;             // water in the aquifer
    double run_final_snow_vol = 0.0;
    double run_final_melt_vol = 0.0;
    double tot_ov_bound_in_vol = 0.0;  // overland boundary gains
    double tot_ov_bound_out_vol = 0.0; // overland boundary losses
    double run_init_total_vol = 0.0;   // initial stores of the global balance
    double final_total_vol = 0.0;      // final stores of the global balance
    double overall_mb_error = 0.0;
    double surface_mb_error = 0.0;
    double oland_lake_mb_error = 0.0;
    double perennial_lake_mb_error = 0.0;

    // ---- Land-management coupling ----
    // "exchange/" plus the file name through which data are shared with BRUK
    std::string bruk_share_file;
    gFILE bruk_share_fp; // the two-number day file written for BRUK at the end of every event
    // whole days from 01:00 on 31 December of the previous year to the current time, written to the
    // BRUK exchange file at event end
    int tpx_today_day = 0;
    // the same day number for the start of the next event, -1 after the last event
    int tpx_next_event_day = 0;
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

    // ---- Sub-records, options and totals ----
    // one int per mapping-table section (35) set by SetupMTableFlags, in the order Roughness,
    // Rough_exp, Ovr_flow_block, Interception, Retention, G&A Infiltration, G&A Soil Moisture,
    // Multi layer G&A, Richards Havercamp, Richards Brooks, Evapotranspiration, Sediments, Sediment
    // Erosion, Contaminants, Wetlands, Overland Boundary, Groundwater Wells, Groundwater,
    // Groundwater Boundary, Area Reduction, 12 nutrient tables, Snow Canopy, BMP
    master_table_flags mtable_flags;
    // flags of the stream mapping table sections, set by StSetupMTableFlags when ST_MAPPING_TABLE
    // is given
    st_master_table_flags st_mtable_flags;
    double sac_et_vol = 0.0; // Sacramento evapotranspiration volume of the event, m3
    // Sacramento model parameters and state of the basin (capacities first, current storages uztwc,
    // uzfwc, lztwc, lzfsc, lzfpc, total residual)
    fland_params sac_params;
    // Sacramento outflow of the last step as a discharge: watershed_area x outflow (mm) /
    // 3,600,000; handed to the channel lateral inflow
    double sac_outflow_cms = 0.0;
    // Sacramento step in seconds, 3600, set by the time-step setup when sacramento is on;
    // sac_dt_days = sac_dt / 86400
    double sac_dt = 0.0;
    double sac_dt_days = 0.0;    // Sacramento step interval in days (3600 s)
    double sac_next_time = 0.0;  // simulation time of the next Sacramento step
    double sac_init_uztwc = 0.0; // uztwc at the start of the run
    double sac_init_uzfwc = 0.0; // uzfwc at the start of the run
    double sac_init_lztwc = 0.0; // lztwc at the start of the run
    double sac_init_lzfpc = 0.0; // lzfpc at the start of the run
    double sac_init_lzfsc = 0.0; // lzfsc at the start of the run
    // watershed area in m2: num_cells x cell width x cell width, set by read_watershed_mask
    double watershed_area = 0.0;
    // 1 when a topographic index option is used with the Sacramento soil-moisture accounting model
    // (card TOPO_INDEX)
    int topo_index = 0;
    double* topo_dex = nullptr;               // topographic index
    double event_sac_baseflow_vol = 0.0;      // event base flow from the Sacramento model
    double event_start_sac_storage_vol = 0.0; // Sacramento subsurface storage at event start
    // potential ET handed to the Sacramento model as a volume (watershed_area x mm / 1000),
    // accumulated by the Sacramento step; reset at event start
    double sac_pet_vol = 0.0;
    double event_sac_infil_vol = 0.0; // event infiltration handed to the Sacramento model
    // depth infiltrated (m) summed over cells and infiltration steps, for the Sacramento step
    double sac_infil_depth = 0.0;
    double sac_init_storage_mm = 0.0; // initial subsurface storage in mm
    double sac_pet_mm = 0.0;          // potential ET handed to the Sacramento model in mm
    double sac_aet_mm = 0.0;          // actual ET of the Sacramento model in mm
    // run total of Sacramento outflow as a volume (watershed_area x mm / 1000)
    double sac_outflow_vol = 0.0;
    double sac_rain_mm = 0.0; // rainfall input to the Sacramento model in mm
    // recharge to deep groundwater in mm, converted to m3 for the global balance
    double sac_deep_recharge_mm = 0.0;
    char sacramento_file[2056] = {}; // file name of cards SACRAMENTO / SACRAMENTO_PARS
    // initial storage of the Sacramento volume balance in mm; printed times the watershed area as
    // "Initial volume="
    double sac_vol_init_mm = 0.0;
    // precipitation of the Sacramento volume balance in mm; printed as "Volume of precip="
    double sac_vol_precip_mm = 0.0;
    double sac_outflow_mm = 0.0; // subsurface runoff of the Sacramento model in mm
    // ET of the Sacramento volume balance in mm; printed as "Volume of ET="
    double sac_vol_et_mm = 0.0;
    congw_params congw;    // conceptual groundwater model parameters and state
    // 1 when a topographic index map is used with the conceptual groundwater model (card
    // TOPO_INDEX_CGS)
    int topo_index_cgs = 0;
    char conceptual_gw_file[2056] = {}; // file name of card CONCEPTUAL_GW
    // conceptual-groundwater step in seconds, set by the time-step setup; congw_dt_days is derived
    // from it
    double congw_dt = 0.0;
    double congw_dt_days = 0.0;   // conceptual groundwater step interval in days (3600 s)
    double congw_last_time = 0.0; // simulation time of the last conceptual groundwater step
    double congw_next_time = 0.0; // simulation time of the next conceptual groundwater step
    // depth infiltrated (m) summed over cells and infiltration steps, for the conceptual
    // groundwater step
    double congw_infil_depth = 0.0;
    // conceptual groundwater outflow of the last step as a discharge: watershed_area x outflow (mm)
    // / 3,600,000; handed to the channel lateral inflow
    double congw_outflow_cms = 0.0;
    double* upslope_area = nullptr; // vector
    // weights linking conceptual groundwater storage to channel links
    double** gst_cgw_weight = nullptr;
    int x_freq = -1;         // plot update frequency, default -1 (card X_FREQ)
    int xinfdep = 0;         // 1 when infiltration depth is plotted (card XINFDEP)
    int xchan = 0;           // 1 when channels are plotted (card XCHAN)
    int xsurf = 0;           // 1 when surface moisture is plotted (card XSURF)
    double* disch = nullptr; // vector
    int xwin_width = 1000;   // plot window width in pixels, default 1000 (card XWIN_WIDTH)
    int xwin_height = 660;   // plot window height in pixels, default 660 (card XWIN_HEIGHT)
    // number of ordinates of the rolling outlet-discharge plot, 600; the consistency checks stop
    // with error 12 when above 601 (the array dimension)
    int xwin_ordinates = 600;
    int flush_buffer_given = 0; // 1 when card FLUSH_BUFFER is given
    int flush_buffer = 5000;    // output lines between flushes, default 5000 (card FLUSH_BUFFER)
    // screen lines written since the last flush when FLUSH_BUFFER is given; stdout is flushed and
    // the count reset when it reaches flush_buffer
    int flush_count = 0;
    // run total volume lost to the specified-slope overland boundary
    double tot_ov_slope_bound_out_vol = 0.0;
    // run total volume lost to the specified-head overland boundary
    double tot_ov_head_bound_out_vol = 0.0;
    // run total volume gained from the specified-head overland boundary
    double tot_ov_head_bound_in_vol = 0.0;
    double event_start_ov_slope_bound_out_vol = 0.0; // tot_ov_slope_bound_out_vol at event start
    double event_start_ov_head_bound_out_vol = 0.0;  // tot_ov_head_bound_out_vol at event start
    double event_start_ov_head_bound_in_vol = 0.0;   // tot_ov_head_bound_in_vol at event start
    // event volume to the specified-slope boundary (total minus value at event start)
    double event_ov_slope_bound_out_vol = 0.0;
    double event_ov_head_bound_out_vol = 0.0; // event volume to the specified-head boundary
    double event_ov_head_bound_in_vol = 0.0;  // event volume from the specified-head boundary
    // run total volume gained from the specified-discharge overland boundary
    double tot_ov_q_bound_in_vol = 0.0;
    double event_ov_q_bound_in_vol = 0.0; // event volume from the specified-discharge boundary
    double event_start_ov_q_bound_in_vol = 0.0; // tot_ov_q_bound_in_vol at event start
    // run total volume lost to the specified-discharge overland boundary
    double tot_ov_q_bound_out_vol = 0.0;
    double event_ov_q_bound_out_vol = 0.0;       // event volume to the specified-discharge boundary
    double event_start_ov_q_bound_out_vol = 0.0; // tot_ov_q_bound_out_vol at event start
    // run total of specified-discharge boundary volume that could not be met
    double tot_ov_q_bound_unmet_vol = 0.0;
    double event_ov_q_bound_unmet_vol = 0.0;       // event unmet specified-discharge volume
    double event_start_ov_q_bound_unmet_vol = 0.0; // tot_ov_q_bound_unmet_vol at event start
    double* area_redux = nullptr;                    // area-reduction factor
    double tot_interception_vol = 0.0;               // run total interception volume
    double event_start_interception_vol = 0.0;       // tot_interception_vol at event start
    double tot_canopy_sublimation_vol = 0.0;         // run total canopy sublimation volume
    double event_start_canopy_sublimation_vol = 0.0; // tot_canopy_sublimation_vol at event start
    double tot_stream_point_source_vol = 0.0;        // run total volume of channel point sources
    double tot_stream_point_sink_vol = 0.0;          // run total volume of channel point sinks
    double tot_lake_point_source_vol = 0.0;          // run total volume of lake point sources
    double tot_lake_point_sink_vol = 0.0;            // run total volume of lake point sinks
    // tot_lake_point_source_vol at event start; the event line "volume of lake point sources:" is
    // the difference
    double event_start_lake_point_source_vol = 0.0;
    double event_start_lake_point_sink_vol = 0.0;     // tot_lake_point_sink_vol at event start
    double event_start_stream_point_source_vol = 0.0; // tot_stream_point_source_vol at event start
    double event_start_stream_point_sink_vol = 0.0;   // tot_stream_point_sink_vol at event start
    double event_start_lake_evap_vol = 0.0;           // lake evaporation total at event start
    // ov_cleanup_error at event start; the event line "mass cleanup error from overland:" is the
    // difference
    double event_start_ov_cleanup_error = 0.0;
    // TALF file handle passed with talf_input_file to the TALF map and table readers; only the
    // constructor writes it (0)
    int talf_input_id = 0;
    // 1 would make every map and table reader take its input from the TALF file talf_input_file
    // instead of the card's file
    int talf_input = 0;
    gFILE flood_grid_fp;   // file handle (opened by main_finish_output)
    gFILE flood_stream_fp; // maximum stream flood depth output (card FLOOD_STREAM)
    int flood_grid = 0; // 1 when the maximum overland flood depth map is written (card FLOOD_GRID)
    int flood_stream = 0; // 1 when maximum stream flood depths are written (card FLOOD_STREAM)
    char flood_grid_file[2056] = {};   // file name of card FLOOD_GRID
    char flood_stream_file[2056] = {}; // file name of card FLOOD_STREAM
    gFILE init_swe_depth_fp; // initial snow water equivalent map (card INIT_SWE_DEPTH with a file)

    // ---- Soil table ----
    // multi-layer soil records indexed by soil type, the cell's entry being
    // soil_layers[soiltype[cell]]
    zeroed_table<layered, 100000> soil_layers;

    // ---- Cell numbering, owned records, run flags and permafrost ----
    // copy of rows taken by main_prjvarinit once the outlet checks pass
    int grid_rows = 0;
    // copy of cols taken by main_prjvarinit; the column count handed to the same grid routines
    int grid_cols = 0;
    // number of active cells of the watershed mask, counted by read_watershed_mask; the n of every
    // per-cell array (1..n)
    int num_cells = 0;
    // [0..grid_rows+1][0..grid_cols+1] watershed mask grid read from the WATERSHED_MASK file
    int** mask = nullptr;
    flex_array_1d<int> cell_row{0}; // grid row of each cell, 1..num_cells
    flex_array_1d<int> cell_col{0}; // grid column of each cell, 1..num_cells
    // x of each cell centre: west + (col - 0.5) x cell width from the mask header
    flex_array_1d<double> cell_x{0};
    // y of each cell centre: north - (row - 0.5) x cell height from the mask header
    flex_array_1d<double> cell_y{0};
    // sediment scheme: 1 when the SOIL_EROSION value is at most 9, 2 from 10 on
    int sed_scheme = 0;
    int* channel_cells = nullptr; // marker of cells that hold a channel, for the erosion step
    // the project file name passed to the per-run driver (copied at the start of the run; handed to
    // the transport-module start-up)
    char project_file[2056] = {};
    // nutrient model object, to be made by the nutrient set-up (the settings of NUTRIENTS are
    // the option record's `nutr`); deleted by the destructor
    nutr_main* nutr = nullptr;
    // overland initial depth / hot-start map (cards OV_INIT_DEPTH, READ_OV_HOTSTART)
    gFILE ov_init_depth_fp;
    gFILE read_sm_hotstart_fp; // soil-moisture hot-start map (card READ_SM_HOTSTART)
    // 1 when card END_TIME is given; the run ends when the simulation time reaches end_time_julian
    int end_time_given = 0;
    double end_time_julian = 0.0; // Julian time of card END_TIME
    // 1 when a long-term run has a START_DATE: the run starts at that date and rain reading skips
    // to the event containing it
    int start_date_given = 0;
    // index of the first rain event whose start is not before the START_DATE
    int start_event_index = 0;
    // daily-output record, filled by the project reader from card DAILY_OUTPUT and written by
    // nothing
    daily_data daily_output;
    // 1 suppresses screen output (card SUPER_QUIET; also set by main_prjvarinit)
    int super_quiet = 0;
    // 1 when the per-run driver was called with "-slm", "-ms", "-tr" or "-mlsl"; suppresses screen
    // output
    int toolbox_mode = 0;
    // Q8 segment flux state created by main_alloc_and_read and passed to q8FluxInit, q8TrackFlux
    // and q8WriteFlux; freed by q8FluxFree in the destructor
    q8_data_struct* q8_data = nullptr;
    // points at the Q8 options block inside dunveloptions when card Q8_INPUT or Q8_FLUXES is given,
    // else null
    q8_options* q8_opts = nullptr;
    // calibration results of this run (given by the model callback, or created by main_calib_init)
    run_results* calib_results = nullptr;
    gFILE pipe_head_fp; // pipe head output (card PIPE_HEAD)
    gFILE pipe_tile_fp; // pipe/tile output (card PIPE_TILE)
    gFILE pipe_flow_fp; // pipe flow output (card PIPE_FLOW)
    // index of the first nutrient constituent in the constituent list (constituent type 2), -1 when
    // there is none
    int first_nutrient_index = 0;
    analyzer* analyzer_list = nullptr; // head of the run's analyzer list (card ANALYZERS)
    gFILE total_chan_n_fp;             // total channel nitrogen output (card TOTAL_CHAN_N)
    gFILE total_chan_p_fp;             // total channel phosphorus output (card TOTAL_CHAN_P)
    gFILE total_chan_kn_fp; // total channel Kjeldahl nitrogen output (card TOTAL_CHAN_KN)
    double tot_gw_xy_bound_gain = 0.0;   // run total groundwater volume gained from XY boundaries
    double tot_gw_xy_bound_loss = 0.0;   // run total groundwater volume lost to XY boundaries
    double event_gw_xy_bound_gain = 0.0; // event groundwater volume gained from XY boundaries
    double event_gw_xy_bound_loss = 0.0; // event groundwater volume lost to XY boundaries
    // name of the soil-moisture and evaporation diagnostics file, set by main_openfiles
    char evap_out_file[2056] = {};
    // name of the numbered-mask output file, set to "maskmap" by read_watershed_mask
    char maskmap_file[2056] = {};
    // GIPL permafrost soil description: per permafrost soil type node counts, node depths, initial
    // temperature tables and the node count per column
    permalayered perma_soil;
    int* GIPL_soiltype = nullptr; // permafrost soil type
    gFILE permafrost_gipl_fp;           // file handle (opened by Read_Permafrost_Mask)
    gFILE out_gipl_temp_fp;             // GIPL temperature output (card OUT_GIPL_TEMP)
    int* permaf_mask = nullptr;         // permafrost mask
    double** perma_tem = nullptr;       // temperature at each GIPL node of each cell
    double* snowdensity = nullptr;      // vector
    double* gipl_temperature = nullptr; // vector
    double* U1 = nullptr;               // vector
    // permafrost (GIPL) step in seconds, set by the time-step setup; gipl_dt_days is derived from
    // it
    double gipl_dt = 0.0;
    double gipl_dt_days = 0.0;       // GIPL step interval in days
    double gipl_last_time = 0.0;     // simulation time of the last GIPL step
    double gipl_next_time = 0.0;     // simulation time of the next GIPL step
    double** hydro_conduc = nullptr; // matrix
    double** fr_lq_wat = nullptr; // GIPL array passed to the thermal/hydraulic conductivity linkage
    // number of GIPL steps taken, incremented after each step and passed to the GIPL linkage
    // routines
    int gipl_step_count = 0;
    double** THETA_GIPL = nullptr; // matrix
    double** K_init = nullptr; // GIPL array passed to the thermal/hydraulic conductivity linkage
    // array allocated when WATER_TABLE and GW_SIMULATION are both on
    double* extent_GIPLgw = nullptr;
    int** node_toGIPL = nullptr;   // link from each cell's soil nodes to the GIPL nodes
    int** node_fromGIPL = nullptr; // link from each cell's GIPL nodes back to the soil nodes
    int gtfsm = 0; // card GTFSM flag read by the Richards, Green-Ampt and soil-moisture steps
    double* SE = nullptr; // array read by the infiltration, soil-moisture and ET steps

  private:
    // Releases the rows of `hourly_shade` and then its row table.
    void release_hourly_shade();
};
