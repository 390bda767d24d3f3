// Storm-sewer solver speed on dendritic networks: J superjunctions in a binary tree draining to
// a boundary outlet, a superlink of 10 circular pipes (0.6 m, 30 m, slope 0.003) under every
// junction but the outlet, 0.3 m3/s spread evenly over the junctions (the root pipes stay
// below their capacity). Network steps of 10 s with the
// solver's Courant sub-steps (the first step is the first call's single sub-step). Reports the
// time per step and per sub-step, the sub-steps per step and the peak resident memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/subsurface/sewer_text.h"

namespace {

std::string dendritic(int J) {
    std::string t = "SJUNC 1 100 0 1 11 0 0\n";
    // Junction j sits 0.1 m per tree level above its parent's bottom plus the pipes' fall.
    std::vector<double> bottom(J + 1, 0.0);
    for (int j = 2; j <= J; ++j) {
        bottom[j] = bottom[j / 2] + 10.0 * 30.0 * 0.003 + 0.1;
        t += "SJUNC " + std::to_string(j) + " " + std::to_string(bottom[j] + 5.0) + " " +
             std::to_string(bottom[j]) + " 1.5 0 0 0\n";
    }
    for (int j = 2; j <= J; ++j)
        t += sewer_test::superlink_text(j - 1, j, j / 2, 10, bottom[j], 0.6, 30.0, 0.003);
    return t;
}

void BM_SewerStep(benchmark::State& state) {
    const int J = static_cast<int>(state.range(0));
    const int steps = static_cast<int>(state.range(1));
    const double dt = 10.0;
    long substeps = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = dendritic(J);
        FILE* f = fmemopen(text.data(), text.size(), "r");
        sewer_network net;
        superlink_solver s;
        pipe_read_setup setup;
        setup.net_name = "dendritic";
        const int rc = read_superlink(f, nullptr, setup, net);
        std::fclose(f);
        if (rc != 0) state.SkipWithError("network");
        superlink_alloc(s, net);
        superlink_start(s, net);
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
}

// One hour of 10 s steps at J = 50 and 200; two minutes at J = 1,000 (its cubic solve).
BENCHMARK(BM_SewerStep)
    ->Args({50, 360})
    ->Args({200, 360})
    ->Args({1000, 12})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
