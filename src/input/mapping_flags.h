// Presence flags of the mapping-table sections: one int per table of the 2-D mapping
// table and of the stream mapping table, 1 when the table is present and its index map
// opens. Set once per run by the project reader; every parameter reader tests its flag.
#pragma once

// The 35 tables of the 2-D mapping table, in record order (the check list prints them in
// another order). All 0 when constructed.
struct master_table_flags {
    int roughness = 0;            // Roughness
    int rough_exp = 0;            // Rough_exp
    int ovr_flow_block = 0;       // Ovr_flow_block
    int interception = 0;         // Interception
    int retention = 0;            // Retention
    int ga_infiltration = 0;      // G&A Infiltration
    int ga_soil_moisture = 0;     // G&A Soil Moisture
    int multi_layer_ga = 0;       // Multi layer G&A Infiltration
    int richards_havercamp = 0;   // Richards Havercamp
    int richards_brooks = 0;      // Richards Brooks
    int evapotranspiration = 0;   // Evapotranspiration
    int sediments = 0;            // Sediments
    int sediment_erosion = 0;     // Sediment Erosion Properties
    int contaminants = 0;         // Contaminants
    int wetlands = 0;             // Wetlands
    int overland_boundary = 0;    // Overland Boundary
    int groundwater_wells = 0;    // Groundwater Wells
    int groundwater = 0;          // Groundwater
    int groundwater_boundary = 0; // Groundwater Boundary
    int area_reduction = 0;       // Area Reduction
    int kvl_nitrogen = 0;         // KVL Nitrogen
    int kvl_phosphorus = 0;       // KVL Phosphorus
    int kvl_other = 0;            // KVL Other
    int kvl_carbon = 0;           // KVL Carbon
    int kvl_dispersion = 0;       // KVL Dispersion
    int kvl_soil_carbon = 0;      // KVL Soil Carbon
    int kvl_soil_nitrogen = 0;    // KVL Soil Nitrogen
    int kvl_soil_phosphorus = 0;  // KVL Soil Phosphorus
    int kvl_gw_nitrogen = 0;      // KVL Groundwater Nitrogen
    int kvl_gw_phosphorus = 0;    // KVL Groundwater Phosphorus
    int kvl_gw_other = 0;         // KVL Groundwater Other
    int kvl_soil_km = 0;          // KVL Soil Km
    int kvl_soil_koc = 0;         // KVL Soil Koc
    int snow_canopy = 0;          // Snow Canopy Interception
    int bmp = 0;                  // BMP Point Models
};

// The six tables of the stream mapping table. All 0 when constructed.
struct st_master_table_flags {
    int roughness = 0;      // Roughness (only printed)
    int kvl_nitrogen = 0;   // KVL Nitrogen
    int kvl_phosphorus = 0; // KVL Phosphorus
    int kvl_other = 0;      // KVL Other
    int kvl_carbon = 0;     // KVL Carbon
    int kvl_dispersion = 0; // Dispersion
};
