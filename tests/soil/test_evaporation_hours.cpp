// Long-term soil-moisture accounting, whole runs of the small watershed: each hour's rate of
// evaporation serves the hour after it was computed, once, in hourly dry steps, in the short
// steps of a wet period and across the switches between them (melt water reaching the
// surface, the surface drying again, a storm's start).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "whole_run.h"

using namespace whole_run;

namespace {

// The long-term example's watershed and soil maps; the tests write their own weather and rain.
const std::string kExample = std::string(KORVE_TEST_DATA) + "/../../examples/long_term_soil/";

// Hourly QTA weather from 1 March 2005 for two days: `day_f` deg F by day, 12 less at night,
// sun from 07:00 to 17:00.
std::string weather(double day_f) {
    std::string text;
    for (int k = 0; k < 2 * 24 + 1; ++k) {
        const int day = 1 + k / 24, hour = k % 24;
        const double sun = hour >= 7 && hour <= 17 ? 400.0 : 0.0;
        const double f = day_f - (sun > 0.0 ? 0.0 : 12.0);
        char line[128];
        std::snprintf(line, sizeof line, "2005 3 %d %d 29.92 45 2 6 %.1f %.1f %.1f\n", day, hour, f,
                      sun / 2, sun);
        text += line;
    }
    return text;
}

// One storm of one gage: 6 mm over the two hours from `hour` on `day` of March 2005.
std::string storm(int day, int hour) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "EVENT \"storm\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\nGAGES 2005 3 %d %d 0 0.0\n"
                  "GAGES 2005 3 %d %d 0 6.0\nGAGES 2005 3 %d %d 0 0.0\n",
                  day, hour, day, hour + 1, day, hour + 2);
    return text;
}

// What the probe saw: each weather hour's potential evaporation of every cell (cm/s), each
// accounting step's interval and evaporation, and whether rain or snow stood on a cell.
struct rate_hour {
    double at = 0.0;
    std::vector<double> pot;
};
struct account_step {
    double from = 0.0, to = 0.0, evap = 0.0;
    std::vector<bool> blocked; // rain when the interval began, or snow at its end
};
struct seen {
    std::vector<rate_hour> hours;
    std::vector<account_step> steps;
    double sm_last = 0.0;
    std::vector<bool> raining; // per cell, when the current interval began
};
seen seen_;

void probe(main_var_struct* var, const char* step) {
    const std::string name = step;
    const int n = var->num_cells;
    if (name == "mainloop_ET" && std::fabs(var->forcing->et_clock.last - var->now) < 1e-9) {
        rate_hour h{var->now, std::vector<double>(n + 1)};
        for (int i = 1; i <= n; ++i)
            h.pot[i] = var->forcing->pot_et[i];
        seen_.hours.push_back(h);
    } else if (name == "mainloop_snow_melt_to_ov") {
        seen_.sm_last = var->soil->sm_clock.last;
    } else if (name == "mainloop_soil_moisture") {
        const bool stepped = std::fabs(var->soil->sm_clock.last - var->now) < 1e-9;
        if (seen_.raining.empty()) seen_.raining.assign(n + 1, false); // no rain before the run
        if (stepped && seen_.sm_last < var->now - 1e-9) {
            account_step s{seen_.sm_last, var->now, var->soil->step_evap, std::vector<bool>(n + 1)};
            for (int i = 1; i <= n; ++i)
                s.blocked[i] = seen_.raining[i] ||
                               (var->snow->snowdepth != nullptr && var->snow->snowdepth[i] > 1e-16);
            seen_.steps.push_back(s);
        }
        // The rain in force when the next interval begins.
        if (stepped) {
            seen_.raining.assign(n + 1, false);
            for (int i = 1; i <= n; ++i)
                seen_.raining[i] = var->forcing->ri[i] > 1e-16;
        }
    }
}

// The evaporation (m, summed over cells) that the interval (from, to] owes when each weather
// hour's rate holds from its hour to the next one, on the cells neither rained on when the
// interval began nor snow-covered at its end.
double owed(const account_step& s) {
    double total = 0.0;
    for (size_t k = 0; k < seen_.hours.size(); ++k) {
        const double begin = seen_.hours[k].at;
        const double end = k + 1 < seen_.hours.size() ? seen_.hours[k + 1].at : 1e300;
        const double overlap = std::min(end, s.to) - std::max(begin, s.from);
        if (overlap <= 0.0) continue;
        for (size_t i = 1; i < s.blocked.size(); ++i)
            if (!s.blocked[i]) total += seen_.hours[k].pot[i] * overlap * 86400.0 / 100.0;
    }
    return total;
}

} // namespace

// The soil of the small watershed stays wetter than field capacity and Deardorff's potential
// rates serve ponds and soil alike, so every step evaporates exactly the rates it applies.
TEST(EvaporationHours, EachHoursRateServesItsOwnHourOnce) {
    // Snow of 5 mm on the upper two rows of the watershed, none below.
    std::string swe = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n";
    for (int row = 1; row <= 5; ++row)
        swe += row <= 2 ? "0.005 0.005 0.005 0.005\n" : "0 0 0 0\n";
    const struct {
        const char* name;
        std::string extra, weather, rain;
        const char* end;
    } cases[] = {
        // The upper snow melts in the first warm hours and its water reaches the surface while
        // the bare cells below evaporate by the hour; the surface dries again. (The storm comes
        // after the run.)
        {"melt, then dry", "NWSRFS_SNOW\nINIT_SWE_DEPTH swe.map\n", weather(60.0), storm(9, 6),
         "2005 3 3 0 0"},
        // A storm from 10:00 on 1 March, on a soil stepping by the hour since the start.
        {"storm start", "", weather(75.0), storm(1, 10), "2005 3 1 20 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen_ = seen{};
        korve_test::TempDir dir("korve_evap_hours");
        for (const auto& entry : std::filesystem::directory_iterator(kExample))
            if (entry.path().extension() == ".map" || entry.path().extension() == ".msk" ||
                entry.path().extension() == ".ele")
                std::filesystem::copy_file(entry.path(),
                                           dir.file(entry.path().filename().string()));
        std::string prj = korve_test::read_file(kExample + "longterm.prj");
        for (const char* card : {"TOT_TIME", "TIMESTEP", "START_DATE"})
            prj.erase(prj.find(card), prj.find('\n', prj.find(card)) + 1 - prj.find(card));
        prj += "TIMESTEP 60\nSTART_DATE 2005 3 1\nEND_TIME " + std::string(c.end) + "\n" + c.extra;
        korve_test::write_file(dir.file("longterm.prj"), prj);
        korve_test::write_file(dir.file("weather.qta"), c.weather);
        korve_test::write_file(dir.file("rain.gag"), c.rain);
        korve_test::write_file(dir.file("swe.map"), swe);
        int status = -1;
        const std::string screen = run_with_probe(dir, "longterm.prj", probe, &status);
        ASSERT_EQ(status, 0) << screen.substr(0, 3000);

        ASSERT_GT(seen_.steps.size(), 100u);
        int to_short = 0, to_hourly = 0, wrong = 0;
        double evaporated = 0.0;
        auto hours = [](const account_step& s) { return (s.to - s.from) * 24.0; };
        for (size_t k = 0; k < seen_.steps.size(); ++k) {
            const account_step& s = seen_.steps[k];
            if (k > 0 && hours(s) < 0.5 && hours(seen_.steps[k - 1]) > 0.99) ++to_short;
            if (k > 0 && hours(s) > 0.5 && hours(seen_.steps[k - 1]) < 0.5) ++to_hourly;
            const double want = owed(s);
            evaporated += s.evap;
            if (std::fabs(s.evap - want) > 1e-9 * want + 1e-15 && ++wrong <= 5)
                ADD_FAILURE() << "step over " << s.from << " .. " << s.to << " (" << hours(s)
                              << " h) evaporated " << s.evap << " m, owed " << want;
        }
        EXPECT_EQ(wrong, 0);
        // Both switches met: the hourly steps give way to short ones and come back.
        EXPECT_GE(to_short, 1);
        EXPECT_GE(to_hourly, 1);
        EXPECT_GT(evaporated, 0.0);
    }
}
