// Event bookkeeping of channel sediment: the event totals cleared and the starting sand and
// wash load measured at event start, and the end-of-event class totals and channel contents
// that the event report reads.
#pragma once

class main_var_struct;

// Event start with channel sediment routing: event totals to 0, the channel's sand and wash
// load and each lake's suspended sediment recorded.
void chan_sed_event_start(main_var_struct* var);
// Sand (bed entries 1..num_sand_classes + 1) and wash load held by the channel nodes (m3).
void chan_sed_contents(const main_var_struct* var, double* sand, double* wash);
// End of an event with soil erosion: the overland class totals and the channel sand and wash
// load left.
void event_sediment_sums(main_var_struct* var);
