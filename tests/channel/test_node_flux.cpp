/*
 * Tests update_flux, which fills the discharge array qp from depths, beds, lakes and inflows on
 * small networks built with NetTest's network() and depth() helpers, and update_areas, which
 * advances the area array from that qp and returns the inflow volume while booking other terms
 * through pointers. Where a test checks areas, it calls update_flux first so that update_areas
 * works from the discharges just computed. AquiferLossLimitedToTheNode is the exception: it sets
 * qp by hand and calls update_areas alone. A test that rebuilds the network replaces var, and one
 * that expects a failure also resets errptr, because a failure leaves errptr.stop set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/node_flux.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "net_fixture.h"
#include "run/run_record.h"

namespace {

// A weir with its crest at 100.2 m, 5 m long and the same coefficient both ways, used by
// ContinuityTerms as the single element of its structure link.
hydr_element broad_weir() {
    hydr_element e;
    e.type = HYDR_WEIR;
    e.upinvert = 100.2;
    e.length = 5.0;
    e.coeff_forward = e.coeff_reverse = 0.6;
    return e;
}

} // namespace

class NodeFlux : public NetTest {
  protected:
    // Stream 1 (3 nodes) -> stream 2 (outlet, 3 nodes, bed falling 0.1 m per node).
    void two_links() {
        // Link 1 keeps the helper's spacing of 100 m and flat beds; link 2 is given 50 m spacing,
        // so the junction spacing is (100 + 50) / 2 = 75 m.
        network({{3, LTYPE_TRAPEZOID, 2, {}}, {3, LTYPE_TRAPEZOID, 0, {1}, 50.0}});
        for (int n = 1; n <= 3; ++n)
            var->chan->bel[n][2] = 100.0 - 0.1 * n;
    }
    // Returns update_flux's code: 0 on success and -1 on failure, as the tests check. The time
    // step is 10 s.
    int flux() { return update_flux(var.get(), var->chan->qp, var->chan->area, 10.0, 0.0, 60.0); }
};

TEST_F(NodeFlux, DiffusiveWaveBetweenNodes) {
    two_links();
    for (int n = 1; n <= 3; ++n) {
        depth(n, 1, 0.5);
        depth(n, 2, 0.5);
    }
    // Surfaces on link 1 are then 100.5, 100.8 and 100.5, so node 2 sends 0.3 m of head toward
    // each neighbour, both times through node 2's conveyance.
    depth(2, 1, 0.8); // node 2 stands above both neighbours
    ASSERT_EQ(flux(), 0);
    EXPECT_NEAR(var->chan->qp[1][1], -var->chan->conv[2][1] * std::sqrt(0.3 / 100.0),
                1e-12); // reversed
    EXPECT_NEAR(var->chan->qp[2][1], var->chan->conv[2][1] * std::sqrt(0.3 / 100.0), 1e-12);
    // Across the junction over the mean spacing.
    EXPECT_NEAR(var->chan->qp[3][1], var->chan->conv[3][1] * std::sqrt((100.5 - 100.4) / 75.0),
                1e-12);
    // Normal-depth outflow on the bed slope.
    EXPECT_NEAR(var->chan->qp[3][2], var->chan->conv[3][2] * std::sqrt(0.1 / 50.0), 1e-12);

    // With equal surfaces the discharge is checked to be exactly 0, not merely small.
    depth(2, 1, 0.5); // a flat surface
    ASSERT_EQ(flux(), 0);
    EXPECT_EQ(var->chan->qp[1][1], 0.0);
    EXPECT_EQ(var->chan->qp[2][1], 0.0);
}

// The middle link is lake 1, fed by link 1. The lake's discharge from link 1 falls from conv times
// the square root of (100.5 − 100.3) / 200 to zero once the lake reaches 100.5, the node's own
// surface. It stays at zero above that, rather than turning negative.
TEST_F(NodeFlux, LakeBelowNeverGivesBack) {
    network({{2, LTYPE_TRAPEZOID, 2, {}}, {1, LTYPE_LAKE, 3, {1}}, {3, LTYPE_TRAPEZOID, 0, {2}}},
            1);
    var->chan->lake2link[2] = 1;
    var->chan->bel[3][3] = 99.9;
    depth(2, 1, 0.5);
    struct Case {
        double lake, expect;
    };
    const double conv = var->chan->conv[2][1];
    for (const Case c : {Case{100.3, conv * std::sqrt(0.2 / 200.0)}, Case{100.5, 0.0},
                         Case{100.9, 0.0}}) {
        var->chan->lake_elev[1] = c.lake;
        ASSERT_EQ(flux(), 0);
        EXPECT_NEAR(var->chan->qp[2][1], c.expect, 1e-12) << c.lake;
    }
}

// A one-node outlet fails before any slope check. A three-node outlet whose last bed is raised to
// 100.2 has a bed that rises toward the outlet. The rfind at position 0 checks that the output
// begins with a newline and then the given line.
TEST_F(NodeFlux, OutletFailures) {
    struct Case {
        int nx;
        double last_bed;
        const char* first_line;
    };
    for (const Case c : {Case{1, 100.0, "There is one or less nodes in the outlet link \n"},
                         Case{3, 100.2, "The outlet slope is negative.  Make sure that the bed\n"}}) {
        errptr = err_struct();
        var = std::make_unique<run_record>();
        network({{c.nx, LTYPE_TRAPEZOID, 0, {}}});
        var->chan->bel[c.nx][1] = c.last_bed;
        capture();
        EXPECT_EQ(flux(), -1);
        const std::string out = captured();
        EXPECT_EQ(out.rfind(std::string("\n") + c.first_line, 0), 0u) << out;
        EXPECT_NE(out.find("Program stopped.\n"), std::string::npos);
        EXPECT_EQ(errptr.stop, 1);
    }
}

TEST_F(NodeFlux, HeldOutletPassesOnWhatReachesIt) {
    two_links();
    var->channel_opts->head_bound = 1;
    var->chan->stream_loss = 1;
    var->chan->chan_point_inputs = 1;
    for (int n = 1; n <= 3; ++n) {
        depth(n, 1, 0.5);
        depth(n, 2, 0.6 - 0.05 * n);
    }
    var->chan->qlat[3][2] = 0.01;
    var->chan->qriv[3][2] = -0.002;
    var->chan->chan_point_Q[3 + 2 * var->chan->node_dim] = 0.3;
    ASSERT_EQ(flux(), 0);
    EXPECT_NEAR(var->chan->qp[3][2], var->chan->qp[2][2] + 50.0 * 0.01 - 50.0 * 0.002 + 0.3, 1e-12);
    // Its area keeps its value: the inflows leave at once.
    const double a = var->chan->area[3][2];
    double sewer = 0, out = 0;
    update_areas(var.get(), var->chan->qp, var->chan->area, 10.0, 0.0, 60.0, &sewer, &out);
    EXPECT_EQ(var->chan->area[3][2], a);
}

// The spacings are 100 m on link 1, 80 m on link 3 and 120 m on link 4. With dt = 5 s, lateral
// inflow is 100 × 0.004 × 5 = 2 m3. Link 3's negative lateral is booked in out as −80 × 0.002 × 5
// = −0.8 m3. The first-order inflow of 0.25 at two headwaters gives 2.5 m3.
TEST_F(NodeFlux, ContinuityTerms) {
    // Headwater 1 -> structure 2 -> stream 3 (outlet) <- headwater 4.
    network({{3, LTYPE_TRAPEZOID, 2, {}},
             {2, LTYPE_STRUCTURE, 3, {1}},
             {3, LTYPE_TRAPEZOID, 0, {2, 4}, 80.0},
             {2, LTYPE_TRAPEZOID, 3, {}, 120.0}});
    structure(2, {broad_weir()});
    for (int n = 1; n <= 3; ++n) {
        var->chan->bel[n][3] = 99.9 - 0.05 * n;
        depth(n, 1, 0.3 + 0.1 * n);
        depth(n, 3, 0.5 - 0.05 * n);
    }
    depth(1, 4, 0.4);
    depth(2, 4, 0.2);
    var->channel_opts->first_order_chan_q = 0.25;
    var->chan->qlat[2][1] = 0.004;
    var->chan->qlat[1][3] = -0.002;
    const double dt = 5.0;
    ASSERT_EQ(update_flux(var.get(), var->chan->qp, var->chan->area, dt, 0.0, 60.0), 0);
    EXPECT_GT(var->chan->qp[2][2], 0.0);
    EXPECT_EQ(var->chan->qp[3][1],
              var->chan->qp[1][2]); // the stream above takes the structure's discharge
    // The volume is taken after update_flux but before update_areas, so the difference is exactly
    // one area step.
    const double before = channel_volume();
    double sewer = 0, out = 0, p_in = 0, p_out = 0;
    const double in = update_areas(var.get(), var->chan->qp, var->chan->area, dt, 0.0, 60.0, &sewer,
                                   &out, &p_in, &p_out);
    EXPECT_NEAR(in, 100.0 * 0.004 * dt, 1e-12);
    EXPECT_NEAR(out, -80.0 * 0.002 * dt, 1e-12);
    EXPECT_NEAR(p_in, 2 * 0.25 * dt, 1e-12); // the first-order inflow of both headwaters
    // The network's ledger: inflows less the outlet discharge.
    EXPECT_NEAR(channel_volume() - before, in + out + p_in - var->chan->qp[3][3] * dt, 1e-9);
}

// A lake above a stream link gives the link's first node what the channel's node-to-node
// relation passes from the lake's level to that node's surface, one spacing apart, through the
// node's section at the lake's depth; the node takes exactly that, beside a point series.
TEST_F(NodeFlux, LakeReleasesByItsLevelIntoTheStreamBelow) {
    // Lake 1 -> stream 2 (outlet, 3 nodes 100 m apart, beds at 100 m).
    network({{1, LTYPE_LAKE, 2, {}}, {3, LTYPE_TRAPEZOID, 0, {1}}}, 1);
    // The point series is attached to node 2 of link 2; node 1 receives only the lake's release.
    var->chan->lake2link[1] = 1;
    var->chan->stream_pointsource.alloc(var->chan->node_dim + 1, var->chan->links,
                                        "stream_pointsource");
    ts_struct* ts = tsCreateEmptyTimeSeries();
    ts->times = {0.0, 1.0};
    ts->values = {0.2, 0.4};
    ts->count = 2;
    var->chan->stream_pointsource[2][2] = ts;
    // Manning conveyance of the bottom-2 m, side-slope-1 trapezoid (1/n = 20) at depth y.
    const auto K = [](double y) {
        const double A = (2.0 + y) * y, P = 2.0 + 2.0 * y * std::sqrt(2.0);
        return 20.0 * A * std::pow(A / P, 2.0 / 3.0);
    };
    struct Case {
        const char* what;
        double level, node_depth, volume, expect; // m, m, m3, m3/s
    };
    const double dt = 10.0;
    // Beds are at 100, so a node depth of 0.2 puts the surface at 100.2. For the lake at 100.5,
    // the drop is 0.3 m over one 100 m spacing at lake depth 0.5. A lake holding 2 m3 caps the
    // release at 2 / 10 = 0.2 m3/s.
    const std::vector<Case> cases = {
        {"above the node's surface", 100.5, 0.2, 1e6, K(0.5) * std::sqrt(0.3 / 100.0)},
        {"onto a dry node", 100.4, 0.0, 1e6, K(0.4) * std::sqrt(0.4 / 100.0)},
        {"level with the node's surface", 100.2, 0.2, 1e6, 0.0},
        {"below the node's surface: nothing back", 100.1, 0.2, 1e6, 0.0},
        {"below the node's bed", 99.9, 0.0, 1e6, 0.0},
        {"more than the lake holds", 100.5, 0.0, 2.0, 2.0 / dt},
        {"an overdrawn lake gives nothing", 100.5, 0.0, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        var->chan->lake_elev[1] = c.level;
        var->chan->lake_volume[1] = c.volume;
        for (int n = 1; n <= 3; ++n)
            depth(n, 2, c.node_depth);
        ASSERT_EQ(update_flux(var.get(), var->chan->qp, var->chan->area, dt, 0.5, 60.0), 0);
        EXPECT_NEAR(var->chan->qp[1][1], c.expect, 1e-12 * std::max(1.0, c.expect)) << c.what;
        const double a1 = var->chan->area[1][2], a2 = var->chan->area[2][2];
        double sewer = 0, out = 0, p_in = 0, p_out = 0;
        update_areas(var.get(), var->chan->qp, var->chan->area, dt, 0.5, 60.0, &sewer, &out, &p_in,
                     &p_out);
        // Node areas change by the net discharge times dt over the 100 m spacing. Node 2 also
        // receives 0.3 m3/s from the series, which lies halfway between its values 0.2 and 0.4.
        EXPECT_NEAR(var->chan->area[1][2], a1 + (c.expect - var->chan->qp[1][2]) * dt / 100.0,
                    1e-12)
            << c.what;
        EXPECT_NEAR(var->chan->area[2][2],
                    a2 + (var->chan->qp[1][2] - var->chan->qp[2][2] + 0.3) * dt / 100.0, 1e-12)
            << c.what;
        EXPECT_NEAR(p_in, 0.3 * dt, 1e-12) << c.what; // the series, not the lake
    }

    // A one-node outlet held by a head boundary passes the lake's release on with its own
    // lateral inflow.
    var = std::make_unique<run_record>();
    // A fresh run_record with a one-node outlet: the head-held node passes on the lake release
    // plus 100 m × 0.01 of lateral inflow.
    network({{1, LTYPE_LAKE, 2, {}}, {1, LTYPE_TRAPEZOID, 0, {1}}}, 1);
    var->chan->lake2link[1] = 1;
    var->channel_opts->head_bound = 1;
    var->chan->lake_elev[1] = 100.5;
    var->chan->lake_volume[1] = 1e6;
    depth(1, 2, 0.2);
    var->chan->qlat[1][2] = 0.01;
    ASSERT_EQ(update_flux(var.get(), var->chan->qp, var->chan->area, dt, 0.5, 60.0), 0);
    EXPECT_NEAR(var->chan->qp[1][1], K(0.5) * std::sqrt(0.3 / 100.0), 1e-12);
    EXPECT_NEAR(var->chan->qp[1][2], var->chan->qp[1][1] + 100.0 * 0.01, 1e-12);
}

TEST_F(NodeFlux, AquiferLossLimitedToTheNode) {
    network({{3, LTYPE_TRAPEZOID, 0, {}}});
    var->chan->stream_loss = 1;
    struct Case {
        const char* what;
        double q1, q2, qriv, expect_area;
    };
    // Node 2 holds 1 m2 x 100 m; dt 10 s.
    const std::vector<Case> cases = {
        {"small loss", 0.0, 0.0, -0.01, 1.0 - 0.01 * 10.0},
        {"other terms add: the loss takes V", 2.0, 0.0, -1.0, 2.0 * 10.0 / 100.0},
        {"other terms remove: the node ends dry", 0.0, 2.0, -1.0, 0.0},
    };
    for (const auto& c : cases) {
        var->chan->area[2][1] = 1.0;
        var->chan->qp[1][1] = c.q1;
        var->chan->qp[2][1] = c.q2;
        var->chan->qriv[2][1] = c.qriv;
        double sewer = 0, out = 0;
        update_areas(var.get(), var->chan->qp, var->chan->area, 10.0, 0.0, 60.0, &sewer, &out);
        EXPECT_NEAR(var->chan->area[2][1], c.expect_area, 1e-12) << c.what;
    }
}
