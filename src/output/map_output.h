// Map output step: every map interval writes the maps the project asked for, as one grid
// file per variable and output time (MAP_TYPE 0) or as one step record of each open map
// dataset (MAP_TYPE 1 and 2), then the nutrient, constituent and snow-temperature maps.
// Called by the per-run driver as the last step of every pass of the time loop.
#pragma once

#include <string>
#include <vector>

class main_var_struct;

// Last loop step: writes the maps at steps 1, 1 + map_interval, 1 + 2 map_interval, ...
// (the run's map row has the nutrient totals computed first when they are due).
void mainloop_write_maps(const main_var_struct* var);
// True at a step whose maps are written (on the partition that writes them).
bool map_output_due(const main_var_struct* var);
// Start-up check of the grid-file form: prints an Error line for each map card on whose folder
// does not exist (nothing is created); returns their count.
int map_check_grid_folders(const main_var_struct* var);
// The files the map outputs write, each with its card: in the dataset forms the dataset file
// (`grid_stem` empty), in the grid-file form the folder of the grid files, each named the stem
// (`grid_stem`), the map number in four or more digits and ".asc"; with the FLOOD_GRID file.
struct map_output_file {
    const char* card;
    std::string name;
    std::string grid_stem;
};
std::vector<map_output_file> map_output_files(const main_var_struct* var);
// Water depth of cell c as the maps show it (m): on a channel-lake cell the lake surface
// above the ground, elsewhere the overland depth h.
double map_cell_depth(const main_var_struct* var, int c);
// Start-up, with the overland arrays: the map depths (h_dep) and, with a discharge map or
// channel discharge output, the discharge magnitudes (qmap) of every cell.
void alloc_map_arrays(const main_var_struct* var);
// Fills h_dep with map_cell_depth of every cell.
void fill_map_depths(const main_var_struct* var);
