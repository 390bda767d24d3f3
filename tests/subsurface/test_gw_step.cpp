// The groundwater step on a hand-made run: a row of three stream cells over one trapezoid
// link of three nodes, with static heads (no soil model). A step that is not due changes
// nothing; the exchange of the past interval is tallied and handed to the head boundary; idle
// channels lose at most their water and book each node's loss to its cell; a gaining stream
// starts the channels on a step that is a whole number of base steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/route_fixture.h"
#include "channel/routing.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "input/xy_input.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "snow/snow_options.h"
#include "soil/soil_state.h"
#include "subsurface/gw_arrays.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "run/scheduler.h"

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
        var->subsurface->gw_simulation = 1;
        var->input->chan_explic = 1;
        var->chan->stream_loss = 1;
        var->subsurface_opts->water_table = 1;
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
        var->snow_opts->snow_calibrate = c == 0 ? 0 : 1;
        const double next = var->subsurface->gw_clock.next;
        const double before = storage();
        sched_after_step(var.get(), mainloop_groundwater(var.get()));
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
    sched_after_step(var.get(), mainloop_groundwater(var.get()));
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
    sched_after_step(var.get(), mainloop_groundwater(var.get()));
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
    // the exchange output sees each node's volume
    for (int n = 1; n <= 3; ++n)
        EXPECT_NEAR(g.av_qriv[n][1], g.river_source[n], 1e-12 * held[n]) << n;
}

// A gaining stream wakes the routing with a step of at most an hour that is a whole number of
// base steps: 4500 s halves to 2250 s, which becomes 2220 s with 60 s steps.
TEST_F(GwStep, IdleGainingChannelStartsTheChannels) {
    heads(100.8);
    fill(0.1);
    var->subsurface->river_source[3] = 4.0;
    sched_after_step(var.get(), mainloop_groundwater(var.get()));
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
    var->subsurface->lake_source.alloc(3, "s");
    const auto& lake_source = var->subsurface->lake_source;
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
    EXPECT_NEAR(lake_source[2], -0.2, 1e-15);
    EXPECT_NEAR(lake_source[3], 0.1, 1e-15);
    EXPECT_NEAR(ch.lake_volume[1] - 50.0, lake_source[2] + lake_source[3], 1e-13);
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
        sched_after_step(var.get(), mainloop_groundwater(var.get()));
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

// XY heads are applied at the step's start: a cell's head takes the series value and the
// water that moves is storage x change x cell area, into the gain or the loss totals.
TEST_F(GwStep, XYHeadsAreAppliedAndTheirGainsAndLossesBooked) {
    heads(99.0);
    xy_input& xy = var->options->xy_input;
    xy.gwpts.add_cells(2);
    const double to[] = {99.5, 98.0};
    for (int p = 0; p < 2; ++p) {
        ts_struct* ts = tsCreateEmptyTimeSeries();
        ts->name = "head" + std::to_string(p);
        ts->count = 1;
        ts->times = {0.0};
        ts->values = {to[p]};
        xy.gwpts[p].cell = p + 1;
        xy.gwpts[p].series = ts;
    }
    xy.num_gw = 2;
    sched_after_step(var.get(), mainloop_groundwater(var.get()));
    ASSERT_EQ(errptr.stop, 0);
    const subsurface_state& g = *var->subsurface;
    const double A = var->gridsize * var->gridsize;
    EXPECT_EQ(g.elevgw[1], 99.5);
    EXPECT_EQ(g.elevgw[2], 98.0);
    EXPECT_EQ(g.elevgw[3], 99.0);
    EXPECT_NEAR(g.tot_gw_xy_bound_gain, 0.3 * 0.5 * A, 1e-9);
    EXPECT_NEAR(g.tot_gw_xy_bound_loss, 0.3 * 1.0 * A, 1e-9);
    EXPECT_EQ(g.event_gw_xy_bound_gain, g.tot_gw_xy_bound_gain);
    EXPECT_EQ(g.event_gw_xy_bound_loss, g.tot_gw_xy_bound_loss);
    xy.num_gw = 0;
    tsDestroyTheList();
}

// The same three cells under a soil-moisture accounting zone (cm: zone 100 deep, layer 1 50
// deep; porosity 0.4, residual 0.05, field capacity 0.2) with no channel exchange: every cell
// alike, so that no water flows between them.
class GwAccounting : public GwStep {
  protected:
    void SetUp() override {
        GwStep::SetUp();
        var->chan->stream_loss = 0;
        var->input->sm_accounting = 1;
        var->soil->top_layer_depth = 50.0;
        var->soil->soil_moist_depth = 100.0;
        var->soil->event_running = 1;
        // The solver's neighbours: a row of three cells.
        for (auto* c : {&var->abovecon, &var->belowcon, &var->leftcon, &var->rightcon})
            c->alloc(3, "con");
        for (int i = 1; i <= 3; ++i) {
            var->leftcon[i] = i - 1;
            var->rightcon[i] = i < 3 ? i + 1 : 0;
        }
        soil_state& s = *var->soil;
        for (auto* a : {&s.phi_map, &s.thr_map, &s.field_capacity, &s.Ws1, &s.Ws1_L1, &s.Ws1_L2,
                        &s.soil_depth, &s.bottomfav, &s.gw_inf_redist_theta})
            a->alloc(3, "soil");
        s.yes_exfil.alloc(3, "yes_exfil");
        subsurface_state& g = *var->subsurface;
        for (int i = 1; i <= 3; ++i) {
            g.gwbound[i] = 1;
            g.gw_Kx_hycond[i] = g.gw_Ky_hycond[i] = 1e-4;
            g.DELX[i] = g.DELY[i] = var->gridsize;
            s.phi_map[i] = 0.4;
            s.thr_map[i] = 0.05;
            s.field_capacity[i] = 0.2;
            s.gw_inf_redist_theta[i] = 0.1;
        }
    }
    // A zone `depth` cm deep holding `water` cm, layer 1 filled first at the zone's moisture.
    void zone(double depth, double water) {
        soil_state& s = *var->soil;
        for (int i = 1; i <= 3; ++i) {
            s.soil_depth[i] = depth;
            s.Ws1[i] = water;
            s.Ws1_L1[i] = water * std::min(depth, 50.0) / depth;
            s.Ws1_L2[i] = water - s.Ws1_L1[i];
        }
    }
};

// The branches of the zone's update after the solve, for a table that falls below the zone,
// moves below it, falls or rises within it, reaches the ground, and for a zone holding more
// than its porosity or less than its residual moisture.
TEST_F(GwAccounting, TheZoneFollowsTheTable) {
    struct zone_case {
        const char* name;
        double head, depth, water; // start head (m; ground 101), zone depth and water (cm)
        double drop;               // head drop the pumping makes over the step (m)
        double store;              // storage coefficient at the start head
    };
    const zone_case cases[] = {
        {"table falls below the zone", 100.4, 60.0, 12.0, 0.6, 0.4},
        {"table moves below the zone", 99.5, 100.0, 20.0, 0.1, 0.3},
        {"table falls within the zone", 100.4, 60.0, 12.0, 0.2, 0.4},
        {"table risen into the zone", 100.4, 80.0, 16.0, 0.0, 0.4},
        {"zone over its porosity", 100.4, 60.0, 30.0, 0.0, 0.4},
        {"zone under its residual moisture", 100.4, 60.0, 2.0, 0.0, 0.4},
        {"table above the ground", 101.05, 60.0, 12.0, 0.0, 1.0},
    };
    const double dt = 4500.0;
    for (const zone_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        heads(c.head);
        zone(c.depth, c.water);
        for (int i = 1; i <= 3; ++i)
            var->subsurface->qwell_static[i] = c.drop * c.store / dt;
        sched_after_step(var.get(), mainloop_groundwater(var.get()));
        ASSERT_EQ(errptr.stop, 0);
        const soil_state& s = *var->soil;
        const subsurface_state& g = *var->subsurface;
        EXPECT_NEAR(c.head - g.elevgw[2], c.drop, 1e-6);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const double d = (101.0 - g.elevgw[i]) * 100.0; // the table's depth now, cm
            const double r = g.elevgw[i] - c.head;
            // Expected zone depth and water, and the water moved down to the aquifer (cm).
            double depth = d, water = c.water, down = 0.0, unsat = 0.0;
            int exfil = 0;
            if (d <= 0.0) {
                depth = water = 0.0;
                down = c.water;
                exfil = 1;
            } else if (d > 100.0) {
                depth = 100.0;
                const double filled = c.depth < 100.0 ? 0.2 * (100.0 - c.depth) : 0.0;
                water += filled;
                down = -filled;
                unsat = 0.1 * (r + (100.0 - std::min(c.depth, 100.0)) / 100.0) * 100.0;
            } else if (d > c.depth) {
                water += 0.2 * (d - c.depth);
                down = -0.2 * (d - c.depth);
            }
            if (depth > 0.0 && water / depth > 0.4) {
                down += water - 0.4 * depth;
                water = 0.4 * depth;
            } else if (depth > 0.0 && water / depth < 0.05) {
                down += water - 0.05 * depth;
                water = 0.05 * depth;
            }
            EXPECT_NEAR(s.soil_depth[i], depth, 1e-9);
            EXPECT_NEAR(s.Ws1[i], water, 1e-9);
            EXPECT_NEAR(s.Ws1_L1[i] + s.Ws1_L2[i], s.Ws1[i], 1e-9);
            EXPECT_NEAR(s.bottomfav[i], down, 1e-9);
            EXPECT_EQ(s.yes_exfil[i], exfil);
            EXPECT_NEAR(g.gw_unsat_exchange[i], unsat, 1e-9);
        }
        // The accounting storage: the zone's porosity within it, the aquifer's below, 1 above
        // the ground.
        EXPECT_EQ(g.STOR[2], c.store);
        TearDown();
    }
}

// Groundwater reaching the surface under a channel lake or an overland lake is the lake's:
// the cell is not marked for exfiltration, but its zone's water still goes down.
TEST_F(GwAccounting, ExfiltrationUnderALakeIsTheLakes) {
    enum { none, channel_lake, overland_lake };
    for (int kind : {none, channel_lake, overland_lake}) {
        SCOPED_TRACE(kind);
        SetUp();
        heads(101.05);
        zone(60.0, 12.0);
        channel_state& ch = *var->chan;
        ch.lake_mask.alloc(3, "lake_mask");
        var->ov->oland_lake_mask.alloc(3, "oland_lake_mask");
        ch.lakes_present = kind == channel_lake;
        var->overland_opts->overland_lake_map = kind == overland_lake;
        ch.lake_mask[2] = kind == channel_lake ? 1 : 0;
        var->ov->oland_lake_mask[2] = kind == overland_lake ? 1 : 0;
        sched_after_step(var.get(), mainloop_groundwater(var.get()));
        ASSERT_EQ(errptr.stop, 0);
        const soil_state& s = *var->soil;
        EXPECT_EQ(s.yes_exfil[1], 1);
        EXPECT_EQ(s.yes_exfil[2], kind == none ? 1 : 0);
        EXPECT_EQ(s.bottomfav[2], 12.0);
        EXPECT_EQ(s.Ws1[2], 0.0);
        TearDown();
    }
}

// The exfiltration the aquifer owes the surface is the soil's: the solve takes in a free cell's,
// a held cell's goes to the boundary, and the soil's array is cleared for both.
TEST_F(GwAccounting, OwedExfiltrationIsTakenAndCleared) {
    double bound[2] = {0.0, 0.0}, A = 0.0;
    for (int with_held : {0, 1}) {
        SCOPED_TRACE(with_held);
        SetUp();
        heads(100.4);
        zone(60.0, 12.0);
        var->subsurface->gwbound[3] = 2;
        soil_state& s = *var->soil;
        s.exfiltrate.alloc(3, "exfiltrate");
        s.exfiltrate[1] = 0.001;
        s.exfiltrate[3] = with_held ? 0.002 : 0.0;
        mainloop_groundwater(var.get());
        ASSERT_EQ(errptr.stop, 0);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(s.exfiltrate[i], 0.0) << i;
        bound[with_held] = var->subsurface->tot_gw_head_bound_flux;
        A = var->gridsize * var->gridsize;
        TearDown();
    }
    EXPECT_NEAR(bound[1] - bound[0], 0.002 * A, 1e-9 * A);
}

// A head that is not a number after the accounting solve stops the run with its message.
TEST_F(GwAccounting, ANaNHeadAfterTheSolveStopsTheRun) {
    heads(100.4);
    zone(60.0, 12.0);
    var->subsurface->qwell_static[2] = std::numeric_limits<double>::quiet_NaN();
    capture();
    sched_after_step(var.get(), mainloop_groundwater(var.get()));
    const std::string out = captured();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("A non-real value for the groudwater head was detected for in cell 2 after "
                       "running the groundwater flow routine.\n"),
              std::string::npos)
        << out;
}

// A zone without porosity gives no storage term: the aquifer's porosity stands in for it, with
// a message per cell.
TEST_F(GwAccounting, AZoneWithoutPorosityTakesTheAquifersStorage) {
    heads(100.4);
    zone(60.0, 12.0);
    for (int i = 1; i <= 3; ++i)
        var->soil->phi_map[i] = 0.0;
    capture();
    sched_after_step(var.get(), mainloop_groundwater(var.get()));
    const std::string out = captured();
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->subsurface->STOR[2], 0.3);
    std::string three;
    for (int k = 0; k < 3; ++k)
        three += "there is a problem with groundwater storage term\n";
    EXPECT_EQ(out, three);
}

} // namespace
