// The calls of the routing scheme into its neighbours, in the form the scheme uses them: the
// cross-section hydraulics over the network for a given area array, the lake take-over of
// stream nodes, the node discharges and flow-area update, and the stream-aquifer exchange.
#pragma once

class main_var_struct;

// Cross-section hydraulics of every stream node in `mode` (1: from the areas in `area` to
// depths, water surfaces and conveyances; 2: from water surfaces to areas).
void chan_xsec(main_var_struct* v, int mode, double** area);
// Lake take-over and release of stream nodes; false after a failure (error record set).
bool chan_lake_takeover(main_var_struct* v);
// Discharge of every node into qp_out; 0, or -1 when the outlet cannot be computed.
int chan_update_flux(main_var_struct* v, double** qp_out, double** area, double dt_sub,
                     double step);
// Continuity over one sub-step; returns the lateral inflow volume (m3).
// *point_in / *point_out receive the point-source and first-order inflow volumes (m3).
double chan_update_areas(main_var_struct* v, double** q, double** area, double dt_sub, double step,
                         double* sewer_vol, double* out_vol, double* point_in, double* point_out);

// Calls of the channel step into its neighbours.
// Overland-channel exchange over `step` seconds; returns the soil-model volume put into the
// channel and adds nothing itself; *hb_in / *hb_out receive the head-boundary volumes.
double chan_lateral_inflow(main_var_struct* v, double step, double* hb_in, double* hb_out);
// The channel-lake step for all lakes.
void chan_lake_calcs(main_var_struct* v);
// Sets the outlet water surface from the boundary depth (or its series at `now`).
int chan_head_bound(main_var_struct* v);
