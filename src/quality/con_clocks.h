// Clocks of the overland constituents: transport, the precipitation and infiltration sources,
// uptake and decay, the exit to the channel and, with nutrients, kinetics and the exchange with
// the soil, and the soil constituents' clock. They follow the overland and infiltration
// clocks: the run's scheduler (run/scheduler.cpp) starts them after every other clock but the
// BMPs', restarts them at an event start after the overland and infiltration clocks, and moves
// them to the next event when nothing runs between events.
#pragma once

class main_var_struct;

// Start-up at Julian time T, with constituent transport: every constituent clock on the
// overland clock (the soil constituents on the infiltration or soil-moisture clock). With
// overland point sources the constituents step first one overland step after T, and count
// their last step from T, as the overland and infiltration clocks do once the scheduler has
// moved them.
void con_clocks_start(main_var_struct* var, double T);
// Between the events of a long-term run, when no process runs until the next event: the
// constituent clocks' next step at that event's start T (Julian), or at the infiltration
// source's next step when that comes first.
void con_clocks_wait_for_event(main_var_struct* var, double T);
// Between the events of a TPX run, after the overland and infiltration clocks have moved:
// every constituent clock on the overland clock, transport no later than the infiltration
// source.
void con_clocks_jump(main_var_struct* var);
// Event start, with constituent transport: every constituent clock on the overland clock
// (the infiltration source on the infiltration clock).
void con_clocks_event_start(main_var_struct* var);
