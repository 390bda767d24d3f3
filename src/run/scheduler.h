// The run's scheduler: the rules by which one process clock follows another. Each clock has
// one writer, its own folder, through that folder's verbs (overland/ov_clock, bmp,
// soil/soil_clocks, subsurface/sub_clocks, channel/chan_clock, quality/con_clocks and
// follow_clocks, forcing/weather_clocks, snow/snow_clocks); the scheduler only decides which
// verb runs when, and hands each the clocks it follows. The run's own steps call it at the
// start-up, at an event start and between events. A process step calls no scheduler: it
// returns a report (framework/step_report.h) of a dry period found, a wet one started, the
// resting surface or channels woken, infiltration asleep or the base step held, and the time
// loop hands it to `sched_after_step` before the next step runs.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// After a loop step, what its report asks of the run: the run's switches (`running`,
// `raining`, the event counter) and then the clocks, in the order the step found them.
void sched_after_step(main_var_struct* var, step_report report);

// Start-up at Julian time T, the first clocks: the overland clock, the run's base clock (its
// step TIMESTEP, its next step at T; a long-term run that starts between events, `dry`, at
// the first event's start `event_1` or, with a START_DATE, one step after the first event
// to run, `first`; a TPX run at T), which the nutrient model copies; then the weather, snow,
// groundwater, Sacramento, conceptual groundwater, infiltration (groundwater again when
// infiltration steps more often), permafrost and soil-moisture clocks, in that order, since
// each starts from the ones before it.
void sched_start_clocks(main_var_struct* var, double T, double first, double event_1, bool dry);
// Start-up at Julian time T, the clocks that follow the rain's set-up: the channel clock with
// its constituent clocks (and the nutrient model's soil kinetics on the soil-moisture clock),
// the pipes, the overland constituents (with overland point sources the overland and
// infiltration clocks then count their last step from T) and the BMPs on the overland clock.
void sched_start_following_clocks(main_var_struct* var, double T, double first);

// Event start, first: a wet period (the soil's switch).
void sched_event_start_wet(main_var_struct* var);
// Event start, after the Richards catch-up: the overland clock restarts now; infiltration
// takes its step, the overland constituents its times.
void sched_event_start_clocks(main_var_struct* var);
// Event start, after groundwater: soil-moisture accounting takes the infiltration clock, the
// soil constituents its next step.
void sched_event_start_sm_clock(main_var_struct* var);
// Event start, before the channel's: the channel clock takes the overland clock, and so do
// the overland-to-channel source and the channel constituent clocks.
void sched_event_start_channel_clocks(main_var_struct* var);

// Between the events of a long-term run, when nothing runs until the next event at T
// (Julian): the overland clock's next step at T, the channel (idle unless it carried the
// event's flood, `after_flood`) and its constituents, the overland constituents and the BMPs
// follow.
void sched_wait_for_event(main_var_struct* var, double T, bool after_flood);
// Between the events of a TPX run: the overland, infiltration and channel clocks' last and
// next steps at `last` and `next` (Julian); the constituents and the BMPs follow.
void sched_jump_between_events(main_var_struct* var, double last, double next);
