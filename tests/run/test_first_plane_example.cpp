// The first-project example (examples/first_plane): the tilted plane that the README and the
// input reference build card by card. Its README quotes figures of the run; they are checked
// here so that the walk-through cannot drift from what the program does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "example_copy.h"

using namespace example_test;

TEST(FirstPlaneExample, RunsAsTheReadmeSays) {
    example_copy ex("first_plane",
                    {"plane.prj", "plane.msk", "plane.ele", "ks.map", "hc.map", "phi.map",
                     "moist.map"});
    std::filesystem::create_directories(ex.file("maps"));
    std::string screen;
    ASSERT_EQ(ex.from_root("plane.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Warning"), std::string::npos) << screen;

    const std::string sum = ex.read("plane.sum");
    EXPECT_DOUBLE_EQ(number_after(sum, "Total amount of precip="), 9000.00);
    EXPECT_DOUBLE_EQ(number_after(sum, "Total amount of infiltration="), 2467.14);
    EXPECT_DOUBLE_EQ(number_after(sum, "Total amount of discharge="), 1624.27);
    EXPECT_DOUBLE_EQ(number_after(sum, "Final volume on surface="), 4908.59);
    EXPECT_DOUBLE_EQ(number_after(sum, "Event peak discharge (cubic meters per second):"),
                     0.5208);
    EXPECT_NE(sum.find("6/1/2020  13:54:20"), std::string::npos) << sum;

    // Every file the README names, and no fifth map.
    for (const char* f : {"plane.otl", "maskmap", "out_time.out"}) EXPECT_TRUE(ex.exists(f)) << f;
    for (const char* stem : {"maps/depth.", "maps/infdep."}) {
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(ex.exists(stem + std::string("000") + std::to_string(k) + ".asc"))
                << stem << k;
        EXPECT_FALSE(ex.exists(stem + std::string("0005.asc"))) << stem;
    }
    // The hydrograph every 5 minutes from 0 to 120.
    const std::string otl = ex.read("plane.otl");
    size_t lines = 0;
    for (char c : otl) lines += c == '\n';
    EXPECT_EQ(lines, 25u);
}
