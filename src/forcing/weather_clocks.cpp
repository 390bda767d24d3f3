#include "forcing/weather_clocks.h"

#include "framework/run_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kHourDays = kHour / kSecondsPerDay;

} // namespace

void weather_clocks_start(main_var_struct* var, double T) {
    if (!var->long_term) return;
    var->hmet_dt = kHour;
    var->hmet_dt_days = kHourDays;
    var->hmet_next_time = T;
    var->hmet_last_time = T - kHourDays;
    var->et_dt = kHour;
    var->et_dt_days = kHourDays;
    var->et_next_time = T;
    var->et_last_time = T - kHourDays;
}
