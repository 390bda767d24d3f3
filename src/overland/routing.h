// The overland routing step of the time loop: checks the depths it is handed, routes one
// overland step by the scheme OVERTYPE selects, keeps the flood-depth maximum, books the
// outlet and the channel-lake exchanges, runs overland erosion and moves the overland clock,
// in long-term runs over dry periods to the next rain event. Called once per loop pass.
#pragma once

class main_var_struct;

// The overland step; acts only when the overland clock is due.
void mainloop_overland_routing(main_var_struct* var);
// max_depth[i] := depth[i] where depth[i] is larger, for i = 1..n.
void FindMaxGridDepth(const double* depth, double* max_depth, int n);
