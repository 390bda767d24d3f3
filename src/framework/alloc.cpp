#include "framework/alloc.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include <exception>
#include <mutex>
#include <string>

#include "framework/errors.h"
#include "framework/framework_messages.h"

namespace alloc_detail {

namespace {
// Asks the kernel for 2 MB pages over a large block before its first touch. A page fault
// is the dear part of a fresh block (on a virtual machine many microseconds per 4 kB page),
// and a per-cell array of a large grid is touched whole anyway. The range is widened to
// whole 2 MB pages, so that consecutive blocks, which the heap maps side by side, share their
// edge pages; parts of it outside any mapping are passed over by the kernel. Only the page
// size changes, never the contents; where the kernel refuses, the block keeps small pages.
void advise_large_pages(char* base, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large_page = std::uintptr_t{1} << 21;
    if (bytes < 2 * large_page) return;
    const auto from = reinterpret_cast<std::uintptr_t>(base) & ~(large_page - 1);
    const auto to =
        (reinterpret_cast<std::uintptr_t>(base) + bytes + large_page - 1) & ~(large_page - 1);
    (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)base;
    (void)bytes;
#endif
}
} // namespace

void zero_bytes(void* p, std::size_t bytes) {
    constexpr std::size_t chunk = std::size_t{1} << 18; // 256 kB
    const long long chunks = static_cast<long long>((bytes + chunk - 1) / chunk);
    char* base = static_cast<char*>(p);
    advise_large_pages(base, bytes);
    // Below 16 chunks (4 MB) a team costs more than it saves.
#pragma omp parallel for schedule(static) if (chunks >= 16)
    for (long long c = 0; c < chunks; ++c) {
        const std::size_t at = static_cast<std::size_t>(c) * chunk;
        std::memset(base + at, 0, std::min(chunk, bytes - at));
    }
}

void print_refused() {
    std::fputs(framework_msg::kAllocSizeZero, stdout);
}

namespace {
// Writes `text` to the screen and the run's summary file and ends the process. The process
// ends here rather than through the error record: the step that asked goes on to use its
// array before the driver looks at the record, and other threads may be in the same step.
// _Exit skips the destructors that other threads may still be using; every stream is flushed
// first, so the line reaches a redirected screen too.
[[noreturn]] void end_process(const char* text) {
    static std::mutex first;
    first.lock(); // never given back: a second thread waits here for the end
    std::fputs(text, stdout);
    if (FILE* summary = summary_stream()) std::fputs(text, summary);
    std::fflush(nullptr);
    std::_Exit(1);
}

std::string bytes_text(long double bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", bytes);
    return text;
}
} // namespace

void refused(const char* name, long double bytes) {
    const std::string n = bytes_text(bytes);
    char text[512];
    if (name != nullptr && name[0] != '\0')
        std::snprintf(text, sizeof text, framework_msg::kAllocRefused, name, n.c_str());
    else
        std::snprintf(text, sizeof text, framework_msg::kMemoryRefused, n.c_str());
    end_process(text);
}

void refused_negative(const char* name, long long size) {
    char text[512];
    std::snprintf(text, sizeof text, framework_msg::kAllocNegative,
                  name != nullptr && name[0] != '\0' ? name : "(unnamed)", size);
    end_process(text);
}

long double block_bytes(const long long* dims, int count, std::size_t elem_size) {
    long double bytes = static_cast<long double>(elem_size);
    for (int i = 0; i < count; ++i)
        bytes *= static_cast<long double>(dims[i]);
    return bytes;
}

void refused_count(const char* name, const long long* dims, int count, std::size_t elem_size) {
    refused(name, block_bytes(dims, count, elem_size));
}

void memory_ran_out() {
    end_process(framework_msg::kMemoryRanOut);
}

namespace {
std::terminate_handler g_before = nullptr;

// An exception that nothing caught; std::bad_alloc (from a container, on any thread: one
// escaping a parallel loop ends here too) ends the process as a named refusal does.
[[noreturn]] void on_terminate() {
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            memory_ran_out();
        } catch (...) {
        }
    }
    if (g_before != nullptr) g_before();
    std::abort();
}
} // namespace

std::size_t block_count(const long long* dims, int count, std::size_t elem_size) {
    // Blocks beyond PTRDIFF_MAX bytes cannot be indexed safely; treat them as unsatisfiable.
    const std::size_t limit = static_cast<std::size_t>(PTRDIFF_MAX) / elem_size;
    std::size_t total = 1;
    for (int i = 0; i < count; ++i) {
        if (dims[i] <= 0) return 0;
        const auto d = static_cast<unsigned long long>(dims[i]);
        if (d > limit || total > limit / d) return 0;
        total *= d;
    }
    return total;
}

} // namespace alloc_detail

void alloc_end_on_bad_alloc() {
    const std::terminate_handler before = std::set_terminate(alloc_detail::on_terminate);
    if (before != alloc_detail::on_terminate) alloc_detail::g_before = before;
}

// The named families report a refused size (null result) with the array's name; the heap's
// refusals end the process in the templates, named too.
template <typename T> static void vector_alloc(T** p, int n, const char* name) {
    *p = nullptr;
    if (n == 0) return;
    // The block comes value-initialised: no second pass over it.
    *p = T_alloc<T>(n, name);
    if (*p == nullptr) PrintErr(name, 0, 0);
}

template <typename T> static void matrix_alloc(int n, int m, T*** p, const char* name) {
    *p = T_two_alloc<T>(n, m, false, name);
    if (*p == nullptr) PrintErr(name, 0, 0);
}

template <typename T> static void cube_alloc(int n, int m, int k, T**** p, const char* name) {
    *p = T_three_alloc<T>(n, m, k, name);
    if (*p == nullptr) PrintErr(name, 0, 0);
}

void d_alloc(double** p, int n, const char* name) {
    vector_alloc(p, n, name);
}
void l_alloc(int** p, int n, const char* name) {
    vector_alloc(p, n, name);
}
void d2_alloc(int n, int m, double*** p, const char* name) {
    matrix_alloc(n, m, p, name);
}
void c2_alloc(int n, int m, char*** p, const char* name) {
    matrix_alloc(n, m, p, name);
}
void i2_alloc(int*** p, int n, int m, const char* name) {
    matrix_alloc(n, m, p, name);
}
void l2_alloc(int n, int m, int*** p, const char* name) {
    matrix_alloc(n, m, p, name);
}
void i3_alloc(int n, int m, int k, int**** p, const char* name) {
    cube_alloc(n, m, k, p, name);
}
void d3_alloc(int n, int m, int k, double**** p, const char* name) {
    cube_alloc(n, m, k, p, name);
}

// Pointer matrices of `extra_rows` more rows than asked for. A zero size is reported up
// front and the allocation is still attempted (a zero row count then still yields rows).
template <typename T>
static void pointer_matrix_alloc(T*** p, int n, int m, int extra_rows, const char* name) {
    *p = nullptr;
    if (n < 0 || m < 0) alloc_detail::refused_negative(name, n < 0 ? n : m);
    if (n > INT_MAX - extra_rows) {
        const long long dims[2] = {static_cast<long long>(n) + extra_rows + 1,
                                   static_cast<long long>(m) + 1};
        alloc_detail::refused_count(name, dims, 2, sizeof(T));
    }
    if (n == 0 || m == 0) {
        alloc_detail::print_refused();
        PrintErr(name, 0, 0);
    }
    *p = T_two_alloc<T>(n + extra_rows, m, false, name);
    if (*p != nullptr) T_two_init<T>(*p, n + extra_rows, m, nullptr);
}

void ts2DMalloc(ts_struct**** p, int n, int m, const char* name) {
    pointer_matrix_alloc(p, n, m, 1, name);
}

void pm2DMalloc(pump_struct**** p, int n, int m, const char* name) {
    pointer_matrix_alloc(p, n, m, 0, name);
}

void g_realloc(int n, double** p, const char* name) {
    // Callers size this either with index 0 counted or not; n+1 elements serve both.
    d_free(p);
    *p = T_alloc<double>(n, name);
    if (*p == nullptr) PrintErr(name, 0, 0);
}

void d_free(double** p) {
    T_1_free(p);
}
void f_free(double** p) {
    T_1_free(p);
}
void i_free(int** p) {
    T_1_free(p);
}
void l_free(int** p) {
    T_1_free(p);
}
void d2_free(double*** p) {
    T_2_free(p);
}
void i2_free(int*** p) {
    T_2_free(p);
}
void l2_free(int*** p) {
    T_2_free(p);
}
void d3_free(double**** p) {
    T_3_free(p);
}
void i3_free(int**** p) {
    T_3_free(p);
}
void ts_2_free(int, ts_struct**** p) {
    T_2_free(p);
}
void pm_2_free(int, pump_struct**** p) {
    T_2_free(p);
}
