/*
 * Tests the radiation routines: leaf area by month, the midnight update of snow albedo, short- and
 * long-wave radiation on one cell, shade and night, and the noon short-wave factor of a date. Cell
 * tests pass two-element arrays whose slot 0 is unused and slot 1 is the cell, as the routines
 * count cells from 1. The last test runs the run-state wrapper for cell 2 and checks it against
 * the array routine with the same inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "forcing/forcing_state.h"
#include "forcing/radiation.h"
#include "forcing/sun.h"
#include "framework/fixed_array.h"
#include "framework/run_state.h"
#include "rain_fixture.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

namespace {

// Stefan–Boltzmann constant in W/m²K⁴, used to rebuild the expected long wave.
constexpr double kSigma = 5.67e-08;

// One cell's inputs and outputs of the radiation routine, in arrays of two cells.
struct cell_rad {
    // eff starts at -77 so the night test can see that the radiative temperature was not written.
    double temper[2] = {0, 10.0}, eff[2] = {0, -77.0}, cloud[2] = {0, 0.0}, swe[2] = {0, 0.0};
    double albedo[2] = {0, 0.2}, r_short[2] = {}, r_long[2] = {}, incidence[2] = {0, 1.0};
    // With 12500 m the factor 0.75 + 2e-05 × elevation seen below is 0.75 + 0.25 = 1, so inc is
    // the bare solar term.
    double elev[2] = {0, 12500.0}, inc[2] = {};
    // Shade flags indexed [cell][hour]; hour 24 reads slot 0.
    fixed_array_2d<bool> shade;
    // Day 186 is where the test finds the incoming term smallest over the year.
    int jday = 186, hour = 12;
    double veg = 1.0, zenith = 0.5, e = 10.0, lai = 0.0;

    cell_rad() { shade.alloc(1, 23, "shade"); }
    void run() {
        Calculate_Radiation_Using_KORVE_Methods(1, temper, eff, cloud, swe, jday, hour, veg, albedo,
                                                r_short, r_long, shade, incidence, zenith, e, lai,
                                                elev, inc);
    }
};

// Celsius to kelvin, raised to the fourth power for the Stefan–Boltzmann law.
double tk4(double t) {
    return std::pow(t + 273.15, 4.0);
}

TEST(RadiationTest, LeafAreaByMonth) {
    // With maximum 5 and minimum 1, months 1–3 and 12 give 1, months 4 and 10 give the midpoint 3,
    // months 5–9 give 5, and months outside 1..12 give 0.
    const std::vector<std::pair<int, double>> cases = {{1, 1.0},  {3, 1.0}, {4, 3.0},
                                                       {5, 5.0},  {9, 5.0}, {10, 3.0},
                                                       {12, 1.0}, {0, 0.0}, {13, 0.0}};
    for (auto [month, want] : cases)
        EXPECT_EQ(Calculate_LAI(month, 5.0, 1.0), want) << month;
}

TEST(RadiationTest, SnowAlbedoAtMidnight) {
    struct c {
        double swe, albedo;
        int melt, hours_since;
        double sum;
        int hours;
        double want;
    };
    const std::vector<c> cases = {
        {0.0, 0.7, 1, 10, 50.0, 24, 0.2},     // no snow: the snow-free albedo
        {0.1, 0.5, 1, 48, 50.0, 24, 0.808},   // melt, snow two days old
        {0.1, 0.5, 1, 2400, 50.0, 24, 0.38},  // melt on very old snow
        {0.1, 0.83, 0, 10, 24.0, 24, 0.66},   // warm day
        {0.1, 0.50, 0, 10, 24.0, 24, 0.38},   // warm day, floor
        {0.1, 0.83, 0, 10, -24.0, 24, 0.817}, // cold day
        {0.1, 0.83, 0, 10, 0.0, 24, 0.817},   // a mean of 0 is not warm
        {0.1, 0.83, 0, 10, 999.0, 0, 0.817},  // no hours: the current temperature (-5)
    };
    for (const c& k : cases) {
        // Air temperature -5 °C is used when the hour count is 0.
        double alb[2] = {0, 0.2}, a[2] = {0, k.albedo}, swe[2] = {0, k.swe}, t[2] = {0, -5.0};
        double sum[2] = {0, k.sum};
        int since[2] = {0, k.hours_since}, melt[2] = {0, k.melt};
        Calculate_Snow_Albedo_Values(1, alb, a, since, swe, melt, k.hours, t, sum);
        EXPECT_NEAR(a[1], k.want, 1e-12) << k.swe << " " << k.melt << " " << k.sum;
        // The daily temperature sum is always cleared; the melt flag is cleared only when there is
        // snow.
        EXPECT_EQ(sum[1], 0.0);
        EXPECT_EQ(melt[1], k.swe > 0.0 ? 0 : k.melt);
    }
    // Day after warm day down to the floor.
    double alb[2] = {0, 0.2}, a[2] = {0, 0.83}, swe[2] = {0, 0.1}, t[2] = {0, 3.0}, sum[2] = {};
    int since[2] = {}, melt[2] = {};
    const std::vector<double> days = {0.66, 0.49, 0.38, 0.38};
    for (double want : days) {
        sum[1] = 3.0 * 24;
        Calculate_Snow_Albedo_Values(1, alb, a, since, swe, melt, 24, t, sum);
        EXPECT_NEAR(a[1], want, 1e-12);
    }
}

TEST(RadiationTest, ShortWaveAtTheFarthestDay) {
    cell_rad r;
    r.run();
    // 1366 W/m² over the squared distance factor 1.017; the short wave keeps 1 - 0.2 of it.
    EXPECT_NEAR(r.inc[1], 1366.0 / (1.017 * 1.017), 1e-9);
    EXPECT_NEAR(r.r_short[1], 0.8 * r.inc[1], 1e-9);
    const double farthest = r.inc[1];
    for (int j = 1; j <= 365; ++j) {
        r.jday = j;
        r.run();
        EXPECT_GE(r.inc[1], farthest - 1e-9) << j;
    }
    // Clouds, vegetation, incidence and elevation scale it.
    r.jday = 186;
    r.cloud[1] = 5.0;
    r.veg = 0.5;
    r.incidence[1] = 0.6;
    r.elev[1] = 0.0;
    r.run();
    // Cloud 5 gives 1 - 0.65 × (5/10)²; vegetation 0.5, incidence 0.6, and elevation 0 gives 0.75.
    EXPECT_NEAR(r.inc[1], farthest * (1.0 - 0.65 * 0.25) * 0.5 * 0.6 * 0.75, 1e-9);
}

TEST(RadiationTest, LongWaveAndCanopy) {
    cell_rad r;
    r.run();
    // Clear-sky emissivity 0.74 + 0.0049 × e, with e = 10, gives 0.789.
    EXPECT_NEAR(r.r_long[1], (0.74 + 0.0049 * 10.0) * kSigma * tk4(10.0), 1e-9);
    r.swe[1] = 0.01;
    r.cloud[1] = 10.0;
    r.run();
    // With snow and cloud 10, the expected emissivity is 0.757, times 1.17.
    const double bare = 0.757 * kSigma * tk4(10.0) * 1.17;
    EXPECT_NEAR(r.r_long[1], bare, 1e-9);
    // The canopy's share of the sky from the long-wave it adds.
    const std::vector<std::pair<double, double>> canopy = {
        {0.5, 0.55 + 0.29 * std::log(0.5)}, {0.1, 0.0}, {0.0, 0.0}, {1.0, 0.55}};
    for (auto [lai, fc] : canopy) {
        r.lai = lai;
        r.run();
        // The ratio recovers the canopy fraction. For lai 0.1, 0.55 + 0.29 ln 0.1 is below 0 and
        // the test expects 0; lai 1 gives 0.55.
        EXPECT_NEAR((r.r_long[1] - bare) / (kSigma * tk4(10.0) - bare), fc, 1e-12) << lai;
    }
    EXPECT_NEAR(0.55 + 0.29 * std::log(0.5), 0.349, 0.001);
}

TEST(RadiationTest, ShadeAndNight) {
    cell_rad r;
    // Shade at hour 12 zeroes the short wave but leaves inc. eff is then the radiative temperature
    // from r_long, less the 10 °C air.
    r.shade[1][12] = true;
    r.run();
    EXPECT_NEAR(r.inc[1], 1366.0 / (1.017 * 1.017), 1e-9);
    EXPECT_EQ(r.r_short[1], 0.0);
    EXPECT_NEAR(r.eff[1], std::pow(r.r_long[1] / kSigma, 0.25) - 273.15 - 10.0, 1e-9);
    // Hour 24 is midnight: the table's hour 0.
    r.hour = 24;
    r.run();
    EXPECT_GT(r.r_short[1], 0.0);
    r.shade[1][0] = true;
    r.run();
    EXPECT_EQ(r.r_short[1], 0.0);
    // At night the short wave is 0 and the radiative temperature keeps its value.
    cell_rad n;
    // A zenith of 1.6 rad is past π/2, so the sun is below the horizon.
    n.zenith = 1.6;
    n.run();
    EXPECT_EQ(n.r_short[1], 0.0);
    EXPECT_EQ(n.eff[1], -77.0);
    EXPECT_GT(n.inc[1], 0.0);
    EXPECT_GT(n.r_long[1], 0.0);
}

TEST(RadiationTest, NoonShortWaveOfTheYear) {
    auto var = rain_test::make_state(2, 2, 10.0);
    const int n = var->num_cells;
    var->elev.alloc(n, "elev");
    for (int i = 1; i <= n; ++i)
        var->elev[i] = 100.0 * i; // mean 250 m
    // The slot n+1 receives a value the test compares with the cosine of the noon zenith.
    var->forcing->Cell_Aspect_Eff_Rad_Percent.alloc(n + 1, "aspect");
    var->forcing->latitude = 45.0;
    // With this count, the update recomputes at hour 5; with 7 it recomputes only at hour 0.
    var->forcing->hmet_read_count = 2;

    double* aspect = var->forcing->Cell_Aspect_Eff_Rad_Percent;
    const double c = Calculate_SW_Contribution(n, 2009, 3, 21, 12, 45.0, aspect, 250.0);
    // Day 80 is 21 March.
    const double zenith = Sun_Zenith_Angle(0, 0, 0, 12, 45.0, 80, 0.0, Solar_Declination_Angle(80));
    EXPECT_NEAR(aspect[n + 1], std::cos(zenith), 1e-3);
    // The expected distance factor uses day 186 and 22/7 for π, whatever the date asked for.
    const double d = 1.0 + 0.017 * std::cos((186 - 80) * 2.0 * (22.0 / 7.0) / 365.0);
    EXPECT_DOUBLE_EQ(c, (0.75 + 2e-05 * 250.0) * aspect[n + 1] * 1366.0 / (d * d));

    radiation_sw_update(var.get(), 2009, 3, 21, 5);
    const forcing_state& s = *var->forcing;
    EXPECT_EQ(var->forcing->mean_cell_elev, 250.0);
    EXPECT_DOUBLE_EQ(s.sw_contribution, c);
    double best = 0.0;
    // The stored maximum must equal the best noon value over days 150 to 200.
    for (int j = 150; j <= 200; ++j)
        best = std::max(best, Calculate_SW_Contribution(n, 2008, 1, j, 12, 45.0, aspect, 250.0));
    EXPECT_EQ(s.sw_contribution_max, best);
    // Later hours: a new day at hour 0 only.
    var->forcing->hmet_read_count = 7;
    radiation_sw_update(var.get(), 2009, 6, 21, 5);
    EXPECT_DOUBLE_EQ(s.sw_contribution, c);
    radiation_sw_update(var.get(), 2009, 6, 21, 0);
    EXPECT_GT(s.sw_contribution, c);
    EXPECT_LE(s.sw_contribution, s.sw_contribution_max);
}

TEST(RadiationTest, RunStateCell) {
    auto var = rain_test::make_state(1, 2, 10.0);
    forcing_state& f = *var->forcing;
    const int n = var->num_cells;
    var->elev.alloc(n, "elev");
    var->forcing->alb.alloc(n, "alb");
    var->snow->snowdepth.alloc(n, "snowdepth");
    for (auto* a : {&f.eff_temp_gridded, &f.cloud_cover_gridded, &f.albedo_w_snow, &f.R_short,
                    &f.R_long, &f.inc_solar_rad, &f.temper_gridded_sum})
        a->alloc(n, "test");
    f.Cell_Aspect_Eff_Rad_Percent.alloc(n + 1, "test");
    f.Hours_Since_Snow.alloc(n, "test");
    f.melt_occurred.alloc(n, "test");
    f.hourly_shade.alloc(n, 23, "test");
    f.temper_gridded[2] = 5.0;
    f.Cell_Aspect_Eff_Rad_Percent[2] = 0.7;
    var->forcing->alb[2] = 0.25;
    var->elev[2] = 500.0;
    f.julian_day = 100;
    f.sun_zenith = 0.8;

    // Snow depth is zero, so the snow-free albedo 0.25 stays.
    radiation_snow_albedo(var.get(), 2);
    EXPECT_EQ(f.albedo_w_snow[2], 0.25);
    // Hour 14, vegetation 0.9, e 8, and lai 2 are the same inputs set on r below.
    radiation_cell(var.get(), 2, 14, 0.9, 8.0, 2.0);

    cell_rad r;
    r.temper[1] = 5.0;
    r.incidence[1] = 0.7;
    r.albedo[1] = 0.25;
    r.elev[1] = 500.0;
    r.jday = 100;
    r.zenith = 0.8;
    r.hour = 14;
    r.veg = 0.9;
    r.e = 8.0;
    r.lai = 2.0;
    r.run();
    EXPECT_EQ(f.R_short[2], r.r_short[1]);
    EXPECT_EQ(f.R_long[2], r.r_long[1]);
    EXPECT_EQ(f.inc_solar_rad[2], r.inc[1]);
    EXPECT_EQ(f.eff_temp_gridded[2], r.eff[1]);
}

} // namespace
