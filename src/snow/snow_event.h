// The snow at the start of an event: the snow store and, in long-term runs, the melt that the
// snow hands to the surface at that pass, for the event balance. Called by the event start
// (run/event_start.cpp).
#pragma once

class main_var_struct;

// Event start of the snow: the initial snow volume and the event's melt volume (m3).
void snow_event_start(main_var_struct* var);
