// Entry points of the channel readers and steps that the start-up chain, the time loop and the
// event steps call. The built ones come from their modules' headers; the rest do nothing
// until their modules exist.
#pragma once

#include "channel/chan_event.h"
#include "channel/chan_point_input.h"
#include "channel/chan_setup.h"
#include "channel/channel_step.h"
#include "channel/lake_step.h"

class main_var_struct;

// End of an event with channel sediment routing: breakpoint sections and erodible trapezoid
// beds follow the event's erosion and deposition.
void chan_event_end_bed(main_var_struct* var);
