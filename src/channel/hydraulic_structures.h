// Discharge of hydraulic-structure links: weirs, sag weirs, round, oval and box culverts,
// rating curves, scheduled releases and rule curves, summed per link and limited by the water
// the neighbouring node or lake holds. update_flux calls structure_link_flow at every
// evaluation; the channel set-up calls check_structure_links once per run. Units are SI.
#pragma once

#include "channel/structures.h"

class main_var_struct;

// Culvert shapes of culvsec, crit_calc and friends (the conduit kinds of conduit_section).
enum culvert_shape : int { CULV_ROUND = 1, CULV_OVAL = 2, CULV_BOX = 3 };

// Value an element evaluation returns when it failed (its message already printed).
inline constexpr double kCulvertFailed = -9999.99;

// Discharge (m3/s) of structure link `link` for the sub-step `dt_sub` (s) of a channel step of
// `step_len` s at time `now` (Julian days), limited by the water above (forward) or below
// (reverse); writes it to q[1][link] and q[2][link]. `area` is the area array of the same
// stage (the limits read the neighbouring nodes' volumes).
double structure_link_flow(main_var_struct* var, int link, double** q, double** area,
                           double dt_sub, double step_len, double now);

// Sharp-crested weir between levels hw and tw (m); the two further values are not used.
void weir_flow(const hydr_element& el, double hw, double tw, double, double, double* q);
// Sag weir (parabolic crest between the slopes width and height); as weir_flow.
void sag_weir_flow(const hydr_element& el, double hw, double tw, double, double, double* q);
// Culvert element `el` (number `index` for messages) between levels hw and tw: discharge,
// flow type (negative for reverse flow), and depth and area of the control section. A failed
// evaluation prints its lines and returns kCulvertFailed.
void culv_flow(const hydr_element& el, int index, double hw, double tw, double* q,
               int* flow_type, double* y, double* a);
// Fits the inlet coefficient `culvert_coeff` of culvert `el` (number `index`) and returns its
// discharge between hw and tw; kCulvertFailed when an evaluation failed (message printed
// with the link number `link`).
double culvert_element_flow(hydr_element& el, int index, int link, double hw, double tw);

// Area, wetted perimeter and top width of a culvert section of rise D and span B at depth y:
// the conduits' shared section (subsurface/conduit_geometry.h) with the arch in the culverts'
// own term order.
void culvsec(double D, double y, double B, int shape, double* area, double* perim, double* topw);
// Critical depth yc of a round section of diameter D carrying Q; code 122 on no convergence.
void crit_calc(int shape, double D, double B, double Q, double* yc);
// Area of a round section of diameter D at depth y, whatever the shape.
double area_calc(int shape, double D, double B, double y);
// Top width of a round section of diameter D at depth y.
double T_calc(int shape, double D, double B, double y);
// Inlet-control residual Q - c A(yc) sqrt(2g) sqrt(H - yc) of a round culvert.
double circ_func(int shape, double D, double B, double c, double H, double Q);
// Root of circ_func in [q1, q2] by Brent's method; kCulvertFailed when none is found.
double zbrent(int shape, double D, double B, double c, double H, double q1, double q2,
              double tol, int* iter);

// Start-up checks of the structure links: exactly one upstream link and not the outlet, sag
// weirs with a rising crest slope and a positive crest length; warns of oval culverts. False
// (code 4000 raised) when a structure is refused.
bool check_structure_links(main_var_struct* var);
