// Terrain shading speed: the hourly shading table (24 sun positions, a ray from every cell)
// of a generated terrain of 250,000 and 1,000,000 cells at 1, 2, 4 and 8 threads, on a winter
// day (low sun, long rays) and a summer day at 45 N. Reports cell-hours per second (cells x
// 24 per table) and the same per thread. Each case fills the table once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <omp.h>

#include "forcing/shading.h"
#include "forcing/sun.h"
#include "framework/fixed_array.h"

namespace {

// Hills of 30 m cells: ridges and valleys of a few kilometres with 150 m of relief, smaller
// knolls and a metre of noise; a square of side x side cells, every cell active.
struct hills {
    int side, n;
    fixed_array_2d<int> mask;
    fixed_array_1d<double> elev;
    fixed_array_2d<bool> shade;

    explicit hills(int s) : side(s), n(s * s) {
        mask.alloc(side + 1, side + 1, "mask");
        elev.alloc(n, "elev");
        shade.alloc(n, 23, "shade");
        std::uint32_t seed = 7u;
        int k = 0;
        for (int i = 1; i <= side; ++i)
            for (int j = 1; j <= side; ++j) {
                mask[i][j] = ++k;
                seed = seed * 1664525u + 1013904223u;
                elev[k] = 800.0 + 75.0 * std::sin(0.031 * i) * std::cos(0.023 * j) +
                          40.0 * std::sin(0.011 * (i + 2 * j)) +
                          15.0 * std::sin(0.13 * i + 0.07 * j) + (seed >> 8) / 16777216.0;
            }
    }
};

void BM_Shading(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int jday = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    omp_set_num_threads(threads);
    hills g(side);
    double shaded = 0.0, tables = 0.0;
    for (auto _ : state) {
        shaded +=
            Calculate_HOURLY_Shaded_Raster(g.shade, g.mask, g.elev, side, side, g.n, 30.0, 2008, 1,
                                           1, 45.0, jday, Solar_Declination_Angle(jday));
        tables += 1.0;
    }
    long lit_hours = 0;
    for (int k = 1; k <= g.n; ++k)
        for (int h = 0; h < 24; ++h)
            lit_hours += !g.shade[k][h];
    const double cell_hours = 24.0 * g.n * tables;
    state.counters["cells"] = g.n;
    state.counters["lit_share"] = static_cast<double>(lit_hours) / (24.0 * g.n);
    state.counters["cell_hours_per_s"] =
        benchmark::Counter(cell_hours, benchmark::Counter::kIsRate);
    state.counters["per_thread"] =
        benchmark::Counter(cell_hours / threads, benchmark::Counter::kIsRate);
    (void)shaded;
}

BENCHMARK(BM_Shading)
    ->ArgNames({"side", "jday", "threads"})
    ->ArgsProduct({{500, 1000}, {355, 172}, {1, 2, 4, 8}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
