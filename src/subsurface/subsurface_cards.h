// Subsurface's cards: the entries of the groundwater, storm-sewer and subsurface-drain cards,
// which store into subsurface's option group (subsurface/subsurface_options.h), the switches a
// run derives from them and the checks of the aquifer's cards. The run installs the section into
// the card table and the checks into the consistency checks (input/checks), where they keep
// their places in its order.
#pragma once

class main_var_struct;
struct dq_card_section;

// Subsurface's card section: its cards, the fresh group a reading starts from and the derivation
// of the run's switches.
const dq_card_section& subsurface_card_section();
// Sets the subsurface state's groundwater switches and parameters from the option group: with a
// water table the simulation switch and, when the aquifer is simulated, the rest.
void subsurface_derive_switches(main_var_struct* var);

// The checks of the aquifer's cards (0 after leaving the code that ends the run in the error
// record, 1 when the run may go on):
// with Richards columns, simulated groundwater needs the aquifer node's thickness;
bool subsurface_check_richards_aquifer(main_var_struct* var);
// the aquifer's porosity and conductivity each given once, no Sacramento model, a solver
// relaxation coefficient and tolerance it can work with (warnings go out at once);
bool subsurface_check_groundwater(main_var_struct* var);
// the land-management coupling runs without simulated groundwater.
bool subsurface_check_tpx(main_var_struct* var);
