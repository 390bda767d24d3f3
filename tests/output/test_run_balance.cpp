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
