#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <omp.h>
#include <string>
#include <vector>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "forcing/shading.h"
#include "forcing/sun.h"
#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "rain_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double kOut = std::numeric_limits<double>::quiet_NaN();
constexpr double kDeg = kSunPi / 180.0;
constexpr double kEast = 3.141592654 / 2.0;

// A grid of rows x cols cells of 10 m whose elevations z are given row by row; NaN marks a
// cell outside the watershed. Active cells are numbered in row order.
struct test_grid {
    int rows, cols, n = 0;
    double dx = 10.0;
    fixed_array_2d<int> mask;
    fixed_array_1d<double> elev;
    fixed_array_2d<bool> shade;

    test_grid(int r, int c, const std::vector<double>& z) : rows(r), cols(c) {
        mask.alloc(rows + 1, cols + 1, "mask");
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                if (!std::isnan(z[size_t(i - 1) * cols + (j - 1)])) mask[i][j] = ++n;
        elev.alloc(n, "elev");
        shade.alloc(n, 23, "shade");
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                if (mask[i][j] > 0) elev[mask[i][j]] = z[size_t(i - 1) * cols + (j - 1)];
    }
    int shaded(int row, int col, double zenith, double azimuth) const {
        return Direction_Shading(mask, elev, row, col, rows, cols, n, zenith, azimuth, dx);
    }
    double hour(double zenith, double azimuth, int h) {
        return Calculate_Shaded_Raster(shade, mask, elev, cols, rows, n, dx, zenith, azimuth, h);
    }
    double day(double lat, int jday) {
        return Calculate_HOURLY_Shaded_Raster(shade, mask, elev, cols, rows, n, dx, 2004, 1, 1, lat,
                                              jday, Solar_Declination_Angle(jday));
    }
};

// Flat ground at `base` with a wall of `height` above it in column `wall_col`.
std::vector<double> walled(int rows, int cols, double base, int wall_col, double height) {
    std::vector<double> z(size_t(rows) * cols, base);
    for (int i = 0; i < rows; ++i)
        z[size_t(i) * cols + (wall_col - 1)] = base + height;
    return z;
}

// Rough hills: a deterministic sum of waves and noise up to about 80 m.
std::vector<double> hills(int rows, int cols) {
    std::vector<double> z(size_t(rows) * cols);
    std::uint32_t s = 12345u;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            s = s * 1664525u + 1013904223u;
            z[size_t(i) * cols + j] = 400.0 + 30.0 * std::sin(0.21 * i) * std::cos(0.17 * j) +
                                      20.0 * std::sin(0.05 * (i + 2 * j)) +
                                      10.0 * (s >> 8) / 16777216.0;
        }
    return z;
}

TEST(ShadingTest, WallDueEast) {
    // The cell at column 3 sees a wall 60 m away in column 9; the sun stands due east.
    struct c {
        double zenith_deg, height;
        int want;
    };
    const std::vector<c> cases = {
        {60.0, 40.0, 1}, {60.0, 30.0, 0}, {80.0, 12.0, 1}, {80.0, 9.0, 0},
        {45.0, 61.0, 1}, {45.0, 59.0, 0}, {89.0, 2.0, 1},  {10.0, 300.0, 0},
    };
    for (const c& k : cases) {
        test_grid g(5, 12, walled(5, 12, 100.0, 9, k.height));
        const double z = k.zenith_deg * kDeg;
        EXPECT_EQ(g.shaded(3, 3, z, kEast), k.want) << k.zenith_deg << " " << k.height;
        // The one-hour table agrees, and the wall's own cells are lit.
        g.hour(z, kEast, 7);
        EXPECT_EQ(g.shade[g.mask[3][3]][7], k.want == 1);
        EXPECT_FALSE(g.shade[g.mask[3][9]][7]);
        // The ray goes east only: with the sun due west nothing is shaded.
        EXPECT_EQ(g.shaded(3, 3, z, 3.0 * kEast), 0);
    }
}

TEST(ShadingTest, SunBelowTheHorizonShadesEveryCell) {
    test_grid g(4, 4, std::vector<double>(16, 10.0));
    EXPECT_EQ(g.hour(1.5708, kEast, 3), 100.0);
    for (int k = 1; k <= g.n; ++k)
        EXPECT_TRUE(g.shade[k][3]);
    EXPECT_EQ(g.hour(1.5707, kEast, 3), 0.0);
    for (int k = 1; k <= g.n; ++k)
        EXPECT_FALSE(g.shade[k][3]);
}

TEST(ShadingTest, BorderCellsAreNeverObstacles) {
    // A cliff along the last column with the sun due east, along the first row with the sun
    // due north: the march ends before it.
    test_grid east(5, 8, walled(5, 8, 0.0, 8, 500.0));
    EXPECT_EQ(east.shaded(3, 4, 60.0 * kDeg, kEast), 0);
    EXPECT_EQ(east.hour(60.0 * kDeg, kEast, 0), 0.0);
    std::vector<double> z(40, 0.0);
    for (int j = 0; j < 8; ++j)
        z[j] = 500.0;
    test_grid north(5, 8, z);
    EXPECT_EQ(north.shaded(4, 4, 60.0 * kDeg, 0.0), 0);
    // One row further in, the same cliff shades.
    for (int j = 0; j < 8; ++j)
        z[8 + j] = 500.0;
    test_grid inner(5, 8, z);
    EXPECT_EQ(inner.shaded(4, 4, 60.0 * kDeg, 0.0), 1);
}

TEST(ShadingTest, CellsOutsideTheWatershedNeverShade) {
    // Ground below sea level, with cells outside the watershed between the cell and the rest
    // of the ground toward a sun just above the horizon.
    std::vector<double> z(5 * 12, -50.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 3; j < 6; ++j)
            z[size_t(i) * 12 + j] = kOut;
    test_grid g(5, 12, z);
    EXPECT_EQ(g.shaded(3, 3, 89.0 * kDeg, kEast), 0);
    EXPECT_EQ(g.hour(89.0 * kDeg, kEast, 5), 0.0);
    // A wall beyond the gap still shades.
    z[size_t(2) * 12 + 8] = 0.0;
    test_grid w(5, 12, z);
    EXPECT_EQ(w.shaded(3, 3, 80.0 * kDeg, kEast), 1);
}

TEST(ShadingTest, RayPointsBetweenCells) {
    // A ray to the south-east, half a row per column: its first point lies half way between
    // rows 3 and 4 of column 4, where the terrain is the mean of the two cells.
    std::vector<double> z(9 * 9, 0.0);
    z[size_t(3) * 9 + 3] = 40.0; // row 4, column 4
    test_grid g(9, 9, z);
    const double azimuth = kEast + std::atan(0.5);
    // 20 m of terrain at sqrt(1.25) x 10 m from the cell.
    const double d = std::sqrt(1.25) * 10.0;
    EXPECT_EQ(g.shaded(3, 3, std::atan(d / 19.0), azimuth), 1);
    EXPECT_EQ(g.shaded(3, 3, std::atan(d / 21.0), azimuth), 0);
}

TEST(ShadingTest, TableIsTheSameWithAnyThreadCount) {
    const int side = 60; // 3,600 cells: above the parallel threshold
    ASSERT_GE(side * side, kParallelHeavy);
    auto z = hills(side, side);
    for (int i = 0; i < side; i += 7)
        z[size_t(i) * side + (i * 3) % side] = kOut;
    test_grid g(side, side, z);
    const int threads = omp_get_max_threads();
    std::vector<double> last(2);
    std::vector<std::vector<bool>> tables;
    for (int t : {1, 4}) {
        omp_set_num_threads(t);
        last[tables.size()] = g.day(52.0, 350);
        std::vector<bool> flags;
        for (int k = 1; k <= g.n; ++k)
            for (int h = 0; h < 24; ++h)
                flags.push_back(g.shade[k][h]);
        tables.push_back(flags);
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(last[0], last[1]);
    // Low winter sun over the hills: some cells lit, some shaded at mid-day.
    long lit = 0, dark = 0;
    for (int k = 1; k <= g.n; ++k)
        (g.shade[k][12] ? dark : lit) += 1;
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
    // Every flag is the march of its cell toward that hour's sun, night hours all shaded.
    const double delta = Solar_Declination_Angle(350);
    for (int h = 0; h < 24; ++h) {
        const double w = Hour_Angle(h);
        const double zen = Sun_Zenith_Angle(0, 0, 0, h, 52.0, 350, w, delta);
        const double az = Sun_Azimuth_Angle(0, 0, 0, h, 52.0, 350, w, delta, 0.0);
        for (int r = 1; r <= side; ++r)
            for (int c = 1; c <= side; ++c) {
                const int k = g.mask[r][c];
                if (k == 0) continue;
                const bool want = zen > 1.570796325 || g.shaded(r, c, zen, az) == 1;
                ASSERT_EQ(g.shade[k][h], want) << "hour " << h << " cell " << k;
            }
    }
    EXPECT_EQ(last[0], 100.0); // hour 23 is night
}

TEST(ShadingTest, MaskNumbersAndCounts) {
    test_grid g(4, 4, std::vector<double>(16, 0.0));
    std::swap(g.mask[2][2], g.mask[2][3]);
    CaptureStdout();
    g.hour(0.5, kEast, 1);
    EXPECT_EQ(GetCapturedStdout(),
              std::string(forcing_msg::kShadedRasterError) + forcing_msg::kShadedRasterError);
    EXPECT_EQ(errptr.stop, 0);

    test_grid h(4, 4, std::vector<double>(16, 0.0));
    h.n = 15;
    CaptureStdout();
    EXPECT_EQ(h.hour(0.5, kEast, 1), 0.0);
    EXPECT_EQ(GetCapturedStdout(),
              "Error: the watershed mask has 16 active cells; the shading table has 15.\n");
    EXPECT_EQ(errptr.code, ERR_STOP);
    rain_test::clear_errors();
}

TEST(ShadingTest, RayGeometry) {
    const std::vector<std::pair<double, int>> nearest = {
        {2.5, 2}, {2.50005, 2}, {2.5002, 3}, {-2.6, -3}, {0.4, 0}, {-0.4, 0}, {-3.0, -3}};
    for (auto [x, want] : nearest)
        EXPECT_EQ(Closest_Neighbor_Int(x), want) << x;

    const double p = 3.141592654;
    struct dir {
        double a, e, f;
    };
    const std::vector<dir> dirs = {
        {0.0, -1, 0},
        {2 * p, -1, 0},
        {p / 4, -1, 1},
        {p / 2 + 5e-5, 0, 1},
        {3 * p / 4, 1, 1},
        {p, 1, 0},
        {5 * p / 4, 1, -1},
        {3 * p / 2, 0, -1},
        {7 * p / 4, -1, -1},
        {std::atan(0.5), -1, 0.5},
        {p / 2 + std::atan(0.5), 0.5, 1},
        {p + std::atan(0.5), 1, -0.5},
        {3 * p / 2 + std::atan(0.5), -0.5, -1},
    };
    for (const dir& d : dirs) {
        double e = 9, f = 9;
        Find_Position_Based_on_Angle(d.a, &e, &f);
        EXPECT_NEAR(e, d.e, 1e-9) << d.a;
        EXPECT_NEAR(f, d.f, 1e-9) << d.a;
    }
    double e = 9, f = 9;
    CaptureStdout();
    Find_Position_Based_on_Angle(7.0, &e, &f);
    EXPECT_EQ(GetCapturedStdout(),
              std::string(forcing_msg::kAngleRidiculous) + forcing_msg::kFixAndStartOver);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(f, 0.0);

    double d, fraction;
    int r0, c0, r1, c1;
    Find_Next_Cell_at_Angle(3, 0.7, 1.0, 10.0, &d, &r0, &c0, &r1, &c1, &fraction);
    EXPECT_DOUBLE_EQ(d, std::sqrt(3 * 0.7 * (3 * 0.7) + 9.0) * 10.0);
    EXPECT_EQ(r0, 2);
    EXPECT_EQ(c0, 3);
    EXPECT_EQ(r1, 3);
    EXPECT_EQ(c1, 3);
    EXPECT_NEAR(fraction, 0.1, 1e-12);
    Find_Next_Cell_at_Angle(2, -1.0, 0.004, 10.0, &d, &r0, &c0, &r1, &c1, &fraction);
    EXPECT_EQ(r1, -2);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(fraction, 0.0);
}

TEST(ShadingTest, SunLineAndPointElevation) {
    const std::vector<std::pair<double, double>> line = {
        {0.0005, 999999999.9}, {0.7853981625, 10.0},   {1.5705, 0.0},
        {2.3562, -10.0},       {3.1412, -999999999.9}, {std::atan(2.0), 5.0}};
    for (auto [z, want] : line)
        EXPECT_NEAR(Calculate_Sun_Elevation(z, 10.0), want, 1e-9) << z;
    CaptureStdout();
    EXPECT_EQ(Calculate_Sun_Elevation(-0.1, 10.0), 0.0);
    EXPECT_EQ(GetCapturedStdout(), forcing_msg::kZenithIssue);

    EXPECT_EQ(Determine_Point_Elevation(-9999.0, -9999.0, 0.2), 99999999.99);
    EXPECT_EQ(Determine_Point_Elevation(-9999.0, 7.0, 0.2), 7.0);
    EXPECT_EQ(Determine_Point_Elevation(5.0, -9999.0, 0.2), 5.0);
    EXPECT_DOUBLE_EQ(Determine_Point_Elevation(5.0, 15.0, 0.2), 7.0);
    CaptureStdout();
    EXPECT_EQ(Determine_Point_Elevation(5.0, 15.0, 1.5), 5.0);
    EXPECT_EQ(GetCapturedStdout(), forcing_msg::kElevationFinderError);
}

TEST(ShadingTest, RunStateTable) {
    auto var = rain_test::make_state(20, 20, 10.0);
    var->elev.alloc(var->num_cells, "elev");
    var->forcing->hourly_shade.alloc(var->num_cells, 23, "hourly_shade");
    const auto z = hills(20, 20);
    for (int k = 1; k <= var->num_cells; ++k)
        var->elev[k] = z[size_t(k - 1)];
    var->forcing->latitude = 60.0;
    var->forcing->julian_day = 10;
    var->forcing->solar_declination = Solar_Declination_Angle(10);
    shade_table_update(var.get());
    test_grid g(20, 20, z);
    g.day(60.0, 10);
    for (int k = 1; k <= g.n; ++k)
        for (int h = 0; h < 24; ++h)
            ASSERT_EQ(var->forcing->hourly_shade[k][h], g.shade[k][h]) << k << " " << h;

    for (int day = 1; day <= 31; ++day)
        for (int hour : {0, 1, 23})
            EXPECT_EQ(shade_renewal_due(day, hour), hour == 0 && day % 7 == 1 && day < 30)
                << day << " " << hour;
}

} // namespace
