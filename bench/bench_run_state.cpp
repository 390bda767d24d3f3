// Cost of creating and destroying a run-state record with nothing allocated, as the
// calibration modes do once per model run.
#include <benchmark/benchmark.h>

#include "framework/run_state.h"
#include "run/run_record.h"

static void BM_RunStateCreateDestroy(benchmark::State& state) {
    for (auto _ : state) {
        auto* var = new run_record;
        benchmark::DoNotOptimize(var);
        delete var;
    }
}
BENCHMARK(BM_RunStateCreateDestroy)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
