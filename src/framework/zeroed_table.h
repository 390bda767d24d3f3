// Fixed tables of plain records held in lazily zeroed storage.
// The run-state record holds two tables of 100,000 records (soil layers, rain-period
// dates, 57 MB and 2.4 MB) of which a run touches a handful. An anonymous mapping gives
// pages that the kernel zero-fills on first touch, so a table costs two system calls
// however large it is; calloc would touch (and, for memory it recycles, clear) it.
#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>
#include <type_traits>

template <class T, std::size_t N> class zeroed_table {
    // Zero-filled pages are valid objects only for records that need no constructor or
    // destructor and whose all-zero bytes mean zero values.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "zeroed_table holds plain records only");
    static constexpr std::size_t bytes = N * sizeof(T);

  public:
    zeroed_table() {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc(); // ends the process, as for new
        rows = static_cast<T*>(p);
    }
    ~zeroed_table() { munmap(rows, bytes); }
    zeroed_table(const zeroed_table&) = delete;
    zeroed_table& operator=(const zeroed_table&) = delete;

    // Number of records, element 0 included.
    static constexpr std::size_t size() { return N; }
    T& operator[](std::size_t i) { return rows[i]; }
    const T& operator[](std::size_t i) const { return rows[i]; }
    // The table as a plain array, for readers that take a pointer to its first record.
    operator T*() { return rows; }
    T* data() { return rows; }

  private:
    T* rows = nullptr;
};
