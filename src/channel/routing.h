// Diffusive-wave routing of the channel network over one channel step: Courant-limited
// sub-steps, a predictor-corrector update of discharges and flow areas per sub-step (halved
// when an area goes negative), and the bookings of each accepted sub-step. Called once per
// channel step by the channel step (channel/channel_step.h); runs on the calling thread.
#pragma once

#include "framework/fixed_array.h"

class main_var_struct;

// Work arrays of the routing scheme, made at the first call of a run and kept for the run
// (the run state owns them), so that no channel step allocates.
struct chan_route_work {
    int node_dim = 0;
    int link_dim = 0;
    int num_cells = 0;
    fixed_array_2d<double> area_old;  // flow area at the start of the sub-step
    fixed_array_2d<double> area_iter; // predicted flow area
    fixed_array_2d<double> qp_old;    // discharge at the start of the sub-step
    fixed_array_2d<double> qp_last;   // predictor discharge
    fixed_array_2d<double> qp_iter;   // corrector discharge
    fixed_array_2d<double> qriv_old;  // stream-aquifer exchange of the sub-step as computed
    fixed_array_2d<double> qlat_old;  // lateral inflow at the start of the sub-step
    long long substeps = 0;       // sub-steps accepted in the run (for throughput figures)

    chan_route_work() = default;
    chan_route_work(const chan_route_work&) = delete;
    chan_route_work& operator=(const chan_route_work&) = delete;
};

// Routes the network over `step` seconds. Sets chan_out_vol to the outlet volume of the step,
// adds the lateral volumes to chan_lat_in_vol / chan_lat_out_vol, sets *sewer_vol to the
// storm-sewer volume delivered, *hb_in_vol to the volume (m3) that the overbank correction
// kept in the channel for head-boundary cells and *hb_out_vol to 0. Returns the last result of
// the stream-aquifer exchange (0 when it never ran), or -1 after a failure (error record set;
// totals and out-parameters then untouched).
int ex_flow_route(main_var_struct* var, double step, double* sewer_vol, double* hb_in_vol,
                  double* hb_out_vol);
// Lake-bed exchange of dt seconds (gst_qlake, per metre of cell width) for every lake with a
// bed: into the lake's volume, its inflow or outflow of the step, and each cell's volume into the
// aquifer's inbox (`gw_book_lake_exchange`).
// Channel routing books it each sub-step, the groundwater step while the channels are idle.
void chan_lake_bed_exchange(main_var_struct* var, double dt);
