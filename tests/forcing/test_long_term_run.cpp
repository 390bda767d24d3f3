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

#include "rain_fixture.h"
#include "weather_fixture.h"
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
    // Redistribution soil without the map cards writes no soil map, and the summary says none.
    EXPECT_EQ(sum.find("Soil surface moisture maps were output."), std::string::npos);
    EXPECT_EQ(sum.find("Infiltration rate maps were output."), std::string::npos);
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

    long_term_run south({"LATITUDE -33", "LONGITUDE -70", "GMT -4"},
                        "MAP_TYPE 1\nSURF_MOIST moist.dat\n");
    ASSERT_EQ(south.status, 0) << south.screen.substr(0, 4000);
    const std::string sum = south.file("longterm.sum");
    EXPECT_LT(std::fabs(value_after(sum, "Overall mass balance error =")), 0.01) << sum;
    EXPECT_GT(value_after(sum, "Total amount of evaporation="), 0.0) << sum;
    // The summary names the soil maps its map cards wrote, and only those.
    EXPECT_FALSE(south.file("moist.dat").empty());
    EXPECT_NE(sum.find("Soil surface moisture maps were output."), std::string::npos) << sum;
    EXPECT_EQ(sum.find("Infiltration rate maps were output."), std::string::npos) << sum;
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

namespace {

// One hour of weather in the units of the checks: W/m2, tenths, deg F, percent, mbar, knots.
struct hour_weather {
    double direct, global;
    int cloud, temp_f, rh;
    double mbar;
    int knots;
};

// 1 June 1904 (SAMSON writes two-digit years, read as 19..) and the day after: clear days
// with 400 W/m2 of beam and 500 global from 06:00 to 18:00, cloudy nights.
hour_weather weather_at(int hour) {
    const bool day = hour % 24 >= 6 && hour % 24 <= 18;
    return day ? hour_weather{400, 500, 3, 59, 45, 1000, 10}
               : hour_weather{0, 0, 8, 50, 60, 1000, 10};
}
constexpr int kHours = 48;
constexpr double kInHgPerMbar = 29.92 / 1013.25;

// The same weather in each format's own units.
std::string qta_weather() {
    std::string text;
    char line[160];
    for (int k = 0; k < kHours; ++k) {
        const hour_weather w = weather_at(k);
        std::snprintf(line, sizeof line, "1904 6 %d %d %.9f %d %d %d %d %.1f %.1f\n", 1 + k / 24,
                      k % 24, w.mbar * kInHgPerMbar, w.rh, w.cloud, w.knots, w.temp_f, w.direct,
                      w.global);
        text += line;
    }
    return text;
}
std::string samson_weather() {
    std::string text = weather_test::samson_head();
    for (int k = 0; k < kHours; ++k) {
        const hour_weather w = weather_at(k);
        // Hour 0 is hour 24 of the day before.
        const int day = k % 24 == 0 ? k / 24 : 1 + k / 24, hour = k % 24 == 0 ? 24 : k % 24;
        text += weather_test::samson_data(4, day == 0 ? 5 : 6, day == 0 ? 31 : day, hour,
                                          static_cast<int>(w.direct),
                                          static_cast<int>(w.global - w.direct), w.cloud,
                                          (w.temp_f - 32) / 1.8, w.rh, static_cast<int>(w.mbar),
                                          w.knots * 0.514444);
    }
    return text;
}
std::string airways_weather() {
    std::string text;
    for (int d = 1; d <= kHours / 24; ++d) {
        std::vector<int> v[7];
        for (int h = 0; h < 24; ++h) {
            const hour_weather w = weather_at(h);
            v[0].push_back(static_cast<int>(w.direct * 10));
            v[1].push_back(static_cast<int>(w.global * 10));
            v[2].push_back(static_cast<int>(std::lround(w.mbar * 1000 / 33.86530748663101)));
            v[3].push_back(w.rh);
            v[4].push_back(w.temp_f);
            v[5].push_back(w.cloud * 101);
            v[6].push_back(18 * 1000 + w.knots);
        }
        const char* codes[7] = {"DRAD", "GRAD", "PRES", "RHUM", "TMPD", "TSKC", "WIND"};
        for (int e = 0; e < 7; ++e)
            text += weather_test::airways(codes[e], 1904, 6, d, v[e]);
    }
    return text;
}
// The stems of the gridded hours, and their grids over the 4 x 5 cells of 30 m.
std::vector<std::pair<std::string, std::string>> gridded_weather() {
    std::vector<std::pair<std::string, std::string>> files;
    std::string stems;
    for (int k = 0; k < kHours; ++k) {
        const hour_weather w = weather_at(k);
        char stem[32];
        std::snprintf(stem, sizeof stem, "w19040%d%02d%02d", 6, 1 + k / 24, k % 24);
        stems += std::string(stem) + "\n";
        const std::pair<const char*, double> grids[] = {
            {"_Clod.asc", w.cloud},  {"_Pres.asc", w.mbar * kInHgPerMbar},
            {"_RlHm.asc", w.rh},     {"_Temp.asc", w.temp_f},
            {"_Drad.asc", w.direct}, {"_Grad.asc", w.global},
            {"_WndS.asc", w.knots * 0.514444}};
        for (const auto& g : grids)
            files.push_back({std::string(stem) + g.first,
                             rain_test::grid_text(4, 5, 0, 0, 30, -9999,
                                                  std::vector<double>(20, g.second))});
    }
    files.push_back({"weather.txt", stems});
    return files;
}

// Potential evaporation (cm/h) of a flat, dry, snow-free cell of albedo 0.2 at latitude 40 by
// the ground energy balance with the Deardorff bulk formula, its ground temperature found by
// bisection: the hand computation the runs are held to.
double hand_pet(int day_of_year, int hour, double mbar, double temp_c, double rh,
                double cloud_tenths, double wind, double direct, double diffuse) {
    const double pi = 22.0 / 7.0, sigma = 5.67e-08, Ch = 0.0025, Cp = 1.013, albedo = 0.2;
    auto Es = [](double T) { return 0.6108 * std::exp(17.27 * (T - 273.15) / (T - 35.85)); };
    const double P = mbar * 0.1, Ta = temp_c + 273.15, c = cloud_tenths / 10.0;
    const double ea = rh / 100.0 * Es(Ta);
    const double L_in = sigma * std::pow(Ta, 4) * (0.74 + 0.0049 * ea) * (1 + 0.17 * c * c);
    const double decl = pi * 23.45 / 180 * std::cos((172 - day_of_year) * 2 * pi / 365);
    const double angle = (hour <= 12 ? 15.0 * (hour + 12) : 15.0 * (hour - 12)) * pi / 180;
    const double phi = 40 * pi / 180;
    const double sin_alpha =
        std::sin(decl) * std::sin(phi) + std::cos(decl) * std::cos(phi) * std::cos(angle);
    const double alpha = std::asin(sin_alpha) * 180 / pi;
    double R_sw = 0.0;
    if (alpha > 0) {
        const double m = 1 / (sin_alpha + 0.15 * std::pow(alpha + 3.885, -1.253));
        R_sw = (1 - albedo) * (std::max(direct * m * sin_alpha, 0.0) + diffuse);
    }
    const double rho_a = 3.486 * P / (temp_c + 275), qa = 0.622 * ea / (P - 0.378 * ea);
    const double lamda = (2.501 - 0.002361 * temp_c) * 1000;
    auto evaporation = [&](double T) {
        const double qs = 0.622 * Es(T) / (P - 0.378 * Es(T));
        return qs > qa ? Ch * rho_a * wind * (qs - qa) : 0.0;
    };
    auto residual = [&](double T) {
        const double H = Cp * rho_a * Ch * wind * (T - Ta);
        return lamda * evaporation(T) + H * 4 / 3 - (R_sw + L_in - sigma * std::pow(T, 4)) / 1000;
    };
    double lo = Ta - 60, hi = Ta + 60;
    for (int i = 0; i < 200; ++i)
        (residual(0.5 * (lo + hi)) > 0 ? hi : lo) = 0.5 * (lo + hi);
    return evaporation(0.5 * (lo + hi)) / 1000 * 100 * 3600;
}

// The potential evaporation (cm/h) of each hour of a run's evap_out.
std::vector<double> hourly_pet(const std::string& evap) {
    std::vector<double> pet;
    std::istringstream in(evap);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string date, time;
        double theta = 0, p = 0;
        words >> date >> time >> theta >> p;
        pet.push_back(p);
    }
    return pet;
}

// The same day of weather written in each of the four formats, each in its own units, gives
// the same potential evaporation hour by hour, and the night and noon hours are the hand
// computation's: radiation, cloud cover and pressure mean the same in every format.
TEST(LongTermRun, TheSameWeatherInEveryFormatEvaporatesAlike) {
    std::string flat = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n";
    for (int r = 0; r < 5; ++r)
        flat += "200 200 200 200\n";
    const std::string dry = "EVENT \"dry\"\nNRGAG 1\nNRPDS 1\nCOORD 60 75\n"
                            "GAGES 1904 6 1 0 0 0.0\n";
    struct format_run {
        const char* card;
        std::vector<std::pair<std::string, std::string>> files;
    };
    std::vector<format_run> formats = {
        {"HMET_QTA", {{"weather.txt", qta_weather()}}},
        {"HMET_SAMSON", {{"weather.txt", samson_weather()}}},
        {"HMET_SURFAWAYS", {{"weather.txt", airways_weather()}}},
        {"HMET_ASCII", gridded_weather()},
    };
    std::vector<std::vector<double>> pets;
    for (auto& f : formats) {
        SCOPED_TRACE(f.card);
        f.files.push_back({"small.ele", flat});
        f.files.push_back({"rain.gag", dry});
        long_term_run r({"!HMET_QTA", "START_DATE 1904 6 1", "TOT_TIME 1440"},
                        std::string(f.card) + " weather.txt\n", f.files);
        ASSERT_EQ(r.status, 0) << r.screen.substr(0, 3000);
        pets.push_back(hourly_pet(r.file("evap_out")));
        ASSERT_EQ(pets.back().size(), 24u);
    }
    for (size_t k = 1; k < pets.size(); ++k)
        for (int h = 0; h < 24; ++h)
            EXPECT_NEAR(pets[k][h], pets[0][h], 1e-3 * pets[0][h])
                << formats[k].card << " hour " << h;
    // 1 June 1904 is day 153 of a leap year.
    const double night = hand_pet(153, 2, 1000, 10, 60, 8, 10 * 0.514444, 0, 0);
    const double noon = hand_pet(153, 12, 1000, 15, 45, 3, 10 * 0.514444, 400, 100);
    for (size_t k = 0; k < pets.size(); ++k) {
        EXPECT_NEAR(pets[k][2], night, 1e-3 * night) << formats[k].card;
        EXPECT_NEAR(pets[k][12], noon, 1e-3 * noon) << formats[k].card;
    }
    // The hand computation itself, for 60 deg F, 45 %, 3 tenths, 6 knots, 29.92 in Hg and
    // 400 W/m2 of beam in 500 global at noon on 1 June 2004.
    EXPECT_NEAR(hand_pet(153, 12, 1013.25, (60 - 32) / 1.8, 45, 3, 6 * 0.514444, 400, 100),
                0.03242, 5e-6);
}

} // namespace
