// One Levenberg-Marquardt iteration's arithmetic in the estimation toolbox: the upgrade vector
// and its solvers against an independent solve, bounds and freezing, the objective function,
// the lambda and stop tests, the sensitivities, ".sen" and the covariance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calibration/toolbox/bounds.h"
#include "calibration/toolbox/lambda.h"
#include "calibration/toolbox/objective.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/sensitivity.h"
#include "calibration/toolbox/upgrade.h"
#include "calibration/toolbox_matrix.h"
#include "test_util.h"

namespace {

using korve_test::read_file;

using matrix_1b = korve_test::Mat;

// A least-squares problem: n parameters "p1".. ("none", wide bounds), m observations and p
// prior items, random Jacobian, weights and residuals; the prior rows of J equal X.
struct problem {
    // Control data shared by every toolbox call in a test; the calls read it and write back
    // values, flags and counts. Its vectors are 1-based, so each is sized one past its count and
    // slot 0 stays unused.
    PESTControlFile c;
    int n, m, p;
    // J stacks the m observation rows (1..m) over the p prior rows (m+1..m+p). X is given at least
    // one row, so the construction still works when p is 0.
    matrix_1b J, X;
    // Q holds the squared weight of each of the m+p stacked rows. Qobs and Qp hold the same values
    // split into the observation part and the prior part, for the solvers that take them
    // separately. Slot 0 of each is 0.
    std::vector<double> Q, Qobs, Qp;
    // Filled by IndexMapping, one entry per parameter plus the unused slot 0.
    std::vector<int> map;

    problem(int n_, int m_, int p_, unsigned seed)
        : n(n_), m(m_), p(p_), J(m_ + p_, n_), X(p_ > 0 ? p_ : 1, n_) {
        // A fixed seed gives each test the same problem on every run.
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        c.NPAR = n;
        c.params.resize(n + 1);
        for (int k = 1; k <= n; ++k) {
            PESTParameter& par = c.params[k];
            par.PARNME = "p" + std::to_string(k);
            par.PARTRANS = "none";
            par.PARGP = "pg";
            // Start values lie in [-2, 2], far inside the ±100 bounds, so the bounds logic never
            // engages in these problems.
            par.PARVAL1 = 2.0 * d(gen);
            par.PARLBND = -100.0;
            par.PARUBND = 100.0;
        }
        c.NOBS = m;
        c.NPRIOR = p;
        c.NOBSGP = 1;
        c.obsGroups.resize(2);
        c.obsGroups[1].OBGNME = "og";
        c.observations.resize(m + 1);
        for (int i = 1; i <= m; ++i) {
            PESTObservation& o = c.observations[i];
            o.OBSVAL = 5.0 * d(gen);
            o.simulated = 5.0 * d(gen);
            // Weights lie in [0.5, 1.5] and are never 0; tests that want a zero weight set one and
            // refill Q.
            o.WEIGHT = 0.5 + std::fabs(d(gen));
            o.OBGNME = "og";
            for (int k = 1; k <= n; ++k)
                J[i][k] = d(gen);
        }
        c.priorInfo.resize(p + 1);
        for (int l = 1; l <= p; ++l) {
            c.priorInfo[l].PIVAL = d(gen);
            c.priorInfo[l].WEIGHT = 0.5 + std::fabs(d(gen));
            c.priorInfo[l].OBGNME = "og";
            for (int k = 1; k <= n; ++k)
                X[l][k] = J[m + l][k] = d(gen);
        }
        // Damping is 0 (a Gauss-Newton step) and mu is 1 unless a test sets them.
        c.RLAMBDA1 = 0.0;
        c.regWeightFactor = 1.0;
        c.PESTMODE = "estimation";
        // Runs after all parameters are filled, since it counts them; IndexMapping then builds map
        // from that state.
        NumAdjustableParams(&c);
        map.assign(n + 1, 0);
        IndexMapping(&c, map.data());
        // Q is a copy of the weights, so a test that edits a WEIGHT must call fill_weights again
        // before solving.
        fill_weights();
    }

    // Rebuilds all three weight vectors from the current weights. For example, a weight of 1.5
    // gives 2.25 in both Q and Qobs.
    void fill_weights() {
        Q.assign(m + p + 1, 0.0);
        Qobs.assign(m + 1, 0.0);
        Qp.assign(p + 1, 0.0);
        for (int i = 1; i <= m; ++i)
            Q[i] = Qobs[i] = c.observations[i].WEIGHT * c.observations[i].WEIGHT;
        for (int l = 1; l <= p; ++l)
            Q[m + l] = Qp[l] = c.priorInfo[l].WEIGHT * c.priorInfo[l].WEIGHT;
    }

    // (J^T Q J + lambda min_k (J^T Q J)_kk I)^-1 J^T Q r by Gaussian elimination.
    std::vector<double> reference(double lambda) {
        // Residuals of the stacked rows. Observation rows are OBSVAL - simulated; prior rows are
        // PIVAL minus X times the current parameter values.
        const int N = m + p;
        std::vector<double> r(N + 1);
        for (int i = 1; i <= m; ++i)
            r[i] = c.observations[i].OBSVAL - c.observations[i].simulated;
        for (int l = 1; l <= p; ++l) {
            double h = 0.0;
            for (int k = 1; k <= n; ++k)
                h += X[l][k] * c.params[k].PARVAL1;
            r[m + l] = c.priorInfo[l].PIVAL - h;
        }
        // A 0-based augmented matrix, n rows by n+1 columns. The last column is the right-hand
        // side J^T Q r.
        std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
        for (int k = 0; k < n; ++k) {
            for (int j = 0; j < n; ++j)
                for (int i = 1; i <= N; ++i)
                    a[k][j] += J[i][k + 1] * Q[i] * J[i][j + 1];
            for (int i = 1; i <= N; ++i)
                a[k][n] += J[i][k + 1] * Q[i] * r[i];
        }
        // The damping is lambda times the smallest undamped diagonal entry, so lambda 0 leaves the
        // plain normal equations. For example, diagonals 4, 2, 3 with lambda 0.5 add 1 to each
        // diagonal.
        double smallest = a[0][0];
        for (int k = 1; k < n; ++k)
            smallest = std::min(smallest, a[k][k]);
        for (int k = 0; k < n; ++k)
            a[k][k] += lambda * smallest;
        // Gauss-Jordan elimination with partial pivoting. Each column's pivot is the row with the
        // largest absolute entry at or below it; that column is then cleared in every other row,
        // leaving a diagonal system.
        for (int col = 0; col < n; ++col) {
            int pivot = col;
            for (int i = col + 1; i < n; ++i)
                if (std::fabs(a[i][col]) > std::fabs(a[pivot][col])) pivot = i;
            std::swap(a[col], a[pivot]);
            for (int i = 0; i < n; ++i) {
                if (i == col) continue;
                const double f = a[i][col] / a[col][col];
                // Starting at col is enough: the pivot row's entries left of col are already zero
                // from earlier columns.
                for (int j = col; j <= n; ++j)
                    a[i][j] -= f * a[col][j];
            }
        }
        // Returned 1-based with slot 0 left at 0, matching the layout the toolbox writes. Each
        // entry is the right-hand side over its remaining diagonal.
        std::vector<double> u(n + 1);
        for (int k = 0; k < n; ++k)
            u[k + 1] = a[k][n] / a[k][k];
        return u;
    }
};

// Slot 0 is skipped. The tolerance is relative, with a floor of 1 on the scale: with rel 1e-10, a
// reference of 250 allows 2.5e-8, while a reference of 0.3 allows 1e-10.
void expect_vectors_near(const std::vector<double>& a, const std::vector<double>& b, double rel,
                         const std::string& what) {
    // A failed ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t k = 1; k < a.size(); ++k)
        EXPECT_NEAR(a[k], b[k], rel * std::max(1.0, std::fabs(b[k]))) << what << " [" << k << "]";
}

TEST(ToolboxUpgrade, AgainstAnIndependentSolve) {
    // Each prior count is paired with undamped, lightly damped and strongly damped solves. The
    // seed depends on the prior count, so the two problem families differ.
    for (int prior : {0, 2})
        for (double lambda : {0.0, 0.01, 3.0}) {
            problem t(3, 7, prior, 11 + prior);
            t.c.RLAMBDA1 = lambda;
            // Filled with NaN, so any slot 1..3 the solver leaves unwritten fails the comparison.
            std::vector<double> u(4, std::numeric_limits<double>::quiet_NaN());
            ASSERT_EQ(GMLParameterUpgrade1a2(t.J.m, t.X.m, t.Q.data(), &t.c, u.data()), 0);
            const std::string what =
                "prior " + std::to_string(prior) + " lambda " + std::to_string(lambda);
            // The reference scales lambda by the smallest normal-matrix diagonal, so agreement at
            // 0.01 and 3.0 also checks that the solver damps the same way.
            expect_vectors_near(u, t.reference(lambda), 1e-10, what);
            // The Gauss-Newton step is already of optimum length.
            if (lambda == 0.0) {
                const std::vector<double> before = u;
                ASSERT_EQ(OptimalUpgradeLength(t.J.m, t.X.m, t.Q.data(), &t.c, u.data()), 0);
                expect_vectors_near(u, before, 1e-10, what + " length");
            }
        }
    // A row of weight 0 adds nothing, whatever its residual.
    problem t(3, 7, 0, 5);
    t.c.RLAMBDA1 = 0.1;
    t.c.observations[4].WEIGHT = 0.0;
    t.fill_weights();
    std::vector<double> u(4), v(4);
    GMLParameterUpgrade1a2(t.J.m, t.X.m, t.Q.data(), &t.c, u.data());
    // Shifting the residual by 1e6 would swamp the step if the row counted at all; an unchanged u
    // shows its Q entry of 0 removes it.
    t.c.observations[4].simulated += 1e6;
    GMLParameterUpgrade1a2(t.J.m, t.X.m, t.Q.data(), &t.c, v.data());
    expect_vectors_near(v, u, 1e-12, "weight 0");
}

// The variants without a caller solve the same system.
TEST(ToolboxUpgrade, VariantsAgreeWithTheLiveSolver) {
    // No prior items, so the variants that take no X face the same system as
    // GMLParameterUpgrade1a2.
    problem t(3, 6, 0, 3);
    t.c.RLAMBDA1 = 0.5;
    std::vector<double> live(4), u(4);
    GMLParameterUpgrade1a2(t.J.m, t.X.m, t.Q.data(), &t.c, live.data());
    GMLParameterUpgrade1a(t.J.m, t.Q.data(), &t.c, u.data());
    expect_vectors_near(u, live, 1e-9, "1a");
    // The 6 and 3 passed here are the problem's m and n, given explicitly.
    GMLParameterUpgrade1aGeneral(t.J.m, 6, 3, t.Q.data(), &t.c, u.data());
    expect_vectors_near(u, live, 1e-9, "1aGeneral");
    GMLParameterUpgrade1a3(t.J.m, t.Q.data(), &t.c, u.data());
    expect_vectors_near(u, live, 1e-9, "1a3");
    GMLParameterUpgrade1aSVD(t.J.m, t.Q.data(), &t.c, u.data());
    expect_vectors_near(u, live, 1e-9, "SVD");

    // Regularised forms with mu 1: the stacked problem. The unscaled one without damping.
    problem r(3, 6, 2, 4);
    r.c.RLAMBDA1 = 0.0;
    GMLParameterUpgrade1a2(r.J.m, r.X.m, r.Q.data(), &r.c, live.data());
    GMLParameterUpgrade1a2Reg(r.J.m, r.Qobs.data(), r.X.m, r.Qp.data(), &r.c, u.data());
    expect_vectors_near(u, live, 1e-9, "Reg");
    // With damping 0.7, the comparison is against the RegTemp form.
    r.c.RLAMBDA1 = 0.7;
    GMLParameterUpgrade1a2(r.J.m, r.X.m, r.Q.data(), &r.c, live.data());
    GMLParameterUpgrade1a2RegTemp(r.J.m, r.Qobs.data(), r.X.m, r.Qp.data(), &r.c, u.data());
    expect_vectors_near(u, live, 1e-9, "RegTemp");
    // With mu 0.6 the stacked solve no longer applies, so Reg itself serves as the reference for
    // RegGeneral. The 6 and 2 are m and p; the tighter 1e-12 expects nearly identical arithmetic.
    r.c.regWeightFactor = 0.6;
    GMLParameterUpgrade1a2Reg(r.J.m, r.Qobs.data(), r.X.m, r.Qp.data(), &r.c, live.data());
    GMLParameterUpgrade1a2RegGeneral(r.J.m, r.Qobs.data(), r.X.m, r.Qp.data(), &r.c, u.data(), 6, 2,
                                     0, 0);
    expect_vectors_near(u, live, 1e-12, "RegGeneral");
    // The stacked optimum length equals the live one.
    std::vector<double> a = live, b = live;
    OptimalUpgradeLength(r.J.m, r.X.m, r.Q.data(), &r.c, a.data());
    OptimalUpgradeLengthReg(r.J.m, r.X.m, &r.c, b.data());
    expect_vectors_near(b, a, 1e-12, "LengthReg");

    // No predicted change: the length is undefined and u stays.
    std::vector<double> zero(4, 0.0);
    OptimalUpgradeLength(r.J.m, r.X.m, r.Q.data(), &r.c, zero.data());
    EXPECT_EQ(zero, std::vector<double>(4, 0.0));
}

// A two-parameter problem for the bounds: J = [[1, 1], [0, 1]], unit weights, residuals
// (1, -0.5), lambda 0: the full step is (1.5, -0.5), the step of the second alone 0.25, the
// descent vector (2, 1).
struct bounds_problem {
    // Only J's 2x2 block carries data. X has one row and no prior items refer to it.
    PESTControlFile c;
    matrix_1b J{2, 2}, X{1, 2};
    // Unit weights, with slot 0 unused.
    std::vector<double> Q{0.0, 1.0, 1.0};
    std::vector<int> map{0, 1, 2};
    // Record file for UpdateParameters2; the destructor closes it.
    FILE* rec = std::tmpfile();

    bounds_problem() {
        c.NPAR = 2;
        c.params.resize(3);
        for (int k = 1; k <= 2; ++k) {
            c.params[k].PARNME = "p" + std::to_string(k);
            c.params[k].PARTRANS = "none";
            c.params[k].PARLBND = 0.0;
            c.params[k].PARUBND = 10.0;
            // Both parameters start at 5, midway in [0, 10].
            c.params[k].PARVAL1 = 5.0;
        }
        c.NOBS = 2;
        c.observations.resize(3);
        c.observations[1].OBSVAL = 1.0;
        c.observations[2].OBSVAL = -0.5;
        for (int i = 1; i <= 2; ++i)
            c.observations[i].WEIGHT = 1.0;
        J[1][1] = J[1][2] = J[2][2] = 1.0;
        NumAdjustableParams(&c);
    }
    ~bounds_problem() { std::fclose(rec); }

    // UpdateParameters2 on u; returns the screen, checks the record file got the same.
    std::string update(std::vector<double>& u) {
        // Remembers where this call's record output begins, so repeated update calls on one object
        // compare only their own text.
        const long start = std::ftell(rec);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(UpdateParameters2(J.m, X.m, Q.data(), &c, u.data(), map.data(), rec), 0);
        const std::string screen = ::testing::internal::GetCapturedStdout();
        // Seeks back and reads to EOF to collect what this call wrote to the record.
        std::fseek(rec, start, SEEK_SET);
        std::string recorded;
        for (int ch; (ch = std::fgetc(rec)) != EOF;)
            recorded += static_cast<char>(ch);
        EXPECT_EQ(recorded, screen);
        return screen;
    }
};

// The exact message expected when a parameter is frozen because both the gradient and the update
// leave its bounds.
const std::string frozen_gradient(const char* name) {
    return std::string("      parameter \"") + name +
           "\" frozen: gradient and update vectors out of bounds\n";
}
// The exact message expected when a parameter is frozen because only the update leaves its bounds.
const std::string frozen_update(const char* name) {
    return std::string("      parameter \"") + name + "\" frozen: update vectors out of bounds\n";
}

TEST(ToolboxBounds, OvershootAndFreezing) {
    {
        // Inside the range, overshooting: stopped at the bound, u shortened, not frozen.
        bounds_problem t;
        // From 5, steps of +7 and -8 would reach 12 and -3. Each is stopped at its bound, giving
        // 10 and 0, and u is rewritten to the steps taken: 5 and -5.
        std::vector<double> u{0.0, 7.0, -8.0};
        EXPECT_EQ(t.update(u), "");
        EXPECT_EQ(t.c.params[1].PARVAL1, 10.0);
        EXPECT_EQ(u[1], 5.0);
        EXPECT_EQ(t.c.params[1].atUpperBound, 1);
        EXPECT_EQ(t.c.params[2].PARVAL1, 0.0);
        EXPECT_EQ(u[2], -5.0);
        EXPECT_EQ(t.c.params[2].atLowerBound, 1);
        EXPECT_EQ(t.c.numFrozen, 0);
    }
    {
        // At the upper bound and pushed further up while the descent vector points up too:
        // frozen in the first pass; the second is solved again alone and, starting within
        // 1e-8 of its bound, frozen by the re-solve that pushes it up.
        bounds_problem t;
        t.c.params[1].PARVAL1 = 10.0;
        t.c.params[1].atUpperBound = 1;
        // The second parameter's upper bound lies 5e-9 above its start, inside the 1e-8 band the
        // re-solve treats as "at the bound".
        t.c.params[2].PARUBND = 5.0 + 5e-9;
        std::vector<double> u{0.0, 1.5, -0.5};
        EXPECT_EQ(t.update(u), frozen_gradient("p1") + frozen_gradient("p2"));
        EXPECT_EQ(t.c.numFrozen, 2);
        EXPECT_EQ(t.c.params[1].PARVAL1, 10.0);
        // Its value is set to the bound itself, while its step becomes 0.
        EXPECT_EQ(t.c.params[2].PARVAL1, 5.0 + 5e-9);
        EXPECT_EQ(u[1], 0.0);
        EXPECT_EQ(u[2], 0.0);
    }
    {
        // The same first parameter, the second free: the re-solve moves it by 0.25.
        bounds_problem t;
        // The first parameter is at its upper bound again, but the second keeps its default bounds
        // [0, 10].
        t.c.params[1].PARVAL1 = 10.0;
        t.c.params[1].atUpperBound = 1;
        std::vector<double> u{0.0, 1.5, -0.5};
        EXPECT_EQ(t.update(u), frozen_gradient("p1"));
        EXPECT_NEAR(t.c.params[2].PARVAL1, 5.25, 1e-12);
        EXPECT_NEAR(u[2], 0.25, 1e-12);
        EXPECT_EQ(u[1], 0.0);
        // Frozen in an earlier lambda trial: it keeps its flag and value, its u becomes 0.
        t.c.params[2].PARVAL1 = 5.0;
        u = {0.0, 3.0, 2.0};
        EXPECT_EQ(t.update(u), "");
        EXPECT_EQ(t.c.numFrozen, 1);
        EXPECT_EQ(t.c.params[1].PARVAL1, 10.0);
        EXPECT_EQ(u[1], 0.0);
        EXPECT_NEAR(t.c.params[2].PARVAL1, 5.25, 1e-12);
    }
    {
        // Pushed up from the upper bound while the descent vector points down, no other
        // parameter frozen: left outside by the first pass, frozen by the second.
        bounds_problem t;
        t.c.observations[1].OBSVAL = -1.0;
        t.c.observations[2].OBSVAL = 0.0; // descent vector (-2, -2)
        t.c.params[1].PARVAL1 = 10.0;
        t.c.params[1].atUpperBound = 1;
        // A step of +1 pushes the first parameter above its upper bound of 10, while the descent
        // vector (-2, -2) points down.
        std::vector<double> u{0.0, 1.0, 0.0};
        EXPECT_EQ(t.update(u), frozen_update("p1"));
        EXPECT_EQ(t.c.params[1].PARVAL1, 10.0);
        EXPECT_EQ(t.c.params[1].frozen, 1);
    }
    {
        // The lower bound likewise, with the descent vector pointing down.
        bounds_problem t;
        t.c.observations[1].OBSVAL = -1.0;
        t.c.observations[2].OBSVAL = 0.0;
        t.c.params[1].PARVAL1 = 0.0;
        t.c.params[1].atLowerBound = 1;
        t.c.params[2].atLowerBound = 0;
        // A step of -1 pushes the first parameter below its lower bound of 0. The descent vector
        // (-2, -2) points out of range too, so the gradient message is expected.
        std::vector<double> u{0.0, -1.0, 0.0};
        EXPECT_EQ(t.update(u), frozen_gradient("p1"));
        EXPECT_EQ(t.c.params[1].PARVAL1, 0.0);
    }
}

TEST(ToolboxBounds, InsensitiveAndTiedParameters) {
    // An insensitive parameter: the step is solved without it and its u is 0.
    bounds_problem t;
    t.c.params[2].insensitive = 1;
    t.c.numInsensitive = 1;
    // The 9s are discarded. Solving for the first parameter alone, its column (1, 0) against
    // residuals (1, -0.5) gives a step of 1, so the value moves 5 → 6.
    std::vector<double> u{0.0, 9.0, 9.0};
    EXPECT_EQ(t.update(u), "");
    EXPECT_NEAR(u[1], 1.0, 1e-12);
    EXPECT_EQ(u[2], 0.0);
    EXPECT_NEAR(t.c.params[1].PARVAL1, 6.0, 1e-12);
    EXPECT_EQ(t.c.params[2].PARVAL1, 5.0);

    // A tied parameter of a log parent: ratio times 10^(parent's value).
    bounds_problem l;
    // A third parameter is added after construction, so NumAdjustableParams is run again before
    // the tie ratios are computed.
    l.c.NPAR = 3;
    l.c.params.resize(4);
    l.c.params[1].PARTRANS = "log";
    // The log parameter's value is held as log10 of 20, so its parent value in real space is 20
    // and the child's ratio is 10 / 20 = 0.5.
    l.c.params[1].PARVAL1 = std::log10(20.0);
    l.c.params[1].PARLBND = -3.0;
    l.c.params[1].PARUBND = 3.0;
    l.c.params[3].PARNME = "child";
    l.c.params[3].PARTRANS = "tied";
    l.c.params[3].PARTIED = "p1";
    l.c.params[3].PARVAL1 = 10.0;
    NumAdjustableParams(&l.c);
    DetermineTiedParamRatios(&l.c);
    EXPECT_DOUBLE_EQ(l.c.params[3].tieRatio, 0.5);
    // The step of 0.1 applies in log space; the child follows as 0.5 · 10^(log10(20) + 0.1).
    u = {0.0, 0.1, 0.0};
    EXPECT_EQ(l.update(u), "");
    EXPECT_DOUBLE_EQ(l.c.params[3].PARVAL1, 0.5 * std::pow(10.0, std::log10(20.0) + 0.1));
}

// Without prior items and damping the regularised form solves the same reduced problems
// (Gauss-Newton steps, already of optimum length): the same values, steps and messages.
TEST(ToolboxBounds, RegularisedFormAgrees) {
    // Bound 10 repeats the case where the second parameter moves by 0.25. Bound 5 + 5e-9 repeats
    // the case where both parameters freeze.
    for (double second_bound : {10.0, 5.0 + 5e-9}) {
        bounds_problem a, b;
        for (bounds_problem* t : {&a, &b}) {
            t->c.params[1].PARVAL1 = 10.0;
            t->c.params[1].atUpperBound = 1;
            t->c.params[2].PARUBND = second_bound;
        }
        std::vector<double> ua{0.0, 1.5, -0.5}, ub = ua;
        const std::string screen = a.update(ua);
        ::testing::internal::CaptureStdout();
        // There are no prior items, so the prior weights and the record file are passed as null,
        // and only the screen output is compared.
        UpdateParameters2Reg(b.J.m, b.Q.data(), b.X.m, nullptr, &b.c, ub.data(), b.map.data(),
                             nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), screen);
        for (int k = 1; k <= 2; ++k) {
            EXPECT_NEAR(ub[k], ua[k], 1e-12) << k;
            EXPECT_NEAR(b.c.params[k].PARVAL1, a.c.params[k].PARVAL1, 1e-12) << k;
            EXPECT_EQ(b.c.params[k].frozen, a.c.params[k].frozen) << k;
        }
    }
}

TEST(ToolboxObjective, PhiPerGroupAndPriorTerms) {
    PESTControlFile c;
    c.NOBSGP = 2;
    c.obsGroups.resize(3);
    c.obsGroups[1].OBGNME = "g1";
    c.obsGroups[2].OBGNME = "g2";
    struct obs {
        double value, sim, sim1, weight;
        const char* group;
    };
    // Weighted squared residuals: (10-8)·2 → 16 and (5-6)·1 → 1. The zero-weight row, the row of
    // an undeclared group and the row of "G1" all add nothing, so phi is 17.
    const std::vector<obs> list = {{10, 8, 9, 2, "g1"},
                                   {5, 6, 5.5, 1, "g2"},
                                   {3, 0, 0, 0, "g1"},      // weight 0
                                   {7, 1, 1, 1, "nogroup"}, // no such group
                                   {7, 1, 1, 1, "G1"}};     // names compare exactly
    c.NOBS = static_cast<int>(list.size());
    c.observations.resize(c.NOBS + 1);
    for (int i = 1; i <= c.NOBS; ++i) {
        const obs& o = list[i - 1];
        c.observations[i].OBSVAL = o.value;
        c.observations[i].simulated = o.sim;
        c.observations[i].simulated1 = o.sim1;
        c.observations[i].WEIGHT = o.weight;
        c.observations[i].OBGNME = o.group;
    }
    double phi = -1.0;
    ComputeChiSquare(&c, 0, &phi);
    EXPECT_EQ(phi, 17.0);
    EXPECT_EQ(c.obsGroups[1].groupPhi, 16.0);
    EXPECT_EQ(c.obsGroups[2].groupPhi, 1.0);
    // Mode 1 uses simulated1: (10-9)·2 → 4 and (5-5.5)² → 0.25, giving 4.25.
    ComputeChiSquare(&c, 1, &phi);
    EXPECT_EQ(phi, 4.25);
    // Mode 2 yields 0 and resets the group sums.
    ComputeChiSquare(&c, 2, &phi);
    EXPECT_EQ(phi, 0.0);
    EXPECT_EQ(c.obsGroups[1].groupPhi, 0.0);

    // Prior terms at the current values: X = [1 1], PIVAL 4, weight 0.5, group g2; a second
    // item of no group adds nothing.
    c.NPAR = 2;
    c.params.resize(3);
    for (int k = 1; k <= 2; ++k) {
        c.params[k].PARNME = "p" + std::to_string(k);
        c.params[k].PARTRANS = "none";
        c.params[k].PARVAL1 = k;
    }
    NumAdjustableParams(&c);
    c.NPRIOR = 2;
    c.priorInfo.resize(3);
    // The aggregate's fields run name, two empty members, 0, PIVAL, WEIGHT, group.
    c.priorInfo[1] = PESTPriorInfo{"pi1", {}, {}, 0, 4.0, 0.5, "g2"};
    c.priorInfo[2] = PESTPriorInfo{"pi2", {}, {}, 0, 9.0, 1.0, "none"};
    matrix_1b X(2, 2);
    X[1][1] = X[1][2] = X[2][1] = 1.0;
    // Phi is recomputed first so the group sums start from the observations alone. The prior share
    // is then added to g2: 1 + ((4 - 3)·0.5)² = 1.25.
    ComputeChiSquare(&c, 0, &phi);
    double prior = -1.0;
    ComputeRegulObjFunc2(&c, X.m, &prior);
    EXPECT_EQ(prior, 0.25);
    EXPECT_EQ(c.obsGroups[2].groupPhi, 1.25);
    c.params[1].PARVAL1 = 2.0; // h = 4: the term vanishes
    ComputeChiSquare(&c, 0, &phi);
    ComputeRegulObjFunc2(&c, X.m, &prior);
    EXPECT_EQ(prior, 0.0);
    EXPECT_EQ(c.obsGroups[2].groupPhi, 1.0);

    // The inverse-weight form: the prior weight from "iw_g2" (1 / 10^0.30103 = 0.5), the
    // group's share the mu-weighted prior sum.
    c.params[1].PARVAL1 = 1.0;
    // A third parameter named "iw_g2" is added; NumAdjustableParams counts it as a weight
    // parameter.
    c.NPAR = 3;
    c.params.resize(4);
    c.params[3].PARNME = "iw_g2";
    c.params[3].PARTRANS = "none";
    // A value of log10(2) gives a prior weight of 1 / 10^v = 0.5. This replaces the 7 set below,
    // as the check on WEIGHT shows.
    c.params[3].PARVAL1 = std::log10(2.0);
    NumAdjustableParams(&c);
    EXPECT_EQ(c.numWeightParams, 1);
    // mu is 2; it scales only the group's share, which is (4 - h)·2·0.5 squared, not the returned
    // prior term.
    c.regWeightFactor = 2.0;
    c.priorInfo[1].WEIGHT = 7.0;
    matrix_1b X3(2, 3);
    X3[1][1] = X3[1][2] = X3[2][1] = 1.0;
    // Qp receives the squared prior weights: 0.5² = 0.25 for item 1.
    std::vector<double> Qp(3, 0.0);
    ComputeChiSquare(&c, 0, &phi);
    ComputeRegulObjFunc(&c, X3.m, Qp.data(), &prior);
    EXPECT_NEAR(c.priorInfo[1].WEIGHT, 0.5, 1e-12);
    EXPECT_NEAR(Qp[1], 0.25, 1e-12);
    // updateZ: X[1][3] = (PIVAL - h) ln 10 / 10^v with h = 3 from the entries before it.
    EXPECT_NEAR(X3[1][3], 1.0 * 2.302585093 / 2.0, 1e-12);
    const double h = 1.0 + 2.0 + X3[1][3] * std::log10(2.0);
    EXPECT_NEAR(prior, std::pow((4.0 - h) * 0.5, 2), 1e-12);
    EXPECT_NEAR(c.obsGroups[2].groupPhi, std::pow((4.0 - h) * 2.0 * 0.5, 2), 1e-12);
    // The prior item belongs to g2, so g1 keeps its observation sum of 16.
    EXPECT_EQ(c.obsGroups[1].groupPhi, 16.0);
}

TEST(ToolboxLambda, NextLambda) {
    struct lambda_case {
        const char* what;
        int k;
        double previous_phi, phi, first, previous, lambda, expected;
        int reversal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<lambda_case> cases = {
        {"first trial", 1, 0, 5, 1, 1, 1, 0.5, 0},
        {"improvement going down", 2, 10, 5, 1, 1, 0.5, 0.25, 0},
        {"improvement going up", 2, 10, 5, 1, 2, 4, 8, 0},
        {"no improvement: the turn", 2, 5, 10, 1, 1, 0.5, 2, 1},
        {"not a number: the turn", 2, 5, nan, 1, 1, 0.5, 2, 1},
        {"no improvement going down", 3, 5, 10, 1, 4, 2, 1, 0},
        {"no improvement going up", 3, 5, 10, 1, 1, 1, 2, 0},
    };
    for (const lambda_case& t : cases) {
        PESTControlFile c;
        c.RLAMBDA1 = t.lambda;
        // With a factor of 2, each case's expected value is the old lambda halved or doubled.
        c.RLAMFAC = 2.0;
        // Trial phis are 1-based; only trials k and k-1 are filled.
        std::vector<double> phis(t.k + 1, 0.0);
        phis[t.k] = t.phi;
        if (t.k > 1) phis[t.k - 1] = t.previous_phi;
        double previous = t.previous;
        int reversal = 0;
        ASSERT_EQ(MarquardtLambdaUpdate(t.first, &previous, &reversal, t.phi, phis.data(), t.k, &c),
                  0);
        EXPECT_EQ(c.RLAMBDA1, t.expected) << t.what;
        // Each case expects the old lambda to be handed back as the new previous value.
        EXPECT_EQ(previous, t.lambda) << t.what;
        EXPECT_EQ(reversal, t.reversal) << t.what;
    }
}

TEST(ToolboxLambda, EndOfTheLambdaSearch) {
    struct end_case {
        const char* what;
        int numlam;
        std::vector<double> phis; // trials 1..k
        int chosen;
        std::string message;
    };
    const std::string rising = "No more lambdas: phi rising\n\n";
    const std::vector<end_case> cases = {
        {"one lambda allowed",
         1,
         {90},
         1,
         "No more lambdas: allowed lambdas per iteration =  1\n\n"},
        {"the last lambda",
         3,
         {90, 95, 80},
         3,
         "No more lambdas: allowed lambdas per iteration =  3\n\n"},
        {"far enough below the start",
         10,
         {20},
         1,
         "No more lambdas: phi is less than 0.300000 of starting phi\n\n"},
        {"the first such trial",
         10,
         {80, 25, 20},
         2,
         "No more lambdas: phi is less than 0.300000 of starting phi\n\n"},
        {"falling", 10, {90}, 0, ""},
        {"rising at the second trial goes on", 10, {90, 95}, 0, ""},
        {"rising later: the later of equal lowest", 10, {90, 85, 85, 86}, 3, rising},
        {"reduction too small",
         10,
         {90, 89},
         2,
         "No more lambdas: relative phi reduction between lambdas less than 0.030000\n\n"},
        // A search that has ended keeps a trial: the last when none qualifies.
        {"every phi above 1e30",
         2,
         {2e30, 3e30},
         2,
         "No more lambdas: allowed lambdas per iteration =  2\n\n"},
        {"every phi not a number",
         3,
         {std::nan(""), std::nan(""), std::nan("")},
         3,
         "No more lambdas: allowed lambdas per iteration =  3\n\n"},
        {"rising above 1e30", 10, {3e30, 2e30, 4e30}, 3, rising},
        {"a number among not-numbers",
         3,
         {std::nan(""), 70, std::nan("")},
         2,
         "No more lambdas: allowed lambdas per iteration =  3\n\n"},
    };
    for (const end_case& t : cases) {
        PESTControlFile c;
        c.NUMLAM = t.numlam;
        c.PHIRATSUF = 0.3;
        c.PHIREDLAM = 0.03;
        // Trial phis are 1-based; slot 0 is padding before trials 1..k.
        std::vector<double> phis(1, 0.0);
        phis.insert(phis.end(), t.phis.begin(), t.phis.end());
        int chosen = -1;
        ::testing::internal::CaptureStdout();
        // No record file; the starting phi is 100. With PHIRATSUF 0.3 the threshold is 30, so 20
        // ends the search at trial 1 and 25 ends it at trial 2. With PHIREDLAM 0.03, 90 → 89 is a
        // reduction of about 0.011, small enough to end it.
        CheckToEndCurrentIteration(nullptr, 100.0, static_cast<int>(t.phis.size()), phis.data(), &c,
                                   &chosen);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), t.message) << t.what;
        // A chosen value of 0 means the search goes on; otherwise it is the 1-based trial kept.
        EXPECT_EQ(chosen, t.chosen) << t.what;
    }
}

TEST(ToolboxLambda, StopTests) {
    struct stop_case {
        const char* what;
        int iter, best_iteration, small_changes;
        std::vector<double> history;
        double best_phi, phi;
        int stop;
        std::string message;
    };
    // Every stop message ends with the model-call count, the 17 passed to StopCheck.
    const std::string calls = "Total Model Calls:\t17\n";
    const std::vector<stop_case> cases = {
        {"zero",
         2,
         1,
         0,
         {5, 4},
         4,
         1e-30,
         1,
         "Optimization complete: the objective function equals zero\n" + calls},
        {"negative zero",
         2,
         1,
         0,
         {5, 4},
         4,
         -1e-31,
         1,
         "Optimization complete: the objective function equals zero\n" + calls},
        {"close phis",
         3,
         2,
         0,
         {10, 4.01, 4},
         4,
         4.5,
         1,
         "Optimization complete: the  2 lowest phi's are within a relative distance\n"
         "                       of each other of 0.010000\n" +
             calls},
        {"no reduction",
         5,
         1,
         0,
         {10, 4, 5, 6, 7},
         4,
         7,
         1,
         "Optimization complete:   3 optimization iterations have elapsed since lowest\n"
         "                       phi was achieved.\n" +
             calls},
        {"small changes",
         3,
         2,
         2,
         {10, 5, 4},
         4,
         4,
         1,
         "Optimization complete: relative parameter change less than 0.001000\n"
         "                       over 2 successive iterations.\n" +
             calls},
        {"going on", 3, 2, 1, {10, 5, 4}, 4, 4, 0, ""},
    };
    // Thresholds shared by all cases. The close-phis case has 4 and 4.01, a relative gap of
    // 0.0025, below PHIREDSTP 0.01 over NPHISTP 2. The small-changes case reaches NRELPAR 2, while
    // "going on" has 1.
    for (const stop_case& t : cases) {
        PESTControlFile c;
        c.PHIREDSTP = 0.01;
        c.NPHISTP = 2;
        c.NPHINORED = 3;
        c.RELPARSTP = 0.001;
        c.NRELPAR = 2;
        std::vector<double> history(1, 0.0);
        history.insert(history.end(), t.history.begin(), t.history.end());
        // Each case gets a fresh record file; the same text is expected there as on screen.
        FILE* rec = std::tmpfile();
        int stop = -1;
        ::testing::internal::CaptureStdout();
        StopCheck(rec, t.iter, t.best_iteration, t.small_changes, history.data(), t.best_phi, t.phi,
                  &c, &stop, 17);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), t.message) << t.what;
        EXPECT_EQ(stop, t.stop) << t.what;
        // The text is read back from the start of the file.
        std::rewind(rec);
        std::string recorded;
        for (int ch; (ch = std::fgetc(rec)) != EOF;)
            recorded += static_cast<char>(ch);
        EXPECT_EQ(recorded, t.message) << t.what;
        std::fclose(rec);
    }
}

// Two parameters (a "none", b "log"), two observation groups (og2 without weight), one prior
// item in og1.
struct sensitivity_problem {
    // J has three observation rows and one prior row (row 4). Q is the squared weights 1, 4, 0 and
    // 9, with the prior weight 3 giving 9.
    PESTControlFile c;
    matrix_1b J{4, 2}, X{1, 2};
    std::vector<double> Q;

    sensitivity_problem() {
        c.PESTMODE = "estimation";
        c.NPAR = 2;
        c.params.resize(3);
        c.params[1] = PESTParameter();
        c.params[1].PARNME = "a";
        c.params[1].PARTRANS = "none";
        c.params[1].PARGP = "pg";
        c.params[1].PARVAL1 = 2.5;
        c.params[2].PARNME = "b";
        c.params[2].PARTRANS = "log";
        c.params[2].PARGP = "pg";
        // b is "log" with value 1, which the ".sen" file prints as 10.000000.
        c.params[2].PARVAL1 = 1.0;
        NumAdjustableParams(&c);
        c.NOBSGP = 2;
        c.obsGroups.resize(3);
        c.obsGroups[1].OBGNME = "og1";
        c.obsGroups[2].OBGNME = "og2";
        c.NOBS = 3;
        c.observations.resize(4);
        const double weights[4] = {0, 1.0, 2.0, 0.0};
        const char* groups[4] = {"", "og1", "og1", "og2"};
        for (int i = 1; i <= 3; ++i) {
            c.observations[i].WEIGHT = weights[i];
            c.observations[i].OBGNME = groups[i];
        }
        c.NPRIOR = 1;
        c.priorInfo.resize(2);
        c.priorInfo[1] = PESTPriorInfo{"pi1", {}, {}, 0, 0.0, 3.0, "og1"};
        // Row 0 and column 0 of the table are padding that mirrors the 1-based J.
        const double j[5][3] = {{0, 0, 0}, {0, 1, 2}, {0, 3, -1}, {0, 5, 5}, {0, 0.5, 0}};
        for (int i = 1; i <= 4; ++i)
            for (int k = 1; k <= 2; ++k)
                J[i][k] = j[i][k];
        X[1][1] = 0.5;
        // mu 2 matters only in regularisation mode, where the prior row becomes mu·X·W = 2·0.5·3 =
        // 3 for a.
        c.regWeightFactor = 2.0;
        Q = {0, 1, 4, 0, 9};
    }
};

TEST(ToolboxSensitivity, InsensitiveParametersAndTheFile) {
    sensitivity_problem t;
    ::testing::internal::CaptureStdout();
    CheckForInsensitiveParameters(&t.c, t.J.m, t.X.m, nullptr);
    // b: rows 1 (2), 2 (-2), prior (0): sqrt(8) / 3; a: 1 + 36 + 2.25.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The weighted row count is 3: two observations plus the prior item. For a, the squares are 1,
    // 36 and 1.5² = 2.25, so the value is sqrt(39.25) / 3.
    EXPECT_DOUBLE_EQ(t.c.params[1].compositeSensitivity, std::sqrt(39.25) / 3.0);
    EXPECT_DOUBLE_EQ(t.c.params[2].compositeSensitivity, std::sqrt(8.0) / 3.0);
    EXPECT_EQ(t.c.numInsensitive, 0);

    // Regularisation: the prior term is mu X W.
    t.c.PESTMODE = "regularisation";
    CheckForInsensitiveParameters(&t.c, t.J.m, t.X.m, nullptr);
    EXPECT_DOUBLE_EQ(t.c.params[1].compositeSensitivity, std::sqrt(1.0 + 36.0 + 9.0) / 3.0);
    t.c.PESTMODE = "estimation";

    // Below 1e-8 is insensitive, exactly 1e-8 is not; no weighted row at all gives 0.
    ASSERT_EQ(std::sqrt(1e-8 * 1e-8), 1e-8);
    // Only row 1 stays weighted, with weight 1 and a count of 1: a's value is exactly 1e-8 and is
    // kept, while b's 0.99e-8 falls below and is marked.
    for (int i = 2; i <= 4; ++i)
        t.J[i][1] = t.J[i][2] = 0.0;
    t.J[1][1] = 1e-8;
    t.J[1][2] = 0.99e-8;
    t.c.priorInfo[1].WEIGHT = 0.0;
    t.c.observations[2].WEIGHT = 0.0;
    FILE* rec = std::tmpfile();
    ::testing::internal::CaptureStdout();
    CheckForInsensitiveParameters(&t.c, t.J.m, t.X.m, rec);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "   Parameter \"b\" has no effect on observations.\n");
    EXPECT_EQ(t.c.params[1].insensitive, 0);
    EXPECT_EQ(t.c.params[2].insensitive, 1);
    EXPECT_EQ(t.c.numInsensitive, 1);
    // Marked once per iteration.
    ::testing::internal::CaptureStdout();
    // A second call finds b already marked; it neither reprints nor counts b again.
    CheckForInsensitiveParameters(&t.c, t.J.m, t.X.m, rec);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t.c.numInsensitive, 1);
    std::fclose(rec);
    // With no weighted row left, both sensitivities come out 0 and both parameters are counted
    // insensitive.
    t.c.observations[1].WEIGHT = 0.0;
    t.c.params[2].insensitive = 0;
    t.c.numInsensitive = 0;
    ::testing::internal::CaptureStdout();
    CheckForInsensitiveParameters(&t.c, t.J.m, t.X.m, nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.c.params[1].compositeSensitivity, 0.0);
    EXPECT_EQ(t.c.numInsensitive, 2);
}

TEST(ToolboxSensitivity, SenFileSections) {
    // Runs in a scratch directory so "case.sen" lands there.
    korve_test::WorkInTempDir work("korve_toolbox_sen");
    ASSERT_TRUE(work.ok());
    sensitivity_problem t;
    FileWrite names;
    names.caseName = "case";
    FILE* sen = std::fopen("case.sen", "w");
    ASSERT_NE(sen, nullptr);
    // The iteration tables print these stored values as they are.
    t.c.params[1].compositeSensitivity = 0.25;
    t.c.params[2].compositeSensitivity = 1.5;
    WriteSenFile(&t.c, t.J.m, t.X.m, &names, 1, sen, 0);
    WriteSenFile(&t.c, t.J.m, t.X.m, &names, 2, sen, 0);
    // Only the call with the last flag set writes the completion sections, which are recomputed
    // per group. og2 has no weighted row and gets the no-observations message.
    WriteSenFile(&t.c, t.J.m, t.X.m, &names, 2, sen, 1);
    std::fclose(sen);
    const std::string header =
        " Parameter name    Group          Current value    Sensitivity       \n";
    char og1[128], all[128];
    // og1: rows 1, 2 and the prior item: a sqrt(1 + 36 + 2.25) / 3, b sqrt(4 + 4) / 3.
    std::snprintf(og1, sizeof og1, "a\tpg\t2.500000\t%lf\nb\tpg\t10.000000\t%lf\n",
                  std::sqrt(39.25) / 3.0, std::sqrt(8.0) / 3.0);
    std::snprintf(all, sizeof all, "a\tpg\t2.500000\t%lf\nb\tpg\t10.000000\t%lf\n",
                  std::sqrt(39.25) / 3.0, std::sqrt(8.0) / 3.0);
    const std::string iteration_table =
        header + "a\tpg\t2.500000\t0.250000\nb\tpg\t10.000000\t1.500000\n";
    EXPECT_EQ(read_file("case.sen"),
              "                        PARAMETER SENSITIVITIES: CASE case\n\n\n"
              " OPTIMISATION ITERATION NO.\t1 ----->\n" +
                  iteration_table +
                  "\n\n"
                  " OPTIMISATION ITERATION NO.\t2 ----->\n" +
                  iteration_table +
                  "\n\n"
                  "\n                        COMPLETION OF OPTIMISATION PROCESS\n\n"
                  " Composite sensitivities for observation group \"og1\" ----->\n\n"
                  " Number of observations with non-zero weight =\t3\n" +
                  header + og1 +
                  "\n\n"
                  " Composite sensitivities for observation group \"og2\" ----->\n\n"
                  "\n No observations/prior_info with non-zero weight belong to this group.\n\n"
                  "\n\n"
                  " Composite sensitivities for all observations/prior info ----->\n\n"
                  " Number of observations with non-zero weight =\t3\n" +
                  header + all);
    // The completion pass leaves b's stored value at the all-groups sensitivity rather than 1.5.
    EXPECT_DOUBLE_EQ(t.c.params[2].compositeSensitivity, std::sqrt(8.0) / 3.0);
}

TEST(ToolboxSensitivity, CovarianceAndCorrelation) {
    problem t(3, 8, 0, 21);
    // 7 weighted rows and 3 parameters, so C·A should be 12 / (7 - 3) = 3 times the identity.
    t.c.observations[2].WEIGHT = 0.0; // nz = 7
    t.fill_weights();
    matrix_1b C(3, 3), R(3, 3), A(3, 3);
    int status = 0;
    ParamCovMatrix(t.J.m, t.Q.data(), 12.0, C.m, &t.c, &status);
    ASSERT_EQ(status, 0);
    // C A = phi / (nz - n) I.
    tb_normal_matrix(t.J.m, 8, 3, t.Q.data(), A.m);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double s = 0.0;
            for (int k = 1; k <= 3; ++k)
                s += C[i][k] * A[k][j];
            EXPECT_NEAR(s, i == j ? 12.0 / 4.0 : 0.0, 1e-10) << i << j;
        }
    // The correlations must have a unit diagonal, be symmetric and stay within ±1.
    ParamCorCoeffMatrix(C.m, R.m, &t.c);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(R[i][i], 1.0, 1e-14);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(R[i][j], R[j][i], 1e-14);
            EXPECT_LE(std::fabs(R[i][j]), 1.0 + 1e-14);
        }
    }
    // Prior rows count in estimation mode: the covariance is that of the stacked rows.
    problem p(2, 4, 2, 8);
    matrix_1b Cp(2, 2), Ap(2, 2);
    status = 0;
    ParamCovMatrix(p.J.m, p.Q.data(), 8.0, Cp.m, &p.c, &status);
    ASSERT_EQ(status, 0);
    tb_normal_matrix(p.J.m, 6, 2, p.Q.data(), Ap.m);
    EXPECT_NEAR(Cp[1][1] * Ap[1][1] + Cp[1][2] * Ap[2][1], 8.0 / 4.0, 1e-10);

    // A zero row of the normal matrix: status 1, C untouched.
    for (int i = 1; i <= 8; ++i)
        t.J[i][2] = 0.0;
    // A marker value; it must survive each failing call.
    C[1][1] = 42.0;
    status = 0;
    ParamCovMatrix(t.J.m, t.Q.data(), 12.0, C.m, &t.c, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(C[1][1], 42.0);
    // As many weighted observations as parameters: status 2.
    problem few(3, 3, 0, 2);
    status = 0;
    ParamCovMatrix(few.J.m, few.Q.data(), 1.0, C.m, &few.c, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(C[1][1], 42.0);

    // The uncalled form: sqrt of the normal matrix's diagonal over the weighted observations.
    problem s(2, 5, 0, 9);
    ComputeSensitivities(&s.c, s.J.m, s.Q.data());
    const double first = s.c.params[1].compositeSensitivity;
    ::testing::internal::CaptureStdout();
    CheckForInsensitiveParameters(&s.c, s.J.m, s.X.m, nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(first, s.c.params[1].compositeSensitivity);
}

} // namespace
