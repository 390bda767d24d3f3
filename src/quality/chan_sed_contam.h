// Sediment-attached constituents in the channels and lakes: the attached mass rides the wash
// load through the node faces, lateral attached input joins the nodes, lakes gain and lose
// what their faces carry, and every node and lake is re-partitioned between the dissolved
// phase and the fine classes. The dissolved change waits as a pending source for the
// transport step. Called by the loop step mainloop_chan_sediment_contam.
#pragma once

class main_var_struct;

// Attached transport of constituent i over dt seconds: face masses F (temp_advect_flux) and
// lateral inputs H (source_chan_node), node and lake totals updated (g).
void chan_sediment_contam(main_var_struct* var, int i, double dt);
// Node partitioning of constituent i with the channel partition coefficient: dissolved
// fraction, attached fractions and attached concentrations (g/m3 of sediment) of the wet
// stream nodes; a dry node keeps its last values.
void update_chan_sed_contam_conc(main_var_struct* var, int i);
// Lake partitioning of constituent i with the constituent's own partition coefficient.
void update_lake_sed_contam_conc(main_var_struct* var, int i);
// Loop: the sediment-attached constituents in the channels.
void mainloop_chan_sediment_contam(main_var_struct* var);
