// The subsurface drain step: on the drain clock the drain network takes ponded water through
// its inlets and groundwater through its leaky pipes, adds the flows up along the links and
// hands them on at the outlets (channel, cells, storm sewer) in the same step. The time loop
// calls `mainloop_drains`; the channel step has the outlets booked (`book_drain_outlets`).
#pragma once

#include "framework/step_report.h"

class drain_var_struct;
class main_var_struct;

// Loop: the subsurface drains; reports water handed to resting cells or channels.
step_report mainloop_drains(main_var_struct* var);
// One drain step of dt s on the run's cells of gridsize m: junction and node inlets (taking
// from the overland depths through overland's verbs), the tile inflow when `drain_gw_active`,
// the accumulation to the outlets and their deliveries. Sets the record's two delivery flags.
// 0, or -1 after a NaN delivery to a cell or the storm sewer (reported at once, fatal).
int drain(main_var_struct* var, drain_var_struct& net, double dt, double gridsize, int node_dim,
          const char* network_file);
// The groundwater inflow of the drain network's leaky pipes into its per-pipe and per-cell
// arrays; the record's exchange flag is the result.
void drain_tile_inflow(main_var_struct* var, drain_var_struct& net);
// Channel step: the drain deliveries to the channel, booked once per step into the drain
// record's totals (with high-head release the drain step books them itself) and cleared.
void book_drain_outlets(main_var_struct* var);
