#include "input/checks.h"

#include <cstdio>

#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/options.h"

bool input_check_long_term_method(main_var_struct* var) {
    if (var->long_term && !var->input->inf_redist && !var->input->inf_richards &&
        !var->input->inf_layered_soil)
        return raise_refusal(ERR_LONG_TERM_NEEDS_REDIST);
    return true;
}

bool input_check_implicit_channels(main_var_struct* var) {
    return var->input->chan_implicit != 1 || raise_refusal(ERR_CHAN_IMPLICIT);
}

bool input_route_channel_sediment(main_var_struct* var) {
    if (var->input->chan_explic == 1 && var->input->sed_flags.soil_erosion == 1)
        var->input->chan_sed_routing = 1;
    return true;
}

namespace {

// A card's date that is a day of the calendar; false after the Error line.
bool real_day(const char* card, int year, int month, int day) {
    if (calendar_day(year, month, day)) return true;
    raise_error(ERR_STOP, input_msg::kNoSuchDate, card, year, month, day);
    return false;
}

// A card's time that is a time of day; false after the Error line.
bool real_time(const char* card, int hour, int minute) {
    if (clock_time(hour, minute)) return true;
    raise_error(ERR_STOP, input_msg::kNoSuchTime, card, hour, minute);
    return false;
}

} // namespace

bool input_check_dates(main_var_struct* var) {
    const dunveljobcontrolrecord& j = *var->job;
    // A card of year 0 is a card not given; START_TIME counts with or without a START_DATE.
    return (j.start_year == 0 ||
            real_day("START_DATE", j.start_year, j.start_month, j.start_day)) &&
           real_time("START_TIME", j.start_hour, j.start_minute) &&
           (j.end_year == 0 || (real_day("END_TIME", j.end_year, j.end_month, j.end_day) &&
                                real_time("END_TIME", j.end_hour, j.end_minute)));
}
