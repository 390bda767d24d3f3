// Whether the tests are built with AddressSanitizer (CI's sanitizer stage). g++ says so with
// __SANITIZE_ADDRESS__, clang through __has_feature; the heaviest whole-run tests take smaller
// projects there, and the heap is measured through the sanitizer's allocator.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVE_TEST_SANITIZED 1
#endif
#endif
#ifndef KORVE_TEST_SANITIZED
#define KORVE_TEST_SANITIZED 0
#endif

namespace korve_test {

inline constexpr bool kSanitized = KORVE_TEST_SANITIZED != 0;

} // namespace korve_test
