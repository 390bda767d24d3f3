// The storm-sewer network: superjunctions joined by superlinks, each a chain of pipes. Read at
// start-up by `Read_Superlink` (network and grid-pipe files, division into computational
// pipes, cells of junctions and nodes) and tied to the channel by `Setup_Superlink_Info`.
#pragma once

#include <cstdio>

#include "subsurface/pipe_network.h"

class main_var_struct;

// The pipe network as read, plus what the storm sewer adds: computational pipes, boundary
// junctions, cells, and the arrays its solver fills.
struct sewer_network : pipe_network {
    int superlink_c_opt = 0;   // card SUPERLINK_C_OPT: pipes divided into computational pipes
    fixed_array_1d<int> bound; // [junction] 1 for inlet codes of 11 and above
    fixed_array_1d<double> sjunc_head;               // [junction] head, m (solver)
    fixed_array_1d<double> Q_junc;                   // [junction] discharge, m3/s (solver)
    fixed_array_1d<double> us_Zinv, ds_Zinv;         // [superlink] end inverts (solver)
    fixed_array_1d<int> superlink_cnodes;            // [superlink] computational pipes
    fixed_array_1d<int> superlink_junc_gnum;         // [junction] cell (0: none)
    fixed_array_2d<double> slink_node_depth, Q_node; // [node][superlink] (solver)
    fixed_array_2d<int> superlink_node_gnum;         // [node][superlink] cell (0: none)
    fixed_array_2d<int> otc_node; // [input node][superlink] computational node (division)
    fixed_array_2d<int> otc_pipe; // [input pipe][superlink] computational pipe (division)
    fixed_array_2d<double> dxc;   // [computational pipe][superlink] length, m
    fixed_array_2d<double> superlink_tile_flow; // [input pipe][superlink] groundwater in, m3/s
};

// Start-up: reads the storm-sewer network.
void Read_Superlink(main_var_struct* var);
// Start-up: the storm-sewer outlets into the channel.
void Setup_Superlink_Info(main_var_struct* var);
// Reads both files into `net` and forms its computational pipes (divided with c_opt). Returns
// as read_pipe_network does.
int read_superlink(FILE* file, FILE* gpi, const pipe_read_setup& setup, sewer_network& net);
// Divides superlink k into computational pipes, printing the nodes it adds.
void superlink_divide(sewer_network& net, int k);
// 0 when outlet junction j of a network names node `node` of channel link `link`; otherwise
// prints the not-found lines (a field of 0: `node_msg`, `link_msg`, then `check_msg`) or the
// out-of-network line (`network` names the file's role), stops the start-up and returns -1.
int pipe_outlet_on_channel(const main_var_struct* var, const char* network, int j, int link,
                           int node, const char* node_msg, const char* link_msg,
                           const char* check_msg);
// Prints `text` as a line.
void pipe_say(const char* text);
// Cell of the grid-stream entry of channel `link` and `node` (the last match), 0 when none.
int gst_cell_of(const main_var_struct* var, int link, int node);
