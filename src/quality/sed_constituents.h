// Sediment classes carried as constituents (SOIL_EROSION 10 and above): every class is an
// overland constituent after the contaminants (and, with channel routing, a channel
// constituent); rain splash and flow detachment lift soil into the water and what the water
// brings beyond its transport capacity settles, as net rates of the constituent transport,
// while the erosion step and the channel sand and wash-load steps stay idle (the erodible beds keep
// the sand they start with). Called by the sediment and constituent start-up, the overland and
// channel constituent steps, and the end-of-event sums.
#pragma once

class main_var_struct;

// Start-up of the scheme: overland constituent transport on (and channel constituent
// transport with channel routing); refuses SEDIMENT_CONTAM, whose attached mass follows the
// erosion step. False when the run stops.
bool sed_con_switch_on(main_var_struct* var);
// Adds one constituent per class after the contaminants, and the scheme's work arrays.
void sed_con_add_classes(main_var_struct* var);
// The sediment class of constituent i (1..), or 0 when it is no class.
int sed_con_class(const main_var_struct* var, int i);

// Before a transport step of dt seconds: detachment and settling of every cell over the step,
// kept as each class's net rate into suspension (g/s) per cell.
void sed_con_erode(main_var_struct* var, double dt);
// The source rate (g/s) of class constituent i in cell j for a transport step: `rate` (the
// released pending sources) plus the net erosion, whose settling is cut where it would take
// more than the cell's mass `mass` (g) keeps after the other sinks. Booked as the exchange
// with the surface soil.
double sed_con_source(main_var_struct* var, int i, int j, double dt, double mass, double rate);
// Mass `m` (g) of class constituent i left on cell j when its water is gone: deposited there.
void sed_con_strand(main_var_struct* var, int i, int j, double m);
// After a transport step of dt seconds: the suspended stores, the net surface change (and the
// ground elevation with ADJUST_ELEV), the map arrays and the outlet rate without channels.
void sed_con_after_transport(main_var_struct* var, double dt);

// Mass `m` (g) of class constituent i that the cells gave channel node `node` of `link` (taken
// back when negative): the node's lateral sediment of the run.
void sed_con_lateral(main_var_struct* var, int i, int link, int node, double m);
// After a channel constituent step: the classes' outlet rates, node concentrations and the
// channel sediment tallies that the outlet sediment file and the sediment budget read.
void sed_con_channel_step(main_var_struct* var);
// The sand and the wash load (m3) the channel nodes hold as class constituents.
void sed_con_channel_contents(const main_var_struct* var, double* sand, double* wash);
