// Groundwater inflow to the leaky pipes of one network (declared here until its module lands).
#pragma once

class main_var_struct;
struct pipe_network;

// Adds the inflow of every input pipe to tile_flow [pipe][link] and of every cell to
// Q_tile_grid (m3/s) over a step of dt s; 1 when groundwater stands above some pipe, else 0.
int gw_tile_exchange(main_var_struct* var, pipe_network& net, double dt, double** tile_flow,
                     double* Q_tile_grid);
