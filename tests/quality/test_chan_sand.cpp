#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chan_sed_fixture.h"
#include "framework/errors.h"
#include "quality/chan_sand.h"

namespace {

TEST(SandCapacity, UnitStreamPowerOfATrapezoid) {
    // 0.5 mm sand at 20 C; bottom 5 m, side slope 2, depth 0.5 m, 3 m3/s, friction slope 0.001.
    const sand_grain g = sand_grain_of(0.5, sed_kin_viscosity(20.0));
    const double A = 5.0 * 0.5 + 2.0 * 0.25;
    const double P = 5.0 + 2.0 * 0.5 * std::sqrt(5.0);
    const double C = sand_concentration(g, 3.0 / A, A / P, 0.001);
    EXPECT_NEAR(C, 547.4, 0.05);
    EXPECT_NEAR(sand_capacity(3.0, C), 6.197e-4, 5e-7);
    EXPECT_NEAR(sand_capacity(-3.0, C), -6.197e-4, 5e-7);
}

TEST(SandCapacity, CriticalRatioAndThresholds) {
    EXPECT_NEAR(sand_critical_ratio(std::nextafter(70.0, 0.0)), 2.0605, 5e-5);
    EXPECT_EQ(sand_critical_ratio(70.0), 2.05);
    EXPECT_GT(sand_critical_ratio(1.2), 0.0);
    const sand_grain g = sand_grain_of(0.5, sed_kin_viscosity(20.0));
    // Grain Reynolds number below 1.2: a hydraulic radius of 1e-6 m.
    EXPECT_EQ(sand_concentration(g, 1.0, 1e-6, 0.001), 0.0);
    // Flow slower than the critical velocity.
    EXPECT_EQ(sand_concentration(g, 0.01, 0.4, 0.001), 0.0);
    EXPECT_EQ(sand_concentration(g, 1.0, 0.4, 0.0), 0.0);
}

TEST(SandBed, StartingVolumes) {
    EXPECT_NEAR(trapezoid_bed_sand(0.4, 0.3, 5.0, 100.0), 90.0, 1e-12);
    EXPECT_EQ(trapezoid_bed_sand(0.4, 0.0, 5.0, 100.0), 0.0);
    // Stations 10 m apart, table 2 m high with 12 m2 at its top, 0.3 m erodible.
    EXPECT_NEAR(breakpoint_bed_sand(0.4, 0.3, 10.0, 100.0, 2.0, 12.0),
                0.6 * (10.0 * 100.0 * 2.3 - 100.0 * 12.0), 1e-9);
}

// The bed rule: an unchanged bed keeps its elevation, a loss lowers it by at most max_eros,
// a gain raises it by the depth the gained sand fills in the trapezoid.
TEST(SandBed, ElevationRule) {
    const double start = trapezoid_bed_sand(0.4, 0.3, 5.0, 100.0); // 90 m3
    struct bed_case {
        const char* name;
        double sand, z, expected;
    } cases[] = {
        {"unchanged", start, 2.0, 10.0},
        {"half lost", start / 2.0, 2.0, 10.0 - 0.15},
        {"all lost", 0.0, 2.0, 10.0 - 0.3},
        {"gain, side slope 2", start + 60.0, 2.0, 10.0 + (std::sqrt(33.0) - 5.0) / 4.0},
        {"gain, rectangle", start + 60.0, 0.0, 10.0 + 0.2},
    };
    for (const bed_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(sand_bed_elevation(10.0, c.sand, 0.4, 0.3, 5.0, c.z, 100.0), c.expected, 1e-12);
    }
}

class ChanSandSetup : public ChanSedTest {};

TEST_F(ChanSandSetup, ErodibleBedsStartFull) {
    build({{3, kErodibleTrap, 0, {}, 100.0}}, 1, 2);
    ASSERT_EQ(errptr.stop, 0);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(var->quality->ch_sand_vol[j][1][0], 90.0, 1e-12);
        EXPECT_NEAR(var->quality->ch_sand_vol[j][1][3], 90.0, 1e-12);
        EXPECT_EQ(var->quality->ch_sand_vol[j][1][1], 0.0);
        EXPECT_EQ(var->chan->new_bel[j][1], var->chan->bel[j][1]);
        EXPECT_EQ(var->quality->org_bel[j][1], var->chan->bel[j][1]);
    }
    EXPECT_NEAR(var->quality->run_init_chan_sand_vol, 270.0, 1e-12);
    // No lakes, no lake arrays.
    EXPECT_EQ(var->quality->SS_vol_lake.get(), nullptr);
    EXPECT_EQ(var->quality->lake_depo_vol.get(), nullptr);
}

TEST_F(ChanSandSetup, NoErosionDepthGivesAnEmptyBed) {
    build({{3, kErodibleTrap, 0, {}, 100.0}}, 1, 1, 0, 0.0);
    EXPECT_EQ(var->quality->run_init_chan_sand_vol, 0.0);
    EXPECT_EQ(var->quality->ch_sand_vol[2][1][0], 0.0);
}

TEST_F(ChanSandSetup, MissingSandSizeStops) {
    network({{2, kErodibleTrap, 0, {}, 100.0}});
    var->input->chan_sed_routing = 1;
    var->quality->sand_size = 0.0;
    capture();
    Setup_Channel_Sediment(var.get());
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(captured().find("SAND_SIZE"), std::string::npos);
    EXPECT_EQ(var->quality->ch_sand_vol.get(), nullptr);
}

// Runs sand steps on a network whose stream nodes carry 3 m3/s at 0.5 m over beds falling
// 0.1 m per node, with lateral sand every step, and checks the sand ledger after each.
class ChanSandLedger : public ChanSedTest {
  protected:
    static constexpr double dt = 60.0;
    double outlet = 0.0, lateral = 0.0;

    void wet_all(double q) {
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int j = 1; j <= var->chan->nx[l]; ++j) {
                var->chan->bel[j][l] = 110.0 - 0.1 * (j + 5 * l);
                flow(j, l, 0.5, q);
            }
        }
    }
    // One step with `add` m3 of each sand class delivered to every stream node.
    void step(double add) {
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int j = 1; j <= var->chan->nx[l]; ++j)
                for (int k = 1; k <= var->quality->num_sand_classes; ++k) {
                    var->quality->qlat_sed[j][l][var->quality->num_wash_classes + k] = add;
                    lateral += add;
                }
        }
        chan_sedxport(var.get(), dt);
        for (int k = 1; k <= var->quality->num_sand_classes + 1; ++k)
            outlet += var->quality->qs_out_chan_sand[k] * dt;
    }
    void expect_ledger(const char* name) {
        SCOPED_TRACE(name);
        const double in = var->quality->run_init_chan_sand_vol + lateral;
        const double out = bed_sand() + outlet + (var->chan->num_lakes > 0 ? lake_sand() : 0.0);
        EXPECT_NEAR(out, in, 1e-12 * in);
    }
};

TEST_F(ChanSandLedger, ClosesOnEveryNetwork) {
    const int lake_link = LTYPE_LAKE, structure = LTYPE_STRUCTURE;
    struct net_case {
        const char* name;
        std::vector<net_link> links;
        int lakes;
        double q;
    } cases[] = {
        {"one link", {{3, kErodibleTrap, 0, {}, 100.0}}, 0, 3.0},
        {"one link, reverse", {{3, kErodibleTrap, 0, {}, 100.0}}, 0, -3.0},
        {"a Y",
         {{3, kErodibleTrap, 3, {}, 100.0},
          {2, kErodibleTrap, 3, {}, 100.0},
          {3, kErodibleTrap, 0, {1, 2}, 100.0}},
         0,
         3.0},
        {"a Y, reverse",
         {{3, kErodibleTrap, 3, {}, 100.0},
          {2, kErodibleTrap, 3, {}, 100.0},
          {3, kErodibleTrap, 0, {1, 2}, 100.0}},
         0,
         -3.0},
        {"through a structure",
         {{3, kErodibleTrap, 2, {}, 100.0},
          {1, structure, 3, {1}, 100.0},
          {3, kErodibleTrap, 0, {2}, 100.0}},
         0,
         3.0},
        {"into a lake",
         {{3, kErodibleTrap, 2, {}, 100.0},
          {1, lake_link, 3, {1}, 100.0},
          {3, kErodibleTrap, 0, {2}, 100.0}},
         1,
         3.0},
    };
    for (const net_case& c : cases) {
        SCOPED_TRACE(c.name);
        outlet = lateral = 0.0;
        build(c.links, 1, 2, c.lakes);
        if (c.lakes > 0) var->chan->lake_elev[1] = 100.0;
        wet_all(c.q);
        for (int s = 1; s <= 20; ++s) {
            // Lots of sand reaching the nodes lets whole stores move in some steps.
            step(s % 2 == 0 ? 0.5 : 1e-4);
            expect_ledger(c.name);
        }
        EXPECT_GT(outlet + (c.lakes > 0 ? lake_sand() : 0.0) + (c.q < 0 ? 1.0 : 0.0), 0.0);
        if (c.q < 0) {
            EXPECT_EQ(outlet, 0.0); // reverse flow at the outlet moves nothing
        }
        if (c.lakes > 0) {
            EXPECT_GT(lake_sand(), 0.0);
        }
    }
}

// A capacity above the source's sand moves all of it, delivered classes first, and the
// recorded discharge is what moved.
TEST_F(ChanSandLedger, CapacityAboveTheStoreMovesItAll) {
    build({{2, kErodibleTrap, 0, {}, 100.0}}, 1, 1);
    wet_all(3.0);
    double* src = var->quality->ch_sand_vol[1][1];
    src[1] = 1e-3;
    src[2] = 2e-3; // the bed material
    chan_sedxport(var.get(), 60.0);
    const double cap = var->quality->qspot[1 + var->chan->node_dim];
    ASSERT_GT(cap * 60.0, 3e-3);
    EXPECT_EQ(src[1], 0.0);
    EXPECT_EQ(src[2], 0.0);
    EXPECT_NEAR(var->quality->qsmax[1 + var->chan->node_dim][2], 1e-3 / 60.0, 1e-18);
    EXPECT_NEAR(var->quality->qsmax[1 + var->chan->node_dim][3], 2e-3 / 60.0, 1e-18);
}

TEST_F(ChanSandLedger, DryNodeKeepsItsBedAndGainsItsLateralSand) {
    build({{3, kErodibleTrap, 0, {}, 100.0}}, 1, 1);
    wet_all(3.0);
    flow(2, 1, 0.0, 0.0);
    var->quality->qlat_sed[2][1][2] = 0.25;
    chan_sedxport(var.get(), 60.0);
    // Node 2 gave nothing (dry) but took node 1's transport and its lateral sand.
    const double moved_in = var->quality->qsmax[1 + var->chan->node_dim][3] * 60.0;
    EXPECT_GT(moved_in, 0.0);
    EXPECT_NEAR(var->quality->ch_sand_vol[2][1][0], 90.0 + 0.25 + moved_in, 1e-12);
    EXPECT_EQ(var->quality->qspot[2 + var->chan->node_dim], 0.0);
    EXPECT_NEAR(var->quality->totalsand[1], 0.25, 1e-15);
}

TEST_F(ChanSandLedger, NonErodibleLinksMoveNoSand) {
    build({{3, LTYPE_TRAPEZOID, 0, {}, 100.0}}, 1, 1);
    wet_all(3.0);
    var->quality->qlat_sed[1][1][2] = 0.5;
    chan_sedxport(var.get(), 60.0);
    EXPECT_EQ(var->quality->run_init_chan_sand_vol, 0.0);
    EXPECT_EQ(var->quality->ch_sand_vol[1][1][1], 0.5);
    EXPECT_EQ(var->quality->qs_out_chan_sand[1], 0.0);
}

} // namespace
