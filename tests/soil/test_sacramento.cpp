// The Sacramento model: its parameter file and bounds, the model step against its water
// ledger, the hourly loop step, the topographic index on planes and pits, and the link
// weights of the channel entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "soil/sacramento.h"
#include "soil/soil_links.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/upslope.h"
#include "soil_fixture.h"

namespace {

using soil_test::SoilTest;

// The 17 value cards of a valid file, in an order of their own.
const char* kValid = "KORVE_SACRAMENTO file\n"
                     "lzpk 0.01\n"
                     "uztwm 50\n\n"
                     "num_basins 3\n"
                     "uzfwm 40\n"
                     "comment words here\n"
                     "UZK 0.3\n"
                     "zperc 40\n"
                     "basin 1\n"
                     "rexp 2\n"
                     "lztwm 130\n"
                     "lzfsm 25\n"
                     "lzfpm 60\n"
                     "lzsk 0.05\n"
                     "pfree 0.06\n"
                     "uztwc 0.5\n"
                     "uzfwc 0.25\n"
                     "lztwc 0.5\n"
                     "lzfsc 0.4\n"
                     "lzfpc 0.5\n"
                     "saved 10\n";

// A record with every store at `fill` of its capacity and rates of its own.
fland_params record(double fill, double uzk, double lzsk, double lzpk) {
    fland_params s;
    s.uztwm = 50;
    s.uzfwm = 40;
    s.lztwm = 130;
    s.lzfsm = 25;
    s.lzfpm = 60;
    s.uzk = uzk;
    s.lzsk = lzsk;
    s.lzpk = lzpk;
    s.zperc = 40;
    s.rexp = 2;
    s.pfree = 0.06;
    s.uztwc = fill * s.uztwm;
    s.uzfwc = fill * s.uzfwm;
    s.lztwc = fill * s.lztwm;
    s.lzfsc = fill * s.lzfsm;
    s.lzfpc = fill * s.lzfpm;
    s.pbase = lzsk * s.lzfsm + lzpk * s.lzfpm;
    return s;
}

double storage(const fland_params& s) {
    return s.uztwc + s.uzfwc + s.lztwc + s.lzfsc + s.lzfpc;
}

class Sacramento : public SoilTest {
  protected:
    // Reads `text` as a Sacramento file; returns the reader's result, the error stream in `err`.
    int read(const std::string& text, fland_params* rec, std::string* err = nullptr) {
        const std::string p = write("sac.txt", text);
        gFILE f;
        EXPECT_TRUE(f.open(p, "r"));
        int basins = 0;
        testing::internal::CaptureStderr();
        int ok = 0;
        out_text = out([&] { ok = read_sacramento_params(f, p.c_str(), &basins, rec); });
        const std::string e = testing::internal::GetCapturedStderr();
        if (err != nullptr) *err = e;
        last_basins = basins;
        return ok;
    }
    std::string out_text;
    int last_basins = 0;
};

TEST_F(Sacramento, FileInAnyOrderWithOtherLinesIsReadAndScaled) {
    fland_params s;
    std::string err;
    ASSERT_EQ(read(kValid, &s, &err), 1);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(last_basins, 3);
    EXPECT_DOUBLE_EQ(s.uzk, 0.3);
    EXPECT_DOUBLE_EQ(s.uztwc, 25.0);
    EXPECT_DOUBLE_EQ(s.uzfwc, 10.0);
    EXPECT_DOUBLE_EQ(s.lztwc, 65.0);
    EXPECT_DOUBLE_EQ(s.lzfsc, 10.0);
    EXPECT_DOUBLE_EQ(s.lzfpc, 30.0);
    EXPECT_DOUBLE_EQ(s.saved, 10.0);
    EXPECT_DOUBLE_EQ(s.pbase, 0.05 * 25 + 0.01 * 60);
}

// Each bad value is brought into bounds with one warning.
TEST_F(Sacramento, BoundsCorrectWithOneWarningEach) {
    std::string text = kValid;
    const auto set = [&text](const std::string& key, const std::string& v) {
        const size_t p = text.find("\n" + key + " ") + 1;
        const size_t e = text.find('\n', p);
        text.replace(p, e - p, key + " " + v);
    };
    set("uztwc", "1.5");
    set("lzfsc", "-0.2");
    set("UZK", "2");
    set("lzpk", "-1");
    set("saved", "45");
    fland_params s;
    std::string err;
    ASSERT_EQ(read(text, &s, &err), 1);
    EXPECT_DOUBLE_EQ(s.uztwc, 0.99 * 50);
    EXPECT_DOUBLE_EQ(s.lzfsc, 0.01 * 25);
    EXPECT_DOUBLE_EQ(s.uzk, 0.5);
    EXPECT_DOUBLE_EQ(s.lzpk, 0.05);
    EXPECT_DOUBLE_EQ(s.saved, 30.0);
    EXPECT_DOUBLE_EQ(s.pbase, 0.05 * 25 + 0.05 * 60);
    EXPECT_EQ(err, "WARNING:uztwc changed!\nWARNING:lzfsc changed!\nWARNING:uzk changed!\n"
                   "WARNING:lzpk changed!\nWARNING:saved changed!\n");
}

TEST_F(Sacramento, BrokenFilesStopWithTheirLines) {
    struct broken {
        std::string name, text, err, out;
    };
    const std::string v = kValid;
    const std::string body = v.substr(v.find('\n') + 1);
    const std::vector<broken> cases = {
        {"header", "sacramento\n" + body,
         std::string(soil_msg::kSacHeader) + soil_msg::kSacTerminated + "Error: line 1 of file " +
             dir.file("sac.txt") + " does not begin with KORVE_SACRAMENTO\n",
         ""},
        {"empty", "",
         std::string(soil_msg::kSacHeader) + soil_msg::kSacTerminated + "Error: file " +
             dir.file("sac.txt") + " is empty; its first line must begin with KORVE_SACRAMENTO\n",
         ""},
        {"repeated keyword", "KORVE_SACRAMENTO\nuzk 0.2\n" + body.substr(0, body.rfind("saved")),
         std::string(soil_msg::kSacDuplicate) + soil_msg::kSacTerminated + "Error: file " +
             dir.file("sac.txt") + ": the card uzk is given twice, on lines 2 and 9\n",
         ""},
        {"letters in a value", std::string(kValid).replace(v.find("lztwm 130"), 9, "lztwm 13O"),
         "", "Error: file " + dir.file("sac.txt") + ", line 12: the lztwm \"13O\" is not a number\n"},
        {"early end", "KORVE_SACRAMENTO\nuztwm 50\nuzfwm 40\n", "",
         std::string(soil_msg::kSacEarlyEnd) + "Error: file " + dir.file("sac.txt") +
             " ends at line 3 without the values of uzk, zperc, rexp, lztwm, lzfsm, lzfpm, lzsk, "
             "lzpk, pfree, uztwc, uzfwc, lztwc, lzfsc, lzfpc, saved\n"},
        {"zero capacity", std::string(kValid).replace(v.find("lzfsm 25"), 8, "lzfsm 0"), "",
         "Error: lzfsm in the Sacramento parameter file "},
    };
    for (const broken& c : cases) {
        errptr = err_struct();
        fland_params s;
        std::string err;
        EXPECT_EQ(read(c.text, &s, &err), 0) << c.name;
        EXPECT_EQ(errptr.stop, 1) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(out_text.substr(0, c.out.size()), c.out) << c.name;
    }
}

// A repetition after the 17th value is never read.
TEST_F(Sacramento, LinesAfterTheLastValueAreNotRead) {
    fland_params s;
    ASSERT_EQ(read(std::string(kValid) + "uzk 0.9\nuzk 0.8\n", &s), 1);
    EXPECT_DOUBLE_EQ(s.uzk, 0.3);
}

// Input onto a full upper tension store and an empty free store: with only interflow acting,
// three sub-steps of a third of the input each.
TEST_F(Sacramento, InputOfTenAndTwelveMillimetresTakesThreeSubSteps) {
    for (double P : {10.0, 12.0}) {
        fland_params s = record(0.0, 0.4, 0.0, 0.0);
        s.uztwc = s.uztwm;
        s.uzfwm = 100.0;
        double et = 0.0, deep = 1.0;
        sac_sma(P, &s, &et, &deep);
        const double duz = 1.0 - std::pow(1.0 - 0.4, 1.0 / 3.0);
        double c2 = 0.0, sif = 0.0;
        for (int i = 0; i < 3; ++i) {
            sif += duz * c2;
            c2 = c2 * (1.0 - duz) + P / 3.0;
        }
        EXPECT_NEAR(s.outflow, sif, 1e-12) << P;
        EXPECT_NEAR(s.uzfwc, c2, 1e-12) << P;
        EXPECT_EQ(deep, 0.0);
    }
}

// A demand above the tension capacity empties it and takes the rest from free water.
TEST_F(Sacramento, DemandAboveTensionCapacityDrawsOnFreeWater) {
    fland_params s = record(0.5, 0.0, 0.0, 0.0);
    s.uzfwc = s.uzfwm;
    const double before = storage(s);
    double et = 60.0, deep = 0.0;
    sac_sma(0.0, &s, &et, &deep);
    // All 25 mm of tension water and 35 of the 40 mm of free water go; the two upper stores
    // then share the 5 mm left at equal relative fill.
    EXPECT_DOUBLE_EQ(et, 60.0);
    EXPECT_NEAR(s.uztwc + s.uzfwc, 5.0, 1e-12);
    EXPECT_NEAR(s.uztwc / s.uztwm, s.uzfwc / s.uzfwm, 1e-15);
    EXPECT_NEAR(et, before - storage(s), 1e-12);
    // A demand beyond both upper stores takes what is there and reports just that.
    fland_params d = record(0.5, 0.0, 0.0, 0.0);
    double big = 100.0;
    sac_sma(0.0, &d, &big, &deep);
    EXPECT_DOUBLE_EQ(big, 45.0);
    EXPECT_DOUBLE_EQ(d.uztwc + d.uzfwc, 0.0);
    EXPECT_NEAR(s.total_residual, 0.0, 1e-12);
}

TEST_F(Sacramento, PercolationIntoAFullLowerZoneReturns) {
    fland_params s = record(1.0, 0.0, 0.0, 0.0);
    s.uzfwc = 20.0;
    s.pbase = 5.0; // percolation demand without drainage
    double et = 0.0, deep = 0.0;
    sac_sma(0.0, &s, &et, &deep);
    EXPECT_DOUBLE_EQ(s.uzfwc, 20.0);
    EXPECT_DOUBLE_EQ(s.lztwc + s.lzfsc + s.lzfpc, 130.0 + 25.0 + 60.0);
    EXPECT_DOUBLE_EQ(s.outflow, 0.0);
}

// Nothing in, nothing demanded, lower tension full, upper free empty: the primary store decays.
TEST_F(Sacramento, PrimaryStoreDecaysGeometrically) {
    fland_params s = record(0.0, 0.3, 0.1, 0.02);
    s.lztwc = s.lztwm;
    s.lzfpc = 40.0;
    for (int n = 1; n <= 50; ++n) {
        double et = 0.0, deep = 0.0;
        sac_sma(0.0, &s, &et, &deep);
        EXPECT_NEAR(s.lzfpc, 40.0 * std::pow(1.0 - 0.02, n), 1e-10) << n;
    }
}

// A year of hourly steps with storms, dry spells and demand: the ledger stays closed.
TEST_F(Sacramento, ResidualStaysAtRoundOffOverAYear) {
    fland_params s = record(0.3, 0.3, 0.05, 0.01);
    s.saved = 5.0;
    const double start = storage(s);
    double in = 0.0, et_sum = 0.0, out_sum = 0.0;
    unsigned seed = 12345;
    for (int h = 0; h < 8760; ++h) {
        seed = seed * 1103515245u + 12345u;
        const double r = (seed >> 8) % 1000 / 1000.0;
        const double P = (h / 24) % 9 < 2 ? 30.0 * r : 0.0;
        double et = (h % 24 >= 8 && h % 24 <= 18) ? 0.4 * r : 0.0;
        double deep = 0.0;
        sac_sma(P, &s, &et, &deep);
        in += P;
        et_sum += et;
        out_sum += s.outflow;
    }
    EXPECT_LT(std::fabs(s.total_residual), 1e-9);
    EXPECT_NEAR(start + in - et_sum - out_sum, storage(s), 1e-8);
    EXPECT_GT(out_sum, 0.0);
}

// The loop step: the basin-average infiltration goes in, the outflow leaves as a discharge
// (1 mm over 3.6 km2 is 1 m3/s) and as event and run volumes.
TEST_F(Sacramento, LoopStepTurnsOutflowIntoDischargeAndVolumes) {
    auto& v = make_run({"11", "11"}, [](main_var_struct& r) { r.soil_opts->sacramento = 1; });
    v.input->watershed_area = 3.6e6;
    v.soil->sac_params = record(0.5, 0.3, 0.05, 0.01);
    v.time_tol = 1e-7;
    v.soil->sac_clock.set_step(3600.0);
    v.soil->sac_clock.next = 0.0;
    v.soil->sac_infil_depth = 4 * 0.002; // 2 mm on each of 4 cells
    mainloop_sac_sma(&v);
    const fland_params& s = v.soil->sac_params;
    EXPECT_EQ(v.soil->sac_step_count, 1);
    EXPECT_DOUBLE_EQ(v.soil->sac_infil_mm, 2.0);
    // The rate waits for the channel step that starts at the model step.
    EXPECT_EQ(v.chan->sac_outflow_cms, 0.0);
    EXPECT_DOUBLE_EQ(v.chan->sac_handover.staged_cms, s.outflow);
    v.chan->sac_handover.take(&v.chan->sac_outflow_cms, -1.0 / 86400.0, v.time_tol);
    EXPECT_EQ(v.chan->sac_outflow_cms, 0.0);
    v.chan->sac_handover.take(&v.chan->sac_outflow_cms, 0.0, v.time_tol);
    EXPECT_DOUBLE_EQ(v.chan->sac_outflow_cms, s.outflow);
    EXPECT_DOUBLE_EQ(v.chan->sac_handover.in_transit(), 3.6e3 * s.outflow);
    EXPECT_DOUBLE_EQ(v.soil->event_sac_infil_vol, 3.6e6 * 2.0 / 1000.0);
    EXPECT_DOUBLE_EQ(v.soil->event_sac_baseflow_vol, 3.6e3 * s.outflow);
    EXPECT_DOUBLE_EQ(v.soil->sac_outflow_vol, 3.6e3 * s.outflow);
    EXPECT_NEAR(v.soil->sac_clock.next, 1.0 / 24.0, 1e-15);
    // Not due: nothing changes.
    v.now = 0.5 / 24.0;
    mainloop_sac_sma(&v);
    EXPECT_EQ(v.soil->sac_step_count, 1);
}

// ---- Topographic index -----------------------------------------------------------------

std::vector<std::string> full(int rows, int cols) {
    return std::vector<std::string>(rows, std::string(cols, '1'));
}

TEST_F(Sacramento, TiltedPlaneAccumulatesOneCellPerRow) {
    const int rows = 6, cols = 13;
    const double s = 0.02;
    auto& v = make_run(full(rows, cols));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            v.elev[v.mask[r][c]] = 100.0 - s * v.gridsize * r;
    upslope_grids g;
    ASSERT_GT(upslope_accumulate(v.elev, v.mask, rows, cols, v.gridsize, true, g), 0);
    const double gs = v.gridsize;
    for (int k = 1; k < rows; ++k)
        for (int c = k + 1; c <= cols - k; ++c) {
            EXPECT_NEAR(g.a(k, c), k * gs * gs, 1e-9 * k * gs * gs) << k << " " << c;
            EXPECT_NEAR(g.t(k, c), std::log(k * gs / s), 1e-12) << k << " " << c;
        }
}

TEST_F(Sacramento, PitsAndLoneCellsGetTheFlatIndex) {
    auto& v = make_run({"111", "111", "111"});
    for (int i = 1; i <= 9; ++i)
        v.elev[i] = 5.0;
    fixed_array_1d<double> t9;
    t9.alloc(9, "test");
    ASSERT_EQ(calc_topo_dex(v.elev, v.mask, t9, 3, 3, v.gridsize), 1);
    EXPECT_DOUBLE_EQ(t9[5], 0.333);
    auto& w = make_run({"010", "000"});
    w.elev[1] = 3.0;
    fixed_array_1d<double> t;
    t.alloc(1, "test");
    ASSERT_EQ(calc_topo_dex(w.elev, w.mask, t, 2, 3, w.gridsize), 1);
    EXPECT_DOUBLE_EQ(t[1], 0.333);
}

TEST_F(Sacramento, NegativeIndexStopsWithItsLines) {
    auto& v = make_run({"1", "1"});
    v.elev[1] = 1000.0;
    v.elev[2] = 0.0; // slope 100 on 10 m cells: ln(a / tan b) < 0
    fixed_array_1d<double> t;
    t.alloc(2, "test");
    testing::internal::CaptureStderr();
    EXPECT_EQ(calc_topo_dex(v.elev, v.mask, t, 2, 1, v.gridsize), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), soil_msg::kTopoNegative);
    EXPECT_EQ(errptr.stop, 1);
}

// The highest cell of each column is met last in a pass: one row completes per pass.
TEST_F(Sacramento, LongPlaneDrainingNorthCompletes) {
    const int rows = 1200, cols = 3;
    auto& v = make_run(full(rows, cols));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            v.elev[v.mask[r][c]] = 0.1 * r;
    upslope_grids g;
    EXPECT_EQ(upslope_accumulate(v.elev, v.mask, rows, cols, v.gridsize, false, g), rows);
    double sum_pits = 0.0;
    for (int c = 1; c <= cols; ++c)
        sum_pits += g.a(1, c);
    EXPECT_NEAR(sum_pits, rows * cols * 100.0, 1e-6);
}

// ---- Link weights ------------------------------------------------------------------------

// Two stream cells: the first holds two entries of link 1, the second one entry of link 2.
void set_entries(main_var_struct& v) {
    channel_state& ch = *v.chan;
    ch.streamcells = 2;
    ch.gst_maxnodes = 2;
    ch.gst_ncellsingrid.alloc(2, "test");
    ch.gst_gnum.alloc(2, 2, "test");
    ch.gst_link.alloc(2, 2, "test");
    ch.gst_pct.alloc(2, 2, "test");
    ch.gst_sac_weight.alloc(2, 2, "test");
    ch.chan_dx.alloc(2, "test");
    ch.gst_ncellsingrid[1] = 2;
    ch.gst_ncellsingrid[2] = 1;
    ch.gst_gnum[1][1] = ch.gst_gnum[1][2] = 1;
    ch.gst_gnum[2][1] = 2;
    ch.gst_link[1][1] = ch.gst_link[1][2] = 1;
    ch.gst_link[2][1] = 2;
    ch.gst_pct[1][1] = 0.25;
    ch.gst_pct[1][2] = 0.75;
    ch.gst_pct[2][1] = 1.0;
    ch.chan_dx[1] = 10.0;
    ch.chan_dx[2] = 20.0;
    v.soil->sac_chan_topo.alloc(v.num_cells, "test");
}

TEST_F(Sacramento, WeightsFollowChannelLengthWithoutTopoIndex) {
    auto& v = make_run({"11"}, [](main_var_struct& r) {
        r.soil_opts->sacramento = 1;
        r.input->chan_explic = 1;
    });
    v.super_quiet = 0;
    set_entries(v);
    const std::string printed = out([&] { Setup_Sacramento_Links(&v); });
    EXPECT_EQ(printed, "Sac Weights: 1.000000\n");
    EXPECT_EQ(errptr.stop, 0);
    // Lengths 2.5, 7.5, 20 of 30; cell factors 1/2 each, then scaled to a sum of 1.
    const double L[] = {2.5, 7.5, 20.0};
    const double w[] = {v.chan->gst_sac_weight[1][1], v.chan->gst_sac_weight[1][2],
                        v.chan->gst_sac_weight[2][1]};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(w[i], L[i] / 30.0, 1e-15) << i;
}

TEST_F(Sacramento, WeightsFollowTheCellIndexWithTopoIndex) {
    auto& v = make_run({"11"}, [](main_var_struct& r) {
        r.soil_opts->sacramento = 1;
        r.input->chan_explic = 1;
        r.soil->topo_index = 1;
    });
    set_entries(v);
    v.soil->topo_dex.alloc(2, "test");
    v.soil->topo_dex[1] = 3.0;
    v.soil->topo_dex[2] = 1.0;
    Setup_Sacramento_Links(&v);
    EXPECT_EQ(errptr.stop, 0);
    const double raw[] = {2.5 * 3, 7.5 * 3, 20.0 * 1};
    const double total = raw[0] + raw[1] + raw[2];
    EXPECT_NEAR(v.chan->gst_sac_weight[1][1], raw[0] / total, 1e-15);
    EXPECT_NEAR(v.chan->gst_sac_weight[2][1], raw[2] / total, 1e-15);
}

} // namespace
