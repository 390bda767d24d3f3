// Upslope accumulation (topographic index and upslope area) on a generated DEM of
// 1,000 x 1,000 cells draining north: the worst order for the pass sweep, which completes one
// row per pass. Reports the passes and the time of one accumulation.
#include <benchmark/benchmark.h>

#include <vector>

#include "soil/upslope.h"

namespace {

constexpr int kSide = 1000;
constexpr double kCell = 30.0;

struct dem {
    std::vector<double> elev;
    std::vector<int> cells;
    std::vector<int*> rows;
    dem() : elev(kSide * kSide + 1, 0.0), cells((kSide + 1) * (kSide + 1), 0), rows(kSide + 1) {
        int n = 0;
        for (int r = 0; r <= kSide; ++r)
            rows[r] = cells.data() + r * (kSide + 1);
        for (int r = 1; r <= kSide; ++r)
            for (int c = 1; c <= kSide; ++c) {
                rows[r][c] = ++n;
                // Rising southward with a small cross slope toward the middle column.
                elev[n] = 0.05 * r + 0.001 * (c > kSide / 2 ? c - kSide / 2 : kSide / 2 - c);
            }
    }
};

void BM_UpslopeNorthDrainingPlane(benchmark::State& state) {
    static const dem d;
    upslope_grids g;
    int passes = 0;
    for (auto _ : state) {
        passes = upslope_accumulate(d.elev.data(), d.rows.data(), kSide, kSide, kCell, false, g);
        benchmark::DoNotOptimize(g.A.data());
    }
    state.counters["passes"] = passes;
    state.counters["cells"] = kSide * kSide;
}
BENCHMARK(BM_UpslopeNorthDrainingPlane)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
