// The frozen-ground index hour by hour (register, decay, snow damping, the floor at 0, lake
// cells, the closed form of a steady cold spell, thread independence), the liquid fraction of
// a soil below freezing and the conductivity of partly frozen soil.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "snow/frozen_soil.h"

namespace {

// Cells 1..n with their 24-hour registers primed with `t0`, as the first hour primes them.
struct frost_cells {
    int n;
    std::vector<double> snow, cfgi, temp, daily;
    std::vector<int> ov_lake, lake;
    std::vector<std::vector<double>> reg_rows;
    std::vector<double*> reg;
    frost_cells(int cells, double t0)
        : n(cells), snow(cells + 1, 0.0), cfgi(cells + 1, 0.0), temp(cells + 1, t0),
          daily(cells + 1, 24.0 * t0), ov_lake(cells + 1, 0), lake(cells + 1, 0),
          reg_rows(cells + 1, std::vector<double>(25, t0)), reg(cells + 1) {
        for (int i = 0; i <= cells; ++i)
            reg[i] = reg_rows[i].data();
    }
    void hour(double K = 0.5, int ov_on = 0, int lakes_on = 0) {
        frost_index(n, 0.0, snow.data(), ov_on, ov_lake.data(), cfgi.data(), lakes_on, lake.data(),
                    temp.data(), K, reg.data(), daily.data());
    }
};

} // namespace

TEST(FrozenGround, OneHourWithoutSnowAndTheDecay) {
    frost_cells c(1, -2.4);
    c.hour();
    EXPECT_NEAR(c.cfgi[1], 0.1, 1e-15);
    // The 24-hour mean right after the first hour is the current temperature.
    EXPECT_DOUBLE_EQ(c.daily[1] / 24.0, -2.4);
    // A mild hour at 0 degrees leaves only the decay.
    for (int k = 0; k < 24; ++k) {
        c.temp[1] = 0.0;
        c.hour();
    }
    const double before = c.cfgi[1];
    c.hour();
    EXPECT_DOUBLE_EQ(c.cfgi[1], 0.99875 * before);
}

// The register: the newest hour in entry 1, the oldest dropped, the sum kept.
TEST(FrozenGround, RegisterShiftsAndSums) {
    frost_cells c(1, 1.0);
    for (int h = 1; h <= 30; ++h) {
        c.temp[1] = h;
        c.hour();
    }
    double sum = 0.0;
    for (int k = 1; k <= 24; ++k) {
        EXPECT_DOUBLE_EQ(c.reg[1][k], 31.0 - k);
        sum += c.reg[1][k];
    }
    EXPECT_DOUBLE_EQ(c.daily[1], sum);
}

// Snow of 20 cm damps the temperature term by e^-4 above freezing and e^-0.64 below it.
TEST(FrozenGround, SnowDampsTheTemperatureTerm) {
    struct row {
        double t, start, expected_term;
    };
    const double a = 0.99875 + 0.0012499999999999734 * (1.0 - std::exp(-4.0));
    for (const row& r : {row{-3.0, 0.0, 3.0 / 24.0 * std::exp(-0.64)},
                         row{2.0, 10.0, -2.0 / 24.0 * std::exp(-4.0)}}) {
        SCOPED_TRACE(r.t);
        frost_cells c(1, r.t);
        c.snow[1] = 0.2;
        c.cfgi[1] = r.start;
        c.hour();
        EXPECT_NEAR(c.cfgi[1], a * r.start + r.expected_term, 1e-14);
    }
}

TEST(FrozenGround, ThawNeverBelowZeroAndLakesNeverFrozen) {
    frost_cells c(3, 10.0);
    c.cfgi = {0.0, 0.2, 50.0, 50.0};
    c.ov_lake[2] = 1;
    c.lake[3] = 4;
    c.hour(0.5, 1, 1);
    EXPECT_EQ(c.cfgi[1], 0.0);
    EXPECT_EQ(c.cfgi[2], 0.0);
    EXPECT_EQ(c.cfgi[3], 0.0);
    // With the lake maps off the same cells freeze and thaw like any other.
    frost_cells d(3, -5.0);
    d.ov_lake[2] = 1;
    d.lake[3] = 4;
    d.hour(0.5, 0, 0);
    EXPECT_GT(d.cfgi[2], 0.0);
    EXPECT_GT(d.cfgi[3], 0.0);
}

// 48 hours at a steady -T without snow: CFGI_n = (T/24) (1 - a^n) / (1 - a), a = 0.99875.
TEST(FrozenGround, SteadyColdFollowsTheGeometricSeries) {
    const double T = 6.0;
    frost_cells c(1, -T);
    const double a = 0.99875;
    for (int n = 1; n <= 48; ++n) {
        c.hour();
        const double expected = T / 24.0 * (1.0 - std::pow(a, n)) / (1.0 - a);
        ASSERT_NEAR(c.cfgi[1], expected, 1e-12 * expected) << "hour " << n;
    }
}

// Each cell is computed alone: one thread and eight give the same bits.
TEST(FrozenGround, SameBitsWithOneAndEightThreads) {
    const int n = 6000;
    std::vector<double> result[2];
    const int saved = omp_get_max_threads();
    for (int t = 0; t < 2; ++t) {
        omp_set_num_threads(t == 0 ? 1 : 8);
        frost_cells c(n, 0.0);
        for (int h = 0; h < 30; ++h) {
            for (int i = 1; i <= n; ++i) {
                c.temp[i] = std::sin(0.37 * i + h) * 8.0 - 2.0;
                c.snow[i] = (i % 7) * 0.05;
            }
            c.hour(0.5);
        }
        result[t] = c.cfgi;
    }
    omp_set_num_threads(saved);
    EXPECT_EQ(result[0], result[1]);
}

TEST(FrozenSoil, LiquidFractionAndFrozenConductivity) {
    EXPECT_EQ(calculate_soil_ice(273.15, 0.4, 0.3, -0.3), 1.0);
    EXPECT_EQ(calculate_soil_ice(280.0, 0.4, 0.3, -0.3), 1.0);
    EXPECT_EQ(calculate_soil_ice(263.15, 0.4, 0.3, -0.3), 0.0);
    EXPECT_EQ(calculate_soil_ice(250.0, 0.4, 0.3, -0.3), 0.0);
    // Just below freezing the suction that keeps water liquid is tiny: the fraction exceeds 1.
    EXPECT_GT(calculate_soil_ice(273.149, 0.4, 0.3, -0.3), 1.0);
    const double T = 268.15;
    const double psi_T = 334000.0 * (T - 273.15) / (9.81 * T);
    EXPECT_DOUBLE_EQ(calculate_soil_ice(T, 0.4, 0.3, -0.3), std::pow(psi_T / -0.3, -1.0 / 0.3));

    EXPECT_DOUBLE_EQ(K_frozen_soil(1e-4, 1.0), 1e-4);
    EXPECT_DOUBLE_EQ(K_frozen_soil(1e-4, 0.0), 1e-6);
    EXPECT_DOUBLE_EQ(K_frozen_soil(1e-7, 0.0), 1e-7);
    EXPECT_NEAR(K_frozen_soil(1e-4, 0.5), 1e-5, 1e-18);
}
