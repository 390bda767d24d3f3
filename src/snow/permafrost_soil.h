// Permafrost soil description of the one-dimensional heat model.
// Filled at start-up by the permafrost soil reader; read by the heat model, its links
// to the soil columns and the permafrost temperature output.
#pragma once

#include "framework/fixed_array.h"

// Per permafrost soil type t and layer m (both 1-based). Empty (counts 0, arrays null) when
// constructed; the record owns its arrays, so a run frees them with its soil state.
struct permalayered {
    // [t][m] layer properties: bottom depth (m), freezing temperature (deg C), total and
    // unfrozen water content, the unfrozen-water curve a |c - T|^b, thawed and frozen thermal
    // conductivity, volumetric heat capacity of the solids
    fixed_array_2d<double> Thick, Tfr, Wvol, Wunf, Aclv, Bclv, Cclv, Cond_th, Cond_fr, Cvol;
    fixed_array_1d<int> layer_nums;   // [t] number of layers
    fixed_array_1d<int> Dn_init_nums; // [t] number of initial-profile points
    fixed_array_1d<int> Dn_nums;      // [t] number of model nodes of the column
    fixed_array_1d<int> Dn_out_nums;  // [t] number of output depths
    fixed_array_2d<double> Dn_init;   // [t][point] initial-profile depth, m
    fixed_array_2d<double> T_init;    // [t][point] initial-profile temperature, deg C
    fixed_array_2d<double> Depth;     // [t][node] depth of each model node, m
    fixed_array_2d<double> Dn_out;    // [t][point] output depths, m
    fixed_array_1d<int> init_read;    // [t] 1 when the initial-temperature file gave values
    fixed_array_1d<int> depth_read;   // [t] 1 when the node-depth file gave values
    fixed_array_1d<int> out_read;     // [t] 1 when the output-node file gave values
    fixed_array_1d<double> Q1, P1;    // [node] sweep vectors of the serial heat step
    int num_types = 0;                // number of soil types described
    int max_layers = 0;               // largest layer count, as the table header declares
    int max_init = 0;                 // largest profile point count, as declared
    int max_nodes = 0;                // largest node count (node rows of the cell arrays)
    int max_out = 0;                  // largest output point count (the declared node count)
};
