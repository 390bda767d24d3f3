#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <omp.h>
#include <string>
#include <vector>

#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/precip_file.h"
#include "forcing/rain_distribution.h"
#include "forcing/rain_surface.h"
#include "framework/threads.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"
#include "rain_fixture.h"
#include "run/scheduler.h"

using korve_test::fill_ivec;
using korve_test::fill_vec;
using namespace rain_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double minute = 1.0 / 1440.0;
const double t0 = greg_2_jul(2004, 5, 1, 10, 0, 0.0);

date at_minutes(int m) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0.0;
    calc_date(t0 + m * minute, &y, &mo, &d, &h, &mi, &s);
    return make_date(y, mo, d, h, mi);
}

// Puts an event read and converted on the state: records at the given minutes after t0 and
// the rate of every gage per record, its rain under way from the first record.
void set_event(main_var_struct* var, const std::vector<int>& minutes,
               const std::vector<std::vector<double>>& rates, bool rates_kind = false) {
    const int n = int(minutes.size());
    const int gages = int(rates.size());
    var->forcing->nrgag = gages;
    var->forcing->nrpds = rates_kind ? n + 1 : n;
    var->input->precip_rates = rates_kind;
    var->input->precip_gages = !rates_kind;
    var->forcing->gage_values.make_atleast_size(gages + 1, n + 2, 0.0);
    for (int m = 1; m <= n; ++m)
        var->forcing->event_dates[m] = at_minutes(minutes[m - 1]);
    for (int g = 1; g <= gages; ++g)
        for (int m = 1; m <= n; ++m)
            var->forcing->gage_values[g][m] = rates[g - 1][m - 1];
    var->forcing->precip_file_given = 1;
    var->forcing->rain_status = 1;
    var->raining = 1;
    var->forcing->radar_file_index = 1;
    var->forcing->rain_start_time = t0 + minutes[0] * minute;
}

// The pass at `minutes` after t0, whose overland step of a minute has just ended.
void distribute_at(main_var_struct* var, int minutes) {
    var->now = t0 + minutes * minute;
    var->ov->clock.dt_days = minute;
    var->ov->clock.last = var->now;
    sched_after_step(var, mainloop_distribute_rainfall(var));
}

} // namespace

// Inverse squared distance: the worked example, the first gage nearer than dx, one gage;
// the same result with any thread count.
TEST(RainDistribution, InverseDistance) {
    struct idw_case {
        const char* what;
        std::vector<double> east, north, rate; // gages 1.. (cell centre at (5, -5), dx 10)
        double expect;
    };
    const std::vector<idw_case> cases = {
        {"2dx and 4dx", {25, 5}, {-5, -45}, {10, 20}, 12.0},
        {"first gage within dx",
         {1000, 1000, 9, 1000, 7},
         {1000, 1000, -5, 1000, -5},
         {1, 2, 33, 4, 55},
         33.0},
        {"one gage", {1e6}, {1e6}, {7.5}, 7.5},
    };
    for (const auto& c : cases) {
        auto var = make_state(1, 1, 10.0);
        const int g = int(c.east.size());
        std::vector<double> e = {0}, n = {0};
        e.insert(e.end(), c.east.begin(), c.east.end());
        n.insert(n.end(), c.north.begin(), c.north.end());
        var->forcing->gage_values.make_atleast_size(g + 1, 3, 0.0);
        for (int k = 1; k <= g; ++k)
            var->forcing->gage_values[k][2] = c.rate[k - 1];
        inv_dist_rain(var->forcing->inv_dist, 10.0, 2, var->mask, g, n.data(), e.data(), 0.0, 0.0,
                      var->forcing->gage_values, var->forcing->ri, 1, 1);
        EXPECT_NEAR(var->forcing->ri[1], c.expect, 1e-12) << c.what;
    }

    auto var = make_state(7, 9, 25.0, {}, 100.0, 500.0);
    double e[4] = {0, 90, 300, 210};
    double n[4] = {0, 510, 400, 300};
    var->forcing->gage_values.make_atleast_size(4, 2, 0.0);
    for (int k = 1; k <= 3; ++k)
        var->forcing->gage_values[k][1] = 3.0 * k;
    std::vector<double> first;
    for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        inv_dist_rain(var->forcing->inv_dist, 25.0, 1, var->mask, 3, n, e, 500.0, 100.0,
                      var->forcing->gage_values, var->forcing->ri, 7, 9);
        std::vector<double> got(var->forcing->ri + 1, var->forcing->ri + var->num_cells + 1);
        if (first.empty())
            first = got;
        else
            EXPECT_EQ(got, first);
    }
}

// The weights kept between records give every cell the bits of the plain sum over the gages
// in gage order (the reference below), whatever the instruction set and the thread count: on
// a grid with holes and rows of no cell, with cells at a gage, gages of zero rate (whose terms
// are left out), dry records, and gages that move between records (weights made again).
TEST(RainDistribution, InverseDistanceKeptWeightsSameBits) {
    const int rows = 23, cols = 300; // a row is longer than the stretch of columns taken at once
    std::vector<int> active(size_t(rows) * cols, 1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if ((i * 7 + j * 3) % 11 == 0 || i == 5 || (i == 9 && j < 200))
                active[i * cols + j] = 0;
    const double dx = 30.0, west = 1000.0, north = 5000.0;
    auto var = make_state(rows, cols, dx, active, west, north);
    const int gages = 40, records = 4;
    std::vector<double> e(gages + 1), n(gages + 1);
    unsigned seed = 12345;
    const auto uniform = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xffff) / 65536.0;
    };
    const auto place_gages = [&] {
        for (int k = 1; k <= gages; ++k) {
            e[k] = west - 200.0 + uniform() * (cols * dx + 400.0);
            n[k] = north + 200.0 - uniform() * (rows * dx + 400.0);
        }
        // Two gages at cell centres (the second one's cell takes the first nearer gage), one
        // within dx of a centre.
        e[3] = e[4] = west + 10.5 * dx;
        n[3] = n[4] = north - 2.5 * dx;
        e[7] = west + 100.5 * dx + 12.0;
        n[7] = north - 20.5 * dx;
    };
    auto& values = var->forcing->gage_values;
    values.make_atleast_size(gages + 1, records + 1, 0.0);
    for (int k = 1; k <= gages; ++k)
        for (int p = 1; p <= records; ++p)
            values[k][p] = p == 3 ? 0.0 : (k % 3 == 0 ? 0.0 : uniform() * 50.0);
    values[5][2] = -0.0;

    // The sum each cell had without kept weights.
    const auto reference = [&](int p) {
        std::vector<double> r(var->num_cells + 1, -1.0);
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j) {
                const int cell = var->mask[i][j];
                if (cell == 0) continue;
                const double x = west + (j - 0.5) * dx, y = north - (i - 0.5) * dx;
                double weighted = 0.0, weights = 0.0;
                bool at_gage = false;
                for (int k = 1; k <= gages && !at_gage; ++k) {
                    const double d2 = (x - e[k]) * (x - e[k]) + (y - n[k]) * (y - n[k]);
                    if (d2 < dx * dx) {
                        r[cell] = values[k][p];
                        at_gage = true;
                    } else {
                        weighted += values[k][p] / d2;
                        weights += 1.0 / d2;
                    }
                }
                if (!at_gage) r[cell] = weighted / weights;
            }
        return r;
    };
    const auto same_bits = [](const std::vector<double>& a, const double* b, int cells) {
        for (int c = 1; c <= cells; ++c)
            if (std::memcmp(&a[c], &b[c], sizeof(double)) != 0) return c;
        return 0;
    };
    const int before = omp_get_max_threads();
    threads_set_loop_sizes({.light = 1, .heavy = 1});
    for (int level : {-1, 0}) {
        inv_dist_kernel_level(level);
        seed = 777;
        place_gages();
        for (int threads : {1, 4}) {
            omp_set_num_threads(threads);
            for (int move = 0; move < 2; ++move) {
                if (move == 1) place_gages();
                for (int p = 1; p <= records; ++p) {
                    inv_dist_rain(var->forcing->inv_dist, dx, p, var->mask, gages, n.data(),
                                  e.data(), north, west, values, var->forcing->ri, rows, cols);
                    EXPECT_EQ(same_bits(reference(p), var->forcing->ri, var->num_cells), 0)
                        << "level " << level << ", " << threads << " threads, record " << p
                        << (move ? ", gages moved" : "");
                }
            }
        }
    }
    inv_dist_kernel_level(-1);
    threads_set_loop_sizes({});
    omp_set_num_threads(before);
}

// Thiessen: each cell takes its nearest gage's rate; one gage serves every cell.
TEST(RainDistribution, Thiessen) {
    auto var = make_state(1, 3, 10.0);
    var->forcing->gage_values.make_atleast_size(3, 2, 0.0);
    var->forcing->gage_values[1][1] = 4.0;
    var->forcing->gage_values[2][1] = 8.0;
    int nearest[4] = {0, 2, 1, 2};
    thiess_rain(1, 2, nearest, var->forcing->gage_values, var->forcing->ri, 3);
    EXPECT_EQ(var->forcing->ri[1], 8.0);
    EXPECT_EQ(var->forcing->ri[2], 4.0);
    EXPECT_EQ(var->forcing->ri[3], 8.0);
    thiess_rain(1, 1, nullptr, var->forcing->gage_values, var->forcing->ri, 3);
    EXPECT_EQ(var->forcing->ri[2], 4.0);
    EXPECT_EQ(var->forcing->ri[3], 4.0);
}

// Period boundaries: each period's rate from its record's date to the next; the rain stops
// at the last record's date; a RATES event stops at its last record without applying it;
// with both cards the Thiessen values stand.
TEST(RainDistribution, PeriodBoundaries) {
    struct step {
        int minute;
        double ri;
        int raining;
    };
    struct boundary_case {
        const char* what;
        std::vector<int> minutes;
        std::vector<double> rates;
        bool rates_kind;
        std::vector<step> steps;
    };
    const std::vector<boundary_case> cases = {
        {"GAGES, two records", {0, 30}, {6, 0}, false, {{0, 6, 1}, {15, 6, 1}, {30, 0, 0}}},
        {"GAGES, three records",
         {0, 30, 90},
         {6, 2, 0},
         false,
         {{0, 6, 1}, {29, 6, 1}, {30, 2, 1}, {89, 2, 1}, {90, 0, 0}}},
        {"RATES, two records", {0, 30}, {6, 9}, true, {{0, 6, 1}, {15, 6, 1}, {30, 0, 0}}},
    };
    for (const auto& c : cases) {
        auto var = make_state(1, 2, 10.0);
        set_event(var.get(), c.minutes, {c.rates}, c.rates_kind);
        var->forcing->rain_inv_distance = 1;
        for (const auto& s : c.steps) {
            distribute_at(var.get(), s.minute);
            EXPECT_EQ(var->forcing->ri[2], s.ri) << c.what << " at " << s.minute;
            EXPECT_EQ(var->raining, s.raining) << c.what << " at " << s.minute;
        }
        EXPECT_EQ(var->forcing->rain_status, 0) << c.what;
        EXPECT_EQ(errptr.stop, 0);
    }

    // Both cards: inverse distance would give the gages' mean, Thiessen the nearest gage.
    auto var = make_state(1, 2, 10.0);
    set_event(var.get(), {0, 30}, {{4, 0}, {8, 0}});
    fill_vec(var->forcing->easting, {5, 15});
    fill_vec(var->forcing->northing, {-500, -500});
    fill_ivec(var->forcing->nearest, {1, 2});
    var->forcing->rain_inv_distance = 1;
    var->forcing->rain_thiessen = 1;
    var->forcing_opts->interception = 1;
    var->forcing->rain_status = 2; // the file has no event after this one
    distribute_at(var.get(), 0);
    EXPECT_EQ(var->forcing->ri[1], 4.0);
    EXPECT_EQ(var->forcing->ri[2], 8.0);
    var->forcing->ri_eff[1] = 3.0;
    distribute_at(var.get(), 30);
    EXPECT_EQ(var->forcing->ri[1], 0.0);
    EXPECT_EQ(var->forcing->ri_eff[1], 0.0);
    EXPECT_EQ(var->forcing->rain_status, 3);
}

// The basin mean rate follows every change of the rates and holds between them; a negative
// rate stops the run at the step it arrives.
TEST(RainDistribution, MeanRateAndNegativeRates) {
    auto var = make_state(1, 2, 10.0);
    var->forcing_opts->rainfall_mmph = 1;
    set_event(var.get(), {0, 10, 20, 30}, {{2, 6, -1, 0}});
    var->forcing->rain_inv_distance = 1;
    const std::vector<std::pair<int, double>> means = {{0, 2}, {5, 2}, {10, 6}, {15, 6}};
    for (const auto& [m, mean] : means) {
        CaptureStdout();
        distribute_at(var.get(), m);
        EXPECT_EQ(GetCapturedStdout(), "");
        EXPECT_EQ(var->forcing->mean_rainfall, mean) << m;
    }
    CaptureStdout();
    distribute_at(var.get(), 20);
    EXPECT_EQ(GetCapturedStdout(), "A negative rainfall has been detected for overland cell 1, "
                                   "check your rainfall input for negative values\n");
    EXPECT_EQ(errptr.code, ERR_STOP);
}

// A uniform storm rains for the whole number of overland steps in its duration.
TEST(RainDistribution, UniformStormLastsItsSteps) {
    for (double duration : {30.0, 30.5}) {
        auto var = make_state(1, 1, 10.0);
        var->forcing->precip_unif = 1;
        var->forcing->rain_intensity = 12.0;
        var->forcing->rain_duration = duration;
        var->ov->clock.dt = 60.0;
        var->dt = 60.0;
        var->forcing->nrpds = int(var->forcing->rain_duration * 60 / var->ov->clock.dt);
        var->forcing->rain_period = 1;
        var->forcing->rain_status = 1;
        var->soil->event_running = 1;
        const double dt_days = var->ov->clock.dt / 86400.0;
        var->ov->clock.next = t0;
        var->ov->clock.last = t0 - dt_days;
        int wet_steps = 0;
        for (int step = 0; step < 40; ++step) {
            var->step = step;
            var->now = t0 + step * dt_days;
            const double before = var->ov->h[1];
            sched_after_step(var.get(), mainloop_distribute_rainfall(var.get()));
            mainloop_rain_to_overland(var.get());
            if (var->ov->h[1] > before) ++wet_steps;
            var->ov->clock.last = var->now; // the overland step moves its clock on
            var->ov->clock.next = var->now + dt_days;
        }
        EXPECT_EQ(wet_steps, 30) << duration;
        // The step length comes from a difference of Julian days (about 1e-5 s resolution).
        EXPECT_NEAR(var->ov->h[1], 12.0 * 30 * 60 / 3.6e6, 1e-9) << duration;
        EXPECT_EQ(var->forcing->rain_status, 3);
        EXPECT_EQ(var->raining, 0);
        EXPECT_EQ(var->soil->event_running, 0);
        EXPECT_EQ(var->forcing->ri[1], 0.0);
    }
}

// A radar event reads the grid of each period onto the cells; a grid that fails stops the
// run instead of leaving the last period's rates on the cells.
TEST(RainDistribution, RadarPeriods) {
    korve_test::TempDir dir;
    auto var = make_state(1, 2, 100.0, {}, 0.0, 100.0);
    var->forcing->radar_filenames.alloc(PRECIP_MAX_RADAR_FILES, PRECIP_RADAR_NAME_SIZE, "names");
    const std::vector<std::string> grids = {
        grid_text(2, 1, 0, 0, 100, -9999, {0, 0}),
        grid_text(2, 1, 0, 0, 100, -9999, {1, 2}),
        grid_text(3, 1, 0, 0, 100, -9999, {1, 2, 3}),
    };
    for (size_t k = 0; k < grids.size(); ++k) {
        const std::string name = dir.file("g" + std::to_string(k) + ".asc");
        korve_test::write_file(name, grids[k]);
        std::snprintf(var->forcing->radar_filenames[k], PRECIP_RADAR_NAME_SIZE, "%s", name.c_str());
    }
    set_event(var.get(), {0, 10, 20, 30}, {{0, 0, 0, 0}});
    var->input->precip_gages = 0;
    var->input->precip_radar = 2;
    var->forcing->nrgag = 1;
    var->forcing_opts->radar_mm = 1;
    SetupKORVEDataForRadar(&var->forcing->radar, var.get());
    CaptureStdout();
    SetupRadarMapping(var->forcing->radar_filenames[0], &var->forcing->radar, var->mask);
    distribute_at(var.get(), 0);
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(out, "Reading radar precip file " + std::string(var->forcing->radar_filenames[1]) +
                       ".\nPeak rainfall rate read: 2.000000 mm/hr\n"
                       "Peak rainfall applied to watershed: 2.000000 mm/hr\n");
    EXPECT_EQ(var->forcing->ri[1], 1.0);
    EXPECT_EQ(var->forcing->ri[2], 2.0);
    CaptureStdout();
    distribute_at(var.get(), 10);
    const std::string bad = GetCapturedStdout();
    EXPECT_NE(bad.find("is a grid of 3 columns and 1 rows"), std::string::npos) << bad;
    EXPECT_EQ(errptr.code, ERR_STOP);
}
