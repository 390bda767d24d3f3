/*
 * Keeps the one table of clock rules for the process and passes each sched_ call, with its
 * arguments unchanged, to the matching function of that table. A table must be installed before
 * the first call. Each call reads whichever table is installed at that moment, so installing
 * another one redirects every later call.
 */
#include "framework/clock_rules.h"

namespace {

const clock_rules* installed = nullptr;

} // namespace

void clock_rules_install(const clock_rules* rules) {
    installed = rules;
}

void sched_dry_period_jump(main_var_struct* var) {
    installed->dry_period_jump(var);
}

void sched_start_wet_period(main_var_struct* var, bool bmp) {
    installed->start_wet_period(var, bmp);
}

void sched_pipes_wake_overland(main_var_struct* var, bool bmp) {
    installed->pipes_wake_overland(var, bmp);
}

void sched_pipes_wake_channels(main_var_struct* var) {
    installed->pipes_wake_channels(var);
}

void sched_aquifer_wakes_channels(main_var_struct* var, double step) {
    installed->aquifer_wakes_channels(var, step);
}

void sched_infiltration_sleeps(main_var_struct* var) {
    installed->infiltration_sleeps(var);
}

void sched_hold_base_step(main_var_struct* var) {
    installed->hold_base_step(var);
}
