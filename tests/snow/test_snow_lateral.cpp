// Water through the snowpack (ROUTE_LAT_SNOW), whole, through the per-run driver: a sloping
// strip of eight cells under a pack that melts over warm days; its meltwater flows through the
// pack down the strip to the outlet. No cell gives more than it holds, so the surface and
// overall balances close to round-off in both schemes, with any thread count; the explicit
// scheme refuses the card at start-up. A cold spell on the same strip freezes its soil (GTFSM).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/balance_state.h"
#include "overland/overland_state.h"
#include "snow/snow_state.h"
#include "whole_run.h"

using namespace whole_run;

namespace {

constexpr int kCells = 8;

// A one-row map of the strip holding value(column).
template <class F> std::string strip_map(F value) {
    std::string text = "north: 30\nsouth: 0\neast: 240\nwest: 0\nrows: 1\ncols: 8\n";
    for (int j = 1; j <= kCells; ++j) {
        char v[32];
        std::snprintf(v, sizeof v, "%g", static_cast<double>(value(j)));
        text += std::string(v) + (j < kCells ? " " : "\n");
    }
    return text;
}
std::string uniform(double v) {
    return strip_map([v](int) { return v; });
}

// Hourly QTA weather from 1 March 2005 around a mean air temperature of `mean_f` deg F: by
// default four days a little above freezing by night and warm by day.
std::string weather(double mean_f) {
    std::string text;
    for (int k = 0; k < 5 * 24; ++k) {
        const int day = 1 + k / 24, hour = k % 24;
        const double f = mean_f + 10.0 * std::sin(3.14159 * (hour - 6) / 12.0);
        const double sun = hour >= 7 && hour <= 17 ? 400.0 : 0.0;
        char line[128];
        std::snprintf(line, sizeof line, "2005 3 %d %d 29.92 70 4 6 %.1f %.1f %.1f\n", day, hour, f,
                      sun / 2, sun);
        text += line;
    }
    return text;
}

// A small rain on the second day and one at the end of the fourth, which keeps the run going
// through the melt.
const std::string kRain = "EVENT \"rain\"\nNRGAG 1\nNRPDS 3\nCOORD 60 15\n"
                          "GAGES 2005 3 2 6 0 0.0\nGAGES 2005 3 2 7 0 2.0\n"
                          "GAGES 2005 3 2 9 0 0.0\n"
                          "EVENT \"late\"\nNRGAG 1\nNRPDS 3\nCOORD 60 15\n"
                          "GAGES 2005 3 4 20 0 0.0\nGAGES 2005 3 4 21 0 1.0\n"
                          "GAGES 2005 3 4 22 0 0.0\n";

std::string project(const std::string& cards) {
    return "KORVEPROJECT\nWATERSHED_MASK strip.msk\nELEVATION strip.ele\nROWS 1\nCOLS 8\n"
           "GRIDSIZE 30\nTOT_TIME 5760\nTIMESTEP 30\nHYD_FREQ 60\nOUTROW 1\nOUTCOL 8\n"
           "OUTSLOPE 0.01\nSTART_DATE 2005 3 1\nSTART_TIME 0 0\nMANNING_N 0.05\n"
           "SUMMARY strip.sum\nOUTLET_HYDRO strip.otl\nLONG_TERM\nHMET_QTA weather.qta\n"
           "PRECIP_FILE rain.gag\nLATITUDE 40\nLONGITUDE 105\nGMT -7\nET_CALC_DEARDORFF\n"
           "ALBEDO alb.map\nINF_REDIST\nCONDUCTIVITY k.map\nCAPILLARY hc.map\n"
           "POROSITY phi.map\nMOISTURE thi.map\nPORE_INDEX lam.map\nRESIDUAL_SAT thr.map\n"
           "NWSRFS_SNOW\nINIT_SWE_DEPTH 0.08\n" +
           cards;
}

// What the run state holds at the end, and the water that crossed each face of the strip
// (m3, downslope positive) summed over the overland steps.
struct strip_figures {
    double surface = std::nan(""), overall = std::nan(""), cleanup = 0.0;
    int frozen_hours = 0; // hours in which every cell's soil water was all ice (GTFSM)
    double last = -1.0;
    std::vector<double> moved = std::vector<double>(kCells + 1, 0.0);
};
strip_figures strip_;

void take_strip(main_var_struct* var, const char* step) {
    const std::string name = step;
    if (name == "mainloop_overland_routing") {
        if (var->ov->clock.last == strip_.last) return; // the step did not run
        strip_.last = var->ov->clock.last;
        for (int i = 1; i < kCells; ++i)
            strip_.moved[static_cast<size_t>(i)] += var->ov->qx[i] * var->ov->clock.dt;
    } else if (name == "mainloop_ET" && var->snow->SE != nullptr) {
        bool all = true;
        for (int i = 1; i <= kCells; ++i)
            all = all && var->snow->SE[i] == 0.0;
        if (all) ++strip_.frozen_hours;
    } else if (name == "main_finish_output") {
        strip_.surface = var->output->surface_mb_error;
        strip_.overall = var->output->overall_mb_error;
        strip_.cleanup = var->ov->ov_cleanup_error;
    }
}

struct strip_run {
    korve_test::TempDir dir{"korve_strip"};
    std::string screen;
    int status = -1;
    strip_figures figures;
    explicit strip_run(const std::string& cards, double mean_f = 45.0) {
        const std::vector<std::pair<std::string, std::string>> files = {
            {"strip.msk", uniform(1)},
            {"strip.ele", strip_map([](int j) { return 1014.0 - 2.0 * j; })},
            {"alb.map", uniform(0.2)},
            {"k.map", uniform(0.02)},
            {"hc.map", uniform(5)},
            {"phi.map", uniform(0.45)},
            {"thi.map", uniform(0.3)},
            {"lam.map", uniform(0.3)},
            {"thr.map", uniform(0.05)},
            {"weather.qta", weather(mean_f)},
            {"rain.gag", kRain},
            {"strip.prj", project(cards)}};
        for (const auto& [name, text] : files)
            korve_test::write_file(dir.file(name), text);
        strip_ = strip_figures{};
        int st = -1;
        screen = run_with_probe(dir, "strip.prj", take_strip, &st);
        status = st;
        figures = strip_;
    }
    std::string file(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
};

} // namespace

// The pack melts and its water moves down the strip through the pack: every face carries
// water downslope, more the lower it lies, and the outlet passes it. Both balances close to
// round-off, and the run on eight threads writes the same hydrograph and totals as on one.
TEST(SnowLateral, MeltFlowsDownTheStripAndBalancesClose) {
    for (const char* overtype : {"2", "3"}) {
        SCOPED_TRACE(std::string("OVERTYPE ") + overtype);
        const std::string cards = std::string("ROUTE_LAT_SNOW\nOVERTYPE ") + overtype + "\n";
        const strip_run one(cards + "NUM_THREADS 1\n");
        ASSERT_EQ(one.status, 0) << one.screen.substr(0, 3000);
        const std::string sum = one.file("strip.sum");
        const strip_figures& f = one.figures;
        // The pack of 8 cm over 8 cells of 30 m (576 m3) loses a good part of itself.
        EXPECT_LT(value_after(sum, "Final volume of snow="), 0.8 * 576.0) << sum;
        EXPECT_GT(value_after(sum, "Total amount of discharge="), 10.0) << sum;
        for (int i = 1; i < kCells; ++i) {
            EXPECT_GT(f.moved[static_cast<size_t>(i)], 0.0) << "face " << i;
            if (i > 1) {
                EXPECT_GT(f.moved[static_cast<size_t>(i)], f.moved[static_cast<size_t>(i - 1)])
                    << "face " << i;
            }
        }
        EXPECT_LT(std::fabs(f.surface), 1e-7) << sum; // percent: 1e-9 of the water
        EXPECT_LT(std::fabs(f.overall), 1e-7) << sum;
        EXPECT_LT(std::fabs(f.cleanup), 1e-9);

        const strip_run eight(cards + "NUM_THREADS 8\n");
        ASSERT_EQ(eight.status, 0);
        EXPECT_EQ(one.file("strip.otl"), eight.file("strip.otl"));
        // the summaries from their first line after the project's folder
        const std::string other = eight.file("strip.sum");
        EXPECT_EQ(sum.substr(sum.find("reading watershed mask")),
                  other.substr(other.find("reading watershed mask")));
        EXPECT_EQ(f.moved, eight.figures.moved);
    }
}

// The explicit scheme does not route water through the pack: the card stops the run at
// start-up, naming both cards.
TEST(SnowLateral, ExplicitSchemeRefusesTheCard) {
    const strip_run r("ROUTE_LAT_SNOW\nOVERTYPE 1\n");
    EXPECT_NE(r.screen.find("Error: ROUTE_LAT_SNOW cannot be used with OVERTYPE 1: water moves "
                            "through the snowpack only with OVERTYPE 2 (ADE) or 3 (ADE-PC).\n"),
              std::string::npos)
        << r.screen.substr(0, 3000);
    EXPECT_EQ(r.figures.last, -1.0); // no step ran
}

// Frozen soil (GTFSM) in a cold spell: ground far below freezing holds no liquid water, so the
// soil takes the conductivity of ice-sealed ground; the water still balances.
TEST(SnowLateral, FrozenSoilHoldsNoLiquidWater) {
    const strip_run r("GTFSM\nNUM_THREADS 1\n", -10.0);
    ASSERT_EQ(r.status, 0) << r.screen.substr(0, 3000);
    EXPECT_GT(r.figures.frozen_hours, 0);
    EXPECT_LT(std::fabs(r.figures.overall), 1e-6) << r.file("strip.sum");
    EXPECT_LT(std::fabs(r.figures.surface), 1e-6) << r.file("strip.sum");
}
