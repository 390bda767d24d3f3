// Quality's cards: the entries of the sediment, contaminant and nutrient cards, which store into
// quality's option group (quality/quality_options.h), and the constituent switches a run derives
// from them. The run installs the section into the card table.
#pragma once

class main_var_struct;
struct dq_card_section;

// Quality's card section: its cards, the fresh group a reading starts from and the derivation of
// the run's switches.
const dq_card_section& quality_card_section();
// Sets the quality state's constituent switches from the option group (the channel's only with
// explicit channel routing) and hands the sediment switches to input's sediment record, which
// input's checks read.
void quality_derive_switches(main_var_struct* var);
