// Overland routing speed: one hour of 50 mm/h rain on a generated terrain (a tilted plane with
// noise and pits) of 250,000 and 1,000,000 cells, by the explicit scheme, ADE and ADE-PC, at 1,
// 2, 4 and 8 threads. Reports cell sub-steps per second (both direction sweeps of a sub-step,
// or of an explicit pass, count as one) and the same per thread. Each case runs once: the hour
// is long enough to time.
// KORVE_BENCH_MINUTES shortens the rain for a quick look (the rate then covers the first
// minutes only).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <omp.h>

#include "../tests/overland/ov_grid.h"
#include "framework/errors.h"
#include "overland/ade.h"
#include "overland/explicit_scheme.h"
#include "overland/overland_state.h"

namespace {

// A generated terrain: the tilted plane of the test grid with bumps of up to 30 cm and one pit
// of 30 cm in every 97 cells, so that the water takes many paths and fills many hollows.
run_record* make_terrain(int side, int overtype) {
    ov_test::grid_spec g;
    g.rows = side;
    g.cols = side;
    g.dx = 10.0;
    g.slope_x = 0.01;
    g.slope_y = 0.005;
    g.noise = 0.3;
    g.manning = 0.035;
    // ADE-PC has no stability control: on this terrain it needs a step of 1 s to last the hour.
    g.dt = overtype == 3 ? 1.0 : 10.0;
    g.overtype = overtype;
    run_record* var = ov_test::make_grid(g);
    for (int i = 97; i <= var->num_cells; i += 97)
        var->elev[i] -= 0.3;
    ov_test::set_slopes(var);
    var->raining = 1;
    return var;
}

// Seconds of rain to route: one hour, or KORVE_BENCH_MINUTES.
double rain_seconds() {
    const char* m = std::getenv("KORVE_BENCH_MINUTES");
    const double minutes = m ? std::atof(m) : 0.0;
    return minutes > 0.0 ? 60.0 * minutes : 3600.0;
}

void BM_Overland(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int overtype = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    omp_set_num_threads(threads);
    double substeps = 0.0, cells = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        run_record* var = make_terrain(side, overtype);
        state.ResumeTiming();
        const int steps = static_cast<int>(rain_seconds() / var->ov->clock.dt);
        for (int k = 0; k < steps && !errptr.stop; ++k)
            ov_test::step(var, 50.0);
        state.PauseTiming();
        if (errptr.stop) state.SkipWithError("the run stopped");
        if (overtype == 1)
            substeps += static_cast<double>(var->ov->ov_explicit->cell_passes) / var->num_cells;
        else
            substeps += static_cast<double>(var->ov->ov_ade->substeps);
        cells = var->num_cells;
        delete var;
        state.ResumeTiming();
    }
    state.counters["cells"] = cells;
    state.counters["substeps"] = substeps / static_cast<double>(state.iterations());
    state.counters["cell_substeps_per_s"] =
        benchmark::Counter(substeps * cells, benchmark::Counter::kIsRate);
    state.counters["per_thread"] =
        benchmark::Counter(substeps * cells / threads, benchmark::Counter::kIsRate);
}

void cases(benchmark::internal::Benchmark* b) {
    for (int side : {500, 1000})
        for (int overtype : {1, 2, 3})
            for (int threads : {1, 2, 4, 8})
                b->Args({side, overtype, threads});
}

} // namespace

BENCHMARK(BM_Overland)
    ->Apply(cases)
    ->ArgNames({"side", "overtype", "threads"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
