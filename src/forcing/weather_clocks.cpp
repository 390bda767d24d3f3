/*
 * In long-term runs, sets the weather and evapotranspiration clocks to one-hour steps (3600 s,
 * 1/24 day), first due at T, with the previous step one hour earlier; other runs leave both clocks
 * untouched.
 */
#include "forcing/weather_clocks.h"

#include "forcing/forcing_state.h"
#include "framework/run_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;

} // namespace

void weather_clocks_start(main_var_struct* var, double T) {
    if (!var->long_term) return;
    var->forcing->hmet_clock.dt = kHour;
    var->forcing->hmet_clock.dt_days = kHourDays;
    var->forcing->hmet_clock.next = T;
    var->forcing->hmet_clock.last = T - kHourDays;
    var->forcing->et_clock.dt = kHour;
    var->forcing->et_clock.dt_days = kHourDays;
    var->forcing->et_clock.next = T;
    var->forcing->et_clock.last = T - kHourDays;
}
