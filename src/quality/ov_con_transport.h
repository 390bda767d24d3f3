// Overland constituent transport: once per constituent step every constituent is advected
// with the cell-face discharges of overland routing and dispersed between wet neighbours,
// with the sources of the cells released over the step, mass stranded on dry cells handed on,
// and the step's masses booked into the event and run totals. Called by the time loop after
// overland routing (mainloop_overland_transport) and by the benchmark. The release of the
// sources and the booking run on the main thread.
#pragma once

class main_var_struct;

// What one transport step of one constituent reads and writes; cells 1..n, neighbour
// vectors 0 where there is none.
struct ov_transport_view {
    int n = 0;
    double dt = 0.0;   // s
    double area = 0.0; // cell area, m2
    const int* right = nullptr;
    const int* below = nullptr;
    const int* above = nullptr;
    const int* left = nullptr;
    const double* h = nullptr;  // depth after routing, m
    // depth where the step starts (the water C and M describe), and a vector the depth
    // between the two passes is put in; without them every pass takes h
    const double* h_start = nullptr;
    double* h_mid = nullptr;
    const double* qx = nullptr; // discharge to the right-hand neighbour, m3/s
    const double* qy = nullptr; // discharge to the neighbour below, m3/s
    double* C = nullptr;        // concentration, g/m3 (in and out)
    double* M = nullptr;        // mass, g (in and out)
    const double* E = nullptr;  // dispersion coefficient, m2/s
    const double* S = nullptr;  // source rate, g/s
    // six work vectors of n + 1 values: face advection and dispersion, their corrector
    // values, predicted mass and concentration
    double* work[6] = {};
    int sweep_order = 1; // 1 north-south first, 2 west-east first
    // channel lakes (null without them): lake number per cell, flooding state, and the
    // lake's concentration and overland inflow mass of this constituent per lake
    const int* lake_mask = nullptr;
    const int* new_flooded = nullptr;
    const double* lake_conc = nullptr;
    double* lake_inflow = nullptr;
    double* neg_mass = nullptr; // mass cut off where a pass went negative (kg), added to
};

// Advances C and M of one constituent by one step: two predictor-corrector passes, one per
// direction, each applying half of the sources. Large grids share the cells of each pass
// among the threads, with the same result for any thread count.
void generic_overland_transporter(ov_transport_view& v);
// Loop: the overland constituent transport.
void mainloop_overland_transport(main_var_struct* var);
