// The snow example (examples/mountain_snow): a mountain catchment from 1 February to 31 May with
// temperature-index snow and elevation bands, run by the program as its README says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "example_copy.h"

using namespace example_test;

namespace {

const std::vector<std::string> kFiles = {
    "mountain.prj", "mountain.msk", "mountain.ele", "weather.qta", "storms.gag", "bands.txt",
    "alb.map",      "k.map",        "hc.map",       "phi.map",     "thi.map",    "lam.map",
    "thr.map"};

// The values of a GRASS or ESRI grid text after its `header` lines, row by row.
std::vector<double> grid_values(const std::string& text, int header) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < header; ++k)
        std::getline(in, line);
    std::vector<double> v;
    double x = 0.0;
    while (in >> x)
        v.push_back(x);
    return v;
}

// Mean snow water equivalent (mm) of the bands 1950-2350, 2350-2650 and 2650-2850 m in a map.
std::array<double, 3> band_means(const std::string& map, const std::vector<double>& elevation) {
    const std::vector<double> swe = grid_values(map, 6);
    std::array<double, 3> sum{}, count{};
    EXPECT_EQ(swe.size(), elevation.size());
    for (size_t i = 0; i < swe.size() && i < elevation.size(); ++i) {
        if (swe[i] < -9000.0) continue;
        const int band = elevation[i] < 2350.0 ? 0 : elevation[i] < 2650.0 ? 1 : 2;
        sum[band] += 1000.0 * swe[i];
        count[band] += 1.0;
    }
    return {sum[0] / count[0], sum[1] / count[1], sum[2] / count[2]};
}

} // namespace

TEST(SnowExample, PackBuildsByBandAndMeltsUpTheMountain) {
    example_copy ex("mountain_snow", kFiles);
    std::string screen;
    ASSERT_EQ(ex.from_root("mountain.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Error"), std::string::npos);
    const std::string sum = ex.read("mountain.sum");
    EXPECT_LT(std::fabs(number_after(sum, "Overall mass balance error =")), 0.01) << sum;
    EXPECT_LT(std::fabs(number_after(sum, "Mass balance error of surface components =")), 0.01);
    EXPECT_NEAR(number_after(sum, "Final volume of snow="), 0.0, 1e-6) << "all melted by June";
    EXPECT_NEAR(number_after(sum, "Total amount of precip="), 268968.75, 0.01);
    EXPECT_NEAR(number_after(sum, "Total amount of discharge="), 115038.03, 0.01 * 115038.03);
    size_t reports = 0;
    for (size_t at = sum.find("RUNOFF SIMULATION SUMMARY- EVENT "); at != std::string::npos;
         at = sum.find("RUNOFF SIMULATION SUMMARY- EVENT ", at + 1))
        ++reports;
    EXPECT_EQ(reports, 5u);

    // Nine maps, every 14 days: the snowfalls by the bands' catch factors, then the melt
    // climbing the mountain.
    const std::vector<double> elevation = grid_values(ex.read("mountain.ele"), 6);
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE(ex.exists("swe.000" + std::to_string(k) + ".asc")) << k;
    EXPECT_FALSE(ex.exists("swe.0010.asc"));
    const auto feb15 = band_means(ex.read("swe.0002.asc"), elevation);
    EXPECT_NEAR(feb15[0], 30.0, 0.05);
    EXPECT_NEAR(feb15[1], 31.5, 0.05);
    EXPECT_NEAR(feb15[2], 33.0, 0.05);
    const auto mar29 = band_means(ex.read("swe.0005.asc"), elevation);
    EXPECT_GT(mar29[0], 50.0);
    EXPECT_GT(mar29[1], mar29[0]);
    EXPECT_GT(mar29[2], mar29[1]);
    const auto apr26 = band_means(ex.read("swe.0007.asc"), elevation);
    EXPECT_EQ(apr26[0], 0.0);
    EXPECT_GT(apr26[2], 100.0);
    const auto may24 = band_means(ex.read("swe.0009.asc"), elevation);
    EXPECT_EQ(may24[1], 0.0);
    EXPECT_GT(may24[2], 10.0);

    // The outlet: nothing through February, melt peaks in April, the largest peak the rain on
    // snow of 10 May (decimal day of the year from 1 = 1 January).
    std::istringstream otl(ex.read("mountain.otl"));
    double year = 0.0, q = 0.0, february = 0.0, april = 0.0, largest = 0.0, largest_day = 0.0;
    int lines = 0;
    while (otl >> year >> q) {
        ++lines;
        const double day = (year - 2005.0) * 365.0 + 1.0;
        if (day < 60.0) february = std::max(february, q);
        if (day >= 91.0 && day < 121.0) april = std::max(april, q);
        if (q > largest) largest = q, largest_day = day;
    }
    // One line an hour to 31 May 23:00 (END_TIME, an output time: the series end with its line).
    EXPECT_EQ(lines, 120 * 24);
    EXPECT_NEAR(year, 2005.0 + (150.0 * 24 + 23) * 60 / 525600.0, 1e-8); // 31 May 23:00
    EXPECT_EQ(february, 0.0);
    EXPECT_GT(april, 0.1);
    EXPECT_NEAR(largest, 0.9556, 0.02 * 0.9556);
    EXPECT_EQ(static_cast<int>(largest_day), 130) << "10 May";

    // From its own folder on the bare name (a shorter period): the files found and written there.
    ex.set_card("mountain.prj", "END_TIME", "END_TIME          2005 2 10 0 0");
    ex.remove("mountain.sum");
    ASSERT_EQ(ex.in_folder("mountain.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_NEAR(number_after(ex.read("mountain.sum"), "final volume of snow (cu. m):"), 58593.8, 0.1);
}
