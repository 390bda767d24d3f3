// Event start: in the loop pass whose time is the start of a rain event, restarts the process
// clocks at that time, zeroes the event accumulators of the water, sediment and constituent
// balances, records the initial stores that the end-of-event balance and the end test read,
// sets initial depths and soil moisture, and in event mode fixes the end of the run.
// Loop step of the per-run driver, after the rain reading.
#pragma once

class main_var_struct;

// Acts only when `now` equals `event_start_time` within `time_tol`.
void mainloop_event_init(main_var_struct* var);
