// Groundwater inflow to leaky pipes: one pipe of 50 m whose half crosses one cell, 1.5 m below
// a ground of 100 m, under a water table 1 m above its water. The cases vary one thing each:
// the equation and its near and far forms, the frozen cells, the multiplier, divided pipes,
// and the two errors with their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "subsurface/tile_exchange.h"

namespace {

// The arrays of a network of one link, nodes 1..3, one pipe cell (cell 1) with `entries`
// entries, all naming input pipe 1.
struct tile_net {
    fixed_array_1d<int> ncells;
    fixed_array_2d<int> link, node, gnum;
    fixed_array_2d<double> pct;
    fixed_array_1d<double> elevgw, elev, bottom, cfgi, Q_grid;
    fixed_array_2d<double> depth, zinv, cond, dia, spacing, mult, dx, flow;
    fixed_array_2d<int> node_gnum, otc_node, otc_pipe;
    tile_exchange_view v;

    explicit tile_net(int entries = 1) {
        ncells.alloc(1, "ncells");
        ncells[1] = entries;
        link.alloc(1, entries, "link");
        node.alloc(1, entries, "node");
        gnum.alloc(1, entries, "gnum");
        pct.alloc(1, entries, "pct");
        for (int e = 1; e <= entries; ++e) {
            link[1][e] = 1;
            node[1][e] = 1;
            gnum[1][e] = 1;
            pct[1][e] = 0.5;
        }
        for (auto* a : {&elevgw, &elev, &bottom, &cfgi, &Q_grid})
            a->alloc(1, "cell");
        elev[1] = 100.0;
        elevgw[1] = 99.5;
        bottom[1] = 90.0;
        for (auto* a : {&depth, &zinv, &cond, &dia, &spacing, &mult, &dx, &flow})
            a->alloc(3, 1, "pipe");
        for (auto* a : {&node_gnum, &otc_node, &otc_pipe})
            a->alloc(3, 1, "index");
        for (int m = 1; m <= 3; ++m) {
            zinv[m][1] = 98.5;
            node_gnum[m][1] = 1;
            cond[m][1] = 10.0; // cm/h
            dia[m][1] = 0.2;
            spacing[m][1] = 20.0;
            dx[m][1] = 50.0;
        }
        v.gpi_ncells = 1;
        v.gpi_ncellsingrid = ncells;
        v.gpi_link = link.get();
        v.gpi_node = node.get();
        v.gpi_gnum = gnum.get();
        v.gpi_pct = pct.get();
        v.elevgw = elevgw;
        v.elev = elev;
        v.bottom_elev = bottom;
        v.node_depth = depth.get();
        v.node_Zinv = zinv.get();
        v.node_gnum = node_gnum.get();
        v.conductivity = cond.get();
        v.diameter = dia.get();
        v.spacing = spacing.get();
        v.multiplier = mult.get();
        v.dx = dx.get();
        v.otc_node = otc_node.get();
        v.otc_pipe = otc_pipe.get();
        v.CFGI = cfgi;
        v.tile_flow = flow.get();
        v.Q_tile_grid = Q_grid;
        v.drainmod = 1;
    }
};

// The two equations as their descriptions give them (K m/h, D, S, d, h m), m3/s over 25 m.
double hooghoudt(double K, double D, double S, double d, double h) {
    const double r = D / 2.0;
    double de;
    if (d / S >= 0.3) {
        de = 3.14 * S / (8.0 * (std::log(S / r) - 1.15));
    } else {
        const double a = 3.55 - 1.6 * (d / S) + 2.0 * (d / S) * (d / S);
        de = d / (1.0 + (d / S) * (8.0 / 3.14 * std::log(d / r) - a));
    }
    return 3.14 * D / 3600.0 * (8.0 * K * de * h + 4.0 * K * h * h) / (S * S) * 25.0;
}

double kirkham(double K, double D, double S, double d, double h) {
    const double s = S / 2.0, x = 6.28 * d / s;
    double sum = 0.0;
    for (int n : {1, 3, 5})
        sum += 4.0 * std::exp(-2.0 * n * x) / (1.0 - std::exp(-2.0 * n * x));
    const double F = std::log(s / (3.14 * D / 2.0)) + sum;
    return 2.0 * (K / s) * (h * h + 2.0 * h * (3.14 * s / 8.0) / F) / 3600.0 * 25.0;
}

} // namespace

TEST(TileExchange, EdgeCases) {
    struct row {
        const char* what;
        std::function<void(tile_net&)> set;
        int result;
        double Q; // expected inflow of the cell and of input pipe 1, m3/s
    };
    const double far = hooghoudt(0.1, 0.2, 20.0, 8.5, 1.0);
    const std::vector<row> rows = {
        {"far spacing, Hooghoudt", [](tile_net&) {}, 1, far},
        {"Kirkham", [](tile_net& n) { n.v.drainmod = 0; }, 1, kirkham(0.1, 0.2, 20.0, 8.5, 1.0)},
        {"d / S exactly 0.3 takes the far form", [](tile_net& n) { n.bottom[1] = 92.5; }, 1,
         hooghoudt(0.1, 0.2, 20.0, 6.0, 1.0)},
        {"near form below 0.3", [](tile_net& n) { n.bottom[1] = 96.5; }, 1,
         hooghoudt(0.1, 0.2, 20.0, 2.0, 1.0)},
        {"water table at the pipe's water", [](tile_net& n) { n.elevgw[1] = 98.5; }, 0, 0.0},
        {"water in the pipe lowers the head",
         [](tile_net& n) { n.depth[1][1] = n.depth[2][1] = 0.5; }, 1,
         hooghoudt(0.1, 0.2, 20.0, 8.5, 0.5)},
        {"frozen cell in a long-term run",
         [](tile_net& n) {
             n.v.cfgi_flag = n.v.long_term = 1;
             n.cfgi[1] = 90.0;
         },
         0, 0.0},
        {"frozen index without long-term",
         [](tile_net& n) {
             n.v.cfgi_flag = 1;
             n.cfgi[1] = 90.0;
         },
         1, far},
        {"index exactly 83 is not frozen",
         [](tile_net& n) {
             n.v.cfgi_flag = n.v.long_term = 1;
             n.cfgi[1] = 83.0;
         },
         1, far},
        {"multiplier 0.5", [](tile_net& n) { n.mult[1][1] = 0.5; }, 1, far},
        {"multiplier 0", [](tile_net& n) { n.mult[1][1] = 0.0; }, 1, far},
        {"multiplier 2", [](tile_net& n) { n.mult[1][1] = 2.0; }, 1, 2.0 * far},
        {"no spacing takes nothing", [](tile_net& n) { n.spacing[1][1] = 0.0; }, 1, 0.0},
        {"no conductivity: nothing found", [](tile_net& n) { n.cond[1][1] = 0.0; }, 0, 0.0},
        // An end node off the watershed has cell 0: the ground over it is the pipe's cell's,
        // not the unused slot 0's.
        {"end node off the watershed",
         [](tile_net& n) {
             n.node_gnum[2][1] = 0;
             n.elev[0] = -1000.0;
         },
         1, far},
    };
    for (const row& r : rows) {
        tile_net n;
        r.set(n);
        errptr = err_struct();
        EXPECT_EQ(gw_tile_exchange(n.v), r.result) << r.what;
        EXPECT_NEAR(n.Q_grid[1], r.Q, 1e-12 * (1.0 + r.Q)) << r.what;
        EXPECT_EQ(n.flow[1][1], n.Q_grid[1]) << r.what;
        EXPECT_EQ(errptr.stop, 0) << r.what;
    }
    EXPECT_GT(far, 0.0);
}

// A divided pipe is booked once, on its input pipe, with the depths of the input pipe's end
// nodes (computational nodes 1 and 3) and the properties of its first computational pipe.
TEST(TileExchange, DividedPipeBookedOnItsInputPipe) {
    tile_net n;
    n.v.c_opt = 1;
    n.otc_node[1][1] = 1;
    n.otc_node[2][1] = 3;
    n.otc_pipe[1][1] = 2;
    n.depth[1][1] = 0.2;
    n.depth[2][1] = 5.0; // the middle node: not read
    n.depth[3][1] = 0.4;
    n.cond[1][1] = 0.0; // the input pipe's own row: not read
    n.spacing[2][1] = 10.0;
    ASSERT_EQ(gw_tile_exchange(n.v), 1);
    const double Q = hooghoudt(0.1, 0.2, 10.0, 8.5, 0.7);
    EXPECT_NEAR(n.flow[1][1], Q, 1e-15);
    EXPECT_EQ(n.flow[2][1], 0.0);
    EXPECT_EQ(n.Q_grid[1], n.flow[1][1]);
    // Added to, never overwritten.
    ASSERT_EQ(gw_tile_exchange(n.v), 1);
    EXPECT_NEAR(n.Q_grid[1], 2.0 * Q, 1e-15);
}

// Errors: a pipe below the aquifer bottom (131) and a NaN inflow (133) stop the run with their
// lines; what came before stays booked.
TEST(TileExchange, ErrorsStopWithTheirLines) {
    {
        tile_net n;
        n.bottom[1] = 99.0;
        errptr = err_struct();
        testing::internal::CaptureStdout();
        EXPECT_EQ(gw_tile_exchange(n.v), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n Node elevation must be above bottom of groundwater media: Link 1 Node 1 "
                  "Comp Node 1\n");
        EXPECT_EQ(errptr.code, ERR_PIPE_INVERT);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(n.Q_grid[1], 0.0);
    }
    {
        tile_net n(2);
        n.node[1][2] = 2; // the second entry names input pipe 2, whose conductivity is NaN
        n.cond[2][1] = std::numeric_limits<double>::quiet_NaN();
        errptr = err_struct();
        testing::internal::CaptureStdout();
        EXPECT_EQ(gw_tile_exchange(n.v), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n NaN error in groundwater tile exchange: Link 1 Node 2 Comp Node 2\n");
        EXPECT_EQ(errptr.code, ERR_GW_TILE_NAN);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NEAR(n.flow[1][1], hooghoudt(0.1, 0.2, 20.0, 8.5, 1.0), 1e-15);
        EXPECT_EQ(n.flow[2][1], 0.0);
    }
    errptr = err_struct();
}
