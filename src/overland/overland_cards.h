// Overland's cards: the entries of the overland flow cards and of the snow cards that shape the
// flow over the surface, which store into overland's option group (overland/overland_options.h),
// the switches a run derives from them and the checks of them that stand among input's
// consistency checks. The run installs the section into the card table and the checks into
// input/checks, where they keep their places in its order.
#pragma once

class main_var_struct;
struct dq_card_section;

// Overland's card section: its cards, the fresh group a reading starts from and the derivation
// of the run's switches.
const dq_card_section& overland_card_section();
// Sets the overland state's switches (`var->ov->sw`) from the option group, the mapping
// table's sections and input's XY overland boundary cards.
void ov_derive_switches(main_var_struct* var);
// Uniform and distributed roughness both given: refused (false, the code left in the error
// record).
bool ov_check_roughness_cards(main_var_struct* var);
// Water through the snowpack with the explicit scheme: refused (false, after the message).
bool ov_check_snow_routing(main_var_struct* var);
