// Shared fixture of the input-reader tests: a fresh temporary folder for the files a test
// writes, a clean error record and empty series lists, and capture of standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/errors.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "test_util.h"

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        errptr = err_struct();
        tsDestroyTheList();
        elDestroyTheList();
    }
    void TearDown() override {
        if (capturing_) ::testing::internal::GetCapturedStdout();
        tsDestroyTheList();
        elDestroyTheList();
        errptr = err_struct();
    }

    // Writes `text` to a file of the temporary folder and returns its path.
    std::string write(const std::string& name, const std::string& text) {
        korve_test::write_file(path(name), text);
        return path(name);
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

    void capture() {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        capturing_ = true;
    }
    std::string captured() {
        std::fflush(stdout);
        capturing_ = false;
        return ::testing::internal::GetCapturedStdout();
    }

    korve_test::TempDir dir_{"korve_input"};
    bool capturing_ = false;
};
