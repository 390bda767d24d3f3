/*
 * Tests the elevation-series reader and its lookups. A file of KORVE_ES … END_ES blocks is read
 * into the list headed by elv_listhead. Series are then found by exact name and read back as a
 * linearly interpolated rating, as a stepped rule, or through a table index. The tests share the
 * global list and errptr, so loops that read again reset both first. A malformed block sets the
 * stop flag and leaves no series in the list, while a missing file is only printed.
 */
#include <vector>

#include "input/elevseries.h"
#include "input/input_fixture.h"

namespace {

class ElevSeries : public InputTest {};

// Lines before KORVE_ES are skipped, the quoted name keeps its space and drops the words after it,
// and a comma separator and CRLF ending are both accepted, as the count of 3 and values[2] of 20
// show.
const char* kCurve = "header lines are skipped\n"
                     "KORVE_ES\n"
                     "\"weir curve\" trailing words\n"
                     "100 0\n"
                     "101 5\n"
                     "102, 20\r\n"
                     "END_ES\n";

TEST_F(ElevSeries, ReadsBlocksWithTheirCount) {
    // The second block's name is unquoted; lookups match whole names only, so "weir" finds
    // nothing.
    std::string f = write("a.es", std::string(kCurve) + "KORVE_ES\nsecond\n1 1\nEND_ES\n");
    capture();
    elReadESFile(f);
    EXPECT_EQ(captured(), "2 elevation series read from file " + f + "\n");
    elv_struct* es = elPointerFromName("weir curve");
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(es->count, 3);
    EXPECT_DOUBLE_EQ(es->values[2], 20.0);
    EXPECT_NE(elPointerFromName("second"), nullptr);
    EXPECT_EQ(elPointerFromName("weir"), nullptr);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(ElevSeries, RatingInterpolatesAndRuleSteps) {
    capture();
    elReadESFile(write("a.es", kCurve));
    captured();
    // The list head is the single series read from kCurve.
    elv_struct* es = elv_listhead;
    ASSERT_NE(es, nullptr);
    struct Case {
        double x, rating, rule;
    };
    // The rating interpolates linearly (100.5 gives 2.5, 101.5 gives 12.5), while the rule holds
    // the value of the lower elevation (101.5 gives 5). Below 100 and above 102, both give the end
    // values 0 and 20.
    for (Case c : std::vector<Case>{{99, 0, 0},
                                    {100, 0, 0},
                                    {100.5, 2.5, 0},
                                    {101, 5, 0},
                                    {101.5, 12.5, 5},
                                    {102, 20, 20},
                                    {103, 20, 20}}) {
        EXPECT_DOUBLE_EQ(elValFromElev(c.x, es), c.rating) << c.x;
        EXPECT_DOUBLE_EQ(elValFromElev_rating(c.x, es), c.rating) << c.x;
        EXPECT_DOUBLE_EQ(elValFromElev_rule(c.x, es), c.rule) << c.x;
    }
    // A one-entry series returns its only value at any elevation, below, at or above it.
    elv_struct* one = elCreateEmptyElevSeries();
    one->count = 1;
    one->elevs = {5};
    one->values = {7};
    for (double x : {0.0, 5.0, 10.0}) {
        EXPECT_DOUBLE_EQ(elValFromElev(x, one), 7.0);
        EXPECT_DOUBLE_EQ(elValFromElev_rule(x, one), 7.0);
    }
}

TEST_F(ElevSeries, MissingFileIsReportedOnly) {
    capture();
    // A missing file is printed but leaves the stop flag at 0.
    elReadESFile(path("none.es"));
    EXPECT_EQ(captured(), "Error: Elevation series file not found [" + path("none.es") + "]\n");
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(ElevSeries, RefusesBadLinesAndElevationsOutOfOrder) {
    struct Case {
        std::string data, message;
    };
    // A line with one field, a non-number or nan, and elevations that decrease each give their own
    // message with the data line number.
    for (const Case& c : std::vector<Case>{
             {"100\n", "Error: data line 1 of elevation series [E] in file %F does not hold an "
                       "elevation and a value.\n"},
             {"100 1\n101 x\n", "Error: data line 2 of elevation series [E] in file %F does not "
                                "hold an elevation and a value.\n"},
             {"100 1\n101 nan\n", "Error: data line 2 of elevation series [E] in file %F does "
                                  "not hold an elevation and a value.\n"},
             {"101 1\n100 2\n", "Error: the elevations of elevation series [E] in file %F are "
                                "not in increasing order (data line 2).\n"}}) {
        // Error state and the list are reset so that each bad file is read from an empty list;
        // after the failure the list must still be empty.
        errptr = err_struct();
        elDestroyTheList();
        std::string f = write("bad.es", "KORVE_ES\nE\n" + c.data + "END_ES\n");
        std::string want = c.message;
        // The message template carries %F where the file path goes.
        want.replace(want.find("%F"), 2, f);
        capture();
        elReadESFile(f);
        EXPECT_NE(captured().find(want), std::string::npos) << c.data;
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(elv_listhead, nullptr);
    }
}

TEST_F(ElevSeries, MissingEmptyOrUnknownSeriesStopTheRun) {
    elv_struct* empty = elCreateEmptyElevSeries();
    empty->name = "E";
    struct Case {
        elv_struct* es;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {nullptr, "Error: attempting to extract a value from an elevation series that does "
                       "not exist.\n"},
             {empty, "Error: attempting to extract a value from an elevation series [E] with no "
                     "entries.\n"}}) {
        // Both lookups fail the same way: they return 0, print the message and set the stop flag.
        for (int rule = 0; rule < 2; ++rule) {
            errptr = err_struct();
            capture();
            EXPECT_EQ(rule ? elValFromElev_rule(1.0, c.es) : elValFromElev(1.0, c.es), 0.0);
            EXPECT_EQ(captured().rfind(c.message, 0), 0u);
            EXPECT_EQ(errptr.stop, 1);
        }
    }
    errptr = err_struct();
    capture();
    // Index 3 names no series in the table, so the lookup returns 0 and stops the run.
    EXPECT_EQ(elValFromElevIndex(3, 1.0), 0.0);
    EXPECT_EQ(captured().rfind("Error: attempting to extract a value from an unknown elevation "
                               "series in the elevation series table.    Check the mapping table "
                               "file (.cmt).\n",
                               0),
              0u);
    EXPECT_EQ(errptr.stop, 1);
}

} // namespace
