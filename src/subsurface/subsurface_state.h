// The state subsurface owns: the aquifer (heads, conductivity, storage, boundaries, wells), the
// Richards-aquifer coupling, the storm-sewer and drain networks, and their clocks. The run-state
// record holds it as `var->subsurface`; only the code that reads it includes this header. Arrays
// are owning 1-based arrays, freed with the state (also when a run stops early).
#pragma once

#include <string>

#include "framework/process_clock.h"
#include "framework/fixed_array.h"
#include "framework/owned.h"
#include "framework/gfile.h"
#include "subsurface/drains.h"
#include "subsurface/gw_lines.h"
#include "subsurface/sewer_network.h"
#include "subsurface/superlink_solver.h"

struct subsurface_state {
    // ---- What the run takes from the groundwater cards ----
    // Derived once a project is read (subsurface_derive_switches): with a water table, the
    // switches of simulated groundwater and, when it is simulated, the aquifer's parameters and
    // files; without one, these defaults.
    int gw_assign_theta = 0; // soil moisture assigned from the water table (GW_ASSIGN_THETA)
    int gw_simulation = 0;   // saturated groundwater is simulated (GW_SIMULATION)
    int gw_lsor_dir = 0;     // LSOR direction option of the groundwater solver (GW_LSOR_DIR)
    // the groundwater step in seconds (GW_TIMESTEP; the time-step set-up starts gw_clock with it)
    double gw_timestep = 0.0;
    double gw_lsor_con = 1e-5;     // convergence criterion of the LSOR solver (GW_LSOR_CON)
    double single_unsat_sat = 0.0; // unsaturated/saturated coupling value (SINGLE_UNSAT_SAT)
    double gw_leakage_rate = 0.0;  // leakage to the deep aquifer (GW_LEAKAGE_RATE)
    double gw_relax_coeff = 1.0;   // relaxation coefficient of the LSOR solver (GW_RELAX_COEFF)
    // the aquifer node's thickness (AQUIFER_DELTA_Z; set to 0.1 by the aquifer reader when the
    // Richards columns have no aquifer node of their own)
    double aquifer_delta_z = 0.0;
    int gw_porosity_map = 0;        // porosity from a map (GW_POROSITY_MAP)
    int gw_unif_porosity_given = 0; // one porosity for the aquifer (GW_UNIF_POROSITY)
    double gw_unif_porosity = 0.0;
    int gw_hycond_map = 0;        // conductivity from a map (GW_HYCOND_MAP)
    int gw_unif_hycond_given = 0; // one conductivity for the aquifer (GW_UNIF_HYCOND)
    double gw_unif_hycond = 0.0;
    std::string gw_fluxboundtable_file; // GW_FLUXBOUNDTABLE / GW_FLUX_BOUNDTABLE
    int gw_output = 0;                  // groundwater head maps are written (GW_OUTPUT)
    std::string gw_output_file;         // their base name; maps "%sgw_head.%s"
    int gw_well_level = 0;              // well water levels are written (GW_WELL_LEVEL)
    std::string gw_well_level_file;
    // the well level output, opened "w" with the aquifer's inputs; output writes it, the run
    // handing it the stream
    gFILE gw_well_level_fp;

    // ---- Clocks ----
    // the clock of sub-surface drains (set by the time-step set-up)
    process_clock drain_clock;
    // the clock of groundwater (card GW_TIMESTEP)
    process_clock gw_clock;
    // the clock of storm sewers (set by the time-step set-up)
    process_clock superlink_clock;

    // storm-sewer (SUPERLINK) network file, opened "r" on the file of card STORM_SEWER
    gFILE storm_sewer_fp;
    gFILE grid_pipe_fp; // grid-to-pipe file, opened "r" on the file of card GRID_PIPE
    // 1 when the pipe network has tile drains (set when the tile arrays are allocated by the drain-
    // network reader)
    int tile_drains = 0;
    sewer_network sewer;                            // the storm-sewer network (sewer_network.h)
    // state of the sub-surface drain network (owned)
    owned<drain_var_struct> drain_vars;
    superlink_solver superlink;   // the storm-sewer solver's arrays and totals (superlink_solver.h)
    int superlink_calls = 0;      // storm-sewer solver calls made in the run
    int tile_exchange_flag = 0;   // groundwater entered the storm sewer's pipes this step
    int superlink_to_ov_flag = 0; // the storm sewer gave the overland water in its last step
    fixed_array_1d<double> h_old; // overland depths before the storm-sewer step (sediment share)
    // Storm-sewer volumes (m3) for the summaries: water in pipes, nodes and manholes at the
    // second solver call and after the last one; run totals of overland water into the sewer,
    // of sewer water onto the overland, and of groundwater into tile drains.
    double superlink_init_vol = 0.0;
    double final_drain_vol = 0.0;
    double total_ov_to_superlink_vol = 0.0;
    double total_superlink_to_ov_vol = 0.0;
    double total_gw_to_tile_vol = 0.0;
    fixed_array_1d<double> Q_tile_grid;             // vector
    fixed_array_1d<double> vol_tile_grid;           // vector
    fixed_array_1d<double> tilerecharge_to_gw;      // vector
    fixed_array_1d<double> chan_heads_to_superlink; // vector
    fixed_array_1d<double> ov_superlink_vol;        // vector
    fixed_array_2d<double> ov_superlink_sed;        // [sediment class][cell] matrix
    // water volume carrying sediment into the storm sewer in the event %16.8lf m3")
    double event_superlink_sed_water_vol = 0.0;
    fixed_array_1d<double> event_ov_to_superlink_sed;      // per-sediment-class vector
    fixed_array_1d<double> event_ov_from_superlink_sed;    // per-sediment-class vector
    fixed_array_1d<double> GLOBAL_OV_TO_SUPERLINK_SED;     // per-sediment-class vector
    fixed_array_1d<double> GLOBAL_OV_FROM_SUPERLINK_SED;   // vector
    fixed_array_1d<double> chan_superlink_vol;             // vector
    fixed_array_2d<double> chan_superlink_sed;             // matrix
    fixed_array_1d<double> event_chan_to_superlink_sed;    // per-sediment-class vector
    fixed_array_1d<double> event_chan_from_superlink_sed;  // per-sediment-class vector
    fixed_array_1d<double> GLOBAL_CHAN_TO_SUPERLINK_SED;   // vector
    fixed_array_1d<double> GLOBAL_CHAN_FROM_SUPERLINK_SED; // vector
    // second per-sediment-class array also allocated as "event_ov_to_superlink_sed": accumulates
    // the same overland-to-storm-sewer sediment volume, never reported
    fixed_array_1d<double> event_ov_to_superlink_sed_copy;
    // vector; allocation name "event_ov_from_superlink_sed"
    fixed_array_1d<double> event_ov_from_superlink_sed_copy;
    // second per-sediment-class array also allocated as "GLOBAL_OV_TO_SUPERLINK_SED": accumulates
    // the same quantity, never reported
    fixed_array_1d<double> GLOBAL_OV_TO_SUPERLINK_SED_COPY;
    // vector; allocation name "GLOBAL_OV_FROM_SUPERLINK_SED"
    fixed_array_1d<double> GLOBAL_OV_FROM_SUPERLINK_SED_COPY;
    double ov_to_superlink_vol = 0.0;   // overland volume into the storm sewer in the event
    double superlink_to_chan_vol = 0.0; // storm-sewer volume into channels in the event
    // run total of storm-sewer volume into channels ("Volume of subsurface drains to channels")
    double total_superlink_to_chan_vol = 0.0;
    double superlink_to_ov_vol = 0.0;   // storm-sewer volume onto the overland in the event
    double gw_to_tile_vol = 0.0;        // groundwater volume into tile drains in the event:")
    fixed_array_1d<double> superlink_q_to_cell; // vector
    double init_drain_vol = 0.0;                // initial volume in the sub-surface drains
    gFILE storm_drain_fp; // sub-surface drain file, opened "r" on the file of card STORM_DRAIN
    // drain grid-to-pipe file, opened "r" on the file of card DRAIN_GRID_PIPE
    gFILE drain_grid_pipe_fp;

    gFILE adjust_elev_fp; // file handle (opened by main_finish_output)
    // sweep-order toggle of the groundwater step, 1 or 2, flipped after every groundwater step;
    // default 1
    int gw_alternate = 1;
    // 1 while the storm-sewer network has to be computed (set by the time-step setup, the event
    // start and the melt step
    int superlink_active = 0;
    fixed_array_1d<double> gw_unsat_exchange; // groundwater step array
    fixed_array_1d<double> qwell;             // groundwater step array
    // groundwater array filled by Read_GW2 from the flux table and used by the groundwater step
    fixed_array_1d<double> qwell_static;
    // run totals (m3) per cell of what its wells or static fluxes were asked to pump and could
    // not, the aquifer under them being too thin, and of what they pumped
    fixed_array_1d<double> pump_short_vol, pump_vol;
    // groundwater recharge array set up by the infiltration setup and used by the groundwater step
    fixed_array_1d<double> qrecharge;
    fixed_array_1d<double> source; // groundwater step array, also written as a map
    // m3 (positive out of the aquifer) the channels exchanged with the aquifer per cell since the
    // groundwater step (or, without one, the channel step's own tally) last took it: channel
    // routing books it through this folder's verbs (river_books.h), the aquifer takes it in
    fixed_array_1d<double> river_source;
    // the same for the channel lakes' beds (made only when lake_gw_exchange is set)
    fixed_array_1d<double> lake_source;
    // m3 of river_source (and of lake_source) an event report has already
    // counted: an event can end between two groundwater steps, whose tally then books only the
    // rest into the event's totals
    fixed_array_1d<double> river_event_booked, lake_event_booked;
    // [node][link] stream-aquifer exchange volume (m3, into the stream) booked since the last
    // line of the groundwater-exchange output, which reads and clears it
    fixed_array_2d<double> av_qriv;
    fixed_array_1d<double> gwh;        // groundwater solver array passed to groundwater
    fixed_array_1d<double> elevgw_old; // groundwater step array of the previous heads
    // groundwater boundary array read from the GW_BOUNDFILE map and by the XY groundwater boundary
    // set-up
    fixed_array_1d<int> gwbound;
    // 1 when any cell exfiltrates (yes_exfil set) after a groundwater step
    int gw_exfiltration = 0;
    fixed_array_1d<int> num_unsat_cells; // vector
    double tot_gw_inputs = 0.0;          // run total of inputs to groundwater
    // m3 the channels and lakes took from (negative: gave to) the aquifer after its last step,
    // booked at the end of the run: the aquifer's heads do not show it.
    double gw_pending_out_vol = 0.0;
    // m3 the aquifer stored beyond its own porosity: where the table moves within the soil
    // zone or above the ground, the solve stores the water at the soil's porosity (or fully),
    // which the volume of the heads at the aquifer's porosity does not show.
    double gw_extra_storage_vol = 0.0;
    double tot_unsat_to_gw_vol = 0.0; // run total volume from the unsaturated zone into groundwater
    fixed_array_1d<double> TXX;       // groundwater solver array passed to groundwater
    fixed_array_1d<double> TYY;       // groundwater solver array passed to groundwater
    fixed_array_1d<double>
        DELX; // groundwater solver array passed to groundwater, filled by Read_GW2
    fixed_array_1d<double>
        DELY; // groundwater solver array passed to groundwater, filled by Read_GW2
    fixed_array_1d<double> STOR; // groundwater storage array passed to groundwater
    // aquifer conductivity in x, read from the GW_HYCOND_MAP map or the mapping table
    fixed_array_1d<double> gw_Kx_hycond;
    fixed_array_1d<double> gw_Ky_hycond;      // aquifer conductivity in y
    fixed_array_1d<double> gw_array_porosity; // aquifer porosity
    // at the end of a run with exfiltration, write the saturated-source map; default 1
    int satsource_output = 1;
    gFILE gw_fluxboundtable_fp;    // file handle (opened by Read_GW2)
    // The aquifer's input files, opened by subsurface_open_aquifer_* at their places in the file
    // opening's order and read by Read_GW1 and Read_GW2.
    gFILE gw_boundfile_fp;      // boundary map (card GW_BOUNDFILE), opened "r"
    gFILE out_well_location_fp; // cells of the well-level output (card OUT_WELL_LOCATION), "r"
    // The location lists of the exchange and sewer series, opened at their places in the file
    // opening's order and read by input's location reader for the channel set-up.
    gFILE in_gwflux_location_fp;      // card IN_GWFLUX_LOCATION, opened "r"
    gFILE superlink_junc_location_fp; // card SUPERLINK_JUNC_LOCATION, opened "r"
    gFILE superlink_node_location_fp; // card SUPERLINK_NODE_LOCATION, opened "r"
    gFILE gw_hycond_map_fp;     // conductivity map (card GW_HYCOND_MAP), opened "r"
    gFILE gw_porosity_map_fp;   // porosity map (card GW_POROSITY_MAP), opened "r"
    gFILE water_table_fp;       // water table map (card WATER_TABLE), opened "r"
    gFILE aquifer_bottom_fp;    // aquifer bottom map (card AQUIFER_BOTTOM), opened "r"
    fixed_array_1d<double> Bdummy; // work array of the groundwater and overland transport steps
    fixed_array_1d<double> Fdummy; // work array of the groundwater and overland transport steps
    fixed_array_1d<double> Ddummy; // work array of the groundwater and overland transport steps
    fixed_array_1d<double> Edummy; // work array of the groundwater and overland transport steps
    fixed_array_1d<double> Hdummy; // work array of the groundwater and overland transport steps
    fixed_array_1d<double> Qdummy; // work array of the groundwater step
    fixed_array_1d<double> Adummy; // work array of the overland transport step
    fixed_array_1d<double> bottom_elev; // aquifer bottom elevation
    fixed_array_1d<double> elevgw;      // groundwater head (water table elevation)
    fixed_array_1d<double> gw_flux;     // groundwater step array
    fixed_array_1d<double> A;       // solver work array, also read by the hydrograph output
    fixed_array_1d<double> B;       // solver work array
    fixed_array_1d<double> C;       // solver work array
    fixed_array_1d<double> D;       // solver work array
    // Richards solver work array sized by the largest of richards_node_count, the channel node
    // count and the cell count
    fixed_array_1d<double> PHEADOLD;
    // height of one weather elevation band in m (band count = elevation range / height + 4);
    // default 100.0
    double hmet_band_height = 100.0;
    // with gridded hourly weather (format 2), cells whose snow value exceeds 1e-16 get albedo 0.83,
    // others the base albedo; default 1
    int snow_albedo_adjust = 1;
    // 1: terrain shading and the per-cell radiation of the basin distribution are used
    int terrain_shading = 1;

    // well-level output: the cells whose heads are written, read from the well-location file
    int num_wells = 0;
    fixed_array_1d<int> well_row;    // grid row of each output well
    fixed_array_1d<int> well_column; // grid column of each output well

    double event_gw_xy_bound_gain = 0.0; // event groundwater volume gained from XY boundaries
    double event_gw_xy_bound_loss = 0.0; // event groundwater volume lost to XY boundaries
    double tot_gw_xy_bound_gain = 0.0;   // run total groundwater volume gained from XY boundaries
    double tot_gw_xy_bound_loss = 0.0;   // run total groundwater volume lost to XY boundaries

    // ---- Groundwater step totals (m3 unless said) ----
    double tot_gw_recharge = 0.0;        // recharge into cells not holding a head
    double tot_gw_leakage = 0.0;         // leakage to the deep aquifer
    double tot_gw_pumping = 0.0;         // wells and static fluxes
    double tot_gw_head_bound_flux = 0.0; // flow out of the held-head cells into the aquifer
    // soil-column recharge of the event, cm summed over the cells not holding a fixed head
    double event_bottomfav_sum = 0.0;
    // unsaturated exchange of the last step's intermediate Richards sub-steps, cm summed over
    // cells
    double gw_unsat_step_vol = 0.0;

    // ---- Work arrays of the groundwater step (allocated with the run's groundwater arrays) ----
    fixed_array_1d<double> gw_h_start; // heads at the start of a sub-step
    fixed_array_1d<double> gw_h_prev;  // previous Picard iterate
    // tridiagonal work of the line sweeps, indexed by position in a grid line: the eliminated
    // diagonal and the right-hand side
    fixed_array_1d<double> gw_line_b, gw_line_d;
    // the sweeps' order of the cells and the system copied into it (laid out on the first sweep)
    gw_sweep_lines gw_lines;
    // Richards column rebuild: node thicknesses and moisture before the rebuild
    fixed_array_1d<double> gw_dz_old, gw_theta_old;
};
