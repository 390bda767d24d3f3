// The overland routing step of the time loop: checks the depths it is handed, routes one
// overland step by the scheme OVERTYPE selects, keeps the flood-depth maximum, books the
// outlet and the channel-lake exchanges, runs overland erosion and moves the overland clock,
// in long-term runs over dry periods to the next rain event. Called once per loop pass.
#pragma once

class main_var_struct;

// The overland step; acts only when the overland clock is due.
void mainloop_overland_routing(main_var_struct* var);
// Overland erosion of one step of dt seconds and its booking: each cell's net deposition into
// ov_qsvol (and into the elevation with ADJUST_ELEV); the step's eroded and deposited volumes
// are then cleared unless the sediment-bound constituents consume them.
void erode(main_var_struct* var, double dt);
// max_depth[i] := depth[i] where depth[i] is larger, for i = 1..n.
void FindMaxGridDepth(const double* depth, double* max_depth, int n);
