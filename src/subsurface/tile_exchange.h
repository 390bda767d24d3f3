// Groundwater inflow to leaky pipes: where the water table stands above the water in a pipe,
// the pipe takes in groundwater by Hooghoudt's or Kirkham's drain equation, booked per pipe
// and per cell. Called by the drain step and the storm-sewer step on their own clocks.
#pragma once

class main_var_struct;
struct pipe_network;

// What one network's tile exchange reads and writes. Node and pipe arrays are
// [node or pipe][link]; the grid-pipe table as read (pipe_network.h).
struct tile_exchange_view {
    // grid-pipe table
    int gpi_ncells = 0;
    const int* gpi_ncellsingrid = nullptr;
    const int* const* gpi_link = nullptr;
    const int* const* gpi_node = nullptr;
    const int* const* gpi_gnum = nullptr;
    const double* const* gpi_pct = nullptr;
    // per cell: water table, ground and aquifer bottom elevations (m)
    const double* elevgw = nullptr;
    const double* elev = nullptr;
    const double* bottom_elev = nullptr;
    // nodes: water depth, invert (m), cell
    const double* const* node_depth = nullptr;
    const double* const* node_Zinv = nullptr;
    const int* const* node_gnum = nullptr;
    // pipes: conductivity (cm/h), diameter (m), drain spacing (m), inflow multiplier, length (m)
    const double* const* conductivity = nullptr;
    const double* const* diameter = nullptr;
    const double* const* spacing = nullptr;
    const double* const* multiplier = nullptr;
    const double* const* dx = nullptr;
    // divided pipes of the storm sewer: computational node and pipe of each input node and pipe
    int c_opt = 0;
    const int* const* otc_node = nullptr;
    const int* const* otc_pipe = nullptr;
    int drainmod = 0; // 1: Hooghoudt's equation, else Kirkham's
    // frozen ground: with both flags, a cell whose index exceeds the fixed limit takes nothing
    int cfgi_flag = 0;
    int long_term = 0;
    const double* CFGI = nullptr;
    // out, added to: inflow per input pipe [pipe][link] and per cell, m3/s
    double** tile_flow = nullptr;
    double* Q_tile_grid = nullptr;
};

// The view of network `net` with the run's cell arrays and cards; the caller sets the node
// depth and cell arrays, the divided-pipe arrays and the two outputs.
tile_exchange_view tile_view_of(const main_var_struct* var, const pipe_network& net);
// Adds the groundwater inflow of every grid-pipe entry to `tile_flow` and `Q_tile_grid`.
// Returns 1 when some entry has the water table above its pipe, else 0 (and nothing changes).
// A pipe below the aquifer bottom (code 131) or a NaN inflow (code 133) stops the run, after
// the entries before it were booked.
int gw_tile_exchange(const tile_exchange_view& v);
