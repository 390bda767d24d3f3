// Permafrost soil description of the one-dimensional heat model.
// Filled at start-up by the permafrost soil reader; read by the heat model, its links
// to the soil columns and the permafrost temperature output.
#pragma once

// Per permafrost soil type t (1-based). Empty (counts 0, pointers null) when constructed.
struct permalayered {
    int* Dn_nums = nullptr;     // [t] number of model nodes of the column
    double** Depth = nullptr;   // [t][node] depth of each model node, m
    int* Dn_out_nums = nullptr; // [t] number of output depths
    double** Dn_out = nullptr;  // [t][point] output depths, m
    int num_types = 0;          // number of soil types described
    int max_nodes = 0;          // largest node count of any type (node rows of the cell arrays)
};
