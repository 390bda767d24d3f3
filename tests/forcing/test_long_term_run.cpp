// A long-term run whole, through the per-run driver: ten days of hourly weather over the small
// project with two rain events and redistribution soil.
#include <gtest/gtest.h>

#include <algorithm>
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
    // The header, then one line per weather hour, hour after hour over the run's whole period
    // of TOT_TIME (ten days), the dry days after the last storm included.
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
    EXPECT_EQ(hours, 10 * 24);
    // One report per event: the dry hours after the last one are in the run's totals only.
    const std::string report = "RUNOFF SIMULATION SUMMARY- EVENT ";
    size_t reports = 0;
    for (size_t at = r.file("longterm.sum").find(report); at != std::string::npos;
         at = r.file("longterm.sum").find(report, at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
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

// END_TIME gives the period when it is given: the run ends with the first pass past it, the
// dry days after the last storm included. A basin in the south-west (latitude -33, longitude
// -70, GMT -4) runs the same ten days.
TEST(LongTermRun, EndTimeAndSouthWesternBasins) {
    long_term_run until({}, "END_TIME 2004 6 8 12 0\n");
    ASSERT_EQ(until.status, 0) << until.screen.substr(0, 4000);
    const std::string evap = until.file("evap_out");
    EXPECT_NE(evap.find("\n2004/6/8  12:00 "), std::string::npos);
    EXPECT_EQ(evap.find("\n2004/6/8  13:00 "), std::string::npos);

    long_term_run south({"LATITUDE -33", "LONGITUDE -70", "GMT -4"});
    ASSERT_EQ(south.status, 0) << south.screen.substr(0, 4000);
    const std::string sum = south.file("longterm.sum");
    EXPECT_LT(std::fabs(value_after(sum, "Overall mass balance error =")), 0.01) << sum;
    EXPECT_GT(value_after(sum, "Total amount of evaporation="), 0.0) << sum;
}

// Every series holds one line per time: an END_TIME on an output time ends the series with
// that time's line, one between output times with a line at the run's end after the last.
TEST(LongTermRun, SeriesEndWithOneLinePerTime) {
    const struct {
        const char* end_time;
        int lines;
    } cases[] = {{"END_TIME 2004 6 1 10 0\n", 121}, {"END_TIME 2004 6 1 10 2\n", 122}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end_time);
        long_term_run r({}, std::string(c.end_time) +
                                "IN_THETA_LOCATION th.loc\nOUT_THETA_LOCATION theta.out\n",
                        {{"th.loc", "1\n5 3\n"}});
        ASSERT_EQ(r.status, 0) << r.screen.substr(0, 4000);
        for (const char* name : {"longterm.otl", "theta.out"}) {
            std::istringstream in(r.file(name));
            std::vector<std::string> times;
            std::string line;
            while (std::getline(in, line))
                times.push_back(line.substr(0, line.find('.') + 9));
            EXPECT_EQ(static_cast<int>(times.size()), c.lines) << name;
            EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end()) << name;
        }
    }
}

// Without a rain file a long-term run has no events and says so at start-up; with a rain file
// of one event of no rain, the weather alone drives the soil over the whole period.
TEST(LongTermRun, WithoutRain) {
    long_term_run none({"!PRECIP_FILE"});
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(none.screen.find("A long-term run takes its events from a rain file (PRECIP_FILE)"),
              std::string::npos)
        << none.screen.substr(0, 3000);
    errptr = err_struct();
    long_term_run dry({}, "",
                      {{"rain.gag", "EVENT \"dry\"\nNRGAG 1\nNRPDS 1\nCOORD 60 75\n"
                                    "GAGES 2004 6 1 0 0 0.0\n"}});
    ASSERT_EQ(dry.status, 0) << dry.screen.substr(0, 3000);
    const std::string evap = dry.file("evap_out");
    EXPECT_EQ(std::count(evap.begin(), evap.end(), '\n'), 1 + 10 * 24);
    const std::string sum = dry.file("longterm.sum");
    EXPECT_GT(value_after(sum, "Total amount of evaporation="), 0.0) << sum;
    EXPECT_LT(std::fabs(value_after(sum, "Overall mass balance error =")), 0.01) << sum;
}

// A plane of 27 degrees (a rise of 15 m over a 30 m cell) facing north and the same plane
// facing south: the south slope takes more sun and evaporates more.
TEST(LongTermRun, NorthAndSouthSlopesEvaporateDifferently) {
    auto plane = [](bool facing_south) {
        std::string text = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n";
        for (int r = 1; r <= 5; ++r) {
            const double z = 200.0 + (facing_south ? -15.0 : 15.0) * r;
            for (int c = 1; c <= 4; ++c)
                text += std::to_string(z) + (c == 4 ? "\n" : " ");
        }
        return text;
    };
    long_term_run north({}, "", {{"small.ele", plane(false)}});
    long_term_run south({}, "", {{"small.ele", plane(true)}});
    ASSERT_EQ(north.status, 0) << north.screen.substr(0, 3000);
    ASSERT_EQ(south.status, 0) << south.screen.substr(0, 3000);
    const double from_north = value_after(north.file("longterm.sum"), "Total amount of evaporation=");
    const double from_south = value_after(south.file("longterm.sum"), "Total amount of evaporation=");
    EXPECT_GT(from_south, 1.02 * from_north) << from_north << " " << from_south;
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
        {"orographic elevation beyond a double",
         "HMET_OROG_GAGES orog.txt\n",
         {{"orog.txt", "gage file\nz1 100\nz2 1e999\nyr mo dy hr temp\n2004 6 1 0 10\n"}},
         "line 3: the gage elevation \"1e999\" is not a finite number"},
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

// A weather or rain-gage file that cannot be opened stops the run where the file opening
// reaches it, with the message naming its role and its name.
TEST(LongTermRun, WeatherOrRainFileThatCannotBeOpenedStopsTheRun) {
    const struct {
        const char* card;
        const char* message;
    } cases[] = {
        {"HMET_QTA no_weather.qta",
         "Error: Unable to open hydromet data file.\n  (File: no_weather.qta)\n"},
        {"PRECIP_FILE no_rain.gag",
         "Error: Unable to open raingage data file.\n  (File: no_rain.gag)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        long_term_run r({c.card});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen.substr(0, 3000);
        EXPECT_EQ(errptr.stop, 1);
    }
    errptr = err_struct();
}

} // namespace
