// The storm-sewer solver: sub-step lengths, the superjunction system and its LU solution, the
// steady flow of a long superlink against its momentum balance, the water ledger of each
// sub-step, the outlets and the flow file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "subsurface/conduit_geometry.h"
#include "sewer_fixture.h"
#include "test_util.h"

namespace {

using sewer_test::sewer_state;
using sewer_test::substep;
using sewer_test::superlink_text;

constexpr double g = 9.81;

class SuperlinkSolver : public pipe_test::PipeTest {};

// Sub-step lengths of a step of dt s under Courant limit dt_c s.
std::vector<double> substeps(double dt, double dt_c) {
    std::vector<double> out;
    double step = superlink_substep(dt, dt_c, 1.0), t = 0.0;
    while (t < dt - 1e-16) {
        step = superlink_step_length(dt, t, step);
        t += step;
        out.push_back(step);
    }
    return out;
}

TEST_F(SuperlinkSolver, SubStepsFollowTheCourantLimit) {
    struct Case {
        double dt, dt_c;
        std::vector<double> steps;
    };
    const std::vector<Case> cases = {
        {10.0, 4.0, {4.0, 4.0, 2.0}},
        {10.0, 6.0, {6.0, 4.0}},
        {10.0, 100000.0, {10.0}},
        {0.5, 0.3, {0.5}},   // a step shorter than the 1 s floor is taken whole
        {10.0, 0.0, {10.0}}, // no limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(substeps(c.dt, c.dt_c), c.steps) << c.dt << " " << c.dt_c;
    const std::vector<double> sixty = substeps(60.0, 0.3);
    ASSERT_EQ(sixty.size(), 60u);
    for (double s : sixty)
        EXPECT_DOUBLE_EQ(s, 1.0);
}

// Solves a n x n system through the decomposition; the residual's largest entry.
double lu_residual(const std::vector<std::vector<double>>& m, const std::vector<double>& rhs) {
    const int n = static_cast<int>(rhs.size());
    fixed_array_2d<double> a;
    a.alloc(n, n, "a");
    fixed_array_1d<double> b, vv;
    fixed_array_1d<int> indx;
    b.alloc(n, "b");
    vv.alloc(n, "vv");
    indx.alloc(n, "indx");
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            a[i][j] = m[i - 1][j - 1];
        b[i] = rhs[i - 1];
    }
    double d = 0.0;
    EXPECT_EQ(ludcmp_cwd(a, n, indx, &d, vv), 0);
    lubksb_cwd(a, n, indx, b);
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        double r = -rhs[i];
        for (int j = 0; j < n; ++j)
            r += m[i][j] * b[j + 1];
        worst = std::max(worst, std::fabs(r));
    }
    return worst;
}

TEST_F(SuperlinkSolver, LuSolvesRandomSystemsToRoundOff) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n : {1, 2, 7, 40}) {
        std::vector<std::vector<double>> m(n, std::vector<double>(n));
        std::vector<double> rhs(n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                m[i][j] = u(gen);
            m[i][i] += (i % 2 ? -1.0 : 1.0) * n; // well conditioned, pivots of both signs
            rhs[i] = 100.0 * u(gen);
        }
        EXPECT_LT(lu_residual(m, rhs), 1e-12 * 100.0 * n) << n;
    }
}

TEST_F(SuperlinkSolver, PivotTiesGoToTheLaterRow) {
    fixed_array_2d<double> a;
    a.alloc(2, 2, "a");
    a[1][1] = 1.0;
    a[1][2] = 1.0;
    a[2][1] = -1.0;
    a[2][2] = 1.0;
    fixed_array_1d<double> vv;
    fixed_array_1d<int> indx;
    vv.alloc(2, "vv");
    indx.alloc(2, "indx");
    double d = 0.0;
    ASSERT_EQ(ludcmp_cwd(a, 2, indx, &d, vv), 0);
    EXPECT_EQ(indx[1], 2);
    EXPECT_EQ(d, -1.0);
}

// Two inlet superjunctions, one junction between, and a channel outlet.
const std::string kTree = "SJUNC 1 15 10 2 0 0 0\nSJUNC 2 15 9.8 1.5 0 0 0\n"
                          "SJUNC 3 15 9.4 1 999 1 3\nSJUNC 4 15 10 0 0 0 0\n" +
                          superlink_text(1, 1, 2, 3, 10.0, 0.8, 40.0, 0.002) +
                          superlink_text(2, 2, 3, 4, 9.76, 1.0, 40.0, 0.002);

TEST_F(SuperlinkSolver, ZeroRowStopsWithItsLines) {
    // Junction 4 has no superlink, no plan area and no boundary code.
    auto var = sewer_state(kTree);
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = substep(s, net, 5.0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("problem at superjunc 4 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("KORVE crashed during an update of Superlink"), std::string::npos) << out;
    EXPECT_NE(err.find("Numerical Recipes run-time error...\nSingular matrix in routine "
                       "ludcmp_cwd.\n...now exiting to system...\n"),
              std::string::npos)
        << err;
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(net.sjunc_head[j], net.junc_bottom[j]); // heads left as they were
}

TEST_F(SuperlinkSolver, BoundariesAndParallelLinksInTheSystem) {
    // Two superlinks join junctions 1 and 2: both reach the diagonal and the off-diagonal.
    const std::string twin = "SJUNC 1 15 10 2 0 0 0\nSJUNC 2 15 9.8 1 11 0 0\n" +
                             superlink_text(1, 1, 2, 2, 10.0, 0.6, 40.0, 0.002) +
                             superlink_text(2, 1, 2, 3, 10.0, 0.5, 30.0, 0.002);
    auto var = sewer_state(twin);
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    net.Q_junc[1] = 0.2;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(substep(s, net, 5.0), 0);
    for (int l = 1; l <= 2; ++l)
        ASSERT_EQ(superlink_reduce(s, net, l, 5.0), 0);
    superlink_assemble(s, net, 5.0);
    EXPECT_DOUBLE_EQ(s.F[1][2], s.us_beta[1] + s.us_beta[2]);
    // Junction 1 stores with its plan area and the top widths of the outer halves of both
    // end pipes (a circle's chord 2 sqrt(y (D - y)) at the head above their inverts, 10 m).
    const double y1 = net.sjunc_head[1] - 10.0;
    ASSERT_GT(y1, 0.0);
    ASSERT_LT(y1, 0.5);
    const double surface = 2.0 + 0.5 * 40.0 * 2.0 * std::sqrt(y1 * (0.6 - y1)) +
                           0.5 * 30.0 * 2.0 * std::sqrt(y1 * (0.5 - y1));
    EXPECT_NEAR(s.F[1][1], surface / 5.0 + s.us_alpha[1] + s.us_alpha[2], 1e-12 * s.F[1][1]);
    EXPECT_EQ(s.F[2][1], 0.0);
    EXPECT_EQ(s.F[2][2], 1.0);
    EXPECT_EQ(s.G[2], 9.8);
    ASSERT_EQ(superlink_solve_heads(s, net), 0);
    EXPECT_EQ(net.sjunc_head[2], 9.8); // the boundary keeps its bottom
}

TEST_F(SuperlinkSolver, HeadsJustBelowTheBottomStayDeeperOnesAreRaised) {
    // A single superjunction of plan area 1 m2: its head moves by G over F.
    auto var = sewer_state("SJUNC 1 15 10 1 0 0 0\nSJUNC 2 15 9 1 11 0 0\n" +
                           superlink_text(1, 1, 2, 1, 10.0, 0.5, 20.0, 0.01));
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    for (const auto& [below, expect] :
         std::vector<std::pair<double, double>>{{0.0005, 10.0 - 0.0005}, {0.002, 10.0}}) {
        s.F[1][1] = 1.0;
        s.F[1][2] = 0.0;
        s.F[2][1] = 0.0;
        s.F[2][2] = 1.0;
        s.G[1] = 10.0 - below;
        s.G[2] = 9.0;
        ASSERT_EQ(superlink_solve_heads(s, net), 0);
        EXPECT_DOUBLE_EQ(net.sjunc_head[1], expect) << below;
    }
}

TEST_F(SuperlinkSolver, ArchAtASuperlinkEndStops) {
    std::string text = "SJUNC 1 15 10 1 0 0 0\nSJUNC 2 15 9 1 11 0 0\n" +
                       superlink_text(1, 1, 2, 2, 10.0, 0.5, 20.0, 0.01);
    text.replace(text.find("PIPE 2 1 0.500 0"), 16, "PIPE 2 2 0.500 0.5");
    auto var = sewer_state(text);
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    testing::internal::CaptureStdout();
    const int rc = superlink_reduce(s, net, 1, 5.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_NE(out.find("arch culverts not yet supported"), std::string::npos) << out;
}

TEST_F(SuperlinkSolver, OneSuperlinkOfTenPipesFlowsSteadily) {
    // 0.3 m3/s into the upstream superjunction, free fall into a channel outlet.
    const double Q = 0.3, D = 1.0, S0 = 0.001, n = 0.013, dx = 50.0;
    auto var = sewer_state("SJUNC 1 15 10 1 0 0 0\nSJUNC 2 15 9 1 999 1 3\n" +
                           superlink_text(1, 1, 2, 10, 10.0, D, dx, S0));
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    for (int i = 0; i < 6000; ++i) {
        net.Q_junc[1] = Q;
        ASSERT_EQ(substep(s, net, 5.0), 0);
    }
    double** y = net.slink_node_depth;
    for (int p = 1; p <= 10; ++p)
        EXPECT_NEAR(s.Q[p][1], Q, 1e-6 * Q) << p;
    double yc = 0.0;
    ASSERT_EQ(superlink_crit_calc(1, D, 0.0, Q, &yc), 0);
    EXPECT_NEAR(y[11][1], yc, 1e-9);
    EXPECT_NEAR(y[11][1], 0.31, 0.01);
    for (int p = 1; p <= 10; ++p) {
        double A = 0.0, P = 0.0, T = 0.0;
        superlink_culvsec(D, y[p][1], 0.0, 1, &A, &P, &T);
        const double R = A / P;
        const double lhs = g * A * (S0 * dx - (y[p + 1][1] - y[p][1]));
        const double rhs = g * n * n * Q * Q * dx / (std::pow(R, 4.0 / 3.0) * A) + Q * Q / A;
        EXPECT_NEAR(lhs, rhs, 1e-6 * rhs) << p;
    }
    EXPECT_GT(y[1][1], 0.55); // backed up well above normal depth by the node losses
    EXPECT_LT(y[1][1], 0.65);
}

TEST_F(SuperlinkSolver, EverySubStepKeepsItsWaterLedger) {
    std::string tree = kTree;
    tree.erase(tree.find("SJUNC 4"),
               tree.find('\n', tree.find("SJUNC 4")) + 1 - tree.find("SJUNC 4"));
    auto var = sewer_state(tree);
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);
    // The water the network holds: the interior nodes, the non-boundary superjunctions and the
    // end pipes' halves that hold their own (at the outlet, or falling freely).
    auto held = [&] {
        double v = s.junc_water[1] + s.junc_water[2] + superlink_end_half_volume(s, net);
        for (int l = 1; l <= 2; ++l)
            for (int m = 2; m <= net.superlink_cnodes[l]; ++m)
                v += s.node_water[m][l];
        return v;
    };
    int deep = 0;
    // 400 sub-steps of inflow, then 400 in which the network drains dry: no node and no
    // superjunction gives more than it holds.
    for (int i = 0; i < 800; ++i) {
        const double dt = 2.0;
        const bool wet = i < 400;
        net.Q_junc[1] = wet ? 0.2 * (1.0 + std::sin(i / 30.0)) : 0.0;
        net.Q_junc[2] = wet ? 0.05 : 0.0;
        net.Q_node[2][2] = wet ? 0.02 : 0.0;
        const double before = held();
        ASSERT_EQ(substep(s, net, dt), 0) << i;
        const double in = dt * (net.Q_junc[1] + net.Q_junc[2] + net.Q_node[2][2]);
        const double out = s.ds_end_out[2]; // what left the pipe's end into the outlet
        EXPECT_NEAR(held() - before, in - out, 1e-10 * (in + std::fabs(out))) << i;
        // Depths and heads hold the water booked to them (to the bisection's 1e-13 m).
        for (int l = 1; l <= 2; ++l)
            for (int m = 2; m <= net.superlink_cnodes[l]; ++m) {
                const double w = s.node_water[m][l];
                EXPECT_GE(w, -1e-12) << i;
                if (w <= 0.0) continue;
                ++deep;
                EXPECT_NEAR(superlink_node_volume(net, m, l, net.slink_node_depth[m][l]), w,
                            1e-9 * w + 1e-10)
                    << i;
            }
        for (int j = 1; j <= 2; ++j) {
            EXPECT_GE(s.junc_water[j], -1e-12) << i;
            if (s.junc_water[j] > 0.0) {
                EXPECT_NEAR(superlink_junction_volume(s, net, j, net.sjunc_head[j]),
                            s.junc_water[j], 1e-9 * s.junc_water[j] + 1e-10)
                    << i;
            }
        }
    }
    EXPECT_GT(deep, 1000);
}

} // namespace

namespace {

// The plain bisection the store has always made: the smallest y above `base` at which
// volume(y) reaches `water`, to 1e-13 m.
template <class Volume> double plain_depth(Volume volume, double base, double water) {
    if (!(water > 0.0)) return base;
    double lo = base, hi = base + 0.01;
    int k = 0;
    for (; k < 64 && volume(hi) < water; ++k) {
        lo = hi;
        hi = base + 2.0 * (hi - base);
    }
    if (k == 64) return base;
    for (int i = 0; i < 200 && hi - lo > 1e-13 * (1.0 + std::fabs(hi)); ++i) {
        const double mid = 0.5 * (lo + hi);
        (volume(mid) < water ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The store finds depths and heads from the water with a few volumes where the bisection took
// some fifty; the answers must be the bisection's to the last bit, whatever the guess it
// starts from: near-dry and surcharged nodes, the crown (where the full circle's rounded pi
// drops the volume a little), pipes of two sizes or kinds beside a node, an arch (whose fitted
// area does not rise near its invert), a superjunction with two like ends at one invert.
TEST_F(SuperlinkSolver, StoredDepthsAreTheBisectionsBitForBit) {
    std::string text = "SJUNC 1 15 10 2 0 0 0\nSJUNC 2 16 11 1.5 0 0 0\nSJUNC 3 14 8 1 11 0 0\n" +
                       superlink_text(1, 1, 3, 4, 10.0, 0.5, 20.0, 0.01) +
                       superlink_text(2, 2, 3, 4, 11.0, 0.4, 25.0, 0.005) +
                       superlink_text(3, 2, 1, 2, 11.0, 0.3, 15.0, 0.01, 0.5) +
                       superlink_text(4, 2, 1, 2, 11.0, 0.3, 15.0, 0.01, 0.0);
    // Link 1: a box (0.5 x 0.8) between circles; link 2: a 0.6 m circle, then an arch.
    text.replace(text.find("PIPE 3 1 0.500 0"), 16, "PIPE 3 3 0.500 0.8");
    const size_t link2 = text.find("SLINK 2");
    text.replace(text.find("PIPE 2 1 0.400 0", link2), 16, "PIPE 2 1 0.600 0");
    text.replace(text.find("PIPE 3 1 0.400 0", link2), 16, "PIPE 3 2 0.400 0.5");
    auto var = sewer_state(text);
    sewer_network& net = var->subsurface->sewer;
    superlink_solver& s = var->subsurface->superlink;
    superlink_alloc(s, net);
    superlink_start(s, net);

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Water at depth (or head) y, with the cases that matter beside it: the crown, its drop,
    // round-off either side.
    auto waters = [&](auto volume, double base, double crown) {
        const double at_crown = volume(crown);
        std::vector<double> w = {0.0,
                                 -1.0,
                                 1e-300,
                                 1e-14,
                                 1e-9,
                                 volume(base + 1e-4),
                                 at_crown,
                                 std::nextafter(at_crown, 0.0),
                                 std::nextafter(at_crown, HUGE_VAL),
                                 volume(std::nextafter(crown, 0.0)),
                                 0.5 * (at_crown + volume(std::nextafter(crown, 0.0))),
                                 volume(base + 1.7 * (crown - base)),
                                 volume(base + 30.0)};
        for (int i = 0; i < 60; ++i)
            w.push_back(volume(base + 2.0 * (crown - base) * unit(rng)) *
                        (1.0 + 1e-12 * unit(rng)));
        // Near dry: the water a minute fraction of the full section's round-off.
        for (int i = 0; i < 20; ++i)
            w.push_back(volume(base + std::pow(10.0, -20.0 * unit(rng))));
        return w;
    };
    long compared = 0;
    for (int l = 1; l <= net.links; ++l)
        for (int n = 2; n <= net.superlink_cnodes[l]; ++n) {
            auto volume = [&](double y) { return superlink_node_volume(net, n, l, y); };
            for (const double w : waters(volume, 0.0, net.diameter[n][l])) {
                const double want = plain_depth(volume, 0.0, w);
                for (const double guess :
                     {want, 0.5 * want + 0.01, want + 1e-9, -1.0, std::nan(""), 1e7}) {
                    s.node_water[n][l] = w;
                    net.slink_node_depth[n][l] = guess;
                    superlink_store(s, net, 0.0);
                    ASSERT_TRUE(same_bits(net.slink_node_depth[n][l], want))
                        << "link " << l << " node " << n << " water " << w << " guess " << guess
                        << ": " << net.slink_node_depth[n][l] << " for " << want;
                    ++compared;
                }
            }
            s.node_water[n][l] = 0.0;
        }
    for (int j = 1; j <= 2; ++j) {
        auto volume = [&](double H) { return superlink_junction_volume(s, net, j, H); };
        double base = net.junc_bottom[j];
        for (int l = 1; l <= net.links; ++l) {
            if (net.us_junc[l] == j) base = std::min(base, net.us_Zinv[l]);
            if (net.ds_junc[l] == j) base = std::min(base, net.ds_Zinv[l]);
        }
        const int l = j == 1 ? 1 : 2; // the pipe leaving j sets a crown
        for (const double w : waters(volume, base, net.us_Zinv[l] + net.diameter[1][l])) {
            const double want = plain_depth(volume, base, w);
            for (const double guess : {want, want - 0.05, want + 1e-9, std::nan("")}) {
                s.junc_water[j] = w;
                net.sjunc_head[j] = guess;
                superlink_store(s, net, 0.0);
                ASSERT_TRUE(same_bits(net.sjunc_head[j], want))
                    << "junction " << j << " water " << w << " guess " << guess << ": "
                    << net.sjunc_head[j] << " for " << want;
                ++compared;
            }
        }
        s.junc_water[j] = 0.0;
    }
    EXPECT_GT(compared, 4000);
}
