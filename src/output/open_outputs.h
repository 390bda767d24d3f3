// Opening output's series and link-node files: each opener opens the rows of one place of the
// file opening's order (input/openfiles), into output's state; the per-run driver installs them
// there before the project is read. The first file that cannot be written stops the run naming
// its role (or with the location outputs' own codes), as every row of the file opening does.
#pragma once

class main_var_struct;

// After the summary: the outlet hydrograph, then the overland depth and water-surface series
// with their location lists.
void output_open_hydrographs(const main_var_struct* var);
// After the hydrograph locations: the hydrograph series at them.
void output_open_hyd_location_series(const main_var_struct* var);
// After the groundwater-exchange locations: the exchange series at them.
void output_open_gwflux_location_series(const main_var_struct* var);
// After the cell locations: the cell depth and discharge series, then the basin's runoff and
// rainfall in mm/h and the six-digit outlet hydrograph.
void output_open_cell_and_basin_series(const main_var_struct* var);
// After the superjunction locations: the superjunction flows.
void output_open_junction_series(const main_var_struct* var);
// After the storm-sewer node locations: the node flows, then the lake series and the depth,
// concentration and mass series at the hydrograph locations.
void output_open_node_and_location_series(const main_var_struct* var);
// After the soil-moisture locations: the soil-moisture series at them.
void output_open_theta_location_series(const main_var_struct* var);
// After the channel input: the channel hot-start files written at the end of the run.
void output_open_chan_hotstart(const main_var_struct* var);
// Before the nutrient outlet files: the channel depth, discharge, stage and velocity datasets,
// the flood-stream depths and the channel sediment flux.
void output_open_channel_series(const main_var_struct* var);
// After the nutrient outlet files: the storm-sewer head, tile-flow and flow datasets.
void output_open_sewer_series(const main_var_struct* var);
