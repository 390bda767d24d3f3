// Thread use of the per-cell and per-node loops.
//
// A parallel loop pays for the start and the join of the thread team: a few microseconds on a
// quiet machine, and far more on a crowded one, where the team's threads wait for cores that
// other programs hold. Below these sizes a loop runs on the calling thread. The figures come
// from timing the loops of a run on one and on eight threads (see the README's Speed section).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

// Loops of a few operations per element: copies, sums, scans, clamps.
constexpr int kParallelLight = 32768;
// Loops of tens of operations or more per element: face discharges, infiltration, the
// columns of a soil model.
constexpr int kParallelHeavy = 2048;

// Elements per block of the loops that sum: the blocks, not the threads, fix the order of the
// additions, so totals come out the same with any thread count.
constexpr int kSumBlock = 1024;

// Runs body(lo, hi, sums) over the elements 1..n in blocks of kSumBlock, on the thread team
// when `parallel`; body adds its block's W sums into `sums` (zeroed). Returns the block sums
// added in block order; `work` holds them meanwhile.
template <int W, class Body>
std::array<double, W> blocked_sums(int n, bool parallel, Body body, std::vector<double>& work) {
    const int blocks = n > 0 ? (n + kSumBlock - 1) / kSumBlock : 0;
    work.assign(static_cast<size_t>(blocks) * W, 0.0);
    double* part = work.data();
#pragma omp parallel for schedule(static) if (parallel)
    for (int b = 0; b < blocks; ++b) {
        const int lo = 1 + b * kSumBlock;
        const int hi = std::min(n, lo + kSumBlock - 1);
        std::array<double, W> s{};
        body(lo, hi, s);
        std::copy(s.begin(), s.end(), part + static_cast<size_t>(b) * W);
    }
    std::array<double, W> total{};
    for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < W; ++k)
            total[k] += part[static_cast<size_t>(b) * W + k];
    return total;
}
