// Whole runs with a channel network through the per-run driver: rain on a tilted V-catchment
// runs off the planes into the channel and out of its outlet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
    const double event_error = value_after(sum, "mass conservation error:                         ");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double in_channel = value_after(sum, "Final volume in channels=                         ");
    ASSERT_FALSE(std::isnan(event_error) || std::isnan(overall) || std::isnan(in_channel)) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    // Rain = outflow + water on the cells + water in the channel (summary rounds to 0.01 m3).
    EXPECT_GT(in_channel, 0.0);
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface + in_channel, 0.02) << sum;
}
