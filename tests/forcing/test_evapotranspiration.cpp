// The hour's energy balance and rates of every cell (Deardorff and Penman-Monteith), and the
// evapotranspiration step's hourly report, its file line and the frozen-ground register.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "forcing/et_step.h"
#include "forcing/evapotranspiration.h"
#include "forcing/sun.h"
#include "forcing/interception.h"
#include "framework/balance_state.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "weather_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Cells 1..n of one hour, all alike unless a case changes them.
struct et_case {
    int n;
    std::vector<double> sox, soy, Kt, veg, Rs, albedo, h, snow, redux, Ts, fTs, pet, aet;
    std::vector<unsigned char> faults;
    et_hour w;
    explicit et_case(int cells = 2)
        : n(cells), sox(n + 1, 0.0), soy(n + 1, 0.0), Kt(n + 1, 0.8), veg(n + 1, 0.5),
          Rs(n + 1, 50.0), albedo(n + 1, 0.2), h(n + 1, 0.0), snow(n + 1, 0.0), redux(n + 1, 1.0),
          Ts(n + 1, 0.0), fTs(n + 1, 0.0), pet(n + 1, -1.0), aet(n + 1, -1.0), faults(n + 1, 0) {
        w.pres = 1000.0;
        w.temper = 20.0;
        w.vel = 3.0;
        w.rh = 50.0;
        w.cloud_cover = 3.0;
        w.direct = 9999.0;
        w.diffuse = 100.0;
        w.latitude = 40.0;
        w.year = 2003;
        w.month = 6;
        w.day = 21;
        w.hour = 12;
        w.first_hour = 1;
    }
    std::string run() {
        et_cells c;
        c.n = n;
        c.sox = sox.data();
        c.soy = soy.data();
        c.Kt = Kt.data();
        c.veg = veg.data();
        c.Rs = Rs.data();
        c.albedo_w_snow = albedo.data();
        c.h = h.data();
        c.snowdepth_m = snow.data();
        c.area_redux = redux.data();
        c.Ts = Ts.data();
        c.fTs = fTs.data();
        c.pot_et = pet.data();
        c.pot_aet = aet.data();
        c.faults = faults.data();
        CaptureStdout();
        EXPECT_DOUBLE_EQ(evapo_trans(w, c), w.temper);
        return GetCapturedStdout();
    }
};

TEST(Evapotranspiration, RatesOfBothMethods) {
    for (int penman : {0, 1}) {
        SCOPED_TRACE(penman);
        et_case t;
        t.w.penman = penman;
        EXPECT_EQ(t.run(), "");
        EXPECT_GT(t.pet[1], 0.0);
        if (penman)
            EXPECT_LE(t.aet[1], t.pet[1]);
        else
            EXPECT_DOUBLE_EQ(t.aet[1], t.pet[1]);
        // Converged: another hour from the result moves the ground by no more than the
        // tolerance.
        const double Ts = t.Ts[1];
        t.w.first_hour = 0;
        t.run();
        EXPECT_NEAR(t.Ts[1], Ts, 0.0011);
    }
}

TEST(Evapotranspiration, SnowNightBeamWaterAndCalmAir) {
    // Snow: no rates and the ground at most at freezing; the first hour starts at the air's.
    et_case snow;
    snow.snow[1] = 0.1;
    snow.w.temper = -5.0;
    snow.run();
    EXPECT_EQ(snow.pet[1], 0.0);
    EXPECT_EQ(snow.aet[1], 0.0);
    EXPECT_DOUBLE_EQ(snow.Ts[1], 268.15);
    snow.w.temper = 5.0;
    snow.run();
    EXPECT_DOUBLE_EQ(snow.Ts[1], 273.15);

    // At night the beam and the albedo change nothing.
    et_case night_a, night_b;
    night_a.w.hour = night_b.w.hour = 0;
    night_b.w.direct = 500.0;
    night_b.albedo[1] = 0.9;
    night_a.run();
    night_b.run();
    EXPECT_DOUBLE_EQ(night_a.pet[1], night_b.pet[1]);
    // A beam of 9999 or more is the clear-sky beam; below, the value given.
    et_case clear_a, clear_b, given;
    clear_b.w.direct = 20000.0;
    given.w.direct = 100.0;
    clear_a.run();
    clear_b.run();
    given.run();
    EXPECT_DOUBLE_EQ(clear_a.pet[1], clear_b.pet[1]);
    EXPECT_NE(clear_a.pet[1], given.pet[1]);
    // Water as deep as the roughness height (Deardorff: 1 mm) has the albedo of water.
    et_case water;
    water.h[1] = 0.001;
    water.albedo[1] = 0.6;
    water.albedo[2] = 0.08;
    water.run();
    EXPECT_DOUBLE_EQ(water.pet[1], water.pet[2]);
    // Calm air under Penman-Monteith: both rates from the radiation term alone.
    et_case calm;
    calm.w.penman = 1;
    calm.w.vel = 0.0001;
    calm.Rs[1] = 5000.0;
    calm.run();
    EXPECT_DOUBLE_EQ(calm.pet[1], calm.aet[1]);
    EXPECT_DOUBLE_EQ(calm.pet[1], calm.pet[2]);
    // The next hour starts from the converged ground temperature, so its only evaluation is
    // at that temperature, and the available energy follows from what it left in fTs.
    const double T = calm.Ts[1];
    calm.w.first_hour = 0;
    calm.run();
    const auto Es = [](double K) {
        return 0.6108 * std::exp(17.27 * (K - 273.15) / (K - 273.15 + 237.3));
    };
    const double P = calm.w.pres * 0.1, Tc = calm.w.temper, Ta = Tc + 273.15;
    const double u = 0.0001, Cp = 1.013, Ch = 0.0025;
    const double e_a = calm.w.rh / 100.0 * Es(Ta);
    const double rho_a = 3.486 * P / (Tc + 275.0);
    const double q_a = 0.622 * e_a / (P - 0.378 * e_a);
    const double q_s = 0.622 * Es(T) / (P - 0.378 * Es(T));
    const double lamda = (2.501 - 0.002361 * Tc) * 1000.0;
    const double LE = q_s > q_a ? lamda * Ch * rho_a * u * (q_s - q_a) : 0.0;
    const double H = Cp * rho_a * Ch * u * (T - Ta);
    const double A_e = calm.fTs[1] + LE + H - H / 3.0; // R_n - H/3
    const double Delta = 4098.0 * Es(Ta) / ((Tc + 237.3) * (Tc + 237.3));
    const double gamma = Cp * P / (0.622 * lamda);
    const double expected = Delta * A_e / (Delta + gamma) / (lamda * 1000.0) * 100.0;
    ASSERT_GT(expected, 0.0);
    EXPECT_NEAR(calm.pet[1], expected, 1e-9 * expected);
    EXPECT_DOUBLE_EQ(calm.aet[1], calm.pet[1]);
}

TEST(Evapotranspiration, CellMessagesAfterTheLoopInCellOrder) {
    et_case t(3);
    t.w.penman = 1;
    t.w.cloud_cover = 12.0;
    t.snow[1] = 0.2;
    t.Kt[2] = 0.0;
    t.Kt[3] = -0.5;
    const std::string out = t.run();
    EXPECT_EQ(out, "WARNING: Cloud cover > 1.0 in evapo_trans - possible problem with hmet file "
                   "You have a vegetation transmission coefficient of 0.0 in cell 2 \n"
                   "You have a vegetation transmission coefficient of 0.0 in cell 3 \n"
                   "Your vegetation transmission coefficient for cell 3 is less than zero, this "
                   "is not allowed \nKORVE will set the value to 1.0.  Check your "
                   "evapotranspiration inputs ");
    // The negative coefficient is taken as 1: as much beam as a bare cell.
    EXPECT_GT(t.pet[3], t.pet[2]);
}

TEST(Evapotranspiration, SeasonFactors) {
    EXPECT_DOUBLE_EQ(interception_season_factor(4, 1, 40.0, 3, 11, 6, 8), 3.0);
    EXPECT_DOUBLE_EQ(interception_season_factor(9, 1, 40.0, 3, 11, 6, 8), 2.0);
    EXPECT_DOUBLE_EQ(interception_season_factor(5, 1, 40.0, 0, 0, 0, 0), 3.0);
    EXPECT_DOUBLE_EQ(interception_season_factor(4, 1, 30.0, 0, 0, 0, 0), 2.5);
}

// The step's report: the file line, 999.99 for a layer no cell counts, the rate from the
// change of the evaporated volume, and the means of a basin of lakes only.
TEST(EvapotranspirationStep, HourlyReportLineAndRate) {
    auto var = weather_test::make_weather_state({100.0, 100.0});
    korve_test::TempDir dir;
    const std::string path = dir.file("evap_out");
    var->forcing->evap_out_fp.open(path.c_str(), "w");
    var->input->sm_accounting = 1;
    var->soil->top_layer_depth = 40.0;
    var->soil->fav.alloc(2, "fav");
    var->soil->bottomfav.alloc(2, "bottomfav");
    var->soil->theta_all.alloc(2, "theta_all");
    var->soil->soil_depth.alloc(2, "soil_depth");
    var->soil->Ws1_L1.alloc(2, "Ws1_L1");
    var->soil->Ws1_L2.alloc(2, "Ws1_L2");
    for (int i = 1; i <= 2; ++i) {
        var->soil->fav[i] = 0.5;
        var->soil->theta_all[i] = 0.3;
        var->forcing->Ts[i] = 283.15;
        var->forcing->temper_gridded[i] = 10.0;
        var->forcing->pot_et[i] = 1e-5;
    }
    var->year = 2004;
    var->month = 3;
    var->day = 10;
    var->hour = 7;
    var->forcing->hmet_temper = 9.5;
    var->soil->tot_evap_vol = 2.0; // m3 over 2 cells of 100 m: 0.01 cm
    var->super_quiet = 1;
    et_hourly_report(var.get());
    EXPECT_DOUBLE_EQ(var->soil->aet_rate, 0.01);
    et_hourly_report(var.get());
    EXPECT_DOUBLE_EQ(var->soil->aet_rate, 0.0);
    var->forcing->evap_out_fp.close();
    auto line = [](const std::string& rate) {
        return "2004/3/10   7:00     0.300000     0.036000     " + rate +
               "     0.500000     0.000000     0.000000     9.500000    10.000000    10.000000"
               "  999.990000     999.990000\n";
    };
    EXPECT_EQ(korve_test::read_file(path), line("0.010000") + line("0.000000"));

    // A basin of lake cells only has no cells to average: the means and the rate are 0.
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(2, "lake_mask");
    var->chan->lake_mask[1] = var->chan->lake_mask[2] = 1;
    var->soil->tot_evap_vol = 5.0;
    var->forcing->evap_out_fp.open(dir.file("evap_lakes").c_str(), "w");
    et_hourly_report(var.get());
    var->forcing->evap_out_fp.close();
    EXPECT_EQ(var->soil->aet_rate, 0.0);
    EXPECT_EQ(var->forcing->avg_theta, 0.0);
    EXPECT_EQ(korve_test::read_file(dir.file("evap_lakes")).substr(0, 45),
              "2004/3/10   7:00     0.000000     0.000000   ");

    // Frozen-ground register: 24 copies of each cell's air temperature.
    var->snow->temp_hr.alloc(2, 24, "temp_hr");
    var->snow->daily_temp.alloc(2, "daily_temp");
    et_seed_temperature_register(var.get());
    EXPECT_DOUBLE_EQ(var->snow->temp_hr[2][24], 10.0);
    EXPECT_DOUBLE_EQ(var->snow->daily_temp[1], 240.0);
}

} // namespace

namespace {

// The parallel per-cell loops give the same cells and the same printed lines on one thread
// and on eight.
TEST(Evapotranspiration, SameResultsWithOneAndEightThreads) {
    constexpr int n = 5000;
    auto run = [](int threads, std::string* out) {
        omp_set_num_threads(threads);
        et_case t(n);
        t.w.penman = 1;
        for (int i = 1; i <= n; ++i) {
            t.sox[i] = 0.01 * (i % 7);
            t.soy[i] = -0.02 * (i % 5);
            t.veg[i] = 0.1 * (i % 11);
            t.Kt[i] = i % 997 == 0 ? 0.0 : 0.5;
            t.snow[i] = i % 13 == 0 ? 0.1 : 0.0;
        }
        *out = t.run();
        return std::vector<double>(t.aet.begin(), t.aet.end());
    };
    const int before = omp_get_max_threads();
    std::string one, eight;
    const auto a = run(1, &one);
    const auto b = run(8, &eight);
    omp_set_num_threads(before);
    EXPECT_EQ(a, b);
    EXPECT_EQ(one, eight);
    EXPECT_NE(one.find("cell 997 "), std::string::npos);
}

TEST(ElevationBandsThreads, DistributionSameWithOneAndEightThreads) {
    constexpr int n = 4096;
    auto run = [](int threads) {
        omp_set_num_threads(threads);
        std::vector<double> elevs(n);
        for (int i = 0; i < n; ++i)
            elevs[i] = 100.0 + 0.37 * i;
        auto var = weather_test::make_weather_state(elevs);
        main_setup_hmet_elevation_adjustments(var.get());
        forcing_state& f = *var->forcing;
        double* g = f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0];
        g[4] = 990.0, g[5] = 80.0, g[6] = 3.0, g[7] = 2.0, g[8] = 12.0;
        for (int i = 1; i <= n; ++i) {
            var->snow->LAI_Max[i] = 4.0;
            var->snow->LAI_Min[i] = 1.0;
            f.Kt[i] = 0.6;
            f.veg[i] = 2.0;
            var->sox2[i] = 0.05;
        }
        f.latitude = 40.0;
        sun_position_update(var.get(), 2004, 4, 10, 10);
        CaptureStdout();
        Determine_Variable_HMET_for_Entire_Basin(var.get(), 2004, 4, 10, 10);
        GetCapturedStdout();
        std::vector<double> out;
        for (int i = 1; i <= n; ++i) {
            out.push_back(f.temper_gridded[i]);
            out.push_back(f.rh_gridded[i]);
            out.push_back(f.R_short[i]);
            out.push_back(f.R_long[i]);
        }
        return out;
    };
    const int before = omp_get_max_threads();
    const auto a = run(1);
    const auto b = run(8);
    omp_set_num_threads(before);
    EXPECT_EQ(a, b);
    EXPECT_LT(a[4 * (n - 1)], a[0]); // the top of the basin is colder
}

} // namespace
