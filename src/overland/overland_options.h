// The overland folder's option group: the settings of the overland flow cards and of the snow
// cards that shape the flow over the surface, as the card table stores them (the entries of those
// cards are overland's card section, overland/overland_cards). The run-state record holds it as
// `var->overland_opts`; every reading of the project starts it afresh. What a run derives from
// these cards is in the overland state (`var->ov->sw`).
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`; `init_elev_head` is the flag
// and `init_elev_head_value` the number. File names are empty when the card was not given.
struct overland_options {
    // snow on the overland: lateral flow through the snowpack and the roughness of snow cover
    int route_lat_snow = 0;
    int snow_roughness_given = 0;
    double snow_roughness = 0.0;
    int snow_darcy_given = 0;
    double snow_darcy = 0.0;
    int snow_reynolds_given = 0;
    double snow_reynolds = 0.0;

    // OVERTYPE: 1 explicit, 2 ADE (when no card says otherwise), 3 ADE-PC, or the number given
    int overtype = 2;
    int manning_n_given = 0;
    double manning_n = 0.0;
    int roughness = 0;
    std::string roughness_file;
    // RETENTION, or RETEN_DEPTH with a number; RETEN_DEPTH with a map (or alone) sets reten_depth
    int retention_given = 0;
    double retention = 0.0;
    int reten_depth = 0;
    std::string reten_depth_file;
    int initial_depth = 0;
    std::string initial_depth_file;
    // OV_INIT_DEPTH and READ_OV_HOTSTART
    int ov_init_depth = 0;
    std::string ov_init_depth_file;
    double init_elev_head_value = 0.0;
    int init_elev_head = 0;
    int ovr_flow_block = 0;
    int ov_bmp = 0;
    int overland_backwater = 0;
    int ov_pump = 0;
    std::string ov_pump_file;
    // DIKE_MAP and EMBANKMENT
    int dike_map = 0;
    std::string dike_map_file;
    std::string lowspot_file;
    int lowspot_file_given = 0;
    int overland_lake_map = 0;
    std::string overland_lake_map_file;
    std::string overland_lake_file;
    int area_reduction = 0;
    std::string area_reduction_file;
    int unif_area_reduction_given = 0;
    double unif_area_reduction = 0.0;

    // OV_BOUNDARY (input's XY overland boundary cards switch the boundaries on too: see the
    // derived `sw.ov_boundary`)
    int ov_boundary = 0;
};
