#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rich_column_fixture.h"
#include "soil/richards_rebuild.h"

namespace {

// Layers of 20, 20 and 30 cm at 5, 10 and 10 cm spacing (nodes 1-4, 5-6 and 7-9), 50 cm aquifer
// nodes from 99.30 m down to the aquifer bottom at 95 m, under a surface at 100 m.
constexpr int kDim = 25;
constexpr double kAdz = 0.5;

layered rebuild_soil() {
    layered s{};
    const double t[3] = {20, 20, 30}, d[3] = {5, 10, 10};
    for (int k = 1; k <= 3; ++k) {
        ly(s, LY_THICKNESS, k) = t[k - 1];
        ly(s, LY_SPACING, k) = d[k - 1];
        ly(s, LY_POROSITY, k) = 0.4;
    }
    return s;
}

// The column with its table 13 cm down: nodes of 5, 5 and 3 cm over the saturated node 4.
void base_column(soil_test::test_column& t, rich_rebuild_cell& k) {
    const double dz[5] = {5, 5, 5, 3, 5}, th[5] = {0.2, 0.2, 0.25, 0.35, 0.4};
    for (int j = 0; j <= 4; ++j)
        t.dz[j] = dz[j], t.theta[j] = th[j], t.phead[j] = -30.0;
    t.phead[4] = 2.5;
    k.numcells = 4;
}

// The one-node state under a table at the surface.
void one_node_column(soil_test::test_column& t, rich_rebuild_cell& k) {
    t.dz[0] = t.dz[1] = 5.0;
    t.theta[1] = 0.4, t.phead[1] = 2.5;
    k.numcells = 1, k.yes_exfil = 1;
}

double column_water(const soil_test::test_column& t, int N) {
    double w = 0.0;
    for (int j = 1; j <= N - 1; ++j)
        w += t.dz[j] * t.theta[j];
    return w;
}

struct rebuild_case {
    std::string name;
    double W;               // new water table (m)
    bool from_one_node;     // the column starts in the one-node state
    int gwbound;            // groundwater boundary code
    int N;                  // expected bottom node
    std::vector<double> dz; // expected nodes 1..N - 1
    int yes_exfil;          // expected
};

std::vector<double> deep_nodes() {
    std::vector<double> dz = {5, 5, 5, 5, 10, 10, 10, 10, 10};
    dz.insert(dz.end(), 9, 50.0);
    return dz;
}

// Each relation option, since the carried heads and the hydrostatic fill use them.
TEST(RichardsRebuild, CasesKeepTheWaterLedger) {
    const std::vector<rebuild_case> cases = {
        {"unchanged", 99.87, false, 0, 4, {5, 5, 3}, 0},
        {"fixed-head cell", 99.50, false, 2, 4, {5, 5, 3}, 0},
        {"table above the surface", 100.1, false, 0, 1, {}, 1},
        {"rising within a node, saturating it", 99.875, false, 0, 4, {5, 5, 2.5}, 0},
        {"rising by whole nodes, thin node merged", 99.93, false, 0, 2, {7}, 0},
        {"table in node 1", 99.97, false, 0, 1, {}, 1},
        {"falling within a node", 99.86, false, 0, 4, {5, 5, 4}, 0},
        {"falling within the layer", 99.82, false, 0, 5, {5, 5, 5, 3}, 0},
        {"falling to a thin last node", 99.845, false, 0, 4, {5, 5, 5.5}, 0},
        {"straddling sliver merged", 100.0 - 0.1500001, false, 0, 4, {5, 5, 5.00001}, 0},
        {"falling across a layer", 99.64, false, 0, 7, {5, 5, 5, 5, 10, 6}, 0},
        {"from the one-node state", 99.80, true, 0, 5, {5, 5, 5, 5}, 0},
        {"from the one-node state, within node 1", 99.98, true, 0, 1, {}, 1},
        {"falling below the aquifer bottom", 90.0, false, 0, 19, deep_nodes(), 0},
    };
    const layered s = rebuild_soil();
    const rich_soil_nodes nodes{4, 6, 9};
    for (int option : {RICH_BROOKS, RICH_HAVERCAMP})
        for (const rebuild_case& tc : cases) {
            SCOPED_TRACE(tc.name + (option == RICH_BROOKS ? " (Brooks-Corey)" : " (Haverkamp)"));
            soil_test::test_column t(kDim);
            rich_rebuild_cell k;
            k.elev = 100.0, k.elevgw = tc.W, k.bottom_elev = 95.0;
            k.gwbound = tc.gwbound;
            if (tc.from_one_node)
                one_node_column(t, k);
            else
                base_column(t, k);
            const double before = column_water(t, k.numcells);
            std::vector<double> DZold(kDim + 1), THETAold(kDim + 1);
            const double X =
                update_unsat(t.col, s, nodes, k, kAdz, option, kDim, DZold.data(), THETAold.data());
            ASSERT_EQ(k.numcells, tc.N);
            EXPECT_EQ(k.yes_exfil, tc.yes_exfil);
            ASSERT_EQ(tc.dz.size(), static_cast<size_t>(tc.N - 1));
            for (int j = 1; j <= tc.N - 1; ++j) {
                EXPECT_NEAR(t.dz[j], tc.dz[j - 1], 1e-9) << "node " << j;
                EXPECT_LE(t.theta[j], t.thetas[j]) << "node " << j;
            }
            EXPECT_NEAR(before - column_water(t, k.numcells), X, 1e-12);
            if (tc.gwbound == 2) {
                EXPECT_EQ(X, 0.0);
                EXPECT_EQ(t.theta[3], 0.35); // untouched
            } else if (tc.N > 1) {
                EXPECT_EQ(t.theta[tc.N], 0.4);
                // The spacing of the table's layer.
                EXPECT_EQ(t.dz[tc.N], tc.W > 99.8 ? 5.0 : tc.W > 99.3 ? 10.0 : 100.0 * kAdz);
            } else {
                EXPECT_DOUBLE_EQ(t.phead[1], 2.5 + 100.0 * (tc.W - 100.0));
            }
        }
}

// The signs of the exchange: a rising table takes the absorbed nodes' water, a table falling
// from the surface fills the new nodes from the saturated zone.
TEST(RichardsRebuild, ExchangeSigns) {
    const layered s = rebuild_soil();
    const rich_soil_nodes nodes{4, 6, 9};
    std::vector<double> DZold(kDim + 1), THETAold(kDim + 1);
    {
        soil_test::test_column t(kDim);
        rich_rebuild_cell k;
        k.elev = 100.0, k.elevgw = 99.93, k.bottom_elev = 95.0;
        base_column(t, k);
        // Node 3 (1.05 cm of water) and the 3 cm of node 2 below the new table (0.75 cm).
        EXPECT_NEAR(update_unsat(t.col, s, nodes, k, kAdz, RICH_BROOKS, kDim, DZold.data(),
                                 THETAold.data()),
                    1.8, 1e-12);
    }
    {
        soil_test::test_column t(kDim);
        rich_rebuild_cell k;
        k.elev = 100.0, k.elevgw = 99.80, k.bottom_elev = 95.0;
        one_node_column(t, k);
        const double X = update_unsat(t.col, s, nodes, k, kAdz, RICH_BROOKS, kDim, DZold.data(),
                                      THETAold.data());
        EXPECT_LT(X, 0.0);
        // Hydrostatic: each node's head one node spacing below the one beneath it, less half
        // the difference of their thicknesses.
        EXPECT_DOUBLE_EQ(t.phead[5], 5.0);
        for (int j = 4; j >= 1; --j)
            EXPECT_DOUBLE_EQ(t.phead[j], t.phead[j + 1] - t.dz[j + 1] / 2.0 - t.dz[j] / 2.0);
    }
}

// A table far below the aquifer bottom grows the column into its reserve but never past the
// last node the arrays hold.
TEST(RichardsRebuild, DeepFallStaysInsideTheArrays) {
    const layered s = rebuild_soil();
    const rich_soil_nodes nodes{4, 6, 9};
    constexpr int dim = 14;
    soil_test::test_column t(dim);
    rich_rebuild_cell k;
    k.elev = 100.0, k.elevgw = 80.0, k.bottom_elev = 95.0;
    base_column(t, k);
    std::vector<double> DZold(dim + 1), THETAold(dim + 1);
    const double before = column_water(t, k.numcells);
    const double X =
        update_unsat(t.col, s, nodes, k, kAdz, RICH_BROOKS, dim, DZold.data(), THETAold.data());
    EXPECT_EQ(k.numcells, dim);
    EXPECT_NEAR(before - column_water(t, k.numcells), X, 1e-12);
}

} // namespace
