/*
 * Tests the start-up step that turns the job record's time steps into run clocks. Each test builds
 * a state with a base step, adds uniform rain or a long-term list of rain events, and runs
 * main_prjvarinit and then main_time_step_setup. It then checks the start time, the process
 * clocks, the rain-period count and any stop message. The Clocks tests go on to
 * main_check_process_steps and step the run with mainloop_Do_Time_Step to count how often the
 * hourly clocks act. All tests read the global errptr record for stop codes and messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/calendar.h"
#include "run/run_clock.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "run/project_vars.h"
#include "run/time_step_setup.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

using driver_test::kDay;
using driver_test::kTol;
using driver_test::make_state;
using driver_test::screen_of;

namespace {

// Julian date of 2000-06-01 12:00; the event-run tests start their rain here.
const double T0 = greg_2_jul(2000, 6, 1, 12, 0, 0.0);

// A state whose job record asks for TIMESTEP `timestep` (and ST_TIME_STEP `st`, 0 = none),
// taken through the project-variable step as the start-up chain does.
std::unique_ptr<run_record> with_steps(double timestep, double st = 0.0) {
    auto var = make_state();
    var->job->timestep = timestep;
    // An ST_TIME_STEP of 0 means no separate base step, so the TIMESTEP value alone sets the base
    // step.
    var->job->st_time_step = st;
    var->job->outslope = 0.01;
    var->job->hyd_freq = 10;
    var->job->map_freq = 60;
    var->job->rows = 1;
    var->job->cols = 3;
    var->job->gridsize = 10.0;
    var->job->latitude = 40.0;
    var->job->longitude = 100.0;
    // Location and GMT offset are flagged as given, so the project-variable step uses these values
    // as they stand.
    var->job->latitude_given = var->job->longitude_given = 1;
    var->job->gmt = -6.0;
    var->job->gmt_given = 1;
    return var;
}

// Uniform rain of `minutes` starting at T0 (as the project reader leaves it).
void uniform_rain(main_var_struct* var, double minutes) {
    var->forcing->precip_unif = 1;
    var->forcing->rain_duration = minutes;
    var->year = 2000;
    // Start time, current time and event start all equal T0, so an event run begins exactly at the
    // rain start.
    var->start_time = var->now = var->event_start_time = T0;
}

// A long-term run whose weather starts on 2000-01-01 00:00 and whose rain file holds the
// given event starts.
void long_term(main_var_struct* var, const std::vector<double>& events) {
    var->long_term = 1;
    var->forcing->hmet_start_year = 2000;
    var->forcing->hmet_start_month = 1;
    var->forcing->hmet_start_day = 1;
    var->forcing->hmet_start_hour = 0;
    var->forcing->precip_file_given = 1;
    var->forcing->num_precip_events = static_cast<int>(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        var->input->event_start_julian[i + 1] = events[i];
}

// ASSERT_EQ returns from this void helper when it fails, so main_time_step_setup never runs on a
// state the project-variable step has already stopped.
void setup(main_var_struct* var) {
    main_prjvarinit(var);
    ASSERT_EQ(errptr.stop, 0);
    main_time_step_setup(var);
}

} // namespace

TEST(TimeStepSetup, EventRunClocks) {
    auto var = with_steps(10);
    uniform_rain(var.get(), 30);
    var->input->green_ampt = 1;
    var->input->chan_explic = 1;
    setup(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->now, T0);
    EXPECT_EQ(var->time_origin, T0);
    EXPECT_EQ(var->running, 1);
    // kDay is seconds per day, so a 10 s step is 10 / kDay days.
    EXPECT_DOUBLE_EQ(var->dt_days, 10.0 / kDay);
    // The overland step acts on the first pass; infiltration and channel one step later.
    EXPECT_EQ(var->ov->clock.next, T0);
    // last is set one step before T0 so that next falls on T0 and the overland step acts on the
    // very first pass.
    EXPECT_DOUBLE_EQ(var->ov->clock.last, T0 - 10.0 / kDay);
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.next, T0 + 10.0 / kDay);
    EXPECT_DOUBLE_EQ(var->chan->clock.next, T0 + 10.0 / kDay);
    EXPECT_EQ(var->chan->clock.dt, 10.0);
    // 30 minutes of rain is 1800 s; at a 10 s step that gives 1800 / 10 = 180 rain periods.
    EXPECT_EQ(var->forcing->nrpds, 180);
    EXPECT_EQ(var->event_num, 1);
    EXPECT_EQ(var->forcing->rain_status, 1);
    EXPECT_EQ(var->soil->event_running, 1);
    EXPECT_EQ(var->forcing->rain_start_time, T0);
    EXPECT_EQ(var->forcing->hmet_clock.dt, 0.0); // no hourly clocks in an event run
    EXPECT_EQ(main_run_start_time(var.get()), var->now);
}

TEST(TimeStepSetup, UniformRainCutIntoOverlandSteps) {
    auto var = with_steps(7);
    uniform_rain(var.get(), 30);
    setup(var.get());
    // 1800 / 7 = 257.14, and the fractional period is dropped.
    EXPECT_EQ(var->forcing->nrpds, 257); // 1,800 s in 7 s steps, truncated
}

TEST(TimeStepSetup, UniformRainStops) {
    struct stop_case {
        int year;
        double minutes;
        const char* text;
    };
    // Year 0 stands for a missing START_DATE. Rain of 0.1 minutes is 6 s, which is shorter than
    // the 10 s overland step.
    const std::vector<stop_case> cases = {
        {0, 30,
         "You did not specify the starting date and time in the\n"
         "project file.  You must do this for simulations with\n"
         "uniform precipitation using the START_DATE and START_TIME\n"
         "cards.  Edit the project file.   Program terminated.\n"},
        {2000, 0.1, "less than one overland time step"},
    };
    for (const stop_case& c : cases) {
        auto var = with_steps(10);
        uniform_rain(var.get(), c.minutes);
        // Set after uniform_rain so that it replaces the year 2000 that the helper writes.
        var->year = c.year;
        const std::string out = screen_of([&] { setup(var.get()); });
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
        EXPECT_EQ(errptr.code, ERR_STOP);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(var->running, 0);
    }
}

TEST(TimeStepSetup, LongTermStartDateBetweenEvents) {
    const double e1 = greg_2_jul(2000, 1, 2, 0, 0, 0.0);
    const double e2 = greg_2_jul(2000, 1, 5, 0, 0, 0.0);
    const double e3 = greg_2_jul(2000, 1, 9, 0, 0, 0.0);
    auto var = with_steps(30);
    // Events fall on Jan 2, Jan 5 and Jan 9. The start of Jan 4 06:00 lies between the first and
    // the second.
    long_term(var.get(), {e1, e2, e3});
    var->job->start_year = 2000;
    var->job->start_month = 1;
    var->job->start_day = 4;
    var->job->start_hour = 6;
    setup(var.get());
    ASSERT_EQ(errptr.stop, 0);
    const double start = greg_2_jul(2000, 1, 4, 6, 0, 0.0);
    EXPECT_EQ(var->forcing->start_date_given, 1);
    EXPECT_EQ(var->now, start);
    // The run skips e1, which lies before the start date, so counting from 1 it begins at event
    // index 2 (e2). event_num still counts that event as the run's first.
    EXPECT_EQ(var->start_event_index, 2);
    EXPECT_EQ(var->event_num, 1);
    EXPECT_EQ(var->forcing->rain_start_time, e2);
    // 06:00 packed as hhmm gives 600, and Jan 4 2000 packed as yyyymmdd gives 20000104.
    EXPECT_EQ(var->start_hhmm, 600);
    EXPECT_EQ(var->start_yyyymmdd, 20000104);
    // The overland clock first acts one overland step after that event's start.
    EXPECT_EQ(var->ov->clock.last, e2);
    EXPECT_DOUBLE_EQ(var->ov->clock.next, e2 + 30.0 / kDay);
    // Hourly clocks in every long-term run.
    EXPECT_EQ(var->forcing->hmet_clock.dt, 3600.0);
    EXPECT_EQ(var->forcing->et_clock.dt, 3600.0);
    EXPECT_EQ(var->snow->snow_clock.dt, 3600.0);
    EXPECT_EQ(main_run_start_time(var.get()), var->now);
}

TEST(TimeStepSetup, StartDateAfterTheLastEventStops) {
    auto var = with_steps(30);
    // The only event is on Jan 2, so a March 1 start lies after every event.
    long_term(var.get(), {greg_2_jul(2000, 1, 2, 0, 0, 0.0)});
    var->job->start_year = 2000;
    var->job->start_month = 3;
    var->job->start_day = 1;
    const std::string out = screen_of([&] { setup(var.get()); });
    EXPECT_NE(out.find("lies after the start of the last rain event"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->running, 0);
}

TEST(TimeStepSetup, RichardsStepFollowsGroundwater) {
    struct richards_case {
        int gw;
        double gw_timestep;
        double inf_dt;
    };
    // With groundwater on, the Richards infiltration clock takes GW_TIMESTEP (1800 s). With it
    // off, the clock falls back to 3600 s.
    for (const richards_case& c : std::vector<richards_case>{{1, 1800, 1800}, {0, 1800, 3600}}) {
        auto var = with_steps(30);
        long_term(var.get(), {greg_2_jul(2000, 1, 2, 0, 0, 0.0)});
        var->input->inf_richards = 1;
        var->subsurface->gw_simulation = c.gw;
        var->subsurface->gw_timestep = c.gw_timestep;
        setup(var.get());
        EXPECT_EQ(var->soil->inf_clock.dt, c.inf_dt) << c.gw;
    }
}

TEST(TimeStepSetup, ChannelLakeNeedsAMinuteStep) {
    auto var = with_steps(30);
    uniform_rain(var.get(), 30);
    var->input->chan_explic = 1;
    var->chan->lakes_present = 1;
    var->chan->num_lakes = 2;
    var->chan->minwse.alloc(2, "minwse");
    var->chan->initwse.alloc(2, "initwse");
    // Lake 1 starts at its minimum water surface. Lake 2 starts 1 unit above its minimum.
    var->chan->minwse[1] = var->chan->initwse[1] = 100.0;
    var->chan->minwse[2] = 99.0;
    var->chan->initwse[2] = 100.0;
    setup(var.get());
    // With lakes present, the channel step becomes 60 s even though TIMESTEP is 30 s.
    EXPECT_EQ(var->chan->clock.dt, 60.0);
    EXPECT_EQ(var->chan->chan_active, 1);
    EXPECT_EQ(var->chan->lake_active, 1);
    EXPECT_EQ(var->chan->chan_dt_min, 0.5);
}

TEST(TimeStepSetup, StartRuleOfEveryKindOfRun) {
    const double e1 = greg_2_jul(2001, 5, 1, 10, 0, 0.0);
    const double e2 = greg_2_jul(2001, 5, 3, 10, 0, 0.0);
    struct start_case {
        const char* name;
        void (*prepare)(main_var_struct* var, double e1, double e2);
        double expected;
    };
    const std::vector<start_case> cases = {
        {"event run, rain file",
         [](main_var_struct* var, double a, double b) {
             var->forcing->precip_file_given = 1;
             var->forcing->num_precip_events = 2;
             var->input->event_start_julian[1] = a;
             var->input->event_start_julian[2] = b;
         },
         e1},
        {"TPX event 2",
         [](main_var_struct* var, double a, double b) {
             var->forcing->precip_file_given = 1;
             var->options->tpx = 1;
             var->options->tpx_event_num_given = 1;
             var->options->tpx_event_num = 2;
             var->forcing->num_precip_events = 2;
             var->input->event_start_julian[1] = a;
             var->input->event_start_julian[2] = b;
         },
         e2},
        {"long-term, first weather record",
         [](main_var_struct* var, double a, double) { long_term(var, {a}); },
         greg_2_jul(2000, 1, 1, 0, 0, 0.0)},
    };
    for (const start_case& c : cases) {
        auto var = with_steps(60);
        c.prepare(var.get(), e1, e2);
        // The start-time rule is read before setup and compared with now after setup, so the two
        // must agree for every kind of run.
        const double rule = main_run_start_time(var.get());
        setup(var.get());
        // An event run with a rain file starts at its first event, a TPX run starts at the chosen
        // event, and a long-term run starts at the first weather record rather than at the first
        // rain.
        EXPECT_EQ(rule, c.expected) << c.name;
        EXPECT_EQ(var->now, c.expected) << c.name;
    }
}

// Over one simulated day the hourly clocks act 24 times, whatever base step divides the hour.
TEST(Clocks, HourlyClocksActEveryHour) {
    // Every step listed divides 3600 s, so the hourly clocks can land on whole hours.
    for (double dt : {1.0, 2.0, 5.0, 10.0, 30.0, 60.0, 120.0}) {
        auto var = with_steps(dt);
        long_term(var.get(), {greg_2_jul(2000, 1, 5, 0, 0, 0.0)});
        var->forcing->precip_file_given = 0; // a rain file would ask for a step dividing the minute
        setup(var.get());
        // ASSERT stops this iteration at once if the steps do not fit, because the counts below
        // would then be meaningless.
        ASSERT_EQ(main_check_process_steps(var.get()), 1) << dt;
        int weather = 0, et = 0, snow = 0;
        // Passes in one day, for example 86400 / 30 = 2880; lround guards against floating error
        // in the division.
        const int passes = static_cast<int>(std::lround(kDay / dt));
        // A process acts when its next time is `now` within 0.01 s, then adds its own step.
        auto act = [&](double& next, double step_days, int& count) {
            // time_tol is the match tolerance, so a clock acts when its next time lies within it
            // of now.
            if (std::fabs(next - var->now) < var->time_tol) {
                ++count;
                next += step_days;
            }
        };
        for (int p = 0; p < passes; ++p) {
            // Each pass first advances the run one step, then checks each hourly clock against the
            // resulting now.
            mainloop_Do_Time_Step(var.get());
            act(var->forcing->hmet_clock.next, var->forcing->hmet_clock.dt_days, weather);
            act(var->forcing->et_clock.next, var->forcing->et_clock.dt_days, et);
            act(var->snow->snow_clock.next, var->snow->snow_clock.dt_days, snow);
        }
        // Each clock must act exactly once per simulated hour, 24 times in the day, whatever the
        // base step.
        EXPECT_EQ(weather, 24) << dt;
        EXPECT_EQ(et, 24) << dt;
        EXPECT_EQ(snow, 24) << dt;
    }
}

TEST(Clocks, ProcessStepsMustFitTheBaseStep) {
    struct step_case {
        const char* name;
        double timestep, st;
        void (*prepare)(main_var_struct* var);
        // A nonzero code is the errptr.code the check must leave. ERR_TIMESTEP_NOT_DIVISOR also
        // puts the offending step into num1.
        int code;            // 0: the steps fit
        const char* message; // printed with code 4000
    };
    const std::vector<step_case> cases = {
        {"long-term hourly clocks with a 7 s step", 7, 0,
         [](main_var_struct* var) { long_term(var, {greg_2_jul(2000, 1, 5, 0, 0, 0.0)}); },
         ERR_TIMESTEP_NOT_DIVISOR, nullptr},
        {"TIMESTEP 10 with ST_TIME_STEP 3", 10, 3,
         [](main_var_struct* var) { uniform_rain(var, 30); }, ERR_STOP,
         "Error: TIMESTEP gives a time step of 10 s, which is not a whole multiple of the base "
         "time\nstep of 3 s"},
        {"rain file with TIMESTEP 7", 7, 0,
         [](main_var_struct* var) {
             var->forcing->precip_file_given = 1;
             var->forcing->num_precip_events = 1;
             var->input->event_start_julian[1] = T0;
         },
         ERR_TIMESTEP_NOT_DIVISOR, nullptr},
        {"GW_TIMESTEP at its default with a 10 s step", 10, 0,
         [](main_var_struct* var) {
             uniform_rain(var, 30);
             var->subsurface->gw_simulation = 1;
             var->subsurface->gw_timestep = 1.0;
         },
         ERR_STOP, "Error: GW_TIMESTEP gives a time step of 1 s"},
        {"TIMESTEP 10 with ST_TIME_STEP 5", 10, 5,
         [](main_var_struct* var) { uniform_rain(var, 30); }, 0, nullptr},
        {"uniform rain with TIMESTEP 7", 7, 0, [](main_var_struct* var) { uniform_rain(var, 30); },
         0, nullptr},
        {"GW_TIMESTEP 1800 with a 30 s step", 30, 0,
         [](main_var_struct* var) {
             long_term(var, {greg_2_jul(2000, 1, 5, 0, 0, 0.0)});
             var->subsurface->gw_simulation = 1;
             var->subsurface->gw_timestep = 1800;
         },
         0, nullptr},
    };
    for (const step_case& c : cases) {
        auto var = with_steps(c.timestep, c.st);
        c.prepare(var.get());
        setup(var.get());
        // Setup must succeed on its own; only the separate step check is expected to fail.
        ASSERT_EQ(errptr.stop, 0) << c.name;
        int fits = -1;
        const std::string out = screen_of([&] { fits = main_check_process_steps(var.get()); });
        // main_check_process_steps returns 1 when every step fits and 0 when any does not.
        EXPECT_EQ(fits, c.code == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(errptr.code, c.code) << c.name;
        EXPECT_EQ(errptr.stop, c.code == 0 ? 0 : 1) << c.name;
        if (c.code == ERR_TIMESTEP_NOT_DIVISOR) {
            // Both divisor cases use a 7 s TIMESTEP, so num1 must report 7.
            EXPECT_EQ(errptr.num1, 7) << c.name;
        }
        if (c.message != nullptr) {
            // Only the cases that stop with ERR_STOP carry a message, and each must appear
            // somewhere in the printed output.
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
    }
}
