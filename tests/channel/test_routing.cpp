#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/routing.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/options.h"
#include "route_fixture.h"
#include "run/run_record.h"

namespace {

class Routing : public RouteTest {
  protected:
    // Routes `steps` channel steps of `dt` seconds; returns false when a step failed.
    bool route(int steps, double dt) {
        for (int i = 0; i < steps; ++i) {
            double sewer = 0.0, hb_in = 0.0, hb_out = 0.0;
            if (ex_flow_route(var.get(), dt, &sewer, &hb_in, &hb_out) < 0) return false;
            out_vol += var->chan->chan_out_vol;
        }
        return true;
    }
    double out_vol = 0.0;
};

// A steady inflow at the head of one link settles at Manning's normal depth.
TEST_F(Routing, SteadyInflowReachesNormalDepth) {
    struct shape {
        double q, bottom, side, n, slope;
    };
    const shape cases[] = {
        {2.0, 5.0, 1.0, 0.03, 0.001}, {0.5, 2.0, 2.0, 0.05, 0.002}, {5.0, 8.0, 0.0, 0.035, 0.0005}};
    for (const shape& c : cases) {
        SCOPED_TRACE(c.q);
        test_link t;
        t.nodes = 12;
        t.bottom = c.bottom;
        t.side = c.side;
        t.n = c.n;
        t.slope = c.slope;
        network({t});
        var->channel_opts->first_order_chan_q = c.q;
        ASSERT_TRUE(route(1500, 60.0));
        EXPECT_NEAR(outlet_q(), c.q, 1e-3 * c.q);
        const double yn = normal_depth(c.q, c.bottom, c.side, c.n, c.slope);
        for (int n : {4, 6, 8})
            EXPECT_NEAR(var->chan->chan_depth[n][1], yn, 0.01 * yn) << "node " << n;
        var.reset(new run_record);
    }
}

// Two tributaries joining: steady state passes the sum, and a wet start closes the ledger.
TEST_F(Routing, JunctionConservesWater) {
    test_link a, b, c;
    a.down = b.down = 3;
    a.nodes = 6;
    b.nodes = 4;
    b.dx = 150.0;
    c.up = {1, 2};
    c.nodes = 8;
    c.top_bel = 99.0;
    b.top_bel = 99.6;
    a.top_bel = 99.6;
    network({a, b, c});
    var->channel_opts->first_order_chan_q = 1.5;
    fill(0.8);
    const double start = storage();
    const int steps = 200;
    const double dt = 30.0;
    ASSERT_TRUE(route(steps, dt));
    const double in = 2.0 * 1.5 * steps * dt;
    EXPECT_NEAR(in + start, out_vol + storage(), 1e-9 * (in + start));
    EXPECT_NEAR(var->chan->tot_stream_point_source_vol, in, 1e-9 * in);
    ASSERT_TRUE(route(1500, 60.0));
    EXPECT_NEAR(outlet_q(), 3.0, 3e-3);
}

// Lateral inflow enters every node and is booked in the lateral total; the ledger closes.
TEST_F(Routing, LateralInflowBookedAndConserved) {
    test_link t;
    t.nodes = 6;
    network({t});
    fill(0.3);
    const double start = storage();
    for (int n = 1; n <= 6; ++n)
        var->chan->qlat[n][1] = 0.002; // m2/s
    ASSERT_TRUE(route(100, 60.0));
    const double in = 0.002 * 100.0 * 6 * 100 * 60.0;
    EXPECT_NEAR(var->chan->chan_lat_in_vol, in, 1e-9 * in);
    EXPECT_EQ(var->chan->chan_lat_out_vol, 0.0);
    EXPECT_NEAR(start + in, out_vol + storage(), 1e-9 * (start + in));
}

// Outlet held by a fixed boundary depth: its level stays, and what reaches it leaves.
TEST_F(Routing, HeadBoundaryOutletConserves) {
    test_link t;
    t.nodes = 6;
    network({t});
    var->channel_opts->head_bound = 1;
    var->chan->bound_depth = 1.2;
    fill(0.6);
    main_update_stream_head_bound(var.get());
    ex_section_on(var.get(), 2, var->chan->area);
    var->channel_opts->first_order_chan_q = 1.0;
    const double start = storage();
    ASSERT_TRUE(route(300, 60.0));
    EXPECT_NEAR(var->chan->chan_depth[6][1], 1.2, 1e-12);
    const double in = 1.0 * 300 * 60.0;
    EXPECT_NEAR(start + in, out_vol + storage(), 1e-9 * (start + in));
}

// Bad states and settings stop the run with the routine's lines and code 4000.
TEST_F(Routing, Failures) {
    struct bad {
        const char* name;
        void (*spoil)(main_var_struct*);
        const char* text;
    };
    const bad cases[] = {
        {"area not a number",
         [](main_var_struct* var) {
             var->chan->area[3][1] = std::numeric_limits<double>::quiet_NaN();
         },
         "In ex_flow_route 1:  cross-sectional area is not a number at link 1 node 3\n"},
        {"water below the bed",
         [](main_var_struct* var) { var->chan->yp[2][1] = var->chan->bel[2][1] - 0.01; },
         "in ex_flow_route 2, negative depth at link 1 node 2\nprogram stopped.\n"},
        {"Courant limit of 0",
         [](main_var_struct* var) { var->channel_opts->max_courant_number = 0.0; },
         "Error: MAX_COURANT_NUMBER must be greater than 0.\n"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.name);
        network({test_link{}});
        fill(0.5);
        c.spoil(var.get());
        var->chan->chan_lat_in_vol = 7.0;
        capture();
        double s = -1.0, hi = -1.0, ho = -1.0;
        EXPECT_EQ(ex_flow_route(var.get(), 60.0, &s, &hi, &ho), -1);
        EXPECT_NE(captured().find(c.text), std::string::npos);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(var->chan->chan_lat_in_vol, 7.0);
        EXPECT_EQ(s, -1.0);
        errptr = err_struct{};
        var.reset(new run_record);
    }
    // The bad area is cleared on the way out.
}

// A dry channel with nothing coming in stays dry and still; reverse flow at every node also
// limits the sub-step (the routing stays stable when water runs back up a link).
TEST_F(Routing, DryAndReverseFlow) {
    test_link t;
    t.nodes = 8;
    t.slope = 0.0;
    network({t});
    ASSERT_TRUE(route(5, 60.0));
    EXPECT_EQ(storage(), 0.0);
    EXPECT_EQ(out_vol, 0.0);
    // A pile of water at the downstream end flows back upstream as well as out.
    fill(0.2);
    var->chan->yp[7][1] += 1.0;
    var->chan->yp[8][1] += 1.0;
    ex_section_on(var.get(), 2, var->chan->area);
    var->chan->bel[8][1] -= 0.01; // outlet needs a falling bed
    var->chan->yp[8][1] -= 0.01;
    const double start = storage();
    out_vol = 0.0;
    ASSERT_TRUE(route(50, 60.0));
    EXPECT_NEAR(start, out_vol + storage(), 1e-9 * start);
    for (int n = 1; n <= 8; ++n)
        EXPECT_GE(var->chan->area[n][1], 0.0);
    EXPECT_GT(var->chan->chan_depth[1][1], 0.2); // the water reached the head
}

} // namespace
