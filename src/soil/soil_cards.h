// Soil's cards: the entries of the infiltration and soil cards, which store into soil's option
// group (soil/soil_options.h), and the switches, depths and names a run derives from them into
// the soil state. The run installs the section into the card table.
#pragma once

class main_var_struct;
struct dq_card_section;

// Soil's card section: its cards, the fresh group a reading starts from and the derivation of
// the soil state's settings.
const dq_card_section& soil_card_section();
// Sets what the soil state takes from the cards: which parameter maps (and the initial moisture
// map) the Green-Ampt and redistribution methods read, from their cards or the mapping table's
// G&A sections (none with the layered or Richards methods, which have their own soil tables),
// the soil depths in centimetres, the uniform initial moisture and the names of the soil type
// map and of the Sacramento and conceptual groundwater files.
void soil_derive_settings(main_var_struct* var);
// A top layer depth of zero takes the soil-moisture depth, a mixing layer depth of zero the top
// layer's (once the Green-Ampt or redistribution set-up or the constituents need them).
void soil_layer_depths_defaulted(main_var_struct* var);
