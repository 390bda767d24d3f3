/*
 * Tests the calendar's Julian-date routines: greg_2_jul against known instants, calc_date at
 * instants near a minute boundary, a round trip over every day from 1600 to 2500 against a
 * separate day count, dayofweek, and the shared date record and month-length table. to_civil
 * gathers calc_date's out-parameters into a Civil record, and show prints one in failure messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "framework/calendar.h"

namespace {

struct Civil {
    int year, month, day, hour, minute;
    double second;
};

std::string show(const Civil& c) {
    std::ostringstream s;
    s << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
      << c.second;
    return s.str();
}

Civil to_civil(double jd) {
    // Value-initialised, so every field starts at 0 before calc_date fills it.
    Civil c{};
    calc_date(jd, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
    return c;
}

TEST(Calendar, JulianDatesOfKnownInstants) {
    struct Case {
        Civil when;
        double jd;
    };
    const std::vector<Case> cases = {
        {{2000, 1, 1, 12, 0, 0.0}, 2451545.0}, // the J2000 epoch
        {{2000, 1, 1, 0, 0, 0.0}, 2451544.5},
        {{2000, 3, 1, 0, 0, 0.0}, 2451604.5},   // after a century leap day
        {{1858, 11, 17, 0, 0, 0.0}, 2400000.5}, // origin of the modified Julian date
        {{1970, 1, 1, 0, 0, 0.0}, 2440587.5},   // the Unix epoch
        {{1970, 1, 1, 18, 0, 0.0}, 2440588.25},
        {{1900, 3, 1, 0, 0, 0.0}, 2415079.5}, // 1900 has no 29 February
        {{2100, 3, 1, 0, 0, 0.0}, 2488128.5},
        {{1600, 1, 1, 0, 0, 0.0}, 2305447.5},
    };
    for (const Case& c : cases) {
        const Civil& w = c.when;
        EXPECT_DOUBLE_EQ(greg_2_jul(w.year, w.month, w.day, w.hour, w.minute, w.second), c.jd)
            << show(w);
    }
}

TEST(Calendar, DatesOfJulianTimes) {
    Civil c = to_civil(2451544.5);
    EXPECT_EQ(c.year, 2000);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 0);
    EXPECT_EQ(c.minute, 0);
    // At an exact midnight calc_date reports 0.01 s, not 0. The round trip below allows for the
    // same offset.
    EXPECT_NEAR(c.second, 0.01, 1e-4);

    const double half_past_ten = greg_2_jul(2000, 1, 1, 10, 30, 0.0);
    const double second = 1.0 / 86400.0;

    // 0.005 s before 10:30 plus the 0.01 s offset gives +0.005 s, so the minute stays at 30.
    c = to_civil(half_past_ten - 0.005 * second); // read as the boundary itself
    EXPECT_EQ(c.hour, 10);
    EXPECT_EQ(c.minute, 30);
    EXPECT_NEAR(c.second, 0.005, 1e-4);

    // -0.02 s plus the 0.01 s offset is -0.01 s, which falls back into minute 29 as 59.99 s.
    c = to_civil(half_past_ten - 0.02 * second);
    EXPECT_EQ(c.hour, 10);
    EXPECT_EQ(c.minute, 29);
    EXPECT_NEAR(c.second, 59.99, 1e-4);
    // Truncating 59.99 gives 59, so a reader of whole seconds never sees 60.
    EXPECT_EQ(static_cast<int>(c.second), 59);
}

// Walks every day from 1600 to 2500 with its own calendar rules and checks both conversions
// against a day count from the Unix epoch at several times of day.
TEST(Calendar, RoundTripOverNineCenturies) {
    // Gregorian rule: 1900 and 2100 are not leap years, 1600 and 2000 are.
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    const int lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Days from 1600-01-01 to 1970-01-01.
    long days_to_epoch = 0;
    // 370 years, of which 90 are leap years, give 135140 days.
    for (int y = 1600; y < 1970; ++y)
        days_to_epoch += leap(y) ? 366 : 365;

    int failures = 0;
    long day_index = 0;
    int previous_weekday = -1;
    for (int y = 1600; y <= 2500; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int month_days = lengths[m] + (m == 2 && leap(y) ? 1 : 0);
            for (int d = 1; d <= month_days; ++d, ++day_index) {
                // day_index counts from 1600-01-01. Subtracting days_to_epoch anchors it at the
                // Unix epoch's JD, so day_index 135140 gives 2440587.5.
                const double midnight = 2440587.5 + static_cast<double>(day_index - days_to_epoch);
                const int weekday = dayofweek(midnight);
                // Each day must advance the weekday by one modulo 7, so Saturday 6 must be
                // followed by 0.
                if (previous_weekday >= 0 && weekday != (previous_weekday + 1) % 7) ++failures;
                previous_weekday = weekday;
                // Three instants a day, spread over the clock as the days go by.
                const int seconds_of_day[3] = {
                    0, static_cast<int>((day_index * 7919) % 86400),
                    static_cast<int>((day_index * 3571 + 43200) % 86400)};
                for (int sod : seconds_of_day) {
                    const Civil in{
                        y, m, d, sod / 3600, (sod / 60) % 60, static_cast<double>(sod % 60)};
                    const double jd =
                        greg_2_jul(in.year, in.month, in.day, in.hour, in.minute, in.second);
                    const double expected = midnight + sod / 86400.0;
                    const Civil out = to_civil(jd);
                    const bool same = std::fabs(jd - expected) < 1e-8 && out.year == in.year &&
                                      out.month == in.month && out.day == in.day &&
                                      out.hour == in.hour && out.minute == in.minute &&
                                      std::fabs(out.second - (in.second + 0.01)) < 1e-3;
                    // Only the first five mismatches are printed; counting goes on so the final
                    // check sees them all.
                    if (!same && ++failures <= 5)
                        ADD_FAILURE() << show(in) << " -> " << jd << " (expected " << expected
                                      << ") -> " << show(out);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // 901 years hold about 329,000 days, so this shows the walk covered the whole range.
    EXPECT_GT(day_index, 328000L);
}

TEST(Calendar, DayOfWeek) {
    // The cases read 0 as Sunday through 6 as Saturday.
    EXPECT_EQ(dayofweek(2451544.5), 6);                         // Saturday 1 January 2000
    EXPECT_EQ(dayofweek(2440587.5), 4);                         // Thursday 1 January 1970
    // 2440588.49 is still before the next midnight at 2440588.5.
    EXPECT_EQ(dayofweek(2440588.49), 4);                        // still Thursday in the evening
    EXPECT_EQ(dayofweek(greg_2_jul(2024, 6, 2, 9, 0, 0.0)), 0); // a Sunday
}

TEST(Calendar, RecordAndMonthTable) {
    date d;
    EXPECT_EQ(d.year + d.month + d.day + d.hour + d.minute + d.second, 0);
    const int expected[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Entry 2 belongs to whoever used the table last.
    for (int i = 0; i <= 12; ++i) {
        if (i != 2) {
            EXPECT_EQ(days_month[i], expected[i]) << i;
        }
    }
    // February is either length, set by the last call that touched the table.
    EXPECT_TRUE(days_month[2] == 28 || days_month[2] == 29);
}

} // namespace
