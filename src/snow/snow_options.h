// The snow folder's option group: the settings of the snow, frozen-ground and permafrost cards,
// as the card table stores them (the entries of those cards are snow's card section,
// snow/snow_cards). The run-state record holds it as `var->snow_opts`; every reading of the
// project starts it afresh. What a run derives from these cards (the snow model's switches of a
// long-term run) is in the snow state.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`; `gipl_timestep` is the
// number and `gipl_timestep_flag` its flag. File names are empty when the card was not given.
struct snow_options {
    int snow_canopy_intercept = 0;
    int nwsrfs_snow = 0;
    int nwsrfs_snow_w_rad = 0;
    int eb_snow = 0;
    int hy_snow = 0;
    int reb_snow = 0;
    int nwsrfs_retention = 0;
    int snap_retention = 0;
    int multiple_melt_waves = 0;
    int snap_snow_depth = 0;
    int snow_no_infiltrate = 0;
    int snow_calibrate = 0;
    int nwsrfs_mf_max_given = 0;
    int nwsrfs_mf_min_given = 0;
    int nwsrfs_fr_use_given = 0;
    int nwsrfs_scf_given = 0;
    int nwsrfs_tipm_given = 0;
    int nwsrfs_nmf_given = 0;
    int nwsrfs_fua_given = 0;
    int nwsrfs_plwhc_given = 0;
    int snow_temp_base_given = 0;
    int snow_pxtemp_given = 0;
    double nwsrfs_mf_constant = 0.0;
    double nwsrfs_mf_max = 0.0;
    double nwsrfs_mf_min = 0.0;
    double nwsrfs_fr_use = 0.0;
    double nwsrfs_scf = 0.0;
    double nwsrfs_tipm = 0.0;
    double nwsrfs_nmf = 0.0;
    double nwsrfs_fua = 0.0;
    double nwsrfs_plwhc = 0.0;
    double snow_temp_base = 0.0;
    double snow_pxtemp = 0.0;
    int nwsrfs_elev_snow = 0;
    std::string nwsrfs_elev_snow_file;
    // snow water equivalent and snow depth maps (SNOW_SWE_FILE, SNOW_SD_FILE) and the snow
    // temperature map (SNOW_TEMP)
    std::string snow_swe_file;
    std::string snow_sd_file;
    int snow_swe_file_given = 0;
    int snow_sd_file_given = 0;
    std::string snow_temp_file;
    int snow_temp = 0;
    // INIT_SWE_DEPTH: 3 with a uniform value, 1 with a map
    int init_swe_depth = 0;
    double init_swe_depth_value = 0.0;
    std::string init_swe_depth_file;

    // frozen ground
    int cfgi = 0;
    double cfgi_index = 83.0;
    double cfgi_k = 0.5;
    int gtfsm = 0;
    // permafrost (PERMAFROST_GIPL, MULTI_LAYER_INFIL_GIPL: one file for either)
    std::string gipl_file;
    int permafrost_gipl = 0;
    int multi_layer_infil_gipl = 0;
    std::string out_gipl_temp_file;
    double gipl_timestep = 0.0;
    int gipl_timestep_flag = 0;
};
