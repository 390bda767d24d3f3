// The arithmetic of one Levenberg-Marquardt iteration of the estimation toolbox on a large
// problem: 20,000 observations and 10 adjustable parameters. The normal matrix, the upgrade
// with its optimum length, the bounds step, and the covariance; the process's peak resident
// memory is reported with each.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "calibration/toolbox/bounds.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/sensitivity.h"
#include "calibration/toolbox/upgrade.h"

namespace {

constexpr int kObservations = 20000;
constexpr int kParams = 10;

// A fixed mt19937 seed of 7 gives the same one-based 20,000 x 10 Jacobian, the same weights and
// the same values on every run.
struct large_problem {
    PESTControlFile c;
    double** J = nullptr;
    std::vector<double> Q;
    std::vector<int> map;

    large_problem() {
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        c.NPAR = kParams;
        c.params.resize(kParams + 1);
        for (int k = 1; k <= kParams; ++k) {
            c.params[k].PARNME = "p" + std::to_string(k);
            c.params[k].PARTRANS = "none";
            c.params[k].PARVAL1 = d(gen);
            // Starting values are drawn from [-1, 1) while the bounds are ±0.5, so about half of
            // the parameters start at or beyond a bound.
            c.params[k].PARLBND = -0.5;
            c.params[k].PARUBND = 0.5;
        }
        c.NOBS = kObservations;
        c.observations.resize(kObservations + 1);
        J = dmatrix(1, kObservations, 1, kParams);
        Q.assign(kObservations + 1, 0.0);
        for (int i = 1; i <= kObservations; ++i) {
            PESTObservation& o = c.observations[i];
            o.OBSVAL = d(gen);
            o.simulated = d(gen);
            // Weights fall in [0.5, 1.5), and Q holds their squares; a weight of 1.2, for example,
            // gives 1.44.
            o.WEIGHT = 1.0 + d(gen) * 0.5;
            Q[i] = o.WEIGHT * o.WEIGHT;
            for (int k = 1; k <= kParams; ++k)
                J[i][k] = d(gen);
        }
        c.RLAMBDA1 = 0.01;
        c.PESTMODE = "estimation";
        // Counts the adjustable parameters before IndexMapping fills map, which is one-based with
        // kParams + 1 entries.
        NumAdjustableParams(&c);
        map.assign(kParams + 1, 0);
        IndexMapping(&c, map.data());
    }
    // Frees J with the same index ranges that dmatrix was given.
    ~large_problem() { free_dmatrix(J, 1, kObservations, 1, kParams); }
};

large_problem& problem() {
    // Built on the first call and shared by every benchmark in this file, so its construction
    // falls outside all timed loops.
    static large_problem p;
    return p;
}

// On Linux, ru_maxrss is in kilobytes. It is the whole process's peak, so a reading includes the
// benchmarks that ran earlier.
void report_memory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
}

void BM_NormalMatrix(benchmark::State& state) {
    large_problem& p = problem();
    double** A = dmatrix(1, kParams, 1, kParams);
    for (auto _ : state) {
        tb_normal_matrix(p.J, kObservations, kParams, p.Q.data(), A);
        benchmark::DoNotOptimize(A[1][1]);
    }
    free_dmatrix(A, 1, kParams, 1, kParams);
    report_memory(state);
}
BENCHMARK(BM_NormalMatrix)->Unit(benchmark::kMillisecond);

void BM_UpgradeWithOptimumLength(benchmark::State& state) {
    large_problem& p = problem();
    std::vector<double> u(kParams + 1);
    for (auto _ : state) {
        // u carries the upgrade from GMLParameterUpgrade1a2 into OptimalUpgradeLength.
        GMLParameterUpgrade1a2(p.J, nullptr, p.Q.data(), &p.c, u.data());
        OptimalUpgradeLength(p.J, nullptr, p.Q.data(), &p.c, u.data());
        benchmark::DoNotOptimize(u[1]);
    }
    report_memory(state);
}
BENCHMARK(BM_UpgradeWithOptimumLength)->Unit(benchmark::kMillisecond);

// The bounds step with freezing and re-solves: the values are restored after each call.
void BM_UpdateParameters(benchmark::State& state) {
    large_problem& p = problem();
    std::vector<double> u(kParams + 1), start(kParams + 1);
    for (int k = 1; k <= kParams; ++k)
        start[k] = p.c.params[k].PARVAL1;
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        // Values, bound flags and freezing are reset before each call, so every iteration begins
        // from the same state.
        for (int k = 1; k <= kParams; ++k) {
            PESTParameter& par = p.c.params[k];
            par.PARVAL1 = start[k];
            par.atUpperBound = par.PARVAL1 >= par.PARUBND;
            par.atLowerBound = par.PARVAL1 <= par.PARLBND;
            par.frozen = 0;
        }
        p.c.numFrozen = 0;
        GMLParameterUpgrade1a2(p.J, nullptr, p.Q.data(), &p.c, u.data());
        OptimalUpgradeLength(p.J, nullptr, p.Q.data(), &p.c, u.data());
        // stdout is pointed at /dev/null only for the duration of UpdateParameters2, which keeps
        // its printed output out of the report.
        std::FILE* out = stdout;
        stdout = sink;
        UpdateParameters2(p.J, nullptr, p.Q.data(), &p.c, u.data(), p.map.data(), nullptr);
        stdout = out;
        benchmark::DoNotOptimize(u[1]);
    }
    std::fclose(sink);
    // The shared problem is used by the later benchmarks, so the starting values are put back.
    for (int k = 1; k <= kParams; ++k)
        p.c.params[k].PARVAL1 = start[k];
    report_memory(state);
}
BENCHMARK(BM_UpdateParameters)->Unit(benchmark::kMillisecond);

void BM_Covariance(benchmark::State& state) {
    large_problem& p = problem();
    double** C = dmatrix(1, kParams, 1, kParams);
    double** R = dmatrix(1, kParams, 1, kParams);
    for (auto _ : state) {
        int status = 0;
        ParamCovMatrix(p.J, p.Q.data(), 123.0, C, &p.c, &status);
        ParamCorCoeffMatrix(C, R, &p.c);
        benchmark::DoNotOptimize(R[1][2]);
    }
    free_dmatrix(C, 1, kParams, 1, kParams);
    free_dmatrix(R, 1, kParams, 1, kParams);
    report_memory(state);
}
BENCHMARK(BM_Covariance)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
