// Whole runs with a channel network through the per-run driver: rain on a tilted V-catchment
// runs off the planes into the channel and out of its outlet.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "vee_project.h"

using namespace whole_run;

TEST(ChannelRun, VeeCatchmentReachesSteadyOutflow) {
    vee::shape s;
    vee::run r(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1) << r.screen;
    const auto hyd = vee::hydrograph(r.file("vee.otl"));
    ASSERT_FALSE(hyd.empty()) << r.file("vee.otl");
    const double steady = 3e-6 * s.rows * vee::cols(s) * s.cell * s.cell; // 4.86 m3/s
    EXPECT_NEAR(hyd.back().second, steady, 0.01 * steady) << r.file("vee.otl");
    const std::string sum = r.file("vee.sum");
    const double event_error =
        value_after(sum, "mass conservation error:                         ");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double in_channel =
        value_after(sum, "Final volume in channels=                         ");
    ASSERT_FALSE(std::isnan(event_error) || std::isnan(overall) || std::isnan(in_channel)) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    // Rain = outflow + water on the cells + water in the channel (summary rounds to 0.01 m3).
    EXPECT_GT(in_channel, 0.0);
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface + in_channel, 0.02) << sum;
}

// An outlet held at a fixed depth or at a depth series: the channel starts with the boundary's
// water at the outlet node, and rain + initial storage = outflow + final storage.
TEST(ChannelRun, HeadBoundaryOutletsCloseTheBalance) {
    struct hb_case {
        const char* name;
        std::vector<std::string> cards;
        double init_channel; // m3 at the start: the outlet node's water
    };
    // Outlet node: 20 m wide rectangle, 20 m long; 0.3 m deep at the start either way.
    const hb_case cases[] = {
        {"free outlet", {}, 0.0},
        {"fixed depth", {"HEAD_BOUND", "BOUND_DEPTH 0.3"}, 20.0 * 20.0 * 0.3},
        {"depth series",
         {"TIME_SERIES_FILE vee.ts", "HEAD_BOUND", "BOUND_TS stage"},
         20.0 * 20.0 * 0.3},
    };
    for (const hb_case& c : cases) {
        vee::shape s;
        s.rows = 10;
        s.half = 4;
        s.rain_min = 30;
        s.tot_min = 60;
        s.cards = c.cards;
        s.files = {{"vee.ts", "KORVE_TS\nstage\nABSOLUTE\n2020 6 1 0 0 0.3\n2020 6 1 0 30 0.6\n"
                              "2020 6 1 1 0 0.05\nEND_TS\n"}};
        vee::run r(s);
        ASSERT_EQ(r.status, 0) << c.name << r.screen;
        ASSERT_EQ(figures_.seen, 1) << c.name;
        const std::string sum = r.file("vee.sum");
        const double overall =
            value_after(sum, "Overall mass balance error =                        ");
        const double init = value_after(sum, "Initial volume in channels=                        ");
        const double final = value_after(sum, "Final volume in channels=                         ");
        ASSERT_FALSE(std::isnan(overall) || std::isnan(init) || std::isnan(final)) << sum;
        EXPECT_NEAR(init, c.init_channel, 0.01) << c.name << sum;
        EXPECT_LT(std::fabs(overall), 0.01) << c.name << sum;
        EXPECT_GT(figures_.discharge, 0.3 * figures_.rain) << c.name;
        EXPECT_NEAR(figures_.rain + init, figures_.discharge + figures_.surface + final, 0.05)
            << c.name << sum;
    }
}

// The channel example of examples/: its outlet hydrograph against the values it gave when it
// was made, and its water balance.
TEST(ChannelRun, ValleyExampleHydrograph) {
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    folder_run r(src, {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"},
                 "valley.prj");
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1);
    const auto hyd = vee::hydrograph(r.file("valley.otl"));
    const struct {
        double minute, q; // m3/s
    } expected[] = {{15.0, 0.60246256}, {30.0, 1.46254085}, {45.0, 1.49940244},
                    {60.0, 0.54352437}, {90.0, 0.08765831}, {150.0, 0.01371542}};
    for (const auto& e : expected) {
        bool found = false;
        for (const auto& [t, q] : hyd)
            if (std::fabs(t - e.minute) < 1e-6) {
                found = true;
                EXPECT_NEAR(q, e.q, 0.01 * e.q) << "minute " << e.minute;
            }
        EXPECT_TRUE(found) << "minute " << e.minute << r.file("valley.otl");
    }
    const std::string sum = r.file("valley.sum");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double final = value_after(sum, "Final volume in channels=                         ");
    ASSERT_FALSE(std::isnan(overall) || std::isnan(final)) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface + final, 0.05) << sum;
}

// Water passes a channel lake and the weir at its outlet; the lake's storage joins the
// channel's in the balance.
TEST(ChannelRun, LakeAndWeirInTheNetwork) {
    vee::run r(vee::lake_and_weir());
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1) << r.screen;
    const std::string sum = r.file("vee.sum");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double event_error =
        value_after(sum, "mass conservation error:                         ");
    ASSERT_FALSE(std::isnan(overall) || std::isnan(event_error)) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01) << sum;
    // More leaves than fell on the rows below the weir: the upper part's water passed the lake.
    EXPECT_GT(figures_.discharge, 0.6 * figures_.rain) << sum;
    const double lake_init = value_after(sum, "Initial volume in perennial lakes                ");
    const double lake_final = value_after(sum, "Final volume in perennial lakes                  ");
    EXPECT_NEAR(lake_init, 320.0, 1e-6) << sum; // level 13.2 m over cells at 13.0 and 12.6 m
    EXPECT_GT(lake_final, lake_init) << sum;
}
