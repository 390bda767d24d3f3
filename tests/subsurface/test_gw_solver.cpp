// The saturated-zone solver on hand-made aquifers: the sources and their limits, the head
// floor, the fixed-head tally, the line sweeps (on masks with holes, in either direction) and
// their cap, the failure on a non-number head, the same heads on any thread count, and the
// physics: a Dupuit strip with recharge, the water ledger of a step, the Theis well.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/threads.h"

#include "gw_fixture.h"
#include "output/output_fixtures.h"
#include "subsurface/subsurface_messages.h"

namespace {

using gw_test::gw_grid;
using gw_test::GwTest;
using output_test::captured;

TEST_F(GwTest, GridOfFixedCellsKeepsHeadsAndAddsNothing) {
    gw_grid g(3, 3);
    g.border(2);
    g.code[g.cell(2, 2)] = 5;
    g.h[g.cell(2, 2)] = 12.0;
    g.qstatic[g.cell(2, 2)] = 1e-3;
    EXPECT_EQ(groundwater(g.v), 0.0);
    for (int i = 1; i <= g.n; ++i)
        EXPECT_EQ(g.h[i], i == g.cell(2, 2) ? 12.0 : 10.0);
}

// One free cell between two fixed ones: the leakage and pumping it is given.
TEST_F(GwTest, LeakageAndPumpingStopOnAThinAquifer) {
    struct tcase {
        double sat, leak_cmh, pump, want_leak, want_pump;
    };
    const tcase cases[] = {
        {5.0, 3.6, 0.0, 1e-5, 0.0},   // 3.6 cm/h is 1e-5 m/s
        {0.005, 3.6, 0.0, 0.0, 0.0},  // below 0.01 m nothing leaks
        {0.005, 0.0, 1e-6, 0.0, 0.0}, // nor is anything pumped
        {5.0, 0.0, 1e-6, 0.0, 1e-6},
        {0.02, 3.6e5, 0.0, 0.02 / 3600.0, 0.0}, // leakage no more than the cell holds
    };
    for (const tcase& t : cases) {
        gw_grid g(1, 3);
        g.code[1] = g.code[3] = 2;
        for (int i = 1; i <= 3; ++i)
            g.h[i] = t.sat;
        g.v.leakage_rate = t.leak_cmh;
        g.qstatic[2] = t.pump;
        groundwater(g.v);
        EXPECT_NEAR(g.recharge[2], t.want_leak, 1e-18) << t.sat << " " << t.leak_cmh;
        EXPECT_NEAR(g.qwell[2], t.want_pump, 1e-18) << t.sat << " " << t.pump;
    }
}

TEST_F(GwTest, CellDrainedBelowItsBottomEndsJustAboveIt) {
    gw_grid g(1, 1);
    g.h[1] = 2.0;
    g.river[1] = 1e6; // far more than the cell holds, leaving the aquifer
    g.v.river = 1;
    groundwater(g.v);
    EXPECT_NEAR(g.h[1], 0.001, 1e-12);
    EXPECT_EQ(g.source[1], 0.0);
    EXPECT_EQ(g.river[1], 0.0); // the exchange is consumed
}

// The tally of a fixed cell is the water its faces pass in the solve, towards every
// neighbour the solve moves (a cell coded 0 is an ordinary one): without sinks it is what the
// two neighbours gained. A held neighbour (code 5) takes nothing.
TEST_F(GwTest, FixedCellTalliesWhatItsFacesPass) {
    for (const int left : {0, 1, 5}) {
        SCOPED_TRACE(left);
        gw_grid g(1, 3);
        g.code[1] = left;
        g.code[2] = 2;
        g.code[3] = 1;
        g.h[1] = 5.0;
        g.h[2] = 10.0;
        g.h[3] = 9.0;
        g.v.dt = 60.0;
        g.v.tol = 1e-13;
        groundwater(g.v);
        EXPECT_GT(g.h[2] - g.h[3], 0.0);
        const double gained = 0.2 * 100.0 * ((left == 5 ? 0.0 : g.h[1] - 5.0) + (g.h[3] - 9.0));
        EXPECT_GT(gained, 0.0);
        EXPECT_NEAR(g.flux[2], gained, 1e-12 * gained);
        if (left == 5) {
            EXPECT_EQ(g.h[1], 5.0);
        }
    }
}

TEST_F(GwTest, SolvedSystemEndsTheSweepsAfterOnePass) {
    gw_grid g(4, 5);
    g.border(2);
    groundwater(g.v); // flat water table, no sinks
    EXPECT_EQ(g.v.sweeps, 1);
    EXPECT_EQ(g.v.picard_passes, 1);
}

TEST_F(GwTest, SweepsStopAtTheirCapWithTheCountAndLastChange) {
    gw_grid g(3, 3);
    for (int i = 1; i <= g.n; ++i) {
        g.E[i] = -1.0;
        g.Q[i] = -1.0 - i;
    }
    std::string out = captured([&] {
        const gw_grid_lines grid{g.n,           g.rows,         g.cols,
                                 g.mask,        g.above.data(), g.below.data(),
                                 g.left.data(), g.right.data()};
        EXPECT_LT(LSOR_DIR_AD(g.h.data(), 1.0, grid, g.B.data(), g.D.data(), g.E.data(), g.F.data(),
                              g.H.data(), g.Q.data(), 0.0, g.b.data(), g.d.data(), 1, 1, g.lines,
                              false, nullptr, 5),
                  0.0);
    });
    EXPECT_NE(out.find("after 5 sweeps (last change 1e-20 m)"), std::string::npos) << out;
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(GwTest, NonNumberHeadStopsTheStep) {
    gw_grid g(1, 3);
    g.h[2] = std::nan("");
    std::string out;
    out = captured([&] { EXPECT_EQ(groundwater(g.v), 0.0); });
    EXPECT_NE(out.find("elevgw NaN in main()- point 7, grid cell 2\n"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

// Injection into a storage-free cell between fixed heads at its bottom, whose neighbours'
// transmissivity is far larger: each Picard pass gives h = A / (previous h), so the passes swing
// between 1 m and 4 m for ever.
TEST_F(GwTest, PicardPassesThatNeverSettleWarnThenStop) {
    gw_grid g(1, 3);
    g.code[1] = g.code[3] = 2;
    g.h[1] = g.h[3] = 0.0;
    g.bottom[1] = g.bottom[3] = -1e6;
    g.h[2] = 1.0;
    g.S[2] = 0.0;
    g.v.direction = 1;
    g.bottomfav[2] = 1.6e-5 * g.v.dt * 100.0; // A = q L^2 / (4 K) = 4 m^2
    const std::string out = captured([&] { EXPECT_EQ(groundwater(g.v), 0.0); });
    std::size_t warnings = 0;
    for (std::size_t at = out.find("GW IS NOT CONVERGING "); at != std::string::npos;
         at = out.find("GW IS NOT CONVERGING ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1001u - 49u); // from the 49th pass on, the failing one included
    EXPECT_NE(out.find("Error: Non-convergence in the groundwater after 1000 tries.\n"),
              std::string::npos);
    EXPECT_EQ(g.v.picard_passes, 1000);
    EXPECT_EQ(errptr.stop, 1);
}

// A 1 x 101 strip between fixed heads with uniform recharge settles on the Dupuit mound.
TEST_F(GwTest, StripWithRechargeSettlesOnTheDupuitMound) {
    const int N = 101;
    const double K = 1e-4, R = 1e-9, h1 = 10.0, h2 = 8.0, L = 1000.0;
    gw_grid g(1, N, 10.0, K, 9.0);
    g.code[1] = g.code[N] = 2;
    g.h[1] = h1;
    g.h[N] = h2;
    g.v.tol = 1e-10;
    g.v.dt = 1e9;
    for (int step = 0; step < 8; ++step) {
        for (int i = 1; i <= N; ++i)
            g.bottomfav[i] = R * g.v.dt * 100.0;
        groundwater(g.v);
    }
    double worst = 0.0;
    for (int i = 1; i <= N; ++i) {
        const double x = (i - 1) * 10.0;
        const double want = std::sqrt(h1 * h1 + (h2 * h2 - h1 * h1) * x / L + R / K * x * (L - x));
        worst = std::max(worst, std::fabs(g.h[i] - want));
    }
    EXPECT_LT(worst, 0.001 * (h1 - h2 + R / K * L * L / 4.0 / h1)) << worst;
}

// Without a source limit or head floor acting: storage change = input + flow through the
// faces of the fixed cells, with the solver's own conductances.
TEST_F(GwTest, StepLedgerCloses) {
    gw_grid g(7, 9);
    g.border(2);
    g.v.tol = 1e-13;
    g.v.leakage_rate = 0.036;
    g.qstatic[g.cell(4, 5)] = 2e-6;
    g.qstatic[g.cell(3, 3)] = -1e-6;
    for (int i = 1; i <= g.n; ++i)
        g.bottomfav[i] = 0.01 * (i % 3);
    g.river[g.cell(5, 6)] = -3.0;
    g.v.river = 1;
    std::vector<double> start = g.h;
    const double input = groundwater(g.v);
    double stored = 0.0, through = 0.0;
    for (int i = 1; i <= g.n; ++i) {
        if (g.code[i] == 2) continue;
        stored += g.S[i] * (g.h[i] - start[i]) * 100.0;
        const int nb[4] = {g.above[i], g.below[i], g.left[i], g.right[i]};
        const double co[4] = {g.B[i], g.H[i], g.D[i], g.F[i]};
        for (int k = 0; k < 4; ++k)
            if (nb[k] > 0 && g.code[nb[k]] == 2)
                through += co[k] * (g.h[nb[k]] - g.h[i]) * 100.0 * g.v.dt;
    }
    EXPECT_NEAR(stored, input + through, 1e-8 * std::fabs(stored)) << input << " " << through;
    EXPECT_NE(stored, 0.0);
}

// A well at the centre of a wide aquifer draws the water table down as Theis predicts.
TEST_F(GwTest, WellDrawdownFollowsTheis) {
    const int N = 101;
    const double K = 1e-4, b = 20.0, S = 0.2, Q = 0.005, T = K * b;
    gw_grid g(N, N, 10.0, K, b, S);
    g.border(2);
    g.v.tol = 1e-6;
    g.v.relax = 1.5;
    const int centre = g.cell(51, 51);
    g.qstatic[centre] = Q / 100.0;
    auto W = [](double u) { // exponential integral E1
        if (u < 1.0) {
            double sum = -0.5772156649015329 - std::log(u), term = 1.0;
            for (int k = 1; k < 60; ++k) {
                term *= -u / k;
                sum -= term / k;
            }
            return sum;
        }
        return std::exp(-u) / u * (u * u + 2.334733 * u + 0.250621) /
               (u * u + 3.330657 * u + 1.681534);
    };
    auto theis = [&](double r, double t) {
        return Q / (4.0 * M_PI * T) * W(r * r * S / (4.0 * T * t));
    };
    double t = 0.0, dt = 30.0;
    auto run_to = [&](double end) {
        while (t < end - 1e-9) {
            g.v.dt = std::min(dt, end - t);
            groundwater(g.v);
            t += g.v.dt;
            dt = std::min(1.5 * dt, 21600.0);
        }
    };
    // One thread: the grid is large enough for a team, which a loaded machine makes slow.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    run_to(86400.0);
    EXPECT_NEAR(b - g.h[g.cell(51, 56)], theis(50.0, t), 0.05 * theis(50.0, t));
    run_to(864000.0);
    for (int d : {5, 10, 20}) {
        const double want = theis(10.0 * d, t);
        EXPECT_NEAR(b - g.h[g.cell(51, 51 + d)], want, 0.05 * want) << d;
    }
    omp_set_num_threads(saved);
}

// The heads and the fixed-head tally do not depend on the thread count, on either sweep
// direction, also with the loops small enough for a team (the copies into and out of the
// sweeps' order included: three bands of columns over three threads).
TEST_F(GwTest, HeadsIdenticalWithOneAndEightThreads) {
    struct thread_case {
        int direction, rows, cols;
        bool small_loops;
    };
    auto run = [](const thread_case& c, int threads) {
        if (c.small_loops) threads_set_loop_sizes(loop_sizes{64, 64, 1, 64, 16});
        gw_grid g(c.rows, c.cols);
        g.border(2);
        g.qstatic[g.cell(c.rows / 2, c.cols / 2)] = 1e-5;
        g.v.leakage_rate = 0.01;
        g.v.direction = c.direction;
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        double input = 0.0;
        for (int s = 0; s < 3; ++s)
            input += groundwater(g.v);
        omp_set_num_threads(saved);
        threads_set_loop_sizes(loop_sizes{});
        std::vector<double> out = g.h;
        out.push_back(input);
        out.insert(out.end(), g.flux.begin(), g.flux.end());
        return out;
    };
    for (const thread_case& c : {thread_case{0, 60, 60, false}, thread_case{0, 10, 40, true},
                                 thread_case{1, 10, 40, true}})
        EXPECT_EQ(run(c, 1), run(c, c.small_loops ? 3 : 8))
            << "direction " << c.direction << (c.small_loops ? ", small loops" : "");
}

// The line sweeps solve the five-point system on a mask with holes (lines broken by them, a
// column and a row left empty) in either direction and order: the heads reach the solution
// the right-hand side was made from.
TEST_F(GwTest, SweepsSolveTheSystemOnAMaskWithHoles) {
    const std::vector<std::string> rows{"1101011", "1111001", "0000000", "1011011", "1110011"};
    const int R = static_cast<int>(rows.size()), C = static_cast<int>(rows[0].size());
    fixed_array_2d<int> mask;
    mask.alloc(R + 1, C + 1, "mask");
    int n = 0;
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= C; ++c)
            mask[r][c] = rows[r - 1][c - 1] == '1' ? ++n : 0;
    const auto m1 = static_cast<std::size_t>(n) + 1;
    std::vector<int> up(m1), down(m1), left(m1), right(m1);
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= C; ++c)
            if (const int i = mask[r][c]; i > 0) {
                up[i] = r > 1 ? mask[r - 1][c] : 0;
                down[i] = r < R ? mask[r + 1][c] : 0;
                left[i] = c > 1 ? mask[r][c - 1] : 0;
                right[i] = c < C ? mask[r][c + 1] : 0;
            }
    // Unequal couplings, so that a coefficient read for the wrong face shows.
    std::vector<double> B(m1), D(m1), E(m1), F(m1), H(m1), Q(m1), want(m1);
    for (int i = 1; i <= n; ++i) {
        B[i] = up[i] > 0 ? 1.0 + 0.1 * i : 0.0;
        H[i] = down[i] > 0 ? 0.7 + 0.05 * i : 0.0;
        D[i] = left[i] > 0 ? 0.4 + 0.02 * i : 0.0;
        F[i] = right[i] > 0 ? 0.9 - 0.01 * i : 0.0;
        E[i] = -(1.0 + B[i] + D[i] + F[i] + H[i]);
        want[i] = 10.0 + std::sin(static_cast<double>(i));
    }
    for (int i = 1; i <= n; ++i) {
        Q[i] = E[i] * want[i];
        const std::pair<double, int> terms[] = {
            {B[i], up[i]}, {D[i], left[i]}, {F[i], right[i]}, {H[i], down[i]}};
        for (const auto& [coef, j] : terms)
            if (j > 0) Q[i] += coef * want[j];
    }
    const gw_grid_lines grid{n, R, C, mask, up.data(), down.data(), left.data(), right.data()};
    gw_sweep_lines lines;
    std::vector<double> b(std::max(R, C) + 1), d(std::max(R, C) + 1);
    for (int direction : {0, 1})
        for (int order : {1, 2}) {
            std::vector<double> h(m1, 10.0);
            EXPECT_GE(LSOR_DIR_AD(h.data(), 1.0, grid, B.data(), D.data(), E.data(), F.data(),
                                  H.data(), Q.data(), 1e-13, b.data(), d.data(), order, direction,
                                  lines, false),
                      0.0);
            for (int i = 1; i <= n; ++i)
                EXPECT_NEAR(h[i], want[i], 1e-9)
                    << "cell " << i << ", direction " << direction << ", order " << order;
        }
}

} // namespace

namespace {

// One Richards column of 8 nodes, 10 cm each, under ground at 100 m.
struct column_case {
    std::vector<double> ts{0.0, 0.45, 0.4, 0.25, 0.35, 0.3, 0.5, 0.5, 0.5};
    std::vector<double> th{0.0, 0.2, 0.2, 0.2, 0.2, 0.3, 0.5, 0.5, 0.5};
    std::vector<double> dz{0.0, 10, 10, 10, 10, 10, 10, 10, 10};
    double* TS[2]{nullptr, ts.data()};
    double* TH[2]{nullptr, th.data()};
    double* DZ[2]{nullptr, dz.data()};
    int numcells[2]{0, 5};
    int soiltype[2]{0, 1};
    layered soils[2]{};
    double elev[2]{0.0, 100.0};
    column_case() {
        for (int k = 1; k <= 3; ++k) {
            ly(soils[1], LY_THICKNESS, k) = 10.0 * k;
            ly(soils[1], LY_SPACING, k) = 10.0;
        }
    }
    double stor(double h0, double h) {
        double head[2]{0.0, h}, start[2]{0.0, h0}, S[2]{0.0, 0.0};
        storage(soiltype, DZ, TS, numcells, elev, 0.1, head, 1, S, start, soils, 8);
        return S[1];
    }
};

} // namespace

TEST(GwStorage, WeightsTheNodesTheTableCrosses) {
    column_case c;
    EXPECT_NEAR(c.stor(99.5, 99.3), 0.4, 1e-12);          // falls through nodes 5 and 6
    EXPECT_NEAR(c.stor(99.3, 99.45), 4.75 / 15.0, 1e-12); // rises through node 4, half of 3
    EXPECT_EQ(c.stor(99.5, 99.5), 0.35);                  // no change: the node above the table
    EXPECT_EQ(c.stor(99.5, 100.5), 0.45);                 // above the ground: the top node
    // A fall small beside the layer's node spacing keeps the node above the table.
    EXPECT_EQ(c.stor(99.5, 99.48), 0.35);
}

TEST(GwStorage, SizingPassCountsTheNodesCrossed) {
    column_case c;
    gw_grid g(1, 1);
    g.h[1] = 99.55;
    g.elev[1] = 100.0;
    g.v.richards = 1;
    g.v.numcells = c.numcells;
    g.v.THETAS = c.TS;
    g.v.THETA = c.TH;
    g.v.DZ = c.DZ;
    g.v.soiltype = c.soiltype;
    g.v.soil_layers = c.soils;
    struct tcase {
        double source, sub;
        int nodes;
    };
    const tcase cases[] = {
        {-1e-5, 3600.0, 2}, // 3.6 cm: node 4 (3.5 cm) and a little of node 3
        {-1e-4, 3600.0, 7}, // 36 cm: through node 1 and three 10 cm spacings above
        {0.0, 3600.0, 0},   // nothing moves
        {2e-5, 3600.0, 2},  // falling: 7.2 cm / 0.35 / 10 cm
    };
    for (const tcase& t : cases) {
        g.source[1] = t.source;
        EXPECT_EQ(gw_sizing_pass(g.v, t.sub), t.nodes) << t.source;
    }
}
