// Depth tables of breakpoint sections: level geometry against hand-worked sections, the
// interpolation between given sections, the pair and level warnings and limits, sampling, and
// the end-of-event bed update of erodible sections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "chan_fixture.h"
#include "channel/chan_bed.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/xsec.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "quality/quality_state.h"
#include "run/run_record.h"

namespace {

using pairs = std::vector<std::pair<double, double>>;

// A section card group at `node`: NPAIRS, NUM_INTERP and the X1 cards.
std::string section(int node, const pairs& pts, int levels) {
    std::string s = "NODE " + std::to_string(node) + "\nNPAIRS " + std::to_string(pts.size()) +
                    "\nNUM_INTERP " + std::to_string(levels) + "\n";
    for (const auto& [x, y] : pts)
        s += "X1 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return s;
}

// A one-link breakpoint file of `nodes` given nodes, all at bed elevation 5.
std::string bp_file(const std::string& sections, int nodes = 3,
                    const std::string& word = "BREAKPOINT") {
    std::string beds;
    for (int k = 1; k <= nodes; ++k)
        beds += "NODE " + std::to_string(k) + "\nELEV 5\n";
    return chan_file(1, nodes, "CONNECT 1 0 0\n",
                     "LINK 1\nDX 10\n" + word + "\nNODES " + std::to_string(nodes) +
                         "\nMANNINGS_N 0.04\n" + beds + sections);
}

// `n` pairs of a V section two metres deep.
pairs v_section(int n) {
    pairs p;
    for (int i = 0; i < n; ++i)
        p.push_back({static_cast<double>(i), std::fabs(i - (n - 1) / 2.0) * 4.0 / (n - 1)});
    return p;
}

constexpr double kNear = 1e-12;

} // namespace

TEST_F(ChanTest, LevelGeometryOfSections) {
    struct level {
        int j;
        double area, top, perim;
    };
    struct geometry_case {
        const char* name;
        pairs pts;
        int levels;
        std::vector<level> expect;
        bool equal_neighbours_message;
    };
    const double r5 = std::sqrt(1.25);
    const std::vector<geometry_case> cases = {
        // Left end below the right: above it the left strip is the triangle from the first
        // station at the water surface to the second breakpoint.
        {"left end lower than right end",
         {{0, 1}, {1, 0}, {2, 3}},
         3,
         {{1, 0.5 + 0.5 / 3.0, 4.0 / 3.0, std::sqrt(2.0) + std::sqrt(1.0 + 1.0 / 9.0)},
          {2, 1.0 + 2.0 / 3.0, 5.0 / 3.0, std::sqrt(5.0) + std::sqrt(4.0 + 4.0 / 9.0)},
          {3, 3.0, 2.0, std::sqrt(10.0) + std::sqrt(10.0)}},
         false},
        // Water against a low end point between two neighbours: one strip under the level
        // over the bed between them, never a negative area.
        {"low left end point",
         {{0, 0}, {1, 2}, {2, 2}},
         2,
         {{1, 0.25, 0.5, std::sqrt(1.25)}, {2, 1.0, 1.0, std::sqrt(5.0)}},
         true},
        {"low right end point",
         {{0, 2}, {1, 2}, {2, 0}},
         2,
         {{1, 0.25, 0.5, std::sqrt(1.25)}, {2, 1.0, 1.0, std::sqrt(5.0)}},
         false},
        // A shelf lying exactly at a level adds nothing there.
        {"flat shelf at a level",
         {{0, 3}, {1, 1}, {2, 1}, {3, 0}, {4, 3}},
         3,
         {{1, 0.5 + 0.5 / 3.0, 4.0 / 3.0, std::sqrt(2.0) + std::sqrt(1.0 + 1.0 / 9.0)}},
         false},
        // End points the two highest: the top level spans the whole section.
        {"end points highest",
         {{0, 3}, {1, 1}, {3, 1}, {4, 3}},
         4,
         {{4, 6.0, 4.0, 2.0 + 4.0 * r5}},
         false},
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(c.name);
        var = std::make_unique<run_record>();
        grid({"11"}, 100.0);
        errptr = err_struct();
        read(bp_file(section(1, c.pts, c.levels)));
        EXPECT_EQ(errptr.stop, 0) << out;
        for (const level& e : c.expect) {
            EXPECT_NEAR(var->chan->xarea[e.j][1], e.area, 1e-9) << e.j;
            EXPECT_NEAR(var->chan->xtw[e.j][1], e.top, 1e-9) << e.j;
            EXPECT_NEAR(var->chan->xp[e.j][1], e.perim, 1e-9) << e.j;
            EXPECT_FALSE(std::isnan(var->chan->xk[e.j][1]));
        }
        EXPECT_EQ(out.find("Error in your channel (1). Each Z values must be different from it's "
                           "neighbor\n") != std::string::npos,
                  c.equal_neighbours_message)
            << out;
    }
}

TEST_F(ChanTest, LevelSpacingLimits) {
    struct spacing_case {
        pairs pts;
        int levels;
        double spacing;
    };
    const std::vector<spacing_case> cases = {
        {{{0, 3}, {1, 0}, {2, 3}}, 3, 1.0},
        {{{0, 1}, {1, 0}, {2, 1}}, 10000, 0.0001},
    };
    for (const spacing_case& c : cases) {
        var = std::make_unique<run_record>();
        grid({"11"}, 100.0);
        errptr = err_struct();
        read(bp_file(section(1, c.pts, c.levels)));
        EXPECT_EQ(errptr.stop, 0) << out;
        EXPECT_EQ(var->chan->ht_spc[1], c.spacing);
    }
}

TEST_F(ChanTest, TwoSectionsWithDifferentPairCounts) {
    struct pair_case {
        int first, second, levels_second;
        const char* dropped;
    };
    const std::vector<pair_case> cases = {
        {20, 25, 4, "  ---> Disregarding the last 5 pairs of the second cross-section. <---\n\n"},
        {25, 20, 6, "  ---> Disregarding the last 5 pairs of the first cross-section. <---\n\n"},
    };
    for (const pair_case& c : cases) {
        var = std::make_unique<run_record>();
        grid({"11"}, 100.0);
        errptr = err_struct();
        read(bp_file(section(1, v_section(c.first), 4) +
                     section(3, v_section(c.second), c.levels_second)));
        EXPECT_EQ(errptr.stop, 0) << out;
        EXPECT_NE(out.find(std::string("\n\nWARNING!!!! When using two break-point "
                                       "cross-sections the number of pairs \n            must be "
                                       "equal, which they are not for link 1.\n\n") +
                           c.dropped),
                  std::string::npos)
            << out;
        const bool note = c.levels_second != 4;
        EXPECT_EQ(out.find("\nUsing the greater of the two number of interpolation points \nfor "
                           "both cross-section in link 1.\n") != std::string::npos,
                  note);
        for (int k = 1; k <= 3; ++k) {
            const int t = var->chan->table_num[k][1];
            EXPECT_EQ(var->chan->numpairs[t], 20);
            EXPECT_EQ(var->chan->numhts[t], note ? 6 : 4);
        }
    }
}

TEST_F(ChanTest, InterpolatedSpacingBetweenSections) {
    // Spacing 0.5 m at node 1 and 1 m at node 5: node 3 lies halfway.
    read(bp_file(section(1, {{0, 2}, {1, 0}, {2, 2}}, 4) + section(5, {{0, 4}, {2, 0}, {4, 4}}, 4),
                 5));
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_DOUBLE_EQ(var->chan->ht_spc[var->chan->table_num[2][1]], 0.625);
    EXPECT_DOUBLE_EQ(var->chan->ht_spc[var->chan->table_num[3][1]], 0.75);
    // Level 1 of node 3 (depth 0.75): node 1 sampled between its levels 1 and 2 (0.3125), node
    // 5 below its first level (0.375), averaged.
    EXPECT_NEAR(var->chan->xarea[1][var->chan->table_num[3][1]], 0.34375, kNear);
}

// Every section is read with its own pair count: a third, shorter section of a plain link, and
// the shorter second section of an erodible link resampled to the table's count of four.
TEST_F(ChanTest, SectionsKeepTheirOwnPairCounts) {
    read(bp_file(section(1, v_section(5), 4) + section(3, v_section(5), 4) +
                     section(5, v_section(3), 4),
                 5));
    ASSERT_EQ(errptr.stop, 0) << out;
    const int t = var->chan->table_num[5][1];
    EXPECT_EQ(var->chan->numpairs[t], 3);
    // V of slope 2 over its 3 pairs: level 1 (depth 0.5) is 0.5 wide with area 0.125.
    EXPECT_NEAR(var->chan->xtw[1][t], 0.5, kNear);
    EXPECT_NEAR(var->chan->xarea[1][t], 0.125, kNear);

    var = std::make_unique<run_record>();
    grid({"11"}, 100.0);
    errptr = err_struct();
    read(bp_file(section(1, {{0, 2}, {1, 0}, {2, 0}, {3, 2}}, 4) + section(3, v_section(3), 4), 3,
                 "BREAKPOINT_ERODE"));
    ASSERT_EQ(errptr.stop, 0) << out;
    const double xs[] = {0, 0, 2.0 / 3.0, 4.0 / 3.0, 2}, ys[] = {0, 2, 2.0 / 3.0, 2.0 / 3.0, 2};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(var->chan->xbp_lnn[1][3][i], xs[i], kNear) << i;
        EXPECT_NEAR(var->chan->ybp_lnn[1][3][i], ys[i], kNear) << i;
    }
}

TEST(XsecSample, BetweenBelowAndAboveTheLevels) {
    double** col = nullptr;
    d2_alloc(3, 1, &col, "col");
    col[1][1] = 1.0;
    col[2][1] = 3.0;
    col[3][1] = 6.0;
    struct sample_case {
        double d, value;
    };
    const std::vector<sample_case> cases = {
        {0.25, 0.5}, {0.5, 1.0}, {0.75, 2.0}, {1.25, 4.5}, {1.5, 6.0}, {1.75, 7.5},
    };
    for (const sample_case& c : cases)
        EXPECT_DOUBLE_EQ(xsec_sample(col, 1, 0.5, 3, c.d), c.value) << c.d;
    d2_free(&col);
}

TEST_F(ChanTest, JaggedSectionsStopTheRun) {
    // 50 notches make 50 wet segments at the first level: one more than a level holds.
    pairs pts;
    for (int i = 0; i <= 100; ++i)
        pts.push_back({static_cast<double>(i), i % 2 == 0 ? 2.0 : 0.0});
    read(bp_file(section(1, pts, 2)));
    const std::string message = "\n\nThere is a serious problem with a channel cross-section in\n"
                                "link 1.  The cross-section interpolation routine has found\n"
                                "that this cross-section is very jagged, with over 50 'islands'\n"
                                "for certain depths.  Calculating cross-section properties in\n"
                                "this case is very dubious.  Check your cross section, smooth\n"
                                "it if necessary and try again.\n";
    EXPECT_NE(out.find(message), std::string::npos) << out;
    EXPECT_EQ(errptr.stop, 1);
    // Forty-nine segments are kept.
    EXPECT_NEAR(var->chan->xtw[1][1], 49.0, 1e-9);
}

// The bed update of one erodible link of three given nodes (two computational nodes), all at
// bed 5, whose section resamples to a trapezoid 4/3 m wide at the bottom and 2 m deep.
class BedUpdate : public ChanTest {
  protected:
    void SetUp() override {
        ChanTest::SetUp();
        read(bp_file(section(1, {{0, 2}, {1, 0}, {3, 0}, {4, 2}}, 4), 3, "BREAKPOINT_ERODE"));
        ASSERT_EQ(errptr.stop, 0) << out;
        var->quality->sed_porosity = 0.4;
        var->quality->ch_sand_vol.alloc(var->chan->node_dim, var->chan->link_dim, 1, "ch_sand_vol");
        var->chan->new_bel.alloc(var->chan->node_dim, var->chan->link_dim, "new_bel");
        for (int k = 1; k <= 3; ++k) {
            var->chan->max_eros[k][1] = 0.3;
            var->chan->new_bel[k][1] = var->chan->bel[k][1];
            var->chan->ch_sand_vol0[1][k] = 10.0;
            var->quality->ch_sand_vol[k][1][0] = 10.0;
            var->chan->xsec_max_yp[1][k] = var->chan->bel[k][1] + 1.0;
        }
    }
    // Sets node k's bed loss (m3 of bed, porosity included; negative for a deposit).
    void lose(int k, double dv) { var->quality->ch_sand_vol[k][1][0] = 10.0 - dv * (1.0 - 0.4); }
    int update() {
        capture();
        const int n = xsec_update(var.get());
        out = captured();
        return n;
    }
};

TEST_F(BedUpdate, ErosionLowersTheWetBedByTheLostVolume) {
    var->input->sed_flags.adjust_channel_bed = 1;
    const double area_before = var->chan->xarea[4][1];
    std::vector<double> before(var->chan->ybp_lnn[1][1], var->chan->ybp_lnn[1][1] + 5);
    lose(1, 0.5);
    EXPECT_EQ(update(), 1);
    EXPECT_EQ(errptr.stop, 0) << out;
    // The bottom points go down by dz, the banks' feet stay: 8/3 m x dx per metre of dz.
    const double dz = 0.5 / (8.0 / 3.0 * 10.0);
    EXPECT_NEAR(var->chan->new_bel[1][1], 5.0 - dz, 1e-6);
    EXPECT_DOUBLE_EQ(var->chan->bel[1][1], var->chan->new_bel[1][1]);
    double displaced = 0.0;
    const double* x = var->chan->xbp_lnn[1][1];
    const double* y = var->chan->ybp_lnn[1][1];
    for (int i = 2; i <= 4; ++i)
        displaced += 0.5 * ((before[i - 1] - y[i - 1]) + (before[i] - y[i])) * (x[i] - x[i - 1]);
    EXPECT_NEAR(displaced * 10.0, 0.5, 1e-5);
    EXPECT_DOUBLE_EQ(y[1], 2.0);
    EXPECT_DOUBLE_EQ(y[4], 2.0);
    // The table was rebuilt from the deeper section; node 2 was not touched.
    EXPECT_GT(var->chan->xarea[4][1], area_before);
    EXPECT_DOUBLE_EQ(var->chan->new_bel[2][1], 5.0);
    // The lowest bed was fixed at this first update.
    EXPECT_DOUBLE_EQ(var->chan->xsec_low_bel[1][1], 4.7);
}

TEST_F(BedUpdate, WithoutBedAdjustmentOnlyTheNewBedMoves) {
    lose(2, 0.5);
    const double area = var->chan->xarea[4][2];
    EXPECT_EQ(update(), 1);
    EXPECT_LT(var->chan->new_bel[2][1], 5.0);
    EXPECT_DOUBLE_EQ(var->chan->bel[2][1], 5.0);
    EXPECT_DOUBLE_EQ(var->chan->ybp_lnn[1][2][2], 0.0);
    EXPECT_DOUBLE_EQ(var->chan->xarea[4][2], area);
    // A later event end that finds no more loss gives the same new bed: the loss since the
    // section was set is taken from the section's bed, not added to the last new bed.
    const double once = var->chan->new_bel[2][1];
    EXPECT_EQ(update(), 1);
    EXPECT_DOUBLE_EQ(var->chan->new_bel[2][1], once);
}

TEST_F(BedUpdate, LowestBedStopsErosionNotDeposition) {
    lose(1, 10.0); // more than max_eros of bed: the new bed stops at the lowest allowed one
    EXPECT_EQ(update(), 1);
    EXPECT_DOUBLE_EQ(var->chan->new_bel[1][1], 4.7);
    lose(1, 10.5);
    EXPECT_EQ(update(), 0);
    EXPECT_DOUBLE_EQ(var->chan->new_bel[1][1], 4.7);
    lose(1, -0.5);
    EXPECT_EQ(update(), 1);
    EXPECT_NEAR(var->chan->new_bel[1][1], 5.0 + 0.5 / (8.0 / 3.0 * 10.0), 1e-6);
    // The lowest bed stays as the first update found it.
    var->chan->bel[1][1] = 3.0;
    lose(1, -0.1);
    update();
    EXPECT_DOUBLE_EQ(var->chan->xsec_low_bel[1][1], 4.7);
}

TEST_F(BedUpdate, ChangeThickerThanTheDepthIsCapped) {
    lose(1, 1000.0);
    EXPECT_EQ(update(), 1);
    EXPECT_NE(out.find("In xsec_update - 3\nIt is impossible that change of stream bed elevation "
                       "is greater than maximum channel depth\nSetting the change in stream bed "
                       "elevation equal to the depth of the channel\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_LT(var->chan->new_bel[1][1], 5.0);
    EXPECT_GE(var->chan->new_bel[1][1], 4.7);
}

TEST_F(BedUpdate, DryNodeTakesNoChange) {
    var->chan->xsec_max_yp[1][1] = var->chan->bel[1][1]; // the water never rose above the bed
    lose(1, 0.5);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(errptr.stop, 0) << out;
    EXPECT_DOUBLE_EQ(var->chan->new_bel[1][1], 5.0);
}

TEST_F(BedUpdate, NodeWithoutTableOrWithNegativeDepthStops) {
    struct stop_case {
        const char* name;
        int table;
        double max_yp;
    };
    const std::vector<stop_case> cases = {
        {"no table", 0, 6.0},
        {"negative depth", 1, 4.0},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        errptr = err_struct();
        var->chan->table_num[1][1] = c.table;
        var->chan->xsec_max_yp[1][1] = c.max_yp;
        lose(1, 0.5);
        EXPECT_EQ(update(), 0);
        EXPECT_EQ(out, "In read_chan_input - 3\nprogram stopped for negative depth, node 1, "
                       "link 1\n");
        EXPECT_EQ(errptr.code, ERR_FATAL_CHANNEL_INPUT);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.file, var->channel_opts->channel_input);
    }
}

// A section whose only low point is its first: the wet points above it never move, the
// displaced volume stays 0, and the update stops after its iteration limit.
TEST_F(BedUpdate, IterationLimitStops) {
    const double y[] = {0, 0.0, 2.0, 2.0, 2.0};
    for (int i = 1; i <= 4; ++i)
        var->chan->ybp_lnn[1][1][i] = y[i];
    lose(1, 0.5);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(out, "In xsec_update- \nprogram stopped for difficulty in convergence, node 1, "
                   "link 1\n");
    EXPECT_EQ(errptr.code, ERR_FATAL_CHANNEL_INPUT);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_DOUBLE_EQ(var->chan->new_bel[1][1], 5.0);
}

// An event end with the bed adjusted: a node whose section is rebuilt keeps its sand as the
// section's sand, also when it is dry at the end, so that the next event end does not take the
// same loss again; a node whose water never rose keeps its gain until it has water.
TEST_F(BedUpdate, EventEndTakesEachChangeOnce) {
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    var->input->sed_flags.adjust_channel_bed = 1;
    for (fixed_array_2d<double>* a : {&ch.area, &ch.chan_depth, &ch.conv, &ch.dconv, &ch.topw})
        a->alloc(ch.node_dim, ch.link_dim, "section");
    lose(1, 0.5);
    lose(2, -0.5);
    ch.xsec_max_yp[1][2] = ch.bel[2][1]; // node 2 stayed dry this event
    const double dz = 0.5 / (8.0 / 3.0 * 10.0);
    capture();
    chan_event_end_bed(var.get());
    out = captured();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NEAR(ch.bel[1][1], 5.0 - dz, 1e-6);
    EXPECT_DOUBLE_EQ(ch.yp[1][1], ch.bel[1][1]); // no water at the end
    EXPECT_DOUBLE_EQ(ch.ch_sand_vol0[1][1], q.ch_sand_vol[1][1][0]);
    EXPECT_DOUBLE_EQ(ch.bel[2][1], 5.0);
    EXPECT_DOUBLE_EQ(ch.ch_sand_vol0[1][2], 10.0);

    // The next event moves no sand, and node 2 has water.
    const double bed1 = ch.bel[1][1];
    ch.xsec_max_yp[1][2] = ch.bel[2][1] + 1.0;
    capture();
    chan_event_end_bed(var.get());
    out = captured();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_DOUBLE_EQ(ch.bel[1][1], bed1);
    EXPECT_NEAR(ch.bel[2][1], 5.0 + dz, 1e-6);
    EXPECT_DOUBLE_EQ(ch.ch_sand_vol0[1][2], q.ch_sand_vol[2][1][0]);
}
