// Clocks of the overland constituents: transport, the precipitation and infiltration sources,
// uptake and decay, the exit to the channel and, with nutrients, kinetics and the exchange with
// the soil. They follow the overland and infiltration clocks; the event start
// (run/event_start.cpp) restarts them after the overland and infiltration clocks.
#pragma once

class main_var_struct;

// Event start, with constituent transport: every constituent clock on the overland clock
// (the infiltration source on the infiltration clock).
void con_clocks_event_start(main_var_struct* var);
