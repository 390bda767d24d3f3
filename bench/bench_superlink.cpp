// Storm-sewer solver speed on dendritic networks: J superjunctions in a binary tree draining to
// a boundary outlet, a superlink of 10 circular pipes (0.6 m, 30 m, slope 0.003) under every
// junction but the outlet, 0.3 m3/s spread evenly over the junctions (the root pipes stay
// below their capacity). Network steps of 10 s with the
// solver's Courant sub-steps (the first step is the first call's single sub-step), the heads
// solved by the dense LU or the sparse one (third argument: 0 dense, 1 sparse). Reports the
// time per step and per sub-step, the sub-steps per step, the sparse factorisations and
// refactorisations and the peak resident memory. BM_SuperjunctionSolve times the assembly and
// solve of the heads alone, which sets the size from which the solver goes sparse.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/subsurface/sewer_text.h"

namespace {

superlink_solve_path path_of(const benchmark::State& state, int arg) {
    return state.range(arg) == 1 ? superlink_solve_path::sparse : superlink_solve_path::dense;
}

// Reads the dendritic network of J superjunctions and sets its solver up the given way.
bool set_up(int J, superlink_solve_path path, sewer_network& net, superlink_solver& s) {
    std::string text = sewer_test::dendritic_text(J);
    FILE* f = fmemopen(text.data(), text.size(), "r");
    pipe_read_setup setup;
    setup.net_name = "dendritic";
    const int rc = read_superlink(f, nullptr, setup, net);
    std::fclose(f);
    if (rc != 0) return false;
    superlink_set_solve_path(path);
    superlink_alloc(s, net);
    superlink_set_solve_path(superlink_solve_path::by_size);
    superlink_start(s, net);
    return s.path == path;
}

void BM_SewerStep(benchmark::State& state) {
    const int J = static_cast<int>(state.range(0));
    const int steps = static_cast<int>(state.range(1));
    const double dt = 10.0;
    long substeps = 0, calls = 0, factors = 0, refactors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sewer_network net;
        superlink_solver s;
        if (!set_up(J, path_of(state, 2), net, s)) {
            state.SkipWithError("network");
            return;
        }
        state.ResumeTiming();
        for (int k = 0; k < steps; ++k) {
            const double dt_c = k > 0 ? superlink_courant(s, net) : 0.0;
            double step = superlink_substep(dt, dt_c, 1.0), t = 0.0;
            while (t < dt - 1e-16) {
                step = superlink_step_length(dt, t, step);
                t += step;
                for (int j = 2; j <= J; ++j)
                    net.Q_junc[j] = 0.3 / J;
                if (sewer_test::substep(s, net, step) != 0) {
                    state.SkipWithError("solver");
                    return;
                }
                ++substeps;
            }
            ++calls;
        }
        factors += s.sparse.factors;
        refactors += s.sparse.refactors;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["substeps_per_step"] = static_cast<double>(substeps) / calls;
    state.counters["ms_per_step"] =
        benchmark::Counter(static_cast<double>(calls) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ms_per_substep"] =
        benchmark::Counter(static_cast<double>(substeps) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
    state.counters["factors"] = static_cast<double>(factors);
    state.counters["refactors"] = static_cast<double>(refactors);
}

// One hour of 10 s steps at J = 50 and 200; two minutes at J = 1,000 (the dense path's cubic
// solve), dense then sparse. Run the sparse ones first (--benchmark_filter) for a fair peak
// memory: the counter is the process's.
BENCHMARK(BM_SewerStep)
    ->ArgNames({"J", "steps", "sparse"})
    ->Args({50, 360, 0})
    ->Args({50, 360, 1})
    ->Args({200, 360, 0})
    ->Args({200, 360, 1})
    ->Args({1000, 12, 0})
    ->Args({1000, 12, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Assembly and solve of the heads alone, after one sub-step of 10 s has set the superlinks'
// end relations.
void BM_SuperjunctionSolve(benchmark::State& state) {
    const int J = static_cast<int>(state.range(0));
    sewer_network net;
    superlink_solver s;
    if (!set_up(J, path_of(state, 1), net, s)) {
        state.SkipWithError("network");
        return;
    }
    for (int j = 2; j <= J; ++j)
        net.Q_junc[j] = 0.3 / J;
    if (sewer_test::substep(s, net, 10.0) != 0) {
        state.SkipWithError("solver");
        return;
    }
    for (int l = 1; l <= net.links; ++l)
        superlink_reduce(s, net, l, 10.0);
    for (auto _ : state) {
        superlink_assemble(s, net, 10.0);
        if (superlink_solve_heads(s, net) != 0) {
            state.SkipWithError("solve");
            return;
        }
    }
}

BENCHMARK(BM_SuperjunctionSolve)
    ->ArgNames({"J", "sparse"})
    ->ArgsProduct({{2, 5, 8, 10, 12, 15, 20, 50, 200, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
