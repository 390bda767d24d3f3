/*
 * Tests how rain events are read from a precipitation file. The start-up step,
 * main_precip_hmet_init, scans the whole file, counts the events and keeps each start in
 * event_start_julian, then rewinds the file. The loop step, mainloop_read_rainfall, reads an event
 * once the clock reaches it, and its report is passed through sched_after_step as a run would do.
 * The file also tests convert_precip_rates, find_neighbor and check_dates directly. Screen text is
 * captured and compared word for word, and a stopped run shows up in the global errptr's stop and
 * code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <omp.h>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_files.h"
#include "forcing/forcing_state.h"
#include "forcing/precip_file.h"
#include "forcing/rain_events.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "soil/soil_state.h"
#include "rain_fixture.h"
#include "run/run_record.h"
#include "run/scheduler.h"

using namespace rain_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Two single-gage GAGES events: 5 mm in the half hour from 2004-05-01 10:00, and 2 mm in the
// hour from 2004-06-02 03:04.
std::string two_events() {
    // The tests rely on event 1 starting at 2004-05-01 10:00 and event 2 at 2004-06-02 03:04. Each
    // event's first GAGES record holds 0 and the next holds the depth for the period between them.
    return event_text("first", "1", {"50 -50"},
                      {"GAGES 2004 5 1 10 0 0", "GAGES 2004 5 1 10 30 5"}) +
           event_text("second", "1", {"50 -50"}, {"GAGES 2004 6 2 3 4 0", "GAGES 2004 6 2 4 4 2"});
}

// Runs the start-up step with stdout captured and returns everything it printed, so callers can
// compare whole messages. Each CaptureStdout must be closed by GetCapturedStdout.
std::string init_output(main_var_struct* var) {
    CaptureStdout();
    main_precip_hmet_init(var);
    return GetCapturedStdout();
}

std::string read_output(main_var_struct* var) {
    CaptureStdout();
    // Passing the step's return value on to the scheduler lets its stop or continue report take
    // effect exactly as in a run.
    sched_after_step(var, mainloop_read_rainfall(var)); // the run acts on the step's report
    return GetCapturedStdout();
}

// A state with one 100 m cell and the rain file `text`, set up by the start-up step.
std::unique_ptr<run_record> started(const korve_test::TempDir& dir, const std::string& text,
                                         std::string* out = nullptr) {
    // One row, one column, 100 m cells.
    auto var = make_state(1, 1, 100.0);
    // The file is written into the caller's TempDir, so that directory must outlive the returned
    // state while the rain file stays open.
    open_rain_file(var.get(), dir, text);
    const std::string o = init_output(var.get());
    // A null out discards the start-up text.
    if (out) *out = o;
    return var;
}

} // namespace

// An event run counts the events, keeps their starts, simulates only the first and leaves
// the file rewound for the run.
TEST(RainEvents, EventRunSimulatesFirstEventOnly) {
    korve_test::TempDir dir;
    std::string out;
    auto var = started(dir, two_events(), &out);
    // Both events are counted, but without long-term mode only the first one will be simulated.
    EXPECT_EQ(out, "End of precipitation input file reached.\n"
                   "Precip. file contains 2 events, simulating first event only\n"
                   "because LONG_TERM project file card not set in project file.\n");
    EXPECT_EQ(errptr.stop, 0);
    // The event count is cut to 1, yet the start times of both events are still kept (1-based) in
    // the next two checks.
    EXPECT_EQ(var->forcing->num_precip_events, 1);
    EXPECT_EQ(var->input->event_start_julian[1], greg_2_jul(2004, 5, 1, 10, 0, 0.0));
    EXPECT_EQ(var->input->event_start_julian[2], greg_2_jul(2004, 6, 2, 3, 4, 0.0));
    // A file position of 0 shows that start-up rewound the file so the loop can read it from the
    // top.
    EXPECT_EQ(std::ftell(var->forcing->precip_file_fp), 0L);
    // No event has been read yet, so event_num stays 0 until the loop step picks up event 1.
    EXPECT_EQ(var->event_num, 0);
    EXPECT_EQ(var->forcing->hmet_record_count, 1);

    // The loop step reads the first event when the clock reaches its start.
    var->now = var->input->event_start_julian[1] - 0.5 / 86400.0;
    EXPECT_EQ(read_output(var.get()), "");
    EXPECT_EQ(var->forcing->rain_status, 0);
    var->now = var->input->event_start_julian[1];
    // At the exact start time the step reads the event and prints the file name.
    EXPECT_EQ(read_output(var.get()),
              std::string("reading precip data from file: ") + var->forcing_opts->precip_file + "\n");
    EXPECT_EQ(var->forcing->rain_status, 1);
    EXPECT_EQ(var->raining, 1);
    EXPECT_EQ(var->soil->event_running, 1);
    EXPECT_EQ(var->event_num, 1);
    EXPECT_EQ(var->forcing->rain_period, 1);
    EXPECT_EQ(var->event_start_time, var->input->event_start_julian[1]);
    EXPECT_EQ(var->forcing->rain_start_time, var->input->event_start_julian[1]);
    // event_begin_time is taken from the clock, which here equals the event start.
    EXPECT_EQ(var->forcing->event_begin_time, var->now);
    EXPECT_EQ(var->input->event_minute, 0);
    EXPECT_DOUBLE_EQ(var->forcing->gage_values[1][1], 10.0); // 5 mm in half an hour
    EXPECT_EQ(var->forcing->nearest, nullptr);               // one gage: no nearest-gage map
}

// TPX: the event list run writes exchange/TPX_PRECIP.SUM and stops; a TPX run counts every
// event and switches long-term mode off; an event beyond the file stops.
TEST(RainEvents, TpxEventListAndEventChecks) {
    korve_test::TempDir dir;
    // The summary is written under exchange/ in the project folder set by SetProjectFolder. The
    // last test shows that without this folder start-up stops.
    std::filesystem::create_directory(dir.file("exchange"));
    std::string folder = dir.path();
    SetProjectFolder(folder);
    {
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        var->options->tpx = 1;
        var->options->tpx_event_num_given = 1;
        // When the event number is given as 0, TPX asks for the event list only: the summary is
        // written and the run stops without simulating.
        var->options->tpx_event_num = 0;
        const std::string out = init_output(var.get());
        EXPECT_EQ(out, "End of precipitation input file reached.\n"
                       "Precip. file contains 2 events.\n"
                       "KORVE wrote precipitation data event summary to file: "
                       "exchange/TPX_PRECIP.SUM\n"
                       "No simulations performed.  KORVE terminated.\n");
        EXPECT_EQ(errptr.code, ERR_STOP);
        // The summary holds the event count, then one line per event with the start year, month,
        // day, hour and minute.
        EXPECT_EQ(korve_test::read_file(dir.file("exchange/TPX_PRECIP.SUM")),
                  "2\n2004  5  1 10  0\n2004  6  2  3  4\n");
    }
    {
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        var->options->tpx = 1;
        var->options->tpx_event_num_given = 1;
        // Event 3 does not exist in a file of two events, so start-up stops.
        var->options->tpx_event_num = 3;
        const std::string out = init_output(var.get());
        // find is used instead of equality because the counting lines are printed before this
        // message.
        EXPECT_NE(out.find("\n\nTPX has requested that KORVE run event 3.\n"
                           "The precip file specified in the project file: " +
                           var->forcing_opts->precip_file +
                           "\ncontains only 2 events.  PROGRAM TERMINATED.\n\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
    {
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        var->options->tpx = 1;
        var->options->tpx_event_num_given = 1;
        var->options->tpx_event_num = 2;
        // Long-term mode is off. Even so, a TPX run keeps both events, unlike the first test,
        // where the count dropped to 1.
        var->long_term = 0;
        init_output(var.get());
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->forcing->num_precip_events, 2);
        EXPECT_EQ(var->long_term, 0);
        // The loop reads the requested event whatever the time.
        EXPECT_EQ(read_output(var.get()), "Searching through precip input file for TPX event 2\n");
        EXPECT_EQ(var->event_num, 2);
        EXPECT_EQ(var->input->event_day, 2);
        // Event 2's 2 mm over its one-hour period gives 2 mm/h.
        EXPECT_DOUBLE_EQ(var->forcing->gage_values[1][1], 2.0);
    }
    // Clears the project folder so later tests do not write under this one.
    ResetNamingSettings();
}

// Start-up failures: a file ending inside an event, a file without events, too many events.
TEST(RainEvents, StartUpStopsOnBadFiles) {
    std::string many;
    // Builds one event more than the limit. Each event is the smallest valid block: one gage, one
    // period and one RATES record.
    for (int e = 0; e < PRECIP_MAX_EVENTS + 1; ++e)
        many += "EVENT e\nNRGAG 1\nNRPDS 1\nCOORD 0 0\nRATES 2004 1 1 0 0 1\n";
    struct bad_case {
        std::string text;
        std::string out;
    };
    // The first case ends the file inside a third event, and the message names event 3 and the
    // last date read before it. The second case has no EVENT card at all: zero events are counted,
    // and then the read fails.
    const std::vector<bad_case> cases = {
        {two_events() + "EVENT third\nNRGAG 1\n",
         "Unexpected end of file in rain gage data file.\nCheck the format of the data file.\n"
         "Program terminated.\nCheck rain event 3, event after 2004 6 2 \n"},
        {"nothing to read here\n",
         "End of precipitation input file reached.\n"
         "Precip. file contains 0 events, simulating first event only\n"
         "because LONG_TERM project file card not set in project file.\n"
         "\n**********************************\nData was not correctly read from the rainfall "
         "input file.\nVerify the file format.\n***********************************\n"},
        {many, "holds more than 1999 events."},
    };
    for (const auto& c : cases) {
        korve_test::TempDir dir;
        std::string out;
        // Each case gets its own directory and state, so one case's file or stop cannot reach the
        // next.
        auto var = started(dir, c.text, &out);
        // Only the first 300 characters are shown on failure, since the too-many-events output is
        // long.
        EXPECT_NE(out.find(c.out), std::string::npos) << out.substr(0, 300);
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
}

// Period rates from the three value kinds, the period length in days, hours and minutes with
// every fourth year a leap year, and the warning for periods over a day.
TEST(RainEvents, ConvertsValuesToPeriodRates) {
    struct rate_case {
        const char* kind;
        std::vector<date> dates;
        std::vector<double> values;
        // Each case lists the record dates, the raw values, the expected values after conversion
        // and the number of long-period warnings.
        std::vector<double> rates; // values after the conversion
        int warnings;
    };
    const auto d = make_date;
    // For GAGES, record m+1's depth over the period from record m gives record m's rate, and the
    // last record keeps its value. For example, 5 mm in 30 min gives 10 mm/h; 48 mm over 2 days
    // gives 1 mm/h with a warning. Exactly one day does not warn. Feb 28 to Mar 1 spans 2 days in
    // 2004 and in 1900, giving 0.5. ACCUM takes differences first (2-0, 5-2). RADAR takes the next
    // record's value undivided. RATES stays as given.
    const std::vector<rate_case> cases = {
        {"GAGES", {d(2004, 5, 1, 10, 0), d(2004, 5, 1, 10, 30)}, {0, 5}, {10, 5}, 0},
        {"GAGES", {d(2004, 5, 1, 0, 0), d(2004, 5, 3, 0, 0)}, {0, 48}, {1, 48}, 1},
        {"GAGES", {d(2004, 1, 31, 23, 0), d(2004, 2, 1, 1, 0)}, {0, 4}, {2, 4}, 0},
        {"GAGES", {d(2003, 2, 28, 0, 0), d(2003, 3, 1, 0, 0)}, {0, 24}, {1, 24}, 0},
        {"GAGES", {d(2004, 2, 28, 0, 0), d(2004, 3, 1, 0, 0)}, {0, 24}, {0.5, 24}, 1},
        {"GAGES", {d(1900, 2, 28, 0, 0), d(1900, 3, 1, 0, 0)}, {0, 24}, {0.5, 24}, 1},
        {"GAGES", {d(2003, 12, 31, 23, 0), d(2004, 1, 1, 1, 0)}, {0, 4}, {2, 4}, 0},
        {"GAGES", {d(2004, 1, 15, 0, 0), d(2004, 3, 15, 0, 0)}, {0, 1440}, {1, 1440}, 1},
        {"ACCUM",
         {d(2004, 5, 1, 1, 0), d(2004, 5, 1, 2, 0), d(2004, 5, 1, 3, 0)},
         {0, 2, 5},
         {2, 3, 5},
         0},
        {"RADAR", {d(2004, 5, 1, 1, 0), d(2004, 5, 1, 3, 0)}, {7, 9}, {9, 9}, 0},
        {"RATES", {d(2004, 5, 1, 1, 0), d(2004, 5, 1, 3, 0)}, {7, 9}, {7, 9}, 0},
    };
    for (const auto& c : cases) {
        auto var = make_state(1, 1, 100.0);
        const int n = int(c.dates.size());
        var->forcing->nrgag = 1;
        var->forcing->nrpds = n;
        // Rows 0..1 and columns 0..n, because gages and periods are indexed from 1.
        var->forcing->gage_values.make_atleast_size(2, n + 1, 0.0);
        for (int m = 1; m <= n; ++m) {
            var->forcing->event_dates[m] = c.dates[m - 1];
            var->forcing->gage_values[1][m] = c.values[m - 1];
        }
        const std::string kind = c.kind;
        // Exactly one of the four value-kind flags is set for each case.
        var->input->precip_gages = kind == "GAGES";
        var->forcing->precip_accum = kind == "ACCUM";
        var->input->precip_rates = kind == "RATES";
        var->input->precip_radar = kind == "RADAR";
        CaptureStdout();
        EXPECT_TRUE(convert_precip_rates(var.get(), var->event_num));
        const std::string out = GetCapturedStdout();
        for (int m = 1; m <= n; ++m)
            EXPECT_DOUBLE_EQ(var->forcing->gage_values[1][m], c.rates[m - 1]) << kind << " " << m;
        std::string warn;
        for (int w = 0; w < c.warnings; ++w)
            warn += "WARNING: you have a long delta t in your precip file\n";
        EXPECT_EQ(out, warn) << kind;
    }
}

// A negative rate stops the run naming the gage, the period and the event.
TEST(RainEvents, NegativeRateStops) {
    korve_test::TempDir dir;
    // Gage 2's second record is -2, so the depth of period 1 for gage 2 is negative. The message
    // names gage 2, period 1 and event 1.
    auto var = started(dir, event_text("neg", "2", {"0 0", "10 10"},
                                     {"GAGES 2004 5 1 10 0 0 0", "GAGES 2004 5 1 11 0 1 -2"}));
    var->now = var->input->event_start_julian[1];
    const std::string out = read_output(var.get());
    EXPECT_NE(out.find("You have a negative precip value for gage 2, rain period 1\n"
                       "Check your rainfall inputs for event 1 \n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.code, ERR_STOP);
}

// A RATES event of N records gets N+1 periods and keeps its rates; several gages with the
// Thiessen card get the nearest-gage map.
TEST(RainEvents, RatesEventAndNearestGages) {
    korve_test::TempDir dir;
    // One row of two 100 m cells, with one gage for each cell.
    auto var = make_state(1, 2, 100.0);
    // Two RATES records must give three periods (N+1). The first period's rates of 4 and 6 are
    // kept unconverted.
    open_rain_file(var.get(), dir,
                   event_text("rates", "2", {"50 -50", "150 -50"},
                              {"RATES 2004 5 1 10 0 4 6", "RATES 2004 5 1 11 0 0 0"}));
    // The Thiessen card is set before start-up so that the event read builds the nearest-gage map.
    var->forcing->rain_thiessen = 1;
    init_output(var.get());
    var->now = var->input->event_start_julian[1];
    read_output(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->forcing->nrpds, 3);
    EXPECT_EQ(var->forcing->gage_values[1][1], 4.0);
    EXPECT_EQ(var->forcing->gage_values[2][1], 6.0);
    ASSERT_NE(var->forcing->nearest, nullptr);
    // Each cell maps to its own gage.
    EXPECT_EQ(var->forcing->nearest[1], 1);
    EXPECT_EQ(var->forcing->nearest[2], 2);
}

// The nearest gage of each cell, ties to the lower number, the same with any thread count;
// a cell with no gage within 900 km stops the run with one report.
TEST(RainEvents, FindNeighbor) {
    // A 3 by 4 grid of 10 m cells in which the sixth mask entry (row 2, col 2) lies outside the
    // watershed, so 11 cells are active.
    auto var = make_state(3, 4, 10.0, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}, 0.0, 30.0);
    // gage 1 at the centre of row 1 col 1; gages 2 and 3 equally far from row 3 col 4.
    double easting[4] = {0, 5, 45, 25};
    double northing[4] = {0, 25, 5, 5};
    // nearest is indexed by the mask's cell numbers, 1..n.
    const int n = var->num_cells;
    std::vector<int> first;
    // The mapping must not depend on the thread count, so the one-thread result becomes the
    // reference for the three-thread run.
    for (int threads : {1, 3}) {
        omp_set_num_threads(threads);
        // Filled with -1, so any cell that find_neighbor skips would show up as a mismatch.
        std::vector<int> nearest(n + 1, -1);
        ASSERT_TRUE(
            find_neighbor(3, var->mask, easting, northing, 30.0, 0.0, nearest.data(), 10.0, 3, 4));
        if (first.empty())
            first = nearest;
        else
            EXPECT_EQ(nearest, first);
    }
    EXPECT_EQ(first[1], 1);
    EXPECT_EQ(first[var->mask[3][4]], 2); // (35, 5): 10 m from gage 2, 10 m from gage 3
    // The centre of row 3, col 3 is (25, 5), where gage 3 stands.
    EXPECT_EQ(first[var->mask[3][3]], 3);

    // Both gages are 950 km east, beyond the 900 km search limit of every cell.
    double far_e[3] = {0, 950000, 950000};
    double far_n[3] = {0, 0, 10};
    std::vector<int> nearest(n + 1, 0);
    CaptureStdout();
    EXPECT_FALSE(find_neighbor(2, var->mask, far_e, far_n, 30.0, 0.0, nearest.data(), 10.0, 3, 4));
    // Only one report is printed even though every cell fails.
    EXPECT_EQ(GetCapturedStdout(), "Failure to identify closest raingauge in find_neighbor\n"
                                   "check rain gage data file, particularly gage coordinates\n");
    EXPECT_EQ(errptr.code, ERR_STOP);
}

// The date check of a long-term event against the weather data: years and months stop,
// days and hours warn.
TEST(RainEvents, CheckDates) {
    struct date_case {
        int r[4]; // year, month, day, hour of the rain
        int result;
        std::string out;
    };
    // Only the year and month failures end with this terminating line. Day and hour mismatches
    // warn and return 1.
    const std::string stop = "Program terminating.  Check your dates.\n";
    // Weather from 2004-03-10 06:00 to 2005-08-20 18:00.
    const std::vector<date_case> cases = {
        {{2003, 12, 1, 0},
         0,
         "\nRaingage Data starts in 2003, hydromet data doesn't start until 2004.\n" + stop},
        {{2006, 1, 1, 0},
         0,
         "\nRaingage Data starts in 2006, hydromet data ends in 2005.\n" + stop},
        {{2004, 2, 28, 0},
         0,
         "\nRaingage Data starts in month 2 of 2004 while hmet data starts in\nmonth 3 of 2004\n" +
             stop},
        {{2004, 3, 9, 12},
         1,
         "\nRaingage data starts on day 9 of month 3 in year 2004\nwhile the hmet data begins on "
         "day 10 of month 3 in year 2004\nCheck your dates.\n"},
        {{2004, 3, 10, 5},
         1,
         "\nRaingage data starts on hour 5 day 10 month 3 in year 2004\nwhile the hmet data "
         "begins on hour 6 day 10 of month 3 in year 2004\nCheck your times and dates.\n"},
        {{2005, 9, 1, 0},
         0,
         "\nRaingage Data starts in month 9 of 2005 while hmet data ends in\nmonth 8 of 2005\n" +
             stop},
        {{2005, 8, 21, 0},
         1,
         "\nRaingage data starts on day 21 of month 8 in year 2005\nwhile the hmet data ends on "
         "day 20 of month 8 in year 2005\nCheck your dates.\n"},
        {{2005, 8, 20, 19},
         1,
         "\nRaingage data starts on hour 19 day 20 month 8 in year 2005\nwhile the hmet data ends "
         "on hour 18 day 20 of month 8 in year 2005\nCheck your times and dates.\n"},
        {{2004, 7, 1, 0}, 1, ""},
        {{2005, 8, 20, 18}, 1, ""},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        // The arguments are the weather start (year, month, day, hour), then the weather end, then
        // the rain start. The last two cases, inside the span and at its exact last hour, pass
        // silently.
        EXPECT_EQ(check_dates(2004, 3, 10, 6, 2005, 8, 20, 18, c.r[0], c.r[1], c.r[2], c.r[3]),
                  c.result);
        EXPECT_EQ(GetCapturedStdout(), c.out);
    }
}

// A long-term run with a start date skips the events before it on the first read, and a
// failed date check stops the run.
TEST(RainEvents, StartDateSkipsEarlierEventsAndDatesAreChecked) {
    // Runs once with weather data covering 2004 and once with weather that ends in 2003, before
    // the event.
    for (bool weather_covers : {true, false}) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        var->long_term = 1;
        var->forcing->start_date_given = 1;
        // These lines set by hand the counts and start times that start-up would have left.
        var->forcing->num_precip_events = 2;
        var->input->event_start_julian[1] = greg_2_jul(2004, 5, 1, 10, 0, 0.0);
        var->input->event_start_julian[2] = greg_2_jul(2004, 6, 2, 3, 4, 0.0);
        var->event_num = 1; // the clock set-up's "first event after the start date" less one
        var->forcing->hmet_start_year = 2004;
        var->forcing->hmet_start_month = 1;
        var->forcing->hmet_start_day = 1;
        // Ending the weather in 2003 makes event 2's 2004 start fail the year check.
        var->forcing->hmet_end_year = weather_covers ? 2004 : 2003;
        var->forcing->hmet_end_month = 12;
        var->forcing->hmet_end_day = 31;
        // The clock stands at event 2's start, so the first read skips event 1 in the file.
        var->now = var->input->event_start_julian[2];
        const std::string out = read_output(var.get());
        EXPECT_NE(out.find("reading precip. data for event   2 from file: "), std::string::npos);
        EXPECT_EQ(var->event_num, 2);
        EXPECT_EQ(var->input->event_month, 6);
        if (weather_covers) {
            EXPECT_EQ(errptr.stop, 0) << out;
        } else {
            EXPECT_NE(out.find("Error: KORVE failed on date check for precip event 2\n"),
                      std::string::npos);
            EXPECT_EQ(errptr.code, ERR_STOP);
        }
    }
}

// When the file has no further event the step marks the rain data as ended.
TEST(RainEvents, NoFurtherEventEndsTheRainData) {
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 100.0);
    // A file with no EVENT card, so there is no event to read.
    open_rain_file(var.get(), dir, "nothing\n");
    var->long_term = 1;
    var->forcing->num_precip_events = 1;
    // The event start is set by hand, without start-up, and matches the clock so the step tries to
    // read.
    var->input->event_start_julian[1] = 2450000.5;
    var->now = 2450000.5;
    const std::string out = read_output(var.get());
    // Status 2 marks the rain data as ended, and the event year is set to 1000.
    EXPECT_EQ(var->forcing->rain_status, 2);
    EXPECT_EQ(var->input->event_year, 1000);
    EXPECT_NE(out.find("Data was not correctly read from the rainfall input file.\n"),
              std::string::npos);
    EXPECT_NE(
        out.find("Precip data for event 1 was not found in file: " + var->forcing_opts->precip_file +
                 "\nKORVE assumes this means all events have been simulated.\n"
                 "Program terminating normally.\n"),
        std::string::npos)
        << out;
    // Running out of events is a normal end, so no error stop is recorded.
    EXPECT_EQ(errptr.stop, 0);
}

// The optimisation output, and the lines of the start-up and loop failures not met above.
TEST(RainEvents, OptimizeOutputAndFileFailures) {
    using testing::internal::CaptureStderr;
    using testing::internal::GetCapturedStderr;
    {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        var->optimize = 1;
        // Sets the path of the optimisation output file that start-up opens when optimize is set.
        forcing_set_optimize_file(var.get(), dir.file("optim.out"));
        ASSERT_TRUE(var->input->summary_fp.open(dir.file("summary.txt").c_str(), "w"));
        // Messages are copied to the summary file. The copy target is cleared before the file is
        // closed, so no later message writes to a closed file.
        errptr.out = &var->input->summary_fp;
        CaptureStderr();
        init_output(var.get());
        const std::string err = GetCapturedStderr();
        errptr.out = nullptr;
        var->input->summary_fp.close();
        const std::string line =
            "writing output for optimization to file " + dir.file("optim.out") + "\n";
        // The optimisation line goes both to stderr and to the summary file.
        EXPECT_EQ(err, line);
        EXPECT_NE(korve_test::read_file(dir.file("summary.txt")).find(line), std::string::npos);
        EXPECT_TRUE(var->forcing->optimize_fp);
        // Start-up also allocates the channel location arrays used for optimisation output.
        EXPECT_NE(var->chan->qp_loc, nullptr);
        EXPECT_NE(var->chan->vol_loc, nullptr);
        EXPECT_EQ(errptr.stop, 0);
    }
    {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        var->optimize = 1;
        // The folder does not exist, so the file cannot be opened and start-up stops.
        forcing_set_optimize_file(var.get(), dir.file("no such folder/optim.out"));
        CaptureStderr();
        init_output(var.get());
        EXPECT_EQ(GetCapturedStderr(), "Problem opening optimization output file named:" +
                                           dir.file("no such folder/optim.out") + " for writing\n");
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
    {
        korve_test::TempDir dir; // no exchange folder in the project folder
        std::string folder = dir.path();
        SetProjectFolder(folder);
        auto var = make_state(1, 1, 100.0);
        open_rain_file(var.get(), dir, two_events());
        // The chained assignment sets both TPX flags to 1.
        var->options->tpx = var->options->tpx_event_num_given = 1;
        const std::string out = init_output(var.get());
        EXPECT_NE(out.find("Unable to open file TPX_PRECIP.SUM for writing. Program terminated\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(errptr.code, ERR_STOP);
        ResetNamingSettings();
    }
    {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        // The header promises two periods but no record follows, so the loop read reaches the end
        // of the file. The last-date line shows zeros because no record was read.
        open_rain_file(var.get(), dir, "EVENT cut\nNRGAG 1\nNRPDS 2\nCOORD 0 0\n");
        var->forcing->num_precip_events = 1;
        // The chained assignment makes the event start and the clock equal, so the step reads at
        // once.
        var->input->event_start_julian[1] = var->now = 2450000.5;
        EXPECT_EQ(read_output(var.get()), std::string("reading precip data from file: ") +
                                            var->forcing_opts->precip_file +
                                            "\n\n last year 0 last month 0 last day 0 last hour "
                                            "0 last minute 0 \nUnexpected end of file in rain "
                                            "gauge data file.\nCheck the format of the data "
                                            "file.\nProgram terminated.\n");
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
}
