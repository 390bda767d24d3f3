// The state the project reader owns: what it derives from the cards at start-up (the switches,
// methods and names that are more than a plain copy of an option), the files it opens for the
// processes and the readers that read them, the mapping-table flags, the location lists it reads
// and the rain events' start dates and period kinds (set by forcing's rain reader and uniform
// storm through input/event_dates). It is the lowest process state, so every folder above input
// may read it; input writes it at start-up and a process that changes one of these values later
// writes it here. The run-state record holds it as `var->input`; only the code that reads it
// includes this header.
#pragma once

#include <string>

#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "input/mapping_flags.h"
#include "input/sed_flags.h"

struct input_state {
    gFILE elevation_fp;               // file of card ELEVATION, opened "r"
    gFILE watershed_mask_fp;          // file of card WATERSHED_MASK, opened "r"
    gFILE in_hyd_location_fp;         // the hydrograph location list, opened "r"
    gFILE in_celldepdis_location_fp;  // the cell depth-and-discharge location list, opened "r"
    gFILE summary_fp;                 // file of card SUMMARY, opened "w"
    gFILE in_theta_location_fp;       // the soil-moisture location list, opened "r"

    int map_type = 0;  // output map format (card MAP_TYPE; 1 = GRASS ASCII)

    int inf_redist = 0; // infiltration with redistribution (infiltration type card INF_REDIST)
    int green_ampt = 0; // Green-Ampt infiltration (card GREEN_AMPT)
    // soil-moisture accounting on (set with redistribution or layered-soil infiltration)
    int sm_accounting = 0;
    // minimum outlet discharge that keeps a long-term event going (card EVENT_MIN_Q; default 0.1,
    // below 1e-5 set to 0.05)
    double event_min_q = 0.0;


    // implicit channel routing selected (channel methods 2 CHAN_DRAIN and 5 CHAN_BACKWATER);
    // refused by consistency check 35
    int chan_implicit = 0;
    // explicit diffusive-wave channel routing (cards CHAN_EXPLIC or DIFFUSIVE_WAVE; channel method
    // 3)
    int chan_explic = 0;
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

    // 1 for infiltration method 3, multi-layer soil Green-Ampt (card INF_LAYERED_SOIL); with it
    // soil-moisture accounting is on
    int inf_layered_soil = 0;
    char in_sed_loc_file[2056] = {}; // file name of card IN_SED_LOC (sedigraph locations)
    // output file "maskmap" holding the numbered watershed mask, written once by
    // read_watershed_mask
    gFILE maskmap_fp;
    int inf_richards = 0; // 1 for infiltration method 4, Richards equation (card INF_RICHARDS)
    // count returned by the soil table reader (read_soil_table or ReadRichardsData)
    int richards_node_count = 0;

    int num_theta_locations = 0;    // count of the soil-moisture output locations
    fixed_array_1d<int> cell_loc;   // vector
    fixed_array_1d<int> cell_num;   // vector
    fixed_array_2d<int> cell_num_2; // matrix; allocation name "cell_num"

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
    int flush_buffer_given = 0; // 1 when card FLUSH_BUFFER is given
    int flush_buffer = 5000;    // output lines between flushes, default 5000 (card FLUSH_BUFFER)
    // TALF file handle passed with talf_input_file to the TALF map and table readers; only the
    // constructor writes it (0)
    int talf_input_id = 0;
    // 1 would make every map and table reader take its input from the TALF file talf_input_file
    // instead of the card's file
    int talf_input = 0;
    // The location lists of output's cards IN_HYD_LOCATION, IN_CELLDEPDIS_LOCATION and
    // IN_THETA_LOCATION, handed on by output's derivation (`input_location_lists_taken`): 1 when
    // the list is given, and its name, which the file opening takes the quotes off.
    int in_hyd_location = 0;
    std::string in_hyd_location_file;
    int in_celldepdis_location = 0;
    std::string in_celldepdis_location_file;
    int in_theta_location = 0;
    std::string in_theta_location_file;
    // name of the soil-moisture and evaporation diagnostics file, set by main_openfiles
    // name of the numbered-mask output file, set to "maskmap" by read_watershed_mask
    char maskmap_file[2056] = {};
};
