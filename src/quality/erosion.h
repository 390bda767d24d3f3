// Overland erosion and deposition: after each overland flow step, rain splash and flow detach
// soil, suspended sediment moves between neighbouring cells up to each face's transport
// capacity, goes to channel lakes or out of the outlet, and settles. Called by the overland
// routing step when soil erosion is on; the event start settles what is left in suspension.
#pragma once

class main_var_struct;

// Erodes and deposits over one overland step of dt seconds: updates the sediment stores and
// fills ov_sed_vol_eroded and ov_sed_vol_deposited [cell][class] (class 0 the cell total),
// which sed_step_booked then books.
void soil_erode(main_var_struct* var, double dt);
// Books the step's eroded and deposited volumes into each cell's net deposition (ov_qsvol)
// and, with ADJUST_ELEV, into its elevation, then clears them unless the sediment-bound
// constituents still take them. The overland step calls it after soil_erode.
void sed_step_booked(main_var_struct* var);
// The detachment of that step without its routing or settling, for the scheme that carries
// the classes as constituents: rain splash and flow detach into the suspended stores, the flow
// up to its capacity as a flux (so that what a step lifts follows its length); cells whose
// `skip` entry is non-zero (may be null) are left alone. Also fills each cell's outgoing
// discharge (Qc of the sediment record).
void soil_detach(main_var_struct* var, double dt, const double* skip);
// Event start: every cell's suspended sediment moves into its deposits.
void sed_event_start(main_var_struct* var);
// Map time (the run's map row, before the maps are written): the overland sediment maps are
// formed into the sediment record's map arrays that the run keeps:
// - the sediment flux out of each cell summed over the classes, x 1e6 (`ov_qsmax_total`);
// - the net deposited sediment of each cell as a depth over the cell, mm (`ov_net_sed`);
// - the suspended sediment of each cell, m3 (`ov_conc`), summed over the classes from their own
//   volumes at the map time, so that the map never lags a step that moved sediment after the
//   erosion step.
void sed_form_maps(main_var_struct* var);
