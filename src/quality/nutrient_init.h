// First values of the nutrient state: the overland species and quantities with the species'
// rain concentrations, the groundwater concentrations, the stream species and the soil pools,
// each from a uniform card value, a mapping-table table or a map. Called by the nutrient
// start-up, the channel set-up and the soil-nutrient start-up.
#pragma once

class nutr_main;
class main_var_struct;

// Overland species 0..8, the three further quantities and the rain concentrations; stops at
// its first error (119, 80).
void ntr_ReadOVNtrInit(nutr_main* nutr, main_var_struct* var);
// Groundwater concentrations of the nutrient constituents from the groundwater tables.
void ntr_ReadGWNtrInit(main_var_struct* var);
// Stream species 0..8 and the stream tables' quantities; an error of one species (120, 80)
// does not stop the others; a map that opens but is invalid stops the run (4000).
void ntr_ReadSTNtrInit(nutr_main* nutr, main_var_struct* var);
// One stream quantity by its kind (1 map, 2 table, 3 uniform); `total` receives the masses it
// sets. Flat arrays at j + i x (maxnodes + 1). `depth` [node][link] (m; may be null) is the
// water a node starts with before its flow area is known (a channel hot start's): such a node
// keeps its concentration, and the channel start gives it its mass.
void ntr_do_st_read_constituent(int kind, const char* name, int links, int maxnodes, const int* nx,
                                const int* ltype, double value, double* conc, double* mass,
                                const double* const* area, const double* const* depth,
                                const double* chan_dx, double* total, int table_read,
                                const char* file, int no_mass);
// The soil pools (layer 1, x 1000) and the soil Km and Koc from the mapping table.
void ntr_ReadKVLSoils(main_var_struct* var);
// dst[i][col] = src[i] for i = 1..n.
void copy_soil_array(const double* src, double** dst, int col, int n);
