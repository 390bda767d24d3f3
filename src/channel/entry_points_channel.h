// Entry points of the channel readers and steps that the start-up chain, the time loop and the
// event steps call. The built ones come from their modules' headers; the rest do nothing
// until their modules exist, and a project that switches channel routing on is refused at
// start-up (framework/unbuilt.h).
#pragma once

#include "channel/chan_point_input.h"
#include "channel/chan_setup.h"
#include "channel/lake_step.h"
#include "channel/channel_step.h"

class main_var_struct;

// End of an event with channel sediment routing: breakpoint sections and erodible trapezoid
// beds follow the event's erosion and deposition.
void chan_event_end_bed(main_var_struct* var);
// Event start: with `reset` a dry channel (qp, yp at the bed, qlat, the outlet head
// boundary), then the sections recomputed and the initial lake and channel volumes and masses.
void chan_event_start(main_var_struct* var, int reset);
