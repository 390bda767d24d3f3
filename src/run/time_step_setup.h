// Time-step set-up: the last step of the start-up chain. Fixes the run's start (the start
// rule and the first rain event), has the scheduler (run/scheduler) start the overland clock,
// the run's base clock, and every switched-on process's clock (step, step in days, last and
// next action time) through its own folder's verbs in a fixed order, and starts the loop; then the check that every
// process step fits the base step. The start rule is shared with the series set-up, which
// places relative series at the same start.
#pragma once

#include "framework/calendar.h"

class main_var_struct;

// Tolerance of every clock comparison: 0.01 s in days.
inline constexpr double kTimeTolDays = 1.1574074074074074e-7;

// The Julian time at which the run starts (the first loop pass), from the rain events, the
// START_DATE, the first weather record or the TPX event; needs the rainfall set-up done.
double main_run_start_time(const main_var_struct* var);
// The calendar date of the run's start, for the headers of the outputs written before the
// first pass: a uniform storm's START_DATE and START_TIME as given (0 when absent), otherwise
// main_run_start_time's date. Needs the rainfall set-up done.
date main_run_start_date(const main_var_struct* var);
// Sets `now`, every process clock, the rain state of the first event and `running` = 1.
void main_time_step_setup(main_var_struct* var);
// Stops the run (code 54, or a message naming the card) when a switched-on process step is
// not a positive whole multiple of the base step, or a rain file runs with a base step that
// does not divide 60 s. Returns 1 when the steps fit.
int main_check_process_steps(main_var_struct* var);
