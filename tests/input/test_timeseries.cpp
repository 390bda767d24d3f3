/*
 * Tests the time-series reader and lookups, which share a global list headed by ts_listhead.
 * Series come either from KORVE_TS blocks in a file or from tsCreateEmptyTimeSeries, which also
 * puts them on the list, so name lookups find both. Lookups interpolate linearly and hold the end
 * values, use last_index only as a search hint, and stop the run on a null or empty series.
 * Relative series keep offsets until main_timeseries_init or tsUpdateRelativeTimes anchors them at
 * a start time. Index-table entries and XY tables sit alongside, and tsDestroyTheList empties both
 * lists.
 */
#include <omp.h>

#include <cmath>
#include <vector>

#include "framework/calendar.h"
#include "framework/gfile.h"
#include "input/input_fixture.h"
#include "input/timeseries.h"

namespace {

class TimeSeries : public InputTest {
  protected:
    // A series with the given entries, put on the list like a read one.
    ts_struct* make(const std::string& name, std::vector<double> t, std::vector<double> v) {
        // Count is set by hand and must equal the length of both vectors.
        ts_struct* ts = tsCreateEmptyTimeSeries();
        ts->name = name;
        ts->count = static_cast<int>(t.size());
        ts->times = std::move(t);
        ts->values = std::move(v);
        return ts;
    }
};

const double kJan1 = 2451544.5; // 2000-01-01 00:00

TEST_F(TimeSeries, ReadsBlocksOfAFileWithTheirMessages) {
    // The file shows what the reader accepts: text before and between blocks, trailing words after
    // KORVE_TS, a quoted and padded name, CRLF line ends, and a relative block whose first five
    // integers are an offset.
    std::string f = write("a.ts", "any text before a block\n"
                                  "KORVE_TS trailing text is allowed\n"
                                  "  \"Q_inflow\"  \n"
                                  "ABSOLUTE\n"
                                  "2000 1 1 0 0 1.5\n"
                                  "2000 1 1 12 0 3.5\r\n"
                                  "END_TS\n"
                                  "between blocks\n"
                                  "KORVE_TS\n"
                                  "Q\n"
                                  "RELATIVE\n"
                                  "0 0 1 6 30 5.0\n"
                                  "END_TS\n");
    capture();
    tsReadTSFile(f);
    EXPECT_EQ(captured(), "Read time series Q_inflow\nRead time series Q\n2 time series read "
                          "from file " +
                              f + "\n");
    EXPECT_EQ(errptr.stop, 0);
    ts_struct* a = ts_listhead;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->next, nullptr);
    ts_struct* b = a->next;
    EXPECT_EQ(a->name, "Q_inflow");
    EXPECT_EQ(a->relative, 0);
    ASSERT_EQ(a->count, 2);
    EXPECT_DOUBLE_EQ(a->times[0], kJan1);
    // Times are Julian days, so 12:00 is kJan1 + 0.5.
    EXPECT_DOUBLE_EQ(a->times[1], kJan1 + 0.5);
    EXPECT_DOUBLE_EQ(a->values[1], 3.5);
    EXPECT_EQ(b->name, "Q");
    EXPECT_EQ(b->relative, 1);
    ASSERT_EQ(b->count, 1);
    // The relative entry "0 0 1 6 30" is 1 day and 6.5 hours: 1 + 6.5 / 24 = 1.2708333.
    EXPECT_NEAR(b->times[0], 1.2708333, 1e-7);
}

// A missing file is only reported; the stop flag stays 0 and no series is added.
TEST_F(TimeSeries, MissingFileIsReportedAndTheRunGoesOn) {
    capture();
    tsReadTSFile(path("none.ts"));
    EXPECT_EQ(captured(), "Error: Time series file not found [" + path("none.ts") + "]\n");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(ts_listhead, nullptr);
}

TEST_F(TimeSeries, BlockWithoutEndLineTakesTheRestOfTheFile) {
    std::string f = write("a.ts", "KORVE_TS\nS\nABSOLUTE\n2000 1 1 0 0 1\n2000 1 2 0 0 2\n");
    capture();
    tsReadTSFile(f);
    captured();
    ASSERT_NE(ts_listhead, nullptr);
    EXPECT_EQ(ts_listhead->count, 2);
}

// The data line must hold five integers and a value. A blank line counts as a bad data line, a
// value that overflows a double is refused, and times must rise strictly from line to line.
TEST_F(TimeSeries, RefusesBadDataLinesAndTimesOutOfOrder) {
    struct Case {
        std::string data;
        std::string message;
    };
    std::vector<Case> cases = {
        {"2000 1 1 0 0\n", "Error: data line 1 of time series [S] in file %F does not hold five "
                           "integers and a value.\n"},
        {"2000 1 1 0 0 1\n2000 1 1 0 x 2\n",
         "Error: data line 2 of time series [S] in file %F does not hold five integers and a "
         "value.\n"},
        {"2000 1 1 0 0 1\n\n", "Error: data line 2 of time series [S] in file %F does not hold "
                               "five integers and a value.\n"},
        {"2000 1 1 0 0 1e999\n", "Error: data line 1 of time series [S] in file %F does not "
                                 "hold five integers and a value.\n"},
        {"2000 1 2 0 0 1\n2000 1 1 0 0 2\n", "Error: the times of time series [S] in file %F "
                                             "are not in increasing order (data line 2).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        errptr = err_struct();
        // Emptied each round, so the check that no series remains applies to this case alone.
        tsDestroyTheList();
        std::string f = write("bad.ts", "KORVE_TS\nS\nABSOLUTE\n" + c.data + "END_TS\n");
        std::string want = c.message;
        want.replace(want.find("%F"), 2, f);
        capture();
        tsReadTSFile(f);
        std::string out = captured();
        EXPECT_NE(out.find(want), std::string::npos) << out;
        EXPECT_EQ(errptr.stop, 1);
        // A refused block leaves nothing on the list, not even its good lines.
        EXPECT_EQ(ts_listhead, nullptr);
    }
}

TEST_F(TimeSeries, InterpolatesAndHoldsOutsideTheRange) {
    // At t = 0.5 the value lies between (0, 1) and (1, 3), giving 2. At t = 2 it lies between (1,
    // 3) and (3, 7), giving 5. Before 0 and after 3 the end values are held.
    ts_struct* ts = make("S", {0, 1, 3}, {1.0, 3.0, 7.0});
    struct Case {
        double t, want;
    };
    for (Case c :
         std::vector<Case>{{-5, 1.0}, {0, 1.0}, {0.5, 2.0}, {1, 3.0}, {2, 5.0}, {3, 7.0}, {7, 7.0}})
        EXPECT_DOUBLE_EQ(tsValFromTime(c.t, ts), c.want) << c.t;
    ts_struct* one = make("one", {5}, {4.0});
    for (double t : {-1.0, 5.0, 9.0})
        EXPECT_DOUBLE_EQ(tsValFromTime(t, one), 4.0);
}

TEST_F(TimeSeries, LookupsAtDecreasingTimesAndAnyHintGiveTheSameValues) {
    // The value is 10 t, and it comes out the same whatever order of times moves the last_index
    // hint.
    ts_struct* ts = make("S", {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40});
    for (double t : {3.5, 2.5, 1.5, 0.5, 3.9, 0.1})
        EXPECT_DOUBLE_EQ(tsValFromTime(t, ts), 10 * t);
    // Repeated times: the first interval holding t decides, whatever the hint says.
    ts_struct* step = make("step", {0, 1, 1, 2}, {0, 10, 20, 30});
    for (int hint = 0; hint <= 2; ++hint) {
        step->last_index = hint;
        EXPECT_DOUBLE_EQ(tsValFromTime(1.0, step), 10.0) << hint;
        step->last_index = hint;
        EXPECT_DOUBLE_EQ(tsValFromTime(1.5, step), 25.0) << hint;
        step->last_index = hint;
        EXPECT_EQ(tsIndexFromTime(1.0, step), 0) << hint;
    }
}

// All threads share the series and its last_index hint, yet each result must equal the serial one
// exactly. The times run from -2 to below 128, beyond both ends of the series (0 to 124.75).
TEST_F(TimeSeries, ThreadsSharingOneSeriesGetTheSerialValues) {
    std::vector<double> t, v;
    for (int i = 0; i < 500; ++i) {
        t.push_back(i * 0.25);
        v.push_back(std::sin(i * 0.1));
    }
    ts_struct* ts = make("S", t, v);
    const int n = 20000;
    std::vector<double> when(n), serial(n), parallel(n);
    for (int i = 0; i < n; ++i)
        when[i] = std::fmod(i * 7.31, 130.0) - 2.0;
    for (int i = 0; i < n; ++i)
        serial[i] = tsValFromTime(when[i], ts);
#pragma omp parallel for schedule(dynamic, 7) num_threads(4)
    for (int i = 0; i < n; ++i)
        parallel[i] = tsValFromTime(when[i], ts);
    EXPECT_EQ(serial, parallel);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(TimeSeries, MissingOrEmptySeriesStopTheRun) {
    ts_struct* empty = make("E", {}, {});
    struct Case {
        ts_struct* ts;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {nullptr, "Error: attempting to extract a value from a time series that does not "
                       "exist.\n"},
             {empty, "Error: attempting to extract a value from a time series [E] with no "
                     "entries.\n"}}) {
        errptr = err_struct();
        capture();
        EXPECT_EQ(tsValFromTime(1.0, c.ts), 0.0);
        // rfind(message, 0) == 0 means the output starts with the message.
        EXPECT_EQ(captured().rfind(c.message, 0), 0u);
        EXPECT_EQ(errptr.stop, 1);
        errptr = err_struct();
        capture();
        EXPECT_EQ(tsIndexFromTime(1.0, c.ts), -1);
        captured();
        EXPECT_EQ(errptr.stop, 1);
    }
}

// Trailing blanks, tabs and carriage returns are ignored on both the stored name and the one asked
// for. Otherwise a name must match whole: "my" and "Q_in" find nothing, and neither does an empty
// name.
TEST_F(TimeSeries, NamesMatchWholeWithTrailingBlanksAndCarriageReturnsAside) {
    ts_struct* inflow = make("Q_inflow", {0}, {1});
    ts_struct* q = make("Q\r", {0}, {2});
    ts_struct* spaced = make("my series", {0}, {3});
    EXPECT_EQ(tsPointerFromName("Q"), q);
    EXPECT_EQ(tsPointerFromName("Q \t"), q);
    EXPECT_EQ(tsPointerFromName("Q_inflow\r"), inflow);
    EXPECT_EQ(tsPointerFromName("my series"), spaced);
    EXPECT_EQ(tsPointerFromName("my"), nullptr);
    EXPECT_EQ(tsPointerFromName("Q_in"), nullptr);
    EXPECT_EQ(tsPointerFromName(""), nullptr);
}

TEST_F(TimeSeries, RelativeSeriesAreAnchoredAtTheStartOnly) {
    std::string f = write("r.ts", "KORVE_TS\nR\nRELATIVE\n0 0 0 12 0 2.5\nEND_TS\n"
                                  "KORVE_TS\nA\nABSOLUTE\n2000 1 1 0 0 1\nEND_TS\n");
    capture();
    tsReadTSFile(f);
    captured();
    ts_struct* r = tsPointerFromName("R");
    ts_struct* a = tsPointerFromName("A");
    ASSERT_TRUE(r && a);
    // The relative series R is read with a 12-hour offset and becomes start + 0.5 at init. The
    // absolute series A keeps its read time.
    const double start = greg_2_jul(2010, 6, 1, 6, 0, 0.0);
    main_timeseries_init(nullptr, start);
    EXPECT_NEAR(r->times[0], start + 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(a->times[0], kJan1);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(TimeSeries, RelativeSeriesAreNeverAnchoredAtTimeZero) {
    ts_struct* r = make("R", {0.5}, {1});
    r->relative = 1;
    capture();
    // A start time of 0 is refused with a message naming the series, and the offsets are left as
    // read.
    tsUpdateRelativeTimes(0.0);
    EXPECT_NE(captured().find("[R]"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_DOUBLE_EQ(r->times[0], 0.5);
}

TEST_F(TimeSeries, IndexTableRegistersAndLooksUp) {
    make("Q_inflow", {0, 1}, {1, 3});
    capture();
    // tsAddTableIndex maps an integer to a named series. Lookups by index then interpolate: 0.5
    // lies halfway between 1 and 3, giving 2.
    tsAddTableIndex(3, "Q_inflow");
    tsAddTableIndex(4, "nothing");
    EXPECT_EQ(captured(), "Adding table to list: Q_inflow... Success!\n"
                          "Adding table to list: nothing... Failure, table not found.\n");
    EXPECT_DOUBLE_EQ(tsValFromTimeIndex(3, 0.5), 2.0);

    capture();
    EXPECT_EQ(tsValFromTimeIndex(9, 0.5), 0.0);
    EXPECT_NE(captured().find("Error: attempting to extract a value from an unknown time series "
                              "in the time series table.    Check the mapping table file (.cmt). "
                              "The specified time series index is 9, but the \nindex is not "
                              "found in the time series index table.\n"),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);

    errptr = err_struct();
    capture();
    // Index 4 gives the message for a series that does not exist, not the unknown-index one. Its
    // failed add therefore still left an entry in the index table.
    EXPECT_EQ(tsValFromTimeIndex(4, 0.5), 0.0);
    EXPECT_NE(captured().find("does not exist"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);

    tsDestroyTheList();
    // One call empties both the index table and the series list.
    EXPECT_EQ(ts_table_listhead, nullptr);
    EXPECT_EQ(ts_listhead, nullptr);
}

TEST_F(TimeSeries, IntegratesOverASpan) {
    ts_struct* ts = make("S", {1, 2, 3}, {0, 2, 2});
    struct Case {
        double t, dt, want;
    };
    // The span runs from t - dt to t. For (3, 2) that is [1, 3]: the ramp from 0 to 2 over [1, 2]
    // gives 1, and a constant 2 over [2, 3] adds 2, for 3.
    for (Case c : std::vector<Case>{{2, 1, 1.0},      // ramp 0..2 over one day
                                    {3, 2, 3.0},      // ramp plus one day at 2
                                    {1.5, 0.5, 0.25}, // half the ramp
                                    {2, 2, 1.0},  // starts a day before the first entry, held at 0
                                    {5, 1, 2.0}}) // after the last entry, held at 2
        EXPECT_DOUBLE_EQ(tsIntegrateOverTime(c.t, c.dt, ts, 1.0), c.want) << c.t << " " << c.dt;
    // The fourth argument scales the result: 0.5 halves the 3.0 of the same span.
    EXPECT_DOUBLE_EQ(tsIntegrateOverTime(3, 2, ts, 0.5), 1.5);
}

TEST_F(TimeSeries, ReadsTheDatedTableOfAnXYFile) {
    std::string table;
    for (int h = 0; h < 10; ++h)
        table += "2000 01 01 " + std::to_string(h) + " 00\t" + std::to_string(h) + " " +
                 std::to_string(10 * h) + " " + std::to_string(100 * h) + "\n";
    std::string f = write("xy.txt", table + "END_TS\nafter\n");
    gFILE file;
    ASSERT_TRUE(file.open(f.c_str(), "r"));
    ts_struct* first = tsReadTSTable_From_XYFILE(file, 3, "XY_OV_DEPTH");
    ASSERT_NE(first, nullptr);
    std::vector<std::string> names;
    for (ts_struct* ts = first; ts; ts = ts->next)
        names.push_back(ts->name);
    EXPECT_EQ(names, (std::vector<std::string>{"XY_OV_DEPTH_0000", "XY_OV_DEPTH_0001",
                                               "XY_OV_DEPTH_0002"}));
    ts_struct* third = first->next->next;
    ASSERT_EQ(third->count, 10);
    EXPECT_DOUBLE_EQ(third->values[4], 400.0);
    // Entry 6 is hour 6, a quarter of a day after kJan1.
    EXPECT_NEAR(third->times[6], kJan1 + 0.25, 1e-9);
    // The file stays at the line that ended the table.
    char buf[64] = {0};
    ASSERT_NE(std::fgets(buf, sizeof buf, file.get_fp()), nullptr);
    EXPECT_STREQ(buf, "END_TS\n");
    // Asking for zero columns gives no series.
    EXPECT_EQ(tsReadTSTable_From_XYFILE(file, 0, "X"), nullptr);
}

TEST_F(TimeSeries, RefusesXYTableLinesWithTheWrongNumberOfValues) {
    // Lines with too few or too many values are refused after a good first line, and no series is
    // left on the list.
    for (std::string line : {"2000 1 1 0 0 1 2\n", "2000 1 1 0 0 1 2 3 4\n"}) {
        errptr = err_struct();
        tsDestroyTheList();
        std::string f = write("xy.txt", "2000 1 1 0 0 1 2 3\n" + line);
        gFILE file;
        ASSERT_TRUE(file.open(f.c_str(), "r"));
        capture();
        EXPECT_EQ(tsReadTSTable_From_XYFILE(file, 3, "XY"), nullptr);
        EXPECT_EQ(captured(), "Error: line 2 of file " + f +
                                  " does not hold a date and 3 values.\n\n");
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(ts_listhead, nullptr);
    }
}

} // namespace
