// The groundwater step on a hand-made run: a row of three stream cells over one trapezoid
// link of three nodes, with static heads (no soil model). A step that is not due changes
// nothing; the exchange of the past interval is tallied and handed to the head boundary; idle
// channels lose at most their water and book each node's loss to its cell; a gaining stream
// starts the channels on a step that is a whole number of base steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/route_fixture.h"
#include "channel/routing.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"
#include "subsurface/gw_arrays.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_state.h"

namespace {

constexpr double kNow = 2459000.5;

class GwStep : public RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        test_link t;
        t.nodes = 3;
        t.dx = 20.0;
        t.bottom = 2.0;
        t.side = 1.0;
        t.slope = 0.0;
        network({t});
        var->chan->chan_active = 0;
        var->num_cells = 3;
        var->rows = 1;
        var->cols = 3;
        var->mask.alloc(1, 3, "mask");
        var->elev.alloc(3, "elev");
        for (int i = 1; i <= 3; ++i) {
            var->mask[1][i] = i;
            var->elev[i] = 101.0; // the bed lies 1 m below the ground
        }
        var->input->gw_simulation = 1;
        var->input->chan_explic = 1;
        var->input->stream_loss = 1;
        var->options->water_table = 1;
        var->dt = 60.0;
        var->time_tol = 1e-6;
        var->now = kNow;
        alloc_gw_arrays(var.get());
        subsurface_state& g = *var->subsurface;
        for (int i = 1; i <= 3; ++i) {
            g.gwbound[i] = 4;
            g.bottom_elev[i] = 80.0;
            g.gw_array_porosity[i] = g.STOR[i] = 0.3;
        }
        g.av_qriv.alloc(var->chan->node_dim, var->chan->link_dim, "av_qriv");
        g.gw_clock.set_step(4500.0);
        g.gw_clock.next = kNow;
        g.gw_clock.last = kNow - g.gw_clock.dt_days;
        channel_state& ch = *var->chan;
        ch.Krb.alloc(ch.node_dim, ch.link_dim, "Krb");
        ch.Mrb.alloc(ch.node_dim, ch.link_dim, "Mrb");
        ch.qriv.alloc(ch.node_dim, ch.link_dim, "qriv");
        for (int n = 1; n <= 3; ++n) {
            ch.Krb[n][1] = 0.36; // per hour: 1e-4 per second
            ch.Mrb[n][1] = 1.0;
        }
        ch.streamcells = 3;
        ch.gst_ncellsingrid.alloc(3, "n");
        ch.gst_link.alloc(3, 1, "l");
        ch.gst_node.alloc(3, 1, "n");
        ch.gst_gnum.alloc(3, 1, "g");
        ch.gst_pct.alloc(3, 1, "p");
        ch.gst_qriv.alloc(3, 1, "q");
        for (int s = 1; s <= 3; ++s) {
            ch.gst_ncellsingrid[s] = 1;
            ch.gst_link[s][1] = 1;
            ch.gst_node[s][1] = s;
            ch.gst_gnum[s][1] = s;
            ch.gst_pct[s][1] = 1.0;
        }
    }
    void heads(double h) {
        for (int i = 1; i <= 3; ++i)
            var->subsurface->elevgw[i] = h;
    }
};

TEST_F(GwStep, NotDueOrSnowCalibrationChangesNothing) {
    heads(100.5);
    fill(0.5);
    var->subsurface->river_source[1] = 5.0;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        var->subsurface->gw_clock.next = c == 0 ? kNow + 0.01 : kNow;
        var->options->snow_calibrate = c == 0 ? 0 : 1;
        const double next = var->subsurface->gw_clock.next;
        const double before = storage();
        mainloop_groundwater(var.get());
        EXPECT_EQ(var->subsurface->gw_clock.next, next);
        EXPECT_EQ(var->subsurface->river_source[1], 5.0);
        EXPECT_EQ(var->chan->tot_gw_to_river_flux, 0.0);
        EXPECT_EQ(storage(), before);
    }
}

// Static heads: the past interval's exchange is tallied and handed to the head boundary, so
// that the aquifer's ledger stays closed; the clock moves on.
TEST_F(GwStep, StaticHeadsTallyTheExchangeAndAdvance) {
    heads(99.0); // below the dry bed: nothing exchanges now
    var->subsurface->river_source[1] = 3.0;
    var->subsurface->river_source[2] = -1.0;
    mainloop_groundwater(var.get());
    ASSERT_EQ(errptr.stop, 0);
    const subsurface_state& g = *var->subsurface;
    EXPECT_EQ(var->chan->tot_gw_to_river_flux, 3.0);
    EXPECT_EQ(var->chan->event_chan_to_gw_vol, 1.0);
    EXPECT_EQ(g.river_source[1], 0.0);
    EXPECT_EQ(g.river_source[2], 0.0);
    EXPECT_EQ(g.tot_gw_inputs, -2.0);
    EXPECT_EQ(g.tot_gw_head_bound_flux, 2.0);
    EXPECT_EQ(g.elevgw[1], 99.0);
    EXPECT_NEAR(g.gw_clock.next, kNow + 4500.0 / 86400.0, 1e-12);
    EXPECT_EQ(var->chan->chan_active, 0);
}

// A losing stream whose loss over the step exceeds its water loses exactly its water, and each
// node's cell books what its node lost.
TEST_F(GwStep, IdleLosingChannelLosesAtMostItsWater) {
    heads(90.0);
    fill(0.2);
    for (int n : {1, 3})
        var->chan->Krb[n][1] = 3.6; // loses its water in far less than the step
    double held[4] = {};
    for (int n = 1; n <= 3; ++n)
        held[n] = var->chan->area[n][1] * var->chan->chan_dx[1];
    var->chan->Krb[2][1] = 0.0036; // node 2 loses only a little
    const double a2 = var->chan->area[2][1];
    mainloop_groundwater(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->chan->chan_route_status, 2);
    const subsurface_state& g = *var->subsurface;
    for (int n : {1, 3}) {
        EXPECT_EQ(var->chan->area[n][1], 0.0) << n;
        EXPECT_NEAR(g.river_source[n], -held[n], 1e-12 * held[n]) << n;
    }
    const double lost = a2 - var->chan->area[2][1];
    EXPECT_GT(lost, 0.0);
    EXPECT_LT(lost, a2);
    EXPECT_NEAR(g.river_source[2], -lost * var->chan->chan_dx[1], 1e-12 * held[2]);
    EXPECT_NEAR(g.av_qriv[2][1], var->chan->qriv[2][1], 1e-18);
}

// A gaining stream wakes the routing with a step of at most an hour that is a whole number of
// base steps: 4500 s halves to 2250 s, which becomes 2220 s with 60 s steps.
TEST_F(GwStep, IdleGainingChannelStartsTheChannels) {
    heads(100.8);
    fill(0.1);
    var->subsurface->river_source[3] = 4.0;
    mainloop_groundwater(var.get());
    ASSERT_EQ(errptr.stop, 0);
    const channel_state& ch = *var->chan;
    EXPECT_EQ(ch.chan_route_status, 1);
    EXPECT_EQ(ch.chan_active, 1);
    EXPECT_EQ(ch.clock.dt, 2220.0);
    EXPECT_EQ(ch.clock.next, kNow);
    EXPECT_NEAR(ch.clock.last, kNow - 2220.0 / 86400.0, 1e-12);
    EXPECT_GT(ch.qriv[1][1], 0.0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(var->subsurface->river_source[i], 0.0);
}

// Lake-bed rates are per metre of cell width: a cell's volume is rate x step x cell size, and
// the lake's volume changes by what its cells book.
TEST_F(GwStep, LakeBedVolumesArePerMetreOfCellWidth) {
    channel_state& ch = *var->chan;
    ch.num_lakes = 1;
    ch.lake_gw_exchange = 1;
    ch.lake_cells.alloc(1, "c");
    ch.lake_volume.alloc(1, "v");
    ch.lake_in_dv.alloc(1, "i");
    ch.lake_out_dv.alloc(1, "o");
    ch.calc_loss.alloc(1, "l");
    ch.lake_search.alloc(1, 2, 2, "s");
    ch.gst_qlake.alloc(3, "q");
    ch.lake_source.alloc(3, "s");
    ch.calc_loss[1] = 1;
    ch.lake_cells[1] = 2;
    ch.lake_volume[1] = 50.0;
    for (int k = 1; k <= 2; ++k) {
        ch.lake_search[1][1][k] = 1;
        ch.lake_search[1][2][k] = k + 1;
    }
    ch.gst_qlake[2] = -1e-4;
    ch.gst_qlake[3] = 5e-5;
    chan_lake_bed_exchange(var.get(), 100.0);
    EXPECT_NEAR(ch.lake_source[2], -0.2, 1e-15);
    EXPECT_NEAR(ch.lake_source[3], 0.1, 1e-15);
    EXPECT_NEAR(ch.lake_volume[1] - 50.0, ch.lake_source[2] + ch.lake_source[3], 1e-13);
    EXPECT_NEAR(ch.lake_out_dv[1], 0.2, 1e-15);
    EXPECT_NEAR(ch.lake_in_dv[1], 0.1, 1e-15);
}

// Groundwater at the ground between events starts a wet period on the base step; during an
// event, or with a wet period running, nothing changes.
TEST_F(GwStep, ExfiltrationBetweenEventsStartsAWetPeriod) {
    heads(99.0);
    var->base_dt = 30.0;
    var->soil->yes_exfil.alloc(3, "yes_exfil");
    var->soil->yes_exfil[2] = 1;
    for (int running : {1, 0}) {
        SCOPED_TRACE(running);
        var->soil->event_running = running;
        var->ov->clock.set_step(600.0);
        var->ov->clock.next = kNow + 1.0;
        var->subsurface->gw_clock.next = var->now;
        mainloop_groundwater(var.get());
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->subsurface->gw_exfiltration, 1);
        EXPECT_EQ(var->soil->wet_period, running ? 0 : 1);
        EXPECT_EQ(var->ov->clock.dt, running ? 600.0 : 30.0);
        EXPECT_EQ(var->soil->inf_clock.dt, running ? 0.0 : 30.0);
        EXPECT_NEAR(var->ov->clock.next, running ? kNow + 1.0 : kNow + 30.0 / 86400.0, 1e-12);
        EXPECT_EQ(var->wet_start_time, running ? 0.0 : kNow);
    }
}

TEST_F(GwStep, StaticHeadsAreAnnouncedAtStartUp) {
    capture();
    gw_warn_static_heads(var.get());
    var->input->sm_accounting = 1;
    gw_warn_static_heads(var.get());
    const std::string out = captured();
    EXPECT_EQ(out, "Warning: GW_SIMULATION without INF_RICHARDS or soil-moisture accounting: the "
                   "groundwater heads stay as read\n");
}

} // namespace
