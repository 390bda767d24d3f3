// The forcing folder's option group: the settings of its cards as the card table stores them
// (the entries of those cards are forcing's card section, forcing/forcing_cards). The run-state
// record holds it as `var->forcing_opts`; every reading of the project starts it afresh. It holds
// the interception cards, the rain cards (the uniform storm or the rain-gage file with its
// spreading over the cells, radar units, the basin's rain series) and the hourly weather and
// evapotranspiration cards. What a run derives from them is in the forcing state.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x` and its
// file name `x_file` and a number `x` with the presence flag `x_given`. File names are empty
// when the card was not given.
struct forcing_options {
    // INTERCEPTION (with the storage-capacity flag), or INTERCEPTION_COEFF with its map
    int interception = 0;
    // STORAGE_CAPACITY with its map (also set by INTERCEPTION)
    int storage_capacity = 0;
    std::string storage_capacity_file;
    std::string interception_coeff_file;

    // rainfall: a uniform storm (PRECIP_UNIF, mode 0) of RAIN_INTENSITY mm/h for RAIN_DURATION
    // minutes, or the rain-gage file of PRECIP_FILE (mode 1), whose gages are spread over the
    // cells by inverse distance (RAIN_INV_DISTANCE, 0) or Thiessen polygons (RAIN_THIESSEN, 1)
    int precip_mode = 0;
    double rain_intensity = 0.0;
    int rain_duration = 0;
    std::string precip_file;
    int rain_distribution = 0;
    // radar grids in mm/h rather than in/h
    int radar_mm = 0;
    // the basin's mean rain rate written as a series in mm/h (by output's hydrograph step)
    int rainfall_mmph = 0;
    std::string rainfall_mmph_file;

    // hourly weather: the weather file of whichever of HMET_SURFAWAYS, HMET_SAMSON, HMET_QTA,
    // HMET_ASCII was given (the last one's name), with one flag per format
    std::string hmet_file;
    int hmet_surfaways = 0;
    int hmet_samson = 0;
    int hmet_qta = 0;
    int hmet_ascii = 0;
    // orographic gages (HMET_OROG_GAGES, which also sets OROGVAR_HMET's flag)
    std::string hmet_orog_gages_file;
    int hmet_orog_gages = 0;
    int orogvar_hmet = 0;
    // the weather gage and the lapse rates
    int hmet_elev_gage_given = 0;
    double hmet_elev_gage = 0.0;
    double hmet_xcoord_gage = 0.0;
    double hmet_ycoord_gage = 0.0;
    int hmet_lapse_rate_given = 0;
    double hmet_lapse_rate = 0.0;
    int yes_dalr_flag_given = 0;
    double yes_dalr_flag = 0.0;
    int veg_trans_min_given = 0;
    double veg_trans_min = 0.0;

    // evapotranspiration: the parameter maps, the method and the seasonal canopy resistance
    int albedo = 0;
    std::string albedo_file;
    int vheight = 0;
    std::string vheight_file;
    int tcoeff = 0;
    std::string tcoeff_file;
    int canopy = 0;
    std::string canopy_file;
    int wilting_point = 0;
    std::string wilting_point_file;
    int et_calc_penman = 0;
    int et_calc_deardorff = 0;
    int seasonal_rs = 0;
    int seasonal_rs_spring = 0;
    int seasonal_rs_fall = 0;
    int seasonal_rs_summer_start = 0;
    int seasonal_rs_summer_end = 0;
};
