// Clocks of the snow folder's processes: snowmelt and the melt handed to the surface in
// long-term runs, and the permafrost heat model (GIPL), which runs at its own step or on the
// infiltration clock. The time-step set-up (run/time_step_setup.cpp) starts them, the
// permafrost clock after the infiltration clock; the event start (run/event_start.cpp)
// restarts the permafrost clock after every other process.
#pragma once

class main_var_struct;

// True when the permafrost model runs (PERMAFROST_GIPL or MULTI_LAYER_INFIL_GIPL).
bool gipl_on(const main_var_struct* var);
// Start-up at Julian time T, in long-term runs: snowmelt by the hour, first ending one base
// step before T + 1 h; the melt to the surface at the overland step, first at T.
void snow_clocks_start(main_var_struct* var, double T);
// Start-up at Julian time T, with permafrost: its own step (GIPL_TIMESTEP) from T, else the
// infiltration clock, first at T with a START_DATE.
void gipl_clock_start(main_var_struct* var, double T);
// Event start, with permafrost: the step count back to 1; with its own step the permafrost
// clock restarts at now, otherwise it takes the infiltration clock.
void gipl_clock_event_start(main_var_struct* var);
