// Shared fixture of the input-reader tests: a fresh temporary folder for the files a test
// writes, a clean error record, and capture of standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/errors.h"
#include "input/elevseries.h"
#include "input/timeseries.h"

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("korve_input_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        errptr = err_struct();
        tsDestroyTheList();
        elDestroyTheList();
    }
    void TearDown() override {
        if (capturing_) ::testing::internal::GetCapturedStdout();
        tsDestroyTheList();
        elDestroyTheList();
        errptr = err_struct();
        std::filesystem::remove_all(dir_);
    }

    // Writes `text` to a file of the temporary folder and returns its path.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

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

    std::filesystem::path dir_;
    bool capturing_ = false;
};
