/*
 * Setters that write the current rain event's start, the Julian start of each event and the
 * rain-file period kinds into the run's input record; the values are stored as given, with no
 * checks.
 */
#include "input/event_dates.h"

#include "framework/run_state.h"
#include "input/input_state.h"

void input_set_event_date(main_var_struct* var, int y, int mo, int d, int h, int mi) {
    var->input->event_year = y;
    var->input->event_month = mo;
    var->input->event_day = d;
    var->input->event_hour = h;
    var->input->event_minute = mi;
}

void input_set_event_year(main_var_struct* var, int y) {
    var->input->event_year = y;
}

void input_set_event_start(main_var_struct* var, int i, double julian) {
    var->input->event_start_julian[i] = julian;
}

void input_set_rain_file_kinds(main_var_struct* var, int radar, int gages, int rates) {
    var->input->precip_radar = radar;
    var->input->precip_gages = gages;
    var->input->precip_rates = rates;
}
