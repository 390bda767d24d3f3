// The drain step on the 3 x 4 grid of the pipe fixtures (cells of 10 m): inlets that take
// ponded water by their depth thresholds, flows that reach the outlet in the step they enter,
// where the volumes are booked with and without high-head release, outlets onto cells, the
// groundwater of leaky pipes, the dry-period clock, the wake-ups and a NaN delivery.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "pipe_fixture.h"
#include "soil/soil_state.h"
#include "subsurface/drain_step.h"
#include "subsurface/drains.h"
#include "subsurface/sub_clocks.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"
#include "run/run_record.h"
#include "run/scheduler.h"

using namespace pipe_test;

namespace {

constexpr double kNow = 2459000.5;
constexpr double kDt = 60.0;

// Two links in series: 1 from junction 1 (cell 5) through node 2 (cell 10) to junction 2
// (cell 9), 2 from junction 2 to junction 3, an outlet into channel link 1 node 3 (cell 7).
// Inlet codes: junctions 1 and 2 and node 2 take all ponded water.
const std::string kSeries = "SJUNC 1 10 8 1 10 2 2\nSJUNC 2 10 8 1 10 3 2\nSJUNC 3 10 8 1 999 1 3\n"
                            "CONNECT 1 1 2\nSLINK 1 2\nNODE 1 10 8 1 0 2 2\nNODE 2 10 8 1 10 3 3\n"
                            "NODE 3 10 8 1 0 3 2\nPIPE 1 1 0.3 0 0.01 0.013 10 0 0 0\n"
                            "PIPE 2 1 0.3 0 0.01 0.013 10 0 0 0\n"
                            "CONNECT 2 2 3\nSLINK 2 1\nNODE 1 10 8 1 0 3 2\nNODE 2 10 8 1 0 2 4\n"
                            "PIPE 1 1 0.3 0 0.01 0.013 10 0 0 0\n";

// The series with its first pipe leaky (10 cm/h, drains 20 m apart), crossing cell 5 whole.
const std::string kGridPipe = "GRIDPIPEFILE\nPIPECELLS 1\nCELLIJ 2 2\nNUMPIPES 1\nSPIPE 1 1 1.0\n";
std::string leaky_series() {
    std::string s = kSeries;
    const std::string dry = "PIPE 1 1 0.3 0 0.01 0.013 10 0 0 0";
    return s.replace(s.find(dry), dry.size(), "PIPE 1 1 0.3 0 0.01 0.013 10 10 20 0");
}

class DrainStep : public PipeTest {
  protected:
    korve_test::TempDir dir;
    std::unique_ptr<run_record> var = pipe_run_state();

    // Reads `net` (and a drain grid-pipe file) and readies the step's run state.
    drain_var_struct& setup(const std::string& net, const std::string& gpi = "") {
        korve_test::write_file(dir.file("d.txt"), net);
        var->subsurface_opts->storm_drain = 1;
        var->subsurface_opts->storm_drain_file = dir.file("d.txt");
        if (!gpi.empty()) {
            korve_test::write_file(dir.file("d.gpi"), gpi);
            var->subsurface_opts->drain_grid_pipe_file = dir.file("d.gpi");
        }
        var->gridsize = 10.0;
        var->time_tol = 1e-6;
        var->now = kNow;
        var->ov->h.alloc(var->num_cells, "h");
        var->elev.alloc(var->num_cells, "elev");
        var->ov->clock.set_step(kDt);
        var->ov->clock.last = kNow;
        var->ov->clock.next = kNow + var->ov->clock.dt_days;
        var->chan->clock.set_step(600.0);
        var->chan->chan_active = 1;
        var->soil->wet_period = 1;
        subsurface_state& g = *var->subsurface;
        g.drain_clock.set_step(kDt);
        g.drain_clock.last = kNow - g.drain_clock.dt_days;
        g.drain_clock.next = kNow;
        testing::internal::CaptureStdout();
        Read_Drain_Pipe_Network(var.get());
        if (!errptr.stop) Setup_Drain_Info(var.get());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(errptr.stop, 0) << out;
        return *var->subsurface->drain_vars;
    }

    std::string step() {
        testing::internal::CaptureStdout();
        sched_after_step(var.get(), mainloop_drains(var.get()));
        return testing::internal::GetCapturedStdout();
    }
};

} // namespace

// Water at the upstream junction, along the link and at the middle junction reaches the
// channel outlet in the same step; the junction inlet needs more than 1e-8 m, the node's more
// than 1e-16 m.
TEST_F(DrainStep, InletsReachTheOutletInOneStep) {
    drain_var_struct& d = setup(kSeries);
    double* h = var->ov->h;
    h[5] = 0.01;
    h[9] = 0.02;
    h[10] = 1e-15;
    EXPECT_EQ(step(), "");
    const double V = (0.01 + 0.02 + 1e-15) * 100.0;
    EXPECT_NEAR(d.q_to_channel[3], V, 1e-12);
    EXPECT_NEAR(d.Q_junc[3], V / kDt, 1e-8); // the step comes from Julian times
    EXPECT_EQ(h[5], 0.0);
    EXPECT_EQ(h[9], 0.0);
    EXPECT_EQ(h[10], 0.0);
    EXPECT_NEAR(d.ov_to_drain_vol, V, 1e-12);
    EXPECT_NEAR(d.total_ov_to_drain_vol, V, 1e-12);
    EXPECT_EQ(d.drain_to_chan_vol, 0.0); // booked by the channel step
    EXPECT_EQ(d.drain_to_chan_flag, 1);
    EXPECT_DOUBLE_EQ(var->subsurface->drain_clock.next, kNow + kDt / 86400.0);

    // Thresholds: 1e-9 m at a junction stays; 1e-16 m at a node stays; 2e-16 m goes.
    var->now = var->subsurface->drain_clock.next;
    h[5] = 1e-9;
    h[10] = 2e-16;
    step();
    EXPECT_EQ(h[5], 1e-9);
    EXPECT_EQ(h[10], 0.0);
    EXPECT_NEAR(d.q_to_channel[3], V + 2e-14, 1e-12);
    var->now = var->subsurface->drain_clock.next;
    h[10] = 1e-16;
    step();
    EXPECT_EQ(h[10], 1e-16);

    // A step of no length (the first pass of an event run) moves nothing.
    var->now = var->subsurface->drain_clock.last = var->subsurface->drain_clock.next;
    h[9] = 0.02;
    EXPECT_EQ(step(), "");
    EXPECT_EQ(h[9], 0.02);
    EXPECT_EQ(errptr.code, 0);
    EXPECT_DOUBLE_EQ(var->subsurface->drain_clock.next, var->now + kDt / 86400.0);
}

// High-head release changes where the channel's volume is booked, never the amount; volumes
// that wait for the channel's step are booked once.
TEST_F(DrainStep, ReleaseSwitchChangesOnlyTheBooking) {
    for (int release : {0, 1}) {
        var = pipe_run_state();
        drain_var_struct& d = setup(kSeries);
        var->subsurface_opts->high_head_release = release;
        var->ov->h[5] = 0.01;
        step();
        EXPECT_NEAR(d.q_to_channel[3], 1.0, 1e-12) << release;
        EXPECT_NEAR(d.drain_to_chan_vol, release ? 1.0 : 0.0, 1e-12) << release;
        EXPECT_NEAR(d.total_drain_to_chan_vol, release ? 1.0 : 0.0, 1e-12) << release;
        EXPECT_EQ(var->ov->h[5], 0.0) << release;
        // A second drain step before the channel routes: each volume is booked once.
        var->now = var->subsurface->drain_clock.next;
        var->ov->h[5] = 0.01;
        step();
        EXPECT_NEAR(d.q_to_channel[3], 2.0, 1e-12) << release;
        EXPECT_NEAR(d.total_drain_to_chan_vol, release ? 2.0 : 0.0, 1e-12) << release;
    }
}

// An outlet onto the cell whose inlet feeds it: the water taken and the water given back are
// both booked whole, and the cell keeps its water.
TEST_F(DrainStep, OutletOntoACellBooksBothWays) {
    drain_var_struct& d = setup("SJUNC 1 10 8 1 10 2 2\nSJUNC 2 10 8 1 888 2 2\n"
                                "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 10 8 1 0 2 2\n"
                                "NODE 2 10 8 1 0 2 2\nPIPE 1 1 0.3 0 0.01 0.013 10 0 0 0\n");
    var->ov->h[5] = 0.01;
    var->soil->wet_period = 0;
    var->ov->clock.last = kNow - 1.0;
    step();
    EXPECT_NEAR(var->ov->h[5], 0.01, 1e-15);
    EXPECT_NEAR(d.ov_to_drain_vol, 1.0, 1e-12);
    EXPECT_NEAR(d.drain_to_ov_vol, 1.0, 1e-12);
    EXPECT_EQ(d.q_to_cell[2], 0.0);
    // The water on the cells wakes the overland side.
    EXPECT_EQ(var->soil->wet_period, 1);
    EXPECT_EQ(var->ov->clock.last, kNow);
}

// A NaN delivery onto a cell ends the run with its lines and the fatal code.
TEST_F(DrainStep, NaNOutflowEndsTheRun) {
    drain_var_struct& d = setup("SJUNC 1 10 8 1 0 2 2\nSJUNC 2 10 8 1 888 2 3\n"
                                "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 10 8 1 0 2 2\n"
                                "NODE 2 10 8 1 0 2 3\nPIPE 1 1 0.3 0 0.01 0.013 10 0 0 0\n");
    d.drain_tile_flow.alloc(2, 1, "drain_tile_flow");
    d.drain_tile_flow[1][1] = std::numeric_limits<double>::quiet_NaN();
    d.drain_gw_active = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(drain(var.get(), d, kDt, 10.0, 6, "d.txt"), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Flow from drainage junction 2 to overland cell 6 is NaN \n"
                        "Check your drainage network \n ",
                        0),
              0u)
        << out;
    EXPECT_EQ(errptr.code, ERR_FATAL_DRAIN_NAN);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->ov->h[6], 0.0);
}

// Leaky pipes: without a water table, or without leaky pipes, the aquifer's tile volume stays;
// under a water table the inflow leaves the aquifer, is booked, and reaches the outlet.
TEST_F(DrainStep, GroundwaterOfLeakyPipes) {
    const std::string gpi = kGridPipe, leaky = leaky_series();
    {
        drain_var_struct& d = setup(kSeries);
        var->subsurface_opts->water_table = 1;
        var->subsurface->vol_tile_grid.alloc(var->num_cells, "vol_tile_grid");
        var->subsurface->vol_tile_grid[5] = 3.0;
        step();
        EXPECT_EQ(var->subsurface->vol_tile_grid[5], 3.0);
        EXPECT_EQ(d.gw_to_drain_vol, 0.0);
    }
    var = pipe_run_state();
    drain_var_struct& d = setup(leaky, gpi);
    ASSERT_EQ(d.leaky, 1);
    var->subsurface_opts->water_table = 1;
    subsurface_state& g = *var->subsurface;
    g.elevgw.alloc(var->num_cells, "elevgw");
    g.bottom_elev.alloc(var->num_cells, "bottom_elev");
    for (int i = 1; i <= var->num_cells; ++i) {
        var->elev[i] = 10.0;
        g.elevgw[i] = 9.5; // the inverts lie at 8 m
        g.bottom_elev[i] = 0.0;
    }
    const std::string out = step();
    EXPECT_EQ(out, "");
    EXPECT_EQ(d.drain_gw_active, 1);
    const double v = g.vol_tile_grid[5];
    EXPECT_GT(v, 0.0);
    EXPECT_EQ(d.gw_to_drain_vol, v);
    EXPECT_EQ(d.total_gw_to_drain_vol, v);
    EXPECT_EQ(d.drain_Q_tile_grid[5], 0.0);
    EXPECT_EQ(d.drain_tile_flow[1][1], 0.0);
    EXPECT_NEAR(d.q_to_channel[3], v, 1e-15);
    // Off: the water table below every pipe.
    for (int i = 1; i <= var->num_cells; ++i)
        g.elevgw[i] = 7.0;
    var->now = g.drain_clock.next;
    step();
    EXPECT_EQ(d.drain_gw_active, 0);
    EXPECT_EQ(g.vol_tile_grid[5], v);
}

// A leaky network under a water table needs the aquifer bottom: refused at start-up.
TEST_F(DrainStep, LeakyPipesUnderAWaterTableNeedTheAquifer) {
    const std::string gpi = kGridPipe, leaky = leaky_series();
    korve_test::write_file(dir.file("d.txt"), leaky);
    korve_test::write_file(dir.file("d.gpi"), gpi);
    var->subsurface_opts->storm_drain = 1;
    var->subsurface_opts->water_table = 1;
    var->subsurface_opts->storm_drain_file = dir.file("d.txt");
    var->subsurface_opts->drain_grid_pipe_file = dir.file("d.gpi");
    testing::internal::CaptureStdout();
    Read_Drain_Pipe_Network(var.get());
    Setup_Drain_Info(var.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("Error: WATER_TABLE with leaky pipes in the STORM_DRAIN network needs the "
                       "aquifer bottom that GW_SIMULATION or INF_RICHARDS reads\n"),
              std::string::npos)
        << out;
}

// In a dry long-term period, with the water table below the pipes, the drain clock follows the
// overland clock; water on its way to the channel wakes a resting channel.
TEST_F(DrainStep, DryClockAndChannelWakeUp) {
    drain_var_struct& d = setup(kSeries);
    var->long_term = 1;
    var->soil->wet_period = 0;
    var->ov->clock.set_step(3600.0);
    var->ov->clock.next = kNow + 0.5;
    step();
    EXPECT_EQ(var->subsurface->drain_clock.next, kNow + 0.5);
    EXPECT_EQ(var->subsurface->drain_clock.dt_days, var->ov->clock.dt_days);

    var->now = kNow + 0.5;
    var->chan->chan_active = 0;
    var->ov->h[9] = 0.01;
    step();
    EXPECT_NEAR(d.q_to_channel[3], 1.0, 1e-12);
    EXPECT_EQ(var->chan->chan_active, 1);
    EXPECT_EQ(var->chan->clock.last, kNow + 0.5);
    EXPECT_DOUBLE_EQ(var->chan->clock.next, kNow + 0.5 + 600.0 / 86400.0);
    EXPECT_EQ(var->chan->clock.dt, 3600.0);
    // Water flowed: the drain clock goes on with the step it took over.
    EXPECT_DOUBLE_EQ(var->subsurface->drain_clock.next, kNow + 0.5 + 3600.0 / 86400.0);
}

// The event start clears the event's drain volumes (the run's stay) and marks the drains
// active; at the run's start a long-term run's drains wait for the first event unless leaky
// pipes lie under a simulated aquifer.
TEST_F(DrainStep, EventStartAndClockStart) {
    drain_var_struct& d = setup(leaky_series(), kGridPipe);
    d.ov_to_drain_vol = d.drain_to_chan_vol = d.drain_to_ov_vol = 1.0;
    d.gw_to_drain_vol = d.drain_to_superlink_vol = d.total_ov_to_drain_vol = 1.0;
    pipe_event_start(var.get());
    EXPECT_EQ(d.ov_to_drain_vol + d.drain_to_chan_vol + d.drain_to_ov_vol + d.gw_to_drain_vol +
                  d.drain_to_superlink_vol,
              0.0);
    EXPECT_EQ(d.total_ov_to_drain_vol, 1.0);
    EXPECT_EQ(d.active, 1);

    var->long_term = 1;
    for (int gw : {0, 1}) {
        d.active = 0;
        var->subsurface->gw_simulation = gw;
        pipe_clocks_start(var.get(), kNow, kNow + 3.0);
        EXPECT_EQ(var->subsurface->drain_clock.last, gw ? kNow : kNow + 3.0) << gw;
        EXPECT_EQ(d.active, gw) << gw;
    }
}
