// Reporting through the error record: what main_err prints and what it leaves in the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/errors.h"

namespace {

// Gives every test a clear record and leaves one behind.
class ErrorRecord : public ::testing::Test {
  protected:
    void SetUp() override { errptr = err_struct(); }
    void TearDown() override { errptr = err_struct(); }
};

std::string report_captured() {
    testing::internal::CaptureStdout();
    main_err(&errptr);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST_F(ErrorRecord, MainErrByCode) {
    struct report_case {
        int code;
        int stop_before;
        std::string file;
        std::string screen;
        int stop_after, code_after, fatal_after;
    };
    const std::vector<report_case> cases = {
        // A warning: blank line, text, the run goes on.
        {ERR_WARN_HYD_FREQ_DEFAULT, 1, "",
         "\nWarning: Write hydrograph time step not specified, defaulting to 1 hour.\n", 0, 0, 0},
        // An error with a message.
        {ERR_TIMESTEP_ZERO, 0, "", "\nError: Time step is 0 seconds.\n", 1, 0, 0},
        // The raiser printed its own message: only the blank line.
        {ERR_STOP, 0, "", "\n", 1, 0, 0},
        {ERR_CLEAR_STOP, 1, "", "\n", 0, 0, 0},
        // A code without a row still stops the run.
        {129, 0, "", "\n", 1, 0, 0},
        {250, 0, "", "\n", 1, 0, 0},
        // Fatal codes keep the code as the run's result.
        {ERR_FATAL_CHANNEL_INPUT, 0, "chan.chn",
         "\nProgram termanated due to invalid channel input file chan.chn\nKORVE Terminated.\n", 1,
         200, 1},
        {ERR_FATAL_DRAIN_NAN, 0, "drains",
         "\nProgram termanated due to NaN in the non-SUPERLINK drain system drains\n"
         "KORVE Terminated.\n",
         1, 300, 1},
        // Nothing raised: nothing printed, the stop flag as it was.
        {ERR_NONE, 0, "", "", 0, 0, 0},
        {ERR_NONE, 1, "", "", 1, 0, 0},
        {-5, 1, "", "", 1, 0, 0},
        {-5, 0, "", "", 0, 0, 0},
        // A file name holding printf directives prints unchanged.
        {ERR_OUTPUT_OPEN, 0, "out%s%d%n.txt", "\nError: Can't open output file: out%s%d%n.txt\n", 1,
         0, 0},
    };
    for (const auto& c : cases) {
        errptr = err_struct();
        errptr.code = c.code;
        errptr.stop = c.stop_before;
        errptr.file = c.file;
        EXPECT_EQ(report_captured(), c.screen) << "code " << c.code;
        EXPECT_EQ(errptr.stop, c.stop_after) << "code " << c.code;
        EXPECT_EQ(errptr.code, c.code_after) << "code " << c.code;
        EXPECT_EQ(errptr.fatal, c.fatal_after) << "code " << c.code;
    }
}

// Members the messages print are left for the next report; main_err does not clear them.
TEST_F(ErrorRecord, MembersSurviveReport) {
    errptr.code = ERR_OPEN_FILE;
    errptr.name = "summary";
    errptr.file = "run.sum";
    errptr.num1 = 4;
    EXPECT_EQ(report_captured(), "\nError: Unable to open summary file.\n  (File: run.sum)\n");
    EXPECT_EQ(errptr.name, "summary");
    EXPECT_EQ(errptr.file, "run.sum");
    EXPECT_EQ(errptr.num1, 4);
}

// A raiser that printed its own message stores ERR_STOP; the report adds the blank line.
TEST_F(ErrorRecord, RaiseStop) {
    raise_stop();
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(report_captured(), "\n");
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.code, ERR_NONE);
}

// Super-quiet silences the message printer, never the error reports or allocation failures.
TEST_F(ErrorRecord, SuperQuietStillReports) {
    errptr.quiet = true;
    errptr.code = ERR_PROJECT_NOT_FOUND;
    EXPECT_EQ(report_captured(), "\nError: The specified project file was not found.\n");

    testing::internal::CaptureStdout();
    PrintErr("area_old", 3, 4);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error allocating memory for variable area_old\n");
}

// A failed allocation is reported and the run goes on: the record stays clear.
TEST_F(ErrorRecord, PrintErrLeavesRecordAlone) {
    testing::internal::CaptureStdout();
    PrintErr("qlat_org%s", 0, 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error allocating memory for variable qlat_org%s\n");
    EXPECT_EQ(errptr.code, ERR_NONE);
    EXPECT_EQ(errptr.stop, 0);
}

// Without a summary file, output_error writes to the screen only, as plain text.
TEST_F(ErrorRecord, OutputErrorPlainText) {
    testing::internal::CaptureStdout();
    output_error(nullptr, "100% of %s\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% of %s\n");
}
