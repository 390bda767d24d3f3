// The scheduler's rules where a unit test of the process steps does not reach them: the
// start-up of the overland constituents with point sources, and the clocks that follow a
// wake-up of the resting surface.
#include <gtest/gtest.h>

#include <memory>

#include "framework/clock_rules.h"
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
        void (*wake)(main_var_struct*);
        bool infiltration_restarts;
        bool bmp_follows;
    };
    const wake_case cases[] = {
        {"drains", [](main_var_struct* v) { sched_pipes_wake_overland(v, false); }, false, false},
        {"storm sewer", [](main_var_struct* v) { sched_pipes_wake_overland(v, true); }, false,
         true},
        {"melt", [](main_var_struct* v) { sched_start_wet_period(v, false); }, true, false},
        {"exfiltration", [](main_var_struct* v) { sched_start_wet_period(v, true); }, true, true},
    };
    for (const wake_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto var = clocks();
        var->base_dt = 5.0; // a wet period returns to the base step
        var->overland_opts->ov_bmp = 1;
        var->input->inf_redist = 1;
        var->soil->wet_period = 0;
        c.wake(var.get());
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
