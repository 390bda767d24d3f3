// The storm-sewer example (examples/street_sewer): an urban block whose street has a sewer with
// three inlets and an outfall onto the outlet cell. The checks are what must hold: the sewer's
// ledger and the run's balance close, the outputs are written, the pipes run part full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "example_copy.h"

using namespace example_test;

TEST(StreetSewerExample, PipesCarryMostOfTheStormAndTheLedgersClose) {
    example_copy ex("street_sewer",
                    {"street.prj", "street.msk", "street.ele", "street.gag", "sewer.txt"});
    std::string screen;
    ASSERT_EQ(ex.from_root("street.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("WARNING"), std::string::npos) << screen;
    const std::string sum = ex.read("street.sum");
    const double rain = number_after(sum, "Total amount of precip=");
    const double in = number_after(sum, "Volume of overland to subsurface drains");
    const double back = number_after(sum, "Volume of subsurface drains to overland");
    const double held = number_after(sum, "Final volume in drains=");
    EXPECT_GT(in, 0.7 * rain) << sum;
    EXPECT_LT(in, rain);
    // (the printed figures keep two decimals)
    EXPECT_NEAR(in, back + held, 0.015) << sum;
    EXPECT_LT(std::fabs(number_after(sum, "Subsurface drain mass bal error m^3=")), 0.005);
    EXPECT_LT(std::fabs(number_after(sum, "mass conservation error:")), 1e-6) << sum;
    EXPECT_LT(std::fabs(number_after(sum, "Overall mass balance error =")), 1e-6) << sum;
    EXPECT_NEAR(number_after(sum, "Total amount of discharge="), rain, 0.01 * rain);

    // Node depths: three pipe runs of 3, 3 and 2 nodes per record, filling part way.
    std::istringstream depth(ex.read("pipe_depth.out"));
    std::string line;
    std::getline(depth, line);
    EXPECT_EQ(line, "KORVE_LINKNODE_SUPERLINK_HEAD");
    double deepest = 0.0;
    int records = 0;
    while (std::getline(depth, line)) {
        if (line.rfind("TS", 0) == 0) ++records;
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        std::istringstream words(line);
        int nodes = 0;
        words >> nodes;
        for (int k = 0; k < nodes; ++k) {
            int flag = 0;
            double d = 0.0;
            ASSERT_TRUE(words >> flag >> d) << line;
            deepest = std::max(deepest, d);
        }
    }
    EXPECT_EQ(records, 37); // at 0, 5, ..., 180 minutes
    EXPECT_GT(deepest, 0.2);
    EXPECT_LT(deepest, 0.6) << "part full in pipes of 0.6 m";
    EXPECT_NE(ex.read("superlink_flows.out").find("Call# VtoSL"), std::string::npos);

    // From its own folder on the bare name: the same hydrograph.
    const std::string otl = ex.read("street.otl");
    ex.remove("street.otl");
    ASSERT_EQ(ex.in_folder("street.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(ex.read("street.otl"), otl);
}
