// Hydrograph output step: every hydrograph interval one line (or record) of each time series
// the project asked for: basin runoff and rainfall, the outlet hydrograph and its second
// copy, the outlet sediment, the location and network series, the channel and storm-sewer
// link-node records, the nutrient outlet graphs, the constituent link-node datasets, the
// nested-model XY files and the reservoir-model rows. Called by the per-run driver once per
// pass of the time loop, after the end-of-event mass balance.
#pragma once

#include "output/held_streams.h"

class main_var_struct;

// Loop step: acts at every step that is a multiple of hyd_interval, and at the pass that ends
// a long-term run between two such steps (the reservoir-model flux sums are fed every step).
// `files` are the series files other folders hold.
void mainloop_hydrograph_output(const main_var_struct* var, const held_streams& files);
// Writes the outlet mass and concentration lines of the nutrient species whose outlet graph
// the project asked for.
void ntr_write_outlet_nutrient_graphs(const main_var_struct* var);
// Decimal year of a calendar time: the year plus the minutes since 1 January 00:00 over the
// minutes of the year (leap years by year % 4).
double decimal_year(int year, int day_of_year, int hour, int minute);
