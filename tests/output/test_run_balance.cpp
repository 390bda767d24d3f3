// Whole runs through the per-run driver, their water balances read from the run state at the
// event's end and from the summary file: the example project of examples/, a basin that
// keeps its rain, and a basin that drains.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "whole_run.h"

using namespace whole_run;

namespace {

const std::string kExample = std::string(KORVE_TEST_DATA) + "/../../examples/vee_catchment/";

} // namespace

TEST(RunBalance, ExampleProjectClosesItsBalance) {
    folder_run r(kExample, {"vee.prj", "vee.msk", "vee.ele", "vee.gag"}, "vee.prj");
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1);
    const std::string sum = r.file("vee.sum");
    const double event_error =
        value_after(sum, "mass conservation error:                         ");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    ASSERT_FALSE(std::isnan(event_error)) << sum;
    ASSERT_FALSE(std::isnan(overall)) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01);
    EXPECT_LT(std::fabs(overall), 0.01);
    // Most of the storm has left through the outlet, and the ledger closes.
    EXPECT_GT(figures_.discharge, 0.9 * figures_.rain);
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface, 1e-6 * figures_.rain);
    EXPECT_NE(r.screen.find("finished event \n"), std::string::npos);
    EXPECT_NE(r.file("vee_maxdepth.asc").find("NODATA_value"), std::string::npos);
}

TEST(RunBalance, RainIsOutflowPlusStorage) {
    struct balance_case {
        const char* name;
        std::vector<std::string> cards;
        bool keeps_rain;
    };
    // An outlet on the basin's highest row with an outlet slope close to 0 lets nothing out.
    const balance_case cases[] = {
        {"draining basin", {}, false},
        {"basin without outflow", {"OUTROW 1", "OUTCOL 2", "OUTSLOPE 0.000000002"}, true}};
    for (const balance_case& c : cases) {
        folder_run r(kSmall, {"small.prj", "small.msk", "small.ele"}, "small.prj", c.cards);
        ASSERT_EQ(r.status, 0) << c.name << r.screen;
        ASSERT_EQ(figures_.seen, 1) << c.name;
        EXPECT_GT(figures_.rain, 100.0) << c.name;
        EXPECT_LT(std::fabs(figures_.error), 1e-6) << c.name;
        EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface, 1e-6 * figures_.rain)
            << c.name;
        if (c.keeps_rain)
            EXPECT_LT(figures_.discharge, 1e-4 * figures_.rain) << c.name;
        else
            EXPECT_GT(figures_.discharge, 0.5 * figures_.rain) << c.name;
    }
}

namespace {

// A map of one value over the valley example's grid.
std::string valley_map(double v) {
    std::string text = "north: 480\nsouth: 0\neast: 450\nwest: 0\nrows: 16\ncols: 15\n";
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 15; ++c)
            text += (c > 0 ? " " : "") + std::to_string(v);
        text += "\n";
    }
    return text;
}

} // namespace

// Sacramento with soil-moisture accounting: 25 mm in an hour on a slow soil ponds, and what
// evaporates from the ponds leaves the watershed besides the model's evapotranspiration, so
// the restated overall balance closes to round-off.
TEST(RunBalance, SacramentoBalanceCountsPondEvaporation) {
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    std::string weather;
    for (int hour = 0; hour < 24; ++hour)
        weather += "2010 5 20 " + std::to_string(hour) + " 29.92 35 1 6 70.0 300.0 400.0\n";
    std::vector<std::pair<std::string, std::string>> files = {
        {"weather.qta", weather},
        {"rain.gag", "EVENT \"storm\"\nNRGAG 1\nNRPDS 2\nCOORD 200 200\n"
                     "GAGES 2010 5 20 12 0 0.0\nGAGES 2010 5 20 13 0 25.0\n"},
        {"sac.txt", "KORVE_SACRAMENTO file\nuztwm 50\nuzfwm 40\nlztwm 130\nlzfsm 25\nlzfpm 60\n"
                    "uzk 0.3\nlzsk 0.05\nlzpk 0.01\npfree 0.06\nzperc 40\nrexp 2\nuztwc 0.5\n"
                    "uzfwc 0.25\nlztwc 0.5\nlzfsc 0.4\nlzfpc 0.5\nsaved 10\n"}};
    for (const auto& [name, v] : std::vector<std::pair<std::string, double>>{{"k.map", 0.01},
                                                                             {"hc.map", 5.0},
                                                                             {"phi.map", 0.45},
                                                                             {"thi.map", 0.3},
                                                                             {"lam.map", 0.3},
                                                                             {"thr.map", 0.05},
                                                                             {"alb.map", 0.2}})
        files.push_back({name, valley_map(v)});
    folder_run r(
        src, {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"}, "valley.prj",
        {"!PRECIP_UNIF", "!RAIN_INTENSITY", "!RAIN_DURATION", "TOT_TIME 300", "START_TIME 12 0"},
        "LONG_TERM\nPRECIP_FILE rain.gag\nHMET_QTA weather.qta\nLATITUDE 40\n"
        "LONGITUDE 105\nGMT -7\nET_CALC_DEARDORFF\nALBEDO alb.map\nINF_REDIST\n"
        "CONDUCTIVITY k.map\nCAPILLARY hc.map\nPOROSITY phi.map\nMOISTURE thi.map\n"
        "PORE_INDEX lam.map\nRESIDUAL_SAT thr.map\nSACRAMENTO sac.txt\nQUIET\n",
        files);
    ASSERT_EQ(r.status, 0) << r.screen.substr(0, 3000);
    const std::string sum = r.file("valley.sum");
    EXPECT_GT(value_after(sum, "Total direct evaporation="), 10.0) << sum;
    const double overall = value_after(sum, "Overall mass balance error =");
    ASSERT_FALSE(std::isnan(overall)) << sum;
    EXPECT_LT(std::fabs(overall), 1e-5) << sum;
}
