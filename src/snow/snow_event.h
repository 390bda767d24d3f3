// The snow at the start of an event: the snow store and, in long-term runs, the melt that the
// snow hands to the surface at that pass, for the event balance. Called by the event start
// (run/event_start.cpp).
#pragma once

class main_var_struct;

// Snow depth (m) per metre of snow water equivalent in the snow a run starts with, and the bulk
// density (g/cm3) that depth implies, which the pack's compaction starts from.
inline constexpr double kInitialSnowDepthPerSwe = 10.0;
inline constexpr double kInitialSnowDensity = 1.0 / kInitialSnowDepthPerSwe;

// Event start of the snow: the initial snow volume and the event's melt volume (m3).
void snow_event_start(main_var_struct* var);
// The snow cover a run starts with (the initial SWE card), before the overland flow's start-up
// counts it: the SWE (m) of every cell from the open map (form 1, the map then closed) or one
// value for all (form 3), the snow depth ten times the SWE; then snow lies on the ground.
// Returns false when the map could not be read (code raised, snow left as it was). Called by the
// overland start-up (overland/initial_state.cpp).
bool snow_initial_cover(main_var_struct* var);
// Snow lies on the ground (a cell holds some at the start of a long-term run).
void snow_set_present(main_var_struct* var);

// What the rain and weather steps hand the snow at the point of their step where it changes:
// - rain of depth d (m) on the pack of cell c warms it (`H_Val`), corrected by the cell's snow
//   correction factor;
void snow_take_rain_heat(main_var_struct* var, int c, double d);
// - snowfall of depth d (m) on cell c joins its pack, corrected by the snow correction factor,
//   and the run has snow from then on (`snow_present`);
void snow_take_snowfall(main_var_struct* var, int c, double d);
// - rain of depth d (m) on a snow-covered cell joins its pack, corrected likewise;
void snow_take_rain_on_pack(main_var_struct* var, int c, double d);
// - the liquid fraction of cell i's soil water from its ground temperature (`SE`, with GTFSM);
void snow_set_soil_liquid_fraction(main_var_struct* var, int i, double fraction);
// - every cell's 24 hourly temperatures (`temp_hr`) start at the air temperature `temper`
//   [cell] (deg C) and their day's sum (`daily_temp`) with them (the first weather hour).
void snow_seed_temperature_register(main_var_struct* var, const double* temper);
