// Clocks of the soil processes: infiltration, soil-moisture accounting, the Sacramento model
// and the conceptual groundwater store, and the wet-period switches that wake and rest them.
// This module and the soil steps are their only writers. The run's scheduler
// (run/scheduler.cpp) starts them, with the start rule it gives them (the first event's start,
// whether a long-term run starts between events), restarts infiltration and soil-moisture
// accounting on the overland clock at an event start, the infiltration clock first, since the
// soil-moisture, groundwater and permafrost clocks read its step, and moves them over dry
// periods, wake-ups and the base step that overland point sources hold.
#pragma once

class main_var_struct;

// True when an infiltration method runs (Green-Ampt, redistribution, three-layer, Richards).
bool infil_on(const main_var_struct* var);
// Start-up at Julian time T, with the Sacramento model: by the hour, first at T.
void sac_clock_start(main_var_struct* var, double T);
// Start-up at Julian time T, with the conceptual groundwater store: by the hour, first at T.
void congw_clock_start(main_var_struct* var, double T);
// Start-up at Julian time T, with an infiltration method: the overland step (a Richards run
// that starts between events takes the weather step, or a shorter groundwater step), first
// one step after T, or after `first_event` (Julian) for a run that starts between events
// (`dry_start`).
void infil_clock_start(main_var_struct* var, double T, double first_event, bool dry_start);
// Start-up at Julian time T, with soil-moisture accounting: the infiltration clock, or the
// weather clock for a run that starts between events (`dry_start`); first at T with a
// START_DATE.
void sm_clock_start(main_var_struct* var, double T, bool dry_start);
// Between the events of a TPX run: the infiltration clock's last and next steps at `last`
// and `next` (Julian). Called by the end of an event (run/event_end.cpp).
void infil_clock_jump(main_var_struct* var, double last, double next);
// Event start: infiltration takes the overland step and acts no later than one overland step
// after the overland clock's next step.
void infil_clock_event_start(main_var_struct* var);
// Event start: soil-moisture accounting takes the infiltration clock.
void sm_clock_event_start(main_var_struct* var);
// Soil-moisture accounting takes the infiltration clock's step and next step; a step due now
// still runs now and the new step counts from it.
void sm_clock_follow_infil(main_var_struct* var);
// The infiltration clock's step: `seconds` long, `days` in days.
void infil_clock_take_step(main_var_struct* var, double seconds, double days);
// The infiltration clock's next step at `next` (Julian).
void infil_clock_set_next(main_var_struct* var, double next);
// The infiltration clock's last step at `last` (Julian); the next one stays.
void infil_clock_set_last(main_var_struct* var, double last);
// The infiltration clock's last step at `last` (Julian), the next one a step after it.
void infil_clock_restart(main_var_struct* var, double last);
// The infiltration clock's next step no later than `step` days after `now` (Julian), the last
// one no later than `now`; a clock pulled back re-arms redistribution.
void infil_clock_hold(main_var_struct* var, double now, double step);
// A wet period on (1) or over (0).
void soil_set_wet_period(main_var_struct* var, int on);
// Redistribution active again (1) or resting (0).
void soil_set_redist_active(main_var_struct* var, int on);
