// Sediment-attached constituents overland: after each erosion step every constituent's
// attached mass follows the fine sediment, coming up from the soil's mixing layer with the
// eroded volumes, crossing faces with the routed volumes, settling back with the deposits and
// leaving at the outlet, and is re-partitioned at equilibrium between water and fine classes.
#pragma once

class main_var_struct;

// Equilibrium partitioning of constituent i in every wet cell outside lakes, with suspended
// volumes S [cell][class]: sediment concentrations, attached fractions and concentrations, and
// the dissolved fraction ov_fd.
void update_sed_contam_conc(main_var_struct* var, int i, double** S);
// One step of the attached mass of constituent i: erosion, transport, deposition, outlet.
void ov_sediment_contam(main_var_struct* var, int i);
// Loop: the sediment-attached step at the constituent clock.
void mainloop_ov_sediment_contam(main_var_struct* var);
// Event start: the attached mass of the settling suspended sediment goes to the top layer.
void sed_contam_event_start(main_var_struct* var);
