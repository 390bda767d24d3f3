#include <gtest/gtest.h>

#include <cmath>

#include "channel/channel_state.h"
#include "channel/lateral_inflow.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "net_fixture.h"
#include "soil/soil_options.h"

TEST(SubmergedWeir, Factors) {
    struct Case {
        double ratio, expect;
    };
    const double r9 = std::pow(0.9, 1.5);
    const std::vector<Case> cases = {
        {0.0, 1.0},
        {0.8, 1.0},
        {0.9, 0.75 + (0.947 - 0.75) * (0.95 - r9) / 0.15},
        {0.99, 0.75 * (1.0 - std::pow(0.99, 1.5)) / 0.05},
        {std::pow(0.8 + 5e-5, 1.0 / 1.5), 0.947}, // within 1e-4 of a table point
        {1.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(submerged_weir_lookup(1.0, c.ratio, 1.5), c.expect, 1e-12) << c.ratio;
    EXPECT_NEAR(submerged_weir_lookup(1.0, 0.9, 1.5), 0.8763, 1e-4);
    EXPECT_NEAR(submerged_weir_lookup(1.0, 0.99, 1.5), 0.2244, 1e-4);
}

// One stream link of three 100 m nodes (bed 100 m, banks 1 m high), node k in cell k.
class Exchange : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        network({{3, LTYPE_TRAPEZOID, 0, {}}});
        stream_cells(3, 101.0, {{{1, 1, 1, 1.0}}, {{1, 2, 2, 1.0}}, {{1, 3, 3, 1.0}}});
    }
    double run(double step) { return lateral_inflow(var.get(), step, &hb_in, &hb_out); }
    double cell_volume() const {
        double s = 0.0;
        for (int c = 1; c <= var->num_cells; ++c)
            s += var->ov->h[c] * 100.0;
        return s;
    }
    double pending() const {
        double s = 0.0;
        for (int n = 1; n <= var->chan->nx[1]; ++n)
            s += var->chan->qlat[n][1] * 100.0;
        return s;
    }
    double hb_in = 0.0, hb_out = 0.0;
};

TEST_F(Exchange, PlainBankWeir) {
    struct Case {
        const char* what;
        double h, step, expect_q, expect_h;
    };
    const double qw = 3.40978982734 * 100.0 * std::pow(0.1, 1.5);
    const std::vector<Case> cases = {
        {"dry cell", 1e-17, 1.0, 0.0, 1e-17},
        {"weir", 0.1, 0.5, qw, 0.1 - qw * 0.5 / 100.0},
        {"no more than the cell holds", 0.1, 1.0, 0.1 * 100.0, 0.0},
    };
    for (const auto& c : cases) {
        var->ov->h[1] = c.h;
        var->chan->qlat[1][1] = 0.0;
        run(c.step);
        EXPECT_NEAR(var->chan->gst_qlat[1][1], c.expect_q, 1e-12) << c.what;
        EXPECT_NEAR(var->chan->qlat[1][1], c.expect_q / 100.0, 1e-12) << c.what;
        EXPECT_NEAR(var->ov->h[1], c.expect_h, 1e-12) << c.what;
    }
}

TEST_F(Exchange, BackwaterRule) {
    var->overland_opts->overland_backwater = 1;
    struct Case {
        const char* what;
        double ground, h, y;
        bool flows;
    };
    const std::vector<Case> cases = {
        {"channel above the cell surface", 101.0, 0.1, 1.2, false},
        {"cell surface not above the bank", 100.5, 0.4, 0.2, false},
        {"cell above bank and channel", 101.0, 0.1, 0.5, true},
    };
    for (const auto& c : cases) {
        var->elev[1] = c.ground;
        var->ov->h[1] = c.h;
        depth(1, 1, c.y);
        run(0.1);
        EXPECT_EQ(var->chan->gst_qlat[1][1] > 0.0, c.flows) << c.what;
        EXPECT_GE(var->chan->gst_qlat[1][1], 0.0) << c.what; // never out of the channel
    }
    // A drowned bank weir turns to Manning, never above the weir's own value.
    var->elev[1] = 101.0;
    var->ov->h[1] = 0.1;
    depth(1, 1, 1.09); // hd / hu = 0.9
    run(0.1);
    const double weir = 3.40978982734 * submerged_weir_lookup(0.1, 0.09, 1.5) * 100.0 *
                        std::pow(0.1, 1.5);
    const double manning = 2.0 / 0.05 * std::pow(0.095, 2.0 / 3.0) *
                           std::sqrt(0.01 / 5.0) * 0.095 * 100.0;
    EXPECT_NEAR(var->chan->gst_qlat[1][1], std::min(weir, manning), 1e-9);
}

TEST_F(Exchange, OverbankOntoTheCell) {
    var->chan->overbank_flow = 1;
    var->elev[1] = 100.5; // below the bank top 101
    var->ov->h[1] = 0.1;
    depth(1, 1, 1.5);
    // At most overbank_max_dv of the channel water above the bank leaves in one step.
    const double avail = ((2.0 + 1.5) * 1.5 - (2.0 + 1.0) * 1.0) * 100.0;
    run(10.0);
    EXPECT_NEAR(var->chan->gst_qlat[1][1], -avail * 0.01 / 10.0, 1e-12);
    EXPECT_NEAR(var->ov->h[1], 0.1 + avail * 0.01 / 100.0, 1e-12);
    EXPECT_NEAR(var->chan->yp[1][1], 101.5, 1e-12); // the channel state is restored
    EXPECT_NEAR(var->chan->area[1][1], 5.25, 1e-12);

    // With the whole volume allowed, the cell never ends above the channel's surface.
    var->chan->overbank_max_dv = 1.0;
    var->ov->h[1] = 0.1;
    var->chan->qlat[1][1] = 0.0;
    run(100.0);
    EXPECT_NEAR(var->ov->h[1] + var->elev[1], 101.5, 1e-9);
    EXPECT_NEAR(var->chan->gst_qlat[1][1] * 100.0, -(1.0 - 0.1) * 100.0, 1e-9);
    // Critical discharge limit over a short step.
    var->ov->h[1] = 0.1;
    run(0.01);
    const double yc = 2.0 / 3.0 * 0.5;
    EXPECT_NEAR(-var->chan->gst_qlat[1][1], 2.0 * 0.8944 * std::sqrt(9.81 * yc) * yc * 100.0, 1e-9);
}

TEST_F(Exchange, HeadBoundaryCellsAndSkippedEntries) {
    var->ov->sw.ov_boundary = 1;
    var->ov->boundary_type[1] = 2;
    var->ov->h[1] = 0.1;
    run(0.5);
    EXPECT_EQ(var->ov->h[1], 0.1);
    EXPECT_NEAR(hb_in, var->chan->gst_qlat[1][1] * 0.5, 1e-12);
    EXPECT_GT(hb_in, 0.0);

    // Lake cells, nodes taken by a lake and structure links get nothing, not even soil water.
    var->soil_opts->sacramento = 1;
    var->chan->sac_outflow_cms = 2.0;
    for (int s = 1; s <= 3; ++s)
        var->chan->gst_sac_weight[s][1] = 0.5;
    var->chan->lakes_present = 1;
    var->chan->lake_mask[2] = 1;
    var->chan->nx[1] = 2; // node 3 taken
    for (int n = 1; n <= 3; ++n)
        var->chan->qlat[n][1] = 0.0;
    var->ov->h[1] = 0.0;
    EXPECT_NEAR(run(60.0), 1.0 * 60.0, 1e-12);
    EXPECT_NEAR(var->chan->qlat[1][1], 1.0 / 100.0, 1e-12);
    EXPECT_EQ(var->chan->qlat[2][1], 0.0);
    EXPECT_EQ(var->chan->qlat[3][1], 0.0);
}

TEST_F(Exchange, LedgerCloses) {
    // Three cells in three states, with both rules and a head-boundary cell.
    var->chan->overbank_flow = 1;
    var->ov->sw.ov_boundary = 1;
    var->soil_opts->sacramento = 1;
    var->chan->sac_outflow_cms = 0.3;
    var->chan->gst_sac_weight[2][1] = 1.0;
    var->elev[1] = 100.5;
    var->ov->h[1] = 0.05;
    depth(1, 1, 1.4); // overbank onto cell 1
    var->ov->h[2] = 0.3;
    depth(2, 1, 0.6); // cell 2 drains into the channel
    var->elev[3] = 100.8;
    var->ov->h[3] = 0.02;
    var->ov->boundary_type[3] = 3;
    depth(3, 1, 1.3); // overbank onto a held cell
    const double before = cell_volume() + channel_volume();
    const double soil = run(30.0);
    EXPECT_GT(hb_out, 0.0);
    EXPECT_LT(var->chan->gst_qlat[1][1], 0.0);
    EXPECT_GT(var->chan->gst_qlat[2][1], 0.0);
    const double after = cell_volume() + channel_volume() + pending() * 30.0;
    EXPECT_NEAR(after - before, soil + hb_in - hb_out, 1e-9);
}
