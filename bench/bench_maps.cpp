// Reading speed of the GRASS map and index-map readers against a plain parser of the same
// bytes. The maps (a real map of 2,000 x 2,000 and an index map of 4,000 x 4,000) are written
// to /tmp on the first run and removed at exit. Run on one core: taskset -c 0 ./bench_maps
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/grass_map.h"
#include "input/mapping_table.h"

namespace {

constexpr int kRealSide = 2000;
constexpr int kIndexSide = 4000;
constexpr int kMaxId = 250;

std::string header(int side) {
    return "north: 4000000.0\nsouth: 3990000.0\neast: 510000.0\nwest: 500000.0\nrows: " +
           std::to_string(side) + "\ncols: " + std::to_string(side) + "\n";
}

// Writes a map of `side` x `side` values made by `value(r, c)` once; returns its path.
template <class F> std::string make_map(const char* name, int side, F value) {
    // Each map always lands at this fixed path, so a second write of the same name replaces the
    // file, and Cleanup removes it by the same names.
    std::string path = std::string("/tmp/korve_bench_") + name + ".asc";
    FILE* fp = std::fopen(path.c_str(), "w");
    // Without the file none of the benchmarks has anything to read, so the program stops here.
    if (fp == nullptr) std::abort();
    std::string h = header(side);
    std::fwrite(h.data(), 1, h.size(), fp);
    std::string row;
    for (int r = 1; r <= side; ++r) {
        row.clear();
        // Values in a row are separated by single spaces and the row ends in a newline, with no
        // trailing space; plain_parse relies on exactly these two separators.
        for (int c = 1; c <= side; ++c) {
            row += value(r, c);
            row += (c < side) ? ' ' : '\n';
        }
        std::fwrite(row.data(), 1, row.size(), fp);
    }
    std::fclose(fp);
    return path;
}

const std::string& real_map() {
    // The function-local static writes the map on the first call only; every later call, from any
    // benchmark, gets back the same path without rewriting the file.
    static const std::string path = make_map("real", kRealSide, [](int r, int c) {
        char buf[32];
        // Four decimals per value; for example, cell (1, 1) gives 100.0 + 0.013 + 0.007, written
        // as 100.0200.
        std::snprintf(buf, sizeof buf, "%.4f", 100.0 + 0.013 * r + 0.007 * c);
        return std::string(buf);
    });
    return path;
}

const std::string& index_map() {
    static const std::string path = make_map("index", kIndexSide, [](int r, int c) {
        // Ids stay within 1 to kMaxId and change in blocks of 37 rows by 53 columns; for example,
        // cell (37, 53) gives 1 + (1 + 1) % 250 = 3.
        return std::to_string(1 + (r / 37 + c / 53) % kMaxId);
    });
    return path;
}

// An all-active mask [0..side+1][0..side+1] numbered row by row.
int** full_mask(int side) {
    int** m = nullptr;
    // Only rows and columns 1 to side are filled, with numbers 1 to side * side, so cell (2, 1)
    // gets side + 1.
    i2_alloc(&m, side + 1, side + 1, "bench mask");
    int k = 0;
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c)
            m[r][c] = ++k;
    return m;
}

void BM_ReadRealMap(benchmark::State& state) {
    const std::string& path = real_map();
    int** mask = full_mask(kRealSide);
    // One slot more than the cell count, so the 1-based cell numbers from the mask index it
    // directly.
    std::vector<double> values(static_cast<size_t>(kRealSide) * kRealSide + 1);
    double n, s, e, w;
    int rows, cols;
    for (auto _ : state) {
        gFILE file;
        // The file is opened and closed inside the timed loop, so each measured read includes
        // opening it.
        file.open(path.c_str(), "r");
        read_grass_map(file, "real", MAPREAD_CELL_VALUES, &n, &s, &e, &w, &rows, &cols, mask,
                       values.data(), nullptr, nullptr, kRealSide, kRealSide, 1);
        file.close();
        benchmark::DoNotOptimize(values.data());
    }
    // The error state is checked once, after all iterations, so a failed read still runs to the
    // end before the case is marked.
    if (errptr.stop) state.SkipWithError("map not read");
    i2_free(&mask);
}

void BM_ReadIndexMapCellIds(benchmark::State& state) {
    const std::string& path = index_map();
    int** mask = full_mask(kIndexSide);
    std::vector<int> ids(static_cast<size_t>(kIndexSide) * kIndexSide + 1);
    double n, s, e, w;
    int rows, cols;
    for (auto _ : state) {
        gFILE file;
        file.open(path.c_str(), "r");
        read_grass_map(file, "index", MAPREAD_CELL_IDS, &n, &s, &e, &w, &rows, &cols, mask, nullptr,
                       nullptr, ids.data(), kIndexSide, kIndexSide, 1);
        file.close();
        benchmark::DoNotOptimize(ids.data());
    }
    if (errptr.stop) state.SkipWithError("map not read");
    i2_free(&mask);
}

void BM_ReadMappingIndexMap(benchmark::State& state) {
    const std::string& path = index_map();
    int** mask = full_mask(kIndexSide);
    int** idx = nullptr;
    i2_alloc(&idx, kIndexSide, kIndexSide, "bench index");
    gFILE summary;
    double n, s, e, w;
    int rows, cols;
    for (auto _ : state) {
        gFILE file;
        file.open(path.c_str(), "r");
        read_index_map(file, path, &n, &s, &e, &w, &rows, &cols, mask, idx, kMaxId, kIndexSide,
                       kIndexSide, summary, 1);
        file.close();
        benchmark::DoNotOptimize(idx[1]);
    }
    if (errptr.stop) state.SkipWithError("map not read");
    i2_free(&idx);
    i2_free(&mask);
}

// The yardstick: the whole file read at once and its numbers converted by std::from_chars.
template <class T> void plain_parse(benchmark::State& state, const std::string& path, int side) {
    std::vector<T> out;
    // Reserving the full cell count keeps push_back from reallocating while timing.
    out.reserve(static_cast<size_t>(side) * side);
    std::string text;
    for (auto _ : state) {
        FILE* fp = std::fopen(path.c_str(), "rb");
        std::fseek(fp, 0, SEEK_END);
        // The text buffer is sized to the whole file, found by seeking to its end.
        text.resize(static_cast<size_t>(std::ftell(fp)));
        std::rewind(fp);
        if (std::fread(text.data(), 1, text.size(), fp) != text.size()) std::abort();
        std::fclose(fp);
        out.clear();
        const char* p = text.data();
        const char* end = p + text.size();
        // Skips the six header lines written by header(): north, south, east, west, rows and cols.
        for (int line = 0; line < 6; ++line)
            while (p < end && *p++ != '\n') {
            }
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\n'))
                ++p;
            if (p >= end) break;
            T v;
            auto r = std::from_chars(p, end, v);
            out.push_back(v);
            p = r.ptr;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PlainParseRealMap(benchmark::State& state) {
    plain_parse<double>(state, real_map(), kRealSide);
}
void BM_PlainParseIndexMap(benchmark::State& state) {
    plain_parse<int>(state, index_map(), kIndexSide);
}

struct Cleanup {
    // The global object's destructor runs at program exit, after every benchmark, removing both
    // files written to /tmp.
    ~Cleanup() {
        std::remove("/tmp/korve_bench_real.asc");
        std::remove("/tmp/korve_bench_index.asc");
    }
} cleanup;

} // namespace

// Each reader is registered next to the plain parse of the same map, so the two times can be
// compared directly.
BENCHMARK(BM_ReadRealMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParseRealMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIndexMapCellIds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMappingIndexMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParseIndexMap)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
