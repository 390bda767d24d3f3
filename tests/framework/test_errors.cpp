// Reporting through the error record: what main_err prints and what it leaves in the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/gfile.h"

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

// A raiser that wrote its own message stores ERR_STOP; the report adds the blank line.
TEST_F(ErrorRecord, RaiseStop) {
    raise_error(ERR_STOP);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(report_captured(), "\n");
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.code, ERR_NONE);
}

// The raiser's own text goes to its outlet when raised, the summary file only gets the
// report's blank line; whether the run stops is the code's kind.
TEST_F(ErrorRecord, RaiseErrorOutletsAndStop) {
    const std::string path = testing::TempDir() + "korve_raise_error.sum";
    gFILE summary;
    ASSERT_TRUE(summary.open(path, "w"));
    errptr.out = &summary;
    struct raise_case {
        const char* name;
        std::function<void()> raise;
        const char* out;
        const char* err;
        int code, stop;
    };
    const std::vector<raise_case> cases = {
        {"formatted, screen", [] { raise_error(ERR_STOP, "Error: link %d of %s\n", 7, "a%d"); },
         "Error: link 7 of a%d\n", "", ERR_STOP, 1},
        {"built text kept as it is", [] { raise_error(ERR_STOP, std::string("100% of %s\n")); },
         "100% of %s\n", "", ERR_STOP, 1},
        {"error stream",
         [] { raise_error(ERR_STOP, err_outlet::error_stream, "No table for node %d\n", 3); }, "",
         "No table for node 3\n", ERR_STOP, 1},
        {"warning of its own", [] { raise_error(ERR_CLEAR_STOP, "Warning: few nodes\n"); },
         "Warning: few nodes\n", "", ERR_CLEAR_STOP, 0},
        {"table warning", [] { raise_error(ERR_WARN_HYD_FREQ_DEFAULT); }, "", "",
         ERR_WARN_HYD_FREQ_DEFAULT, 0},
        {"table error", [] { raise_error(ERR_TIMESTEP_ZERO); }, "", "", ERR_TIMESTEP_ZERO, 1},
    };
    for (const raise_case& c : cases) {
        SCOPED_TRACE(c.name);
        errptr.code = ERR_NONE;
        errptr.stop = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.raise();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_EQ(errptr.code, c.code);
        EXPECT_EQ(errptr.stop, c.stop);
    }
    errptr.out = nullptr;
    summary.close();
    std::FILE* fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::string written;
    for (int ch = std::fgetc(fp); ch != EOF; ch = std::fgetc(fp))
        written += static_cast<char>(ch);
    std::fclose(fp);
    EXPECT_EQ(written, "");
    std::remove(path.c_str());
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
