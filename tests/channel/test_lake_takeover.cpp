#include <gtest/gtest.h>

#include <string>

#include "channel/channel_state.h"
#include "channel/lake_takeover.h"
#include "net_fixture.h"

// Stream 1 (3 nodes, each in its own cell 1..3) -> lake 2 -> stream 3 (outlet).
class LakeTakeover : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        network({{3, LTYPE_TRAPEZOID, 2, {}}, {1, LTYPE_LAKE, 3, {1}},
                 {3, LTYPE_TRAPEZOID, 0, {2}}},
                1);
        var->chan->lake2link[2] = 1;
        var->chan->lake_elev[1] = 100.6;
        var->chan->lake_volume[1] = 1000.0;
        stream_cells(3, 101.0, {{{1, 1, 1, 1.0}}, {{1, 2, 2, 1.0}}, {{1, 3, 3, 1.0}}});
        for (int n = 1; n <= 3; ++n)
            depth(n, 1, 0.5);
    }
    int run() {
        capture();
        const int r = lake_takeover(var.get());
        out = captured();
        return r;
    }
    std::string out;
};

TEST_F(LakeTakeover, FractionWindow) {
    struct Case {
        double pct;
        int nx;
        bool problem;
    };
    for (const Case c : {Case{1.0005, 2, false}, Case{0.9995, 2, false}, Case{0.999, 3, false},
                         Case{1.002, 3, true}}) {
        var->chan->nx[1] = 3;
        var->chan->status_node[3][1] = 0;
        var->chan->lake_mask[3] = 1;
        var->chan->gst_pct[3][1] = c.pct;
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(var->chan->nx[1], c.nx) << c.pct;
        EXPECT_EQ(out.find("Problem with the stream capturing routine, verify channel setup "
                           "[3][1]:1.0020000000\n") != std::string::npos,
                  c.problem)
            << out;
    }
}

TEST_F(LakeTakeover, WholeLinkTakenAndReleased) {
    const double v3 = var->chan->area[3][1] * 100.0;
    var->chan->lake_mask[3] = 1;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(out, "stream node taken: [3][1] lake_elev:  100.60, dslink:2 nx: 2\n");
    EXPECT_DOUBLE_EQ(var->chan->lake_volume[1], 1000.0 + v3);
    EXPECT_DOUBLE_EQ(var->chan->lake_in_dv[1], v3);
    EXPECT_EQ(var->chan->area[3][1], 0.0);

    // The lake spreads over the other two cells: both go in one call, and the link floods.
    var->chan->lake_mask[1] = var->chan->lake_mask[2] = 1;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(var->chan->nx[1], 0);
    EXPECT_TRUE(is_flooded_stream(var->chan->ltype[1]));
    EXPECT_EQ(var->chan->lake2link[1], 1);
    EXPECT_NE(out.find("***KORVE  has overtaken stream link: 1***\n"), std::string::npos) << out;

    // Only a node wholly outside the lake is released, from the upstream end.
    var->chan->gst_pct[1][1] = 0.5;
    var->chan->streamcells = 3;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(var->chan->nx[1], 0);
    var->chan->lake_mask[1] = 0;
    var->chan->gst_pct[1][1] = 1.0;
    const double before = var->chan->lake_volume[1];
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(var->chan->nx[1], 1);
    EXPECT_FALSE(is_flooded_stream(var->chan->ltype[1]));
    EXPECT_EQ(var->chan->lake2link[1], 0);
    EXPECT_NEAR(var->chan->chan_depth[1][1], 0.6, 1e-12); // the lake level over the bed
    EXPECT_NEAR(var->chan->lake_volume[1], before - 100.0 * var->chan->area[1][1], 1e-9);
    EXPECT_NE(out.find("stream link released: [1] lake_elev:  100.60, dslink:2 nx: 1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("node released:[1][1], elev:100.0, depth:0.600, lakeelev:100.6, "
                       "dslink:2,nx: 1, nx1_og: 3\n"),
              std::string::npos)
        << out;
}

TEST_F(LakeTakeover, ReleasedNodeFitsTheLake) {
    for (int n = 2; n <= 3; ++n) {
        var->chan->status_node[n][1] = 1;
        var->chan->area[n][1] = 0.0;
    }
    var->chan->nx[1] = 1;
    // A small lake: the depth is halved until the node holds at most half of it.
    var->chan->lake_volume[1] = 50.0;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(var->chan->nx[1], 3);
    EXPECT_LE(100.0 * var->chan->area[2][1], 25.0);
    EXPECT_NEAR(var->chan->chan_depth[2][1], 0.6 / 8.0, 1e-12);

    // A lake below the bed and no water at the node above: the node keeps its depth.
    var->chan->nx[1] = 2;
    var->chan->status_node[3][1] = 1;
    var->chan->chan_depth[3][1] = 0.05;
    var->chan->lake_elev[1] = 99.0;
    var->chan->lake_volume[1] = 1000.0;
    depth(2, 1, 0.0);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(var->chan->chan_depth[3][1], 0.05);

    // A negative lake volume is an error, not an endless fit.
    var->chan->nx[1] = 2;
    var->chan->status_node[3][1] = 1;
    var->chan->lake_volume[1] = -5.0;
    var->chan->lake_elev[1] = 100.6;
    EXPECT_EQ(run(), -1);
    EXPECT_NE(out.find("negative volume"), std::string::npos) << out;
    EXPECT_EQ(errptr.stop, 1);
}
