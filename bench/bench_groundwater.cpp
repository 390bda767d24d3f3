// Saturated-zone solver speed: one well pumping 0.005 m3/s at the centre of a square aquifer
// (K 1e-4 m/s, 20 m saturated, porosity 0.2, 10 m cells) between fixed-head borders, 24 hours
// of groundwater steps of 3600 s or 60 s on 200 x 200 and 1,000 x 1,000 cells. Reports the
// Picard passes and line sweeps per step; run with OMP_NUM_THREADS=1, 2, 4, 8 (the sweeps
// stay on one thread).
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
