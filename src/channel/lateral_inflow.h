// Overland-channel exchange: once per channel step, before routing, water moves between each
// stream cell and the channel nodes running through it (over the bank into the channel, or
// back onto the cell where the overbank rule allows), with the conceptual soil models' outflow
// added to the nodes. Everything is booked as lateral inflow qlat of the nodes. Called by the
// channel step.
#pragma once

class main_var_struct;

// Exchanges water over a channel step of step_len s. Changes the cell depths h, adds to qlat
// (m2/s) and sets the per-entry gst_qlat (m3/s). Sets *hb_in_vol and *hb_out_vol to the
// volumes (m3) exchanged with head-boundary cells (into, out of the channel). Returns the
// volume the conceptual soil models put into the channel (m3); that volume is already in
// qlat. A result that is not a number prints its message and stops the run after the step.
double lateral_inflow(main_var_struct* var, double step_len, double* hb_in_vol,
                      double* hb_out_vol);

// Discharge factor of a submerged bank weir for upstream head hu and downstream head hd (m),
// from the submergence ratio (hd / hu)^p.
double submerged_weir_lookup(double hu, double hd, double p);

// The soil's basin models (Sacramento, conceptual groundwater) hand the channel their hourly
// outflow through the handovers of the channel's state (soil_model_handover), spread over the
// stream cells by weights their set-ups derive:
// - a model's set-up starts its handover afresh, nothing delivering;
void chan_sac_inflow_start(main_var_struct* var);
void chan_congw_inflow_start(main_var_struct* var);
// - a model step at `now` stages its rate `cms` for `seconds` (the channel step takes it);
void chan_sac_inflow_stage(main_var_struct* var, double cms, double now, double seconds);
void chan_congw_inflow_stage(main_var_struct* var, double cms, double now, double seconds);
// - the weights of the stream cells' entries, w[stream cell][entry] (the Sacramento weights go
//   into the grid-stream table's array; the conceptual groundwater weights get their own
//   array, `rows` x `cols`).
void chan_take_sac_weights(main_var_struct* var, const double* const* w);
void chan_take_cgw_weights(main_var_struct* var, const double* const* w, int rows, int cols);
