/*
 * Drives chan_wash_transport through a fixture that feeds wash load into channel nodes and lakes,
 * runs one step, and adds up what leaves at the outlet and what settles in lakes. Each test can
 * then check that the load still in nodes and lakes, plus what left, equals what came in. wet_all
 * must run before step, because it sets the flows and the per-node step volumes that the transport
 * reads. The tests cover the balance on several networks in both flow directions, capped reverse
 * draws at a junction, limits on lake settling, and a dry node with the outlet rate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chan_sed_fixture.h"
#include "quality/chan_wash.h"

namespace {

// Runs wash-load steps with the channel step's per-step lake tallies cleared as the channel
// sediment exchange clears them, and keeps the ledger of what came in and went out.
class ChanWash : public ChanSedTest {
  protected:
    // Step length in seconds; wet_all divides qvol by it to get a rate, so a qvol of 60 gives 1
    // per second.
    static constexpr double dt = 60.0;
    // Totals since the last reset; the fixture keeps them across build calls, so each case loop
    // zeroes them itself.
    double outlet = 0.0, lateral = 0.0, into_lakes = 0.0, settled = 0.0;

    // Only ordinary links get a flow set, but every node gets qvol in qp_vol_sed, so a negative
    // qvol turns the flow around everywhere at once.
    void wet_all(double qvol) {
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int j = 1; j <= var->chan->nx[l]; ++j)
                flow(j, l, 0.5, qvol / dt);
        }
        // Every node, structure and lake nodes included, passes the same volume.
        for (int l = 1; l <= var->chan->links; ++l)
            for (int j = 1; j <= var->chan->nx[l]; ++j)
                var->chan->qp_vol_sed[j][l] = qvol;
    }
    // Each call books add per wash class at every node of the ordinary links, so with 2 classes a
    // 3-node link adds 6 × add to lateral; it also books to_lake per class in each lake.
    void step(double add, double to_lake = 0.0) {
        const int nw = var->quality->num_wash_classes;
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int j = 1; j <= var->chan->nx[l]; ++j)
                for (int p = 1; p <= nw; ++p) {
                    var->quality->qlat_sed[j][l][p] = add;
                    lateral += add;
                }
        }
        for (int L = 1; L <= var->chan->num_lakes; ++L)
            for (int p = 1; p <= nw; ++p) {
                var->quality->sed_vol_overland_to_lake[L][p] = to_lake;
                into_lakes += to_lake;
            }
        chan_wash_transport(var.get(), dt);
        // The outlet rate is multiplied by dt so that outlet holds a volume, comparable with the
        // nodes and lakes.
        outlet += var->quality->qs_out_chan_wash[0] * dt;
        // Taking the settled volume and then zeroing every lake tally means each step's settling
        // and lake inputs enter the ledger exactly once.
        for (int L = 1; L <= var->chan->num_lakes; ++L)
            for (int p = 1; p <= nw; ++p) {
                settled += var->quality->SS_vol_lake_settled[L][p];
                var->quality->SS_vol_lake_settled[L][p] = 0.0;
                var->quality->sed_vol_overland_to_lake[L][p] = 0.0;
                var->quality->SS_vol_chan_to_lake[L][p] = 0.0;
                var->quality->SS_vol_lake_to_chan[L][p] = 0.0;
            }
    }
    double lake_wash() const {
        double sum = 0.0;
        for (int L = 1; L <= var->chan->num_lakes; ++L)
            for (int p = 1; p <= var->quality->num_wash_classes; ++p)
                sum += var->quality->SS_vol_lake[L][p];
        return sum;
    }
    // The tolerance is relative to the input, so before any input it is zero; the first step
    // already brings 0.2 per node and class.
    void expect_ledger() {
        const double in = lateral + into_lakes;
        EXPECT_NEAR(node_wash() + outlet + lake_wash() + settled, in, 1e-12 * in);
    }
};

// Every network runs 30 steps: 0.2 per node and class over the first 10, and 0.1 per lake and
// class on all 30 when a lake exists, with the ledger checked after every step.
TEST_F(ChanWash, LedgerClosesWithAndWithoutLakes) {
    const int lake_link = LTYPE_LAKE, structure = LTYPE_STRUCTURE, trap = LTYPE_TRAPEZOID;
    // In the Y, links 1 and 2 carry 3 in their third field and link 3 lists {1, 2}; each reverse
    // case repeats its network with qvol negated.
    struct wash_case {
        const char* name;
        std::vector<net_link> links;
        int lakes;
        double qvol; // m3 per step through every node
    } cases[] = {
        {"one link", {{3, trap, 0, {}, 100.0}}, 0, 60.0},
        {"one link, reverse", {{3, trap, 0, {}, 100.0}}, 0, -60.0},
        {"a Y",
         {{3, trap, 3, {}, 100.0}, {2, trap, 3, {}, 100.0}, {3, trap, 0, {1, 2}, 100.0}},
         0,
         60.0},
        {"a Y, reverse",
         {{3, trap, 3, {}, 100.0}, {2, trap, 3, {}, 100.0}, {3, trap, 0, {1, 2}, 100.0}},
         0,
         -60.0},
        {"lake drained through a structure",
         {{3, trap, 2, {}, 100.0},
          {1, lake_link, 3, {1}, 100.0},
          {1, structure, 4, {2}, 100.0},
          {3, trap, 0, {3}, 100.0}},
         1,
         60.0},
        {"lake drained through a structure, reverse",
         {{3, trap, 2, {}, 100.0},
          {1, lake_link, 3, {1}, 100.0},
          {1, structure, 4, {2}, 100.0},
          {3, trap, 0, {3}, 100.0}},
         1,
         -60.0},
        {"lake drained by a stream",
         {{3, trap, 2, {}, 100.0}, {1, lake_link, 3, {1}, 100.0}, {3, trap, 0, {2}, 100.0}},
         1,
         60.0},
        {"lake drained by a stream, reverse",
         {{3, trap, 2, {}, 100.0}, {1, lake_link, 3, {1}, 100.0}, {3, trap, 0, {2}, 100.0}},
         1,
         -60.0},
    };
    for (const wash_case& c : cases) {
        SCOPED_TRACE(c.name);
        outlet = lateral = into_lakes = settled = 0.0;
        build(c.links, 2, 1, c.lakes);
        if (c.lakes > 0) lake(1, {1, 2}, 100.0, 101.0, 1000.0);
        wet_all(c.qvol);
        for (int s = 1; s <= 30; ++s) {
            step(s <= 10 ? 0.2 : 0.0, c.lakes > 0 ? 0.1 : 0.0);
            expect_ledger();
            for (int l = 1; l <= var->chan->links; ++l)
                for (int j = 1; j <= var->chan->nx[l]; ++j)
                    EXPECT_GE(var->quality->ch_wash_vol[j][l][0], 0.0);
        }
        // Only forward flow must reach the outlet; the reverse cases need only a closed ledger and
        // no negative node.
        if (c.qvol > 0) {
            EXPECT_GT(outlet, 0.0);
        }
        // After 30 steps of lake input, some of it must have settled.
        if (c.lakes > 0) {
            EXPECT_GT(settled, 0.0);
            EXPECT_GE(lake_wash(), 0.0);
        }
    }
}

// Reverse flow out of a junction node draws on what it holds, whatever the two volumes.
TEST_F(ChanWash, ReverseFlowAtAJunctionTakesNoMoreThanTheNodeHolds) {
    const int trap = LTYPE_TRAPEZOID;
    build({{2, trap, 3, {}, 100.0}, {2, trap, 3, {}, 100.0}, {2, trap, 0, {1, 2}, 100.0}}, 1, 0);
    wet_all(0.0);
    // The two feeding links' last nodes draw 5000 and 9000 back out of the junction; at its
    // concentration of 1/300 that asks for about 46.7, while the node holds only 1.
    var->chan->qp_vol_sed[2][1] = -5000.0;
    var->chan->qp_vol_sed[2][2] = -9000.0;
    var->quality->ch_wash_vol[1][3][1] = var->quality->ch_wash_vol[1][3][0] = 1.0;
    // The concentration array is flat and indexed as node + link × node_dim.
    var->quality->SS_node_conc_vol[1 + 3 * var->chan->node_dim][1] = 1.0 / 300.0;
    const double before = node_wash();
    chan_wash_transport(var.get(), dt);
    EXPECT_GE(var->quality->ch_wash_vol[1][3][1], 0.0);
    // Whatever leaves the nodes must show up at the outlet, so the node total plus the outlet
    // volume equals the starting total.
    EXPECT_NEAR(node_wash() + var->quality->qs_out_chan_wash[0] * dt, before, 1e-12);
    // The predictor empties the node, the corrector finds it empty: half of it moves.
    const double drawn = var->quality->ch_wash_vol[2][1][1] + var->quality->ch_wash_vol[2][2][1];
    EXPECT_GT(drawn, 0.0);
    EXPECT_LE(drawn, 1.0);
    EXPECT_NEAR(drawn + var->quality->ch_wash_vol[1][3][1], 1.0, 1e-12);
}

TEST_F(ChanWash, LakeSettlingNeverTakesMoreThanTheLakeHolds) {
    const int trap = LTYPE_TRAPEZOID;
    struct lake_case {
        const char* name;
        double volume, elev;
    } cases[] = {
        // Three cells 10 m deep hold 3000 m3 over them; the lake holds 50 m3.
        {"cells deeper than the lake's water", 50.0, 110.0},
        {"a lake of 1e-8 m3", 1e-8, 110.0},
    };
    for (const lake_case& c : cases) {
        SCOPED_TRACE(c.name);
        outlet = lateral = into_lakes = settled = 0.0;
        // A two-node link drains into a one-node lake link, and lake 1 lies over cells 1 to 3.
        build({{2, trap, 2, {}, 100.0}, {1, LTYPE_LAKE, 0, {1}, 100.0}}, 1, 0, 1);
        lake(1, {1, 2, 3}, 100.0, c.elev, c.volume);
        var->quality->sed_fall[1] = 1.0; // settles the whole depth in a step
        var->quality->SS_vol_lake[1][1] = 2.0;
        var->quality->SS_conc_vol_lake[1][1] = 2.0 / 50.0;
        // The lake's starting 2 is booked as input, so all of it must end up either settled or
        // still in the lake.
        into_lakes = 2.0;
        wet_all(0.0);
        step(0.0);
        EXPECT_GE(var->quality->SS_vol_lake[1][1], 0.0);
        EXPECT_NEAR(settled + lake_wash(), 2.0, 1e-12);
        // The lake of 1e-8 must settle its whole 2 and keep exactly nothing.
        if (c.volume <= 1e-8) {
            EXPECT_EQ(lake_wash(), 0.0);
        }
        // The three cells' deposits may total no more than the 2 the lake held, even though their
        // depth would let far more settle at a fall speed of 1.
        double deposited = 0.0;
        for (int cell = 1; cell <= 3; ++cell)
            deposited += var->quality->ov_sed->vol_sed[cell][1][SED_STORE_DEPOSITED];
        EXPECT_LE(deposited, 2.0 + 1e-12);
    }
}

// A node that runs dry loses its wash load; the outlet rate is the mean flux over the step.
TEST_F(ChanWash, DryNodeAndOutletRate) {
    // A single link of two nodes; node 1 is then given zero depth and zero flow.
    build({{2, LTYPE_TRAPEZOID, 0, {}, 100.0}}, 1, 0);
    wet_all(0.0);
    flow(1, 1, 0.0, 0.0);
    // Indexes 0 and 1 get the same start, so the load reads the same through either index before
    // the step.
    var->quality->ch_wash_vol[1][1][1] = var->quality->ch_wash_vol[1][1][0] = 0.5;
    var->quality->ch_wash_vol[2][1][1] = var->quality->ch_wash_vol[2][1][0] = 3.0;
    var->quality->SS_node_conc_vol[2 + var->chan->node_dim][1] = 0.01;
    var->chan->qp_vol_sed[2][1] = 30.0;
    chan_wash_transport(var.get(), dt);
    // The dry node's 0.5 is dropped rather than passed on: node 2 and the outlet do not receive
    // it.
    EXPECT_EQ(var->quality->ch_wash_vol[1][1][1], 0.0);
    // Predictor 0.01 x 30; corrector from (3 - 0.3) / 300 x 30.
    const double mean = 0.5 * (0.3 + 2.7 / 300.0 * 30.0);
    // 0.5 × (0.3 + 0.27) = 0.285 leaves over the step, and node 2 keeps 3 − 0.285 = 2.715.
    EXPECT_NEAR(var->quality->qs_out_chan_wash[1] * dt, mean, 1e-12);
    EXPECT_NEAR(var->quality->ch_wash_vol[2][1][1], 3.0 - mean, 1e-12);
}

} // namespace
