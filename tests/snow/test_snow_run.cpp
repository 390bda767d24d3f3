// Long-term runs with snow, whole, through the per-run driver: the small watershed over twelve
// days of hourly weather, five cold days with two snowfalls and seven warm ones with a rain,
// the snowpack built and melted by each melt model, with canopy snow.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "whole_run.h"

using namespace whole_run;

namespace {

const std::string kExample = std::string(KORVE_TEST_DATA) + "/../../examples/long_term_soil/";
const std::vector<std::string> kFiles = {"longterm.prj", "small.msk", "small.ele", "alb.map",
                                         "k.map",        "hc.map",    "phi.map",   "thi.map",
                                         "lam.map",      "thr.map"};

// Hourly QTA weather from 1 March 2005: five days at -7 deg C, then seven days at 10 deg C,
// a little warmer by day.
std::string weather() {
    std::string text;
    for (int k = 0; k < 13 * 24; ++k) {
        const int day = 1 + k / 24, hour = k % 24;
        const double f = (day <= 5 ? 20.0 : 50.0) + 6.0 * std::sin(3.14159 * (hour - 6) / 12.0);
        const double sun = hour >= 7 && hour <= 17 ? 400.0 : 0.0;
        char line[128];
        std::snprintf(line, sizeof line, "2005 3 %d %d 29.92 70 4 6 %.1f %.1f %.1f\n", day, hour, f,
                      sun / 2, sun);
        text += line;
    }
    return text;
}

const std::string kRain =
    "EVENT \"snow 1\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\n"
    "GAGES 2005 3 2 6 0 0.0\nGAGES 2005 3 2 7 0 12.0\nGAGES 2005 3 2 13 0 0.0\n"
    "EVENT \"snow 2\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\n"
    "GAGES 2005 3 4 6 0 0.0\nGAGES 2005 3 4 7 0 10.0\nGAGES 2005 3 4 12 0 0.0\n"
    "EVENT \"rain\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\n"
    "GAGES 2005 3 9 6 0 0.0\nGAGES 2005 3 9 7 0 6.0\nGAGES 2005 3 9 9 0 0.0\n";

// A canopy over the whole watershed: mapping table with one ID for every cell.
const std::string kIndex = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n"
                           "1 1 1 1\n1 1 1 1\n1 1 1 1\n1 1 1 1\n1 1 1 1\n";
// A map of `value` over the whole grid.
std::string grid(const std::string& value) {
    std::string text = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n";
    for (int r = 0; r < 5; ++r)
        text += value + " " + value + " " + value + " " + value + "\n";
    return text;
}

// Penman-Monteith evapotranspiration over vegetation 6 m high.
const std::string kPenman =
    "ET_CALC_PENMAN\nVHEIGHT veg.map\nTCOEFF tc.map\nCANOPY rs.map\nWILTING_POINT wp.map\n";

// A table row: the ID, then the values from column 87.
std::string table_row(const std::string& id, const std::string& values) {
    std::string s = id;
    s.resize(86, ' ');
    return s + values + "\n";
}
const std::string kTable = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP index.idx Cover\n"
                           "SNOW_CANOPY_INTERCEPTION Cover\nNUM_IDS 1\nheader\n" +
                           table_row("1", "0.8 3.0 1.5");

struct snow_run : folder_run {
    explicit snow_run(const std::string& extra, bool penman = false)
        : folder_run(kExample, kFiles, "longterm.prj",
                     {"START_DATE 2005 3 1", "TOT_TIME 17280", "SUMMARY snow.sum",
                      "OUTLET_HYDRO snow.otl", penman ? "!ET_CALC_DEARDORFF" : "TOT_TIME 17280"},
                     extra + (penman ? kPenman : ""),
                     {{"weather.qta", weather()},
                      {"rain.gag", kRain},
                      {"index.idx", kIndex},
                      {"snow.cmt", kTable},
                      {"veg.map", grid("6")},
                      {"tc.map", grid("0.5")},
                      {"rs.map", grid("100")},
                      {"wp.map", grid("0.1")}}) {}
};

double swe_total(const snow_run& r, const std::string& label) {
    return value_after(r.file("snow.sum"), label);
}

} // namespace

// A run starting bare and one starting from a uniform water equivalent: the pack grows, melts,
// the melt reaches the outlet, canopy sublimation is reported and both balances close.
TEST(SnowRun, PackGrowsMeltsAndBalances) {
    struct c {
        std::string name, cards;
    };
    const std::vector<c> cases = {
        {"temperature index, bare", "NWSRFS_SNOW\n"},
        {"energy balance from 5 cm, canopy",
         "EB_SNOW\nINIT_SWE_DEPTH 0.05\nSNOW_CANOPY_INTERCEPT\nMAPPING_TABLE snow.cmt\n"},
        {"hybrid with melt waves", "HY_SNOW\nSNAP_RETENTION\n"},
        {"radiation index, canopy",
         "NWSRFS_SNOW_W_RAD\nNWSRFS_MF_CONSTANT 1.5\nSNOW_CANOPY_INTERCEPT\n"
         "MAPPING_TABLE snow.cmt\n"},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        // Canopy snow sublimates from vegetation of some height, which Penman-Monteith reads.
        snow_run r(k.cards, k.cards.find("CANOPY") != std::string::npos);
        ASSERT_EQ(r.status, 0) << r.screen.substr(0, 3000);
        const std::string sum = r.file("snow.sum");
        const double sublimated = value_after(sum, "Total amount of canopy sublimation=");
        EXPECT_EQ(sublimated > 0.0, k.cards.find("CANOPY") != std::string::npos) << sum;
        // The pack at the start of the second snowfall holds more than at the first.
        const std::string label = "initial liquid-equiv. volume of snow:";
        const size_t second = sum.find(label, sum.find(label) + 1);
        ASSERT_NE(second, std::string::npos) << sum;
        EXPECT_GT(value_after(sum.substr(second), label), value_after(sum, label)) << sum;
        const double overall = value_after(sum, "Overall mass balance error =");
        const double surface = value_after(sum, "Mass balance error of surface components =");
        ASSERT_FALSE(std::isnan(overall))
            << sum << r.screen.substr(r.screen.size() > 3000 ? r.screen.size() - 3000 : 0);
        EXPECT_LT(std::fabs(overall), 0.01) << sum;
        EXPECT_LT(std::fabs(surface), 0.01) << sum;
        EXPECT_NEAR(swe_total(r, "Final volume of snow="), 0.0, 1e-6) << sum;
        EXPECT_GT(value_after(sum, "Total amount of discharge="), 0.0) << sum;
    }
}

// The same snow run on one thread and on four, and twice in one process, gives the same
// outlet hydrograph and the same totals.
TEST(SnowRun, SameResultsWithAnyThreadCountAndRunOrder) {
    const std::string cards = "HY_SNOW\nINIT_SWE_DEPTH 0.02\nSNOW_CANOPY_INTERCEPT\n"
                              "MAPPING_TABLE snow.cmt\n";
    snow_run one(cards + "NUM_THREADS 1\n", true);
    snow_run four(cards + "NUM_THREADS 4\n", true);
    snow_run again(cards + "NUM_THREADS 1\n", true);
    ASSERT_EQ(one.status, 0) << one.screen.substr(0, 3000);
    const std::string otl = one.file("snow.otl");
    EXPECT_FALSE(otl.empty());
    EXPECT_EQ(otl, four.file("snow.otl"));
    EXPECT_EQ(otl, again.file("snow.otl"));
    for (const char* label : {"Total amount of canopy sublimation=", "Total amount of discharge=",
                              "Overall mass balance error ="}) {
        EXPECT_EQ(value_after(one.file("snow.sum"), label),
                  value_after(four.file("snow.sum"), label))
            << label;
        EXPECT_EQ(value_after(one.file("snow.sum"), label),
                  value_after(again.file("snow.sum"), label))
            << label;
    }
}

// The snow-physics depth changes nothing of the water when nothing reads the depth back: the
// same water equivalent, melt and outlet hydrograph with and without it.
TEST(SnowRun, SnowPhysicsDepthLeavesTheWaterAsItIs) {
    const std::vector<std::string> labels = {
        "initial liquid-equiv. volume of snow:", "volume of melt water:", "Final volume of snow=",
        "Total amount of discharge="};
    snow_run plain("NWSRFS_SNOW\n");
    snow_run snap("NWSRFS_SNOW\nSNAP_SNOW_DEPTH\n");
    ASSERT_EQ(plain.status, 0) << plain.screen.substr(0, 3000);
    ASSERT_EQ(snap.status, 0) << snap.screen.substr(0, 3000);
    const std::string a = plain.file("snow.sum"), b = snap.file("snow.sum");
    for (const std::string& label : labels) {
        size_t pa = a.find(label), pb = b.find(label);
        ASSERT_NE(pa, std::string::npos) << label;
        for (; pa != std::string::npos; pa = a.find(label, pa + 1), pb = b.find(label, pb + 1)) {
            ASSERT_NE(pb, std::string::npos) << label;
            EXPECT_EQ(value_after(a.substr(pa), label), value_after(b.substr(pb), label)) << label;
        }
    }
    EXPECT_EQ(snap.screen.find("error_code = 1"), std::string::npos);
    EXPECT_EQ(plain.file("snow.otl"), snap.file("snow.otl"));
}

// A snow correction factor above 1 adds the snow the gauge missed to the pack: that water is
// precipitation, booked as the input both balances read, so they close as well as without it.
TEST(SnowRun, SnowCorrectionFactorIsBookedAsPrecipitation) {
    snow_run plain("NWSRFS_SNOW\n");
    snow_run corrected("NWSRFS_SNOW\nNWSRFS_SCF 1.3\n");
    ASSERT_EQ(plain.status, 0) << plain.screen.substr(0, 3000);
    ASSERT_EQ(corrected.status, 0) << corrected.screen.substr(0, 3000);
    const std::string a = plain.file("snow.sum"), b = corrected.file("snow.sum");
    const double precip = value_after(a, "Total amount of precip=");
    EXPECT_GT(value_after(b, "Total amount of precip="), precip * 1.1) << b;
    for (const char* label :
         {"Overall mass balance error =", "Mass balance error of surface components ="}) {
        SCOPED_TRACE(label);
        EXPECT_LT(std::fabs(value_after(b, label)), 0.01) << b;
        EXPECT_NEAR(value_after(b, label), value_after(a, label), 1e-3) << a << b;
    }
}

namespace {

// Twelve hours at -5 deg C (23 F) from 1 March 2005 and 10 mm of snow in the hour from 01:00.
std::string cold_weather() {
    std::string text;
    for (int k = 0; k < 2 * 24; ++k) {
        char line[128];
        std::snprintf(line, sizeof line, "2005 3 %d %d 29.92 70 4 6 23.0 0.0 0.0\n", 1 + k / 24,
                      k % 24);
        text += line;
    }
    return text;
}
const std::string kSnowfall = "EVENT \"snow\"\nNRGAG 1\nNRPDS 2\nCOORD 60 75\n"
                              "GAGES 2005 3 1 1 0 0.0\nGAGES 2005 3 1 2 0 10.0\n";

// The values of the active cells at each output time of a dataset file.
std::vector<std::vector<double>> dataset_values(const std::string& text) {
    std::vector<std::vector<double>> steps;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word != "TS") continue;
        int kind = 0;
        double time = 0.0;
        in >> kind >> time;
        std::vector<int> mask(20);
        for (int& m : mask)
            in >> m;
        std::vector<double> values;
        for (int m : mask) {
            double v = 0.0;
            in >> v;
            if (m != 0) values.push_back(v);
        }
        steps.push_back(values);
    }
    return steps;
}

} // namespace

// 10 mm of snow at a constant -5 deg C: the pack compacts to the density cap of 0.6 within its
// second hour and then keeps its depth of 1.67 cm with its water, hour after hour.
// The snow water and depth maps are written as datasets (MAP_TYPE 1) and as grids (MAP_TYPE 0).
TEST(SnowRun, ColdPackKeepsItsDepthAndTheSnowMapsAreWritten) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"weather.qta", cold_weather()}, {"rain.gag", kSnowfall}};
    const std::vector<std::string> cards = {"START_DATE 2005 3 1", "TOT_TIME 720",
                                            "SUMMARY snow.sum", "OUTLET_HYDRO snow.otl"};
    folder_run datasets(kExample, kFiles, "longterm.prj", cards,
                        "MAP_FREQ 60\nNWSRFS_SNOW\nMAP_TYPE 1\nSNOW_SWE_FILE swe.dat\nSNOW_SD_FILE sd.dat\n",
                        files);
    ASSERT_EQ(datasets.status, 0) << datasets.screen.substr(0, 3000);
    EXPECT_NE(datasets.file("sd.dat").find("OBJID 1061"), std::string::npos);
    const auto swe = dataset_values(datasets.file("swe.dat"));
    const auto depth = dataset_values(datasets.file("sd.dat"));
    ASSERT_EQ(swe.size(), depth.size());
    ASSERT_GE(swe.size(), 10u);
    int packed = 0;
    for (size_t t = 3; t < swe.size(); ++t)
        for (size_t c = 0; c < swe[t].size(); ++c) {
            SCOPED_TRACE("output " + std::to_string(t) + ", cell " + std::to_string(c));
            EXPECT_NEAR(swe[t][c], 0.01, 5e-5);
            EXPECT_EQ(swe[t][c], swe[3][c]);
            EXPECT_NEAR(depth[t][c], swe[t][c] / 0.6, 2e-6);
            ++packed;
        }
    EXPECT_GT(packed, 0);

    // The grid form writes one file per map and output time into the cards' folder; the
    // dataset form refuses one file for both maps, which would mix them.
    folder_run grids(kExample, kFiles, "longterm.prj", cards,
                     "MAP_FREQ 60\nNWSRFS_SNOW\nMAP_TYPE 0\nSNOW_SWE_FILE .\nSNOW_SD_FILE .\n", files);
    ASSERT_EQ(grids.status, 0) << grids.screen.substr(0, 3000);
    EXPECT_FALSE(grids.file("sd.0005.asc").empty());
    EXPECT_FALSE(grids.file("swe.0005.asc").empty());
    folder_run shared(kExample, kFiles, "longterm.prj", cards,
                      "MAP_FREQ 60\nNWSRFS_SNOW\nMAP_TYPE 1\nSNOW_SWE_FILE out\nSNOW_SD_FILE out\n", files);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(shared.screen.find("Error: the outputs out (card SNOW_SWE_FILE) and out (card "
                                 "SNOW_SD_FILE) are one file"),
              std::string::npos)
        << shared.screen;
    errptr = err_struct();
}

// Snow a run starts with (5 cm of water equivalent on every cell) under six hours at -5 deg C,
// nothing falling: the pack starts at the density its initial depth gives (0.1), so it keeps
// a depth while it keeps its water, and no cell under it evaporates.
TEST(SnowRun, InitialSnowKeepsADepthAndStopsEvaporation) {
    const std::string later_snow = "EVENT \"snow\"\nNRGAG 1\nNRPDS 2\nCOORD 60 75\n"
                                   "GAGES 2005 3 2 1 0 0.0\nGAGES 2005 3 2 2 0 10.0\n";
    folder_run r(kExample, kFiles, "longterm.prj",
                 {"START_DATE 2005 3 1", "TOT_TIME 360", "SUMMARY snow.sum",
                  "OUTLET_HYDRO snow.otl", "MAP_FREQ 60"},
                 "NWSRFS_SNOW\nINIT_SWE_DEPTH 0.05\nMAP_TYPE 1\nSNOW_SWE_FILE swe.dat\n"
                 "SNOW_SD_FILE sd.dat\n",
                 {{"weather.qta", cold_weather()}, {"rain.gag", later_snow}});
    ASSERT_EQ(r.status, 0) << r.screen.substr(0, 3000);
    const auto swe = dataset_values(r.file("swe.dat"));
    const auto depth = dataset_values(r.file("sd.dat"));
    ASSERT_EQ(swe.size(), depth.size());
    ASSERT_GE(swe.size(), 5u);
    for (size_t t = 0; t < swe.size(); ++t)
        for (size_t c = 0; c < swe[t].size(); ++c) {
            SCOPED_TRACE("output " + std::to_string(t) + ", cell " + std::to_string(c));
            EXPECT_NEAR(swe[t][c], 0.05, 1e-4);
            // Compacted, never denser than the cap, never lighter than it started.
            EXPECT_LE(depth[t][c], 0.5 + 1e-6);
            EXPECT_GE(depth[t][c], swe[t][c] / 0.6 - 1e-6);
        }
    std::istringstream evap(r.file("evap_out"));
    std::string line;
    std::getline(evap, line); // the header
    int hours = 0;
    while (std::getline(evap, line)) {
        std::istringstream words(line);
        std::string date, hour;
        double theta = 0.0, pot = -1.0;
        words >> date >> hour >> theta >> pot;
        EXPECT_EQ(pot, 0.0) << line;
        ++hours;
    }
    EXPECT_GE(hours, 5);
}
