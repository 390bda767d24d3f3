// The state the overland owns: the water depths and face fluxes of every cell, retention and
// roughness, flow blockage, the dikes, low spots, wetlands and overland lakes, the boundary arrays
// and rating curves, the best-management practices, the work records of the routing schemes and
// the overland clock. The run-state record
// holds it as `var->ov`; only the code that reads the overland's state includes this header.
//
// Arrays are owning 1-based arrays over the cells (freed with the state, also when a run stops
// early). Rain, infiltration and the channel exchange also change `h` and `dh`; they write
// them here.
#pragma once

#include <memory>

#include "framework/fixed_array.h"
#include "framework/owned.h"
#include "framework/gfile.h"
#include "framework/process_clock.h"
#include "overland/ade.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/explicit_scheme.h"
#include "overland/overland_lakes.h"
#include "overland/wetlands.h"

// What a run takes from the overland cards, derived once when the project is read
// (ov_derive_switches, overland/overland_cards); the card values themselves stay in the option
// group (`var->overland_opts`).
struct ov_card_switches {
    int overtype = 2; // routing scheme (card OVERTYPE): 1 explicit, 2 ADE, 3 ADE-PC
    // a spatial roughness map is read (card ROUGHNESS, or the mapping table's Roughness section
    // when no MANNING_N is given)
    int roughness = 0;
    // uniform retention depth (card RETENTION) when given, else 0; divided by 1000 when filling
    // the per-cell retention depths
    double retention = 0.0;
    // change overland roughness under snow in long-term runs (card SNOW_ROUGHNESS)
    int snow_roughness = 0;
    double snow_darcy = -1.0; // snow Darcy parameter (card SNOW_DARCY; default -1.0)
    int route_lat_snow = 0;   // water moves through the snowpack (ROUTE_LAT_SNOW, long-term runs)
    int wetlands = 0;         // wetlands are simulated (the mapping table describes them)
    // overland boundary conditions are applied (card OV_BOUNDARY or an XY overland boundary)
    int ov_boundary = 0;
};

struct overland_state {
    // the switches the run derives from the overland cards
    ov_card_switches sw;

    // ---- Clocks ----
    // the clock of best-management practices (the overland step)
    process_clock bmp_clock;

    // the overland step's clock; its step (card TIMESTEP) is the run's base step, which the
    // time-step set-up sets and every event start restarts
    process_clock clock;

    // ---- Depths and face fluxes ----
    fixed_array_1d<double> h;           // overland water depth per cell (m)
    // the depths kept at the start of a channel sub-step with overbank exchange (kept_depths)
    fixed_array_1d<double> kept_h;
    fixed_array_1d<double> h_old;       // per-cell vector
    fixed_array_1d<double> hold_ov;     // per-cell vector
    fixed_array_1d<double> dh;          // per-cell vector
    fixed_array_1d<double> qx;          // per-cell vector
    fixed_array_1d<double> qy;          // per-cell vector
    fixed_array_1d<double> volx;        // per-cell vector
    fixed_array_1d<double> voly;        // per-cell vector
    fixed_array_1d<double> hdummy;      // per-cell vector
    fixed_array_1d<double> qdummy;      // per-cell vector
    fixed_array_1d<double> h_max_flood; // maximum overland flood depth
    // 1 when the step keeps h_max_flood (output's FLOOD_GRID asks for it: ov_keep_flood_maximum)
    int flood_grid = 0;
    // 1 when some cell outside lakes holds more than 1e-16 m of water (set by the overland step)
    int ov_water_present = 0;
    // 1 when some cell outside lakes has a face discharge above 1e-16 (set by the overland step)
    int ov_flow_present = 0;
    // overland outflow volume at the outlet cell since the last constituent exit update (reset
    // after each update)
    double ov_exit_vol = 0.0;
    // run total of the mass-cleanup error of overland routing (accumulated by the routing)
    double ov_cleanup_error = 0.0;

    // ---- Retention, roughness and blockage ----
    fixed_array_1d<double> retent_dep;      // per-cell vector
    fixed_array_1d<double> dist_rough;      // per-cell vector
    fixed_array_1d<double> roughness_exp;   // per-cell vector
    fixed_array_1d<double> dist_rough_copy; // vector
    fixed_array_1d<double> ov_mann_exp;     // per-cell vector
    // Manning n of snow-covered cells while snow roughness is on (the SNOW_ROUGHNESS value)
    double snow_manning_n = 0.0;
    // 1 when snow-covered cells of a long-term run take snow_manning_n (the SNOW_ROUGHNESS card,
    // unless a snow Darcy friction overrules it), else 0
    int snow_roughness = 0;
    fixed_array_1d<double> ovr_flow_block_area_frac; // per-cell vector
    fixed_array_2d<double> ovr_flow_block_frac;      // matrix

    // ---- Routing schemes ----
    // sweep-order toggle of the overland routing step, 1 or 2, flipped after every overland step;
    // default 1
    int ov_alternate = 1;
    // overland routing calls made in the run (0 at the first); 0 resets the ADE stability control
    int ov_route_calls = 0;
    // stability control and work space of the ADE schemes for this run; made on the first call
    owned<ade_state> ov_ade;
    // carried step division and work space of the explicit scheme for this run; made on the
    // first call
    owned<explicit_state> ov_explicit;

    // ---- Boundaries ----
    fixed_array_1d<double> boundary_temp; // vector
    fixed_array_1d<double> boundary_val;  // vector
    fixed_array_1d<int> boundary_type;    // overland boundary type
    fixed_array_1d<int> face_dir;         // vector
    fixed_array_1d<double> face_head;     // vector
    // [cell] rating curves of the cells with overland boundary codes 6 and 7 (null elsewhere);
    // made by the boundary reader only when some cell has one of those codes
    owned<ov_hydr_element[]> ov_hydr_elements;
    // The cells the boundary step acts on (codes 1 to 7), in cell order, cells 1..count; and
    // whether some cell has a code the ADE passes must look at (specified head or given
    // discharge). Built from boundary_type by the reader, or by the first step that needs it;
    // the codes do not change afterwards.
    fixed_array_1d<int> boundary_cells;
    int num_boundary_cells = 0;
    bool boundary_ade_codes = false;
    bool boundary_index_built = false;

    // ---- Dikes, low spots and wetlands ----
    fixed_array_1d<int> dike_mask;          // per-cell vector
    int num_lowspots = 0;                   // number of low spots read from the low-spot file
    fixed_array_1d<int> low_spot_flow_cell; // vector
    // low-spot records read from the low-spot file (row and column of each low spot, flow cell);
    // used by the low-spot check and overland routing
    owned<ls[]> lowspots;
    fixed_array_1d<int> wetland_mask;       // per-cell vector
    int num_wetland_ids = 0;                // NUM_IDS of the WETLAND_PROPERTIES table
    // wetland property records read from the wetland master table, indexed by wetland index
    owned<wland[]> wetland_props;
    // 1 once the first event start has lowered the wetland cells' ground by the table's drop
    int wetland_elev_lowered = 0;

    // ---- Overland lakes ----
    // number of overland lakes: the largest lake number in the overland lake map
    int num_oland_lakes = 0;
    // overland lake records, 1-based, num_oland_lakes+1 records of class lk (water surface
    // elevation first)
    owned<lk[]> oland_lakes;
    // overland lake number read from the lake map, 0 outside lakes
    fixed_array_1d<int> oland_lake_mask;
    // current overland lake number, starting as oland_lake_mask and changed as lakes grow and
    // shrink
    fixed_array_1d<int> oland_lake_new;
    // 1 when water entered or left an overland lake during the step; the overland-lake step
    // recomputes lake extents only then and clears it
    int oland_lake_update = 0;
    double oland_lake_in_vol = 0.0;  // run total volume of flow into overland lakes
    double oland_lake_out_vol = 0.0; // run total volume of flow from overland lakes
    // work lists of the overland-lake step for this run; made on its first call
    owned<olake_work> ov_olake_work;

    // ---- Best-management practices ----
    // BMP data (numbers and types of BMP cells, volumes, constituent masses); made by Read_BMPs
    owned<BMP_struct> BMP;

    // ---- Dike and low-spot files ----
    gFILE dike_map_fp;     // file of card DIKE_MAP/EMBANKMENT, opened "r"
    gFILE lowspot_file_fp; // file of card LOWSPOT_FILE, opened "r"
    // the surface's maps, opened by its opener at their place in the file opening
    gFILE overland_lake_map_fp;  // file of card OVERLAND_LAKE_MAP, opened "r"
    gFILE overland_lake_file_fp; // file of card OVERLAND_LAKE_FILE, opened "r"
    gFILE reten_depth_fp;        // file of card RETEN_DEPTH, opened "r"
    gFILE roughness_fp;          // file of card ROUGHNESS, opened "r"
    // initial depth / hot-start map (cards OV_INIT_DEPTH, READ_OV_HOTSTART), opened "r"
    gFILE ov_init_depth_fp;

    // set when the storm-sewer step put water on the cells in its last step; keeps the overland
    // clock on its base step in dry periods
    int superlink_to_ov_flag = 0;

    // The terms of the run's water balance this folder books (output reads them; see
    // "The balance ledger" in docs/ARCHITECTURE.md).
    double run_init_surface_vol = 0.0; // overland water volume at the start of the run
    // snow on the ground at the start of the run (the initial snow water equivalent), m3
    double run_init_snow_vol = 0.0;
    // run total volume lost to the specified-slope overland boundary
    double tot_ov_slope_bound_out_vol = 0.0;
    // run total volume gained from the specified-discharge overland boundary
    double tot_ov_q_bound_in_vol = 0.0;
    // run total volume lost to the specified-discharge overland boundary
    double tot_ov_q_bound_out_vol = 0.0;
    // run total of specified-discharge boundary volume that could not be met
    double tot_ov_q_bound_unmet_vol = 0.0;
    double event_start_ov_slope_bound_out_vol = 0.0; // tot_ov_slope_bound_out_vol at event start
    double event_start_ov_head_bound_out_vol = 0.0;  // tot_ov_head_bound_out_vol at event start
    double event_start_ov_head_bound_in_vol = 0.0;   // tot_ov_head_bound_in_vol at event start
    double event_start_ov_q_bound_in_vol = 0.0;      // tot_ov_q_bound_in_vol at event start
    double event_start_ov_q_bound_out_vol = 0.0;     // tot_ov_q_bound_out_vol at event start
    double event_start_ov_q_bound_unmet_vol = 0.0;   // tot_ov_q_bound_unmet_vol at event start
    // outlet discharge this step (m3/s; screen line "Qout=%16.8lf cms"); the event ends when it
    // falls below the minimum event discharge
    double q_outlet = 0.0;
    // running sum of the outlet outflow volume in the current event (added each overland step;
    // zeroed at event start)
    double discharge_vol_sum = 0.0;
    double tot_discharge_vol = 0.0; // run total discharge volume at the outlet
    double init_ov_vol = 0.0;       // initial overland volume at event start
    // initial surface volume at event start when above 1e-6 m3, else 0 (rain-to-surface step reads
    // and updates it)
    double event_start_ov_vol = 0.0;
};
