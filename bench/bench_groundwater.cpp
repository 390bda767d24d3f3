// Saturated-zone solver speed: one well pumping 0.005 m3/s at the centre of a square aquifer
// (K 1e-4 m/s, 20 m saturated, porosity 0.2, 10 m cells) between fixed-head borders, 24 hours
// of groundwater steps of 3600 s or 60 s on 200 x 200 and 1,000 x 1,000 cells. Reports the
// Picard passes and line sweeps per step; run with OMP_NUM_THREADS=1, 2, 4, 8 (the sweeps
// stay on one thread).
//
// BM_GroundwaterPlane: the aquifer of the generated groundwater plane (tools/make_project.py
// plane --aquifer): N x N cells of 30 m falling 0.01 to the south, K 36 cm/h, porosity 0.3, the
// bottom 15 m below the ground and the water table 1.5 m (west) to 2 m (east) below it, heads
// fixed on the last row, steps of 10 s; sweeps down columns (direction 0) or along rows (1).
// Reports ns per cell-step: the sweeps do the same work per cell at every size, so a cost that
// grows with N is memory read out of order. KORVE_BENCH_GW_STEPS sets the steps per case
// (default 36, 6 minutes).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../tests/subsurface/gw_grid.h"

namespace {

void BM_Groundwater(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const double step = static_cast<double>(state.range(1));
    const int steps = static_cast<int>(86400.0 / step);
    long passes = 0, sweeps = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gw_test::gw_grid g(side, side, 10.0, 1e-4, 20.0, 0.2);
        g.border(2);
        g.qstatic[g.cell(side / 2, side / 2)] = 0.005 / 100.0;
        g.v.dt = step;
        state.ResumeTiming();
        for (int s = 0; s < steps; ++s) {
            benchmark::DoNotOptimize(groundwater(g.v));
            passes += g.v.picard_passes;
            sweeps += g.v.sweeps;
            ++calls;
        }
    }
    state.counters["picard_per_step"] = static_cast<double>(passes) / calls;
    state.counters["sweeps_per_step"] = static_cast<double>(sweeps) / calls;
    state.counters["cell_steps_per_s"] =
        benchmark::Counter(static_cast<double>(calls) * side * side, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Groundwater)
    ->Args({200, 3600})
    ->Args({200, 60})
    ->Args({1000, 3600})
    ->Args({1000, 60})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_GroundwaterPlane(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int direction = static_cast<int>(state.range(1));
    const char* env = std::getenv("KORVE_BENCH_GW_STEPS");
    const int steps = env != nullptr ? std::max(1, std::atoi(env)) : 36;
    long sweeps = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gw_test::gw_grid g(side, side, 30.0, 36.0 / 100.0 / 3600.0, 0.0, 0.3);
        for (int r = 1; r <= side; ++r)
            for (int c = 1; c <= side; ++c) {
                const int i = g.cell(r, c);
                g.elev[i] = 100.0 + 0.01 * 30.0 * (side - r);
                g.bottom[i] = g.elev[i] - 15.0;
                g.h[i] = g.elev[i] - 1.5 - 0.5 * (c - 1) / std::max(side - 1, 1);
                if (r == side) g.code[i] = 2;
            }
        g.v.dt = 10.0;
        g.v.direction = direction;
        state.ResumeTiming();
        for (int s = 0; s < steps; ++s) {
            benchmark::DoNotOptimize(groundwater(g.v));
            sweeps += g.v.sweeps;
            ++calls;
        }
    }
    const double cell_steps = static_cast<double>(calls) * side * side;
    state.counters["sweeps_per_step"] = static_cast<double>(sweeps) / calls;
    state.counters["ns_per_cell_step"] = benchmark::Counter(
        cell_steps * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_GroundwaterPlane)
    ->ArgsProduct({{100, 300, 600, 1000}, {0, 1}})
    ->ArgNames({"side", "dir"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
