// Constituent masses left in the stores (kg): overland, in the soil layers, in the channel
// nodes (dissolved, attached and total) and in the lakes. The end-of-event balance calls
// event_constituent_masses; the end of the run calls the lake and channel sums, which also
// feed the whole-model final mass.
#pragma once

class main_var_struct;

// The channel lakes' dissolved mass per constituent into LAKE_MASS_FINAL (both reset first);
// with `global` also into GLOBAL_MASS_FINAL, which is reset first.
void con_final_lake_masses(main_var_struct* var, bool global);
// The channel nodes' dissolved mass into CHAN_MASS_FINAL and, with attached constituents, the
// attached and total masses into CHAN_SED_TOT_MASS and CHAN_TOT_NODE_MASS (all reset first);
// with `global` the dissolved and attached masses also go into GLOBAL_MASS_FINAL.
void con_final_chan_masses(main_var_struct* var, bool global);
// Mass of constituent c (g) held between two stores at the end of a run, counted by neither or
// by both: the channel nodes' lateral inflow that the overland cells have not yet given up (or
// the reverse), and
// the change of the overland water's share that its attached part has already made. The
// whole-model final mass counts it.
double con_pending_exchange_mass(main_var_struct* var, int c);
// End of an event with constituent transport: the constituent masses left overland, in the
// soil, the channels and the lakes.
void event_constituent_masses(main_var_struct* var);
// The end of the run's summaries, in their order:
// - the final masses start again from zero (overland, undissolved, the soil's with soil
//   transport, the whole model's without channel transport);
void con_run_final_start(main_var_struct* var);
// - the whole model's final mass starts from zero (channel transport without lakes, before the
//   channels' sums);
void con_run_final_global_start(main_var_struct* var);
// - constituent c's mass in the soil layers into event_soil_mass_final and GLOBAL_MASS_FINAL;
void con_run_final_soil_mass(main_var_struct* var, int c);
// - constituent c's mass overland (dissolved, undissolved, attached to suspended sediment) into
//   the overland finals and GLOBAL_MASS_FINAL, with what the attached outlet flux adds to
//   GLOBAL_MASS_OUT, the mass pending between the stores and what the soil columns gave up to a
//   surface that has yet to receive it;
void con_run_final_overland_mass(main_var_struct* var, int c);
// - constituent c's groundwater loss (with explicit channels and an aquifer or stream loss) and,
//   without soil transport, its infiltration into GLOBAL_MASS_OUT, once the global balance has
//   read it.
void con_run_final_global_out(main_var_struct* var, int c);
