// The clock of a process that runs at its own step: the step length, when it last ran and
// when it runs next (Julian days). Every process keeps its clock in its own state record;
// the time-step set-up starts it, the event start and the end-of-event jump move it, and the
// process's loop step asks whether it is due.
#pragma once

#include <cmath>

struct process_clock {
    double dt = 0.0;      // step length (s)
    double dt_days = 0.0; // step length (days)
    double last = 0.0;    // Julian time of the last step
    double next = 0.0;    // Julian time of the next step

    // The step length in seconds, and in days.
    void set_step(double seconds) {
        dt = seconds;
        dt_days = seconds / 86400.0;
    }
    // True when the next step falls on `now`, within `tol` days.
    bool due(double now, double tol) const { return std::fabs(next - now) < tol; }
    // The step ran at `now`: the next one is a step later.
    void ran(double now) {
        last = now;
        next = now + dt_days;
    }
};
