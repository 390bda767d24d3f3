// The storm-sewer loop step: on its clock, groundwater into leaky pipes, one solver call over
// the time since the last step, the bookings of what the sewer exchanged with cells, channels
// and drains, the wake-up of the overland and channel clocks, the sleep in dry long-term
// periods, and the suspended sediment that went down the inlets. The time loop calls it; the
// channel step has the channel outlets booked (`book_sewer_outlets`).
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// Loop: the storm sewer; reports water handed to resting cells or channels.
step_report mainloop_superlink_routing(main_var_struct* var);
// Channel step: the sewer's deliveries to the channel nodes (the coupling record's
// `sewer_to_chan`), booked once per channel step into the sewer's totals (with high-head release
// the sewer step books them itself) and cleared.
void book_sewer_outlets(main_var_struct* var);
// End of an event's balance: the sewer's water at its start is the drains' initial volume.
void sewer_note_initial_volume(main_var_struct* var);
