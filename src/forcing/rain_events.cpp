#include "forcing/rain_events.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "forcing/precip_file.h"
#include "forcing/radar.h"
#include "forcing/rain_distribution.h"
#include "framework/alloc.h"
#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/event_dates.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "soil/soil_event.h"

namespace {

// Gage search: the starting distance and the distance beyond which no gage counts (m).
constexpr double no_gage_distance = 1000000.0;
constexpr double far_gage_distance = 900000.0;
// Rates below this are negative beyond round-off.
constexpr double negative_rate = -1e-16;
// A period longer than this (hours) is reported.
constexpr double long_period_hours = 24.0;
// Calibration locations held by the optimisation outputs.
constexpr int optimize_locations = 100;

// Every year divisible by 4 is a leap year in the rain and weather calendars.
int days_in_month(int year, int month) {
    static const int lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    if (month == 2) return (year % 4 == 0) ? 29 : 28;
    return lengths[month];
}

long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Day count of a date from a fixed origin in the calendar above.
long long day_number(int year, int month, int day) {
    long long n = 365LL * year + floor_div(year + 3LL, 4);
    for (int m = 1; m < month && m <= 12; ++m)
        n += days_in_month(year, m);
    return n + day;
}

// Writes to the summary file when it is open.
void to_summary(const char* format, ...) __attribute__((format(printf, 1, 2)));
void to_summary(const char* format, ...) {
    if (!summary_stream()) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(summary_stream(), format, args);
    va_end(args);
}

// The rain file's name as the file opening left it (quotes taken off), for the messages.
const char* rain_file_name(const main_var_struct* var) {
    return var->forcing_opts->precip_file.c_str();
}

bool tpx_event_run(const main_var_struct* var) {
    return var->options->tpx != 0 && var->options->tpx_event_num_given != 0;
}

bool screen_lines(const main_var_struct* var) {
    return var->super_quiet == 0 && var->toolbox_mode == 0;
}

int read_event(main_var_struct* var) {
    // The reader sets the kinds it meets; input keeps them for the rain steps and the report.
    int radar = input_view(var)->precip_radar;
    int gages = input_view(var)->precip_gages;
    int rates = input_view(var)->precip_rates;
    const int r = read_precip_data(var->forcing->precip_file_fp, &var->forcing->nrgag,
                                   &var->forcing->nrpds, &radar, &gages, &rates,
                                   &var->forcing->precip_accum, var->forcing->easting,
                                   var->forcing->northing, var->forcing->gage_values,
                                   var->forcing->event_dates, var->forcing->radar_filenames,
                                   &var->forcing->radar);
    input_set_rain_file_kinds(var, radar, gages, rates);
    return r;
}

void take_event_date(main_var_struct* var) {
    const date& d = var->forcing->event_dates[1];
    input_set_event_date(var, d.year, d.month, d.day, d.hour, d.minute);
}

double event_date_julian(const main_var_struct* var) {
    return greg_2_jul(input_view(var)->event_year, input_view(var)->event_month,
                      input_view(var)->event_day, input_view(var)->event_hour,
                      input_view(var)->event_minute, 0.0);
}

void print_no_rain_data() {
    std::printf("\n**********************************\n");
    std::printf(forcing_msg::kNoRainData);
    std::printf(forcing_msg::kVerifyFormat);
    std::printf("***********************************\n");
}

// First weather scan of a long-term run and the orographic gage header.
void setup_long_term_weather(main_var_struct* var) {
    var->forcing->hmet_repaired = 0;
    var->forcing->hmet_read_count = 1;
    if (var->forcing->hmet_orog_gages && var->forcing->hmet_orog_gages_fp) {
        // Two words; a word and the first elevation; a word and the second; five words.
        word_stream in(var->forcing->hmet_orog_gages_fp);
        const char* file = var->forcing->hmet_orog_gages_file;
        bool read = !in.next().empty() && !in.next().empty();
        for (double* z : {&var->forcing->orog_gage_elev1, &var->forcing->orog_gage_elev2}) {
            const std::string_view w = read && !in.next().empty() ? in.next() : "";
            read = !w.empty() && checked_double_word(w, in.place(file), "gage elevation", z);
            if (errptr.stop) return;
        }
        // Equal elevations would give every hour a rate that no limit can catch.
        if (!read || !(var->forcing->orog_gage_elev1 != var->forcing->orog_gage_elev2)) {
            raise_error(ERR_STOP, forcing_msg::kOrogHeaderBad, file);
            return;
        }
        for (int skipped = 0; skipped < 5; ++skipped)
            in.next();
        var->forcing->orog_line = 3;
        var->forcing->yes_dalr_flag = 1;
    }
    read_hmet(var);
    if (errptr.stop) return;
    var->start_hhmm = var->forcing->hmet_start_hour * 100;
    var->start_yyyymmdd = var->forcing->hmet_start_year * 10000 +
                          var->forcing->hmet_start_month * 100 + var->forcing->hmet_start_day;
    hmet_roll_hour_24(&var->forcing->hmet_start_year, &var->forcing->hmet_start_month,
                      &var->forcing->hmet_start_day, &var->forcing->hmet_start_hour);
    hmet_roll_hour_24(&var->forcing->hmet_end_year, &var->forcing->hmet_end_month,
                      &var->forcing->hmet_end_day, &var->forcing->hmet_end_hour);
}

// Optimisation output file and the calibration location arrays.
void setup_optimize_output(main_var_struct* var) {
    const char* name = var->forcing->optimize_file.empty() ? "korve_optim.out"
                                                            : var->forcing->optimize_file.c_str();
    if (!var->forcing->optimize_fp.open(name, "w")) {
        raise_error(ERR_STOP, err_outlet::error_stream, forcing_msg::kOptimizeOpenFailed, name);
        return;
    }
    chan_calib_locations_alloc(var, optimize_locations);
    if (screen_lines(var)) std::fprintf(stderr, forcing_msg::kOptimizeOutput, name);
    to_summary(forcing_msg::kOptimizeOutput, name);
}

// The events the run takes: every one found in a long-term or coupled run; an event run takes
// one, the first of its rain file or the project's uniform storm.
int events_to_run(const main_var_struct* var, int found) {
    return (var->long_term || var->options->tpx) ? found : 1;
}

// One pass over the rain file: counts the events and tabulates their starts and last records.
void count_rain_events(main_var_struct* var) {
    const bool tpx_list = tpx_event_run(var) && var->options->tpx_event_num == 0;
    gFILE summary;
    if (tpx_list && !summary.open("exchange/TPX_PRECIP.SUM", "w")) {
        raise_error(ERR_STOP, forcing_msg::kTpxSummaryOpenFailed);
        return;
    }
    int count = 0;
    bool radar_seen = false;
    int r = 0;
    while ((r = read_event(var)) == 1) {
        if (count == PRECIP_MAX_EVENTS) {
            raise_error(ERR_STOP, forcing_msg::kTooManyEvents, rain_file_name(var), PRECIP_MAX_EVENTS);
            return;
        }
        take_event_date(var);
        ++count;
        input_set_event_start(var, count, event_date_julian(var));
        const date last = var->forcing->event_dates[std::max(var->forcing->nrpds, 1)];
        var->forcing->event_end_julian[count] =
            greg_2_jul(last.year, last.month, last.day, last.hour, last.minute, 0.0);
        if (input_view(var)->precip_radar == 2) {
            radar_seen = true;
            if (var->forcing->radar_filenames == nullptr) {
                var->forcing->radar_filenames.alloc(PRECIP_MAX_RADAR_FILES, PRECIP_RADAR_NAME_SIZE,
                                                    "radar_filenames");
                if (var->forcing->radar_filenames == nullptr) return;
            }
        }
    }
    if (errptr.stop) return;
    if (r == -1) {
        raise_error(ERR_STOP,
                    err_format(forcing_msg::kUnexpectedEndGage) +
                        err_format(forcing_msg::kCheckFormatTerminated) +
                        err_format(forcing_msg::kCheckEventAfter, count + 1,
                                   input_view(var)->event_year, input_view(var)->event_month,
                                   input_view(var)->event_day));
        return;
    }
    if (screen_lines(var)) {
        std::printf(forcing_msg::kEndOfRainFile);
        if (var->options->tpx) {
            std::printf(forcing_msg::kEventCountTpx, count);
        } else if (var->long_term) {
            std::printf(forcing_msg::kEventCountLongTerm, count);
        } else {
            std::printf(forcing_msg::kEventCountFirstOnly, count);
            std::printf(forcing_msg::kNoLongTermCard);
        }
    }
    // A rain file without a single event leaves the run without a start.
    if (count == 0 && var->forcing->precip_file_given) {
        print_no_rain_data();
        raise_error(ERR_STOP);
        return;
    }
    var->forcing->num_precip_events = events_to_run(var, count);
    if (radar_seen) SetupKORVEDataForRadar(&var->forcing->radar, var);
    if (var->forcing->precip_file_fp) std::rewind(var->forcing->precip_file_fp);

    if (tpx_list) {
        std::fprintf(summary, "%d\n", count);
        for (int e = 1; e <= count; ++e) {
            int year = 0, month = 0, day = 0, hour = 0, minute = 0;
            double seconds = 0.0;
            calc_date(input_view(var)->event_start_julian[e], &year, &month, &day, &hour, &minute,
                      &seconds);
            std::fprintf(summary, "%4d %2d %2d %2d %2d\n", year, month, day, hour, minute);
        }
        summary.close();
        std::printf(forcing_msg::kTpxSummaryWritten);
        std::printf(forcing_msg::kNoSimulations);
        raise_planned_end();
        return;
    }
    if (tpx_event_run(var) && (var->options->tpx_event_num > count || var->options->tpx_event_num < 0)) {
        raise_error(ERR_STOP,
                    err_format(forcing_msg::kTpxEventRequested, var->options->tpx_event_num) +
                        err_format(forcing_msg::kTpxPrecipFile, rain_file_name(var)) +
                        err_format(forcing_msg::kTpxTooFewEvents, count));
    }
}

// `event` is the step's event counter, which a TPX run sets to its event.
void print_reading_event(main_var_struct* var, int& event) {
    if (tpx_event_run(var)) {
        if (screen_lines(var)) std::printf(forcing_msg::kTpxSearching, var->options->tpx_event_num);
        event = var->options->tpx_event_num;
    } else if (var->long_term) {
        if (var->toolbox_mode == 0)
            std::printf(forcing_msg::kReadingEvent, event + 1, rain_file_name(var));
        to_summary(forcing_msg::kReadingEventSummary, event + 1, rain_file_name(var));
    } else {
        std::printf(forcing_msg::kReadingRain, rain_file_name(var));
        to_summary(forcing_msg::kReadingRain, rain_file_name(var));
    }
    to_summary("\n\n");
    if (summary_stream()) std::fflush(summary_stream());
}

// The event has been read: its clock, its radar map, its rates and its nearest gages; the
// step's event counter `event` counts it.
void start_event(main_var_struct* var, int& event) {
    take_event_date(var);
    var->forcing->event_begin_time = var->now;
    var->event_start_time = event_date_julian(var);
    var->forcing->rain_status = 1;
    event += 1;
    var->forcing->rain_start_time = var->event_start_time;
    // An event read at a pass after its start (a start between two passes, or an event that
    // follows on the rain of the one before) opens at that pass; its first rain period still
    // starts at its first record's date.
    if (var->now > var->event_start_time + var->time_tol) var->event_start_time = var->now;
    if (input_view(var)->precip_radar == 2) {
        const char* first = var->forcing->radar_filenames ? var->forcing->radar_filenames[0] : "";
        SetupRadarMapping(first, &var->forcing->radar, var->mask);
        if (errptr.stop) return;
    }
    if (tpx_event_run(var)) event = var->options->tpx_event_num;
    if (!convert_precip_rates(var, event)) return;
    if (var->forcing->nrgag > 1 && var->forcing->rain_thiessen) {
        if (var->forcing->nearest == nullptr)
            var->forcing->nearest.alloc(var->num_cells, "nearest");
        if (var->forcing->nearest == nullptr) return;
        find_neighbor(var->forcing->nrgag, var->mask, var->forcing->easting, var->forcing->northing,
                      var->north, var->west, var->forcing->nearest, var->gridsize, var->grid_rows,
                      var->grid_cols);
    }
}

// Result of check_span_end when the rain starts inside the weather data at that end.
constexpr int span_inside = 2;

// The rain start r against one end w of the weather data (its start when `start`): in w's
// year a month beyond it prints and gives 0; in its month a day or an hour beyond it warns
// and gives 1; span_inside otherwise.
int check_span_end(bool start, int w_year, int w_month, int w_day, int w_hour, int r_year,
                   int r_month, int r_day, int r_hour) {
    auto beyond = [start](int r, int w) { return start ? r < w : r > w; };
    if (r_year != w_year) return span_inside;
    if (beyond(r_month, w_month)) {
        std::printf(forcing_msg::kRainMonthBeyond, long(r_month), long(r_year),
                    start ? forcing_msg::kWeatherStarts : forcing_msg::kWeatherEnds);
        std::printf(forcing_msg::kWeatherMonth, long(w_month), long(w_year));
        std::printf("%s", forcing_msg::kDatesTerminating);
        return 0;
    }
    if (r_month != w_month) return span_inside;
    const char* verb = start ? forcing_msg::kWeatherBegins : forcing_msg::kWeatherEnds;
    if (beyond(r_day, w_day)) {
        std::printf(forcing_msg::kRainDayBeyond, long(r_day), long(r_month), long(r_year));
        std::printf(forcing_msg::kWeatherDay, verb, long(w_day), long(w_month), long(w_year));
        std::printf(forcing_msg::kCheckDates);
        return 1;
    }
    if (r_day == w_day && beyond(r_hour, w_hour)) {
        std::printf(forcing_msg::kRainHourBeyond, long(r_hour), long(r_day), long(r_month),
                    long(r_year));
        std::printf(forcing_msg::kWeatherHour, verb, long(w_hour), long(w_day), long(w_month),
                    long(w_year));
        std::printf(forcing_msg::kCheckTimesDates);
        return 1;
    }
    return span_inside;
}

} // namespace

double precip_delta_t_hours(const date& a, const date& b) {
    const long long days = day_number(b.year, b.month, b.day) - day_number(a.year, a.month, a.day);
    return days * 24.0 + (b.hour - a.hour) + (b.minute - a.minute) / 60.0;
}

bool convert_precip_rates(main_var_struct* var, int event) {
    const bool per_gage_radar = input_view(var)->precip_radar == 1;
    if (!input_view(var)->precip_gages && !var->forcing->precip_accum && !per_gage_radar)
        return true;
    for (int i = 1; i <= var->forcing->nrpds - 1; ++i) {
        const double hours =
            precip_delta_t_hours(var->forcing->event_dates[i], var->forcing->event_dates[i + 1]);
        if (!per_gage_radar && !(hours > 0.0)) {
            raise_error(ERR_STOP, forcing_msg::kRecordsNotApart, i, i + 1, event,
                        rain_file_name(var));
            return false;
        }
        for (int g = 1; g <= var->forcing->nrgag; ++g) {
            double* v = var->forcing->gage_values[g];
            if (per_gage_radar) {
                v[i] = v[i + 1];
            } else {
                if (hours > long_period_hours) std::printf(forcing_msg::kLongPeriod);
                v[i] = input_view(var)->precip_gages ? v[i + 1] / hours : (v[i + 1] - v[i]) / hours;
            }
            if (v[i] < negative_rate) {
                raise_error(ERR_STOP, err_format(forcing_msg::kNegativeGageRate, g, i) +
                                          err_format(forcing_msg::kCheckRainEvent, event));
                return false;
            }
        }
    }
    return true;
}

bool find_neighbor(int nrgag, int** mask, double* easting, double* northing, double north,
                   double west, int* nearest, double dx, int rows, int cols) {
    int failed = 0;
#pragma omp parallel for schedule(static) reduction(max : failed) if (rows * cols >= kParallelHeavy)
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
            const int cell = mask[i][j];
            if (cell == 0) continue;
            const double x = west + (j - 0.5) * dx;
            const double y = north - (i - 0.5) * dx;
            double best = no_gage_distance;
            int gage = 0;
            for (int k = 1; k <= nrgag; ++k) {
                const double d = std::hypot(x - easting[k], y - northing[k]);
                if (d < best) {
                    best = d;
                    gage = k;
                }
            }
            nearest[cell] = gage;
            if (!(best <= far_gage_distance)) failed = 1;
        }
    }
    if (failed) {
        raise_error(ERR_STOP, err_format(forcing_msg::kNoNearestGage) +
                                  err_format(forcing_msg::kCheckGageCoords));
        return false;
    }
    return true;
}

int check_dates(int hs_year, int hs_month, int hs_day, int hs_hour, int he_year, int he_month,
                int he_day, int he_hour, int r_year, int r_month, int r_day, int r_hour) {
    if (r_year < hs_year) {
        std::printf(forcing_msg::kWeatherNotStarted, long(r_year), long(hs_year));
        std::printf("%s", forcing_msg::kDatesTerminating);
        return 0;
    }
    if (r_year > he_year) {
        std::printf(forcing_msg::kWeatherEnded, long(r_year), long(he_year));
        std::printf("%s", forcing_msg::kDatesTerminating);
        return 0;
    }
    const int at_start =
        check_span_end(true, hs_year, hs_month, hs_day, hs_hour, r_year, r_month, r_day, r_hour);
    if (at_start != span_inside) return at_start;
    return check_span_end(false, he_year, he_month, he_day, he_hour, r_year, r_month, r_day,
                          r_hour) == 0
               ? 0
               : 1;
}

bool rain_events_follow(const main_var_struct* var, int first, int last) {
    const char* file = rain_file_name(var);
    // Record dates are whole minutes: two less than half a minute apart are one.
    const double tol = 0.5 / 1440.0;
    for (int n = first + 1; n <= last; ++n) {
        const double start = input_view(var)->event_start_julian[n];
        const double before_start = input_view(var)->event_start_julian[n - 1];
        const double before_end = var->forcing->event_end_julian[n - 1];
        if (std::fabs(start - before_start) < tol) {
            raise_error(ERR_STOP, forcing_msg::kEventsSameStart, file, n - 1, n,
                        minute_text(start).c_str());
            return false;
        }
        if (start < before_start) {
            raise_error(ERR_STOP, forcing_msg::kEventsOutOfOrder, file, n,
                        minute_text(start).c_str(), n - 1, minute_text(before_start).c_str());
            return false;
        }
        if (start < before_end - tol) {
            raise_error(ERR_STOP, forcing_msg::kEventStartsInPrevious, file, n,
                        minute_text(start).c_str(), n - 1, minute_text(before_end).c_str());
            return false;
        }
    }
    return true;
}

void main_precip_hmet_init(main_var_struct* var) {
    if (var->long_term) {
        setup_long_term_weather(var);
        if (errptr.stop) return;
    } else {
        var->forcing->hmet_record_count = 1;
    }
    var->forcing->hmet_read_count += 1;
    var->forcing->events_done = 0;

    if (var->optimize) {
        setup_optimize_output(var);
        if (errptr.stop) return;
    }
    if (var->quiet) {
        if (screen_lines(var) && my_process_id() == 0)
            std::printf(forcing_msg::kUsingRainFile, rain_file_name(var));
        to_summary(forcing_msg::kUsingRainFile, rain_file_name(var));
        if (tpx_event_run(var) && var->options->tpx_event_num == 0) std::printf(forcing_msg::kTpxListing);
    }
    if (!var->forcing->precip_unif) {
        count_rain_events(var);
        if (errptr.stop) return;
    } else {
        var->forcing->num_precip_events = events_to_run(var, 0);
    }
    if (var->options->tpx) var->long_term = 0;
}

bool rain_event_due(const main_var_struct* var) {
    // A TPX event run holds one event, the chosen one, read once on its first pass: the
    // events after it in the file are not the run's.
    if (tpx_event_run(var)) return var->forcing->rain_status == 0 && var->event_num == 0;
    if (var->event_num >= var->forcing->num_precip_events) return false;
    const double start = input_view(var)->event_start_julian[var->event_num + 1];
    if (var->forcing->rain_status == 0) {
        // The first pass at or after the event's start: a start between two passes is not
        // lost.
        const double span = std::max(var->dt_days - var->time_tol, var->time_tol);
        return (var->now > start - var->time_tol && var->now < start + span) ||
               var->options->tpx_event_num_given;
    }
    // The start-up check lets an event start no earlier than the last record of the one
    // before, so rain still falling when the next event starts is the last period of the one
    // before: the next event follows on it, read once its start has come and the overland
    // step that reaches the last record of the one before has run. That step closes the rain
    // of the event before and belongs to it.
    if (var->forcing->rain_status != 1 || !var->forcing->precip_file_given || var->event_num < 1)
        return false;
    const double before_end = var->forcing->event_end_julian[var->event_num];
    return var->now > start - var->time_tol &&
           before_end < overland_view(var)->clock.last + var->time_tol;
}

void rain_event_counters_start(main_var_struct* var) {
    var->forcing->rain_follows_on = 0;
    var->forcing->rain_start_min = 0.0;
    var->forcing->rain_steps = 0;
    var->forcing->radar_file_index = 1;
}

step_report mainloop_read_rainfall(main_var_struct* var) {
    if (!rain_event_due(var)) return {};
    // The rain starts and the run's event counter follows the step's, once the step is over.
    step_report report;
    if (var->forcing->rain_status == 1) {
        // The overland step that reached this event's start has closed the last event's
        // rain, which stops here, after that event's balance.
        rain_periods_reached(var, report);
        if (errptr.stop) return report;
        var->forcing->rain_follows_on = 1;
    }
    report.rain(true);
    soil_set_event_running(var, 1);
    if (!var->forcing->precip_file_given) return report;

    report.note(step_report::event_read);
    int& event = report.event_num;
    event = var->event_num;
    print_reading_event(var, event);
    // The start-up pass leaves the file rewound, so position 0 means no event has been read
    // in this run yet.
    const bool first_read = var->forcing->precip_file_fp &&
                            std::ftell(var->forcing->precip_file_fp.get_fp()) == 0;
    int to_read = 1;
    if (tpx_event_run(var))
        to_read = var->options->tpx_event_num;
    else if (first_read && var->forcing->start_date_given)
        to_read = event + 1;
    int r = 0;
    int events_read = 0;
    for (int k = 0; k < to_read; ++k) {
        r = read_event(var);
        if (r != 1) break;
        ++events_read;
        if (input_view(var)->precip_rates) var->forcing->nrpds += 1;
    }
    var->forcing->rain_period = 1;
    if (errptr.stop) return report;

    if (r == 1) {
        start_event(var, event);
        if (errptr.stop) return report;
        if (var->long_term &&
            check_dates(var->forcing->hmet_start_year, var->forcing->hmet_start_month,
                        var->forcing->hmet_start_day, var->forcing->hmet_start_hour,
                        var->forcing->hmet_end_year, var->forcing->hmet_end_month,
                        var->forcing->hmet_end_day, var->forcing->hmet_end_hour,
                        input_view(var)->event_year, input_view(var)->event_month,
                        input_view(var)->event_day, input_view(var)->event_hour) == 0) {
            raise_error(ERR_STOP, forcing_msg::kDateCheckFailed, event);
        }
        return report;
    }
    if (r == -1) {
        raise_error(ERR_STOP, err_format(forcing_msg::kUnexpectedEndGauge) +
                                  err_format(forcing_msg::kCheckFormatTerminated));
        return report;
    }
    var->forcing->rain_status = 2;
    input_set_event_year(var, 1000);
    if (first_read && events_read == 0) print_no_rain_data();
    if (var->long_term && !var->quiet) {
        std::printf(forcing_msg::kEventNotFound, event + 1, rain_file_name(var));
        std::printf(forcing_msg::kAllEventsDone);
        std::printf(forcing_msg::kTerminatingNormally);
    }
    return report;
}

void rain_note_start_date(main_var_struct* var) {
    var->forcing->start_date_given = 1;
}

void rain_start_file_event(main_var_struct* var, double start) {
    var->forcing->rain_start_time = start;
    var->forcing->rain_status = 0;
}

void rain_start_uniform_storm(main_var_struct* var, double T, double ov_dt) {
    forcing_state& f = *var->forcing;
    f.rain_period = 1;
    f.nrpds = static_cast<int>(f.rain_duration * 60.0 / ov_dt);
    f.rain_status = 1;
    f.rain_start_time = T;
}

void rain_set_first_pending(main_var_struct* var, int pending) {
    var->forcing->first_rain_pending = pending;
}

void forcing_set_latitude(main_var_struct* var, double latitude) {
    var->forcing->latitude = latitude;
}

void rain_event_done(main_var_struct* var) {
    var->forcing->events_done += 1;
}
