// Channel and lake constituent sources and sinks: first-order decay of nodes and lakes, the
// mass leaving at the outlet, the constituent mass of the stream- and lake-aquifer exchanges
// and of rain on the lakes, each on its own clock, gathered into pending masses per node or
// lake; and the release of the pending masses into a transport step. Called by the source step
// (mainloop_chan_source_term) and, for every node and lake, by the channel transport step.
#pragma once

class main_var_struct;

// The mass a transport step of dt seconds releases from `pending`, gathered over T seconds:
// all of it when dt reaches T (or falls short of it by no more than `tol`), else pending dt / T.
double chan_time_check(double dt, double now, double tol, double T, double pending);
// The same for a lake source last updated at Julian time `last`: T = (now - last) in seconds.
double lake_time_check(double dt, double now, double tol, double last, double pending);
// Releases the pending masses of constituent i at flattened node `node` into a transport step
// of dt seconds, books them in the step masses and returns the net source rate (g/s). `outlet`
// marks the last node of the last link. A sink never takes more than the node holds.
double chan_source_dmdt(main_var_struct* var, int i, int node, double dt, bool outlet);
// The same for lake `lake`; the lake's sinks never take it below empty.
double lake_source_dmdt(main_var_struct* var, int i, int lake, double dt);

// The single sources of constituent i over an interval of dt seconds (exposed for tests).
void chan_first_order_decay_source(main_var_struct* var, int i, double dt);
void chan_gw_contam_exchange(main_var_struct* var, int i, double dt);
void lake_gw_source(main_var_struct* var, int i);
void lake_precip_source(main_var_struct* var, int i);
// Loop: the channel and lake constituent sources.
void mainloop_chan_source_term(main_var_struct* var);
