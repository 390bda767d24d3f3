// The land-management coupling's cards: the entries of the BRUK cards, which store into the
// run's option group (run/tpx_options.h), the exchange paths a run derives from them and the
// check of the coupling's cards. The run installs the section into the card table and the check
// into the consistency checks (the run's table, run/startup_order), at its place in their order.
#pragma once

class main_var_struct;
struct dq_card_section;

// The coupling's card section: its cards, the fresh group a reading starts from and the
// derivation of the exchange paths.
const dq_card_section& tpx_card_section();
// Sets the record's exchange paths: "exchange/" before each name the cards give.
void tpx_derive_exchange_names(main_var_struct* var);
// With TPX, prints the coupling's start-up lines and refuses a run without BRUK, an event call
// without an event number or simulated groundwater; without TPX, refuses BRUK. False after
// leaving the code that ends the run in the error record.
bool tpx_check_cards(main_var_struct* var);
