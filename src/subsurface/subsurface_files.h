// The files the subsurface state holds: the aquifer's input maps and well locations and the
// location lists of the exchange and sewer series, opened by the file opening at their places in
// its order (the per-run driver installs the openers); the reading of those lists, which the
// channel set-up calls in its order; every file closed at the end of every run (called by
// output's closing of the run's files).
#pragma once

class main_var_struct;

// With simulated groundwater: the boundary map, and with GW_WELL_LEVEL the well locations.
void subsurface_open_aquifer_boundary(main_var_struct* var);
// With simulated groundwater: the conductivity and porosity maps when cards name them and,
// without Richards columns, the water table (with WATER_TABLE) and the aquifer bottom.
void subsurface_open_aquifer_maps(main_var_struct* var);
// With simulated groundwater, after the soil tables: the aquifer bottom, unless open already.
void subsurface_open_aquifer_bottom(main_var_struct* var);
// With WATER_TABLE, whatever the infiltration method: the water table, unless open already.
void subsurface_open_water_table(main_var_struct* var);

// With IN_GWFLUX_LOCATION: the exchange locations.
void subsurface_open_gwflux_locations(main_var_struct* var);
// With SUPERLINK_JUNC_LOCATION: the superjunction locations.
void subsurface_open_junction_locations(main_var_struct* var);
// With SUPERLINK_NODE_LOCATION: the superlink node locations.
void subsurface_open_node_locations(main_var_struct* var);

// With IN_GWFLUX_LOCATION, the exchange locations into input's lists (input's location reader).
void subsurface_read_gwflux_locations(main_var_struct* var);
// The superjunction, then the superlink node locations, each with its card, into input's lists.
void subsurface_read_sewer_locations(main_var_struct* var);

// Closes every file handle of the subsurface state (handles never opened or already closed are left
// as they are).
void subsurface_close_files(main_var_struct* var);
