// Clocks of the overland constituents: transport, the precipitation and infiltration sources,
// uptake and decay, the exit to the channel and, with nutrients, kinetics and the exchange with
// the soil, and the soil constituents' clock. They follow the overland and infiltration
// clocks: the time-step set-up (run/time_step_setup.cpp) starts them after every other clock
// but the BMPs', the event start (run/event_start.cpp) restarts them after the overland and
// infiltration clocks.
#pragma once

class main_var_struct;

// Start-up at Julian time T, with constituent transport: every constituent clock on the
// overland clock (the soil constituents on the infiltration or soil-moisture clock). With
// overland point sources the constituents step first one overland step after T, and the
// overland and infiltration clocks count their last step from T.
void con_clocks_start(main_var_struct* var, double T);
// Event start, with constituent transport: every constituent clock on the overland clock
// (the infiltration source on the infiltration clock).
void con_clocks_event_start(main_var_struct* var);
