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
