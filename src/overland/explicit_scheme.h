// The explicit overland scheme (OVERTYPE 1): face fluxes per face, an adaptive division of
// the step, special cells. Called by the overland routing step.
#pragma once

class main_var_struct;

// Routes one overland step of dt seconds by the explicit scheme; returns the outlet volume
// (m3).
double route_overland_adtv_wetlands(main_var_struct* mv, double dt);
