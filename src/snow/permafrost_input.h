// Start-up of the permafrost heat model: the permafrost mask, the soil-type index map, the
// PERMAFROST_LAYER_SOIL block of the mapping table with its three node files, the model's
// arrays and each column's initial temperature profile. Called by Setup_GIPL.
#pragma once

#include <cstdio>
#include <string>

class gFILE;
class main_var_struct;
struct permalayered;

// Start-up with PERMAFROST_GIPL or MULTI_LAYER_INFIL_GIPL: the mask, then the soil table.
void Setup_GIPL(main_var_struct* var);
// Reads the permafrost mask into permaf_mask; stops the run when the file cannot be opened.
void Read_Permafrost_Mask(main_var_struct* var);
// Reads the soil-type map and table, allocates the model's arrays and fills the initial
// profiles of the permafrost cells.
void Read_Permafrost_Soil(main_var_struct* var);
// Opens the mapping table, reads the PERMAFROST_LAYER_SOIL index map into `soiltype` and the
// block into `p`. The number of soil types, or -1 (the error record says why; code 132 when
// the index map cannot be opened).
int Read_permafrost_soil_data(main_var_struct* var, const std::string& mapping_table,
                              permalayered* p, int* soiltype);
// Reads the block after the card line and its three node files; the number of soil types,
// or -1 after a message and a stop.
int read_permafrost_layered_soil_table(gFILE& table, const std::string& table_name,
                                       permalayered* p);

// One node file read block by block (plain stream, name as written).
struct gipl_node_file {
    FILE* fp = nullptr;
    std::string name;
    int line = 0; // lines read so far
};
// The values of soil type t: lines are passed over up to the line "ID t", then `count`
// lines of `per_line` numbers (1 or 2) go to a[t][1..count] (and b). 1 when read, 0 when the
// file ends before the type's "ID" line, -1 after a message naming the file and line (stop).
int gipl_read_node_block(gipl_node_file& f, int t, int count, int per_line, double** a, double** b);
// Checks the counts and depths of soil type t against the header and its layers; false after
// a message naming the type and the file at fault (stop): the node file of a depth that does
// not increase (`init_file`, `depth_file`; the table when not given), `table` otherwise.
bool gipl_check_type(const permalayered& p, int t, const std::string& table,
                     const std::string& init_file = "", const std::string& depth_file = "");
// Temperatures of one column at its node depths from the initial profile of type t.
void gipl_initial_profile(const permalayered& p, int t, double* T);
