// Forcing's cards: the entries of the cards whose settings forcing's option group holds
// (forcing/forcing_options.h) and the opening of the files they name. The run installs the
// section into the card table and the opener into the file opening (input/openfiles), where it
// keeps its place in the order.
#pragma once

class main_var_struct;
struct dq_card_section;

// Forcing's card section: its cards and the fresh group a reading starts from.
const dq_card_section& forcing_card_section();
// Opens the interception storage-capacity and coefficient maps (with INTERCEPTION); a map that
// cannot be opened stops the run naming its role, unless the mapping table has an Interception
// section (the stream then stays closed).
void forcing_open_interception_maps(main_var_struct* var);
