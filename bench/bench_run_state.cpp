// Cost of creating and destroying a run-state record with nothing allocated, as the
// calibration modes do once per model run.
#include <benchmark/benchmark.h>

#include "framework/run_state.h"

static void BM_RunStateCreateDestroy(benchmark::State& state) {
    for (auto _ : state) {
        auto* v = new main_var_struct;
        benchmark::DoNotOptimize(v);
        delete v;
    }
}
BENCHMARK(BM_RunStateCreateDestroy)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
