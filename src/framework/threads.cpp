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
