// The state output owns: its files (maps, datasets, series, summaries), the output locations it
// reads, the running extremes and counters of the screen and report lines, the flood maxima it
// writes and the reservoir-model flux record. The run-state record holds it as `var->output`;
// only the code that reads it includes this header. Arrays are owning 1-based arrays, freed with
// the state (also when a run stops early).
#pragma once

#include <memory>

#include "framework/owned.h"

#include "output/daily_output.h"
#include "framework/calendar.h"
#include "framework/fixed_array.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"
#include "output/grid_dataset.h"
#include "output/linknode_dataset.h"
#include "output/q8.h"
#include "output/xy_output.h"

struct plot_window;
// Closes the plot window's connection and frees it (output/xwin_step).
struct plot_window_free {
    void operator()(plot_window* w) const noexcept;
};

// The time the lines of one output time stand at, as the series' time columns print it: the
// pass's own clock, or, for the lines that close a long-term run, the end of its last step.
struct series_time {
    double julian = 0.0;      // Julian date
    double elapsed_min = 0.0; // minutes since the run's start
    int year = 0, day_of_year = 0, hour = 0, minute = 0;
};

struct output_state {
    // 35.314667 cubic feet per cubic metre, multiplies the outlet discharge printed in ft3/s
    double cfs_per_cms = 35.314667;
    // 1: the run report says that a project file of the pre-processing application was used;
    // default 1
    int qrz_project = 1;
    int qout_cfs = 0; // print the outlet discharge in cfs instead of cms (card QOUT_CFS)
    // maps of the infiltration rate (card RATE_OF_INFIL, kept only with an infiltration method)
    // and of the channel discharge (card CHAN_DISCHARGE, kept only with explicit channel routing)
    int rate_of_infil = 0;
    int chan_discharge = 0;
    // the plot window's settings (cards X_FREQ, XINFDEP, XCHAN, XSURF, XWIN_WIDTH, XWIN_HEIGHT), as
    // its start-up check leaves them: it switches off a panel whose process does not run
    int x_freq = -1;
    int xinfdep = 0;
    int xchan = 0;
    int xsurf = 0;
    int xwin_width = 1000;
    int xwin_height = 660;

    double gmt = 0.0; // time-zone offset from GMT in hours (card GMT

    double ov_point_vol = 0.0;       // water volume from overland point sources in the event
    double total_ov_point_vol = 0.0; // water volume from overland point sources over the run

    gFILE drain_output_fp; // drain output file, opened "w" on the file of card DRAIN_OUTPUT

    int chan_trap_preissmann = 0;    // trapezoidal sections with Preissmann slots
    int chan_table_preissmann = 0;   // look-up table sections with Preissmann slots
    int chan_tables_read = 0;        // look-up table section data were read
    gFILE qrz_hydro_fp;              // file of card QRZ_HYDRO, opened "w"
    gFILE out_hyd_location_final_fp; // file handle (opened by main_finish_output)
    gFILE new_bed_elev_fp;           // channel bed elevations (opened by main_finish_output)

    // maximum total channel sediment discharge for the link/node output
    fixed_array_2d<double> qsmax_total;


    // number of the last output time of the grid-file map form (the first files carry 0001)
    int map_file_count = 0;
    // the time of the lines being written, set by the hydrograph step at each output time
    series_time series_at;
    // first column of the series in long-term runs: the decimal year, or the Julian day with
    // STRICT_JULIAN_DATE
    double lt_output_time = 0.0;
    // Julian time of the last line of the groundwater-exchange series (the start of the interval
    // its next line averages over); negative before the first line
    double gwflux_last_time = -1.0;
    // 1 when this pass's groundwater-exchange line ended an interval: the aquifer then restarts
    // the listed nodes' volumes (the run's hydrograph row)
    int gwflux_line_ended = 0;
    // 1 when this pass wrote the series (an output time): the permafrost diagnostics follow
    // (the run's hydrograph row)
    int series_written = 0;
    // [cell] the soil's cumulative recharge (cm) as the last incremental recharge map noted it,
    // and the recharge since then that the map writes
    fixed_array_1d<double> recharge_noted;
    fixed_array_1d<double> recharge_since;
    // lines written to the outlet hydrograph file; the QRZ hydrograph reads back this many
    int hyd_output_count = 0;
    // record index of each link-node output, advanced after each record it writes (the
    // channel sediment flux record shares the depth record's)
    int chan_depth_ts = 0;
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
    // Nutrient outputs: per species (rows 1..9) its overland mass (entry 1) and concentration
    // (entry 2) maps and stream link-node datasets, the overland and channel totals, the
    // total-channel files the outlet opening holds, and each species' outlet series files.
    flex_array_2d<output_2dg_dataset> nutr_grid_datasets{0};
    flex_array_2d<output_ln_dataset> nutr_ln_datasets{0};
    output_2dg_dataset total_ov_n_dataset;
    output_2dg_dataset total_ov_p_dataset;
    output_ln_dataset total_chan_n_dataset;
    output_ln_dataset total_chan_kn_dataset;
    output_ln_dataset total_chan_p_dataset;
    gFILE total_chan_n_fp;
    gFILE total_chan_kn_fp;
    gFILE total_chan_p_fp;
    gFILE nutr_hyd_mass_fp[9];
    gFILE nutr_hyd_conc_fp[9];
    // Map dataset files of the map cards in the dataset forms (MAP_TYPE 1 and 2), opened at
    // start-up; FLOOD_GRID uses flood_grid_fp.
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
    gFILE snow_sd_map_fp;    // SNOW_SD_FILE: its dataset in the dataset forms
    gFILE max_sed_flux_fp;   // MAX_SED_FLUX, with erosion
    gFILE net_sed_volume_fp; // NET_SED_VOLUME, with erosion
    gFILE vol_sed_susp_fp;   // VOL_SED_SUSP, with erosion
    // snow-temperature map dataset of card SNOW_TEMP (values ATI_2)
    output_2dg_dataset snow_temp_dataset;
    // TALF handles of the standard map datasets by index 0-14, and of the TALF groups (no
    // input selects TALF, so they stay 0)
    int map_talf_handles[kNumStandardMaps] = {};
    int talf_opened = 0;
    int talf_grid_group = 0;
    int talf_stream_group = 0;

    // number of overland depth output locations read from the OVERLAND_DEPTH_LOCATION file
    int num_overland_depth_locs = 0;
    fixed_array_1d<int> overland_depth_row; // row of each overland depth output location
    fixed_array_1d<int> overland_depth_col; // column of each overland depth output location
    // number of overland water-surface output locations read from the OVERLAND_WSE_LOCATION file
    int num_overland_wse_locs = 0;
    fixed_array_1d<int> overland_wse_row; // row of each water-surface output location
    fixed_array_1d<int> overland_wse_col; // column of each water-surface output location
    double event_direct_evap_vol = 0.0;  // event volume of direct evaporation in m3
    double event_net_infil_vol = 0.0;    // event net volume infiltrated to the soil in m3

    // recharge to deep groundwater in mm, converted to m3 for the global balance
    double sac_deep_recharge_mm = 0.0;
    // rolling buffer of the plotted outlet discharges (m3/s), entries 1..xwin_ordinates
    fixed_array_1d<double> disch;
    int xplot_count = 0; // values in the plot buffer
    int xplot_full = 0;  // 1 on a plot update at which the buffer scrolled
    date xplot_date;     // date of the last plot update
    // the plot window (output/xwin_state.h), made by main_init_Graphics and closed by
    // main_endgraphics; closed with the record when a run never reaches that
    owned<plot_window, plot_window_free> xwin;
    // number of ordinates of the rolling outlet-discharge plot, 600; the consistency checks stop
    // with error 12 when above 601 (the array dimension)
    int xwin_ordinates = 600;
    // screen lines written since the last flush when FLUSH_BUFFER is given; stdout is flushed and
    // the count reset when it reaches flush_buffer
    int flush_count = 0;
    gFILE flood_grid_fp; // file handle (opened by main_finish_output)

    // daily-output record of card DAILY_OUTPUT (whose flag stays in the option record); written
    // by nothing yet
    daily_data daily_output;
    // Q8 segment flux record made by the start-up (main_alloc_and_read) when card Q8_FLUXES is
    // given, and passed to q8FluxInit, q8TrackFlux and q8WriteFlux
    owned<q8_data_struct> q8_data;
    // XY output for a nested model, made by Init_XY_Output when XYBDYOUTPUT_PTS or
    // XYBDYOUTPUT_MASK is given; freeing it ends its files
    owned<xy_output> xy_writer;
    // Q8 inflow file of card Q8_INPUT, opened by the start-up row main_q8_start
    gFILE q8_inflow_fp;

    // The balance's own figures: the outlet's peak (raised by the peak trap), the event's and
    // the run's figures the end-of-event balance and the end-of-run summary compute from the
    // processes' totals, and the totals noted at event start that the event lines are
    // differences of. Written by output only (the event and run starts through
    // mass_balance_event_start and mass_balance_run_start).
    // running peak of the outlet discharge in the current event (reset at event start, raised by
    // the peak trap)
    double peak_q = 0.0;
    double peak_time = 0.0; // Julian time of peak_q
    // date and time of peak_q (year, month, day, hour, minute, second copied from the current date
    date peak_date;
    // peak outlet discharge of the finished event, copied from peak_q by the end-of-event mass
    // balance
    double event_peak_q = 0.0;
    // outlet discharge volume of the finished event, copied from the running sum at the end of the
    // event
    double discharge_vol = 0.0;
    double infil_vol = 0.0;             // infiltrated volume
    double exfil_vol = 0.0;             // exfiltrated volume in the event:")
    double event_start_exfil_vol = 0.0; // exfiltrated volume at the start of the event:")
    double final_surface_vol = 0.0;     // volume remaining on the surface at the end
    // Figures of the end-of-event balance (m3 unless said), overwritten at every event end.
    double final_oland_lake_vol = 0.0;  // water held in overland lakes
    double final_lake_vol = 0.0;        // water in the channel lakes
    double final_snow_vol = 0.0;        // snow water on the ground and in the canopy
    double final_melt_vol = 0.0;        // melt water released and not yet routed
    double final_sac_storage_vol = 0.0; // Sacramento subsurface storage
    double event_recharge_vol = 0.0;    // recharge from the soil accounts
    // water in the soil at the end (Richards columns at event end; every soil store at run end)
    double final_soil_vol = 0.0;
    int event_end_num_cells = 0;         // soil nodes counted over the Richards columns
    double richards_mass_error = 0.0;    // Richards-column balance error, percent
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
    // Totals of the end-of-run balance (m3; errors in percent), all written once.
    double final_simple_soil_vol = 0.0;    // soil water within the accounting depth
    double final_perennial_lake_vol = 0.0; // water in the channel lakes
    double final_gw_vol = 0.0;             // water in the aquifer
    double run_final_snow_vol = 0.0;
    double run_final_melt_vol = 0.0;
    // snow held in the canopy at the end of the run, m3
    double run_final_canopy_vol = 0.0;
    double tot_ov_bound_in_vol = 0.0;  // overland boundary gains
    double tot_ov_bound_out_vol = 0.0; // overland boundary losses
    double run_init_total_vol = 0.0;   // initial stores of the global balance
    double final_total_vol = 0.0;      // final stores of the global balance
    double overall_mb_error = 0.0;
    double gw_mb_error = 0.0; // groundwater balance error of the run, percent
    double surface_mb_error = 0.0;
    double oland_lake_mb_error = 0.0;
    double perennial_lake_mb_error = 0.0;
    // event volume to the specified-slope boundary (total minus value at event start)
    double event_ov_slope_bound_out_vol = 0.0;
    double event_ov_head_bound_out_vol = 0.0; // event volume to the specified-head boundary
    double event_ov_head_bound_in_vol = 0.0;  // event volume from the specified-head boundary
    double event_ov_q_bound_in_vol = 0.0;     // event volume from the specified-discharge boundary
    double event_ov_q_bound_out_vol = 0.0;    // event volume to the specified-discharge boundary
    double event_ov_q_bound_unmet_vol = 0.0;  // event unmet specified-discharge volume
    double event_start_lake_evap_vol = 0.0;   // lake evaporation total at event start
    // tot_lake_point_source_vol at event start; the event line "volume of lake point sources:" is
    // the difference
    double event_start_lake_point_source_vol = 0.0;
    double event_start_lake_point_sink_vol = 0.0;     // tot_lake_point_sink_vol at event start
    double event_start_stream_point_source_vol = 0.0; // tot_stream_point_source_vol at event start
    double event_start_stream_point_sink_vol = 0.0;   // tot_stream_point_sink_vol at event start
    double event_start_interception_vol = 0.0;        // tot_interception_vol at event start
    double event_start_canopy_sublimation_vol = 0.0;  // tot_canopy_sublimation_vol at event start
    // ov_cleanup_error at event start; the event line "mass cleanup error from overland:" is the
    // difference
    double event_start_ov_cleanup_error = 0.0;
    double final_chan_vol = 0.0; // final channel volume:")
    // The Sacramento summary's figures at the end of the run: the model's storage (mm, printed
    // as storage and in the volume balance) and the cubic metres per millimetre over the
    // watershed.
    double sac_final_storage_mm = 0.0;
    double sac_vol_final_mm = 0.0;
    double sac_mm_to_m3 = 0.0;
    // The constituent summaries' balance errors (percent) [constituent], of the event and then
    // of the run: the soil's, the overland's, the channels', the lakes' (run; event) and the
    // whole model's; made by the first summary that works them out.
    fixed_array_1d<double> SOIL_MASS_ERROR;
    fixed_array_1d<double> OV_MASS_ERROR;
    fixed_array_1d<double> CHAN_MASS_BALANCE;
    fixed_array_1d<double> LAKE_MASS_BALANCE;
    fixed_array_1d<double> event_lake_mass_balance;
    fixed_array_1d<double> GLOBAL_MASS_CON_ERROR;
    // The cells' depth as the depth map and the plot window show it (the channel lake's surface
    // over a lake cell, the channel's depth on a channel cell in the plot) and the discharge
    // magnitude of the discharge maps (m3/s); made with the overland arrays
    // (alloc_map_arrays), the discharge only with a discharge map or channel discharge output.
    fixed_array_1d<double> h_dep;
    fixed_array_1d<double> qmap;

    // The series and link-node files output writes, opened at their places in the file opening
    // (output/open_outputs), each on the file of its card, "w" unless said.
    gFILE outlet_hydro_fp;            // outlet hydrograph (OUTLET_HYDRO)
    gFILE overland_depth_location_fp; // OVERLAND_DEPTH_LOCATION, "r" (read by the cells' set-up)
    gFILE overland_depths_fp;         // OVERLAND_DEPTHS
    gFILE overland_wse_location_fp;   // OVERLAND_WSE_LOCATION, "r" (read by the cells' set-up)
    gFILE overland_wse_fp;            // OVERLAND_WSE
    gFILE out_hyd_location_fp;        // OUT_HYD_LOCATION
    gFILE out_gwflux_location_fp;     // OUT_GWFLUX_LOCATION
    gFILE out_celldepdis_location_fp; // OUT_CELLDEPDIS_LOCATION
    gFILE runoff_mmph_fp;             // RUNOFF_MMPH
    gFILE rainfall_mmph_fp;           // RAINFALL_MMPH
    gFILE sig_outlet_hydro_fp;        // SIG_OUTLET_HYDRO
    gFILE superlink_junc_flow_fp;     // SUPERLINK_JUNC_FLOW
    gFILE superlink_node_flow_fp;     // SUPERLINK_NODE_FLOW
    gFILE lake_output_fp;             // LAKE_OUTPUT
    gFILE out_dep_location_fp;        // OUT_DEP_LOCATION
    gFILE out_con_location_fp;        // OUT_CON_LOCATION
    gFILE out_mass_location_fp;       // OUT_MASS_LOCATION
    gFILE out_theta_location_fp;      // OUT_THETA_LOCATION
    // channel hot-start files written at the end of the run (WRITE_CHAN_HOTSTART,
    // EXPLIC_BACKWATER): depths and discharges
    gFILE write_chan_hotstart_depth_fp;
    gFILE write_chan_hotstart_discharge_fp;
    gFILE chan_depth_fp;     // CHAN_DEPTH
    gFILE chan_discharge_fp; // CHAN_DISCHARGE
    gFILE chan_stage_fp;     // CHAN_STAGE
    gFILE chan_velocity_fp;  // CHAN_VELOCITY
    gFILE flood_stream_fp;   // maximum stream flood depths (FLOOD_STREAM)
    gFILE chan_sed_flux_fp;  // CHAN_SED_FLUX
    gFILE pipe_head_fp;      // storm-sewer heads (PIPE_HEAD)
    gFILE pipe_tile_fp;      // storm-sewer tile flows (PIPE_TILE)
    gFILE pipe_flow_fp;      // storm-sewer flows (PIPE_FLOW)
};
