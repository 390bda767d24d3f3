// Simulation clock: the first step of every pass of the time loop advances the run's
// base clock by one step and refreshes the calendar fields of the run state. Every
// process clock is compared with the `now` this step produces; the run alone moves it.
#pragma once

class main_var_struct;

// Advances `step` (except on the run's first call) and recomputes `now`, the elapsed
// minutes, the step counters and the calendar of `now`.
void mainloop_Do_Time_Step(main_var_struct* var);
