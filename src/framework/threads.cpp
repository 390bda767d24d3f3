#include "framework/threads.h"

#include <omp.h>

#include <unistd.h>

#include <cstdlib>

namespace {

// State of the run under way: the caller's thread count and whether the count was asked for.
int g_caller_threads = 0;
bool g_asked = false;

} // namespace

run_threads::run_threads() {
    g_caller_threads = omp_get_max_threads();
    g_asked = std::getenv("OMP_NUM_THREADS") != nullptr;
}

run_threads::~run_threads() {
    if (g_caller_threads > 0) omp_set_num_threads(g_caller_threads);
    g_caller_threads = 0;
    g_asked = false;
}

void threads_asked(int n) {
    omp_set_num_threads(n);
    g_asked = true;
}

void threads_for_grid(int cells) {
    if (g_asked || g_caller_threads <= 0) return;
    const int useful = std::max(1, cells / kCellsPerThread);
    omp_set_num_threads(std::min(g_caller_threads, useful));
}

void threads_short_spin(char** argv) {
    if (argv == nullptr || argv[0] == nullptr) return;
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        return;
    if (setenv("GOMP_SPINCOUNT", kSpinCount, 0) != 0) return;
    execv("/proc/self/exe", argv);
    // Not started again: this start goes on with the runtime's own spin.
}

namespace {
std::uint64_t pack_range(int first, int end) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(end)) << 32;
}
int range_first(std::uint64_t r) {
    return static_cast<int>(static_cast<std::uint32_t>(r));
}
int range_end(std::uint64_t r) {
    return static_cast<int>(static_cast<std::uint32_t>(r >> 32));
}
} // namespace

chunk_shares::chunk_shares(int count) : shares_(std::max(omp_get_max_threads(), 1)) {
    if (shares_ > kInline) heap_.reset(new slot[static_cast<size_t>(shares_)]);
    for (int t = 0; t < shares_; ++t) {
        const std::array<int, 2> s = share(count, t, shares_);
        slots()[t].range.store(pack_range(s[0], s[1]), std::memory_order_relaxed);
    }
}

int chunk_shares::take() {
    // The front of the own share, then the ends of the others' (a thread beyond the shares
    // only takes ends).
    const int me = omp_get_thread_num();
    const int own = me < shares_ ? me : -1;
    for (int k = 0; k < shares_; ++k) {
        const int t = own >= 0 ? (own + k) % shares_ : k;
        const bool front = t == own;
        std::atomic<std::uint64_t>& range = slots()[t].range;
        std::uint64_t r = range.load(std::memory_order_relaxed);
        for (;;) {
            const int first = range_first(r), end = range_end(r);
            if (first >= end) break;
            const std::uint64_t rest = front ? pack_range(first + 1, end) : pack_range(first, end - 1);
            if (range.compare_exchange_weak(r, rest, std::memory_order_relaxed))
                return front ? first : end - 1;
        }
    }
    return -1;
}
