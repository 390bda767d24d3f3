/*
 * Sets and moves the overland clock's last and next step times, in Julian days, for the scheduler
 * and after each overland step.
 */
#include "overland/ov_clock.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_clock_set_step(main_var_struct* var, double seconds) {
    var->ov->clock.set_step(seconds);
}

void ov_clock_next_at(main_var_struct* var, double next) {
    var->ov->clock.next = next;
    // last trails next by exactly one clock step.
    var->ov->clock.last = next - var->ov->clock.dt_days;
}

void ov_clock_restart(main_var_struct* var, double last) {
    var->ov->clock.last = last;
    var->ov->clock.next = last + var->ov->clock.dt_days;
}

void ov_clock_place(main_var_struct* var, double last, double next) {
    var->ov->clock.last = last;
    var->ov->clock.next = next;
}

void ov_clock_set_last(main_var_struct* var, double last) {
    var->ov->clock.last = last;
}

void ov_clock_hold(main_var_struct* var, double now) {
    process_clock& ov = var->ov->clock;
    const double step = ov.dt_days;
    // The clock is only pulled in, never pushed out: with now 10.0, a step of 0.01 and next 10.5,
    // next becomes 10.01 and last at most 10.0.
    if (ov.next > now + step) {
        ov.next = now + step;
        if (ov.last > now) ov.last = now;
    }
}

void ov_clock_after_step(main_var_struct* var) {
    var->ov->clock.ran(var->now);
}
