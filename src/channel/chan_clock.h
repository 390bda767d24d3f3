// The channel clock: the channel step (chan_dt in s, chan_dt_days) and the times of the last
// and next channel step. This module is the only writer of the channel step: the run's
// scheduler (run/scheduler.cpp) starts the clock, sets it to the overland clock at an event
// start, moves it to the next event when nothing runs between and wakes it when the pipes or
// the aquifer hand the resting channels water (the channel constituent clocks follow there,
// by the scheduler's rules); the run moves it on after each channel step, with the longer or
// idle steps of long-term dry periods.
#pragma once

class main_var_struct;

// Start-up at Julian time T: the base step, at least 60 s when a channel lake starts above its
// lowest level; the first step one step after T, or after `first_event` (Julian) in a long-term
// run whose channel is idle.
void chan_clock_start(main_var_struct* var, double T, double first_event);
// Event start: the channel takes the overland step and the overland step's times.
void chan_clock_event_start(main_var_struct* var);
// Between the events of a long-term run, when no process runs until the next event: the
// channel's next step at that event's start T (Julian); a channel that did not carry the
// event's flood falls idle.
void chan_clock_wait_for_event(main_var_struct* var, double T, bool after_flood);
// Between the events of a TPX run: the channel's last and next steps at `last` and `next`
// (Julian).
void chan_clock_jump(main_var_struct* var, double last, double next);
// The resting channels route again: the last step now, the next one a step (of the old
// length) later, and from then on steps `seconds` long.
void chan_clock_wake(main_var_struct* var, double seconds);
// The resting channels route again from now on steps `seconds` long, the first one now.
void chan_clock_start_now(main_var_struct* var, double seconds);
// After a channel step: the next one a step later; in a long-term dry period a quiet channel
// (holding less than a hundredth of `rain_vol`, the m3 of rain the event has brought, or not
// flowing) steps less often or waits idle on the overland clock.
void chan_clock_after_step(main_var_struct* var, double rain_vol);
