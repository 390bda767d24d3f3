/*
 * Runs the built program with "-v x" through a pipe and checks that its first output line begins
 * with the expected banner.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The program starts and prints its banner.
TEST(Program, PrintsBanner) {
    std::string cmd = std::string(KORVE_BINARY) + " -v x";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {0};
    ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
    pclose(p);
    EXPECT_EQ(std::string(buf).rfind("Parallel version of KORVE (7.0 ) with SCE (OpenMP), ", 0), 0u);
}
