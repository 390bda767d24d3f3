// Cross-section geometry of closed conduits (1 circle, 2 arch, 3 box): flow area, wetted
// perimeter and top width at a depth, for the storm sewer's pipes and the channel's culverts
// alike, and the sewer's critical and normal depths of a discharge. Lengths in m, discharges in
// m3/s. No state.
#pragma once

// Order in which the arch's fitted ratios add their terms. The sewer and the culverts sum the
// same polynomials in different orders, which changes the last bits; each keeps its own so
// that its results stay what they were.
enum class arch_terms : int { sewer, culvert };

// Area, wetted perimeter and top width of a conduit of kind 1, 2 or 3 (rise D, span B) at
// depth y, the arch summed in the order `terms`; writes nothing for another kind. The one
// section function behind superlink_culvsec and the channel's culvsec.
void conduit_section(int kind, double D, double B, double y, arch_terms terms, double* area,
                     double* wetted_perimeter, double* top_width);
// Flow area of a circle of diameter D at depth y, 0 <= y <= D.
double circle_flow_area(double D, double y);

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
