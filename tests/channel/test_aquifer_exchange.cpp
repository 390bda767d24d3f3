// The stream- and lake-aquifer exchange on one channel node over one stream cell and one lake
// cell: the cases of the riverbed and lake-bed rules in one table, a table beyond the largest,
// and a non-number exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "output/output_fixtures.h"
#include "channel/aquifer_exchange.h"

namespace {

using output_test::captured;

// One link of one node: bed 100 m, trapezoid bottom 2 m, side slope 1, under a cell whose
// ground is at 102 m and whose aquifer bottom is at 90 m; conductance 1/3600 per s.
struct one_node {
    // Arrays are read from index 1, row first: [1][1] is node 1 of link 1, or entry 1 of stream
    // cell 1, and index 0 stays unused, as the leading 0 of each plain array below shows.
    fixed_array_2d<double> bel, depth, bottom, ss, ss2, bank, xtw, rk, rt, qriv, gst_qriv, pct;
    fixed_array_2d<int> tnum, glink, gnode, gnum;
    // Slot 1 of each plain array is the one link, stream cell or grid cell; the cell's boundary
    // code 4 is what the lake cases replace with 7 or 1.
    int ltype[2]{0, LTYPE_TRAPEZOID}, nx[2]{0, 1}, og[2]{0, 1}, ncell[2]{0, 1}, code[2]{0, 4};
    int numhts[2]{0, 3}, lake_mask[2]{0, 0};
    double ht_spc[2]{0.0, 0.4}, h[2]{0.0, 95.0}, bot[2]{0.0, 90.0}, elev[2]{0.0, 102.0};
    double ks[2]{0.0, 1e-6}, lake_elev[2]{0.0, 0.0}, lake_m[2]{0.0, 50.0}, qlake[2]{0.0, 0.0};
    chan_aquifer_view v;
    one_node() {
        for (auto* a :
             {&bel, &depth, &bottom, &ss, &ss2, &bank, &xtw, &rk, &rt, &qriv, &gst_qriv, &pct})
            a->alloc(4, 2, "test");
        for (auto* a : {&tnum, &glink, &gnode, &gnum})
            a->alloc(2, 2, "test");
        bel[1][1] = 100.0;
        bottom[1][1] = 2.0;
        ss[1][1] = 1.0;
        ss2[1][1] = 3.0;
        bank[1][1] = 0.3;
        rk[1][1] = 1.0;
        rt[1][1] = 1.0;
        pct[1][1] = 1.0;
        glink[1][1] = gnode[1][1] = gnum[1][1] = 1;
        tnum[1][1] = 1;
        // Top widths of the breakpoint table at its three heights; the breakpoint cases
        // interpolate between them and extrapolate beyond them with the 0.4 m spacing of ht_spc.
        xtw[1][1] = 4.0;
        xtw[2][1] = 6.0;
        xtw[3][1] = 7.0;
        // The tests write inputs into the fixture's arrays after construction and read results
        // back from qriv, gst_qriv and qlake, so the view refers to those arrays rather than
        // holding copies of them.
        v.links = 1;
        v.ltype = ltype;
        v.nx = nx;
        v.og_nx1 = og;
        v.bel = bel;
        v.chan_depth = depth;
        v.bottom = bottom;
        v.sslope = ss;
        v.sslope2 = ss2;
        v.bankfull_dep = bank;
        v.table_num = tnum;
        v.max_table = 1;
        v.xtw = xtw;
        v.numhts = numhts;
        v.ht_spc = ht_spc;
        v.riverbed_k = rk;
        v.riverbed_thickness = rt;
        v.streamcells = 1;
        v.gst_ncellsingrid = ncell;
        v.gst_link = glink;
        v.gst_node = gnode;
        v.gst_gnum = gnum;
        v.gst_pct = pct;
        v.num_cells = 1;
        v.elevgw = h;
        v.bottom_elev = bot;
        v.elev = elev;
        v.gwbound = code;
        v.ks_map = ks;
        v.lake_mask = lake_mask;
        v.lake_elev = lake_elev;
        v.lakebed_thickness = lake_m;
        v.gridsize = 10.0;
        v.gw_simulation = v.water_table = v.stream_loss = 1;
        v.qriv = qriv;
        v.gst_qriv = gst_qriv;
        v.gst_qlake = qlake;
    }
};

// The header's riverbed conductance; each stream expectation below is a height difference times C
// times a width.
constexpr double C = 1.0 / 3600.0;

TEST(GwExchange, RiverbedCases) {
    struct tcase {
        const char* what;
        int type;
        double depth, head;
        int water_table;
        double want;
        // The call's return: 0 where nothing is exchanged, 1 where the stream gains (positive
        // want), 2 where it loses.
        int result;
    };
    const double half = 0.2; // half the first height spacing
    // Worked widths: the trapezoid (bottom 2, slope 1) is 3 m wide at 0.5 m and 4 m at 1 m, the
    // head's height above the bed in the gaining case; the table's 4 and 6 m at 0.4 and 0.8 m give
    // 5 m at 0.6 m; its last step of 1 m per 0.4 m, carried past 1.2 m, gives 8 m at 1.6 m; and
    // below the first height the first width is scaled by the depth ratio 0.5 to the power 5/3.
    const tcase cases[] = {
        {"dry channel over a deep aquifer", LTYPE_TRAPEZOID, 0.0, 95.0, 1, 0.0, 0},
        {"wet channel over a deep aquifer loses depth C P", LTYPE_TRAPEZOID, 0.5, 95.0, 1,
         -0.5 * C * 3.0, 2},
        {"head 0.5 m above the surface gains", LTYPE_TRAPEZOID, 0.5, 101.0, 1, 0.5 * C * 4.0, 1},
        {"head between bed and surface loses", LTYPE_TRAPEZOID, 0.5, 100.2, 1, -0.3 * C * 3.0, 2},
        {"compound section above its bank", LTYPE_DOUBLE_TRAP, 0.5, 95.0, 1,
         -0.5 * C * (2.0 + 1.0 + 2.0 * 0.2 * 3.0), 2},
        {"breakpoint at half the first spacing", LTYPE_BREAKPOINT, half, 95.0, 1,
         -half * C * 4.0 * std::pow(0.5, 5.0 / 3.0), 2},
        {"breakpoint between heights", LTYPE_BREAKPOINT, 0.6, 95.0, 1, -0.6 * C * 5.0, 2},
        {"breakpoint above the table", LTYPE_BREAKPOINT, 1.6, 95.0, 1, -1.6 * C * 8.0, 2},
        {"no water table: the depth drives", LTYPE_TRAPEZOID, 0.5, 101.0, 0, -0.5 * C * 3.0, 2},
    };
    for (const tcase& t : cases) {
        // A fresh fixture per case, so no case inherits another's depth, head or result.
        one_node o;
        o.ltype[1] = t.type;
        o.depth[1][1] = t.depth;
        o.h[1] = t.head;
        o.v.water_table = t.water_table;
        EXPECT_EQ(chan_aquifer_exchange(o.v), t.result) << t.what;
        // The one cell holds the whole node (gst_pct 1), so the cell's share equals the node's
        // exchange.
        EXPECT_NEAR(o.qriv[1][1], t.want, 1e-15) << t.what;
        EXPECT_NEAR(o.gst_qriv[1][1], t.want, 1e-15) << t.what;
    }
}

TEST(GwExchange, NoExchangeAboveTheGroundBelowTheSurfaceNorFromAnEmptyAquifer) {
    one_node o; // ground below the channel surface
    // The head 100.4 lies between this ground and the 100.5 m water surface; the expected exchange
    // is none.
    o.elev[1] = 100.3;
    o.depth[1][1] = 0.5;
    o.h[1] = 100.4;
    chan_aquifer_exchange(o.v);
    EXPECT_EQ(o.qriv[1][1], 0.0);

    one_node e; // head above the surface, 5 mm above the aquifer bottom
    e.depth[1][1] = 0.5;
    e.h[1] = 101.0;
    // Only 5 mm of aquifer lies beneath the head, and nothing is exchanged.
    e.bot[1] = 100.995;
    chan_aquifer_exchange(e.v);
    EXPECT_EQ(e.qriv[1][1], 0.0);
}

TEST(GwExchange, LakeBedCases) {
    struct tcase {
        const char* what;
        double lake, head;
        int water_table, code;
        double want;
    };
    // K is the fixture's ks, M its lakebed thickness 50 written as 0.5, and W its grid size; each
    // expectation is the driving height times K / M times W, negative where the lake loses: 1 m of
    // lake over the 102 m ground, or 0.5 m of head above a 102 m lake.
    const double K = 1e-6, M = 0.5, W = 10.0;
    const tcase cases[] = {
        {"lake 1 m deep, no water table", 103.0, 0.0, 0, 7, -1.0 * K / M * W},
        {"aquifer above the lake feeds it", 102.0, 102.5, 1, 7, 0.5 * K / M * W},
        {"aquifer below the ground: the depth drives", 103.0, 95.0, 1, 7, -1.0 * K / M * W},
        {"cell not coded 7 under groundwater", 103.0, 95.0, 1, 1, 0.0},
    };
    for (const tcase& t : cases) {
        one_node o;
        // Stream exchange is off, so only the lake path writes.
        o.v.stream_loss = 0;
        o.v.lake_gw_exchange = o.v.lakes_present = 1;
        o.lake_mask[1] = 1;
        o.lake_elev[1] = t.lake;
        o.h[1] = t.head;
        o.code[1] = t.code;
        o.v.water_table = t.water_table;
        chan_aquifer_exchange(o.v);
        EXPECT_NEAR(o.qlake[1], t.want, 1e-20) << t.what;
    }
}

TEST(GwExchange, TableBeyondTheLargestStopsTheRun) {
    // errptr is shared by every test; it is cleared before and after so that this stop reaches no
    // other test.
    errptr = err_struct();
    one_node o;
    o.ltype[1] = LTYPE_BREAKPOINT;
    // Table 2 lies beyond max_table 1; the call prints the error, raises the stop flag and returns
    // 0.
    o.tnum[1][1] = 2;
    o.depth[1][1] = 0.5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(chan_aquifer_exchange(o.v), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in section: Request for table beyond max. table number.\n");
    EXPECT_EQ(errptr.stop, 1);
    errptr = err_struct();
}

TEST(GwExchange, NonNumberExchangeIsZeroedWithThreeLines) {
    one_node o;
    o.depth[1][1] = 0.5;
    // With zero bed conductivity over zero thickness the exchange comes out not a number; the
    // three lines below are printed and qriv is set to 0.
    o.rk[1][1] = 0.0;
    o.rt[1][1] = 0.0;
    const std::string out = captured([&] { chan_aquifer_exchange(o.v); });
    EXPECT_EQ(out, "qriv in node 1 link 1 is not a number\nqriv set to zero in this node \n"
                   "check your input \n");
    EXPECT_EQ(o.qriv[1][1], 0.0);
}

} // namespace
