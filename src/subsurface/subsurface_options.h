// The subsurface folder's option group: the settings of the groundwater, storm-sewer and
// subsurface-drain cards as the card table stores them (the entries of those cards are
// subsurface's card section, subsurface/subsurface_cards). The run-state record holds it as
// `var->subsurface_opts`; every reading of the project starts it afresh. What a run derives from
// these cards (the aquifer's switches and parameters) is in the subsurface state.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. File names are empty when the
// card was not given.
struct subsurface_options {
    // groundwater
    int gw_simulation = 0;
    int gw_assign_theta = 0;
    int use_wells = 0;
    int water_table = 0;
    std::string water_table_file;
    std::string aquifer_bottom_file;
    // the aquifer node's thickness; the default says "not given"
    double aquifer_delta_z = -999.9;
    int gw_lsor_dir = 0;
    double gw_timestep = 1.0;
    double gw_lsor_con = 1e-5;
    double single_unsat_sat = 0.75;
    double gw_leakage_rate = 0.0;
    double gw_relax_coeff = 1.0;
    // GW_FLUXBOUNDTABLE and GW_FLUX_BOUNDTABLE (their flag is the job record's)
    std::string gw_fluxboundtable_file;
    // GW_BOUNDFILE: a line without a name changes nothing
    std::string gw_boundfile;
    int gw_boundfile_given = 0;
    int gw_output = 0;
    std::string gw_output_file;
    int gw_porosity_map = 0;
    std::string gw_porosity_map_file;
    int gw_hycond_map = 0;
    std::string gw_hycond_map_file;
    int gw_well_level = 0;
    std::string gw_well_level_file;
    double gw_unif_porosity = 0.0;
    int gw_unif_porosity_given = 0;
    double gw_unif_hycond = 0.0;
    int gw_unif_hycond_given = 0;
    // OUT_WELL_LOCATION: the cells of the well level output
    std::string out_well_location_file;
    // IN_GWFLUX_LOCATION: the channel nodes of the stream-aquifer exchange series
    int in_gwflux_location = 0;
    std::string in_gwflux_location_file;

    // storm sewers and subsurface drains
    int storm_sewer = 0;
    std::string storm_sewer_file;
    int storm_drain = 0;
    std::string storm_drain_file;
    int drain_output = 0;
    std::string drain_output_file;
    int pipe_flow = 0;
    std::string pipe_flow_file;
    int pipe_head = 0;
    std::string pipe_head_file;
    int pipe_tile = 0;
    std::string pipe_tile_file;
    int superlink_junc_flow = 0;
    std::string superlink_junc_flow_file;
    int superlink_node_flow = 0;
    std::string superlink_node_flow_file;
    // SUPERLINK_JUNC_LOCATION and SUPERLINK_NODE_LOCATION: where the sewer flows are written
    int superlink_junc_location = 0;
    std::string superlink_junc_location_file;
    int superlink_node_location = 0;
    std::string superlink_node_location_file;
    std::string grid_pipe_file;
    std::string drain_grid_pipe_file;
    int superlink_c_opt = 0;
    int high_head_release = 0;
    int superlink_drainmod = 0;
};
