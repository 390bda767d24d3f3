// The channel at an event's start: the dry restart of the nodes (with the outlet held at its
// boundary depth), the water the areas carry over, and the initial volume of the event.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "channel/chan_event.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "route_fixture.h"
#include "run/scheduler.h"
#include "run/run_record.h"

namespace {

class ChanEvent : public RouteTest {
  protected:
    static test_link link(int nodes, double dx) {
        test_link t;
        t.nodes = nodes;
        t.dx = dx;
        return t;
    }
};

} // namespace

TEST_F(ChanEvent, ResetAndInitialVolume) {
    struct reset_case {
        const char* name;
        int reset;
        int head_bound;
    };
    const reset_case cases[] = {{"carried over", 0, 0}, {"reset", 1, 0}, {"reset, head", 1, 1}};
    for (const reset_case& c : cases) {
        var = std::make_unique<run_record>();
        network({link(3, 100.0), link(2, 50.0)});
        var->chan->dslink[1] = 2;
        var->chan->ndep[2] = 1;
        var->chan->uslinks[2][1] = 1;
        fill(0.4);
        var->channel_opts->head_bound = c.head_bound;
        var->chan->bound_depth = 0.25;
        for (int l = 1; l <= 2; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n) {
                var->chan->qp[n][l] = 1.5;
                var->chan->qlat[n][l] = 0.01;
            }
        const double held = storage();
        chan_event_start(var.get(), c.reset);
        ASSERT_EQ(errptr.stop, 0) << c.name;
        // The areas keep their water either way; the initial volume counts it.
        EXPECT_NEAR(var->chan->init_chan_vol, held, 1e-9) << c.name;
        EXPECT_NEAR(storage(), held, 1e-9) << c.name;
        for (int l = 1; l <= 2; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n) {
                const bool outlet = l == 2 && n == var->chan->nx[2];
                const double depth = !c.reset ? 0.4 : (outlet && c.head_bound ? 0.25 : 0.0);
                EXPECT_NEAR(var->chan->yp[n][l] - var->chan->bel[n][l], depth, 1e-12)
                    << c.name << n << l;
                EXPECT_EQ(var->chan->qp[n][l], c.reset ? 0.0 : 1.5) << c.name;
                EXPECT_EQ(var->chan->qlat[n][l], c.reset ? 0.0 : 0.01) << c.name;
            }
        if (c.head_bound) {
            EXPECT_EQ(var->chan->chan_depth[var->chan->nx[2]][2], 0.25) << c.name;
        }
    }
}

TEST_F(ChanEvent, LakesAndUncountedLinks) {
    network({link(3, 100.0), link(1, 10.0), link(2, 50.0)});
    fill(0.5);
    var->chan->ltype[2] = LTYPE_LAKE;
    var->chan->lakes_present = 1;
    var->chan->num_lakes = 2;
    var->chan->lake_volume.alloc(2, "lake_volume");
    var->chan->lake_volume[1] = 300.0;
    var->chan->lake_volume[2] = 45.0;
    const double streams = storage(); // the lake link's node is not channel water
    const double a21 = var->chan->area[2][1];
    var->chan->area[2][1] = std::numeric_limits<double>::quiet_NaN();
    capture();
    chan_event_start(var.get(), 1);
    const std::string out = captured();
    EXPECT_EQ(var->chan->init_lake_vol, 345.0);
    EXPECT_TRUE(std::isnan(var->chan->init_chan_vol));
    EXPECT_NE(out.find("Negative Area Computed At Startup for [Node][Link]: [2][1] ltype: 4\n"),
              std::string::npos)
        << out;
    var->chan->area[2][1] = 0.0;
    chan_event_start(var.get(), 1);
    EXPECT_NEAR(var->chan->init_chan_vol, streams - 100.0 * a21, 1e-9);
}

// The channel's event start: its clock takes the overland clock, and the network starts dry
// unless the soil kept exchanging water with it since the last event (not at the first pass)
// or a hot start gave its state.
TEST_F(ChanEvent, EventInitClockAndCarryOver) {
    struct carry_case {
        const char* name;
        int sm_accounting;
        int step_calls;
        int hotstart;
        bool dry;
    };
    const carry_case cases[] = {{"nothing runs between events", 0, 5, 0, true},
                                {"soil runs between events", 1, 5, 0, false},
                                {"soil runs, first pass", 1, 1, 0, true},
                                {"hot start", 0, 1, 1, false}};
    for (const carry_case& c : cases) {
        var = std::make_unique<run_record>();
        network({link(3, 100.0)});
        fill(0.4);
        for (int n = 1; n <= 3; ++n)
            var->chan->qp[n][1] = 1.5;
        var->input->chan_explic = 1;
        var->input->sm_accounting = c.sm_accounting;
        var->step_calls = c.step_calls;
        var->chan->read_chan_hotstart = c.hotstart;
        var->ov->clock.dt = 20.0;
        var->ov->clock.dt_days = 20.0 / 86400.0;
        var->ov->clock.last = 2450000.0;
        var->ov->clock.next = 2450000.0 + var->ov->clock.dt_days;
        var->chan->clock.dt = 300.0;
        var->chan->chan_lat_in_vol = 7.0;
        // The scheduler sets the channel clock; the channel's own event start does the rest.
        sched_event_start_channel_clocks(var.get());
        chan_event_init(var.get());
        ASSERT_EQ(errptr.stop, 0) << c.name;
        EXPECT_EQ(var->chan->clock.dt, 20.0) << c.name;
        EXPECT_EQ(var->chan->clock.dt_days, var->ov->clock.dt_days) << c.name;
        EXPECT_EQ(var->chan->clock.last, var->ov->clock.last) << c.name;
        EXPECT_EQ(var->chan->clock.next, var->ov->clock.next) << c.name;
        EXPECT_EQ(var->chan->event_start_chan_lat_in_vol, 7.0) << c.name;
        EXPECT_EQ(var->chan->qp[2][1], c.dry ? 0.0 : 1.5) << c.name;
        EXPECT_NEAR(var->chan->yp[2][1] - var->chan->bel[2][1], c.dry ? 0.0 : 0.4, 1e-12) << c.name;
    }
}
