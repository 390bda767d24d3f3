// Pipe networks as their files give them: junctions, links (superlinks), their nodes and pipes,
// and the pipe cells of the grid-pipe file. One reader serves the storm-sewer and the drain
// network; the storm sewer (sewer_network) and the drains (drains.h) extend the record.
#pragma once

#include <cstdio>

#include "framework/fixed_array.h"

enum class pipe_net_kind { sewer, drain };

// The arrays both network files fill. Node and pipe arrays are [node or pipe][link]; row 0 of
// `inlet_type` holds the junctions' codes, so it has columns for the larger of the junction
// and link counts.
struct pipe_network {
    int junctions = 0; // J: SJUNC lines
    int links = 0;     // L: CONNECT lines
    int max_nodes = 0; // largest pipe count of an SLINK line
    int dim = 0;       // working dimension: the largest of J, L and max_nodes, plus a margin
    int leaky = 0;     // 1 when a pipe lets groundwater in (its conductivity above the threshold)
    int node_rows = 0; // rows of the node and pipe arrays

    fixed_array_1d<int> us_junc, ds_junc; // [link] upstream and downstream junction
    fixed_array_1d<int> nnodes;           // [link] pipes as read (and one node more)
    fixed_array_1d<double> ground_elev, junc_bottom, As_sjunc; // [junction] m, m, m2
    // [junction] row and column of the junction's cell; the channel link and node of an outlet
    // into the channel; the storm-sewer junction (row) of a drain outlet into the storm sewer
    fixed_array_1d<int> junct_i, junct_j;
    fixed_array_1d<double> grate_sidelength_junc, grate_dia_sjunc; // [junction] m
    fixed_array_2d<int> inlet_type;                                // [node][link]; [0][junction]
    fixed_array_2d<double> node_ground_elev, slink_node_Zinv, As;  // [node][link] m, m, m2
    fixed_array_2d<int> node_i, node_j;                            // [node][link] cell
    fixed_array_2d<double> grate_sidelength_node, grate_dia_node;  // [node][link] m
    fixed_array_2d<int> sec_type; // [pipe][link] 1 circle, 2 arch, 3 box
    // [pipe][link] section dimensions (m), slope, Manning n, length (m)
    fixed_array_2d<double> diameter, width, S0, M_n, dx;
    // [pipe][link] leaky pipes: conductivity (cm/h), drain spacing (m), inflow multiplier
    fixed_array_2d<double> pipe_conductivity, drain_spacing, drain_multiplier;

    // Grid-pipe file: the pipe cells and, per cell, the pipes that cross it.
    int gpi_ncells = 0;                     // PIPECELLS
    int gpi_max_pipes = 0;                  // largest NUMPIPES
    fixed_array_1d<int> gpi_ncellsingrid;   // [pipe cell] NUMPIPES
    fixed_array_2d<int> gpi_link, gpi_node; // [pipe cell][entry] link and input pipe
    fixed_array_2d<int> gpi_gnum;           // [pipe cell][entry] cell number
    fixed_array_2d<double> gpi_pct;         // [pipe cell][entry] share of the pipe's length
};

// How to read one network: its kind, the files' names for the messages, the watershed mask.
struct pipe_read_setup {
    pipe_net_kind kind = pipe_net_kind::sewer;
    int c_opt = 0; // storm sewer: room for the pipes that division adds
    const char* net_name = "";
    const char* gpi_name = "";
    int** mask = nullptr;
    int rows = 0;
    int cols = 0;
};

// Reads the network file and, when a pipe leaks, the grid-pipe file (`gpi` null when it could
// not be opened) into `net`. 0 when read; -1 after a message and a stop (a bad line, a number
// out of range, an incomplete network, a missing or invalid grid-pipe file with leaky pipes);
// -9 after a second grid-pipe line other than PIPECELLS.
int read_pipe_network(FILE* file, FILE* gpi, const pipe_read_setup& setup, pipe_network& net);

// Code of the first word of a grid-pipe line, which is removed with the blanks before it:
// 0 PIPECELLS, 1 CELLIJ, 2 NUMPIPES, 3 SPIPE, 4 anything else (compared in lower case).
int dqGetGridPipeCard(char* line);
