// What the storm sewer's inlets take of a cell's suspended sediment: the share of the cell's
// water they took, class by class. Called by the sewer step (subsurface/superlink_step) for each
// cell whose inlets took water in the step.
#pragma once

class main_var_struct;

// Class k's suspended sediment of cell c loses the share `share` (0..1) of it; returns the
// volume taken (m3).
double sed_inlet_takes(main_var_struct* var, int c, int k, double share);
