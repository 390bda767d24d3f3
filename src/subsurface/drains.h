// Subsurface drain network: the record the drain reader creates in every run and the run state
// owns (`drain_vars`), read by `Read_Drain_Pipe_Network` and tied to channels, cells and the
// storm sewer by `Setup_Drain_Info`. The drain step fills its flows; the summaries read them.
#pragma once

#include <cstdio>

#include "subsurface/pipe_network.h"

class main_var_struct;

// The drain network as read (junctions, links, nodes, pipes, grid-pipe cells), its cells and
// outlets, and the volumes it moves. Its arrays are freed with it.
class drain_var_struct : public pipe_network {
  public:
    drain_var_struct() = default;
    drain_var_struct(const drain_var_struct&) = delete;
    drain_var_struct& operator=(const drain_var_struct&) = delete;

    // 1 when the water table stood above the water of a leaky pipe at the last inflow
    int drain_gw_active = 0;
    int drain_to_cells_flag = 0; // the current step put drain water onto cells
    int drain_to_chan_flag = 0;  // the current step sent drain water into a channel
    int active = 0;              // 1 while the drains run (set by the clock set-up and event start)

    fixed_array_1d<double> junc_head;        // [junction] 0: drain water levels are not simulated
    fixed_array_2d<double> slink_node_depth; // [node][link] 0, as junc_head
    fixed_array_1d<double> Q_junc;           // [junction] flow in the current step, m3/s
    fixed_array_2d<double> Q_node;           // [node][link] inlet inflow, m3/s
    fixed_array_1d<int> drain_junc_gnum;     // [junction] cell (0: none)
    fixed_array_2d<int> superlink_node_gnum; // [node][link] cell (0: none)
    fixed_array_2d<double> drain_tile_flow;  // [pipe][link] groundwater inflow, m3/s (leaky)
    fixed_array_1d<double> drain_Q_tile_grid, drain_vol_tile_grid; // [cell] (leaky)
    fixed_array_1d<int> chan_con_node, chan_con_link; // [junction] outlet into the channel
    fixed_array_1d<double> q_to_channel, q_to_cell;   // [junction] m3 since last booked
    fixed_array_1d<int> superlink_junc;               // [junction] storm-sewer junction fed (666)
    fixed_array_1d<int>
        superlink_drain_junc;                // [storm-sewer junction] the drain junction feeding it
    fixed_array_1d<double> q_to_superlink;   // [storm-sewer junction] m3 since last booked
    fixed_array_1d<double> ov_superlink_vol; // [cell] m3 into the drains this step (< 0: out)

    // Outlets into the channel as a list: the channel node and link of each, and its junction,
    // whose `q_to_channel` the channel step delivers over its step.
    int chan_outlets = 0;
    fixed_array_1d<int> outlet_chan_node;
    fixed_array_1d<int> outlet_chan_link;
    fixed_array_1d<int> outlet_junc;

    // Volumes, m3: the event's (reset at each event start) and the run's.
    double ov_to_drain_vol = 0.0, total_ov_to_drain_vol = 0.0;
    double drain_to_chan_vol = 0.0, total_drain_to_chan_vol = 0.0;
    double drain_to_ov_vol = 0.0, total_drain_to_ov_vol = 0.0;
    double gw_to_drain_vol = 0.0, total_gw_to_drain_vol = 0.0;
    double drain_to_superlink_vol = 0.0, total_drain_to_superlink_vol = 0.0;
};

// The run's drain record, or an empty one (every volume 0) when the run holds none.
const drain_var_struct& drain_record(const main_var_struct* var);
// Reads the drain network and grid-pipe files into `net`; returns as read_pipe_network does.
int read_drains(FILE* file, FILE* gpi, const pipe_read_setup& setup, drain_var_struct& net);
// Writes the header line of the drain output file: units, time column, one label per outlet.
void drain_output_header(FILE* fp, const drain_var_struct& net, int cfs, int long_term);
// Start-up: makes the drain record in every run and reads the network when the project has
// one.
void Read_Drain_Pipe_Network(main_var_struct* var);
// Start-up: the drain outlets into the channel and the storm sewer, and the drain order.
void Setup_Drain_Info(main_var_struct* var);
// Ties outlets to channel nodes and storm-sewer junctions and checks that every junction that
// takes water drains through one link in downstream order; 0, or -1 after its messages and a
// stop.
int drain_setup(main_var_struct* var);
