// The constituents at the start of an event: the event totals of their balance cleared and
// the masses the event starts with (overland, on the land surface and in the soil) summed, for
// the end-of-event constituent balance. Called by the event start (run/event_start.cpp).
#pragma once

class main_var_struct;

// Event start, with constituent transport: event totals cleared and initial masses (kg) summed.
void con_event_start(main_var_struct* var);
