// Thread use of the per-cell and per-node loops.
//
// A parallel loop pays for the start and the join of the thread team: a few microseconds on a
// quiet machine, and far more on a crowded one, where the team's threads wait for cores that
// other programs hold. Below these sizes a loop runs on the calling thread. The figures come
// from timing the loops of a run on one and on eight threads (see the README's Speed section).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The sizes of the loops, fixed for a run: the figures below, unless a test of the thread
// count lowers them (threads_set_loop_sizes) so that the loops of a small project open a team.
struct loop_sizes {
    // Loops of a few operations per element: copies, sums, scans, clamps. Timed here: a copy
    // of 16,384 values takes 10 us on one thread and 7 us on eight, 8,192 values 5 us on either.
    int light = 16384;
    // Loops of tens of operations or more per element: face discharges, infiltration, the
    // columns of a soil model. Timed here: a root and a power per element pay for eight
    // threads from about 500 elements; the margin is for a machine that other programs share.
    int heavy = 2048;
    // Loops whose every element is a whole computation of its own: a lake's level, a link.
    int items = 16;
    // Elements per block of the loops that sum (blocked_sums).
    int sum_block = 1024;
    // Elements a free thread takes at a time in the loops whose elements differ widely in
    // cost (balanced_sums): Richards columns cost tens of microseconds each, so handing out
    // 16 at a time keeps the hand-outs far below the work and leaves hundreds of tasks for
    // the threads to even out between them.
    int task = 16;
};
namespace threads_detail {
inline loop_sizes sizes;
} // namespace threads_detail
// Test setting: the loop sizes from now on (loop_sizes{} gives back the figures above).
inline void threads_set_loop_sizes(const loop_sizes& s) {
    threads_detail::sizes = s;
}

// The loops read the sizes through these names.
inline const int& kParallelLight = threads_detail::sizes.light;
inline const int& kParallelHeavy = threads_detail::sizes.heavy;
inline const int& kParallelItems = threads_detail::sizes.items;
inline const int& kBalancedTask = threads_detail::sizes.task;

// Spin count of a waiting thread before it sleeps, given to the OpenMP runtime. A thread that
// has reached the end of a parallel loop spins for its team's next loop; the runtime's default
// spin lasts so long that, with several programs sharing the cores, the spinning threads keep
// the working ones from the processor: two 250,000-cell runs at once took 33 times as long as
// one alone. With this count they take about 3 times as long, and a run alone loses nothing
// measurable.
constexpr const char* kSpinCount = "5000";

// Program start: when neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT is set, starts the program
// again (argv as given) with GOMP_SPINCOUNT = kSpinCount, since the runtime reads its settings
// once, before main. Returns, with nothing changed, when a setting is present or the new start
// fails.
void threads_short_spin(char** argv);

// Cells each thread of a run's team should have at least: a grid of fewer cells than this
// per thread gets fewer threads (a small grid one), unless the thread count was asked for.
constexpr int kCellsPerThread = 16384;

// Thread count of one run. A run keeps the count its caller set, unless OMP_NUM_THREADS or
// the project's NUM_THREADS card asks for one: then it takes that. Otherwise, once the grid
// is read, it uses no more threads than the grid can keep busy. The caller's count comes back
// when the run ends, so one run's choice never carries into the next of a batch.
class run_threads {
  public:
    run_threads();
    ~run_threads();
    run_threads(const run_threads&) = delete;
    run_threads& operator=(const run_threads&) = delete;
};
// The NUM_THREADS card of the running project asked for n threads.
void threads_asked(int n);
// The grid of the running project has `cells` cells: sets the team size (see run_threads).
void threads_for_grid(int cells);

// Hands out the chunks 0..count-1 of a loop to the threads of a team. Each thread first works
// through its own share, the run of chunks a static schedule would give it, in order; then it
// takes the last chunks of the other threads' shares while any are left. From one loop to the
// next a thread then meets its own share's cells, still in its core's caches (the per-cell
// loops with a static schedule cover the same cells on the same thread), while a thread that
// a busy core holds back is still helped, as a dynamic schedule would help it. Results must
// not depend on which thread takes a chunk.
//
// Made outside the team, which may have up to omp_get_max_threads() threads; inside it, each
// thread calls take() until it gives -1. Every chunk is taken once, whatever the team's size.
class chunk_shares {
  public:
    explicit chunk_shares(int count);
    chunk_shares(const chunk_shares&) = delete;
    chunk_shares& operator=(const chunk_shares&) = delete;
    // The share of `thread` of `threads`: first, end (exclusive).
    static std::array<int, 2> share(int count, int thread, int threads) {
        const int q = count / threads, r = count % threads;
        const int first = thread * q + std::min(thread, r);
        return {first, first + q + (thread < r ? 1 : 0)};
    }
    // The next chunk for the calling thread, or -1 when every chunk is taken.
    int take();

  private:
    // A share still to do, first | end << 32, on a cache line of its own.
    struct alignas(64) slot {
        std::atomic<std::uint64_t> range{0};
    };
    // The shares of teams of up to kInline threads live here, so that a loop allocates
    // nothing; a larger team's on the heap.
    static constexpr int kInline = 16;
    slot* slots() { return heap_ ? heap_.get() : inline_; }
    int shares_;
    slot inline_[kInline];
    std::unique_ptr<slot[]> heap_;
};

// Runs f(i) for i = 1..n, split statically over the thread team when `parallel`, otherwise as
// a plain loop. The runtime opens and closes even a team of one thread with system calls (an
// `if` clause on the pragma keeps them), and a loop that a small grid runs on every sub-step
// would pay them hundreds of thousands of times in a run.
template <class F> void team_for(int n, bool parallel, F&& f) {
    if (parallel) {
#pragma omp parallel for schedule(static)
        for (int i = 1; i <= n; ++i)
            f(i);
    } else {
        for (int i = 1; i <= n; ++i)
            f(i);
    }
}

// Elements per block of the loops that sum: the blocks, not the threads, fix the order of the
// additions, so totals come out the same with any thread count.
inline const int& kSumBlock = threads_detail::sizes.sum_block;

// Runs body(lo, hi, sums) over the elements 1..n in blocks of kSumBlock, on the thread team
// when `parallel`; body adds its block's W sums into `sums` (zeroed). Returns the block sums
// added in block order. The per-block sums are kept in a buffer of the calling thread that
// grows once and is reused by every later call, so a time step allocates nothing.
template <int W, class Body> std::array<double, W> blocked_sums(int n, bool parallel, Body body) {
    static thread_local std::vector<double> work;
    const int blocks = n > 0 ? (n + kSumBlock - 1) / kSumBlock : 0;
    work.assign(static_cast<size_t>(blocks) * W, 0.0);
    double* part = work.data();
    auto run = [&](int b) {
        const int lo = 1 + b * kSumBlock;
        const int hi = std::min(n, lo + kSumBlock - 1);
        std::array<double, W> s{};
        body(lo, hi, s);
        std::copy(s.begin(), s.end(), part + static_cast<size_t>(b) * W);
    };
    if (parallel) {
        // The blocks go by shares (chunk_shares): a slow core does less of them.
        chunk_shares shares(blocks);
#pragma omp parallel
        for (int b = shares.take(); b >= 0; b = shares.take())
            run(b);
    } else {
        for (int b = 0; b < blocks; ++b)
            run(b);
    }
    std::array<double, W> total{};
    for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < W; ++k)
            total[k] += part[static_cast<size_t>(b) * W + k];
    return total;
}

// Runs body(i, sums) for i = 1..n, on the thread team when `parallel`, the elements handed out
// kBalancedTask at a time to whichever thread is free: for loops whose elements differ widely
// in cost, where blocked_sums' blocks of kSumBlock elements are too coarse: the threads wait
// while one finishes a costly block. body adds element i's W sums into `sums` (zeroed for each
// element). Each element's sums are kept, and added as blocked_sums adds them: in element
// order within blocks of kSumBlock, then in block order, so the totals are the same with any
// thread count and any schedule, and the same as blocked_sums gives for the same work. The
// kept sums live in a buffer of the calling thread that grows once.
template <int W, class Body> std::array<double, W> balanced_sums(int n, bool parallel, Body body) {
    static thread_local std::vector<double> each;
    each.assign(static_cast<size_t>(std::max(n, 0)) * W, 0.0);
    double* e = each.data();
    const int tasks = n > 0 ? (n + kBalancedTask - 1) / kBalancedTask : 0;
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
    for (int t = 0; t < tasks; ++t) {
        const int lo = 1 + t * kBalancedTask;
        const int hi = std::min(n, lo + kBalancedTask - 1);
        for (int i = lo; i <= hi; ++i) {
            std::array<double, W> s{};
            body(i, s);
            std::copy(s.begin(), s.end(), e + static_cast<size_t>(i - 1) * W);
        }
    }
    std::array<double, W> total{};
    for (int lo = 1; lo <= n; lo += kSumBlock) {
        const int hi = std::min(n, lo + kSumBlock - 1);
        std::array<double, W> block{};
        for (int i = lo; i <= hi; ++i)
            for (int k = 0; k < W; ++k)
                block[k] += e[static_cast<size_t>(i - 1) * W + k];
        for (int k = 0; k < W; ++k)
            total[k] += block[k];
    }
    return total;
}
