// Overland erosion and deposition: after each overland flow step, rain splash and flow detach
// soil, suspended sediment moves between neighbouring cells up to each face's transport
// capacity, goes to channel lakes or out of the outlet, and settles. Called by the overland
// routing step when soil erosion is on; the event start settles what is left in suspension.
#pragma once

class main_var_struct;

// Erodes and deposits over one overland step of dt seconds: updates the sediment stores and
// fills ov_sed_vol_eroded and ov_sed_vol_deposited [cell][class] (class 0 the cell total),
// which the caller books and clears.
void soil_erode(main_var_struct* var, double dt);
// The detachment and settling of that step without its routing, for the scheme that carries
// the classes as constituents: rain splash and flow detach into the suspended stores, then the
// suspended sediment settles; cells whose `skip` entry is non-zero (may be null) are left alone.
void soil_detach_settle(main_var_struct* var, double dt, const double* skip);
// Event start: every cell's suspended sediment moves into its deposits.
void sed_event_start(main_var_struct* var);
