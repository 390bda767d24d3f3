#include <gtest/gtest.h>

#include <vector>

#include "framework/calendar.h"
#include "framework/run_state.h"
#include "run/run_clock.h"
#include "run/run_record.h"

namespace {

// A record whose clock the time-step set-up has just prepared.
run_record* clock_at(double start, double dt_seconds) {
    auto* v = new run_record;
    v->dt = dt_seconds;
    v->dt_days = dt_seconds / 86400.0;
    v->time_origin = start;
    v->now = start;
    return v;
}

} // namespace

TEST(Clock, FirstCallStaysAtStartSecondAdvances) {
    const double start = greg_2_jul(2000, 1, 1, 12, 0, 0.0);
    auto* v = clock_at(start, 30.0);

    mainloop_Do_Time_Step(v);
    EXPECT_EQ(v->step, 0);
    EXPECT_EQ(v->step_calls, 1);
    EXPECT_EQ(v->now, start);
    EXPECT_EQ(v->elapsed_min, 0.0);
    EXPECT_EQ(v->event_steps, 0);
    EXPECT_EQ(v->run_steps, 0);
    EXPECT_EQ(v->year, 2000);
    EXPECT_EQ(v->month, 1);
    EXPECT_EQ(v->day, 1);
    EXPECT_EQ(v->hour, 12);
    EXPECT_EQ(v->minute, 0);
    EXPECT_EQ(v->second, 0);
    EXPECT_EQ(v->day_of_year, 1);

    mainloop_Do_Time_Step(v);
    EXPECT_EQ(v->step, 1);
    EXPECT_EQ(v->step_calls, 2);
    EXPECT_EQ(v->now, start + v->dt_days);
    EXPECT_EQ(v->elapsed_min, 0.5);
    EXPECT_EQ(v->event_steps, 1);
    EXPECT_EQ(v->run_steps, 1);
    EXPECT_EQ(v->minute, 0);
    EXPECT_EQ(v->second, 30);
    delete v;
}

// After a day of 10-second steps `now` is the origin plus the step count times the step,
// formed by one multiplication and one addition: nothing accumulates.
TEST(Clock, NowIsRecomputedNotAccumulated) {
    const double start = greg_2_jul(2010, 6, 30, 0, 0, 0.0);
    auto* v = clock_at(start, 10.0);
    v->now = -1.0; // another step's assignment to now holds only until the next call
    v->step_calls = 1;
    for (int i = 0; i < 8640; i++)
        mainloop_Do_Time_Step(v);
    EXPECT_EQ(v->step, 8640);
    const double expected = start + 8640 * (10.0 / 86400.0);
    EXPECT_EQ(v->now, expected);
    EXPECT_NEAR(v->now, start + 1.0, 1e-9);
    EXPECT_EQ(v->elapsed_min, 1440.0);
    EXPECT_EQ(v->year, 2010);
    EXPECT_EQ(v->month, 7);
    EXPECT_EQ(v->day, 1);
    EXPECT_EQ(v->hour, 0);
    EXPECT_EQ(v->minute, 0);
    EXPECT_EQ(v->day_of_year, 182);
    delete v;
}

// Every year divisible by 4 is a leap year for the day of the year, 1900 included.
TEST(Clock, DayOfYear) {
    struct doy_case {
        int year, month, day, expected;
    };
    const std::vector<doy_case> cases = {
        {2000, 1, 1, 1},     {2000, 3, 1, 61},    {1900, 3, 1, 61},  {2001, 3, 1, 60},
        {2001, 12, 31, 365}, {2004, 12, 31, 366}, {1999, 2, 28, 59},
    };
    for (const auto& c : cases) {
        auto* v = clock_at(greg_2_jul(c.year, c.month, c.day, 6, 0, 0.0), 60.0);
        mainloop_Do_Time_Step(v);
        EXPECT_EQ(v->year, c.year);
        EXPECT_EQ(v->month, c.month);
        EXPECT_EQ(v->day, c.day);
        EXPECT_EQ(v->day_of_year, c.expected) << c.year << "-" << c.month << "-" << c.day;
        delete v;
    }
}

// `second` is the fractional seconds truncated: 0.02 s before 10:30 reads 10:29:59.
TEST(Clock, SecondIsTruncated) {
    const double t = greg_2_jul(2000, 5, 5, 10, 30, 0.0) - 0.02 / 86400.0;
    auto* v = clock_at(t, 60.0);
    mainloop_Do_Time_Step(v);
    EXPECT_EQ(v->hour, 10);
    EXPECT_EQ(v->minute, 29);
    EXPECT_NEAR(v->seconds, 59.99, 1e-4);
    EXPECT_EQ(v->second, 59);
    delete v;
}
