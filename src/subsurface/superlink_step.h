// The storm-sewer loop step: on its clock, groundwater into leaky pipes, one solver call over
// the time since the last step, the bookings of what the sewer exchanged with cells, channels
// and drains, the wake-up of the overland and channel clocks, the sleep in dry long-term
// periods, and the suspended sediment that went down the inlets. The time loop calls it.
#pragma once

class main_var_struct;

// Loop: the storm sewer.
void mainloop_superlink_routing(main_var_struct* var);
