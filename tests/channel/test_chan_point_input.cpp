// Channel point inputs: malformed files, values that hold for the whole run without dated
// sets, and dated sets applied at the first loop time at or after their date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chan_fixture.h"
#include "channel/chan_point_input.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "input/options.h"

namespace {

// Before each test, reads a network of two trapezoid links joined at one outlet and checks that
// the read did not stop. Points may then name nodes 1 and 2 of links 1 and 2; POINT 3 1 is refused
// below.
class ChanPointTest : public ChanTest {
  protected:
    void SetUp() override {
        ChanTest::SetUp();
        read(chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                       trapezoid_link(1) + trapezoid_link(2)));
        ASSERT_EQ(errptr.stop, 0) << out;
        var->time_tol = 1e-6;
    }
    // Writes the point-input file (none when `text` is null) and runs the start-up.
    std::string start(const char* text) {
        // missing.txt is never written, so the start-up finds no file at that path.
        const std::string p = text ? write("points.txt", text) : path("missing.txt");
        var->channel_opts->chan_point_input_file = p;
        capture();
        chan_point_input_init(var.get());
        return captured();
    }
    double q(int node, int link) const {
        // chan_point_Q is flat, indexed by link times node_dim plus node. Reading it any other way
        // would pick another link's node.
        return var->chan->chan_point_Q[link * var->chan->node_dim + node];
    }
    // Runs the loop step at 2000-01-01 hh:mm.
    std::string at(int hour, int minute) {
        // The date goes through greg_2_jul so that it lies on the same time scale as the set dates
        // the reader takes from INPUT records.
        var->now = greg_2_jul(2000, 1, 1, hour, minute, 0.0);
        capture();
        mainloop_channel_point_inputs(var.get());
        return captured();
    }
};

} // namespace

TEST_F(ChanPointTest, MalformedFiles) {
    struct bad_case {
        const char* name;
        const char* text; // null: no file
        const char* message;
    };
    // Three cases share this message: a missing or misspelled card sends the reader to the end of
    // the file. NUMPTS is not taken as NUMPT.
    const char* eof = "Unexpected end of file in chan point data file.\n"
                      "Check the format of the data file.\nProgram terminated.\n";
    // Counts outside 0..12 are refused. 1e999 overflows a double and is called not finite. The
    // cut-short date prints the fields it has, with the missing day, hour and minute shown as 0.
    const std::vector<bad_case> cases = {
        {"no file", nullptr, "to read channel point source input file \n"},
        {"no NUMPT", "hello world\n", eof},
        {"a longer word is no card", "NUMPTS 1\n", eof},
        {"no POINT", "NUMPT 1\n", eof},
        {"too many points", "NUMPT 13\n", "NUMPT 13 is outside 0..12."},
        {"negative count", "NUMPT -1\n", "NUMPT -1 is outside 0..12."},
        {"link beyond the network", "NUMPT 1\nPOINT 1 3 0.5\n",
         "point 1 is at node 1 of link 3, which is not a node of a stream link."},
        {"node beyond the link", "NUMPT 1\nPOINT 3 1 0.5\n",
         "point 1 is at node 3 of link 1, which is not a node of a stream link."},
        {"discharge not a number", "NUMPT 1\nPOINT 1 1 lots\n",
         "line 2: the discharge \"lots\" is not a number"},
        {"discharge beyond a double", "NUMPT 1\nPOINT 1 1 1e999\n",
         "line 2: the discharge \"1e999\" is not a finite number"},
        {"link not a whole number", "NUMPT 1\nPOINT 1 1.5 0.5\n",
         "line 2: the link \"1.5\" is not a whole number"},
        {"record other than INPUT", "NUMPT 1\nPOINT 1 1 0.5\nNRPDS 1\nINPTU 2000 1 1 0 0\n",
         "\"INPTU\" stands where an INPUT record is expected."},
        {"date cut short", "NUMPT 1\nPOINT 1 1 0.5\nNRPDS 1\nINPUT 2000 1\n",
         "\n last year 2000 last month 1 last day 0 last hour 0 last minute 0 \n"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh error record, so an ERR_STOP left by the case before
        // cannot pass this one.
        errptr = err_struct();
        const std::string printed = start(c.text);
        // Only a substring is matched, so the surrounding text the reader prints may change
        // freely.
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
}

TEST_F(ChanPointTest, PointValuesHoldWithoutDatedSets) {
    // The first text shows that card names are matched without regard to case. The second shows
    // that NRPDS 0 acts as if NRPDS were absent.
    for (const char* text : {"numpt 2\nPoint 1 1 0.5\nPOINT 2 2 1.25\n",
                             "NUMPT 2\nPOINT 1 1 0.5\nPOINT 2 2 1.25\nNRPDS 0\n"}) {
        SCOPED_TRACE(text);
        errptr = err_struct();
        start(text);
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->chan->chan_point_inputs, 1);
        EXPECT_EQ(var->chan->chan_active, 1);
        EXPECT_DOUBLE_EQ(q(1, 1), 0.5);
        EXPECT_DOUBLE_EQ(q(2, 2), 1.25);
        // A next time of 0 stands for no dated set pending.
        EXPECT_DOUBLE_EQ(var->chan->chan_point_next_time, 0.0);
        // With no sets to read, a loop step leaves the start-up values and the count of sets read
        // unchanged.
        at(5, 0);
        EXPECT_DOUBLE_EQ(q(1, 1), 0.5);
        EXPECT_EQ(var->chan->chan_point_sets_read, 0);
    }
}

// Sets apply at the first loop time at or after their dates; two due at once are both read
// and the later holds; after NRPDS sets nothing more is read.
TEST_F(ChanPointTest, DatedSetsAtTheirLoopTimes) {
    // There are four INPUT records but NRPDS is 3, so the 09:00 record is never read. The 10:00
    // case below still sees 3.5 and 4.0.
    start("NUMPT 2\nPOINT 1 1 0.5\nPOINT 2 2 1.0\nNRPDS 3\n"
          "input 2000 1 1 1 0\n1.5 2.0\n"
          "INPUT 2000 1 1 1 30\n2.5 3.0\n"
          "INPUT 2000 1 1 1 45\n3.5 4.0\n"
          "INPUT 2000 1 1 9 0\n9.9 9.9\n");
    ASSERT_EQ(errptr.stop, 0);
    struct loop_case {
        int hour, minute;
        double q11, q22;
        int sets;
    };
    // At 00:59 no set is due yet. At 01:00 set 1 applies. At 02:00 the 01:30 and 01:45 sets are
    // both due: both are read, which makes 3 sets, and 3.5/4.0 holds.
    const std::vector<loop_case> cases = {
        {0, 0, 0.5, 1.0, 0}, {0, 59, 0.5, 1.0, 0}, {1, 0, 1.5, 2.0, 1},
        {2, 0, 3.5, 4.0, 3}, {10, 0, 3.5, 4.0, 3},
    };
    for (const loop_case& c : cases) {
        SCOPED_TRACE(c.hour * 100 + c.minute);
        at(c.hour, c.minute);
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_DOUBLE_EQ(q(1, 1), c.q11);
        EXPECT_DOUBLE_EQ(q(2, 2), c.q22);
        EXPECT_EQ(var->chan->chan_point_sets_read, c.sets);
    }
    // Once NRPDS sets have been read, next time returns to 0.
    EXPECT_DOUBLE_EQ(var->chan->chan_point_next_time, 0.0);
}

TEST_F(ChanPointTest, TwoDigitYearsAndSharedNodes) {
    struct year_case {
        const char* year;
        int expect;
    };
    // Two-digit years gain 1900, even 05, which becomes 1905. Four-digit years are kept as
    // written.
    for (const year_case& c : std::vector<year_case>{{"98", 1998}, {"05", 1905}, {"2005", 2005}}) {
        errptr = err_struct();
        const std::string text = std::string("NUMPT 2\nPOINT 2 1 0.5\nPOINT 2 1 0.75\nNRPDS 1\n") +
                                 "INPUT " + c.year + " 3 4 5 6\n1 2\n";
        start(text.c_str());
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->chan->chan_point_year, c.expect);
        EXPECT_EQ(var->chan->chan_point_minute, 6);
        // The later record on the same node holds, and both points address it.
        EXPECT_DOUBLE_EQ(q(2, 1), 0.75);
        // Both points name node 2 of link 1, so their addresses, stored per point from index 1,
        // are equal.
        EXPECT_EQ(var->chan->chan_point_address[1], var->chan->chan_point_address[2]);
    }
}
