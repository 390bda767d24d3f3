// A long-term run whole, through the per-run driver: ten days of hourly weather over the small
// project with two rain events and redistribution soil.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "whole_run.h"

using namespace whole_run;

namespace {

// The long-term example: the small watershed over ten days of QTA weather from 2004-06-01,
// two storms, redistribution soil and Deardorff evaporation.
const std::string kExample = std::string(KORVE_TEST_DATA) + "/../../examples/long_term_soil/";
const std::vector<std::string> kExampleFiles = {
    "longterm.prj", "small.msk", "small.ele", "weather.qta", "rain.gag", "alb.map",
    "k.map",        "hc.map",    "phi.map",   "thi.map",     "lam.map",  "thr.map"};

// The example run whole; `cards` replace its cards of the same first word, `extra` follows
// them and `files` replace or join its files.
struct long_term_run : folder_run {
    explicit long_term_run(const std::vector<std::string>& cards = {},
                           const std::string& extra = "",
                           const std::vector<std::pair<std::string, std::string>>& files = {})
        : folder_run(kExample, without(files), "longterm.prj", cards, extra, files) {}
    static std::vector<std::string>
    without(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> kept;
        for (const std::string& name : kExampleFiles) {
            bool replaced = false;
            for (const auto& f : files)
                replaced = replaced || f.first == name;
            if (!replaced) kept.push_back(name);
        }
        return kept;
    }
};

TEST(LongTermRun, TenDaysOfWeatherTwoEventsAndDryingSoil) {
    long_term_run r;
    ASSERT_EQ(r.status, 0) << r.screen.substr(0, 4000);
    EXPECT_NE(r.screen.find("Precip. file contains 2 events"), std::string::npos);
    EXPECT_EQ(r.screen.find("Error in"), std::string::npos);
    // The header, then one line per weather hour, hour after hour from the start until the
    // run ends after its last event.
    std::istringstream evap(r.file("evap_out"));
    std::string line;
    std::getline(evap, line);
    EXPECT_EQ(line.rfind("yr/mo/day  hour", 0), 0u) << line;
    int hours = 0;
    while (std::getline(evap, line)) {
        const int day = 1 + hours / 24, hour = hours % 24;
        char want[40];
        std::snprintf(want, sizeof want, "2004/6/%d  %2d:00 ", day, hour);
        ASSERT_EQ(line.rfind(want, 0), 0u) << line;
        ++hours;
    }
    EXPECT_GE(hours, 5 * 24 + 7);
    const std::string sum = r.file("longterm.sum");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    ASSERT_FALSE(std::isnan(overall)) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    // The soil's own ledger: what infiltrated less what evaporated from the soil (the total
    // less the direct evaporation from the surface) and what left its bottom.
    auto total = [&sum](const char* label) { return value_after(sum, label); };
    const double soil_before = total("Initial volume in soil over simple soil depth");
    const double soil_after = total("Final volume in soil over simple soil depth");
    const double infiltrated = total("Total amount of infiltration=");
    const double evaporated = total("Total amount of evaporation=");
    const double direct = total("Total direct evaporation=");
    const double down = total("Total downward flux from unsaturated zone=");
    EXPECT_GT(evaporated, 10.0 * direct);
    EXPECT_NEAR(soil_after, soil_before + infiltrated - (evaporated - direct) - down, 0.03) << sum;
    EXPECT_LT(std::fabs(total("Simple soil moisture mass balance =")), 1e-6) << sum;
}

} // namespace

namespace {

// Broken long-term inputs end the run with a message naming what is wrong (the program then
// exits non-zero): a QTA line cut short, an orographic header with equal elevations, and a
// gridded weather hour whose grid holds fewer values than its header says.
TEST(LongTermRun, BrokenWeatherInputsStopTheRun) {
    const std::string header = "ncols 4\nnrows 5\nxllcorner 0\nyllcorner 0\ncellsize 30\n"
                               "NODATA_value -9999\n";
    struct c {
        std::string name, extra;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    };
    const std::vector<c> cases = {
        {"truncated QTA",
         "",
         {{"weather.qta", "2004 6 1 0 29.92 45 3 6 60 0.0 0.0\n2004 6 1 1 29.92 45\n"}},
         "Error: Problem encountered in hmet_QTA file, line 2"},
        {"orographic elevations equal",
         "HMET_OROG_GAGES orog.txt\n",
         {{"orog.txt", "gage file\nz1 100\nz2 100\nyr mo dy hr temp\n2004 6 1 0 10\n"}},
         "does not give two different gage elevations"},
        {"short ASCII grid",
         "",
         {{"weather.qta", "w2004060100\n"},
          {"w2004060100_Clod.asc", header + "1 1 1 1\n1 1 1 1\n1 1\n"}},
         "Error: weather grid w2004060100_Clod.asc holds fewer values"},
    };
    for (const c& t : cases) {
        SCOPED_TRACE(t.name);
        const bool ascii = t.name == "short ASCII grid";
        long_term_run r(ascii ? std::vector<std::string>{"!HMET_QTA"} : std::vector<std::string>{},
                        ascii ? "HMET_ASCII weather.qta\n" + t.extra : t.extra, t.files);
        EXPECT_NE(r.screen.find(t.message), std::string::npos) << r.screen.substr(0, 3000);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.planned_end, 0);
    }
    errptr = err_struct();
}

} // namespace
