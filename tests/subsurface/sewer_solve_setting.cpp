// The test setting of the superjunction solve. Under KORVE_TEST_SEWER_SOLVE=dense, sparse or
// compare (the ctest entries SewerSolvesCompared and SewerSolvedSparse), every storm-sewer
// network the tests set up is solved that way instead of by its size; `compare` fails the
// program unless some system was solved both ways and every sparse head came within 1e-10
// (relative) of the dense one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "subsurface/superlink_solver.h"

namespace {

class SewerSolveSetting : public testing::Environment {
  public:
    void SetUp() override {
        const char* v = std::getenv("KORVE_TEST_SEWER_SOLVE");
        const std::string way = v != nullptr ? v : "";
        if (way.empty()) return;
        if (way == "dense")
            path_ = superlink_solve_path::dense;
        else if (way == "sparse")
            path_ = superlink_solve_path::sparse;
        else if (way == "compare")
            path_ = superlink_solve_path::compare;
        else
            FAIL() << "KORVE_TEST_SEWER_SOLVE=" << way << ": dense, sparse or compare";
        superlink_set_solve_path(path_);
    }
    void TearDown() override {
        if (path_ != superlink_solve_path::compare) return;
        const superlink_solve_comparison c = superlink_compared();
        std::printf("Superjunction systems solved both ways: %ld, largest relative difference "
                    "of a head: %.3g\n",
                    c.systems, c.worst);
        EXPECT_GT(c.systems, 0);
        EXPECT_LE(c.worst, 1e-10);
    }

  private:
    superlink_solve_path path_ = superlink_solve_path::by_size;
};

[[maybe_unused]] testing::Environment* const kSetting =
    testing::AddGlobalTestEnvironment(new SewerSolveSetting);

} // namespace
