// Speed of the permafrost model: one heat step of 100,000 columns of 50 nodes at 1, 2, 4 and 8
// threads (columns per second), and the cost per Richards solve of the frost links' diagnostic
// file over 1,000 permafrost cells of 20 nodes, rewritten on every call (the open-empty-close of
// each call) and only when its content changes.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <filesystem>

#include "../tests/snow/perma_fixture.h"
#include "framework/fixed_array.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_heat.h"
#include "snow/permafrost_links.h"
#include "run/run_record.h"

namespace {

constexpr int kColumns = 100000;
constexpr int kNodes = 50;

run_record* make_columns() {
    auto* var = new run_record;
    var->num_cells = kColumns;
    perma_test::layer top, deep;
    top.bottom = 2.0;
    top.k_fr = 2.5;
    top.k_th = 1.5;
    deep.bottom = 20.0;
    deep.theta = 0.2;
    perma_test::describe(var->snow->perma_soil, perma_test::even(15.0, kNodes), {top, deep});
    std::vector<int> cells(kColumns);
    for (int i = 0; i < kColumns; ++i)
        cells[static_cast<size_t>(i)] = i + 1;
    perma_test::install(var, cells, -1.0);
    for (int i = 1; i <= kColumns; ++i)
        for (int j = 1; j <= kNodes; ++j)
            var->snow->perma_tem[i][j] = -3.0 + 4.0 * j / kNodes + 0.001 * (i % 13);
    return var;
}

void BM_GiplStep(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    // The step's diagnostic file goes to the temporary folder.
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    omp_set_num_threads(8);
    run_record* var = make_columns(); // work slots for up to 8 threads
    omp_set_num_threads(threads);
    int step = 0;
    for (auto _ : state) {
        ++step;
        gipl_step_view v = gipl_view_of(var);
        v.Ta = 8.0 * std::sin(step * 0.7) - 2.0;
        GIPL(v, 3600);
    }
    state.counters["columns_per_s"] = benchmark::Counter(
        static_cast<double>(kColumns), benchmark::Counter::kIsIterationInvariantRate);
    delete var;
    std::filesystem::current_path(home);
}

void BM_HydroconDiagnostic(benchmark::State& state) {
    const bool every_call = state.range(0) == 0;
    const int N = 1000, R = 20;
    std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    permalayered p;
    perma_test::describe(p, perma_test::even(3.0, 10));
    fixed_array_1d<int> mask, type, nodes;
    fixed_array_2d<double> tem, dz, K, K0, fr;
    fixed_array_2d<int> to, from;
    for (auto* a : {&mask, &type, &nodes})
        a->alloc(N, "bench");
    tem.alloc(N, 10, "bench");
    for (auto* a : {&dz, &K, &K0, &fr})
        a->alloc(N, R, "bench");
    to.alloc(N, 10, "bench");
    from.alloc(N, R, "bench");
    for (int i = 1; i <= N; ++i) {
        mask[i] = type[i] = 1;
        nodes[i] = R;
        for (int k = 1; k <= R; ++k)
            dz[i][k] = 10.0;
        for (int j = 1; j <= 10; ++j)
            tem[i][j] = -2.0 + 0.4 * j;
        GIPL_node_linkage_to_richards(i, mask, type, nodes, dz, to, from, &p);
    }
    gipl_diag_file diag;
    for (auto _ : state) {
        for (int i = 1; i <= N; ++i) {
            for (int k = 1; k <= R; ++k)
                K[i][k] = 0.5;
            if (every_call) diag.written = false;
            GIPLthermal_hydroconductivity_linkage(i, fr, tem, K, K0, 1, nodes, mask, type, from, &p,
                                                  &diag);
        }
    }
    std::filesystem::remove("MOTRhydroCon_linkage.txt");
    std::filesystem::current_path(home);
}

} // namespace

// Argument: threads.
BENCHMARK(BM_GiplStep)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Argument: 0 the file rewritten at every call, 1 only when its content changes. Time per solve.
BENCHMARK(BM_HydroconDiagnostic)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
