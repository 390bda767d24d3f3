// A whole run with channel sediment through the driver: the valley network with the two
// sediment tables and its outlet link erodible. The outlet sediment file has a wash and a
// sand position per class plus the bed material, the TSS file its concentration lines, and
// the summary both sediment budgets with channel errors below 1e-6 percent.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "sed_fixture.h"
#include "whole_run.h"

namespace {

using sed_test::row;
using sed_test::sed_row;

TEST(ChanSedRun, ValleyWithAnErodibleOutletLink) {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    std::string cif = korve_test::read_file(source + "valley.cif");
    // The outlet link erodes: a third of a metre of bed.
    const size_t at = cif.find("LINK 3\nDX 30.0\nTRAPEZOID\n");
    ASSERT_NE(at, std::string::npos);
    cif.replace(at, 25, "LINK 3\nDX 30.0\nTRAPEZOID_ERODE\n");
    const size_t xsec = cif.find("BOTTOM_WIDTH 3.0\n");
    cif.insert(xsec, "MAX_EROSION 0.3\n");
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc Land use\n"
                              "SEDIMENTS\nNUM_SED 2\nheader\n" +
                              sed_row("2.65 0.8 0 sand.out") + sed_row("2.65 0.02 0 fine.out") +
                              "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
                              row("1", "60 2e-4 1 0 1 0.5 0.5");
    std::string landuse = "north: 480\nsouth: 0\neast: 450\nwest: 0\nrows: 16\ncols: 15\n";
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 15; ++c)
            landuse += "1 ";
        landuse += "\n";
    }
    whole_run::folder_run run(
        source, {"valley.msk", "valley.ele", "valley.gst"}, "valley.prj", {"SUMMARY valley.sum"},
        "MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.5\n"
        "SED_POROSITY 0.4\nOUTLET_SED_FLUX sed.out\n"
        "OUTLET_SED_TSS tss.out\nADJUST_CHANNEL_BED\n",
        {{"valley.cif", cif}, {"table.cmt", table}, {"landuse.asc", landuse}});
    ASSERT_EQ(run.status, 0) << run.screen;
    const std::string sum = run.file("valley.sum");
    EXPECT_NE(sum.find("Channel sediment routing mass quantities"), std::string::npos) << sum;
    EXPECT_NE(sum.find(" Total channel sediment mass-balance:"), std::string::npos);
    for (const char* label :
         {"Mass conservation error for wash load:", "Mass conservation error for sand load:",
          "Overall channel sediment mass cons. error:"}) {
        size_t from = 0;
        int found = 0;
        while ((from = sum.find(label, from)) != std::string::npos) {
            const double e = std::strtod(sum.c_str() + from + std::string(label).size(), nullptr);
            EXPECT_LT(std::fabs(e), 1e-6) << label;
            ++found;
            ++from;
        }
        EXPECT_EQ(found, 2) << label; // the event report and the end of the run
    }
    // time, one wash position, one sand position and the bed material
    std::istringstream lines(run.file("sed.out"));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int n = 0;
        std::string w;
        while (words >> w)
            ++n;
        EXPECT_EQ(n, 4) << line;
        ++count;
    }
    EXPECT_GT(count, 0);
    const std::string tss = run.file("tss.out");
    ASSERT_FALSE(tss.empty());
    // "%16.4lf %16.4lf \n": 35 characters a line
    EXPECT_EQ(tss.find('\n'), 34u);
    EXPECT_EQ(tss[33], ' ');
    EXPECT_NE(run.file("new_bed_elevations.txt").find("\n3 11 "), std::string::npos);
    // Links that cannot erode keep their beds, printed as both elevations.
    EXPECT_NE(run.file("new_bed_elevations.txt").find("\n1 1     54.300     54.300 0 \n"),
              std::string::npos);
}

} // namespace
