// The hourly snow step: the season of the melt factor, rain on snow, the temperature index,
// the base temperature, the cells it leaves alone, a pack that melts out, the energy-balance
// terms, and the water of the pack kept over a month of changing weather by every model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "snow/melt_to_ov.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow/snowmelt.h"
#include "snow_fixture.h"
#include "subsurface/subsurface_state.h"
#include "run/scheduler.h"

using namespace snow_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double kHour = 3600.0;

// One update of every cell over an hour; what it printed.
std::string melt_hour(main_var_struct* var) {
    CaptureStdout();
    var->snow->snow_present = snow_melt(var, kHour);
    return GetCapturedStdout();
}

} // namespace

// Day counts from 21 March and the seasonal weight of the melt factor.
TEST(SnowMelt, SeasonOfTheMeltFactor) {
    struct c {
        int month, day, n;
    };
    for (const c& k : std::vector<c>{{3, 21, 0},
                                     {3, 31, 10},
                                     {4, 1, 11},
                                     {6, 21, 92},
                                     {12, 31, 285},
                                     {1, 1, 286},
                                     {2, 28, 344},
                                     {3, 1, 345},
                                     {3, 20, 364}}) {
        SCOPED_TRACE(std::to_string(k.month) + "/" + std::to_string(k.day));
        EXPECT_EQ(Calculate_day_since_March_21st(k.month, k.day) + k.day, k.n);
    }
    EXPECT_NEAR(snow_season_factor(91.5), 1.0, 1e-12);
    EXPECT_NEAR(snow_season_factor(274.5), 0.0, 1e-12);
}

// A weather month outside 1..12 prints the two date lines and stops the run, the pack as it
// was.
TEST(SnowMelt, BadWeatherMonthStops) {
    auto var = make_snow_state(1, "NWSRFS_SNOW");
    lay_pack(var.get(), 0.1);
    set_weather(var.get(), 5.0);
    var->forcing->hmet_start_month = 13;
    const std::string out = melt_hour(var.get());
    EXPECT_EQ(out, std::string(snow_msg::kDatesProblem) + "\n" + snow_msg::kHitAKey + "\n");
    EXPECT_EQ(errptr.code, 4000);
    EXPECT_EQ(var->snow->snowdepth[1], 0.1);
    rain_test::clear_errors();
}

// Six hours of 2 mm switch the temperature-index melt to the rain-on-snow formula; 1.5 mm
// every hour does not. With no melt factor and no rain share, only that formula melts.
TEST(SnowMelt, RainOnSnow) {
    for (const double p : {2.0, 1.5}) {
        SCOPED_TRACE(p);
        auto var = make_snow_state(1, "NWSRFS_SNOW");
        snow_state& s = *var->snow;
        s.MF_Max[1] = s.MF_Min[1] = s.fr_use[1] = s.PLWHC[1] = 0.0;
        lay_pack(var.get(), 0.2);
        set_weather(var.get(), 4.0);
        for (int j = 2; j <= 6; ++j)
            s.SNOW_PRECIP_6HR[1][j] = p;
        s.H_Val[1] = p;
        melt_hour(var.get());
        const double Mr = 6.12e-10 * (std::pow(277.15, 4) - std::pow(273.15, 4));
        EXPECT_NEAR(s.snow_melt_to_ov[1], p > 1.5 ? Mr / 1000.0 : 0.0, 1e-15);
        EXPECT_NEAR(s.snowdepth[1] + s.snow_melt_to_ov[1], 0.2, 1e-15);
    }
}

// After heavy cold precipitation the index takes the air temperature; otherwise it moves
// toward it by the weight of the antecedent index.
TEST(SnowMelt, TemperatureIndex) {
    for (const double p : {2.0, 1.0}) {
        SCOPED_TRACE(p);
        auto var = make_snow_state(1, "NWSRFS_SNOW");
        lay_pack(var.get(), 0.2);
        set_weather(var.get(), -5.0);
        var->snow->ATI_2[1] = -1.0;
        var->snow->H_Val[1] = p;
        melt_hour(var.get());
        const double h = std::pow(1.0 - 0.2, 1.0 / 6.0);
        EXPECT_NEAR(var->snow->ATI_2[1], p > 1.5 ? -5.0 : -1.0 + (1.0 - h) * (-4.0), 1e-12);
        EXPECT_GT(var->snow->D_2[1], 0.0);
        EXPECT_EQ(var->snow->snow_melt_to_ov[1], 0.0);
    }
}

// The pack holds liquid water up to PLWHC of its ice, in millimetres as its melt: 200 mm of
// water equivalent hold up to 9.5 mm of an hour's melt and let none go; 2 mm hold 0.095 mm and
// let the rest go.
TEST(SnowMelt, LiquidWaterHoldingCapacity) {
    for (const double W : {0.2, 0.002}) {
        SCOPED_TRACE(W);
        auto var = make_snow_state(1, "NWSRFS_SNOW");
        snow_state& s = *var->snow;
        lay_pack(var.get(), W);
        set_weather(var.get(), 5.0);
        melt_hour(var.get());
        const double capacity = 1000.0 * W * (1.0 - s.PLWHC[1]) * s.PLWHC[1]; // mm
        const double melt = s.Wq[1] + 1000.0 * s.snow_melt_to_ov[1];          // mm
        ASSERT_GT(melt, 0.2);
        ASSERT_LT(melt, 9.0);
        if (W > 0.1) {
            EXPECT_EQ(s.snow_melt_to_ov[1], 0.0);
            EXPECT_EQ(s.snowdepth[1], W);
        } else {
            EXPECT_NEAR(s.Wq[1], capacity, 1e-12);
            EXPECT_NEAR(s.snowdepth[1] + s.snow_melt_to_ov[1], W, 1e-15);
        }
    }
}

// Below the base temperature the temperature-index pack lets no water go, even with rain on
// snow filling its liquid water.
TEST(SnowMelt, NoMeltBelowBaseTemperature) {
    auto var = make_snow_state(1, "NWSRFS_SNOW");
    snow_state& s = *var->snow;
    s.snow_base_temp = 2.0;
    lay_pack(var.get(), 0.2);
    set_weather(var.get(), 1.0);
    for (int j = 2; j <= 6; ++j)
        s.SNOW_PRECIP_6HR[1][j] = 5.0;
    s.H_Val[1] = 5.0;
    s.PLWHC[1] = 0.0;
    melt_hour(var.get());
    EXPECT_EQ(s.snowdepth[1], 0.2);
    EXPECT_EQ(s.snow_melt_to_ov[1], 0.0);
}

// Head boundaries of types 2, 3 and 9, overland-lake and channel-lake cells keep their snow;
// the ordinary cell beside them melts.
TEST(SnowMelt, LakeAndBoundaryCellsUnchanged) {
    auto var = make_snow_state(6, "EB_SNOW");
    var->ov->sw.ov_boundary = 1;
    var->ov->boundary_type.alloc(6, "boundary_type");
    var->ov->boundary_type[1] = 2;
    var->ov->boundary_type[2] = 3;
    var->ov->boundary_type[3] = 9;
    var->overland_opts->overland_lake_map = 1;
    var->ov->oland_lake_new.alloc(6, "oland_lake_new");
    var->ov->oland_lake_new[4] = 1;
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(6, "lake_mask");
    var->chan->lake_mask[5] = 1;
    lay_pack(var.get(), 0.05);
    set_weather(var.get(), 10.0);
    melt_hour(var.get());
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(var->snow->snowdepth[i], 0.05) << i;
    EXPECT_LT(var->snow->snowdepth[6], 0.05);
}

// A pack that melts out in the hour releases exactly what it held, and its depth, density,
// liquid water, ice and retention become 0.
TEST(SnowMelt, PackMeltsOut) {
    for (const std::string card : {"EB_SNOW", "NWSRFS_SNOW", "HY_SNOW"}) {
        SCOPED_TRACE(card);
        auto var = make_snow_state(1, card);
        snow_state& s = *var->snow;
        lay_pack(var.get(), 1e-5);
        s.snowdepth_m[1] = 1e-4;
        s.Snowpack_Density[1] = 0.1;
        s.Wq[1] = 1e-3;
        s.S2[1] = 1.0;
        var->forcing->hmet_start_month = 6;
        var->forcing->hmet_start_day = 21;
        set_weather(var.get(), 25.0, 90.0, 900.0, 8.0);
        melt_hour(var.get());
        EXPECT_EQ(s.snowdepth[1], 0.0);
        EXPECT_EQ(s.snow_melt_to_ov[1], 1e-5);
        EXPECT_EQ(s.Melt_Waves[1][1][0], 1e-5);
        EXPECT_EQ(s.snowdepth_m[1], 0.0);
        EXPECT_EQ(s.Snowpack_Density[1], 0.0);
        EXPECT_EQ(s.Wq[1], 0.0);
        EXPECT_EQ(s.Wi[1], 0.0);
        EXPECT_EQ(s.S2[1], 0.0);
        EXPECT_EQ(s.snow_present, 0);
        EXPECT_EQ(s.melt_water_left, 1);
    }
}

// EB_SNOW alone and REB_SNOW alone melt alike; at 0 deg C and saturated air the melt comes
// from the long-wave term alone, less the pack's emission.
TEST(SnowMelt, EnergyBalanceTerms) {
    std::vector<double> melts;
    for (const std::string card : {"EB_SNOW", "REB_SNOW"}) {
        auto var = make_snow_state(1, card);
        lay_pack(var.get(), 0.3);
        set_weather(var.get(), 6.0, 60.0, 850.0, 3.0);
        var->forcing->eff_temp_gridded[1] = 5.0;
        melt_hour(var.get());
        melts.push_back(var->snow->snow_melt_to_ov[1]);
    }
    EXPECT_GT(melts[0], 0.0);
    EXPECT_EQ(melts[0], melts[1]);

    auto var = make_snow_state(1, "EB_SNOW");
    lay_pack(var.get(), 0.3);
    set_weather(var.get(), 0.0, 100.0, 850.0, 2.0);
    melt_hour(var.get());
    const double Ql = 4.956e-9 * std::pow(273.15, 4);
    // Qe alone separates the two: es(0) is about 6.11 mbar.
    EXPECT_NEAR(var->snow->snow_melt_to_ov[1], (Ql - 27.0) / 80.0 * 0.01, 1e-6);
}

namespace {

// Synthetic weather of hour k of 30 days: ten cold days of snow, ten days around freezing
// with rain and snow, ten warm days with rain.
struct hour_weather {
    double Ta, precip_mm;
};
hour_weather weather_of(int k) {
    const int day = k / 24;
    const double diurnal = 4.0 * std::sin(2.0 * 3.14159265 * (k % 24 - 9) / 24.0);
    hour_weather w{};
    if (day < 10) {
        w.Ta = -8.0 + diurnal;
        w.precip_mm = (k % 5 == 0) ? 3.0 : 0.0;
    } else if (day < 20) {
        w.Ta = 0.5 + diurnal;
        w.precip_mm = (k % 7 < 3) ? 2.5 : 0.0;
    } else {
        w.Ta = 9.0 + diurnal;
        w.precip_mm = (k % 11 == 0) ? 4.0 : 0.0;
    }
    return w;
}

} // namespace

// Over 30 days of changing weather, with the canopy on, every model keeps the water of the
// pack: what fell on it equals the change of the pack, canopy and waiting melt plus the canopy
// sublimation plus the melt that reached the surface.
TEST(SnowMelt, LedgerOverAMonthForEveryModel) {
    for (const std::string card :
         {"", "EB_SNOW", "REB_SNOW", "NWSRFS_SNOW", "NWSRFS_SNOW_W_RAD", "HY_SNOW"}) {
        for (const int retention : {0, 1}) {
            SCOPED_TRACE(card + (retention ? " with waves" : ""));
            constexpr int n = 3;
            auto var = make_snow_state(n, card);
            var->snow->sw.snap_retention = retention;
            var->snow->num_melt_waves = retention ? 6 : 1;
            snow_state& s = *var->snow;
            forcing_state& f = *var->forcing;
            var->snow->sw.snow_canopy_intercept = 1;
            var->forcing->et_calc_penman = 1;
            for (int i = 1; i <= n; ++i) {
                s.SHD[i] = 1.0;
                s.LAI_Max[i] = 3.0;
                s.LAI_Min[i] = 1.0 + i;
                f.veg[i] = 4.0 * (i - 1);
                f.albedo_w_snow[i] = 0.7;
                f.inc_solar_rad[i] = 150.0;
                f.eff_temp_gridded[i] = 2.0;
            }
            var->forcing->sw_contribution = 100.0;
            var->forcing->sw_contribution_max = 300.0;
            s.mf_constant = 1.0;
            var->soil->wet_period = 1;
            var->ov->h.alloc(n, "h");
            var->month = 3;
            const double t0 = greg_2_jul(2005, 3, 1, 0, 0, 0.0);
            s.snow_clock.set_step(kHour);
            s.snow_clock.next = t0 + 1.0 / 24.0;
            s.snow_clock.last = t0;
            s.snow_to_ov_clock.set_step(kHour);
            s.snow_to_ov_clock.next = t0;
            double fallen = 0.0;
            auto stores = [&] {
                double v = 0.0;
                for (int i = 1; i <= n; ++i)
                    v += s.snowdepth[i] + var->snow->Intercepted_Snow[i] + s.snow_melt_to_ov[i];
                return v * kDx * kDx;
            };
            const double start = stores();
            CaptureStdout();
            for (int k = 1; k <= 30 * 24; ++k) {
                const hour_weather w = weather_of(k);
                var->now = t0 + k / 24.0;
                f.hmet_start_month = 3;
                f.hmet_start_day = 1 + (k / 24) % 28;
                set_weather(var.get(), w.Ta, 80.0, 880.0, 2.5);
                // The rain step: snow, and rain on a pack, go onto the pack.
                const double d = w.precip_mm / 1000.0;
                for (int i = 1; i <= n; ++i) {
                    const bool covered = s.snowdepth[i] > 1e-16;
                    if (covered) s.H_Val[i] += d * 1000.0;
                    if (w.Ta <= var->snow->pxtemp || covered) {
                        s.snowdepth[i] += d;
                        fallen += d * kDx * kDx;
                        if (!covered) s.snow_present = 1;
                    }
                }
                mainloop_snowmelt(var.get());
                sched_after_step(var.get(), mainloop_snow_melt_to_ov(var.get()));
            }
            const std::string out = GetCapturedStdout();
            EXPECT_EQ(out.find("Melt Water Amount"), std::string::npos);
            double released = 0.0;
            for (int i = 1; i <= n; ++i)
                released += var->ov->h[i] * kDx * kDx;
            const double sublimated = var->snow->tot_canopy_sublimation_vol;
            EXPECT_GT(fallen, 0.0);
            EXPECT_GT(released, 0.0);
            EXPECT_NEAR(fallen, stores() - start + sublimated + released, 1e-10 * fallen);
        }
    }
}

// The loop step: the pack is updated once an hour of the snow clock has gathered (the energy
// balance at every tick); melt hands the release to the melt-to-surface step and its end takes
// it back; with SNOW_NO_INFILTRATE the snow-covered cells outside lakes shut infiltration.
TEST(SnowMelt, LoopStepClocksAndHandOver) {
    auto var = make_snow_state(3, "NWSRFS_SNOW");
    snow_state& s = *var->snow;
    var->snow_opts->snow_no_infiltrate = 1;
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(3, "lake_mask");
    var->chan->lake_mask[3] = 1;
    lay_pack(var.get(), 0.01);
    s.snowdepth[2] = 0.0;
    s.snowdepth[3] = 0.01;
    set_weather(var.get(), 15.0);
    const double t0 = greg_2_jul(2005, 3, 1, 0, 0, 0.0);
    const double half = 0.5 / 24.0;
    s.snow_clock.set_step(1800.0);
    s.snow_clock.last = t0;
    s.snow_clock.next = t0 + half;
    s.snow_to_ov_clock.set_step(600.0);
    s.SNOW_PRECIP_6HR[1][1] = 4.0;
    var->now = t0 + half;
    mainloop_snowmelt(var.get());
    // Half an hour: nothing updated, the history unmoved.
    EXPECT_EQ(s.snowdepth[1], 0.01);
    EXPECT_EQ(s.SNOW_PRECIP_6HR[1][1], 4.0);
    EXPECT_EQ(var->snow->snow_no_infil_cell[1], 1);
    EXPECT_EQ(var->snow->snow_no_infil_cell[2], 0);
    EXPECT_EQ(var->snow->snow_no_infil_cell[3], 0);
    EXPECT_NEAR(s.snow_clock.next, t0 + 2 * half, 1e-8);
    var->now = t0 + 2 * half;
    mainloop_snowmelt(var.get());
    EXPECT_LT(s.snowdepth[1], 0.01);
    EXPECT_EQ(s.SNOW_PRECIP_6HR[1][2], 4.0);
    EXPECT_EQ(s.SNOW_PRECIP_6HR[1][1], 0.0);
    EXPECT_EQ(s.melt_to_ov_active, 1);
    EXPECT_EQ(s.snow_to_ov_clock.next, var->now);
    EXPECT_NEAR(s.snow_to_ov_clock.last, var->now - 600.0 / 86400.0, 1e-8);
    // All melt gone from the waves: the next update hands the step back.
    for (int i = 1; i <= 3; ++i) {
        s.snow_melt_to_ov[i] = 0.0;
        for (int w = 0; w <= 6; ++w)
            s.Melt_Waves[i][w][0] = s.Melt_Waves[i][w][1] = 0.0;
        s.snowdepth[i] = 0.0;
    }
    s.snowdepth[3] = 0.01; // the lake's snow is never updated
    var->forcing->rain_start_time = t0 + 5.0;
    var->now = t0 + 4 * half;
    s.snow_clock.next = var->now;
    mainloop_snowmelt(var.get());
    EXPECT_EQ(s.melt_to_ov_active, 0);
    EXPECT_EQ(s.snow_to_ov_clock.next, t0 + 5.0);
    EXPECT_EQ(s.snow_present, 0);
}
