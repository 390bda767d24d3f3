// Location and network time series: at every hydrograph output time one line of each series
// the project asked for (channel locations, cells, storm-sewer and drain flows, soil
// moisture, wells, overland depths and levels, lakes, channel sediment, the permafrost
// profile). Called by the hydrograph output step in its order; the start-up check warns
// about a permafrost series that has nothing to show.
#pragma once

#include <cstdio>

#include "output/held_streams.h"

class main_var_struct;

// Discharges (m3/s) as the series print them: times the cubic feet per cubic metre with
// QOUT_CFS, else unchanged.
double series_discharge_factor(const main_var_struct* var);
// Writes the time column of a series line: elapsed minutes "%14.8lf" in event runs, the
// long-term time "%16.8lf" in long-term runs, followed by `tail`.
void put_series_time(FILE* fp, const main_var_struct* var, const char* tail);

// Channel and network series at the hydrograph locations and cells: channel discharge,
// groundwater exchange (its accumulator is reset), cell depth and discharge, storm-sewer
// junction and node flows, drain outlet flows, channel depth, concentration and mass.
void write_channel_location_series(const main_var_struct* var);
// Soil moisture at the soil-moisture locations.
void write_theta_location_series(const main_var_struct* var);
// Wells, overland depths and water-surface elevations, lakes, and channel sediment at the
// sediment locations (`files`: the well and sediment series other folders hold).
void write_cell_location_series(const main_var_struct* var, const held_streams& files);
// Permafrost temperature profile of watershed cell 45 with the nodes of soil type 1, into snow's
// temperature file `fp` (null: none).
void write_gipl_temperature_series(const main_var_struct* var, FILE* fp);

// Start-up after the drain reader (card DRAIN_OUTPUT): opens the drain output file and writes
// its header line; a file that cannot be opened stops the run.
void open_drain_output(const main_var_struct* var);

// True when the permafrost profile has its cell and soil type to read.
bool gipl_series_has_profile(const main_var_struct* var);
// Start-up check after the permafrost set-up: warns once when the permafrost temperature
// output is on, its file `temperatures` open, but has no profile (only the time and air
// temperature are then written).
void main_check_gipl_output(const main_var_struct* var, const FILE* temperatures);
