// Output locations: readers of the small location files that name where the time series
// sample the model (soil-moisture cells and soil nodes, channel hydrograph, groundwater
// exchange and sedigraph links and nodes, cells for depth and discharge, storm-sewer
// junctions and nodes). Called once per run at start-up: the soil-moisture reader by the
// input step, the others by the channel set-up, the groundwater-exchange and storm-sewer lists
// through the subsurface, which opens their files; the output steps then sample at what they
// read. Each fills 1-based arrays of input's state.
#pragma once

#include <cstdio>

class gFILE;
class main_var_struct;

// Soil-moisture locations (IN_THETA_LOCATION): cell numbers, and with Richards infiltration
// the soil nodes listed per location.
void Read_Theta_Locations(main_var_struct* var);
// Channel hydrograph locations (IN_HYD_LOCATION): link and node.
void Read_Hydrograph_Locations(main_var_struct* var);
// Groundwater-exchange locations (IN_GWFLUX_LOCATION): link and node, from `file` (`name` in
// messages), which is closed after the last record.
void Read_gwflux_Locations(main_var_struct* var, gFILE& file, const char* name);
// Cell depth and discharge locations (IN_CELLDEPDIS_LOCATION): row, column and cell number.
void Read_celldepdis_Locations(main_var_struct* var);
// Sedigraph locations (IN_SED_LOC, with channel sediment routing): link and node from `in`
// (closed once read), echoed at the head of the sediment series `out` when it is open. The
// files are quality's, which hands them over (quality/sediment_input `sed_read_locations`).
void Read_Sedograph_Locations(main_var_struct* var, gFILE& in, FILE* out);
// Storm-sewer junction locations (SUPERLINK_JUNC_LOCATION), from `file` (`name` in messages).
void Read_Superlink_Junc_Locations(main_var_struct* var, gFILE& file, const char* name);
// Storm-sewer node locations (SUPERLINK_NODE_LOCATION): link and node within it, from `file`.
void Read_Superlink_Node_Locations(main_var_struct* var, gFILE& file, const char* name);
