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

bool input_check_dates(main_var_struct* var) {
    const dunveljobcontrolrecord& j = *var->job;
    // A card of year 0 is a card not given; START_TIME counts with or without a START_DATE.
    if (j.start_year != 0 && !calendar_day(j.start_year, j.start_month, j.start_day)) {
        raise_error(ERR_STOP, input_msg::kNoSuchDate, "START_DATE", j.start_year, j.start_month,
                    j.start_day);
        return false;
    }
    if (!clock_time(j.start_hour, j.start_minute)) {
        raise_error(ERR_STOP, input_msg::kNoSuchTime, "START_TIME", j.start_hour, j.start_minute);
        return false;
    }
    if (j.end_year == 0) return true;
    if (!calendar_day(j.end_year, j.end_month, j.end_day)) {
        raise_error(ERR_STOP, input_msg::kNoSuchDate, "END_TIME", j.end_year, j.end_month,
                    j.end_day);
        return false;
    }
    if (!clock_time(j.end_hour, j.end_minute)) {
        raise_error(ERR_STOP, input_msg::kNoSuchTime, "END_TIME", j.end_hour, j.end_minute);
        return false;
    }
    return true;
}
