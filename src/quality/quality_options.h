// The quality folder's option group: the settings of the sediment, contaminant and nutrient cards
// as the card table stores them (the entries of those cards are quality's card section,
// quality/quality_cards). The run-state record holds it as `var->quality_opts`; every reading of
// the project starts it afresh. What a run derives from these cards (the constituent transport
// switches) is in the quality state.
#pragma once

#include <memory>
#include <string>

#include "input/nutrient_options.h"

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. Kept exceptions:
// `vol_sed_susp`, `max_sed_flux` and `net_sed_volume` are names, their flags `x_given`. File names
// are empty when the card was not given.
struct quality_options {
    // sediment (SOIL_EROSION: the transport-capacity method, 1 when the card gives none)
    int soil_erosion = 1;
    int soil_erosion_given = 0;
    int adjust_channel_bed = 0;
    double sand_size = 0.0;
    double silt_size = 0.0;
    double clay_size = 0.0;
    double water_temp = 0.0;
    double sed_porosity = 0.0;
    int in_sed_loc = 0;
    std::string in_sed_loc_file;
    int outlet_sed_tss = 0;
    std::string outlet_sed_tss_file;
    int out_tss_loc = 0;
    std::string out_tss_loc_file;
    int adjust_elev = 0;
    std::string adjust_elev_file;
    std::string vol_sed_susp;
    int vol_sed_susp_given = 0;
    std::string max_sed_flux;
    int max_sed_flux_given = 0;
    std::string net_sed_volume;
    int net_sed_volume_given = 0;
    std::string outlet_sed_flux_file;
    std::string out_sed_loc_file;
    std::string soil_erodability_file;
    std::string crop_management_file;
    std::string conservation_practice_file;
    std::string sand_map_file;
    std::string silt_map_file;

    // contaminants
    int contam_map = 0;
    std::string contam_map_file;
    int chan_con_trans = 0;
    int ov_con_trans = 0;
    int all_contam_output = 0;
    int soil_static_conc = 0;
    int soil_noflux = 0;
    int sediment_contam = 0;
    int soil_con_trans = 0; // SOIL_CON_TRANS or SOIL_CONTAM
    double chan_decay_coef = 0.0;
    double chan_disp_coef = 0.0;
    double init_chan_conc = 0.0;
    double ov_decay_coef = 0.0;
    double ov_disp_coef = 0.0;
    double ov_uptake_rate = 0.0;
    double ov_mass_load = 0.0;
    double kinetics_timestep_factor = 1.0;
    double soil_kinetics_timestep_factor = 0.0;
    int ov_point_source = 0;
    std::string ov_point_source_file;
    int ov_con_map = 0;
    std::string ov_con_map_file;
    int out_dep_location = 0;
    std::string out_dep_location_file;
    int out_con_location = 0;
    std::string out_con_location_file;
    int out_mass_location = 0;
    std::string out_mass_location_file;
    int sourcefile = 0;
    std::string sourcefile_file;

    // nutrients: the record NUTRIENTS makes and the nutrient cards after it fill (null when
    // NUTRIENTS was not given), and the Km/Koc record the first property card makes
    int nutrients = 0;
    std::unique_ptr<nutr_options> nutr;
    int total_ov_n = 0;
    int total_ov_p = 0;
    int total_chan_n = 0;
    int total_chan_kn = 0;
    int total_chan_p = 0;
    std::string total_ov_n_file;
    std::string total_ov_p_file;
    std::string total_chan_n_file;
    std::string total_chan_kn_file;
    std::string total_chan_p_file;
    double chan_ph = 7.2;
    int soils_kvl_p = 0;
    int soils_kvl_n = 0;
    int soils_kvl_c = 0;
    std::unique_ptr<KVLNutrientProperties> kvl_nutrient_properties;
};
