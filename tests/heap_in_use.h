// The bytes the heap holds for the program, for tests that check that runs in one process
// leave nothing behind (under the sanitizers, what their allocator holds; blocks kept in
// quarantine do not count).
#pragma once

#include <cstddef>

#include "sanitized.h"

#if KORVE_TEST_SANITIZED
#include <sanitizer/lsan_interface.h>
// Not every compiler ships the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace korve_test {

inline std::size_t heap_in_use() {
#if KORVE_TEST_SANITIZED
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace korve_test
