// Settings of the whole test program.
//
// The death tests run after the suite has started its OpenMP thread teams, so a forked child
// would inherit a runtime whose threads it does not have: they run in a fresh process of this
// program instead (gtest's "threadsafe" style).
//
// A child forked from a process with an LLVM OpenMP runtime keeps the runtime's records of the
// parent's threads, which no thread of the child points to any more: under LeakSanitizer they
// read as leaks at the child's exit. They are the runtime's, not the program's.
//
// Each test starts with a clear error record, as it would in a process of its own: the suite
// may run many tests in one process (KORVE_TEST_SHARDS), and a test that ends on a refusal
// leaves the record set.
#include <gtest/gtest.h>

#include "framework/errors.h"
#include "sanitized.h"

namespace {

class ClearErrorRecord : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override { errptr = err_struct(); }
};

[[maybe_unused]] const bool kClearErrors = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ClearErrorRecord);
    return true;
}();

class ThreadsafeDeathTests : public testing::Environment {
  public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[maybe_unused]] testing::Environment* const kDeathTests =
    testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

} // namespace

#if KORVE_TEST_SANITIZED
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libomp.so\n";
}
#endif
