// The overland clock, the run's base clock: this module is its only writer. The run's
// scheduler (run/scheduler.cpp) starts it, restarts it at an event start and at a wake-up,
// moves it over dry periods and between events, and holds it on the base step while overland
// point sources run; the overland step moves it on after each step (`ov_clock_after_step`).
#pragma once

class main_var_struct;

// The step length in seconds.
void ov_clock_set_step(main_var_struct* var, double seconds);
// The next step at `next` (Julian), the last one a step before it.
void ov_clock_next_at(main_var_struct* var, double next);
// The last step at `last` (Julian), the next one a step after it.
void ov_clock_restart(main_var_struct* var, double last);
// The last and next steps at `last` and `next` (Julian).
void ov_clock_place(main_var_struct* var, double last, double next);
// The last step counted from `last` (Julian); the next one stays.
void ov_clock_set_last(main_var_struct* var, double last);
// The next step no later than one step after `now` (Julian), the last one no later than `now`.
void ov_clock_hold(main_var_struct* var, double now);
// After an overland step at `now`: the next one a step later.
void ov_clock_after_step(main_var_struct* var);
