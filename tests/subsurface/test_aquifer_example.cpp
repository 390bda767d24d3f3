// The groundwater example (examples/aquifer_well): the valley over an aquifer that feeds its
// streams, with a pumped well, for a day. The checks are what must hold: the balances close
// (to the printed digits, as the README states), every output is written, the streams
// gain, the well pumps its rate and draws the table down around it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "example_copy.h"

using namespace example_test;

namespace {

const std::vector<std::string> kFiles = {"aquifer.prj", "valley.msk", "valley.ele", "valley.gst",
                                         "valley.cif",  "k.map",      "hc.map",     "phi.map",
                                         "thi.map",     "lam.map",    "thr.map",    "wt.map",
                                         "bottom.map",  "bound.map",  "wells.asc",  "valley.cmt",
                                         "well.loc",    "gwflux.loc", "storm.gag"};

std::vector<std::vector<double>> rows_of(const std::string& text, int header) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::vector<double>> rows;
    for (int k = 0; std::getline(in, line); ++k) {
        if (k < header) continue;
        std::istringstream words(line);
        std::vector<double> row;
        for (double v = 0.0; words >> v;)
            row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(AquiferExample, GainingStreamsAndAPumpedWellCloseTheirBalances) {
    example_copy ex("aquifer_well", kFiles);
    std::string screen;
    ASSERT_EQ(ex.from_root("aquifer.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    const std::string sum = ex.read("aquifer.sum");
    const size_t gw = sum.find("\nGROUNDWATER CALCULATIONS");
    ASSERT_NE(gw, std::string::npos) << sum;
    const std::string aquifer = sum.substr(gw);
    EXPECT_EQ(std::fabs(number_after(aquifer, "Mass Balance error =")), 0.0) << aquifer;
    EXPECT_LT(std::fabs(number_after(sum, "Overall mass balance error =")), 1e-6) << sum;
    EXPECT_LT(std::fabs(number_after(sum, "Mass balance error of surface components =")), 0.01);
    EXPECT_NEAR(number_after(aquifer, "Pumping"), 0.005 * 86400.0, 0.5) << "5 L/s for a day";
    const double start = number_after(aquifer, "GW volume start =");
    const double end = number_after(aquifer, "GW volume end =");
    const double inputs = number_after(aquifer, "Total inputs to groundwater=");
    EXPECT_NEAR(end, start + inputs, 0.015) << aquifer; // three figures of two decimals
    EXPECT_GT(number_after(sum, "vol from gw to chan  this event (cu. m):"),
              10.0 * number_after(sum, "vol from chan to gw  this event (cu. m):"))
        << "the streams gain";

    // The well's head falls all day, by about a metre.
    const auto level = rows_of(ex.read("well_level.out"), 0);
    ASSERT_EQ(level.size(), 49u);
    for (size_t k = 1; k < level.size(); ++k)
        EXPECT_LT(level[k][1], level[k - 1][1]) << level[k][0];
    EXPECT_NEAR(level.front()[1], 54.4, 1e-9);
    EXPECT_GT(level.front()[1] - level.back()[1], 0.5);
    EXPECT_LT(level.front()[1] - level.back()[1], 2.5);
    // After 12 hours the well cell (row 11, column 4) lies below its neighbours north and south.
    const auto heads = rows_of(ex.read("gw_head.0002.asc"), 6);
    ASSERT_EQ(heads.size(), 16u);
    EXPECT_GT((heads[9][3] + heads[11][3]) / 2.0 - heads[10][3], 0.3);
    // The streams gain at both locations, and the outlet keeps a baseflow.
    const auto flux = rows_of(ex.read("gwflux.out"), 0);
    ASSERT_EQ(flux.size(), 49u);
    EXPECT_GT(flux.back()[1], 0.0);
    EXPECT_GT(flux.back()[2], 0.0);
    const auto otl = rows_of(ex.read("aquifer.otl"), 0);
    ASSERT_FALSE(otl.empty());
    EXPECT_GT(otl.back()[1], 0.03);
    EXPECT_TRUE(ex.exists("hotstart_file"));

    // From its own folder on the bare name, over a shorter period (the sanitizer builds run
    // every test): the files found and written there, the hydrograph the same so far. The run
    // ends while the soil zone of the cells whose table has risen into it drains fast (1.4 m3
    // a step): the aquifer takes in that drainage before the balances count.
    const std::string whole = ex.read("aquifer.otl");
    ex.remove("aquifer.otl");
    ex.set_card("aquifer.prj", "TOT_TIME", "TOT_TIME          600");
    ASSERT_EQ(ex.in_folder("aquifer.prj", &screen), 0) << screen.substr(0, 3000);
    const std::string part = ex.read("aquifer.otl");
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(whole.substr(0, part.size()), part);
    const std::string part_sum = ex.read("aquifer.sum");
    EXPECT_LT(std::fabs(number_after(part_sum, "Overall mass balance error =")), 1e-6) << part_sum;
    EXPECT_EQ(std::fabs(number_after(part_sum.substr(part_sum.find("\nGROUNDWATER CALCULATIONS")),
                                     "Mass Balance error =")),
              0.0);
}
