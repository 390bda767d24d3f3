// The channel at the start of an event: its event totals, a dry restart of the network where
// nothing carries the channel over from the last event, and the initial channel and lake
// volumes and masses of the event balance. Called by the event start (run/event_start.cpp),
// after the scheduler has set the channel clocks (run/scheduler.cpp).
#pragma once

class main_var_struct;

// Event start of the channel: event totals and the network's state (chan_event_start).
void chan_event_init(main_var_struct* var);

// Event start: with `reset` every node dry at its bed (qp, yp, qlat; the outlet node at the
// head-boundary depth), then the sections recomputed and the initial lake and channel volumes
// and masses recorded.
void chan_event_start(main_var_struct* var, int reset);
