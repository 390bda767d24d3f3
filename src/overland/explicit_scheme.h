// The explicit overland scheme (OVERTYPE 1): diffusive-wave face fluxes in two direction
// sweeps per pass, a step divided into shorter passes when a face would move too much water,
// with the divided length carried into the next steps; overland and channel lakes, wetlands,
// dikes and low spots. Called by the overland routing step.
#pragma once

#include <vector>

class main_var_struct;

// What the scheme keeps between calls of one run; the run state owns it (`ov_explicit`), so
// every run starts afresh.
struct explicit_state {
    int steps_more = 0;        // further calls that start with the divided pass length
    int was_stepped = 0;       // 1 while calls run with a divided length
    double last_dt = 0.0;      // the divided pass length carried forward, s
    int callnum = 0;           // call parity; sets the sweep order
    std::vector<double> h_old; // depths at the start of the call
    // channel lakes at the start of the call
    std::vector<double> lakeelev_old, lakevol_old, lakeindv_old, lakeoutdv_old;
    // depth increments (m) that each face gives its owner and its neighbour, per direction
    std::vector<double> own_x, nb_x, own_y, nb_y;
    std::vector<int> head_cells;   // specified-head cells of the call
    std::vector<int> lake_edge;    // faces beside a channel lake: 2 x owner + (1 for y)
    std::vector<double> partial;   // per-block sums of the end-of-call clamp
    std::vector<double> scale;     // per cell: the share of its losses a pass lets it give
    std::vector<double> prev_rate; // per cell: the rate of depth change of the last pass, m/s
    std::vector<double> lake_room; // per overland lake: water it may still give in the call, m3
    long long cell_passes = 0;     // cells x passes routed in the run (for the benchmark)
};

// Routes one overland step of dt seconds by the explicit scheme; returns the volume (m3) that
// left through the outlet cell (0 with channel routing). Afterwards `qx` and `qy` hold the
// face discharges of the last pass in m3/s.
double route_overland_adtv_wetlands(main_var_struct* var, double dt);
