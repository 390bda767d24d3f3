// The storm-sewer loop step: its clock, the solver calls, the bookings, the sleep in dry
// long-term periods, the outlets' messages and the flow file; and whole runs through the
// driver in which rain reaches the channel through the sewer.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/balance_state.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "subsurface/sub_clocks.h"
#include "soil/soil_state.h"
#include "sewer_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

using sewer_test::sewer_state;
using sewer_test::superlink_text;

constexpr double kDay = 86400.0;

// An inlet taking all the ponded water of cell 5 and a sump-bottomed junction, both draining
// through superlinks into an outlet on channel link 1, node 3.
const std::string kNet = "SJUNC 1 15 10 2 10 2 2\nSJUNC 2 15 9.5 4 0 0 0\n"
                         "SJUNC 3 15 9.5 1 999 1 3\n" +
                         superlink_text(1, 1, 3, 2, 10.0, 0.5, 20.0, 0.002) +
                         superlink_text(2, 2, 3, 2, 10.0, 0.5, 20.0, 0.002);

class SewerStep : public pipe_test::PipeTest {
  protected:
    korve_test::WorkInTempDir work{"korve_sewer_step"};
    std::unique_ptr<main_var_struct> var = sewer_state(kNet);

    void SetUp() override {
        pipe_test::PipeTest::SetUp();
        var->now = 10.0;
        var->time_tol = 1e-8;
        process_clock& c = var->subsurface->superlink_clock;
        c.set_step(60.0);
        c.last = var->now - c.dt_days;
        c.next = var->now;
        var->subsurface->superlink_active = 1;
        var->ov->clock.set_step(60.0);
        var->ov->clock.next = var->now + 60.0 / kDay;
    }
    // Runs the step at now, then moves now to the sewer's next step.
    void step() {
        testing::internal::CaptureStdout();
        mainloop_superlink_routing(var.get());
        last_screen = testing::internal::GetCapturedStdout();
        var->now = var->subsurface->superlink_clock.next;
    }
    std::string last_screen;
};

TEST_F(SewerStep, InactiveOrNotDueDoesNothing) {
    var->subsurface->superlink_active = 0;
    var->ov->h[5] = 0.1;
    step();
    var->subsurface->superlink_active = 1;
    var->now += 1.0; // not due
    step();
    EXPECT_EQ(var->subsurface->superlink_calls, 0);
    EXPECT_EQ(var->ov->h[5], 0.1);
    EXPECT_FALSE(std::filesystem::exists("superlink_flows.out"));
}

TEST_F(SewerStep, CallsCountFromZeroAndTheFlowFileHasALineEach) {
    var->ov->h[5] = 0.1;
    step();
    EXPECT_EQ(var->subsurface->superlink.substeps, 1); // no Courant limit at the first call
    EXPECT_EQ(var->ov->h[5], 0.0);
    EXPECT_NEAR(var->subsurface->ov_to_superlink_vol, 10.0, 1e-12);
    EXPECT_EQ(var->subsurface->superlink_init_vol, 0.0);
    step();
    EXPECT_GT(var->subsurface->superlink_init_vol, 0.0);
    step();
    EXPECT_EQ(var->subsurface->superlink_calls, 3);
    EXPECT_GT(var->subsurface->superlink.substeps, 1);
    const std::string file = korve_test::read_file("superlink_flows.out");
    EXPECT_EQ(file.rfind("Call# VtoSL VtoKORVE   QtoSL    QtoKORVE \n0 ", 0), 0u) << file;
    EXPECT_NE(file.find("\n1 "), std::string::npos);
    EXPECT_NE(file.find("\n2 "), std::string::npos);
}

TEST_F(SewerStep, ChannelOutletVolumesAreBookedHereOnlyWithRelease) {
    for (int release : {0, 1}) {
        var = sewer_state(kNet);
        SetUp();
        var->options->high_head_release = release;
        var->ov->h[5] = 0.1;
        for (int i = 0; i < 20; ++i)
            step();
        const double delivered = var->chan->superlink_q_to_channel[3];
        EXPECT_GT(delivered, 0.1) << release;
        EXPECT_EQ(var->subsurface->superlink_to_chan_vol, release ? delivered : 0.0);
        EXPECT_EQ(var->chan->superlink_to_chan_flag, 1);
    }
}

TEST_F(SewerStep, DryLongTermPeriodsLetTheNetworkSleep) {
    var->long_term = 1;
    var->soil->wet_period = 0;
    var->balance->rain_vol = 1e-6; // keeps it awake while there is any water in the pipes
    for (int i = 0; i < 10; ++i) {
        var->ov->h[5] = 0.01;
        step();
    }
    const double pipes = var->subsurface->superlink.pipe_vol;
    ASSERT_GT(pipes, 0.0);
    var->balance->rain_vol = pipes / 0.004; // pipe water about 0.004 of the rain: awake
    var->ov->h[5] = 0.01;
    step();
    EXPECT_EQ(var->subsurface->superlink_active, 1);
    var->balance->rain_vol = 1e-6;
    for (int i = 0; i < 60; ++i)
        step();
    ASSERT_EQ(var->subsurface->superlink_active, 1);
    // Water standing in the sump of junction 2, below its pipe, does not keep it awake.
    var->subsurface->sewer.sjunc_head[2] = 9.9;
    var->balance->rain_vol = 100.0 * var->subsurface->superlink.pipe_vol / 0.001;
    step();
    EXPECT_GT(var->subsurface->final_drain_vol, 0.001 * var->balance->rain_vol);
    EXPECT_EQ(var->subsurface->superlink_active, 0);
    EXPECT_EQ(var->subsurface->superlink_clock.next, var->ov->clock.next);
}

TEST_F(SewerStep, LeakyPipesWithoutWaterTableTakeNoGroundwater) {
    sewer_network& net = var->subsurface->sewer;
    net.leaky = 1;
    net.superlink_tile_flow.alloc(net.max_nodes + 2, net.links, "superlink_tile_flow");
    var->subsurface->tile_exchange_flag = 1;
    step();
    EXPECT_EQ(var->subsurface->tile_exchange_flag, 0);
    EXPECT_EQ(var->subsurface->total_gw_to_tile_vol, 0.0);
}

TEST_F(SewerStep, OutletFlowsNaNStopNegativeOnesMoveNothing) {
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    s.dx2 = 100.0;
    double handed = 0.0;
    s.Q_ds[1] = -0.5;
    s.Q_ds[2] = 0.25;
    testing::internal::CaptureStdout();
    EXPECT_EQ(superlink_outlets(var.get(), s, net, 2.0, &handed), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Flow from supernode 3 to channel node 9 is negative \n"
                   "Check your superlink network \n ");
    EXPECT_EQ(handed, 0.5);
    EXPECT_EQ(var->chan->superlink_q_to_channel[3], 0.5);
    s.Q_ds[2] = std::numeric_limits<double>::quiet_NaN();
    testing::internal::CaptureStdout();
    EXPECT_EQ(superlink_outlets(var.get(), s, net, 2.0, &handed), -1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Flow from supernode 3 to channel node 9 is NaN \n"
                       "Check your superlink network \n "),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.code, ERR_STOP);
}

TEST_F(SewerStep, InletsTakeTheSuspendedSedimentWithTheWater) {
    // Cell 5 loses all its water (and so all its suspended sediment) to the inlet; cell 6
    // keeps its own.
    var->input->sed_flags.soil_erosion = 1;
    var->input->sed_flags.num_sed_classes = 2;
    var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    d3_alloc(var->num_cells, 2, 4, &var->quality->ov_sed->vol_sed, "vol_sed");
    double*** v = var->quality->ov_sed->vol_sed;
    for (int c : {5, 6})
        for (int k = 1; k <= 2; ++k)
            v[c][k][SED_STORE_SUSPENDED] = 0.5 * k;
    var->subsurface->GLOBAL_OV_TO_SUPERLINK_SED.alloc(2, "GLOBAL_OV_TO_SUPERLINK_SED");
    var->ov->h[5] = 0.1;
    var->ov->h[6] = 0.1;
    step();
    EXPECT_EQ(v[5][1][SED_STORE_SUSPENDED], 0.0);
    EXPECT_EQ(v[5][2][SED_STORE_SUSPENDED], 0.0);
    EXPECT_EQ(v[6][2][SED_STORE_SUSPENDED], 1.0);
    EXPECT_DOUBLE_EQ(var->subsurface->GLOBAL_OV_TO_SUPERLINK_SED[2], 1.0);
    EXPECT_DOUBLE_EQ(var->subsurface->event_superlink_sed_water_vol, 10.0);
    EXPECT_EQ(var->subsurface->ov_superlink_vol[5], 0.0);
}

TEST_F(SewerStep, OpenInletsWakeTheRestingSewer) {
    EXPECT_EQ(sewer_open_inlets(var.get()), 10); // junction 1's code; the outlet's is over 777
    var->subsurface->superlink_active = 0;
    sewer_wake_up(var.get());
    EXPECT_EQ(var->subsurface->superlink_active, 1);
}

// The valley example with two inlets on the plane and a channel outlet: rain reaches the
// channel through the sewer, the summary's sewer rows are filled and the balance closes.
struct sewer_valley {
    whole_run::folder_run run;
    explicit sewer_valley(const std::string& net)
        : run(std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/",
              {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"}, "valley.prj",
              {"TOT_TIME 90"}, "STORM_SEWER sewer.txt\n", {{"sewer.txt", net}}) {}
};

const std::string kValleyNet = sewer_test::valley_sewer_text();

TEST(SewerRun, RainReachesTheChannelThroughTheSewer) {
    std::string first;
    for (int threads : {1, 4}) {
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        sewer_valley v(kValleyNet);
        omp_set_num_threads(saved);
        ASSERT_EQ(v.run.status, 0) << v.run.screen;
        const std::string sum = v.run.file("valley.sum");
        const double in = whole_run::value_after(sum, "Volume of overland to subsurface drains");
        const double to_chan =
            whole_run::value_after(sum, "Volume of subsurface drains to channels");
        const double left = whole_run::value_after(sum, "Final volume in drains=");
        const double error = whole_run::value_after(sum, "Overall mass balance error =");
        const double drain_error =
            whole_run::value_after(sum, "Subsurface drain mass bal error m^3=");
        EXPECT_GT(in, 10.0) << sum;
        EXPECT_GT(to_chan, 0.5 * in) << sum;
        EXPECT_GE(left, 0.0);
        EXPECT_LT(std::fabs(error), 0.01) << sum;
        EXPECT_LT(std::fabs(drain_error), 1e-3 * in) << sum;
        EXPECT_NE(v.run.file("superlink_flows.out").find("\n2 "), std::string::npos);
        // The summary from the run on (its head names the temporary folder).
        const std::string results = sum.substr(sum.find("Running")) + v.run.file("valley.otl");
        if (threads == 1)
            first = results;
        else
            EXPECT_EQ(results, first);
    }
    errptr = err_struct();
}

} // namespace
