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
// The quality's end of an event, before its balance is written: with soil erosion the sediment
// sums (event_sediment_sums), with constituent transport the masses left
// (event_constituent_masses).
void quality_event_end(main_var_struct* var);
// The quality's end of the run, before the run's summaries: with channel transport the lakes'
// masses into the whole model's, what reached the soil's top layer since its last step
// (soil_con_book_pending), with explicit channels the channel nodes' masses, then the final
// masses of the stores (con_run_final_masses).
void quality_run_end(main_var_struct* var);
// The run's final masses per constituent: they start from zero (overland, undissolved, the
// soil's with soil transport, the whole model's without channel transport); with soil transport
// the soil layers' mass goes into event_soil_mass_final and GLOBAL_MASS_FINAL; with overland
// transport the overland masses (dissolved, undissolved, attached to suspended sediment) go
// into the overland finals and GLOBAL_MASS_FINAL, with what the attached outlet flux adds to
// GLOBAL_MASS_OUT, the mass pending between the stores and what the soil columns gave up to a
// surface that has yet to receive it.
void con_run_final_masses(main_var_struct* var);
