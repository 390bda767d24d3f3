// Event start: the rain step's row, which opens the pass that reads a rain event with the
// event-start analyzers and a balance still owed; then, in the loop pass whose time is the
// start of a rain event, the event start itself: restarts the process clocks at that time,
// zeroes the event accumulators of the water, sediment and constituent balances, records the
// initial stores that the end-of-event balance and the end test read, sets initial depths and
// soil moisture, and in event mode fixes the end of the run.
// Loop steps of the per-run driver: the rain step's row and, after it, the event start.
#pragma once

class main_var_struct;

// Acts only when `now` equals `event_start_time` within `time_tol`.
void mainloop_event_init(main_var_struct* var);
// Loop row of the rain step (mainloop_read_rainfall, forcing/rain_events): in the pass that
// reads the next rain event, the analyzers' event-start trigger and, in a long-term run without
// START_DATE, the balance still owed for the previous event (mainloop_balance_row) come first.
void mainloop_rain_row(main_var_struct* var);
