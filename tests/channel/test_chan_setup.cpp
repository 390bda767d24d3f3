// Channel set-up: the reader's messages, the hot start and its refusals, the node-spacing
// check, the two start-up diagnostics, the outlet head boundary and the initial volume, and the
// matching of the XY stream input points to node pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chan_fixture.h"
#include "channel/chan_setup.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "input/xy_input.h"
#include "run/run_record.h"

namespace {

// Two trapezoid links of three given nodes (two computational nodes each) into one outlet.
std::string two_links(const std::string& dx = "50.0") {
    std::string second = trapezoid_link(2);
    second.replace(second.find("DX 50.0"), 7, "DX " + dx);
    return chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n", trapezoid_link(1) + second);
}

// One grid-stream entry per computational node, on cells 1..4.
const char* kGst = "GRIDSTREAMFILE\nSTREAMCELLS 4\n"
                   "CELLIJ 1 1\nNUMNODES 1\nLINKNODE 1 1 1.0\n"
                   "CELLIJ 1 2\nNUMNODES 1\nLINKNODE 1 2 1.0\n"
                   "CELLIJ 1 3\nNUMNODES 1\nLINKNODE 2 1 1.0\n"
                   "CELLIJ 1 4\nNUMNODES 1\nLINKNODE 2 2 1.0\n";

class ChanSetupTest : public ChanTest {
  protected:
    // Writes the files and runs the channel reader of the input step.
    void setup(const std::string& chan, const std::string& gst = kGst,
               const std::string& hotstart = "") {
        var->input->chan_explic = 1;
        const std::string chan_path = write("chan.txt", chan);
        var->channel_opts->channel_input = chan_path;
        var->chan->channel_input_fp.open(chan_path.c_str(), "r");
        if (!gst.empty()) {
            const std::string p = write("chan.gst", gst);
            var->channel_opts->stream_cell_file = p;
            var->chan->stream_cell_fp.open(p.c_str(), "r");
            var->chan->gst_active = 1;
        }
        if (!hotstart.empty()) {
            var->chan->read_chan_hotstart = 1;
            var->chan->read_chan_hotstart_depth_fp.open(write("hot.dht", hotstart).c_str(), "r");
        }
        capture();
        Read_New_Streams(var.get());
        out = captured();
    }
};

} // namespace

TEST_F(ChanSetupTest, ReaderMessagesAndDiagnostics) {
    var->elev[3] = 99.0;  // below the bed of link 2, node 1 (99.75)
    var->elev[4] = 99.25; // exactly at the bed of link 2, node 2
    setup(two_links());
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(out.rfind("reading channel input data from file " + path("chan.txt") + "\n", 0), 0u)
        << out;
    EXPECT_NE(out.find("Setting up the grid-stream data... \ndone.\n"), std::string::npos) << out;
    EXPECT_EQ(korve_test::read_file(path("short_links.out")), "Links with 1 node:\n");
    EXPECT_EQ(korve_test::read_file(path("bad_thalweg.out")),
              "Problem    link    node    thalweg     cell    elev\n"
              "0        2       1   99.750000   3   99.000000\n");
    EXPECT_NE(var->chan->gst_qlat, nullptr);
    EXPECT_NE(var->chan->topw, nullptr);
}

TEST_F(ChanSetupTest, ShortLinksAreListed) {
    // Stream links have at least two computational nodes; a lake link has one.
    setup(chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                    trapezoid_link(1) + "LINK 2\nLAKE\nINITWSE 100.2\nNUMPTS 1\n3 1\n"),
          "");
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(korve_test::read_file(path("short_links.out")), "Links with 1 node:\n2\n");
    EXPECT_NEAR(var->chan->init_perennial_lake_vol, 20.0, 1e-9);
}

TEST_F(ChanSetupTest, TinyNodeSpacingStops) {
    setup(two_links("0.00005"));
    EXPECT_NE(out.find("\nYour channel node spacing is 0.000050 in link 2\n"
                       "You must specify a realistic value.  Program terminated.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(out.find("done."), std::string::npos);
}

// A structure link that joins two upstream links is refused before anything is built on the
// network.
TEST_F(ChanSetupTest, StructureAtAJunctionStops) {
    const std::string weir = "LINK 3\nSTRUCTURE\nNUMSTRUCTS 1\nNODE 1\nELEV 99.0\nNODE 2\n"
                             "ELEV 98.9\nSTRUCTTYPE WEIR\nCREST_LENGTH 2.0\nCREST_LOW_ELEV 99.0\n";
    std::string down = trapezoid_link(4);
    setup(chan_file(4, 3, "CONNECT 1 3 0\nCONNECT 2 3 0\nCONNECT 3 4 2 1 2\nCONNECT 4 0 1 3\n",
                    trapezoid_link(1) + trapezoid_link(2) + weir + down),
          "");
    EXPECT_NE(out.find("Error: structure link 3 has 2 upstream links; a structure link must "
                       "have exactly one.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(out.find("Setting up the grid-stream data"), std::string::npos) << out;
}

// The hot start: one line per node in link and node order, water below the bed clamped, the
// fourth value kept as the area until the start-up hydraulics replace it.
TEST_F(ChanSetupTest, HotStartSetsTheWaterSurface) {
    setup(two_links(), kGst, "1 1 100.25 3.5\n2 1 99.0\n1 2 99.95\n2 2 99.25\n");
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_DOUBLE_EQ(var->chan->yp[1][1], 100.25);
    EXPECT_DOUBLE_EQ(var->chan->chan_depth[1][1], 0.5);
    EXPECT_DOUBLE_EQ(var->chan->area[1][1], 3.5);
    EXPECT_DOUBLE_EQ(var->chan->yp[2][1], var->chan->bel[2][1]); // below its bed 99.25
    EXPECT_DOUBLE_EQ(var->chan->chan_depth[2][1], 0.0);
    EXPECT_NEAR(var->chan->chan_depth[1][2], 0.2, 1e-12);
    EXPECT_EQ(var->chan->chan_active, 1);
    capture();
    main_channel_init(var.get());
    captured();
    EXPECT_DOUBLE_EQ(var->chan->area[1][1], (0.5 + 2.0) * 0.5); // from the level, not the file
}

TEST_F(ChanSetupTest, HotStartFilesThatDoNotFitAreRefused) {
    struct hot_case {
        const char* name;
        const char* text;
        const char* message;
    };
    const std::vector<hot_case> cases = {
        {"short file", "1 1 100.25\n2 1 99.5\n\n",
         "line 4: the channel hot-start file ends before node 1 of link 2."},
        {"wrong node", "1 1 100.25\n1 2 99.5\n1 2 99.9\n2 2 99.3\n",
         "line 2: the channel hot-start line is for node 1 of link 2, but node 2 of link 1 is "
         "due."},
        {"long file", "1 1 100\n2 1 99.5\n1 2 99.9\n2 2 99.3\n3 2 99.0\n",
         "line 5: the channel hot-start file holds more lines than the 4 stream nodes"},
        {"no elevation", "1 1\n", "line 1: a channel hot-start line needs a node, a link and"},
    };
    for (const hot_case& c : cases) {
        SCOPED_TRACE(c.name);
        var = std::make_unique<run_record>();
        grid({"1111", "1111", "1110"}, 100.0);
        errptr = err_struct();
        setup(two_links(), kGst, c.text);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("hot.dht"), std::string::npos);
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
}

TEST_F(ChanSetupTest, StartUpStateAndHeadBoundary) {
    setup(two_links());
    ASSERT_EQ(errptr.stop, 0) << out;
    var->channel_opts->head_bound = 1;
    var->channel_opts->bound_depth = 0.4;
    // Water in link 1, none in link 2 except the boundary at the outlet.
    var->chan->yp[1][1] = var->chan->bel[1][1] + 1.0;
    var->chan->yp[2][1] = var->chan->bel[2][1] + 0.5;
    main_channel_init(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_DOUBLE_EQ(var->chan->yp[2][2], var->chan->bel[2][2] + 0.4);
    EXPECT_DOUBLE_EQ(var->chan->chan_depth[2][2], 0.4);
    EXPECT_EQ(var->chan->chan_active, 1);
    double expected = 0.0;
    for (int l = 1; l <= 2; ++l)
        for (int k = 1; k <= 2; ++k)
            expected += 50.0 * var->chan->area[k][l];
    EXPECT_DOUBLE_EQ(var->chan->run_init_chan_vol, expected);
    EXPECT_NEAR(var->chan->area[2][2], (0.4 + 2.0) * 0.4, 1e-12);
    EXPECT_NEAR(var->chan->area[1][1], (1.0 + 2.0) * 1.0, 1e-12);
}

TEST_F(ChanSetupTest, HeadBoundarySeriesMustExist) {
    setup(two_links());
    var->channel_opts->head_bound = 1;
    var->channel_opts->bound_ts_given = 1;
    var->channel_opts->bound_ts = "tide";
    main_channel_init(var.get());
    EXPECT_EQ(errptr.code, ERR_STREAM_HEAD_SERIES);
    EXPECT_EQ(errptr.name, "tide");
    // With the series, the outlet follows it.
    errptr = err_struct();
    ts_struct* ts = tsCreateEmptyTimeSeries();
    ts->name = "tide";
    ts->times = {0.0, 10.0};
    ts->values = {0.3, 0.3};
    ts->count = 2;
    var->now = 1.0;
    main_channel_init(var.get());
    EXPECT_EQ(errptr.code, 0);
    EXPECT_DOUBLE_EQ(var->chan->chan_depth[2][2], 0.3);
}

TEST_F(ChanSetupTest, XyStreamPointsAreMatchedToTheNearestNodePair) {
    // Link 1: a stream along y = 0 with nodes at x = 0, 10, 20. Link 2: a lake (never matched).
    // Link 3: a stream of one node. Link 4: a stream along x = 100 from y = 0 to 40.
    channel_state& c = *var->chan;
    c.links = 4;
    c.nx1.alloc(4, "nx1");
    c.ltype.alloc(4, "ltype");
    c.lnx.alloc(3, 4, "lnx");
    c.lny.alloc(3, 4, "lny");
    const int nodes[] = {0, 3, 2, 1, 3};
    const int types[] = {0, LTYPE_TRAPEZOID, LTYPE_LAKE, LTYPE_BREAKPOINT, LTYPE_DOUBLE_TRAP};
    for (int i = 1; i <= 4; ++i)
        c.nx1[i] = nodes[i], c.ltype[i] = types[i];
    auto node = [&](int j, int i, double x, double y) { c.lnx[j][i] = x, c.lny[j][i] = y; };
    node(1, 1, 0, 0), node(2, 1, 10, 0), node(3, 1, 20, 0);
    node(1, 2, 14, 1), node(2, 2, 16, 1);
    node(1, 3, 15, 0);
    node(1, 4, 100, 0), node(2, 4, 100, 20), node(3, 4, 100, 40);
    xy_input xy;
    xy.stpts.add_cells(3);
    xy.stpts[0].x = 15, xy.stpts[0].y = 3;   // 3 m from the midpoint of nodes 2-3 of link 1
    xy.stpts[1].x = 500, xy.stpts[1].y = 30; // far away: link 4 nodes 2-3
    xy.stpts[2].fixed = true;
    xy.stpts[2].link = 9;
    xy.num_st = 3;
    ASSERT_TRUE(xy.do_st());
    capture();
    chan_match_xy_streams(xy, c);
    const std::string out = captured();
    EXPECT_EQ(out, "Matching up stream input to current link/node network \n"
                   "For input 0 the closest link/node pair is 3.000000 m from link 1 node 2 \n \n"
                   "For input 1 the closest link/node pair is 400.000000 m from link 4 node 2 "
                   "\n \n\n");
    EXPECT_EQ(xy.stpts[1].link, 4);
    EXPECT_EQ(xy.stpts[2].link, 9);
}
