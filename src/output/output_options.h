// The output folder's option group: the settings of its cards as the card table stores them (the
// entries of those cards are output's card section, output/output_cards). The run-state record
// holds it as `var->output_opts`; every reading of the project starts it afresh. What a run
// derives from these cards (the infiltration-rate and channel-discharge map switches, the plot
// window's settings that its start-up check may switch off) is in the output state; whether the
// flood maxima are kept is overland's and the channel's, and the location lists that input opens
// and reads are input's, each handed over by output's derive.
#pragma once

#include <string>

#include "output/q8_options.h"

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. File names are empty when the
// card was not given.
struct output_options {
    // hydrographs and their companion series
    std::string outlet_hydro_file;
    int sig_outlet_hydro = 0;
    std::string sig_outlet_hydro_file;
    int runoff_mmph = 0;
    std::string runoff_mmph_file;
    int qrz_hydro = 0;
    std::string qrz_hydro_file;
    std::string cell_hydro_file;

    // location series: the lists that input opens and its location reader reads, as output's
    // derive hands them on (see output_cards), and the series written at them
    int in_hyd_location = 0;
    std::string in_hyd_location_file;
    int in_celldepdis_location = 0;
    std::string in_celldepdis_location_file;
    int in_theta_location = 0;
    std::string in_theta_location_file;
    std::string out_hyd_location_file;
    std::string out_gwflux_location_file;
    std::string out_celldepdis_location_file;
    std::string out_theta_location_file;
    int overland_depths = 0;
    std::string overland_depths_file;
    std::string overland_depth_location_file;
    int overland_wse = 0;
    std::string overland_wse_file;
    std::string overland_wse_location_file;

    // end-of-run files; the flood maxima are kept by overland and channel when these ask
    int flood_grid = 0;
    std::string flood_grid_file;
    int flood_stream = 0;
    std::string flood_stream_file;
    int fyssi = 0;
    std::string fyssi_file;
    int daily_output = 0;
    std::string daily_output_file;
    int write_ov_hotstart = 0;
    std::string write_ov_hotstart_file;
    int write_sm_hotstart = 0;
    std::string write_sm_hotstart_file;

    // maps and link series
    int depth = 0;
    std::string depth_file;
    int inf_depth = 0;
    std::string inf_depth_file;
    int surf_moist = 0;
    std::string surf_moist_file;
    int rate_of_infil = 0;
    std::string rate_of_infil_file;
    int dis_rain = 0;
    std::string dis_rain_file;
    int gw_recharge_cum = 0;
    std::string gw_recharge_cum_file;
    int gw_recharge_inc = 0;
    std::string gw_recharge_inc_file;
    int discharge = 0;
    std::string discharge_file;
    int chan_depth = 0;
    std::string chan_depth_file;
    int chan_discharge = 0;
    std::string chan_discharge_file;
    int chan_stage = 0;
    std::string chan_stage_file;
    int chan_velocity = 0;
    std::string chan_velocity_file;
    int chan_sed_flux = 0;
    std::string chan_sed_flux_file;
    int include_channel_depth = 0;

    // X11 plot window
    int xwindows = 0;
    int xrain = 0;
    int xgwrecharge = 0;
    int xdepth = 0;
    int xinfdep = 0;
    int xsurf = 0;
    int xchan = 0;
    int xbig = 0;
    int x_freq = -1;
    int xwin_width = 1000;
    int xwin_height = 660;

    // the channel's highest and lowest water surface and largest discharge on the screen with
    // every progress line
    int stream_info = 0;

    // the reservoir-model flux files
    q8_options q8;

    // TALF data files: no step reads them
    std::string talf_file;
    std::string talf_base_grid_file;
    std::string talf_base_stream_file;
    std::string talf_datasetgroup_file;
    int talf_compression = 0;
};
