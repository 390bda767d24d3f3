// The scheduler's rules where a unit test of the process steps does not reach them: the
// start-up of the overland constituents with point sources, and the clocks that follow a
// wake-up of the resting surface; the run's switches that a step's report sets.
#include <gtest/gtest.h>

#include <memory>

#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "run/scheduler.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

constexpr double kNow = 2452000.5;
constexpr double kStep = 10.0 / 86400.0;

// A record whose overland and infiltration clocks stand on a 10 s step, last run a while ago.
std::unique_ptr<run_record> clocks() {
    auto var = std::make_unique<run_record>();
    var->now = kNow;
    var->base_dt = 10.0;
    var->ov->clock.set_step(10.0);
    var->ov->clock.last = kNow - 0.25;
    var->ov->clock.next = kNow + 0.5;
    var->soil->inf_clock.set_step(10.0);
    var->soil->inf_clock.last = kNow - 0.3;
    var->soil->inf_clock.next = kNow + 0.6;
    var->quality->ov_con_trans = 1;
    return var;
}

} // namespace

// With overland point sources the constituents start one step after T and count their last
// step from T, as the overland and infiltration clocks then do; without, everything keeps the
// overland and infiltration clocks' times.
TEST(Scheduler, PointSourcesStartTheConstituentsAtTheStart) {
    for (int point : {0, 1}) {
        SCOPED_TRACE(point);
        auto var = clocks();
        var->quality_opts->ov_point_source = point;
        const double T = kNow;
        sched_start_following_clocks(var.get(), T, T);
        const quality_state& q = *var->quality;
        EXPECT_EQ(var->ov->clock.last, point ? T : kNow - 0.25);
        EXPECT_EQ(var->soil->inf_clock.last, point ? T : kNow - 0.3);
        EXPECT_EQ(var->ov->clock.next, kNow + 0.5);
        EXPECT_EQ(q.ov_con_clock.next, point ? T + kStep : kNow + 0.5);
        EXPECT_EQ(q.ov_exit_clock.last, var->ov->clock.last);
        EXPECT_EQ(q.soil_con_clock.last, var->soil->inf_clock.last);
        EXPECT_EQ(q.inf_src_clock.last, kNow - 0.3); // taken before the infiltration clock moves
    }
}

// The resting cells woken by the pipes or by water on a dry surface: a wet period on the
// overland clock from now, which the constituent clocks (and, when asked, the BMP clock)
// follow; a wet period also brings infiltration back to the base step from now.
TEST(Scheduler, WakeUpsOfTheRestingSurface) {
    struct wake_case {
        const char* name;
        step_report report; // what the waking step reports
        bool infiltration_restarts;
        bool bmp_follows;
    };
    const auto reported = [](bool pipes, bool bmp) {
        step_report r;
        r.note(pipes ? step_report::pipes_to_cells : step_report::water_arrived);
        r.note(step_report::bmp_follows, bmp);
        return r;
    };
    const wake_case cases[] = {
        {"drains", reported(true, false), false, false},
        {"storm sewer", reported(true, true), false, true},
        {"melt", reported(false, false), true, false},
        {"exfiltration", reported(false, true), true, true},
    };
    for (const wake_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto var = clocks();
        var->base_dt = 5.0; // a wet period returns to the base step
        var->overland_opts->ov_bmp = 1;
        var->input->inf_redist = 1;
        var->soil->wet_period = 0;
        sched_after_step(var.get(), c.report);
        const process_clock& ov = var->ov->clock;
        const process_clock& inf = var->soil->inf_clock;
        const quality_state& q = *var->quality;
        EXPECT_EQ(var->soil->wet_period, 1);
        EXPECT_EQ(ov.last, kNow);
        EXPECT_EQ(ov.dt, c.infiltration_restarts ? 5.0 : 10.0);
        EXPECT_DOUBLE_EQ(ov.next, kNow + ov.dt_days);
        EXPECT_EQ(inf.last, c.infiltration_restarts ? kNow : kNow - 0.3);
        EXPECT_EQ(inf.next, c.infiltration_restarts ? kNow + ov.dt_days : kNow + 0.6);
        for (const process_clock* k : {&q.ov_con_clock, &q.ov_exit_clock}) {
            EXPECT_EQ(k->last, ov.last);
            EXPECT_EQ(k->next, ov.next);
        }
        EXPECT_EQ(q.inf_src_clock.next, c.infiltration_restarts ? inf.next : ov.next);
        EXPECT_EQ(var->ov->bmp_clock.next, c.bmp_follows ? ov.next : 0.0);
    }
}

// The run's switches follow a step's report and nothing else: the loop goes on until an event
// or the data ends, the rain switch keeps its value unless the report gives one, and so does
// the event counter.
TEST(Scheduler, RunSwitchesFollowTheReport) {
    struct switch_case {
        const char* name;
        step_report report;
        int running, raining, event_num;
    };
    const auto make = [](bool over, bool ended, int rain, int event) {
        step_report r;
        r.note(step_report::event_over, over);
        r.note(step_report::data_ended, ended);
        if (rain >= 0) r.rain(rain == 1);
        r.note(step_report::event_read, event >= 0);
        r.event_num = event;
        return r;
    };
    const switch_case cases[] = {
        {"nothing reported", make(false, false, -1, -1), 1, 1, 3},
        {"event over", make(true, false, -1, -1), 0, 1, 3},
        {"data ended", make(false, true, -1, -1), 0, 1, 3},
        {"rain stopped", make(false, false, 0, -1), 1, 0, 3},
        {"event read", make(false, false, 1, 4), 1, 1, 4},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto var = clocks();
        var->running = 1;
        var->raining = 1;
        var->event_num = 3;
        const process_clock before = var->ov->clock;
        sched_after_step(var.get(), c.report);
        EXPECT_EQ(var->running, c.running);
        EXPECT_EQ(var->raining, c.raining);
        EXPECT_EQ(var->event_num, c.event_num);
        EXPECT_EQ(var->ov->clock.next, before.next); // no clock moves without a reason
    }
}
