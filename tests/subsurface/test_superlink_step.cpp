// The storm-sewer loop step: its clock, the solver calls, the bookings, the sleep in dry
// long-term periods, the outlets' messages and the flow file; and whole runs through the
// driver in which rain reaches the channel through the sewer.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "framework/balance_state.h"
#include "framework/alloc.h"
#include "framework/coupling.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "subsurface/sub_clocks.h"
#include "soil/soil_state.h"
#include "sewer_fixture.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/superlink_step.h"
#include "test_util.h"
#include "whole_run.h"
#include "run/run_record.h"
#include "run/scheduler.h"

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
    std::unique_ptr<run_record> var = sewer_state(kNet);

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
        sched_after_step(var.get(), mainloop_superlink_routing(var.get()));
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
        var->subsurface_opts->high_head_release = release;
        var->ov->h[5] = 0.1;
        for (int i = 0; i < 20; ++i)
            step();
        const double delivered = var->coupling->sewer_to_chan[3];
        EXPECT_GT(delivered, 0.1) << release;
        // The same sub-step volumes, added in another grouping: the channel's entry is one
        // running sum over all 20 calls (no channel step clears it here), the booked volume
        // a sum of per-call totals; so equal to round-off, not bit for bit.
        EXPECT_NEAR(var->subsurface->superlink_to_chan_vol, release ? delivered : 0.0,
                    1e-13 * delivered);
        EXPECT_EQ(var->coupling->sewer_to_chan_flag, 1);
    }
}

TEST_F(SewerStep, DryLongTermPeriodsLetTheNetworkSleep) {
    var->long_term = 1;
    var->soil->wet_period = 0;
    var->forcing->rain_vol = 1e-6; // keeps it awake while there is any water in the pipes
    for (int i = 0; i < 10; ++i) {
        var->ov->h[5] = 0.01;
        step();
    }
    const double pipes = var->subsurface->superlink.pipe_vol;
    ASSERT_GT(pipes, 0.0);
    var->forcing->rain_vol = pipes / 0.004; // pipe water about 0.004 of the rain: awake
    var->ov->h[5] = 0.01;
    step();
    EXPECT_EQ(var->subsurface->superlink_active, 1);
    var->forcing->rain_vol = 1e-6;
    for (int i = 0; i < 60; ++i)
        step();
    ASSERT_EQ(var->subsurface->superlink_active, 1);
    // Water standing in the sump of junction 2, below its pipe, does not keep it awake.
    superlink_solver& s = var->subsurface->superlink;
    s.junc_water[2] = superlink_junction_volume(s, var->subsurface->sewer, 2, 9.9);
    var->forcing->rain_vol = 100.0 * var->subsurface->superlink.pipe_vol / 0.001;
    step();
    EXPECT_GT(var->subsurface->final_drain_vol, 0.001 * var->forcing->rain_vol);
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

// A leaky pipe 1.2 m deep from junction 1 (cell 5) to the channel outlet, half of it in cell 5
// and half in cell 6, under a water table 0.5 m deep over an aquifer whose bottom is at 0 m.
const std::string kLeakyNet = "SJUNC 1 15 13.8 1 0 2 2\nSJUNC 2 15 13.7 1 999 1 3\n"
                              "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 15 13.8 0 0 2 2\n"
                              "NODE 2 15 13.76 0 0 2 3\nPIPE 1 1 0.2 0 0.002 0.013 20 10 20 0\n";
const std::string kLeakyGpi = "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 2 2\nNUMPIPES 1\nSPIPE 1 1 0.5\n"
                              "CELLIJ 2 3\nNUMPIPES 1\nSPIPE 1 1 0.5\n";

// The groundwater a leaky pipe takes in goes into its superlink's upstream superjunction; the
// cells' tile volumes (which the groundwater step takes from the aquifer) and the run totals
// get the same water, and the pipe's inflow stays readable for the pipe output after the step.
// A surcharged junction under high-head release takes it as well: the aquifer has lost it.
TEST_F(SewerStep, LeakyPipeTakesGroundwaterIntoItsUpstreamJunction) {
    struct leaky_case {
        int drainmod;
        int release;
    };
    for (const leaky_case c : {leaky_case{1, 0}, leaky_case{2, 0}, leaky_case{1, 1}}) {
        SCOPED_TRACE(c.drainmod * 10 + c.release);
        var = sewer_test::sewer_state(kLeakyNet, &kLeakyGpi);
        SetUp();
        subsurface_state& sub = *var->subsurface;
        sewer_network& net = sub.sewer;
        ASSERT_EQ(net.leaky, 1);
        var->subsurface_opts->water_table = 1;
        var->subsurface_opts->superlink_drainmod = c.drainmod;
        var->subsurface_opts->high_head_release = c.release;
        var->elev.alloc(var->num_cells, "elev");
        sub.elevgw.alloc(var->num_cells, "elevgw");
        sub.bottom_elev.alloc(var->num_cells, "bottom_elev");
        for (int i = 1; i <= var->num_cells; ++i) {
            var->elev[i] = 15.0;
            sub.elevgw[i] = 14.5;
        }
        // Burial depth 1.22 m, empty pipe: 0.72 m of head over a pipe 13.78 m above the bottom.
        const double K = 0.1, D = 0.2, S = 20.0, h = 0.72, d = 13.78, share = 0.5 * 20.0;
        double Q = 0.0;
        if (c.drainmod == 1) {
            const double de = 3.14 * S / (8.0 * (std::log(S / (D / 2.0)) - 1.15)); // d / S >= 0.3
            Q = (3.14 * D / 3600.0) * (8.0 * K * de * h + 4.0 * K * h * h) / (S * S) * share;
        } else {
            const double s2 = S / 2.0, x = 6.28 * d / s2;
            double series = 0.0;
            for (int n = 1; n <= 5; n += 2)
                series += 4.0 * std::exp(-2.0 * n * x) / (1.0 - std::exp(-2.0 * n * x));
            const double F = std::log(s2 / (3.14 * D / 2.0)) + series;
            Q = 2.0 * (K / s2) * (h * h + 2.0 * h * (3.14 * s2 / 8.0) / F) / 3600.0 * share;
        }
        const double dt = 60.0;
        if (c.release) {
            step(); // heads set, then a junction standing above its rim
            net.sjunc_head[1] = net.ground_elev[1] + 0.5;
            const double before = sub.total_gw_to_tile_vol;
            step();
            const double in = net.superlink_tile_flow[1][1];
            EXPECT_GT(in, 0.0);
            EXPECT_DOUBLE_EQ(sub.superlink.Q_junc_in[1], in);
            EXPECT_NEAR(sub.total_gw_to_tile_vol - before, in * dt, 1e-12);
            continue;
        }
        step();
        EXPECT_EQ(sub.tile_exchange_flag, 1);
        for (int i = 1; i <= var->num_cells; ++i)
            EXPECT_NEAR(sub.vol_tile_grid[i], i == 5 || i == 6 ? Q * dt : 0.0, 1e-12 * Q * dt) << i;
        EXPECT_NEAR(sub.total_gw_to_tile_vol, 2.0 * Q * dt, 1e-12);
        EXPECT_NEAR(sub.gw_to_tile_vol, 2.0 * Q * dt, 1e-12);
        EXPECT_NEAR(net.superlink_tile_flow[1][1], 2.0 * Q, 1e-15);
        EXPECT_NEAR(sub.superlink.Q_junc_in[1], 2.0 * Q, 1e-15);
        EXPECT_EQ(sub.superlink.Q_junc_in[2], 0.0);
        EXPECT_NEAR(sub.superlink.inflow_vol, 2.0 * Q * dt, 1e-12);
        EXPECT_EQ(sub.Q_tile_grid[5], 0.0);
    }
}

// Start-up: the junctions and nodes named by the location files lie in the network, and leaky
// pipes under a water table have the aquifer bottom they read. Each failure stops with its line.
TEST_F(SewerStep, StartUpChecksLocationsAndTheAquiferBottom) {
    struct setup_case {
        int junc, link, node; // one junction location and one node location; 0: none
        bool water_table;
        std::string message; // empty: accepted
    };
    const std::vector<setup_case> cases = {
        {1, 1, 2, true, ""},
        {3, 0, 0, false,
         "Error: record 1 of location file j.loc names superjunction 3, outside the "
         "superjunctions 1..2.\n"},
        {0, 2, 1, false,
         "Error: record 1 of location file n.loc names superlink 2, outside the superlinks "
         "1..1.\n"},
        {0, 1, 3, false,
         "Error: record 1 of location file n.loc names node 3 of superlink 1, outside its "
         "nodes 1..2.\n"},
        {0, 0, 0, true,
         "Error: WATER_TABLE with leaky pipes in the STORM_SEWER network needs the aquifer "
         "bottom that GW_SIMULATION or INF_RICHARDS reads\n"},
    };
    for (const setup_case& c : cases) {
        SCOPED_TRACE(c.message);
        var = sewer_test::sewer_state(kLeakyNet, &kLeakyGpi);
        errptr = err_struct();
        var->subsurface_opts->superlink_junc_location_file = "j.loc";
        var->subsurface_opts->superlink_node_location_file = "n.loc";
        if (c.junc != 0) {
            var->input->num_superlink_junc_locations = 1;
            korve_test::fill_ivec(var->input->sjunc, {c.junc});
        }
        if (c.link != 0) {
            var->input->num_superlink_node_locations = 1;
            korve_test::fill_ivec(var->input->sl_link, {c.link});
            korve_test::fill_ivec(var->input->sl_node, {c.node});
        }
        var->subsurface_opts->water_table = c.water_table ? 1 : 0;
        var->subsurface->elevgw.alloc(var->num_cells, "elevgw");
        if (c.message.empty()) var->subsurface->bottom_elev.alloc(var->num_cells, "bottom_elev");
        testing::internal::CaptureStdout();
        Setup_Superlink_Info(var.get());
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.message.empty()) {
            EXPECT_EQ(errptr.stop, 0) << out;
        } else {
            EXPECT_EQ(errptr.code, ERR_STOP);
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
    }
    errptr = err_struct();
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
    s.ds_end_out[1] = -1.0; // what left the outlet ends over a sub-step of 2 s
    s.ds_end_out[2] = 0.5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(superlink_outlets(var.get(), s, net, &handed), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Flow from supernode 3 to channel node 9 is negative \n"
                   "Check your superlink network \n ");
    EXPECT_EQ(handed, 0.5);
    EXPECT_EQ(var->coupling->sewer_to_chan[3], 0.5);
    s.Q_ds[2] = s.ds_end_out[2] = std::numeric_limits<double>::quiet_NaN();
    testing::internal::CaptureStdout();
    EXPECT_EQ(superlink_outlets(var.get(), s, net, &handed), -1);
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
    var->quality->ov_sed->vol_sed.alloc(var->num_cells, 2, 4, "vol_sed");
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
    explicit sewer_valley(const std::string& net, const std::string& cards = "",
                          const std::vector<std::pair<std::string, std::string>>& files = {})
        : run(std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/",
              {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"}, "valley.prj",
              {"TOT_TIME 90"}, "STORM_SEWER sewer.txt\n" + cards, with(files, "sewer.txt", net)) {}
    static std::vector<std::pair<std::string, std::string>>
    with(std::vector<std::pair<std::string, std::string>> files, const std::string& name,
         const std::string& text) {
        files.emplace_back(name, text);
        return files;
    }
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

namespace {

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// Checks the records of a sewer link-node dataset after its five header lines: `records`
// records "TS    k", one line per superlink announcing and holding `values`[link] values in
// the dataset's number form, then a blank line. Returns the values, record after record.
std::vector<double> sewer_records(const std::string& text, int records,
                                  const std::vector<int>& values) {
    const std::vector<std::string> lines = lines_of(text);
    std::vector<double> all;
    const size_t per = values.size() + 2;
    EXPECT_EQ(lines.size(), 5 + per * static_cast<size_t>(records)) << text;
    for (int k = 0; k < records && 5 + per * (k + 1) <= lines.size(); ++k) {
        const size_t at = 5 + per * static_cast<size_t>(k);
        EXPECT_EQ(lines[at], "TS    " + std::to_string(k));
        for (size_t l = 0; l < values.size(); ++l) {
            const std::string& line = lines[at + 1 + l];
            std::string expected = std::to_string(values[l]) + "   ";
            EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
            size_t p = expected.size();
            for (int v = 0; v < values[l]; ++v) {
                EXPECT_EQ(line.compare(p, 3, "1  "), 0) << line;
                char* end = nullptr;
                all.push_back(std::strtod(line.c_str() + p + 3, &end));
                const size_t stop = static_cast<size_t>(end - line.c_str());
                // "%6.5lf" then three blanks
                EXPECT_EQ(line.substr(stop, 3), "   ") << line;
                EXPECT_EQ(line[stop - 6], '.') << line;
                p = stop + 3;
            }
            EXPECT_EQ(p, line.size()) << line;
        }
        EXPECT_EQ(lines[at + per - 1], "");
    }
    return all;
}

} // namespace

// The sewer's outputs on the valley: the node flows (what the inlets of the nodes take in) and
// node depths as link-node datasets (superlink 1 of three pipes, superlink 2 of four), and the
// flows at two superjunctions and at two nodes as location series, one line per output time
// each; the same with four threads. Node 3 of superlink 2 takes all the water of cell (9, 10).
TEST(SewerRun, PipeOutputsFollowTheRunningSewer) {
    std::string net = kValleyNet;
    const size_t node3 = net.find("NODE 3 ", net.find("SLINK 2"));
    const size_t end = net.find('\n', node3);
    ASSERT_EQ(net.substr(end - 6, 6), " 0 0 0");
    net.replace(end - 6, 6, " 10 9 10");
    const std::string cards = "PIPE_FLOW pipe_flow.out\nPIPE_HEAD pipe_head.out\n"
                              "SUPERLINK_JUNC_LOCATION junc.loc\nSUPERLINK_JUNC_FLOW junc.out\n"
                              "SUPERLINK_NODE_LOCATION node.loc\nSUPERLINK_NODE_FLOW node.out\n";
    const std::vector<std::pair<std::string, std::string>> files = {{"junc.loc", "2\n1\n3\n"},
                                                                    {"node.loc", "2\n1 2\n2 3\n"}};
    std::string first;
    for (int threads : {1, 4}) {
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        sewer_valley v(net, cards, files);
        omp_set_num_threads(saved);
        ASSERT_EQ(v.run.status, 0) << v.run.screen;
        const int times = static_cast<int>(lines_of(v.run.file("valley.otl")).size());
        ASSERT_GT(times, 10);
        // Five-minute output over 90 minutes, from 20 May 2010 14:00.
        const std::string tail = "NUM_LINKS     2\nTIME_STEP     5\nNUM_TS        18\n"
                                 "START_TIME    20  5 2010 14  0  0\n";
        const std::string flow = v.run.file("pipe_flow.out");
        const std::string head = v.run.file("pipe_head.out");
        EXPECT_EQ(flow.rfind("KORVE_LINKNODE_SUPERLINK_FLOW\n" + tail, 0), 0u) << flow;
        EXPECT_EQ(head.rfind("KORVE_LINKNODE_SUPERLINK_HEAD\n" + tail, 0), 0u) << head;
        // Flows: a value per pipe; heads: the node depths, the pipe count plus one.
        const std::vector<double> q = sewer_records(flow, times, {3, 4});
        const std::vector<double> y = sewer_records(head, times, {4, 5});
        double q_max = 0.0, y_max = 0.0;
        for (double x : q)
            q_max = std::fmax(q_max, x);
        for (double x : y) {
            EXPECT_GE(x, 0.0);
            y_max = std::fmax(y_max, x);
        }
        EXPECT_GT(q_max, 0.001) << flow;
        EXPECT_GT(y_max, 0.001) << head;
        EXPECT_LT(y_max, 0.4) << head; // within the pipes' diameter
        // Location series: the time, then "%16.8lf " per location.
        for (const char* name : {"junc.out", "node.out"}) {
            const std::vector<std::string> lines = lines_of(v.run.file(name));
            ASSERT_EQ(lines.size(), static_cast<size_t>(times)) << name;
            bool flowing = false;
            for (const std::string& line : lines) {
                ASSERT_EQ(line.size(), 15u + 2 * 17u) << line;
                EXPECT_EQ(line.back(), ' ');
                for (size_t at : {15u, 15u + 17u})
                    flowing = flowing || std::fabs(std::stod(line.substr(at, 16))) > 1e-6;
            }
            EXPECT_TRUE(flowing) << name << "\n" << v.run.file(name);
        }
        const std::string results = flow + head + v.run.file("junc.out") + v.run.file("node.out");
        if (threads == 1)
            first = results;
        else
            EXPECT_EQ(results, first);
    }
    errptr = err_struct();
}
