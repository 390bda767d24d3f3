// Parameter replacement in a whole run: the project's replacement cards, the line filter and
// the summary's reports working together through the per-run driver.
#include <gtest/gtest.h>

#include <string>

#include "calibration/replace.h"
#include "whole_run.h"

using namespace whole_run;

namespace {

const std::vector<std::string> kSmallFiles = {"small.prj", "small.msk", "small.ele"};

} // namespace

// A Manning n put in by replacement gives the run of the same n written out; the summary
// shows the value in use after its start block and the substitution count after start-up.
TEST(ReplaceRun, ReplacedValueRunsAsIfWrittenOut) {
    rpResetReplaceState();
    folder_run plain(kSmall, kSmallFiles, "small.prj");
    ASSERT_EQ(plain.status, 0) << plain.screen;

    // The project's own MANNING_N is wrong on purpose; the replaced card after it overrides it.
    folder_run replaced(kSmall, kSmallFiles, "small.prj", {"MANNING_N 0.5"},
                        "REPLACE_PARAMS params.in\nREPLACE_LINE 2\nREPLACE_VALS values.in\n"
                        "MANNING_N [MANN]\n",
                        {{"params.in", "1\n[MANN] \"%6.3lf\"\n"}, {"values.in", "0.9\n0.035\n"}});
    ASSERT_EQ(replaced.status, 0) << replaced.screen;
    EXPECT_EQ(replaced.file("small.otl"), plain.file("small.otl"));

    const std::string sum = replaced.file("small.sum");
    const std::string head = "\n\n_________KORVE start-up information________\n"
                             "Run parameters read from QRZ project file: " +
                             replaced.dir.file("small.prj") +
                             "\n\nUsing replacement values:\n  [MANN]         =  0.035\n\n";
    EXPECT_EQ(sum.substr(0, head.size()), head);
    EXPECT_NE(sum.find("\nTotal times a value was replaced: 1\n\n\nWas replacement value used?:\n"
                       "  [MANN]         = Yes\n\n"),
              std::string::npos)
        << sum;
    EXPECT_NE(replaced.screen.find("\nUsing replacement values:\n [MANN]         =  0.035\n\n"),
              std::string::npos)
        << replaced.screen;
    rpResetReplaceState();
}
