// The moments at which a step, while it runs, hands the clocks of other processes over to the
// run's scheduler: a dry period the overland step finds, a wet period that water reaching a
// dry surface starts, the pipes or the aquifer waking the resting surface or channels, a
// sleeping infiltration step, overland point sources holding the base step. Which clock then
// follows which is the scheduler's rule (run/scheduler.cpp), not the caller's: each process
// only moves its own clock, through the verbs of its folder. The run-state record's
// constructor installs the scheduler's rules, so every record, a test's too, runs them.
#pragma once

class main_var_struct;

struct clock_rules {
    void (*dry_period_jump)(main_var_struct* var);
    void (*start_wet_period)(main_var_struct* var, bool bmp);
    void (*pipes_wake_overland)(main_var_struct* var, bool bmp);
    void (*pipes_wake_channels)(main_var_struct* var);
    void (*aquifer_wakes_channels)(main_var_struct* var, double step);
    void (*infiltration_sleeps)(main_var_struct* var);
    void (*hold_base_step)(main_var_struct* var);
};

// The rules the steps below call from now on (the scheduler's; one table for the process).
void clock_rules_install(const clock_rules* rules);

// Long-term runs: the overland step found nothing on the move and the next event exists.
void sched_dry_period_jump(main_var_struct* var);
// Water reached a dry surface between events (melt, exfiltration): a wet period starts now
// (`bmp`: the BMP clock follows too).
void sched_start_wet_period(main_var_struct* var, bool bmp);
// A pipe network handed the resting cells water (`bmp`: the BMP clock follows too).
void sched_pipes_wake_overland(main_var_struct* var, bool bmp);
// A pipe network handed the resting channels water.
void sched_pipes_wake_channels(main_var_struct* var);
// A gaining stream starts the resting channels now, on a step of `step` seconds.
void sched_aquifer_wakes_channels(main_var_struct* var, double step);
// Infiltration between events went to sleep until one overland step after the next event.
void sched_infiltration_sleeps(main_var_struct* var);
// Overland point sources are due: the overland and infiltration steps stay at the base step.
void sched_hold_base_step(main_var_struct* var);
