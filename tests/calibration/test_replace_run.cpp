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

// A key in each kind of input file. The project's lines, the channel file, the mapping table and
// the maps pass through the line readers, so a key there takes its value and the run is that of
// the value written out; the rain file is read word by word off its stream, where no key is
// replaced, and a key in it stops the run naming the file, the line and the key.
TEST(ReplaceRun, KeysTakeTheirValuesWhereLinesAreReadAndStopTheRunInTheRainFile) {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/aquifer_well/";
    const std::vector<std::string> all = {"aquifer.prj", "bottom.map", "bound.map",  "gwflux.loc",
                                          "hc.map",      "k.map",      "lam.map",    "phi.map",
                                          "storm.gag",   "thi.map",    "thr.map",    "valley.cif",
                                          "valley.cmt",  "valley.ele", "valley.gst", "valley.msk",
                                          "well.loc",    "wells.asc",  "wt.map"};
    const std::vector<std::string> cards = {"TOT_TIME 120"};
    const std::string replacement = "REPLACE_PARAMS keys.in\nREPLACE_VALS vals.in\n";
    rpResetReplaceState();
    folder_run plain(source, all, "aquifer.prj", cards);
    ASSERT_EQ(plain.status, 0) << plain.screen;
    rpResetReplaceState();

    struct key_case {
        const char* where;
        std::string file;       // the file the key is written in ("" for the project's card)
        std::string value, key; // the text replaced by the key, and the key's format
        std::string stop;       // the Error line of a refused key; empty where it is replaced
    };
    const std::vector<key_case> cases = {
        {"project", "", "0.05", "\"%4.2lf\"", ""},
        {"channel file", "valley.cif", "MANNINGS_N 0.035", "\"%5.3lf\"", ""},
        {"mapping table", "valley.cmt", " 0.005 ", "\"%5.3lf\"", ""},
        {"map", "k.map", "0.3 0.3", "\"%3.1lf\"", ""},
        {"rain file", "storm.gag", "18.75", "\"%5.2lf\"",
         "storm.gag, line 6: the gage value \"[K]\" is a replacement key, and keys are not "
         "replaced in this file\n"},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<std::string> copied;
        std::vector<std::pair<std::string, std::string>> written = {
            {"keys.in", "1\n[K] " + c.key + "\n"}};
        std::string appended = replacement;
        for (const std::string& f : all)
            if (f != c.file) copied.push_back(f);
        if (c.file.empty()) {
            appended += "MANNING_N [K]\n";
            written.push_back({"vals.in", c.value + "\n"});
        } else {
            // The key stands for the first number of the text it replaces.
            std::string text = korve_test::read_file(source + c.file);
            const size_t at = text.find(c.value);
            ASSERT_NE(at, std::string::npos);
            const size_t b = c.value.find_first_of("0123456789");
            const size_t e = c.value.find_first_not_of("0123456789.", b);
            const std::string number = c.value.substr(b, e - b);
            text.replace(at + b, number.size(), "[K]");
            written.push_back({c.file, text});
            written.push_back({"vals.in", number + "\n"});
        }
        folder_run run(source, copied, "aquifer.prj", cards, appended, written);
        if (c.stop.empty()) {
            ASSERT_EQ(run.status, 0) << run.screen;
            EXPECT_EQ(run.file("aquifer.otl"), plain.file("aquifer.otl"));
            EXPECT_NE(run.file("aquifer.sum").find("  [K]            = Yes\n"), std::string::npos);
        } else {
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.screen.find(c.stop), std::string::npos) << run.screen;
            EXPECT_EQ(run.screen.find("that no value replaced"), std::string::npos) << run.screen;
        }
        rpResetReplaceState();
    }
}
