// Forcing's cards: the entries of the cards whose settings forcing's option group holds
// (forcing/forcing_options.h), the switches a run derives from them, the checks of those
// switches and the opening of the files they name. The run installs the
// section into the card table and the opener into the file opening (input/openfiles), where it
// keeps its place in the order, and the checks into the consistency checks (input/checks) at
// the places where they stand among the others.
#pragma once

class main_var_struct;
struct dq_card_section;

// Forcing's card section: its cards, the fresh group a reading starts from and the derivation of
// the run's switches.
const dq_card_section& forcing_card_section();
// Sets the forcing state's switches from the option group: the uniform storm (which also starts
// the run's calendar and its one event at START_DATE and START_TIME) or the rain file with its
// spreading; in long-term runs the weather file's format, the orographic gages, the
// evapotranspiration method and the seasonal canopy resistance (event runs keep theirs); in every
// run which evapotranspiration parameters are at hand, from their maps or the mapping table.
void forcing_derive_switches(main_var_struct* var);
// The consistency checks of the weather and evapotranspiration cards; each leaves its refusal in
// the error record and returns false. First: a long-term run with both or neither
// evapotranspiration method, or two weather file formats that exclude each other.
bool forcing_check_weather_and_et_method(main_var_struct* var);
// Then a uniform storm (PRECIP_UNIF) with no intensity or no duration, which leaves the run no
// rain (a long-term run is told first that it takes its events from a rain file).
bool forcing_check_uniform_rain(main_var_struct* var);
// Then, in a long-term run: the albedo map, and with Penman-Monteith the vegetation height,
// transmission coefficient, canopy resistance and wilting point maps, unless Richards columns or
// the mapping table supply them.
bool forcing_check_et_parameters(main_var_struct* var);
// Opens the interception storage-capacity and coefficient maps (with INTERCEPTION); a map that
// cannot be opened stops the run naming its role, unless the mapping table has an Interception
// section (the stream then stays closed).
void forcing_open_interception_maps(main_var_struct* var);
