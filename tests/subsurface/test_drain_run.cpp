// The valley example through the real driver with a subsurface drain network: two inlets and
// an inlet along the link take the storm's water on the west slope and deliver it into the
// main channel. The summary's drain rows and the event report's drain lines are filled, the
// water balance closes, and the results do not depend on the thread count.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sewer_text.h"
#include "whole_run.h"

namespace {

// Junctions 1 (row 12, column 3; takes all) and 2 (row 12, column 5; a grate), joined by
// link 1 of two pipes with an inlet at column 4; link 2 to junction 3, an outlet into the
// main channel at node 7 (row 12, column 8).
const std::string kDrains = "SJUNC 1 57.2 55 1 10 12 3\nSJUNC 2 54.8 53 1 1 12 5 0.5 0.3\n"
                            "SJUNC 3 52.4 50 1 999 3 7\n"
                            "CONNECT 1 1 2\nSLINK 1 2\nNODE 1 57.2 55 1 0 12 3\n"
                            "NODE 2 56 54 1 10 12 4\nNODE 3 54.8 53 1 0 12 5\n"
                            "PIPE 1 1 0.3 0 0.01 0.013 30 0 0 0\n"
                            "PIPE 2 1 0.3 0 0.01 0.013 30 0 0 0\n"
                            "CONNECT 2 2 3\nSLINK 2 1\nNODE 1 54.8 53 1 0 12 5\n"
                            "NODE 2 52.4 50 1 0 12 8\nPIPE 1 1 0.3 0 0.01 0.013 90 0 0 0\n";

struct drain_run {
    std::string summary, hydrograph, drains, sewer_flows, screen;
    int status = -1;
};

drain_run run_valley(int threads, const std::string& more = "",
                     const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    const std::vector<std::string> files = {"valley.prj", "valley.msk", "valley.ele", "valley.cif",
                                            "valley.gst"};
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<std::pair<std::string, std::string>> written = {{"drains.txt", kDrains}};
    written.insert(written.end(), extra.begin(), extra.end());
    whole_run::folder_run r(src, files, "valley.prj", {"TOT_TIME 60", "RAIN_DURATION 30"},
                            "STORM_DRAIN drains.txt\nDRAIN_OUTPUT drains.out\n" + more, written);
    omp_set_num_threads(saved);
    drain_run d;
    d.status = r.status;
    d.screen = r.screen;
    d.summary = r.file("valley.sum");
    d.hydrograph = r.file("valley.otl");
    d.drains = r.file("drains.out");
    if (!extra.empty()) d.sewer_flows = r.file("superlink_flows.out");
    return d;
}

} // namespace

TEST(DrainRun, ValleyDrainsIntoTheChannel) {
    const drain_run one = run_valley(1);
    ASSERT_EQ(one.status, 0) << one.screen;
    EXPECT_EQ(errptr.stop, 0) << one.screen;
    const std::string& s = one.summary;
    using whole_run::value_after;
    const double in = value_after(s, "Volume of overland to subsurface drains         ");
    const double out = value_after(s, "Volume of subsurface drains to channels         ");
    EXPECT_GT(in, 50.0) << s;
    EXPECT_NEAR(out, in, 0.01) << s;
    EXPECT_EQ(value_after(s, "Volume of subsurface drains to overland         "), 0.0);
    EXPECT_EQ(value_after(s, "Volume of non superlink drain to superlink      "), 0.0);
    EXPECT_LT(std::abs(value_after(s, "Overall mass balance error =                        ")),
              0.01)
        << s;
    EXPECT_LT(std::abs(value_after(s, "Mass balance error of surface components =              ")),
              0.01)
        << s;
    // The event report.
    EXPECT_NEAR(value_after(s, "overland inputs to non superlink drains:        "), in, 0.1) << s;
    EXPECT_NEAR(value_after(s, "volume of non superlink drains to channels:     "), out, 0.1) << s;
    EXPECT_EQ(value_after(s, "volume of non superlink drains to overland:     "), 0.0) << s;
    EXPECT_EQ(s.find("volume of gw to non superlink tile drains:"), std::string::npos);
    EXPECT_EQ(s.find("Subsurface drain mass bal error"), std::string::npos);
    // The drain output names its outlet and has rows.
    EXPECT_EQ(one.drains.rfind("Outlet Junction Discharges in CMS", 0), 0u) << one.drains;
    EXPECT_NE(one.drains.find("Junc 3 Ch"), std::string::npos) << one.drains;

    const drain_run four = run_valley(4);
    ASSERT_EQ(four.status, 0) << four.screen;
    EXPECT_EQ(four.hydrograph, one.hydrograph);
    EXPECT_EQ(four.drains, one.drains);
    EXPECT_EQ(value_after(four.summary, "Volume of overland to subsurface drains         "), in);

    // High-head release: the drain step books the channel's volume instead of the channel step,
    // once, and the water goes where it went.
    const drain_run release = run_valley(1, "HIGH_HEAD_RELEASE\n");
    ASSERT_EQ(release.status, 0) << release.screen;
    EXPECT_EQ(release.hydrograph, one.hydrograph);
    EXPECT_EQ(value_after(release.summary, "Volume of subsurface drains to channels         "),
              out);
}

// Both networks side by side: a sewer (two inlet superjunctions on the plane, joined by two
// superlinks to a channel outlet) beside the drains of the west slope. Each takes its own
// cells' water into the channel, both show in the summary and the event report, the balance
// closes and the thread count changes nothing.
TEST(DrainRun, SewerAndDrainsSideBySide) {
    const std::string sewer = sewer_test::valley_sewer_text();
    const auto both = [&](int threads) {
        return run_valley(threads, "STORM_SEWER sewer.txt\n", {{"sewer.txt", sewer}});
    };
    const drain_run one = both(1);
    ASSERT_EQ(one.status, 0) << one.screen;
    EXPECT_EQ(errptr.stop, 0) << one.screen;
    const std::string& s = one.summary;
    using whole_run::value_after;
    // The event report keeps the two networks apart.
    const double sewer_in = value_after(s, "overland inputs to superlink:        ");
    const double sewer_out = value_after(s, "volume of superlink to channels:     ");
    const double drain_in = value_after(s, "overland inputs to non superlink drains:        ");
    const double drain_out = value_after(s, "volume of non superlink drains to channels:     ");
    EXPECT_GT(sewer_in, 1.0) << s;
    EXPECT_GT(sewer_out, 0.5 * sewer_in) << s;
    EXPECT_GT(drain_in, 50.0) << s;
    EXPECT_NEAR(drain_out, drain_in, 0.1) << s;
    EXPECT_EQ(value_after(s, "volume from non superlink drains:    "), 0.0) << s;
    EXPECT_EQ(value_after(s, "volume of non superlink drains to superlink:    "), 0.0) << s;
    // The run rows add both networks.
    const double in = value_after(s, "Volume of overland to subsurface drains         ");
    const double out = value_after(s, "Volume of subsurface drains to channels         ");
    EXPECT_NEAR(in, sewer_in + drain_in, 0.2) << s;
    EXPECT_NEAR(out, sewer_out + drain_out, 0.2) << s;
    EXPECT_EQ(value_after(s, "Volume of non superlink drain to superlink      "), 0.0) << s;
    EXPECT_LT(std::fabs(value_after(s, "Subsurface drain mass bal error m^3=            ")),
              1e-3 * in)
        << s;
    EXPECT_LT(std::abs(value_after(s, "Overall mass balance error =                        ")),
              0.01)
        << s;
    EXPECT_NE(one.drains.find("Junc 3 Ch"), std::string::npos) << one.drains;
    EXPECT_NE(one.sewer_flows.find("\n2 "), std::string::npos) << one.sewer_flows;

    const drain_run four = both(4);
    ASSERT_EQ(four.status, 0) << four.screen;
    EXPECT_EQ(four.hydrograph, one.hydrograph);
    EXPECT_EQ(four.drains, one.drains);
    EXPECT_EQ(four.sewer_flows, one.sewer_flows);
    EXPECT_EQ(four.summary.substr(four.summary.find("Running")), s.substr(s.find("Running")));
    errptr = err_struct();
}
