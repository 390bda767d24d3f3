// Cross-section hydraulics: round trips between stage and area for every section kind, the
// table edges and extrapolation, dry and slightly negative nodes, the errors and where they
// leave the arrays, and the links the conversion must not touch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "input/run_state_fixture.h"

namespace {

constexpr int kNodes = 3;

// Link kinds of the test network, in link order.
enum test_link { L_TRAP = 1, L_RECT, L_COMPOUND, L_BREAKPOINT, L_LAKE, L_COMPOUND_RECT, L_COUNT };

// Breakpoint table of a trapezoid of bottom 1 m and side slope 2, levels every 0.5 m.
constexpr double kTabB = 1.0, kTabZ = 2.0, kTabS = 0.5;
constexpr int kTabN = 5;
constexpr double kN = 0.04;

double trap_area(double y, double b, double z) {
    return (z * y + b) * y;
}

class HydraulicsTest : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        const int links = L_COUNT - 1;
        var->chan->links = links;
        const int nd = kNodes, ld = links;
        fixed_array_2d<double>* mats[] = {
            &var->chan->bottom, &var->chan->sslope,       &var->chan->sslope2,   &var->chan->yp,
            &var->chan->bel,    &var->chan->area,         &var->chan->conv,      &var->chan->dconv,
            &var->chan->topw,   &var->chan->bankfull_dep, &var->chan->chan_depth};
        for (fixed_array_2d<double>* m : mats)
            m->alloc(nd, ld, "m");
        var->chan->strick.alloc(ld, "strick");
        var->chan->nx.alloc(ld, "nx");
        var->chan->ltype.alloc(ld, "ltype");
        var->chan->ldex.alloc(ld, "ldex");
        var->chan->table_num.alloc(nd, ld, "table_num");
        const int words[] = {
            0,          LTYPE_TRAPEZOID,  LTYPE_TRAPEZOID, LTYPE_DOUBLE_TRAP, LTYPE_BREAKPOINT,
            LTYPE_LAKE, LTYPE_DOUBLE_TRAP};
        for (int l = 1; l <= links; ++l) {
            var->chan->nx[l] = kNodes;
            var->chan->ltype[l] = words[l];
            var->chan->ldex[l] = l;
            var->chan->strick[l] = 1.0 / kN;
            for (int k = 1; k <= kNodes; ++k)
                var->chan->yp[k][l] = var->chan->bel[k][l] = 10.0 - k;
        }
        set_trap(L_TRAP, 2.0, 1.0, 0.0, 0.0);
        set_trap(L_RECT, 3.0, 0.0, 0.0, 0.0);
        set_trap(L_COMPOUND, 2.0, 1.0, 4.0, 1.0);
        set_trap(L_COMPOUND_RECT, 2.0, 0.0, 0.0, 1.0);
        // One table shared by the breakpoint nodes.
        var->chan->num_xsec_tables = 1;
        var->chan->xarea.alloc(kTabN, 1, "xarea");
        var->chan->xtw.alloc(kTabN, 1, "xtw");
        var->chan->xk.alloc(kTabN, 1, "xk");
        var->chan->ht_spc.alloc(1, "ht_spc");
        var->chan->numhts.alloc(1, "numhts");
        var->chan->ht_spc[1] = kTabS;
        var->chan->numhts[1] = kTabN;
        for (int i = 1; i <= kTabN; ++i) {
            const double y = i * kTabS;
            const double a = trap_area(y, kTabB, kTabZ);
            const double p = kTabB + 2 * y * std::sqrt(kTabZ * kTabZ + 1);
            var->chan->xarea[i][1] = a;
            var->chan->xtw[i][1] = kTabB + 2 * kTabZ * y;
            var->chan->xk[i][1] = a * std::pow(a / p, 2.0 / 3.0) / kN;
        }
        for (int k = 1; k <= kNodes; ++k)
            var->chan->table_num[k][L_BREAKPOINT] = 1;
    }

    void set_trap(int l, double b, double z, double z2, double yb) {
        for (int k = 1; k <= kNodes; ++k) {
            var->chan->bottom[k][l] = b;
            var->chan->sslope[k][l] = z;
            var->chan->sslope2[k][l] = z2;
            var->chan->bankfull_dep[k][l] = yb;
        }
    }
    void run(int mode) { ex_section_all(var.get(), mode); }
};

} // namespace

// Mode 2 then mode 1 returns the depth, over every section kind and a range of depths; the
// stage-to-area values match the closed forms where they exist.
TEST_F(HydraulicsTest, RoundTripsOverShapesAndDepths) {
    struct rt_case {
        int link;
        double depth;
        double area;  // expected mode-2 area (< 0: not checked)
        bool exceeds; // above the breakpoint table
    };
    const double tab_top = kTabN * kTabS;
    const double a_n = trap_area(tab_top, kTabB, kTabZ);
    const double a_n1 = trap_area(tab_top - kTabS, kTabB, kTabZ);
    const std::vector<rt_case> cases = {
        {L_TRAP, 0.3, trap_area(0.3, 2, 1), false},
        {L_TRAP, 2.7, trap_area(2.7, 2, 1), false},
        {L_RECT, 0.01, 0.03, false},
        {L_RECT, 1.5, 4.5, false},
        {L_COMPOUND, 0.6, trap_area(0.6, 2, 1), false},
        {L_COMPOUND, 1.0, trap_area(1.0, 2, 1), false},
        // 1 m above bankfull: the upper trapezoid starts from the bankfull top width 4 m.
        {L_COMPOUND, 2.0, 3.0 + (4.0 + 4.0 + 8.0) * 0.5, false},
        {L_COMPOUND_RECT, 0.5, 1.0, false},
        {L_COMPOUND_RECT, 1.8, 3.6, false},
        // Below the first level: the 5/3 power form.
        {L_BREAKPOINT, 0.2, trap_area(kTabS, kTabB, kTabZ) * std::pow(0.2 / kTabS, 5.0 / 3.0),
         false},
        {L_BREAKPOINT, 0.5, trap_area(0.5, kTabB, kTabZ), false},
        {L_BREAKPOINT, 1.3, -1.0, false},
        {L_BREAKPOINT, tab_top, a_n, false},
        {L_BREAKPOINT, tab_top + 0.4, a_n + (a_n - a_n1) * 0.4 / kTabS, true},
    };
    for (const rt_case& c : cases) {
        SCOPED_TRACE("link " + std::to_string(c.link) + " depth " + std::to_string(c.depth));
        var->chan->xsec_table_exceeded = 0;
        for (int k = 1; k <= kNodes; ++k)
            var->chan->yp[k][c.link] = var->chan->bel[k][c.link] + c.depth;
        run(EX_STAGE_TO_AREA);
        ASSERT_EQ(errptr.code, 0);
        EXPECT_EQ(var->chan->xsec_table_exceeded, c.exceeds ? 1 : 0);
        if (c.area >= 0) {
            EXPECT_NEAR(var->chan->area[2][c.link], c.area, 1e-9);
        }
        EXPECT_GT(var->chan->topw[2][c.link], 0.0);
        EXPECT_GT(var->chan->conv[2][c.link], 0.0);
        const double k2 = var->chan->conv[2][c.link];
        // Forget the stage, then get it back from the area.
        for (int k = 1; k <= kNodes; ++k)
            var->chan->yp[k][c.link] = -99.0;
        var->chan->xsec_table_exceeded = 0;
        run(EX_AREA_TO_DEPTH);
        ASSERT_EQ(errptr.code, 0);
        EXPECT_EQ(var->chan->xsec_table_exceeded, c.exceeds ? 1 : 0);
        for (int k = 1; k <= kNodes; ++k) {
            EXPECT_NEAR(var->chan->chan_depth[k][c.link], c.depth, 1e-9);
            EXPECT_NEAR(var->chan->yp[k][c.link], var->chan->bel[k][c.link] + c.depth, 1e-9);
        }
        EXPECT_NEAR(var->chan->conv[2][c.link], k2, 1e-6 * k2);
    }
}

// Conveyance and its derivative in depth agree with a finite difference of mode 2.
TEST_F(HydraulicsTest, ConveyanceDerivativeMatchesDifference) {
    struct d_case {
        int link;
        double depth;
        double rel_tol;
    };
    const std::vector<d_case> cases = {
        {L_TRAP, 0.8, 1e-6},
        {L_RECT, 0.8, 1e-6},
        {L_COMPOUND, 0.7, 1e-4},
        {L_COMPOUND, 1.6, 1e-4},
    };
    for (const d_case& c : cases) {
        SCOPED_TRACE("link " + std::to_string(c.link));
        const double h = 1e-6;
        var->chan->yp[1][c.link] = var->chan->bel[1][c.link] + c.depth - h;
        var->chan->yp[2][c.link] = var->chan->bel[2][c.link] + c.depth + h;
        var->chan->yp[3][c.link] = var->chan->bel[3][c.link] + c.depth;
        run(EX_STAGE_TO_AREA);
        const double fd = (var->chan->conv[2][c.link] - var->chan->conv[1][c.link]) / (2 * h);
        EXPECT_NEAR(var->chan->dconv[3][c.link], fd, c.rel_tol * fd);
    }
}

// Dry and slightly negative nodes, and the untouched links and modes.
TEST_F(HydraulicsTest, DryNodesAndUntouchedLinks) {
    // Mode 1: a trapezoid area of -0.00005 is rounding and becomes 0; a breakpoint area in
    // the same band stays as it is, both give a dry node.
    var->chan->area[1][L_TRAP] = -0.00005;
    var->chan->area[1][L_BREAKPOINT] = -0.00005;
    var->chan->area[1][L_LAKE] = 5.0;
    var->chan->yp[1][L_LAKE] = 123.0;
    run(EX_AREA_TO_DEPTH);
    ASSERT_EQ(errptr.code, 0);
    EXPECT_EQ(var->chan->area[1][L_TRAP], 0.0);
    EXPECT_EQ(var->chan->area[1][L_BREAKPOINT], -0.00005);
    for (int l : {int(L_TRAP), int(L_BREAKPOINT), int(L_COMPOUND)}) {
        EXPECT_EQ(var->chan->chan_depth[1][l], 0.0);
        EXPECT_EQ(var->chan->yp[1][l], var->chan->bel[1][l]);
        EXPECT_EQ(var->chan->conv[1][l], 0.0);
    }
    EXPECT_EQ(var->chan->yp[1][L_LAKE], 123.0);
    EXPECT_EQ(var->chan->conv[1][L_LAKE], 0.0);

    // Mode 2 at the bed: everything 0.
    for (int l = 1; l < L_COUNT; ++l)
        for (int k = 1; k <= kNodes; ++k) {
            var->chan->yp[k][l] = var->chan->bel[k][l];
            var->chan->topw[k][l] = 7.0;
        }
    var->chan->yp[1][L_LAKE] = 123.0;
    run(EX_STAGE_TO_AREA);
    ASSERT_EQ(errptr.code, 0);
    for (int l : {int(L_TRAP), int(L_BREAKPOINT), int(L_RECT)})
        EXPECT_EQ(var->chan->area[2][l] + var->chan->topw[2][l] + var->chan->conv[2][l] +
                      var->chan->dconv[2][l],
                  0.0);
    // A dry compound node keeps its bottom width as top width.
    EXPECT_EQ(var->chan->area[2][L_COMPOUND] + var->chan->conv[2][L_COMPOUND], 0.0);
    EXPECT_EQ(var->chan->topw[2][L_COMPOUND], 2.0);
    EXPECT_EQ(var->chan->topw[1][L_LAKE], 7.0);
    EXPECT_EQ(var->chan->area[1][L_LAKE], 5.0);

    // Any other mode changes nothing.
    var->chan->yp[2][L_TRAP] = var->chan->bel[2][L_TRAP] + 1.0;
    for (int mode : {0, 3, -1}) {
        run(mode);
        EXPECT_EQ(var->chan->area[2][L_TRAP], 0.0);
        EXPECT_EQ(var->chan->topw[2][L_TRAP], 0.0);
    }
}

// Each error prints its lines, stores code 4000 and stops the sweep where it was met.
TEST_F(HydraulicsTest, ErrorsStopTheSweep) {
    struct err_case {
        const char* name;
        int mode;
        int link;
        double value;    // area (mode 1) or depth (mode 2) at node 2
        int table;       // table number of the breakpoint nodes
        const char* out; // expected standard output
    };
    const std::vector<err_case> cases = {
        {"trap area", 1, L_TRAP, -0.0001, 1,
         "In ex_section - 1\nprogram stopped for negative area, node 2, link 1\n"},
        {"bp area", 1, L_BREAKPOINT, -0.0002, 1,
         "In ex_section - 4\nprogram stopped for negative area, node 2, link 4\n"},
        {"bp table 0", 1, L_BREAKPOINT, 1.0, 0, ""},
        {"bp table max", 2, L_BREAKPOINT, 1.0, 2, ""},
        {"compound area", 1, L_COMPOUND, -1e-9, 1,
         "In ex_section - 5\nstopped for negative area, node 2, link 3\n"},
        {"trap depth", 2, L_TRAP, -0.0002, 1,
         "In ex_section - 1\nprogram stopped for negative depth, node 2, link 1\n"},
        {"bp depth", 2, L_BREAKPOINT, -0.0002, 1,
         "In ex_section - 3\nprogram stopped for negative depth, node 2, link 4\n"},
        {"compound depth", 2, L_COMPOUND, -1e-9, 1,
         "In ex_section - 4\nprogram stopped for negative depth, node 2, link 3\n"},
    };
    for (const err_case& c : cases) {
        SCOPED_TRACE(c.name);
        errptr = err_struct();
        for (int l = 1; l < L_COUNT; ++l)
            for (int k = 1; k <= kNodes; ++k) {
                var->chan->area[k][l] = 1.0;
                var->chan->yp[k][l] = var->chan->bel[k][l] + 0.5;
                var->chan->chan_depth[k][l] = var->chan->conv[k][l] = var->chan->topw[k][l] = -7.0;
                var->chan->table_num[k][l] = l == L_BREAKPOINT ? c.table : 0;
            }
        if (c.mode == 1)
            var->chan->area[2][c.link] = c.value;
        else
            var->chan->yp[2][c.link] = var->chan->bel[2][c.link] + c.value;
        capture();
        run(c.mode);
        const std::string out = captured();
        EXPECT_EQ(errptr.code, ERR_STOP);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(out, c.out);
        double* changed = c.mode == 1 ? var->chan->conv[1] : var->chan->topw[1];
        const int bad_node = c.table == 1 ? 2 : 1;
        // Earlier links and earlier nodes of the failing link are done; later ones untouched.
        for (int l = 1; l < c.link; ++l)
            if (l != L_LAKE) {
                EXPECT_NE(changed[l], -7.0) << "link " << l;
            }
        if (bad_node == 2) {
            EXPECT_NE(changed[c.link], -7.0);
        }
        double* later = c.mode == 1 ? var->chan->conv[3] : var->chan->topw[3];
        EXPECT_EQ(later[c.link], -7.0);
        for (int l = c.link + 1; l < L_COUNT; ++l)
            EXPECT_EQ(changed[l], -7.0) << "link " << l;
    }
}
