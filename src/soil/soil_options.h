// The soil folder's option group: the settings of the infiltration and soil cards (the soil
// parameter maps, the initial moisture, the soil depths, the Richards solver, Sacramento and the
// conceptual groundwater model) as the card table stores them (the entries of those cards are
// soil's card section, soil/soil_cards). The run-state record holds it as `var->soil_opts`;
// every reading of the project starts it afresh. What a run derives from these cards is in the
// soil state. The infiltration method itself (GREEN_AMPT, INF_REDIST, ...) is the job record's.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. File names are empty when the
// card was not given.
struct soil_options {
    int no_cont_inf_redist = 0;
    std::string soil_type_map_file;
    std::string soil_layer_input_file;
    // the Green-Ampt and redistribution parameter maps
    int conductivity = 0;
    std::string conductivity_file;
    int capillary = 0;
    std::string capillary_file;
    int porosity = 0;
    std::string porosity_file;
    int pore_index = 0;
    std::string pore_index_file;
    int residual_sat = 0;
    std::string residual_sat_file;
    // initial moisture map (MOISTURE)
    int moisture = 0;
    std::string moisture_file;
    // depths in metres
    double soil_moist_depth = 0.4;
    double top_layer_depth = 0.0;
    double mixing_layer_depth = 0.0;
    // the Richards solver
    double richards_weight = 1.0;
    double richards_dtheta_max = 0.0025;
    int richards_iter_max = 1;
    int richards_k_option = 2;
    int richards_c_option = 0;
    int richards_upper_option = 1;
    int read_sm_hotstart = 0;
    std::string read_sm_hotstart_file;
    // Sacramento (SACRAMENTO or SACRAMENTO_PARS) and the conceptual groundwater model
    int sacramento = 0;
    std::string sacramento_file;
    int topo_index = 0;
    int topo_index_cgs = 0;
    int conceptual_gw = 0;
    std::string conceptual_gw_file;
};
