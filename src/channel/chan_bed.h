// Channel beds between events: breakpoint sections and erodible trapezoid beds follow the
// event's erosion and deposition. Called by the end of an event (run/event_end) when the
// channel routes sediment.
#pragma once

class main_var_struct;

// End of an event with channel sediment routing: breakpoint sections and erodible trapezoid
// beds follow the event's erosion and deposition.
void chan_event_end_bed(main_var_struct* var);
