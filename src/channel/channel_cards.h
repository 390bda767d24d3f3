// The channel's cards: the entries of the channel and channel-lake cards, which store into the
// channel's option group (channel/channel_options.h), the switches a run derives from them and
// the check of the Courant limit its routing divides by. The run installs the section into the
// card table and the check into input's consistency checks, where it keeps its place.
#pragma once

class main_var_struct;
struct dq_card_section;

// The channel's card section: its cards, the fresh group a reading starts from and the
// derivation of the run's switches.
const dq_card_section& channel_card_section();
// Sets the channel state's switches and hot-start names from the cards: the routing method of
// the job record, the channel group and, for the stream-aquifer exchange, the groundwater cards.
void channel_derive_switches(main_var_struct* var);
// Explicit routing with a Courant limit (MAX_COURANT_NUMBER) that is not positive:
// refused (false, the stop left in the error record).
bool chan_check_courant_number(main_var_struct* var);
