#include <gtest/gtest.h>

#include <string>

#include "channel/chan_clock.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/channel_step.h"
#include "forcing/forcing_view.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "overland/overland_state.h"
#include "subsurface/subsurface_state.h"
#include "route_fixture.h"

namespace {

// One link of five nodes; each node runs through its own cell (cells 1..5) holding water.
class ChannelStep : public RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        test_link t;
        t.nodes = 5;
        t.dx = 20.0;
        t.slope = 0.002;
        network({t});
        var->num_cells = 5;
        var->ov->h.alloc(5, "h");
        var->elev.alloc(5, "elev");
        var->chan->streamcells = 5;
        var->chan->gst_ncellsingrid.alloc(5, "t");
        var->chan->gst_link.alloc(5, 1, "t");
        var->chan->gst_node.alloc(5, 1, "t");
        var->chan->gst_gnum.alloc(5, 1, "t");
        var->chan->gst_pct.alloc(5, 1, "t");
        var->chan->gst_qlat.alloc(5, 1, "t");
        var->chan->gst_Vlat.alloc(5, 1, "t");
        for (int s = 1; s <= 5; ++s) {
            var->chan->gst_ncellsingrid[s] = 1;
            var->chan->gst_link[s][1] = 1;
            var->chan->gst_node[s][1] = s;
            var->chan->gst_gnum[s][1] = s;
            var->chan->gst_pct[s][1] = 1.0;
            var->ov->h[s] = 0.05;
            var->elev[s] = var->chan->bel[s][1] + 2.0;
        }
        for (int l = 1; l <= var->chan->links; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n)
                var->chan->bankfull_dep[n][l] = 2.0;
        var->input->chan_explic = 1;
        var->dt = 30.0;
        var->chan->clock.dt = 30.0;
        var->chan->clock.dt_days = 30.0 / 86400.0;
        var->time_tol = 0.1 / 86400.0;
        var->now = var->chan->clock.last = var->chan->clock.next = 2450000.0;
    }
    double cells() const {
        double s = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            s += var->ov->h[i] * var->gridsize * var->gridsize;
        return s;
    }
    // What the run's channel row does: the step, and after a step taken the clock moves on.
    void row() {
        if (mainloop_channel_routing(var.get()))
            chan_clock_after_step(var.get(), forcing_view(var.get())->rain_vol);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            var->ov->ov_water_present = cells() > 0.0;
            row();
            var->now += var->chan->clock.dt_days;
        }
    }
};

// Water on the cells crosses the banks, is routed and leaves at the outlet: cells, channel
// and outlet volume keep the total; the clock moves on; qlat is cleared after the step.
TEST_F(ChannelStep, CellsDrainThroughTheChannel) {
    const double start = cells();
    steps(200);
    EXPECT_EQ(var->chan->chan_active, 1);
    EXPECT_EQ(var->chan->chan_route_count, 200);
    EXPECT_NEAR(cells() + storage() + var->ov->discharge_vol_sum, start, 1e-9 * start);
    EXPECT_NEAR(var->chan->chan_lat_in_vol, start - cells(), 1e-9 * start);
    EXPECT_GT(var->ov->discharge_vol_sum, 0.5 * start);
    EXPECT_NEAR(var->chan->clock.last, var->now - var->chan->clock.dt_days, 1e-9);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(var->chan->qlat[n][1], 0.0);
    // The clock is not due: nothing happens.
    var->now += 0.5 * var->chan->clock.dt_days;
    const double before = var->ov->discharge_vol_sum;
    EXPECT_FALSE(mainloop_channel_routing(var.get()));
    EXPECT_EQ(var->ov->discharge_vol_sum, before);
}

// A head-boundary outlet whose series lowers the level: the storage it releases leaves
// through the outlet, and the ledger of the channel closes.
TEST_F(ChannelStep, BoundarySeriesOutletLedger) {
    for (int s = 1; s <= 5; ++s)
        var->ov->h[s] = 0.0;
    ts_struct series;
    series.times = {var->now - 1.0, var->now + 1.0};
    series.values = {1.0, 0.2};
    series.count = 2;
    var->channel_opts->head_bound = 1;
    var->channel_opts->bound_ts_given = 1;
    var->chan->bound_ts_ptr = &series;
    fill(1.0);
    main_update_stream_head_bound(var.get());
    ex_section_on(var.get(), 2, var->chan->area);
    var->chan->chan_active = 1;
    const double start = storage();
    steps(100);
    EXPECT_LT(var->chan->chan_depth[5][1], 1.0);
    EXPECT_NEAR(start, storage() + var->ov->discharge_vol_sum, 1e-9 * start);
}

// Long-term dry period: a quiet, empty channel falls back to the overland clock and goes idle;
// a groundwater-driven step is halved to a whole number of base steps.
TEST_F(ChannelStep, DryPeriodClock) {
    struct dry_case {
        const char* name;
        int route_status;
        double expect_dt; // chan_dt after the step, s (0: the overland clock takes over)
    };
    // 3600 s halved while above 5 x 60 s gives 225 s, rounded down to 180 s.
    const dry_case cases[] = {{"empty channel goes idle", 0, 0.0},
                              {"aquifer feeding the channel", 1, 180.0}};
    for (const dry_case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int s = 1; s <= 5; ++s)
            var->ov->h[s] = 0.0;
        var->long_term = 1;
        var->subsurface->gw_clock.dt = 3600.0;
        var->dt = 60.0;
        var->ov->clock.dt_days = 1.0 / 24.0;
        var->ov->clock.next = var->now + 1.0;
        var->chan->chan_route_status = c.route_status;
        // The routing result of the last routed step decides (no routing runs in this one).
        var->chan->chan_active = 0;
        row();
        if (c.expect_dt == 0.0) {
            EXPECT_EQ(var->chan->chan_active, 0);
            EXPECT_EQ(var->chan->clock.next, var->ov->clock.next);
            EXPECT_EQ(var->chan->clock.dt_days, var->ov->clock.dt_days);
        } else {
            EXPECT_EQ(var->chan->clock.dt, c.expect_dt);
            EXPECT_NEAR(var->chan->clock.next, var->now + c.expect_dt / 86400.0, 1e-9);
        }
    }
}

} // namespace
