// Snow's cards: the entries of the snow, frozen-ground and permafrost cards, which store into
// snow's option group (snow/snow_options.h), the switches a run derives from them, and the
// opening of the files they name. The run installs the section into the card table and the
// openers into the file opening (input/openfiles), where they keep their places in its order.
#pragma once

class main_var_struct;
struct dq_card_section;

// Snow's card section: its cards, the fresh group a reading starts from and the derivation of
// the run's switches.
const dq_card_section& snow_card_section();
// Sets the snow state's switches from the option group: in a long-term run the cards' choices,
// in an event run the defaults.
void snow_derive_switches(main_var_struct* var);
// Opens the permafrost temperature output (with PERMAFROST_GIPL or MULTI_LAYER_INFIL_GIPL); a
// failure stops the run naming the file's role.
void snow_open_gipl_output(main_var_struct* var);
// Opens the initial snow water equivalent map (INIT_SWE_DEPTH with a map) of a long-term run; a
// failure stops the run naming the file's role.
void snow_open_swe_hotstart(main_var_struct* var);
