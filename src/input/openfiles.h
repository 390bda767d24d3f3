// Opening the project's files: every input map, table and location list that a start-up
// reader needs and every output file of the run is opened once, in one fixed order, into its
// stream of the run state, where readers and writers find it. The first file that cannot be
// opened stops the run, naming its role; parameter maps that the mapping table can supply
// may be missing. Called by the per-run driver after the consistency checks.
#pragma once

#include <string>

class gFILE;
class main_var_struct;

// Opens the files the options ask for; from the summary file on, every message of the error
// record also reaches that file.
void main_openfiles(main_var_struct* var);

// A process folder opens its own files, into its own state, by the opener that the run installs
// here for its place in the order (the per-run driver installs them before the project is
// read); with none installed nothing is opened there. A stop that an opener leaves ends the
// step. The places:
enum class openfiles_slot {
    permafrost_output, // snow's permafrost temperature output, before the Green-Ampt maps
    interception_maps, // forcing's interception maps, after the grid-stream connectivity
    swe_hotstart,      // snow's initial snow water equivalent map, after the overland hot start
    nutrient_outlets,  // the nutrient outlet files, after the link-node outputs (its opener
                       // opens them with NUTRIENTS)
    // forcing's weather and evapotranspiration inputs (long-term runs) and the rain-gage file,
    // after the Green-Ampt maps
    weather_and_rain,
    // quality's
    contam_map, // the constituent map (CONTAM_MAP), after the storm-sewer outputs
    // subsurface's aquifer inputs (with simulated groundwater):
    aquifer_boundary, // the boundary map, the well locations and the well level output
    aquifer_maps,     // the conductivity, porosity, water table and bottom maps, after them
    aquifer_bottom,   // the bottom map still closed, after the soil tables
    water_table,      // the water table map still closed, after the soil group
    // subsurface's location lists, each before the series written at it:
    gwflux_locations,   // the stream-aquifer exchange locations
    junction_locations, // the superjunction locations
    node_locations,     // the superlink node locations
    // channel and overland:
    grid_stream,       // the channel's grid-stream connectivity, before the interception maps
    overland_maps,     // overland's lake map and file, retention and roughness maps, after them
    channel_input,     // the channel input file, after the roughness map
    overland_hotstart, // overland's initial depth map, after the channel hot starts written
    channel_hotstart,  // the channel hot starts read, after the soil-moisture hot start
    // soil's: its type map (named by the mapping table when no card names it) and layer table
    // (layered, Richards or redistribution), before the aquifer bottom; its initial moisture,
    // Green-Ampt and redistribution maps, after the permafrost output; its moisture hot start,
    // after snow's initial snow water map
    soil_tables,
    green_ampt_maps,
    sm_hotstart,
    // output's series and link-node files (output/open_outputs):
    output_hydrographs,       // the outlet hydrograph and overland series, after the summary
    hyd_location_output,      // the hydrograph series, after their locations
    gwflux_location_output,   // the groundwater-exchange series, after their locations
    cell_and_basin_output,    // the cell series, after their locations, and the basin's series
    junction_output,          // the superjunction flows, after their locations
    node_and_location_output, // the sewer node flows, after their locations; lake, depth, mass
    theta_location_output,    // the soil-moisture series, after their locations
    chan_hotstart_output,     // the channel hot-start files written, after the channel input
    channel_output,           // the channel datasets, before the nutrient outlets
    sewer_output,             // the storm-sewer datasets, after the nutrient outlets
    // forcing's evaporation output (Richards or soil-moisture accounting), after the aquifer
    // bottom map
    evap_output,
    count
};
using main_openfiles_opener = void (*)(main_var_struct* var);
// Installs the opener of `slot` for every run from now on (null: none).
void main_openfiles_set_opener(openfiles_slot slot, main_openfiles_opener open);
// Installs the opener of the nutrient outlet files (the slot nutrient_outlets).
void main_openfiles_set_nutrient_opener(main_openfiles_opener open);

// Opens one file an option group names, as the openers do: a failure stops the run with code 4
// naming `role`, unless `tolerated` (the mapping table provides the parameter; the stream stays
// closed). The name loses its quotes, as every name the file opening opens does. False when the
// run must stop.
bool open_option_file(gFILE& f, std::string& name, const char* mode, const char* role,
                      bool tolerated = false);
// As above for a name held in input's option record (the quotes are taken off where it is held).
bool open_option_file(gFILE& f, char* name, const char* mode, const char* role,
                      bool tolerated = false);
