// Clocks of the subsurface processes: groundwater, subsurface drains and the storm sewer; this
// module and the subsurface steps are their only writers. The run's scheduler
// (run/scheduler.cpp) starts them, the groundwater clock before the infiltration clock and
// again after it, when infiltration steps more often, restarts them on the overland clock at
// an event start, with the averages and exchange totals that start again with them, and rests
// the groundwater clock over a dry-period jump.
#pragma once

class main_var_struct;

// Start-up at Julian time T, with groundwater: the GW_TIMESTEP step, first one step after T;
// a run whose heads stay says so.
void gw_clock_start(main_var_struct* var, double T);
// Start-up at Julian time T, after the infiltration clock: with an infiltration method and
// without soil-moisture accounting, groundwater takes a shorter infiltration step, first one
// step after T.
void gw_clock_follow_infil(main_var_struct* var, double T);
// Start-up at Julian time T: drains and storm sewer at the overland step; in a long-term run
// whose pipes wait for rain, first at the first event's start `first_event` (Julian).
void pipe_clocks_start(main_var_struct* var, double T, double first_event);
// Event start of groundwater: the overland step, at the latest one overland step after the
// overland clock's next step.
void gw_event_start(main_var_struct* var);
// Event start of the pipes: the event's exchange totals of storm sewer, drains and
// groundwater cleared; the sewer and drain clocks on the overland clock.
void pipe_event_start(main_var_struct* var);
// Sum of the storm-sewer inlet codes below 777 of the superjunctions and of every superlink
// node: positive when some inlet takes surface water.
int sewer_open_inlets(main_var_struct* var);
// A wet period starting between events: a resting storm sewer with an open inlet runs again,
// on the overland step from now.
void sewer_wake_up(main_var_struct* var);
// A dry-period jump: the groundwater step `seconds` long, its next step at `next` (Julian).
void gw_clock_rest(main_var_struct* var, double seconds, double next);
// The groundwater clock's next step at `next` (Julian).
void gw_clock_set_next(main_var_struct* var, double next);
