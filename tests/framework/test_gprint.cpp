/*
 * Checks gprint, the formatted print routine, in its three destinations: standard output, web mode
 * and a print file. gprint returns the number of characters written. The quiet flag on errptr
 * silences standard output but not the print file. Print mode, naming settings and quiet are all
 * process-wide, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/gprint.h"

namespace {

// Restores the process-wide print mode, quiet flag and naming settings around each test.
class Gprint : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPrintMode();
        ResetNamingSettings();
        errptr.quiet = false;
    }
    void TearDown() override {
        ResetPrintMode();
        ResetNamingSettings();
        errptr.quiet = false;
    }
};

} // namespace

TEST_F(Gprint, StandardOutputAndSuperQuiet) {
    testing::internal::CaptureStdout();
    int n = gprint("\nTotal times a value was replaced: %d\n\n", 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\nTotal times a value was replaced: 3\n\n");
    // The return value equals the number of characters that reached standard output.
    EXPECT_EQ(n, static_cast<int>(out.size()));

    errptr.quiet = true;
    testing::internal::CaptureStdout();
    // With quiet set, nothing is printed and the count is 0.
    EXPECT_EQ(gprint("\nTotal times a value was replaced: %d\n\n", 3), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Gprint, WebModeTurnsLineFeedsIntoBreaks) {
    set_print_to_web();
    testing::internal::CaptureStdout();
    gprint("first %d\nsecond %s\n", 1, "two");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first 1<br/>second two<br/>");

    // Far more line feeds than a 1,024-character work area could take after expansion.
    const std::string many(1000, '\n');
    testing::internal::CaptureStdout();
    // Only line feeds in the format turn into <br/>; the 1,000 line feeds passed as an argument
    // come out unchanged.
    int n = gprint("%s", many.c_str()); // arguments are printed as they are
    // The format's 1,000 line feeds expand to 5,000 characters and must come out whole, so n
    // totals 1,000 + 5,000 + 1 = 6,001.
    n += gprint((many + "%d").c_str(), 9);
    std::string out = testing::internal::GetCapturedStdout();
    std::string expect = many;
    for (int i = 0; i < 1000; ++i)
        expect += "<br/>";
    expect += "9";
    EXPECT_EQ(out, expect);
    EXPECT_EQ(n, static_cast<int>(expect.size()));
}

TEST_F(Gprint, PrintFileIgnoresQuiet) {
    char tmpl[] = "/tmp/korve_gprint_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/print.txt";
    testing::internal::CaptureStdout();
    // A print file in a missing folder is refused with false; what it prints is captured and
    // dropped.
    EXPECT_FALSE(set_print_to_file((std::string(tmpl) + "/no/such/p.txt").c_str()));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(set_print_to_file(path.c_str()));
    errptr.quiet = true;
    testing::internal::CaptureStdout();
    gprint("value %d\n", 5);
    // Quiet silences standard output, but the line still goes to the print file, as the read-back
    // at 444 shows.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ResetPrintMode(); // closes the file
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "value 5\n");
    std::filesystem::remove_all(tmpl);
}
