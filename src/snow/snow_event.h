// The snow at the start of an event: the snow store and, in long-term runs, the melt that the
// snow hands to the surface at that pass, for the event balance. Called by the event start
// (run/event_start.cpp).
#pragma once

class main_var_struct;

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
