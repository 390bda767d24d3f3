// The fixture of the groundwater tests: a clean error record around each test (the aquifer
// itself is gw_grid.h).
#pragma once

#include <gtest/gtest.h>

#include "framework/errors.h"
#include "gw_grid.h"

namespace gw_test {

class GwTest : public ::testing::Test {
  protected:
    void SetUp() override { errptr = err_struct(); }
    void TearDown() override { errptr = err_struct(); }
};

} // namespace gw_test
