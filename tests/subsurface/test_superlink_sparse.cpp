// The sparse superjunction solve: its heads against the dense LU's on trees and looped
// networks, the choice by size, singular systems answered as the dense path answers them, and
// kept pivots that stop passing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "sewer_fixture.h"
#include "run/run_record.h"

namespace {

using sewer_test::dendritic_text;
using sewer_test::sewer_state;
using sewer_test::substep;
using sewer_test::superlink_text;

class SuperlinkSparse : public pipe_test::PipeTest {};

// Forces the solve of the solvers set up in its lifetime, then gives the setting back.
struct forced_path {
    explicit forced_path(superlink_solve_path p) : before(superlink_set_solve_path(p)) {}
    ~forced_path() { superlink_set_solve_path(before); }
    superlink_solve_path before;
};

// The largest relative difference of heads b from heads a.
double worst_difference(const std::vector<double>& a, const std::vector<double>& b) {
    double worst = 0.0;
    for (size_t j = 0; j < a.size(); ++j) {
        const double size = std::fmax(std::fabs(a[j]), std::fabs(b[j]));
        const double rel = size > 0.0 ? std::fabs(a[j] - b[j]) / size : 0.0;
        worst = std::isnan(rel) ? HUGE_VAL : std::fmax(worst, rel);
    }
    return worst;
}

// A network and the solver of its run state, set up the given way.
struct solved_network {
    std::unique_ptr<run_record> var;
    sewer_network* net = nullptr;
    superlink_solver* s = nullptr;
    solved_network(const std::string& text, superlink_solve_path path) {
        const forced_path forced(path);
        var = sewer_state(text);
        net = &var->subsurface->sewer;
        s = &var->subsurface->superlink;
        superlink_alloc(*s, *net);
        superlink_start(*s, *net);
    }
    std::vector<double> heads() const {
        return {net->sjunc_head.get() + 1, net->sjunc_head.get() + net->junctions + 1};
    }
};

TEST_F(SuperlinkSparse, HeadsMatchTheDenseOnesOnTreesAndLoops) {
    struct Case {
        std::string name;
        int J, cross;
        double inflow; // m3/s over the network
        double depth;  // m: junction 2 ends deeper than this (0.6: its pipes surcharged)
    };
    const std::vector<Case> cases = {
        {"small tree", 7, 0, 0.2, 0.0},
        {"tree", 63, 0, 0.3, 0.0},
        {"looped", 60, 20, 6.0, 0.0},
        {"looped, surcharged", 40, 19, 20.0, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = dendritic_text(c.J, c.cross);
        solved_network dense(text, superlink_solve_path::dense);
        solved_network sparse(text, superlink_solve_path::sparse);
        solved_network both(text, superlink_solve_path::compare);
        ASSERT_EQ(sparse.s->path, superlink_solve_path::sparse);
        EXPECT_TRUE(sparse.s->F == nullptr); // no J x J matrix on the sparse path
        const superlink_solve_comparison before = superlink_compared();
        double worst = 0.0;
        for (int k = 0; k < 60; ++k) {
            for (solved_network* n : {&dense, &sparse, &both}) {
                for (int j = 2; j <= c.J; ++j)
                    n->net->Q_junc[j] = c.inflow / (c.J - 1);
                ASSERT_EQ(substep(*n->s, *n->net, 5.0), 0) << k;
            }
            worst = std::fmax(worst, worst_difference(dense.heads(), sparse.heads()));
        }
        // Each system solved both ways, and the runs that the two ways carried on their own.
        EXPECT_EQ(superlink_compared().systems, before.systems + 60);
        // (The record is the process's: a failure before this test is the one to report.)
        if (before.worst <= 1e-10) {
            EXPECT_LE(superlink_compared().worst, 1e-10);
        }
        EXPECT_LE(worst, 1e-10);
        EXPECT_GT(dense.heads()[1] - dense.net->junc_bottom[2], c.depth);
        // One factorisation chose the pivots; the later systems kept them.
        EXPECT_GE(sparse.s->sparse.factors, 1);
        EXPECT_GE(sparse.s->sparse.refactors, 50);
        EXPECT_EQ(sparse.s->sparse.factors + sparse.s->sparse.refactors, 60);
    }
    // By size: the program solves small networks dense and large ones sparse.
    for (const auto& [J, path] : std::vector<std::pair<int, superlink_solve_path>>{
             {5, superlink_solve_path::dense}, {100, superlink_solve_path::sparse}}) {
        solved_network n(dendritic_text(J), superlink_solve_path::by_size);
        EXPECT_EQ(n.s->path, path) << J;
    }
}

// Sets element (row, col) of the assembled system on either path (the sparse pattern holds it).
void set_element(superlink_solver& s, int row, int col, double v) {
    if (s.path != superlink_solve_path::sparse) {
        s.F[row][col] = v;
        return;
    }
    superlink_sparse& sp = s.sparse;
    for (int p = sp.Ap[static_cast<size_t>(col) - 1]; p < sp.Ap[static_cast<size_t>(col)]; ++p)
        if (sp.Ai[static_cast<size_t>(p)] == row - 1) sp.Ax[static_cast<size_t>(p)] = v;
}

TEST_F(SuperlinkSparse, SingularSystemsGetTheDenseAnswers) {
    // Junction 4 of the tree has no superlink, no plan area and no boundary code: a zero row.
    const std::string tree = "SJUNC 1 15 10 2 0 0 0\nSJUNC 2 15 9.8 1.5 0 0 0\n"
                             "SJUNC 3 15 9.4 1 999 1 3\n" +
                             superlink_text(1, 1, 2, 3, 10.0, 0.8, 40.0, 0.002) +
                             superlink_text(2, 2, 3, 4, 9.76, 1.0, 40.0, 0.002);
    struct Case {
        std::string name, text;
        void (*spoil)(superlink_solver&); // after the assembly
        int rc;
    };
    const std::vector<Case> cases = {
        {"zero row", tree + "SJUNC 4 15 10 0 0 0 0\n", [](superlink_solver&) {}, -1},
        // Column 1 emptied: no zero row, but no pivot for junction 1's head.
        {"singular", tree,
         [](superlink_solver& s) {
             set_element(s, 1, 1, 0.0);
             set_element(s, 2, 1, 0.0);
         },
         0},
        {"NaN element", tree, [](superlink_solver& s) { set_element(s, 2, 3, NAN); }, 0},
        {"NaN right-hand side", tree, [](superlink_solver& s) { s.G[2] = NAN; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out[2], err[2];
        std::vector<double> heads[2];
        int i = 0;
        for (const superlink_solve_path path :
             {superlink_solve_path::dense, superlink_solve_path::sparse}) {
            errptr = err_struct();
            solved_network n(c.text, path);
            ASSERT_EQ(n.s->path, path);
            n.net->Q_junc[1] = 0.1;
            for (int l = 1; l <= n.net->links; ++l)
                ASSERT_EQ(superlink_reduce(*n.s, *n.net, l, 5.0), 0);
            superlink_assemble(*n.s, *n.net, 5.0);
            c.spoil(*n.s);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            EXPECT_EQ(superlink_solve_heads(*n.s, *n.net), c.rc);
            out[i] = testing::internal::GetCapturedStdout();
            err[i] = testing::internal::GetCapturedStderr();
            EXPECT_EQ(errptr.stop, c.rc == 0 ? 0 : 1);
            heads[i++] = n.heads();
        }
        EXPECT_EQ(out[1], out[0]);
        EXPECT_EQ(err[1], err[0]);
        ASSERT_EQ(heads[1].size(), heads[0].size());
        // The same bits, NaN or not: the dense LU answered both.
        EXPECT_EQ(std::memcmp(heads[1].data(), heads[0].data(), heads[0].size() * sizeof(double)),
                  0);
        if (c.rc != 0) {
            EXPECT_NE(out[0].find("problem at superjunc 4 \n"), std::string::npos) << out[0];
            EXPECT_NE(err[0].find("Singular matrix in routine ludcmp_cwd."), std::string::npos);
        } else if (c.name != "singular") {
            EXPECT_NE(out[0].find("head is NaN in lubksb"), std::string::npos) << out[0];
        }
    }
}

TEST_F(SuperlinkSparse, KeptPivotsThatNoLongerPassAreChosenAfresh) {
    // Two superjunctions, neither a boundary: a full 2 x 2 pattern.
    auto var = sewer_state("SJUNC 1 15 10 1 0 0 0\nSJUNC 2 15 9 1 0 0 0\n" +
                           superlink_text(1, 1, 2, 2, 10.0, 0.5, 20.0, 0.01));
    superlink_sparse sp;
    ASSERT_TRUE(superlink_sparse_setup(sp, var->subsurface->sewer));
    ASSERT_EQ(sp.Ax.size(), 4u);
    struct Step {
        double a11, a21, a12, a22; // column by column
        int rc;
        long factors, refactors;
    };
    const std::vector<Step> steps = {
        {4.0, 1.0, 1.0, 4.0, 0, 1, 0},   // pivots chosen
        {3.0, 1.0, 1.0, 5.0, 0, 1, 1},   // kept
        {1e-9, 1.0, 1.0, 1e-9, 0, 2, 1}, // a kept diagonal pivot would multiply by 1e9
        {1.0, 2.0, 3.0, 4.0, 0, 2, 2},   // the new pivots kept
        {1.0, 1.0, 1.0, 1.0, 1, 2, 2},   // singular: the caller goes dense
        {2.0, 1.0, 1.0, 2.0, 0, 3, 2},   // chosen afresh after it
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& t = steps[k];
        sp.Ax = {t.a11, t.a21, t.a12, t.a22};
        sp.x = {1.0, 2.0};
        ASSERT_EQ(superlink_sparse_solve(sp), t.rc) << k;
        EXPECT_EQ(sp.factors, t.factors) << k;
        EXPECT_EQ(sp.refactors, t.refactors) << k;
        if (t.rc != 0) continue;
        // The residual of the solution, against the right-hand side's size.
        EXPECT_NEAR(t.a11 * sp.x[0] + t.a12 * sp.x[1], 1.0, 1e-12) << k;
        EXPECT_NEAR(t.a21 * sp.x[0] + t.a22 * sp.x[1], 2.0, 1e-12) << k;
    }
    superlink_sparse_free(sp);
    EXPECT_TRUE(sp.klu == nullptr);
    EXPECT_TRUE(sp.Ax.empty());
}

} // namespace
