// Cost of the reservoir-model segment-flux tracking, which the hydrograph step runs at every
// base step while Q8_FLUXES is on, on a grid of 1,000 x 1,000 cells: 16 square segments over
// the southern half (the faces on their edges are a small share of the grid), and a chequered
// map whose every face lies on a segment's edge (the most a map can ask). The segment maps are
// written to /tmp on the first run and removed at exit. Run on one core:
// taskset -c 0 ./bench_q8
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "output/q8.h"

namespace {

constexpr int kSide = 1000;
constexpr int kCells = kSide * kSide;

std::vector<std::string> written;

// Writes a segment map of kSide x kSide made by `seg(r, c)` once; returns its path.
template <class F> std::string make_map(const char* name, F seg) {
    std::string path = std::string("/tmp/korve_bench_q8_") + name + ".asc";
    FILE* fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr) std::abort();
    std::fprintf(fp, "north: 10000\nsouth: 0\neast: 10000\nwest: 0\nrows: %d\ncols: %d\n", kSide,
                 kSide);
    std::string row;
    for (int r = 1; r <= kSide; ++r) {
        row.clear();
        for (int c = 1; c <= kSide; ++c) {
            row += std::to_string(seg(r, c));
            row += c < kSide ? ' ' : '\n';
        }
        std::fwrite(row.data(), 1, row.size(), fp);
    }
    std::fclose(fp);
    written.push_back(path);
    return path;
}

struct cleanup {
    ~cleanup() {
        for (const std::string& p : written)
            std::remove(p.c_str());
    }
} remove_maps;

int** full_mask() {
    int** m = nullptr;
    i2_alloc(&m, kSide + 1, kSide + 1, "bench mask");
    int k = 0;
    for (int r = 1; r <= kSide; ++r)
        for (int c = 1; c <= kSide; ++c)
            m[r][c] = ++k;
    return m;
}

void track(benchmark::State& state, const std::string& map) {
    int** mask = full_mask();
    q8_options opts;
    opts.q8_fluxes = 1;
    opts.q8_segment_map_file = map;
    opts.q8_segment_fluxes_file = "/tmp/korve_bench_q8_fluxes.out";
    written.push_back("/tmp/korve_bench_q8_fluxes.out");
    q8_data_struct data;
    if (q8FluxInit(&data, &opts, mask, kSide, kSide, kCells, 1, 0, nullptr) != 0) std::abort();
    std::vector<double> qx(kCells + 1), qy(kCells + 1);
    for (int i = 1; i <= kCells; ++i) {
        qx[static_cast<size_t>(i)] = 1e-3 * (i % 17) - 0.008;
        qy[static_cast<size_t>(i)] = 1e-3 * (i % 13) - 0.006;
    }
    for (auto _ : state) {
        q8TrackFlux(&data, qx.data(), qy.data(), 0, nullptr);
        benchmark::DoNotOptimize(data.qin[1]);
    }
    const double faces = static_cast<double>(data.x_faces.size() + data.y_faces.size());
    state.counters["edge_faces"] = faces;
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCells,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    i2_free(&mask);
}

void BM_TrackSixteenSegments(benchmark::State& state) {
    static const std::string map = make_map("blocks", [](int r, int c) {
        return r <= kSide / 2 ? 0 : 1 + ((r - 1 - kSide / 2) / 250) * 4 + (c - 1) / 250;
    });
    track(state, map);
}
BENCHMARK(BM_TrackSixteenSegments)->Unit(benchmark::kMicrosecond);

void BM_TrackChequeredMap(benchmark::State& state) {
    static const std::string map = make_map("chequer", [](int r, int c) { return (r + c) % 2; });
    track(state, map);
}
BENCHMARK(BM_TrackChequeredMap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
