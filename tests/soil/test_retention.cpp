#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rich_column_fixture.h"
#include "soil/retention.h"

namespace {

using soil_test::soil_params;
using soil_test::test_column;

struct relation_case {
    std::string name;
    int option;
    soil_params soil;
};

std::vector<relation_case> relation_cases() {
    soil_params bc_residual;          // Brooks-Corey with residual moisture
    soil_params bc_dry = bc_residual; // Brooks-Corey without
    bc_dry.thetar = 0.0;
    soil_params coarse = bc_residual; // a steep curve
    coarse.lam = 2.5, coarse.bp = -8.0, coarse.thetar = 0.02;
    return {{"brooks", RICH_BROOKS, bc_residual},
            {"brooks_thetar0", RICH_BROOKS, bc_dry},
            {"brooks_coarse", RICH_BROOKS, coarse},
            {"havercamp", RICH_HAVERCAMP, soil_params()},
            {"havercamp_sand", RICH_HAVERCAMP, soil_test::haverkamp_sand()}};
}

// Upper end of the moisture band in which the branches of a Brooks-Corey node overlap: with
// residual moisture both the power law and the parabola give more than the junction moisture at
// the junction head, and a moisture between them takes one branch each way.
double overlap_band_top(test_column& t, int option) {
    t.phead[1] = t.bchc[1];
    unsat_theta(t.col, 1, option);
    const double se = (t.thehac[1] - t.thetar[1]) / (t.thetas[1] - t.thetar[1]);
    const double k = std::sqrt(1.0 - se) / t.bp[1] / std::pow(se, -1.0 / t.lam[1]) * t.bchc[1];
    return std::max(t.theta[1], t.thetar[1] + (t.thetas[1] - t.thetar[1]) * (1.0 - k * k));
}

TEST(Retention, HeadOfMoistureIsInverted) {
    for (const relation_case& rc : relation_cases()) {
        test_column t(1, rc.soil);
        const double ts = rc.soil.thetas, tr = rc.soil.thetar;
        const double band_hi = overlap_band_top(t, rc.option);
        for (int k = 1; k < 200; ++k) {
            const double theta = tr + (ts - tr) * k / 200.0;
            if (rc.option == RICH_BROOKS && rc.soil.thetar > 0.0 && theta > t.thehac[1] - 1e-12 &&
                theta < band_hi + 1e-12)
                continue;
            t.theta[1] = theta;
            t.phead[1] = 12345.0;
            unsat_head(t.col, 1, rc.option);
            ASSERT_LT(t.phead[1], 0.0) << rc.name << " theta " << theta;
            unsat_theta(t.col, 1, rc.option);
            EXPECT_NEAR(t.theta[1], theta, 1e-12) << rc.name << " theta " << theta;
        }
    }
}

TEST(Retention, CapacityIsTheSlopeOfTheCurve) {
    for (const relation_case& rc : relation_cases()) {
        test_column t(1, rc.soil);
        for (double psi : {-2000.0, -300.0, -61.5, -25.0, -21.0, -15.0, -8.0, -3.0, -0.5}) {
            // A fourth-order central difference, clear of the junction.
            const double h = 1e-2 * std::fabs(psi);
            if (rc.option == RICH_BROOKS && std::fabs(psi - t.bchc[1]) < 3.0 * h) continue;
            auto theta_at = [&](double x) {
                t.phead[1] = x;
                unsat_theta(t.col, 1, rc.option);
                return t.theta[1];
            };
            const double slope = (8.0 * (theta_at(psi + h) - theta_at(psi - h)) -
                                  (theta_at(psi + 2 * h) - theta_at(psi - 2 * h))) /
                                 (12.0 * h);
            theta_at(psi);
            rich_refresh(t.col, 1, rc.option);
            EXPECT_NEAR(t.watcap[1], slope, 1e-6 * std::fabs(slope)) << rc.name << " psi " << psi;
            EXPECT_EQ(t.watcap[0], t.watcap[1]);
            EXPECT_EQ(t.khead[0], t.khead[1]);
            EXPECT_GT(t.khead[1], 0.0);
            EXPECT_LT(t.khead[1], 1.0);
        }
    }
}

// The solver's one-pass refresh shares the powers of moisture, conductivity and capacity: it
// must give what the node-by-node moisture and then the column refresh give, on every branch
// (dry end, power law, parabola, the junction itself, saturation and pressure).
TEST(Retention, StateAtHeadsMatchesMoistureThenRefresh) {
    for (const relation_case& rc : relation_cases()) {
        test_column one(1, rc.soil);
        const double heads[] = {-5000.0, -300.0, -61.5, -25.0, one.bchc[1],
                                -15.0,   -3.0,   -0.5,  0.0,   2.0};
        const int n = static_cast<int>(std::size(heads));
        test_column a(n, rc.soil), b(n, rc.soil);
        for (int j = 1; j <= n; ++j) {
            a.phead[j] = b.phead[j] = heads[j - 1];
            unsat_theta(a.col, j, rc.option);
        }
        rich_refresh(a.col, n, rc.option);
        rich_state_at_heads(b.col, n, rc.option);
        for (int j = 0; j <= n; ++j) {
            const std::string at = rc.name + " psi " + std::to_string(b.phead[j]);
            EXPECT_NEAR(b.theta[j], a.theta[j], 1e-15) << at;
            EXPECT_NEAR(b.khead[j], a.khead[j], 1e-13 * a.khead[j]) << at;
            EXPECT_NEAR(b.watcap[j], a.watcap[j], 1e-13 * std::fabs(a.watcap[j])) << at;
        }
    }
}

TEST(Retention, BrooksWithoutResidualIsContinuousAtTheJunction) {
    soil_params p;
    p.thetar = 0.0;
    test_column t(1, p);
    t.phead[1] = t.bchc[1];
    unsat_theta(t.col, 1, RICH_BROOKS);
    EXPECT_NEAR(t.theta[1], t.thehac[1], 1e-14);
    unsat_head(t.col, 1, RICH_BROOKS);
    EXPECT_NEAR(t.phead[1], t.bchc[1], 1e-12);
    const double eps = 1e-9 * std::fabs(t.bchc[1]);
    t.phead[1] = t.bchc[1] + eps;
    unsat_theta(t.col, 1, RICH_BROOKS);
    const double above = t.theta[1];
    t.phead[1] = t.bchc[1] - eps;
    unsat_theta(t.col, 1, RICH_BROOKS);
    EXPECT_NEAR(above, t.theta[1], 1e-9);
}

// With residual moisture the power law and the parabola give different moistures at the
// junction head; the step between them, and only it, holds no head but the junction's.
TEST(Retention, BrooksJunctionStepLiesBetweenTheTwoBranches) {
    struct Case {
        const char* name;
        double thetar, lam, bp;
    };
    for (const Case& cs : {Case{"loam", 0.027, 0.252, -11.15}, Case{"sand", 0.02, 0.592, -7.26},
                           Case{"clay", 0.09, 0.165, -37.3}, Case{"no_residual", 0.0, 0.5, -20}}) {
        soil_params p;
        p.thetar = cs.thetar, p.lam = cs.lam, p.bp = cs.bp;
        test_column t(1, p);
        t.phead[1] = t.bchc[1];
        unsat_theta(t.col, 1, RICH_BROOKS);
        const double power = t.theta[1];
        t.phead[1] = std::nextafter(t.bchc[1], 0.0);
        unsat_theta(t.col, 1, RICH_BROOKS);
        const double parabola = t.theta[1];
        const double lo = std::min(power, parabola), hi = std::max(power, parabola);
        const double gap = hi - lo;
        if (cs.thetar > 0.0) {
            EXPECT_GT(gap, 1e-6) << cs.name;
        } else {
            EXPECT_LT(gap, 1e-12) << cs.name;
        }
        EXPECT_TRUE(brooks_junction_step(t.col, 1, lo + 0.5 * gap)) << cs.name;
        EXPECT_FALSE(brooks_junction_step(t.col, 1, lo - 1e-6)) << cs.name;
        EXPECT_FALSE(brooks_junction_step(t.col, 1, hi + 1e-6)) << cs.name;
    }
}

TEST(Retention, SaturationAndDryEnds) {
    for (const relation_case& rc : relation_cases()) {
        test_column t(2, rc.soil);
        // Non-negative head: saturated, full conductivity, no capacity.
        t.phead[1] = 0.0;
        t.phead[2] = 5.0;
        t.theta[1] = t.theta[2] = rc.soil.thetas;
        unsat_theta(t.col, 2, rc.option);
        EXPECT_EQ(t.theta[2], rc.soil.thetas) << rc.name;
        rich_refresh(t.col, 2, rc.option);
        EXPECT_EQ(t.watcap[1], 0.0) << rc.name;
        EXPECT_EQ(t.khead[1], 1.0) << rc.name;
        EXPECT_EQ(t.khead[2], 1.0) << rc.name;
        // A node at or below residual moisture keeps its head.
        t.theta[1] = rc.soil.thetar;
        t.phead[1] = -777.0;
        unsat_head(t.col, 1, rc.option);
        EXPECT_EQ(t.phead[1], -777.0) << rc.name;
    }
}

TEST(Retention, BrooksAtZeroHeadTakesTheStoredMoisture) {
    soil_params p;
    test_column t(1, p);
    t.phead[1] = 0.0;
    t.theta[1] = 0.3;
    brooks(t.col, 1);
    const double se = (0.3 - p.thetar) / (p.thetas - p.thetar);
    EXPECT_NEAR(t.khead[1], std::pow(se, (3 * p.lam + 2) / p.lam), 1e-14);
    EXPECT_EQ(t.watcap[1], 0.0);
    EXPECT_EQ(t.theta[1], 0.3);
}

TEST(Retention, HavercampAtFullSaturationGivesNegativeZero) {
    test_column t(1);
    t.theta[1] = t.thetas[1];
    unsat_head(t.col, 1, RICH_HAVERCAMP);
    EXPECT_EQ(t.phead[1], 0.0);
    EXPECT_TRUE(std::signbit(t.phead[1]));
    // Non-negative heads saturate the node in the column refresh.
    t.phead[1] = 1.0;
    t.theta[1] = 0.2;
    havercamp(t.col, 1);
    EXPECT_EQ(t.theta[1], t.thetas[1]);
}

TEST(Retention, JunctionValues) {
    // 2/lambda = 4: theta_j = 0.8 theta_s, psi_j = 0.8^(-2) psi_b.
    EXPECT_DOUBLE_EQ(brooks_junction_theta(0.5, 0.5), 0.4);
    EXPECT_DOUBLE_EQ(brooks_junction_head(-20.0, 0.5), -20.0 / 0.64);
}

} // namespace
