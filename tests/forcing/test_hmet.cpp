// The hourly weather reader in its four formats: scans, records, conversions, repairs, the
// gridded format's cells and means, bad input, and the long-term start-up that scans.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "forcing/rain_events.h"
#include "framework/calendar.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "soil/soil_state.h"
#include "rain_fixture.h"
#include "weather_fixture.h"
#include "run/scheduler.h"

using namespace rain_test;
using namespace weather_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The set-up's scan: read counter 1, then 2. Returns the reader's result; `out` its lines.
int scan(main_var_struct* var, std::string* out = nullptr) {
    var->forcing->hmet_read_count = 1;
    CaptureStdout();
    const int r = read_hmet(var);
    const std::string o = GetCapturedStdout();
    if (out) *out = o;
    var->forcing->hmet_read_count = 2;
    return r;
}

// One hourly record, as the hourly step reads it.
int next(main_var_struct* var, std::string* out = nullptr) {
    CaptureStdout();
    const int r = read_hmet(var);
    const std::string o = GetCapturedStdout();
    if (out) *out = o;
    var->forcing->hmet_read_count += 1;
    return r;
}

struct weather {
    double direct, diffuse, cloud, temper, rh, pres, vel;
};

void expect_weather(const main_var_struct* var, const weather& w, const std::string& what) {
    const auto& f = *var->forcing;
    EXPECT_DOUBLE_EQ(f.hmet_direct, w.direct) << what;
    EXPECT_DOUBLE_EQ(f.hmet_diffuse, w.diffuse) << what;
    EXPECT_DOUBLE_EQ(f.hmet_cloud_cover, w.cloud) << what;
    EXPECT_DOUBLE_EQ(f.hmet_temper, w.temper) << what;
    EXPECT_DOUBLE_EQ(f.hmet_rh, w.rh) << what;
    EXPECT_DOUBLE_EQ(f.hmet_pres, w.pres) << what;
    EXPECT_DOUBLE_EQ(f.hmet_vel, w.vel) << what;
}

void expect_date(const main_var_struct* var, int y, int m, int d, int h, const std::string& what) {
    const auto& f = *var->forcing;
    EXPECT_EQ(f.hmet_start_year, y) << what;
    EXPECT_EQ(f.hmet_start_month, m) << what;
    EXPECT_EQ(f.hmet_start_day, d) << what;
    EXPECT_EQ(f.hmet_start_hour, h) << what;
}

double celsius(double f) {
    return (f - 32) * 0.5555555555555556;
}
double qta_mbar(double inhg) {
    return 1013.25 * inhg / 29.92;
}

// A SAMSON data line with `text` written from column `from` on over what was there.
std::string samson_bad(int from, const std::string& text) {
    std::string line = samson_data(4, 3, 1, 5, 120, 80, 7, 21.5, 40, 980, 2.0);
    line.replace(from - 1, text.size(), text);
    return line;
}

// A Surface Airways temperature line with `text` written from column `from` on.
std::string airways_bad(int from, const std::string& text) {
    std::string line = airways("TMPD", 2004, 3, 10, std::vector<int>(24, 77));
    line.replace(from - 1, text.size(), text);
    return line;
}

} // namespace

// QTA values convert to SI-like units (cloud cover kept in tenths, diffuse radiation the
// global less the direct, none when the direct exceeds it), missing values take the hour slot
// or the last value, and a second run in the same process starts from empty slots again.
TEST(Hmet, QtaRecordsConvertAndRepair) {
    const std::string file = "2004 3 10 5 29.92 50 10 10 41 100.0 300.0\n"
                             "2004 3 10 6 29.92 50 10 10 50 100.0 300.0\n"
                             "\n"
                             "2004 3 11 6 999.0 999 999 999 999 99999.0 99999.0\n"
                             "2004 3 11 5 30.5 40 5 20 86 400.0 300.0\n";
    struct qta_case {
        weather w;
        int date[4];
        int repaired;
    };
    const std::vector<qta_case> cases = {
        {{100, 200, 10, celsius(41), 50, qta_mbar(29.92), 10 * 0.514444}, {2004, 3, 10, 5}, 0},
        {{100, 200, 10, celsius(50), 50, qta_mbar(29.92), 10 * 0.514444}, {2004, 3, 10, 6}, 0},
        {{100, 200, 10, celsius(50), 50, qta_mbar(29.92), 10 * 0.514444}, {2004, 3, 11, 6}, 7},
        {{400, 0, 5, celsius(86), 40, qta_mbar(30.5), 20 * 0.514444}, {2004, 3, 11, 5}, 7},
    };
    for (int run = 1; run <= 2; ++run) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_weather(var.get(), dir, file, QTA);
        std::string out;
        ASSERT_EQ(scan(var.get(), &out), 0);
        EXPECT_EQ(out, "End of hmet_QTA file encountered after 4 lines\n");
        EXPECT_EQ(var->forcing->hmet_record_count, 4);
        expect_date(var.get(), 2004, 3, 10, 5, "scan");
        EXPECT_EQ(var->forcing->hmet_end_day, 11);
        EXPECT_EQ(var->forcing->hmet_end_hour, 5);
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string what = "run " + std::to_string(run) + " record " + std::to_string(i);
            ASSERT_EQ(next(var.get()), 11) << what;
            expect_weather(var.get(), cases[i].w, what);
            const int* d = cases[i].date;
            expect_date(var.get(), d[0], d[1], d[2], d[3], what);
            EXPECT_EQ(var->forcing->hmet_repaired, cases[i].repaired) << what;
        }
        EXPECT_EQ(next(var.get()), -1);
        EXPECT_EQ(errptr.stop, 0);
        // The records move the current date; the data's first date stays the scan's.
        const auto& f = *var->forcing;
        EXPECT_EQ(std::vector<int>({f.hmet_first_year, f.hmet_first_month, f.hmet_first_day,
                                    f.hmet_first_hour}),
                  std::vector<int>({2004, 3, 10, 5}));
    }
}

// QTA humidity, sky cover, wind and temperature written with decimals are the numbers they
// are, and the radiation after them stays in its own fields.
TEST(Hmet, QtaDecimalsInWholeNumberFields) {
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 100.0);
    open_weather(var.get(), dir,
                 "2004 3 10 5 29.92 45.5 2.5 6.5 58.1 173.7 248.2\n"
                 "2004 3 10 6 29.92 45.0 3.0 6.0 80.0 400.0 500.0\n",
                 QTA);
    ASSERT_EQ(scan(var.get()), 0);
    ASSERT_EQ(next(var.get()), 11);
    expect_weather(var.get(),
                   {173.7, 248.2 - 173.7, 2.5, celsius(58.1), 45.5, qta_mbar(29.92), 6.5 * 0.514444},
                   "decimals");
    ASSERT_EQ(next(var.get()), 11);
    expect_weather(var.get(), {400, 100, 3, celsius(80), 45, qta_mbar(29.92), 6 * 0.514444},
                   "whole numbers written with a decimal");
}

// Bad weather files stop the run with a message naming the file and the line.
TEST(Hmet, BadFilesStopNamingFileAndLine) {
    const std::string qta_ok = "2004 3 10 5 29.92 50 10 10 50 100.0 300.0\n";
    const std::string qta_format =
        "Make sure your file is in the correct format, including making sure\nall input data are "
        "listed as floats or ints as specified in the following\nformat table:\n Format:\n1   2 "
        "  3   4    5     6           7        8         9    10        11  \nYr  Mo  Day Hr  "
        "Press. RelHumidity SkyCover WindSpeed Temp DirectRad GlobalRad\nint int int int float  "
        "int         int      int       int  float     float\n\n";
    auto bad_date = [](int line, const std::string& date) {
        return ", line " + std::to_string(line) + ": " + date + " is not a date and hour";
    };
    struct bad_case {
        format f;
        std::string text;
        int result;
        std::string message; // found in the output, which also names the file
    };
    const std::vector<bad_case> cases = {
        {
            QTA,
            qta_ok + "2004 3 10 6 29.92 50 10 10 50 100.0\n",
            -1,
            "Error: Problem encountered in hmet_QTA file, line 2, near parameter 11\n\n" +
                qta_format,
        },
        {QTA, qta_ok + "2004 3 10 25 29.92 50 10 10 50 100.0 300.0\n", -1,
         bad_date(2, "2004 3 10 hour 25")},
        {
            QTA,
            "2004 3 10 -1 29.92 50 10 10 50 100.0 300.0\n",
            -1,
            bad_date(1, "2004 3 10 hour -1"),
        },
        {QTA, "2004 13 10 1 29.92 50 10 10 50 100.0 300.0\n", -1, bad_date(1, "2004 13 10 hour 1")},
        {QTA, "\n", -1, " holds no weather records.\n"},
        // Every field is checked whole: an infinite pressure, a temperature too large for its
        // field, letters in a number.
        {QTA, "2004 3 10 5 inf 50 10 10 50 100.0 300.0\n", -1,
         "hmet_QTA file, line 1, near parameter 5\n"},
        {QTA, "2004 3 10 5 29.92 50 10 10 1e999 100.0 300.0\n", -1,
         "hmet_QTA file, line 1, near parameter 9\n"},
        {QTA, "2004 3 10 5 29.92 5O 10 10 50 100.0 300.0\n", -1,
         "hmet_QTA file, line 1, near parameter 6\n"},
        {QTA, "2004 3 10 5 29.92 50 10 10 50 100.0 nan\n", -1,
         "hmet_QTA file, line 1, near parameter 11\n"},
        // A line is its eleven words: one more or a date with a fraction stops at that word.
        {QTA, "2004 3 10 5 29.92 50 10 10 58 .1 100.0 300.0\n", -1,
         "hmet_QTA file, line 1, near parameter 12\n"},
        {QTA, "2004 3 10.5 5 29.92 50 10 10 58 100.0 300.0\n", -1,
         "hmet_QTA file, line 1, near parameter 3\n"},
        // Fixed columns are read whole: letters, a blank field, a number beyond a double and
        // a value written a column off stop naming the columns.
        {SAMSON, samson_head() + samson_bad(72, "12ab"), -1,
         ", line 3: columns 72-75, \"12ab\", are not a whole number\n"},
        {SAMSON, samson_head() + samson_bad(34, "    "), -1,
         ", line 3: columns 34-37, \"    \", are not a whole number\n"},
        {SAMSON, samson_head() + samson_bad(80, "1e999 "), -1,
         ", line 3: columns 80-85, \"1e999 \", are not a finite number\n"},
        {SAMSON, samson_head() + samson_bad(56, "  21.5"), -1,
         ", line 3: the number in columns 56-60 runs on into column 61"},
        {SAMSON, samson_head() + samson_bad(67, "40  "), -1,
         ", line 3: the number in columns 68-70 runs on into column 67"},
        {AIRWAYS, airways_bad(36, "000A7"), 1,
         ", line 1: columns 36-40, \"000A7\", are not a whole number\n"},
        {AIRWAYS, airways_bad(36, " 00077"), 1,
         ", line 1: the number in columns 36-40 runs on into column 41"},
        {SAMSON, samson_head(), -1, " holds no weather records.\n"},
        {AIRWAYS, "", 1, " holds no weather records.\n"},
        {SAMSON, samson_head() + samson_data(4, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0), -1,
         bad_date(3, "1904 3 1 hour 0")},
        {SAMSON, samson_head() + samson_data(4, 3, 1, 25, 0, 0, 0, 0, 0, 0, 0), -1,
         bad_date(3, "1904 3 1 hour 25")},
        {AIRWAYS, airways_day(10) + airways("TMPD", 2004, 3, 11, std::vector<int>(25, 1)), 1,
         ", line 8: 25 values on one line; a line holds at most 24.\n"},
        {AIRWAYS, std::string(800, 'x') + "\n", 1,
         "Line too long in hmet_NCDC input file.  Program exiting\n"},
        {
            ASCII,
            "w2008050100\nw20080501\n",
            -1,
            "Error: Problem encountered in hmet_ASCII file, line 2 \n\nMake sure your file is in "
            "the "
            "correct format, including making sure\nthe dates are in integers and in the following "
            "format:\n Format:\nyyyymmddhh\n2008050100int\n\n",
        },
        {ASCII, "w" + std::string(210, '1') + "\n", -1,
         ", line 1: a name of more than 207 characters.\n"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_weather(var.get(), dir, cases[i].text, cases[i].f);
        std::string out;
        EXPECT_EQ(scan(var.get(), &out), cases[i].result) << i;
        EXPECT_NE(out.find(cases[i].message), std::string::npos) << i << "\n" << out;
        EXPECT_NE(out.find(var->forcing->hmet_file), std::string::npos) << i << "\n" << out;
        EXPECT_EQ(errptr.code, ERR_STOP) << i;
        EXPECT_EQ(errptr.stop, 1) << i;
    }
}

// SAMSON: the station from the header, values as read, hour 24 rolled into the next day by the
// leap rule of years divisible by 4, and a wind of 99.0 missing while 98.9 is used.
TEST(Hmet, SamsonRecords) {
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 100.0);
    open_weather(var.get(), dir,
                 samson_head() + samson_data(4, 2, 28, 24, 120, 80, 7, 21.5, 40, 980, 98.9) +
                     samson_data(3, 2, 28, 24, 9999, 9999, 99, 999.9, 999, 9999, 99.0),
                 SAMSON);
    ASSERT_EQ(scan(var.get()), 0);
    const auto& f = *var->forcing;
    EXPECT_STREQ(f.hmet_station_name, "PHOENIX               ");
    EXPECT_DOUBLE_EQ(f.hmet_station_lat, 33 + 26 / 60.0);
    EXPECT_DOUBLE_EQ(f.hmet_station_lon, 112 + 1 / 60.0);
    EXPECT_EQ(f.hmet_record_count, 2);
    expect_date(var.get(), 1904, 2, 29, 0, "scan start");
    EXPECT_EQ(f.hmet_end_year, 1903);
    EXPECT_EQ(f.hmet_end_month, 3);
    EXPECT_EQ(f.hmet_end_day, 1);

    ASSERT_EQ(next(var.get()), 1);
    expect_weather(var.get(), {120, 80, 7, 21.5, 40, 980, 98.9}, "first");
    expect_date(var.get(), 1904, 2, 29, 0, "first");
    EXPECT_EQ(f.hmet_repaired, 0);
    // Every value of the second hour is missing: the hour-24 slot of the first line fills it.
    ASSERT_EQ(next(var.get()), 1);
    expect_weather(var.get(), {120, 80, 7, 21.5, 40, 980, 98.9}, "second");
    expect_date(var.get(), 1903, 3, 1, 0, "second");
    EXPECT_EQ(f.hmet_repaired, 7);
    EXPECT_EQ(next(var.get()), -1);
}

// Surface Airways: the element counts, 24 hours a day with their dates, the split of sky cover
// and wind, missing sky covers, and the end of the data after the last day.
TEST(Hmet, SurfaceAirwaysDays) {
    std::vector<int> sky1(24, 505), sky2(24, 505);
    sky1[0] = 1008;  // total 10, opaque 8
    sky2[1] = 99950; // missing: the total takes the last, the opaque slot keeps day 10's 5
    // Missing at hour 4 of the first day, which has no day before: the last opaque cover read
    // (hour 3's 7); on the second day the same hour of the day before, not hour 3's 2.
    sky1[3] = 1007;
    sky1[4] = 99950;
    sky2[3] = 1002;
    sky2[4] = 99950;
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 100.0);
    open_weather(var.get(), dir, airways_day(10, "", sky1) + airways_day(11, "", sky2), AIRWAYS);
    std::string out;
    ASSERT_EQ(scan(var.get(), &out), 0);
    EXPECT_EQ(out, "End of hmet_NCDC file encountered after 14 lines\n"
                   "DRAD GRAD PRES RHUM TMPD TSKC WIND\n 2  2  2  2  2  2  2\n");
    const auto& f = *var->forcing;
    EXPECT_EQ(f.hmet_record_count, 48);
    EXPECT_EQ(f.hmet_end_day, 11);
    // Pressure in thousandths of an inch of mercury: 29920 is 1013.25 mbar.
    const weather usual = {100, 200, 5, 25, 60, 1013.25, 10 * 0.514444};
    for (int day = 10; day <= 11; ++day)
        for (int h = 0; h < 24; ++h) {
            const std::string what = std::to_string(day) + " " + std::to_string(h);
            ASSERT_EQ(next(var.get()), 0) << what;
            expect_date(var.get(), 2004, 3, day, h, what);
            weather w = usual;
            if (day == 10 && h == 0) w.cloud = 8;
            if (h == 4 || (day == 10 && h == 3)) w.cloud = 7;
            if (day == 11 && h == 3) w.cloud = 2;
            expect_weather(var.get(), w, what);
        }
    EXPECT_EQ(f.hmet_repaired, 3);
    EXPECT_EQ(next(var.get()), -1);
    EXPECT_EQ(errptr.stop, 0);
}

// Surface Airways radiation: with both lines of a day the global value is split into the beam
// and the diffuse rest (none when the beam exceeds it); the global alone is all diffuse; the
// direct alone is the beam with no diffuse.
TEST(Hmet, SurfaceAirwaysRadiation) {
    struct radiation_case {
        std::string name, day;
        double direct, diffuse;
    };
    const std::vector<radiation_case> cases = {
        {"both", airways_day(10), 100, 200},
        {"direct alone", airways_day(10, "GRAD"), 100, 0},
        {"global alone", airways_day(10, "DRAD"), 0, 300},
        {"direct above global",
         airways_day(10, "DRAD") + airways("DRAD", 2004, 3, 10, std::vector<int>(24, 4000)), 400,
         0},
    };
    for (const auto& c : cases) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_weather(var.get(), dir, c.day, AIRWAYS);
        ASSERT_EQ(scan(var.get()), 0) << c.name;
        ASSERT_EQ(next(var.get()), 0) << c.name;
        EXPECT_DOUBLE_EQ(var->forcing->hmet_direct, c.direct) << c.name;
        EXPECT_DOUBLE_EQ(var->forcing->hmet_diffuse, c.diffuse) << c.name;
    }
}

// A value the air cannot hold, or a missing value that no earlier hour can replace, stops the
// run naming the file (for a grid, the grid and the value's row and column), the date and hour
// and the value as read with its value in the unit of the check.
TEST(Hmet, ValuesTheAirCannotHoldStop) {
    auto qta_line = [](const std::string& pres, const std::string& rh, const std::string& sky,
                       const std::string& wind, const std::string& temp,
                       const std::string& direct, const std::string& global) {
        return "2004 3 10 5 " + pres + " " + rh + " " + sky + " " + wind + " " + temp + " " +
               direct + " " + global + "\n";
    };
    auto samson = [](int direct, int diffuse, int sky, double temp, int rh, int pres,
                     double wind) {
        return samson_head() + samson_data(4, 3, 1, 5, direct, diffuse, sky, temp, rh, pres, wind);
    };
    // A day of Surface Airways lines with value `hour` + 1 of `code` replaced by `v`.
    auto airways_with = [](const std::string& code, int hour, int v) {
        const std::map<std::string, int> usual = {{"DRAD", 1000}, {"GRAD", 3000},
                                                  {"PRES", 29920}, {"RHUM", 60},
                                                  {"TMPD", 77},    {"TSKC", 505},
                                                  {"WIND", 18010}};
        std::vector<int> values(24, usual.at(code));
        values[hour] = v;
        return airways_day(10, code) + airways(code, 2004, 3, 10, values);
    };
    const std::string at5 = ", 2004 3 10 hour 5: the ";
    const std::string samson_at = ", 1904 3 1 hour 5: the ";
    const std::string missing = " is missing and no earlier hour gives a value to take in its "
                                "place\n";
    struct bad_value {
        format f;
        std::string text, message;
    };
    const std::vector<bad_value> cases = {
        {QTA, qta_line("35.0", "50", "5", "10", "50", "100.0", "300.0"),
         at5 + "pressure 35 (1185.29 mbar) is outside 300..1100 mbar\n"},
        {QTA, qta_line("29.92", "101", "5", "10", "50", "100.0", "300.0"),
         at5 + "relative humidity 101 (101 percent) is outside 0..100 percent\n"},
        {QTA, qta_line("29.92", "50", "11", "10", "50", "100.0", "300.0"),
         at5 + "cloud cover 11 (11 tenths) is outside 0..10 tenths\n"},
        {QTA, qta_line("29.92", "50", "5", "-1", "50", "100.0", "300.0"),
         at5 + "wind speed -1 (-0.514444 m/s) is outside 0..infinity m/s\n"},
        {QTA, qta_line("29.92", "50", "5", "10", "50", "-5.0", "300.0"),
         at5 + "direct radiation -5 (-5 W/m2) is outside 0..infinity W/m2\n"},
        {QTA, qta_line("29.92", "50", "5", "10", "50", "100.0", "-0.5"),
         at5 + "global radiation -0.5 (-0.5 W/m2) is outside 0..infinity W/m2\n"},
        {QTA, qta_line("29.92", "50", "5", "10", "150", "100.0", "300.0"),
         at5 + "air temperature 150 (65.5556 deg C) is outside -90..60 deg C\n"},
        {QTA, qta_line("29.92", "50", "5", "10", "999", "100.0", "300.0"),
         at5 + "air temperature" + missing},
        {SAMSON, samson(0, 0, 5, 10.0, 50, 1200, 2.0),
         samson_at + "pressure 1200 (1200 mbar) is outside 300..1100 mbar\n"},
        {SAMSON, samson(0, -3, 5, 10.0, 50, 1000, 2.0),
         samson_at + "diffuse radiation -3 (-3 W/m2) is outside 0..infinity W/m2\n"},
        {SAMSON, samson(0, 0, 5, -95.0, 50, 1000, 2.0),
         samson_at + "air temperature -95 (-95 deg C) is outside -90..60 deg C\n"},
        {SAMSON, samson(0, 0, 5, 10.0, 50, 1000, -2.0),
         samson_at + "wind speed -2 (-2 m/s) is outside 0..infinity m/s\n"},
        {SAMSON, samson(0, 0, 5, 10.0, 999, 1000, 2.0), samson_at + "relative humidity" + missing},
        {AIRWAYS, airways_with("PRES", 3, 35000),
         ", 2004 3 10 hour 3: the pressure 35000 (1185.29 mbar) is outside 300..1100 mbar\n"},
        {AIRWAYS, airways_with("TSKC", 0, 99899),
         ", 2004 3 10 hour 0: the cloud cover 99 (99 tenths) is outside 0..10 tenths\n"},
        {AIRWAYS, airways_with("DRAD", 2, -10),
         ", 2004 3 10 hour 2: the direct radiation -1 (-1 W/m2) is outside 0..infinity W/m2\n"},
        {AIRWAYS, airways_with("RHUM", 4, 101),
         ", 2004 3 10 hour 4: the relative humidity 101 (101 percent) is outside 0..100 "
         "percent\n"},
        {AIRWAYS, airways_with("TMPD", 1, 99999),
         ", 2004 3 10 hour 1: the air temperature" + missing},
        {AIRWAYS, airways_with("TSKC", 0, 99950), ", 2004 3 10 hour 0: the cloud cover" + missing},
        {AIRWAYS, airways_with("WIND", 0, 18999), ", 2004 3 10 hour 0: the wind speed" + missing},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_weather(var.get(), dir, cases[i].text, cases[i].f);
        ASSERT_EQ(scan(var.get()), 0) << i;
        std::string out, all;
        int got = 0;
        for (int k = 0; k < 30 && !errptr.stop && got != -1; ++k) {
            got = next(var.get(), &out);
            all += out;
        }
        EXPECT_EQ(got, -1) << i;
        EXPECT_EQ(errptr.stop, 1) << i;
        const std::string want =
            "Error: hourly weather file " + std::string(var->forcing->hmet_file) + cases[i].message;
        EXPECT_NE(all.find(want), std::string::npos) << i << "\n" << all << "\n" << want;
    }

    // Grids: a value beyond the range, a NODATA value and a grid missing on the first hour.
    struct bad_grid {
        std::string suffix;
        std::vector<double> values; // empty: the grid is not written
        std::string message;
    };
    const std::vector<bad_grid> grids = {
        {"_Clod.asc", {5, 12}, "_Clod.asc, row 1, column 2, 2008 5 1 hour 0: the cloud cover 12 "
                               "(12 tenths) is outside 0..10 tenths\n"},
        {"_WndS.asc", {-1, 2}, "_WndS.asc, row 1, column 1, 2008 5 1 hour 0: the wind speed -1 "
                               "(-1 m/s) is outside 0..infinity m/s\n"},
        {"_Pres.asc", {29.92, 2}, "_Pres.asc, row 1, column 2, 2008 5 1 hour 0: the pressure 2 "
                                  "(67.7306 mbar) is outside 300..1100 mbar\n"},
        {"_Temp.asc", {50, -9999}, "_Temp.asc, row 1, column 2, 2008 5 1 hour 0: the air "
                                   "temperature" + missing},
        {"_RlHm.asc", {}, "_RlHm.asc cannot be opened, and no earlier hour gives the relative "
                          "humidity to take in its place\n"},
    };
    for (const auto& g : grids) {
        korve_test::TempDir dir;
        auto var = make_state(1, 2, 100.0, {}, 0.0, 100.0);
        const std::string stem = dir.file("w2008050100");
        const std::vector<std::pair<std::string, std::vector<double>>> usual = {
            {"_Clod.asc", {5, 5}},      {"_Pres.asc", {29.92, 29.92}}, {"_RlHm.asc", {50, 50}},
            {"_Temp.asc", {50, 50}},    {"_Drad.asc", {100, 100}},     {"_Grad.asc", {300, 300}},
            {"_WndS.asc", {2, 2}}};
        for (const auto& u : usual) {
            if (u.first != g.suffix)
                korve_test::write_file(stem + u.first, grid_text(2, 1, 0, 0, 100, -9999, u.second));
            else if (!g.values.empty())
                korve_test::write_file(stem + u.first, grid_text(2, 1, 0, 0, 100, -9999, g.values));
        }
        open_weather(var.get(), dir, stem + "\n", ASCII);
        ASSERT_EQ(scan(var.get()), 0) << g.message;
        std::string out;
        EXPECT_EQ(next(var.get(), &out), -1) << g.message;
        EXPECT_EQ(errptr.stop, 1) << g.message;
        const std::string want = "Error: weather grid " + stem + g.message;
        EXPECT_NE(out.find(want), std::string::npos) << out << "\n" << want;
    }
}

// A day whose humidity, sky cover or wind line is missing stops the scan with that case's lines.
TEST(Hmet, SurfaceAirwaysCountMismatchStops) {
    const std::string head =
        "There is an error in the Surface Airways hydrometeorology\ndata file.  ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"RHUM", head + "There appears to be a different number of \ndays of rel. humidity data "
                        "than temperature data.  Rel. hum.\ndata is required for each day.  "
                        "Examine the file and supply\nthe missing data.  Program terminating\n\n"},
        {"TSKC", head + "There appear to be a different number of days\nof cloud cover data than "
                        "temperature data.  Clouds data is\nrequired for each day.  Examine the "
                        "file and supply the \nmissing data.  Program terminating\n\n"},
        {"WIND", head + "There appear to be different number of days of wind data than "
                        "temperature data.  Wind speed data is\nrequired for each day.  Examine "
                        "the file and supply the \nmissing data.  Program terminating\n\n"},
    };
    for (const auto& c : cases) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        open_weather(var.get(), dir, airways_day(10) + airways_day(11, c.first), AIRWAYS);
        std::string out;
        EXPECT_EQ(scan(var.get(), &out), 1) << c.first;
        EXPECT_NE(out.find("DRAD GRAD PRES RHUM TMPD TSKC WIND\n"), std::string::npos);
        EXPECT_NE(out.find(c.second), std::string::npos) << c.first << "\n" << out;
        EXPECT_EQ(errptr.code, ERR_STOP) << c.first;
    }
}

// Grid mapping: cell centres to grid columns and rows, a centre on a boundary going east
// (or south), positions outside the grid held at its edges.
TEST(Hmet, GridMapping) {
    struct map_case {
        int col;
        double west, gridsize, xll, cellsize;
        int ncols, xi;
    };
    const std::vector<map_case> xs = {
        {1, 0, 100, 0, 100, 4, 0},  {2, 0, 100, 0, 100, 4, 1},   {1, 0, 100, 50, 100, 4, 0},
        {2, 0, 100, 50, 100, 4, 1}, {1, 0, 100, 500, 100, 4, 0}, {9, 0, 100, 0, 100, 4, 3},
        {3, 0, 50, 0, 25, 10, 5},
    };
    for (const auto& c : xs)
        EXPECT_EQ(X_from_I(1, c.col, c.west, c.gridsize, 0, 0, c.xll, c.cellsize, c.ncols), c.xi)
            << c.col << " " << c.xll;
    // North 200, rows of 100 m: row 1's centre is y = 150; a grid of 2 rows from y = 0.
    EXPECT_EQ(Y_from_J(1, 1, 200, 100, 0, 0, 0, 100, 2), 0);
    EXPECT_EQ(Y_from_J(2, 1, 200, 100, 0, 0, 0, 100, 2), 1);
    EXPECT_EQ(Y_from_J(2, 1, 200, 100, 0, 0, -50, 100, 2), 1); // y = 50 on a boundary: south
    EXPECT_EQ(Y_from_J(9, 1, 200, 100, 0, 0, 0, 100, 2), 1);
    EXPECT_EQ(Y_from_J(1, 1, 900, 100, 0, 0, 0, 100, 2), 0);
}

// Gridded hours: per-cell values converted, basin means, a NODATA cell and a grid that cannot
// be opened keeping the previous hour's values, wind 3.0 without its grid, the stem's date.
TEST(Hmet, AsciiHours) {
    korve_test::TempDir dir;
    // 2 x 2 cells of 100 m from (0, 200); the cell at row 2, column 1 is outside.
    auto var = make_state(2, 2, 100.0, {1, 1, 0, 1}, 0.0, 200.0);
    const std::string h1 = dir.file("w2008050100"), h2 = dir.file("w2008050101");
    auto grid = [](const std::vector<double>& v, double nodata = -9999) {
        return grid_text(2, 2, 0, 0, 100, nodata, v);
    };
    const std::vector<std::pair<std::string, std::vector<double>>> hour1 = {
        {"_Clod.asc", {10, 5, 0, 0}},      {"_Pres.asc", {29.92, 29.0, 0, 28.0}},
        {"_RlHm.asc", {50, 60, 0, 70}},    {"_Temp.asc", {32, 50, 0, 68}},
        {"_Drad.asc", {100, 200, 0, 300}}, {"_Grad.asc", {150, 250, 0, 400}},
        {"_WndS.asc", {1, 2, 0, 3}},
    };
    for (const auto& g : hour1)
        korve_test::write_file(h1 + g.first, grid(g.second));
    // Hour 2: the cloud and wind grids are missing, one temperature is NODATA, one pressure
    // is below -998000, and the humidity grid says NODATA is 55.
    korve_test::write_file(h2 + "_Pres.asc", grid({30, -999000, 0, 30}));
    korve_test::write_file(h2 + "_RlHm.asc", grid({55, 65, 0, 75}, 55));
    korve_test::write_file(h2 + "_Temp.asc", grid({41, -9999, 0, 86}));
    korve_test::write_file(h2 + "_Drad.asc", grid({0, 0, 0, 0}));
    korve_test::write_file(h2 + "_Grad.asc", grid({0, 0, 0, 0}));
    open_weather(var.get(), dir, h1 + "\n" + h2 + "\n", ASCII);
    std::string out;
    ASSERT_EQ(scan(var.get(), &out), 0);
    EXPECT_EQ(out, "End of hmet_ASCII file encountered after 2 lines\n");
    EXPECT_EQ(var->forcing->hmet_record_count, 2);
    expect_date(var.get(), 2008, 5, 1, 0, "scan");
    EXPECT_EQ(var->forcing->hmet_end_hour, 1);

    ASSERT_EQ(next(var.get(), &out), 1);
    EXPECT_EQ(out, "Filling Cloud Array\nERROR!!! CANNOT OPEN Precip FILE\nFilling Pressure Array\n"
                   "Filling Relative Humidity Array\nFilling Temperature Array\n"
                   "Filling Direct Radiation Array\nFilling Global Radiation Array\n"
                   "Filling Wind Speed Array\n");
    expect_date(var.get(), 2008, 5, 1, 0, "hour 1");
    const auto& f = *var->forcing;
    struct cell_case {
        double direct, diffuse, cloud, temper, rh, pres, vel;
    };
    auto expect_cells = [&f](const std::vector<cell_case>& cells, const std::string& what) {
        for (int c = 1; c <= 3; ++c) {
            const cell_case& e = cells[c - 1];
            EXPECT_DOUBLE_EQ(f.direct_gridded[c], e.direct) << what << c;
            EXPECT_DOUBLE_EQ(f.diffuse_gridded[c], e.diffuse) << what << c;
            EXPECT_DOUBLE_EQ(f.cloud_cover_gridded[c], e.cloud) << what << c;
            EXPECT_DOUBLE_EQ(f.temper_gridded[c], e.temper) << what << c;
            EXPECT_DOUBLE_EQ(f.rh_gridded[c], e.rh) << what << c;
            EXPECT_DOUBLE_EQ(f.pres_gridded[c], e.pres) << what << c;
            EXPECT_DOUBLE_EQ(f.vel_gridded[c], e.vel) << what << c;
        }
        weather mean = {};
        for (const auto& e : cells) {
            mean.direct += e.direct / 3;
            mean.diffuse += e.diffuse / 3;
            mean.cloud += e.cloud / 3;
            mean.temper += e.temper / 3;
            mean.rh += e.rh / 3;
            mean.pres += e.pres / 3;
            mean.vel += e.vel / 3;
        }
        EXPECT_NEAR(f.hmet_direct, mean.direct, 1e-9) << what;
        EXPECT_NEAR(f.hmet_diffuse, mean.diffuse, 1e-9) << what;
        EXPECT_NEAR(f.hmet_cloud_cover, mean.cloud, 1e-9) << what;
        EXPECT_NEAR(f.hmet_temper, mean.temper, 1e-9) << what;
        EXPECT_NEAR(f.hmet_rh, mean.rh, 1e-9) << what;
        EXPECT_NEAR(f.hmet_pres, mean.pres, 1e-9) << what;
        EXPECT_NEAR(f.hmet_vel, mean.vel, 1e-9) << what;
    };
    expect_cells({{100, 50, 10, 0, 50, qta_mbar(29.92), 1},
                  {200, 50, 5, 10, 60, qta_mbar(29.0), 2},
                  {300, 100, 0, 20, 70, qta_mbar(28.0), 3}},
                 "hour 1 cell ");
    EXPECT_EQ(f.hmet_repaired, 0);

    ASSERT_EQ(next(var.get(), &out), 1);
    EXPECT_EQ(out, "") << "the grids are reported on the first hour only";
    expect_date(var.get(), 2008, 5, 1, 1, "hour 2");
    expect_cells({{0, 0, 10, 5, 50, qta_mbar(30), 3},
                  {0, 0, 5, 10, 65, qta_mbar(29.0), 3},
                  {0, 0, 0, 30, 75, qta_mbar(30), 3}},
                 "hour 2 cell ");
    EXPECT_EQ(f.hmet_repaired, 3 + 1 + 1 + 1); // three cloud cells, temperature, pressure, humidity
    EXPECT_EQ(next(var.get()), -1);
    EXPECT_EQ(errptr.stop, 0);
}

// A grid holding fewer values than its header states, or with a header that cannot be read
// or gives no cells, stops naming the grid; a relative stem's grids are found under the project
// folder.
TEST(Hmet, AsciiBadGridStops) {
    const std::string head = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {head + "NODATA_value -9999\n1 2\n3\n",
         " holds fewer values than the 2 columns and 2 rows of its header.\n"},
        {"ncols 2\nnrows\n", " cannot be read, or its size or cell size is out of range.\n"},
        {head + "NODATA_value -9999\n1 2\n3 1e999\n",
         ", line 8: the weather grid value \"1e999\" is not a finite number\n"},
        {"ncols 2x\n", ", line 1: the weather grid header value \"2x\" is not a number\n"},
        {"ncols 0\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n",
         " cannot be read, or its size or cell size is out of range.\n"},
    };
    for (const auto& c : cases) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0, {}, 0.0, 100.0);
        korve_test::write_file(dir.file("w2008050100_Clod.asc"), c.first);
        std::string folder = dir.path();
        SetProjectFolder(folder);
        open_weather(var.get(), dir, "w2008050100\n", ASCII);
        ASSERT_EQ(scan(var.get()), 0);
        std::string out;
        EXPECT_EQ(next(var.get(), &out), -1);
        ResetNamingSettings();
        EXPECT_NE(out.find("w2008050100_Clod.asc" + c.second), std::string::npos) << out;
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
}

// The long-term start-up scans the weather file through the reader: dates, count and an
// hour-24 last line rolled into the next day; a rain event a month before the weather stops,
// a day before warns and goes on.
TEST(Hmet, LongTermStartUpScansTheWeather) {
    struct startup_case {
        int rain_month, rain_day;
        bool stops;
        std::string message;
    };
    const std::vector<startup_case> cases = {
        {1, 28, true, "Error: KORVE failed on date check for precip event 1\n"},
        {2, 27, false,
         "\nRaingage data starts on day 27 of month 2 in year 2004\nwhile the hmet data begins on "
         "day 28 of month 2 in year 2004\nCheck your dates.\n"},
    };
    for (const auto& c : cases) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 100.0);
        var->long_term = 1;
        var->quiet = 1;
        const std::string date =
            "2004 " + std::to_string(c.rain_month) + " " + std::to_string(c.rain_day);
        open_rain_file(var.get(), dir,
                       event_text("e", "1", {"50 -50"},
                                  {"GAGES " + date + " 10 0 0", "GAGES " + date + " 10 30 5"}));
        open_weather(var.get(), dir,
                     "2004 2 28 23 29.92 50 10 10 50 100.0 300.0\n"
                     "2004 2 28 24 29.92 50 10 10 50 100.0 300.0\n",
                     QTA);
        CaptureStdout();
        main_precip_hmet_init(var.get());
        std::string out = GetCapturedStdout();
        ASSERT_EQ(errptr.stop, 0) << out;
        const auto& f = *var->forcing;
        EXPECT_EQ(f.hmet_record_count, 2);
        expect_date(var.get(), 2004, 2, 28, 23, "start");
        EXPECT_EQ(f.hmet_end_year, 2004);
        EXPECT_EQ(f.hmet_end_month, 2);
        EXPECT_EQ(f.hmet_end_day, 29);
        EXPECT_EQ(f.hmet_end_hour, 0);
        EXPECT_EQ(f.hmet_read_count, 2);
        EXPECT_EQ(var->start_yyyymmdd, 20040228);
        EXPECT_EQ(var->start_hhmm, 2300);

        var->now = var->input->event_start_julian[1];
        CaptureStdout();
        sched_after_step(var.get(), mainloop_read_rainfall(var.get()));
        out = GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(errptr.stop, c.stops ? 1 : 0) << out;
    }
}
