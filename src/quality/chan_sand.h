// Channel sand transport: the unit-stream-power capacity of each channel node, the movement of
// bed sand from node to node, into lakes and out of the outlet, and the bed elevation the
// erodible trapezoids would take. The channel sediment exchange calls it once per channel step.
#pragma once

class main_var_struct;

// The one grain that stands for all sand classes.
struct sand_grain {
    double d = 0.0;  // diameter, m
    double nu = 0.0; // kinematic viscosity of the water, m2/s
    double w = 0.0;  // fall velocity, m/s
    double G = 0.0;  // log10(w d / nu)
};

// Grain of `sand_size_mm` in water of viscosity `nu` (specific gravity 2.65).
sand_grain sand_grain_of(double sand_size_mm, double nu);
// Critical velocity ratio for grain Reynolds number `re` (meaningful from 1.2 on).
double sand_critical_ratio(double re);
// Sand concentration (ppm by weight) of a flow of velocity `v` (m/s), hydraulic radius `R` (m)
// and friction slope `S`; 0 below the threshold of motion.
double sand_concentration(const sand_grain& g, double v, double R, double S);
// Signed sand capacity (m3/s) of discharge `q` (m3/s) at concentration `ppm`.
double sand_capacity(double q, double ppm);
// Area and perimeter of the break-point section of node `node` of link `link` at `depth`;
// returns the perimeter.
double area_perim(const main_var_struct* var, int node, int link, double depth, double* area,
                  double* perimeter);
// Bed elevation of an erodible trapezoid holding `sand` (m3) of bed sand: unchanged at the
// starting volume, lowered by at most `max_eros` on a loss, raised by the fill depth of a gain.
double sand_bed_elevation(double org_bel, double sand, double porosity, double max_eros,
                          double bottom, double side_slope, double dx);
// One channel step of sand transport over `step` seconds.
void chan_sedxport(main_var_struct* var, double step);
