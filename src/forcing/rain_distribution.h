// Rain over the cells: at each rain-period boundary of an event fills the per-cell rain rate
// `ri` (mm/h) from the period's radar grid, by inverse-distance weighting of the gage rates
// or from each cell's nearest gage; runs the uniform storm; ends the event's rain when its
// periods run out. Loop step of the per-run driver, before the rain reaches the surface.
#pragma once

#include "forcing/inv_dist.h"
#include "framework/flex_array.h"
#include "framework/step_report.h"

class main_var_struct;

// The period boundaries of the current event that the overland clock has reached: each starts
// its period, the last record ends the rain. The rain reader calls it before an event that
// follows on the rain of the one before.
void rain_periods_reached(main_var_struct* var, step_report& report);
// Loop step, every pass: period boundaries, the uniform storm, the test and mean of the rates;
// reports the rain starting or stopping.
step_report mainloop_distribute_rainfall(main_var_struct* var);
// ri of every cell from the rate of `period` at its nearest gage (gage 1 for a single gage).
void thiess_rain(int period, int nrgag, int* nearest, flex_array_2d<double>& gage_values,
                 double* ri, int num_cells);
