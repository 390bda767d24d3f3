#pragma once
// Where the tests find their data, the sources and the program. The paths live in one object
// (test_paths.cpp) so that no other test object carries a checkout's absolute path: the objects
// of two checkouts are then the same, and a compiler cache shares them.
namespace korve_test_paths {
extern const char* const test_data;
extern const char* const source_dir;
extern const char* const binary;
} // namespace korve_test_paths

#define KORVE_TEST_DATA (::korve_test_paths::test_data)
#define KORVE_SOURCE_DIR (::korve_test_paths::source_dir)
#define KORVE_BINARY (::korve_test_paths::binary)
