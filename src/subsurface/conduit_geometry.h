// Cross-section geometry of the storm-sewer conduits (1 circle, 2 arch, 3 box): flow area,
// wetted perimeter and top width at a depth, and the critical and normal depths of a discharge.
// Called by the storm-sewer solver; lengths in m, discharges in m3/s. No state.
#pragma once

// Area, wetted perimeter and top width of section `kind` (dimensions D, B) at depth y; writes
// nothing for a kind other than 1, 2, 3.
void superlink_culvsec(double D, double y, double B, int kind, double* area,
                       double* wetted_perimeter, double* top_width);
// Flow area of a circle (kind 1) or box (kind 3) at depth y.
double superlink_area_calc(int kind, double D, double B, double y);
// Top width of a circle (kind 1) or box (kind 3) at depth y.
double superlink_T_calc(int kind, double D, double B, double y);
// Critical depth of discharge Q: 0 with *yc written, -1 (printed why) for an arch or no
// convergence; 0 with nothing written for an unknown kind.
int superlink_crit_calc(int kind, double D, double B, double Q, double* yc);
// Normal depth of discharge Q (Manning n, slope S, both positive): 0 with *yn written, -1
// (printed why) for an arch or no convergence; 0 with nothing written for an unknown kind.
int superlink_norm_calc(int kind, double D, double B, double n, double Q, double S, double* yn);
