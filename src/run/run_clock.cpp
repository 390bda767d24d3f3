#include "run/run_clock.h"

#include "framework/calendar.h"
#include "framework/run_state.h"

void mainloop_Do_Time_Step(main_var_struct* var) {
    // The first pass runs at the start time itself. `now` is recomputed from the origin
    // and the step index, never accumulated, so it carries no drift over long runs.
    if (var->step_calls != 0) {
        var->step++;
        var->now = var->time_origin + var->step * var->dt_days;
        var->elapsed_min = var->step * var->dt / 60.0;
        var->event_steps++;
        var->run_steps++;
    }
    var->step_calls++;

    calc_date(var->now, &var->year, &var->month, &var->day, &var->hour, &var->minute,
              &var->seconds);
    var->second = static_cast<int>(var->seconds);

    // Every year divisible by 4 counts as a leap year here (no century rule); the shared
    // month table follows the clock's year.
    days_month[2] = (var->year % 4 == 0) ? 29 : 28;
    var->day_of_year = day_of_year(var->year, var->month, var->day);
}
