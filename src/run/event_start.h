// Event start: the rain step's row, which opens the pass that reads a rain event with the
// event-start analyzers and a balance still owed; then, in the loop pass whose time is the
// start of a rain event, the event start itself. It is a table of calls in a fixed order: the
// run's own part (the overland clock, which is the run's base clock that every process clock
// restarts from; the event water balance; the water already on the surface; the screen lines
// and, in event mode, the end of the run) and the event starts of the processes, each in its
// own folder, which restart their clocks and clear their event totals.
// Loop steps of the per-run driver: the rain step's row and, after it, the event start.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// Acts only when `now` equals `event_start_time` within `time_tol`.
void mainloop_event_init(main_var_struct* var);
// Loop row of the rain step (mainloop_read_rainfall, forcing/rain_events): in the pass that
// reads the next rain event, the analyzers' event-start trigger and, in a long-term run without
// START_DATE, the balance still owed for the previous event (mainloop_balance_row) come first.
// Returns the rain step's report.
step_report mainloop_rain_row(main_var_struct* var);
