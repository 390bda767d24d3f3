// Canopy snow (interception, sublimation, drip), the melt waves in the pack and the snow
// depth, density and temperature between two snow steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "snow/melt_waves.h"
#include "snow/snow_canopy.h"
#include "snow/snow_depth.h"
#include "snow/snow_messages.h"
#include "snow/snowmelt.h"
#include "snow_fixture.h"
#include "run/run_record.h"

using namespace snow_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double kHour = 3600.0;

// One canopy hour over the cells in `month`, with vegetation `veg` m high and `sun` W/m2.
void canopy_hour(main_var_struct* var, int month, double veg = 5.0, double sun = 0.0) {
    snow_state& s = *var->snow;
    forcing_state& f = *var->forcing;
    for (int i = 1; i <= var->num_cells; ++i) {
        f.veg[i] = veg;
        f.albedo_w_snow[i] = 0.8;
        f.inc_solar_rad[i] = sun;
    }
    canopy_interception_sublimation_and_drip(
        var->num_cells, kHour, kDx, month, f.veg, f.albedo_w_snow, f.vel_gridded, 1, s.snowdepth,
        f.temper_gridded, s.pxtemp, f.rh_gridded, f.inc_solar_rad, s.SHD, s.LAI_Min, s.LAI_Max,
        var->snow->Intercepted_Snow, &var->snow->tot_canopy_sublimation_vol,
        s.Sublimated_from_Canopy, s.Drip_from_Canopy, s.H_Val, &s.snow_present);
}

std::unique_ptr<run_record> canopy_state(double lai_min, double lai_max) {
    auto var = make_snow_state(1, "EB_SNOW");
    var->snow->SHD[1] = 1.0;
    var->snow->LAI_Min[1] = lai_min;
    var->snow->LAI_Max[1] = lai_max;
    return var;
}

} // namespace

// Snow on a pack goes into the canopy, the pack paying for the load; the load is the whole
// precipitation when it would exceed it; a canopy over bare ground takes nothing.
TEST(SnowCanopy, Interception) {
    auto var = canopy_state(1.0, 2.0);
    set_weather(var.get(), -5.0, 100.0);
    // 2 mm of new snow on a 10 mm pack, in January (leaf area 1, load at most 4.4 mm).
    var->snow->snowdepth[1] = 0.012;
    var->snow->H_Val[1] = 2.0;
    canopy_hour(var.get(), 1);
    const double I = 0.7 * 4.4 * (1.0 - std::exp(-2.0 / 4.4));
    EXPECT_NEAR(var->snow->Intercepted_Snow[1], I / 1000.0, 1e-15);
    EXPECT_NEAR(var->snow->H_Val[1], 2.0 - I, 1e-12);
    EXPECT_NEAR(var->snow->snowdepth[1] + var->snow->Intercepted_Snow[1], 0.012, 1e-15);
    EXPECT_EQ(var->snow->snow_present, 1);

    // A tiny fall: the new load would exceed it, so the canopy holds all of it.
    auto small = canopy_state(1.0, 2.0);
    set_weather(small.get(), -5.0, 100.0);
    small->snow->snowdepth[1] = 0.0101;
    small->snow->Intercepted_Snow[1] = 0.001;
    small->snow->H_Val[1] = 0.1;
    canopy_hour(small.get(), 1);
    EXPECT_EQ(small->snow->H_Val[1], 0.0);
    EXPECT_NEAR(small->snow->Intercepted_Snow[1], 0.0001, 1e-15);
    EXPECT_NEAR(small->snow->snowdepth[1] + small->snow->Intercepted_Snow[1], 0.0111, 1e-15);

    auto bare = canopy_state(1.0, 2.0);
    set_weather(bare.get(), -5.0, 100.0);
    canopy_hour(bare.get(), 1);
    EXPECT_EQ(bare->snow->Intercepted_Snow[1], 0.0);
    EXPECT_EQ(bare->snow->snowdepth[1], 0.0);
}

// A winter canopy without leaves (LAI_Min 0) lets its load go: the difference goes back to the
// pack.
TEST(SnowCanopy, SmallerLoadReturnsToThePack) {
    auto var = canopy_state(0.0, 2.0);
    set_weather(var.get(), -5.0, 100.0);
    var->snow->Intercepted_Snow[1] = 0.002;
    var->snow->snowdepth[1] = 0.01;
    var->snow->H_Val[1] = 1.0;
    canopy_hour(var.get(), 12);
    EXPECT_EQ(var->snow->Intercepted_Snow[1], 0.0);
    EXPECT_NEAR(var->snow->snowdepth[1], 0.012, 1e-15);
    EXPECT_EQ(var->snow->H_Val[1], 1.0);
}

// Drip starts a pack above 273.16 K; there is none at 273.16 K nor at 0 deg C. Dry air
// sublimates the load into the run's total; a cell of height 0 sublimates nothing.
TEST(SnowCanopy, DripAndSublimation) {
    struct c {
        double Ta, rh, veg;
        bool drip, sublimates;
    };
    for (const c& k : std::vector<c>{{5.0, 100.0, 5.0, true, false},
                                     {0.01, 100.0, 5.0, false, false},
                                     {0.0, 100.0, 5.0, false, false},
                                     {-10.0, 50.0, 5.0, false, true},
                                     {-10.0, 50.0, 0.0, false, false},
                                     {-10.0, 100.0, 5.0, false, true}}) {
        SCOPED_TRACE(k.Ta);
        auto var = canopy_state(1.0, 2.0);
        set_weather(var.get(), k.Ta, k.rh);
        var->snow->Intercepted_Snow[1] = 0.002;
        // The last case: saturated air, but the canopy absorbs the sun.
        canopy_hour(var.get(), 5, k.veg, k.rh == 100.0 && k.sublimates ? 300.0 : 0.0);
        const double drip = (k.Ta + 273.15 - 273.16) * 5.8e-5 * kHour / 1000.0;
        EXPECT_NEAR(var->snow->snowdepth[1], k.drip ? drip : 0.0, 1e-15);
        EXPECT_EQ(var->snow->Drip_from_Canopy[1] > 0.0, k.drip);
        EXPECT_EQ(var->snow->Sublimated_from_Canopy[1] > 0.0, k.sublimates);
        EXPECT_NEAR(var->snow->tot_canopy_sublimation_vol,
                    var->snow->Sublimated_from_Canopy[1] * kDx * kDx, 1e-15);
        EXPECT_NEAR(var->snow->Intercepted_Snow[1] + var->snow->snowdepth[1] +
                        var->snow->Sublimated_from_Canopy[1],
                    0.002, 1e-15);
    }
}

// Release rate of a new wave: a pack of depth 0 or a snow Darcy value of 0 gives one hour of
// travel, a very deep pack six.
TEST(MeltWaves, TravelTime) {
    auto var = make_snow_state(1, "EB_SNOW");
    double** p = var->snow->snap_korve_params;
    const double m = 0.002;
    p[1][5] = 0.0;
    EXPECT_EQ(Determine_Vertical_Percolation_Rate_Through_Snow(1, m, p, -1.0), m);
    p[1][5] = 1e6;
    EXPECT_EQ(Determine_Vertical_Percolation_Rate_Through_Snow(1, m, p, -1.0), m / 6.0);
    EXPECT_EQ(Determine_Vertical_Percolation_Rate_Through_Snow(1, m, p, 0.0), m);
    // Six waves: each shift moves the water on; the total is kept.
    double total = 0.0;
    for (int k = 0; k < 8; ++k)
        total = Create_Melt_Wave(1, var->snow->Melt_Waves, m, p, 6, -1.0);
    double sum = 0.0;
    for (int w = 1; w <= 6; ++w) {
        sum += var->snow->Melt_Waves[1][w][0];
        EXPECT_LE(var->snow->Melt_Waves[1][w][1], var->snow->Melt_Waves[1][w][0]);
        EXPECT_GE(var->snow->Melt_Waves[1][w][1], var->snow->Melt_Waves[1][w][0] / w - 1e-18);
    }
    EXPECT_NEAR(total, sum, 1e-18);
    EXPECT_NEAR(total, 8 * m, 1e-15);
}

// Waves that do not add up to the cell's waiting melt are reported with the cell.
TEST(MeltWaves, MismatchMessage) {
    auto var = make_snow_state(2, "EB_SNOW");
    lay_pack(var.get(), 0.2);
    set_weather(var.get(), 8.0);
    var->snow->snow_melt_to_ov[2] = 0.001; // no wave holds it
    CaptureStdout();
    snow_melt(var.get(), kHour);
    char want[128];
    std::snprintf(want, sizeof want, snow_msg::kMeltMismatch, 2);
    EXPECT_EQ(GetCapturedStdout(), want);
}

// Depth, density and temperature of the pack.
TEST(SnowDepth, NewSnowCompactionCapAndTemperature) {
    // A pack made of this step's snow alone: new-snow density and the air's temperature.
    for (const double Ta : {-5.0, -15.0, -20.0}) {
        double depth = 0.0, Ts = 0.0, rho = 0.0, prev = 0.0;
        Calculate_Snow_Depth_NWSRFS_Method(1, 0.004, &depth, 0.0, 0.0, Ta, kHour, 4.0, &Ts, &rho,
                                           &prev, 0.0);
        const double rhon = Ta <= -15.0 ? 0.05 : 0.05 + 0.0017 * std::pow(Ta + 15.0, 1.5);
        EXPECT_NEAR(rho, rhon, 1e-15) << Ta;
        EXPECT_NEAR(depth, 0.1 * 4.0 / rhon / 100.0, 1e-15) << Ta;
        EXPECT_EQ(Ts, Ta);
        EXPECT_EQ(prev, Ta);
    }
    // A dense old pack under rain: held at 0.6 with depth x density kept.
    double depth = 0.2, Ts = -2.0, rho = 0.7, prev = 3.0;
    Calculate_Snow_Depth_NWSRFS_Method(1, 0.12, &depth, 0.001, 0.002, 4.0, kHour, 3.0, &Ts, &rho,
                                       &prev, 0.0);
    EXPECT_EQ(rho, 0.6);
    EXPECT_NEAR(depth * rho, 0.12, 1e-12);
    EXPECT_LE(Ts, 0.0);
    // Warm air never warms the pack above 0; a dry pack only compacts (no metamorphism).
    double d1 = 0.2, T1 = -4.0, r1 = 0.5, p1 = -4.0;
    Calculate_Snow_Depth_NWSRFS_Method(1, 0.1, &d1, 0.0, 0.0, 12.0, kHour, 0.0, &T1, &r1, &p1, 0.0);
    EXPECT_LE(T1, 0.0);
    const double Bc = 0.026 * kHour * std::exp(0.08 * -4.0 - 21.0 * 0.5);
    const double x = 0.1 * Bc * 100.0;
    EXPECT_NEAR(r1, 0.5 * (std::exp(x) - 1.0) / x, 1e-12);
    // A trace of a pack in warm air: the compaction ratio at 0 is 1, nothing undefined.
    double d2 = 0.01, T2 = -1.0, r2 = 0.3, p2 = 0.0;
    Calculate_Snow_Depth_NWSRFS_Method(1, 1e-10, &d2, 0.0, 0.0, 2.0, kHour, 0.0, &T2, &r2, &p2,
                                       0.0);
    EXPECT_FALSE(std::isnan(r2));
    EXPECT_EQ(d2, 0.0);
    // No pack: everything 0 and the air temperature kept.
    Calculate_Snow_Depth_NWSRFS_Method(1, 0.0, &d2, 0.0, 0.0, 2.0, kHour, 0.0, &T2, &r2, &p2, 0.0);
    EXPECT_EQ(d2 + T2 + r2, 0.0);
    EXPECT_EQ(p2, 2.0);

    // A light pack of much water (a run's initial snow, 10 times as deep as its water) compacts
    // past the cap within the hour, past exp's range for 1 m of water: it stands at the cap,
    // with the depth its water gives, in cold air as in warm.
    for (const double W : {0.05, 1.0})
        for (const double Ta : {-5.0, 3.0}) {
            SCOPED_TRACE(std::to_string(W) + " m at " + std::to_string(Ta) + " deg C");
            double d = 10.0 * W, T = 0.0, r = 0.1, p = 0.0;
            Calculate_Snow_Depth_NWSRFS_Method(1, W, &d, 0.0, 0.0, Ta, kHour, 0.0, &T, &r, &p, 0.0);
            EXPECT_NEAR(r, 0.6, 1e-12);
            EXPECT_NEAR(d, W / 0.6, 1e-12);
            EXPECT_FALSE(std::isnan(T));
        }
}
