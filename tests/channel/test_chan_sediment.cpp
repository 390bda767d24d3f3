#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "quality/chan_sediment.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/chan_sed_setup.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "soil/soil_state.h"
#include "route_fixture.h"

namespace {

// One link of two nodes; stream cell 1 (cell 1) touches both nodes, half of each node's
// length. Class 1 is wash load, class 2 sand.
class ChanSediment : public RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        test_link t;
        t.nodes = 2;
        network({t});
        var->num_cells = 1;
        var->ov->h.alloc(1, "h");
        var->ov->h[1] = 0.01;
        var->chan->streamcells = 1;
        var->chan->gst_ncellsingrid.alloc(1, "t");
        var->chan->gst_ncellsingrid[1] = 2;
        var->chan->gst_link.alloc(1, 2, "t");
        var->chan->gst_node.alloc(1, 2, "t");
        var->chan->gst_gnum.alloc(1, 2, "t");
        var->chan->gst_pct.alloc(1, 2, "t");
        for (int k = 1; k <= 2; ++k) {
            var->chan->gst_link[1][k] = 1;
            var->chan->gst_node[1][k] = k;
            var->chan->gst_gnum[1][k] = 1;
            var->chan->gst_pct[1][k] = 0.5;
        }
        var->input->sed_flags.num_sed_classes = 2;
        var->quality->num_wash_classes = var->quality->num_sand_classes = 1;
        var->quality->sand.alloc(2, "sand");
        var->quality->sand[2] = 1;
        var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
        var->quality->ov_sed->vol_sed.alloc(1, 2, 3, "vol_sed");
        var->quality->ov_sed->sed_fract.alloc(1, 2, 1, "sed_fract");
        var->quality->ov_sed->sed_class.alloc(2, "sed_class");
        var->quality->ov_sed->sed_class[1] = 1;
        var->quality->ov_sed->sed_class[2] = 2;
        for (int k = 1; k <= 2; ++k) {
            var->quality->ov_sed->vol_sed[1][k][2] = 4.0; // suspended
            var->quality->ov_sed->vol_sed[1][k][3] = 8.0; // loose
        }
        // The channel sediment arrays as the set-up makes them.
        var->input->chan_sed_routing = 1;
        var->quality->sand_size = 0.5;
        var->input->sed_flags.kin_viscosity = 1.0e-6;
        var->quality->sed_density.alloc(2, "sed_density");
        Setup_Channel_Sediment(var.get());
    }
    void TearDown() override {
        var->quality->ov_sed.reset();
        var->quality->ov_sed.reset();
        RouteTest::TearDown();
    }
    double node_sed(int node, int cls) const { return var->quality->qlat_sed[node][1][cls]; }
};

TEST_F(ChanSediment, DeliveryAndReturn) {
    struct exchange_case {
        const char* name;
        double h;          // cell depth, m
        double qlat;       // lateral flow of both nodes, m2/s
        int overbank_flow; // card OVERBANK_FLOW
        int overbank_link; // OVERBANK card on the link
        double node1_wash; // expected wash volume into node 1
        double node2_wash; // into node 2
        double cell_susp;  // suspended wash load left on the cell
        double wash_total; // entry 0 of tot_sed_to_chan
    };
    // Wash load in suspension 4, loose 8: node 1 takes half (6), node 2 half of the rest (3).
    // Returning water (qlat -0.001 m2/s, concentration 0.01, 100 m x 0.5, 60 s) carries
    // 0.03 m3 per node back.
    const exchange_case cases[] = {
        {"dry cell delivers nothing", 1e-17, 0.0, 0, 0, 0.0, 0.0, 4.0, 0.0},
        {"shared cell, shares in turn", 0.01, 0.0, 0, 0, 6.0, 3.0, 1.0, 9.0},
        {"overbank link, no card, outflow", 0.01, -0.001, 0, 1, 0.0, 0.0, 4.0, 0.0},
        {"overbank flow returns wash load", 0.01, -0.001, 1, 0, -0.03, -0.03, 4.06, -0.06},
        {"overbank flow with inflow delivers", 0.01, 0.001, 1, 0, 6.0, 3.0, 1.0, 9.0},
    };
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        var->ov->h[1] = c.h;
        var->chan->qlat[1][1] = var->chan->qlat[2][1] = c.qlat;
        var->chan->overbank_flow = c.overbank_flow;
        if (c.overbank_link) var->chan->ltype[1] |= LTYPE_OVERBANK;
        for (int n = 1; n <= 2; ++n)
            var->quality->SS_node_conc_vol[n + var->chan->node_dim][1] = 0.01;
        ASSERT_TRUE(chan_sediment_exchange(var.get(), 60.0));
        EXPECT_NEAR(node_sed(1, 1), c.node1_wash, 1e-12);
        EXPECT_NEAR(node_sed(2, 1), c.node2_wash, 1e-12);
        EXPECT_NEAR(var->quality->ov_sed->vol_sed[1][1][2], c.cell_susp, 1e-12);
        EXPECT_NEAR(var->quality->tot_sed_to_chan[0], c.wash_total, 1e-12);
        EXPECT_NEAR(var->quality->event_sed_to_chan[0], c.wash_total, 1e-12);
        // Sand moves like wash load but stays out of entry 0.
        if (c.node1_wash > 0.0) {
            EXPECT_NEAR(var->quality->tot_sed_to_chan[2], 9.0, 1e-12);
        }
    }
}

TEST_F(ChanSediment, BadVolumeStopsTheStep) {
    var->quality->ov_sed->vol_sed[1][2][3] = std::numeric_limits<double>::quiet_NaN();
    capture();
    EXPECT_FALSE(chan_sediment_exchange(var.get(), 60.0));
    EXPECT_EQ(captured().rfind("qlat_sed is not a number, exiting.\n", 0), 0u);
    EXPECT_EQ(errptr.stop, 1);
}

// The step books what the sand and wash-load steps moved out of the outlet into the run and
// event totals and keeps the largest wash rate; the routing's node volumes are the channel
// step's to clear.
TEST_F(ChanSediment, StepTotals) {
    var->chan->ltype[1] |= LTYPE_ERODIBLE;
    var->quality->totalsand[1] = 2.0;
    var->quality->event_max_wash_rate = 1e-9;
    for (int n = 1; n <= 2; ++n) {
        var->chan->bel[n][1] = 100.1 - 0.1 * n;
        var->chan->chan_depth[n][1] = 0.5;
        var->chan->area[n][1] = 3.0;
        var->chan->qp[n][1] = 3.0;
        var->chan->qp_vol_sed[n][1] = 7.0;
        var->quality->ch_sand_vol[n][1][2] = 50.0; // bed material
    }
    ASSERT_TRUE(chan_sediment_exchange(var.get(), 60.0));
    // 2 m3 booked before, half of the cell's 12 m3 of sand into node 1, half the rest into 2.
    EXPECT_NEAR(var->quality->tot_sand_to_chan, 11.0, 1e-12);
    EXPECT_EQ(var->quality->totalsand[1], 0.0);
    const double sand_rate = var->quality->qs_out_chan_sand[1] + var->quality->qs_out_chan_sand[2];
    const double wash_rate = var->quality->qs_out_chan_wash[0];
    EXPECT_GT(sand_rate, 0.0);
    EXPECT_GT(wash_rate, 1e-9);
    EXPECT_NEAR(var->quality->tot_sand_out, sand_rate * 60.0, 1e-12);
    EXPECT_NEAR(var->quality->event_sand_out, sand_rate * 60.0, 1e-12);
    EXPECT_NEAR(var->quality->tot_wash_out, wash_rate * 60.0, 1e-12);
    EXPECT_EQ(var->quality->event_max_wash_rate, wash_rate);
    EXPECT_EQ(var->chan->qp_vol_sed[1][1], 7.0);
}

// Sediment-bound constituents: the attached mass follows the delivered sediment, the run's
// mixing-layer setting stays, and a layer without fines gives no attached mass.
TEST_F(ChanSediment, AttachedConstituents) {
    var->quality_opts->sediment_contam = 1;
    var->quality->num_constituents = 1;
    var->soil->mixing_layer_depth = 0.0;
    var->input->inf_layered_soil = 1;
    var->soil->soiltype.alloc(1, "t");
    var->soil->soiltype[1] = 3;
    ly(var->soil->soil_layers[3], LY_THICKNESS, 1) = 10.0; // cm
    ly(var->soil->soil_layers[3], LY_POROSITY, 1) = 0.5;
    var->quality->soil_mass.add_arrays(1, 0.0, 1, 1);
    var->quality->soil_mass[1][1][1] = 200.0;
    var->quality->soil_fd.add_arrays(1, 0.0, 1, 1);
    var->quality->sed_bound_conc.add_arrays(1, 0.0, 1, 2);
    var->quality->sed_bound_conc[1][1][1] = 3.0;
    var->quality->sed_bound_suspended_mass.add_arrays(1, 0.0, 1);
    var->quality->sed_bound_settled_mass.add_arrays(1, 0.0, 1);
    var->quality->chan_qlat_sed_mass.alloc(1, var->chan->node_link_dim, 2, "t");
    var->quality->event_chan_qlat_sed_mass.alloc(1, "t");
    var->quality->CHAN_QLAT_SED_MASS.alloc(1, "t");
    for (double fine : {0.25, 0.0}) {
        SCOPED_TRACE(fine);
        var->quality->ov_sed->sed_fract[1][1][1] = fine;
        for (int k = 1; k <= 2; ++k) {
            var->quality->ov_sed->vol_sed[1][k][2] = 4.0;
            var->quality->ov_sed->vol_sed[1][k][3] = 8.0;
        }
        var->quality->chan_qlat_sed_mass[1][1 + var->chan->node_dim][1] = 0.0;
        ASSERT_TRUE(chan_sediment_exchange(var.get(), 60.0));
        // Soil volume (1 - 0.5) x 10 cm x 400 m2 / 100 = 20 m3; m = 200 / (20 F).
        const double m = fine > 0.0 ? 200.0 / (20.0 * fine) : 0.0;
        EXPECT_NEAR(var->quality->chan_qlat_sed_mass[1][1 + var->chan->node_dim][1],
                    3.0 * 2.0 + 4.0 * m, 1e-9);
        EXPECT_EQ(var->soil->mixing_layer_depth, 0.0);
    }
}

} // namespace
