/*
 * Gives the three path constants declared in the header their values from compile-time macros.
 */
#include "test_paths.h"

namespace korve_test_paths {
const char* const test_data = KORVE_TEST_DATA_PATH;
const char* const source_dir = KORVE_SOURCE_DIR_PATH;
const char* const binary = KORVE_BINARY_PATH;
} // namespace korve_test_paths
