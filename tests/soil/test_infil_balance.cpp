// Whole runs with infiltration through the per-run driver: the rain of the small project's
// storm is found again at the outlet, on the surface and in the soil, and the end-of-run
// summary closes its global balance, for each infiltration method.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "whole_run.h"

using namespace whole_run;

namespace {

// A GRASS map of the small project's grid (5 rows, 4 columns) holding `value` everywhere.
std::string uniform_map(const std::string& value) {
    std::string text = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n";
    for (int r = 0; r < 5; ++r)
        text += value + " " + value + " " + value + " " + value + "\n";
    return text;
}

} // namespace

TEST(InfilBalance, RainIsOutflowStorageAndInfiltration) {
    const std::vector<std::pair<std::string, std::string>> maps = {
        {"k.map", uniform_map("0.2")},
        {"hc.map", uniform_map("5")},
        {"phi.map", uniform_map("0.45")},
        {"thi.map", uniform_map("0.35")},
        {"lam.map", uniform_map("0.3")},
        {"thr.map", uniform_map("0.05")},
        {"soil.map", uniform_map("1")},
        // One soil of three layers: Ks (cm/h), ..., suction (cm), porosity, field capacity,
        // wilting point, residual, initial moisture, thickness (cm).
        {"layers.txt", "1\n3\n1\n0.3 0.3 5 0.45 0.3 0.1 0.05 0.3 10\n"
                       "0.2 0.3 10 0.42 0.3 0.1 0.05 0.3 20\n0.1 0.3 10 0.4 0.3 0.1 0.05 0.3\n"}};
    const std::string maps_cards = "CONDUCTIVITY k.map\nCAPILLARY hc.map\nPOROSITY phi.map\n"
                                   "MOISTURE thi.map\nPORE_INDEX lam.map\nRESIDUAL_SAT thr.map\n";
    struct method_case {
        const char* name;
        std::string cards;
    };
    const method_case cases[] = {
        {"Green-Ampt", "GREEN_AMPT\n" + maps_cards},
        {"redistribution", "INF_REDIST\n" + maps_cards},
        {"multi-layer",
         "INF_LAYERED_SOIL\nSOIL_TYPE_MAP soil.map\nSOIL_LAYER_INPUT_FILE layers.txt\n"},
    };
    for (const method_case& c : cases) {
        folder_run r(kSmall, {"small.msk", "small.ele", "small.prj"}, "small.prj", {}, c.cards,
                     maps);
        ASSERT_EQ(r.status, 0) << c.name << r.screen;
        ASSERT_EQ(figures_.seen, 1) << c.name;
        // The storm both runs off and soaks in.
        EXPECT_GT(figures_.infiltrated, 0.2 * figures_.rain) << c.name;
        EXPECT_GT(figures_.discharge, 0.2 * figures_.rain) << c.name;
        EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface + figures_.infiltrated,
                    1e-6 * figures_.rain)
            << c.name;
        const std::string sum = r.file("small.sum");
        const double overall =
            value_after(sum, "Overall mass balance error =                        ");
        ASSERT_FALSE(std::isnan(overall)) << c.name << sum;
        EXPECT_LT(std::fabs(overall), 0.01) << c.name;
        EXPECT_NE(sum.find("Total amount of infiltration="), std::string::npos) << c.name;
        // The soil accounts of the methods that keep them close too.
        const double soil = value_after(sum, "Simple soil moisture mass balance =             ");
        if (!std::isnan(soil)) {
            EXPECT_LT(std::fabs(soil), 0.01) << c.name;
        }
    }
}

// A soil file that cannot be opened stops the run at the file opening, naming its role and its
// file: the first row of each of the soil's places in the order. A quoted soil map name is
// opened without its quotes, and the reports name it so.
TEST(InfilBalance, SoilFilesOpenAtTheirPlaces) {
    const std::vector<std::pair<std::string, std::string>> maps = {
        {"k.map", uniform_map("0.2")},  {"hc.map", uniform_map("5")},
        {"phi.map", uniform_map("0.45")}, {"thi.map", uniform_map("0.35")},
        {"soil.map", uniform_map("1")},
        {"layers.txt", "1\n3\n1\n0.3 0.3 5 0.45 0.3 0.1 0.05 0.3 10\n"
                       "0.2 0.3 10 0.42 0.3 0.1 0.05 0.3 20\n0.1 0.3 10 0.4 0.3 0.1 0.05 0.3\n"}};
    const std::string ga = "GREEN_AMPT\nCAPILLARY hc.map\nPOROSITY phi.map\nMOISTURE thi.map\n";
    const struct {
        std::string cards;
        const char* role;
    } missing[] = {
        {"INF_LAYERED_SOIL\nSOIL_TYPE_MAP none.map\nSOIL_LAYER_INPUT_FILE layers.txt\n",
         "soil type"},
        {ga + "CONDUCTIVITY none.map\n", "Ks"},
        {ga + "CONDUCTIVITY k.map\nREAD_SM_HOTSTART none.map\n", "soil moisture hotstart"},
    };
    for (const auto& c : missing) {
        folder_run r(kSmall, {"small.msk", "small.ele", "small.prj"}, "small.prj", {}, c.cards,
                     maps);
        EXPECT_NE(r.status, 0) << c.role;
        EXPECT_NE(r.screen.find(std::string("Error: Unable to open ") + c.role +
                                " file.\n  (File: none.map)\n"),
                  std::string::npos)
            << r.screen;
        EXPECT_EQ(figures_.seen, 0) << c.role;
    }
    folder_run quoted(kSmall, {"small.msk", "small.ele", "small.prj"}, "small.prj", {},
                      "INF_LAYERED_SOIL\nSOIL_TYPE_MAP \"soil.map\"\n"
                      "SOIL_LAYER_INPUT_FILE layers.txt\n",
                      maps);
    ASSERT_EQ(quoted.status, 0) << quoted.screen;
    EXPECT_NE(quoted.screen.find("reading soil map from file: soil.map\n"), std::string::npos)
        << quoted.screen;
}
