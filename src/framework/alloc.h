// Allocators of the fixed-size 1-based arrays: vectors, matrices and 3-D arrays with n+1
// entries per dimension, zero-filled, each matrix or 3-D array one contiguous value block
// reached through row-pointer tables. Used by the start-up readers and record set-ups.
// A zero dimension is refused with two lines and a null array (the run goes on). A request the
// heap cannot satisfy, or a negative size, ends the process at once (alloc_detail::refused):
// the arrays a step was about to use are never left null behind it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

struct ts_struct;
struct pump_struct;

namespace alloc_detail {
// Prints "Error: Attempting to allocate array of size 0" (a line of its own).
void print_refused();
// Ends the process after one line naming the array (`name`, or none) and the bytes asked
// for: on the screen and in the run's summary file, flushed, with exit status 1. Called from
// any thread; a second refusal at the same time waits for the first to end the process.
[[noreturn]] void refused(const char* name, long double bytes);
// The same for a negative size, which no array can have.
[[noreturn]] void refused_negative(const char* name, long long size);
// The same where the request is not known: one line saying memory ran out.
[[noreturn]] void memory_ran_out();
// Element count of a block of dims[0] x ... x dims[count-1] elements of `elem_size` bytes;
// 0 when the block does not fit the address space.
std::size_t block_count(const long long* dims, int count, std::size_t elem_size);
// The bytes of such a block, however large.
long double block_bytes(const long long* dims, int count, std::size_t elem_size);
// A block of `count` elements that cannot be indexed: ends the process as `refused` does.
[[noreturn]] void refused_count(const char* name, const long long* dims, int count,
                                std::size_t elem_size);

// Zeroes `bytes` bytes at p, on the thread team for a large block: the first touch of a
// fresh block's pages costs more than the zeroing itself, and the threads share it.
void zero_bytes(void* p, std::size_t bytes);

// A value-initialised block of `count` elements (null for none); a block the heap cannot
// satisfy ends the process, naming `name`.
template <typename T> T* new_block(std::size_t count, const char* name = nullptr) {
    if (count == 0) return nullptr;
    try {
        if constexpr (std::is_trivially_default_constructible_v<T> &&
                      std::is_trivially_destructible_v<T>) {
            // All bits zero is the value-initialised state of these types.
            T* p = new T[count];
            zero_bytes(p, count * sizeof(T));
            return p;
        } else {
            return new T[count]();
        }
    } catch (const std::bad_alloc&) {
        refused(name, static_cast<long double>(count) * sizeof(T));
    }
}
} // namespace alloc_detail

// Program start: a std::bad_alloc that nothing catches (a container growing, on any thread)
// ends the process with one line saying memory ran out, exit status 1, instead of an abort.
void alloc_end_on_bad_alloc();

// Vector of n+1 elements (0..n); n = -1 is refused (message, null). `name` is the array's
// name for the line that ends the process when the heap refuses it.
template <typename T> T* T_alloc(int n, const char* name = nullptr) {
    if (n == -1) {
        alloc_detail::print_refused();
        return nullptr;
    }
    if (n < -1) alloc_detail::refused_negative(name, n);
    const long long dims[1] = {static_cast<long long>(n) + 1};
    const std::size_t count = alloc_detail::block_count(dims, 1, sizeof(T));
    if (count == 0) alloc_detail::refused_count(name, dims, 1, sizeof(T));
    return alloc_detail::new_block<T>(count, name);
}

// Sets elements 0..n of a vector to v.
template <typename T> void T_init(T* p, int n, T v) {
    if (p == nullptr) return;
    for (int i = 0; i <= n; ++i)
        p[i] = v;
}

// Matrix [0..n][0..m]: a table of n+1 row pointers into one block of (n+1)(m+1) values.
// A zero dimension is refused (message, null). `flag` is unused; `name` as for T_alloc.
template <typename T> T** T_two_alloc(int n, int m, bool flag, const char* name = nullptr) {
    (void)flag;
    if (n < 0 || m < 0) alloc_detail::refused_negative(name, n < 0 ? n : m);
    if (n == 0 || m == 0) {
        alloc_detail::print_refused();
        return nullptr;
    }
    const long long rows[1] = {static_cast<long long>(n) + 1};
    const long long all[2] = {static_cast<long long>(n) + 1, static_cast<long long>(m) + 1};
    // Sizes are checked before anything is allocated, so a hopeless request costs nothing.
    const std::size_t table_count = alloc_detail::block_count(rows, 1, sizeof(T*));
    const std::size_t value_count = alloc_detail::block_count(all, 2, sizeof(T));
    if (table_count == 0 || value_count == 0) alloc_detail::refused_count(name, all, 2, sizeof(T));
    T** p = alloc_detail::new_block<T*>(table_count, name);
    T* block = alloc_detail::new_block<T>(value_count, name);
    const std::size_t stride = static_cast<std::size_t>(m) + 1;
    for (int i = 0; i <= n; ++i)
        p[i] = block + static_cast<std::size_t>(i) * stride;
    return p;
}

// Sets [0..n][0..m] of a matrix to v.
template <typename T> void T_two_init(T** p, int n, int m, T v) {
    if (p == nullptr) return;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            p[i][j] = v;
}

// 3-D array [0..n][0..m][0..k]: n+1 pointers into (n+1)(m+1) row pointers into one block of
// (n+1)(m+1)(k+1) values in index order. Zero dimensions refused; `name` as for T_alloc.
template <typename T> T*** T_three_alloc(int n, int m, int k, const char* name = nullptr) {
    if (n < 0 || m < 0 || k < 0) alloc_detail::refused_negative(name, std::min(n, std::min(m, k)));
    if (n == 0 || m == 0 || k == 0) {
        alloc_detail::print_refused();
        return nullptr;
    }
    const long long d1[1] = {static_cast<long long>(n) + 1};
    const long long d2[2] = {static_cast<long long>(n) + 1, static_cast<long long>(m) + 1};
    const long long d3[3] = {static_cast<long long>(n) + 1, static_cast<long long>(m) + 1,
                             static_cast<long long>(k) + 1};
    const std::size_t table_count = alloc_detail::block_count(d1, 1, sizeof(T**));
    const std::size_t row_count = alloc_detail::block_count(d2, 2, sizeof(T*));
    const std::size_t value_count = alloc_detail::block_count(d3, 3, sizeof(T));
    if (table_count == 0 || row_count == 0 || value_count == 0)
        alloc_detail::refused_count(name, d3, 3, sizeof(T));
    T*** p = alloc_detail::new_block<T**>(table_count, name);
    T** row_ptrs = alloc_detail::new_block<T*>(row_count, name);
    T* block = alloc_detail::new_block<T>(value_count, name);
    const std::size_t m1 = static_cast<std::size_t>(m) + 1;
    const std::size_t k1 = static_cast<std::size_t>(k) + 1;
    for (std::size_t i = 0; i <= static_cast<std::size_t>(n); ++i) {
        p[i] = row_ptrs + i * m1;
        for (std::size_t j = 0; j < m1; ++j)
            p[i][j] = block + (i * m1 + j) * k1;
    }
    return p;
}

// Sets [0..n][0..m][0..k] of a 3-D array to v.
template <typename T> void T_three_init(T*** p, int n, int m, int k, T v) {
    if (p == nullptr) return;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            for (int l = 0; l <= k; ++l)
                p[i][j][l] = v;
}

// Releases a vector and clears the caller's pointer.
template <typename T> void T_1_free(T** p) {
    if (p == nullptr || *p == nullptr) return;
    delete[] * p;
    *p = nullptr;
}

// Releases a matrix (value block through row 0, then the row table); clears the pointer.
template <typename T> void T_2_free(T*** p) {
    if (p == nullptr || *p == nullptr) return;
    delete[](*p)[0];
    delete[] * p;
    *p = nullptr;
}

// Releases a 3-D array (values, row pointers, table); clears the pointer.
template <typename T> void T_3_free(T**** p) {
    if (p == nullptr || *p == nullptr) return;
    delete[](*p)[0][0];
    delete[](*p)[0];
    delete[] * p;
    *p = nullptr;
}

// Pointer matrix: table of n+1 rows (entry 0 null), rows 1..n of m+1 elements each, elements
// 1..m set to v (element 0 value-initialised). Release with free_2d. Negative sizes and
// heap refusals end the process as for T_alloc (`name` names the array).
template <typename T> T** malloc_2d(int n, int m, T v, const char* name = nullptr) {
    if (n < 0 || m < 0) alloc_detail::refused_negative(name, n < 0 ? n : m);
    const long long rows[1] = {static_cast<long long>(n) + 1};
    const long long cols[1] = {static_cast<long long>(m) + 1};
    const std::size_t table_count = alloc_detail::block_count(rows, 1, sizeof(T*));
    const std::size_t row_size = alloc_detail::block_count(cols, 1, sizeof(T));
    if (table_count == 0) alloc_detail::refused_count(name, rows, 1, sizeof(T*));
    if (row_size == 0) alloc_detail::refused_count(name, cols, 1, sizeof(T));
    T** p = alloc_detail::new_block<T*>(table_count, name);
    for (int i = 1; i <= n; ++i) {
        p[i] = alloc_detail::new_block<T>(row_size, name);
        for (int j = 1; j <= m; ++j)
            p[i][j] = v;
    }
    return p;
}

// Releases rows 1..n of a malloc_2d matrix and its table; the caller's pointer is not cleared.
template <typename T> void free_2d(T** p, int n) {
    if (p == nullptr) return;
    for (int i = 1; i <= n; ++i)
        delete[] p[i];
    delete[] p;
}

// Named allocators: zero-filled; a refused size prints the failure line with `name` and
// leaves a null pointer. Vectors of n = 0 are null without a message.
void d_alloc(double** p, int n, const char* name);
void l_alloc(int** p, int n, const char* name);
void d2_alloc(int n, int m, double*** p, const char* name);
void c2_alloc(int n, int m, char*** p, const char* name);
void i2_alloc(int*** p, int n, int m, const char* name);
void l2_alloc(int n, int m, int*** p, const char* name);
void i3_alloc(int n, int m, int k, int**** p, const char* name);
void d3_alloc(int n, int m, int k, double**** p, const char* name);
// Series-pointer matrix of rows 0..n+1 and columns 0..m, all null.
void ts2DMalloc(ts_struct**** p, int n, int m, const char* name);
// Pump-pointer matrix of rows 0..n and columns 0..m, all null.
void pm2DMalloc(pump_struct**** p, int n, int m, const char* name);
// Replaces *p by a fresh vector of at least n elements (0..n); old contents are not kept.
void g_realloc(int n, double** p, const char* name);

// Releases an array made by the matching allocator and clears the pointer; null is a no-op.
void d_free(double** p);
void f_free(double** p);
void i_free(int** p);
void l_free(int** p);
void d2_free(double*** p);
void i2_free(int*** p);
void l2_free(int*** p);
void d3_free(double**** p);
void i3_free(int**** p);
// Releases a series or pump pointer matrix (not the series or pumps); the count is unused.
void ts_2_free(int n, ts_struct**** p);
void pm_2_free(int n, pump_struct**** p);
