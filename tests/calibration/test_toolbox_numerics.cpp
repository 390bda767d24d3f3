// The estimation toolbox's one-based arrays and dense solvers: layout of the handles, the
// fatal error exits (three lines on standard error, status 1), and every decomposition checked
// against identities computed here (A = L L^T, P A = L U, V^T A V diagonal, A = U W V^T).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calibration/toolbox/dense.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/search_state.h"
#include "calibration/toolbox_matrix.h"

namespace {

using korve_test::Mat;
using korve_test::Rows;

// Owning one-based vector of n doubles: dvector(1, size) makes indices 1 to n valid, and the
// destructor frees that same range. operator[] is const but returns a writable reference, so
// helpers that take const Vec& can still index it.
struct Vec {
    int n;
    double* v;
    // Every element is set, because the allocation is not cleared. For size 0 the loop does not
    // run and the vector stays empty.
    explicit Vec(int size, double fill = 0.0) : n(size), v(dvector(1, size)) {
        for (int i = 1; i <= n; ++i)
            v[i] = fill;
    }
    // A copy would share the pointer v, so free_dvector would run twice on one allocation.
    Vec(const Vec&) = delete;
    Vec& operator=(const Vec&) = delete;
    ~Vec() { free_dvector(v, 1, n); }
    double& operator[](int i) const { return v[i]; }
};

// The three lines of the fatal exit around `message`.
std::string fatal_text(const std::string& message) {
    // The death tests compare standard error against this exact text, so a change to the toolbox's
    // fatal-exit wording must be matched here.
    return "Numerical Recipes run-time error...\n" + message + "\n...now exiting to system...\n";
}

// A symmetric positive-definite n x n matrix: B B^T + n I with B uniform in [-1, 1].
Mat random_spd(int n, unsigned seed) {
    // A fixed seed gives the same matrix on every run, so a failure can be reproduced.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat b(n, n), a(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            b[i][j] = u(gen);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double s = 0.0;
            for (int k = 1; k <= n; ++k)
                s += b[i][k] * b[j][k];
            // B B^T is positive semidefinite, and adding n to each diagonal entry lifts every
            // eigenvalue to at least n. For n = 2, each diagonal entry is its row sum of squares
            // plus 2, which makes the matrix positive definite.
            a[i][j] = s + (i == j ? n : 0.0);
        }
    return a;
}

Mat random_general(int rows, int cols, unsigned seed) {
    // Entries are uniform in [-2, 2] from a fixed seed, so each test sees the same matrices on
    // every run.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    Mat a(rows, cols);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            a[i][j] = u(gen);
    return a;
}

double residual(const Mat& a, const Vec& x, const Vec& b) {
    double worst = 0.0;
    for (int i = 1; i <= a.r; ++i) {
        // Starting at -b[i] lets the row loop accumulate A x - b directly.
        double s = -b[i];
        for (int j = 1; j <= a.c; ++j)
            s += a[i][j] * x[j];
        worst = std::fmax(worst, std::fabs(s));
    }
    return worst;
}

TEST(ToolboxArrays, VectorsAndMatricesAddressTheirRanges) {
    double* empty = dvector(1, 0); // no prior information: a legal, empty vector
    ASSERT_NE(empty, nullptr);
    free_dvector(empty, 1, 0);

    double* v = dvector(1, 5);
    for (int i = 1; i <= 5; ++i)
        v[i] = i;
    // The elements are contiguous, so v[5] lies exactly four doubles past v[1].
    EXPECT_EQ(&v[5] - &v[1], 4);
    free_dvector(v, 1, 5);

    int* iv = ivector(0, 3); // a range that does not start at 1
    for (int i = 0; i <= 3; ++i)
        iv[i] = i;
    EXPECT_EQ(iv[3], 3);
    free_ivector(iv, 0, 3);

    // Rows are laid out back to back in one block, so m[i][j] is (i - 1) * 4 + (j - 1) past
    // m[1][1]. For example, m[2][1] sits 4 past m[1][1].
    double** m = dmatrix(1, 3, 1, 4);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(&m[i][j] - &m[1][1], (i - 1) * 4 + (j - 1));
    free_dmatrix(m, 1, 3, 1, 4);

    // The tensor is also one block. For example, t[2][1][1] is (1 * 3 + 0) * 4 = 12 floats past
    // t[1][1][1].
    float*** t = f3tensor(1, 2, 1, 3, 1, 4);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(&t[i][j][k] - &t[1][1][1], ((i - 1) * 3 + (j - 1)) * 4 + (k - 1));
    free_f3tensor(t, 1, 2, 1, 3, 1, 4);

    float* dense = vector(1, 6);
    // cm views the six floats from dense[1] as a 2 x 3 matrix, so cm[2][1] is dense[1 + 3] =
    // dense[4].
    float** cm = convert_matrix(&dense[1], 1, 2, 1, 3);
    EXPECT_EQ(&cm[2][1], &dense[4]);
    // sm takes rows 1..2 and columns 2..3 of cm, renumbered from row 5 and column 1. sm[6][1] is
    // therefore cm[2][2], which is dense[5].
    float** sm = submatrix(cm, 1, 2, 2, 3, 5, 1);
    EXPECT_EQ(&sm[6][1], &dense[5]);
    // The view is freed with its new row and column ranges, and both views go before dense, since
    // their addresses point into it.
    free_submatrix(sm, 5, 6, 1, 2);
    free_convert_matrix(cm, 1, 2, 1, 3);
    free_vector(dense, 1, 6);
}

TEST(ToolboxArrays, MatrixRoutines) {
    const Mat a({{1, 2, 3}, {4, 5, 6}});
    const Mat b({{1, 0}, {0, 1}, {2, -1}});
    Mat c(2, 2);
    // Worked values: c[1][1] = 1 + 0 + 3 * 2 = 7, c[1][2] = 2 - 3 = -1, c[2][1] = 4 + 12 = 16 and
    // c[2][2] = 5 - 6 = -1.
    dmmult(a.m, 2, 3, b.m, 3, 2, c.m);
    EXPECT_EQ(c[1][1], 7);
    EXPECT_EQ(c[1][2], -1);
    EXPECT_EQ(c[2][1], 16);
    EXPECT_EQ(c[2][2], -1);

    // Written over one factor when the other is diagonal.
    Mat s({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}});
    // a is const and read again later, so the in-place product works on a copy: as[2][3] becomes 6
    // * 4 = 24.
    Mat as(a);
    dmmult(as.m, 2, 3, s.m, 3, 3, as.m);
    EXPECT_EQ(as[2][3], 24);

    Vec x(3), y(2);
    x[1] = 1, x[2] = -1, x[3] = 2;
    // y[1] = 1 - 2 + 6 = 5 and y[2] = 4 - 5 + 12 = 11.
    dmvmult(a.m, 2, 3, x.v, 3, y.v);
    EXPECT_EQ(y[1], 5);
    EXPECT_EQ(y[2], 11);

    Mat t(3, 2);
    dmtranspose(a.m, 2, 3, t.m);
    EXPECT_EQ(t[3][1], 3);
    // Scaling in place: t[3][2] holds a[2][3] = 6, which times -2 gives -12.
    dmsmy(t.m, 3, 2, -2.0, t.m);
    EXPECT_EQ(t[3][2], -12);
    Mat sum(2, 3);
    dmadd(a.m, 2, 3, a.m, sum.m);
    EXPECT_EQ(sum[2][2], 10);
    Vec diff(2);
    // Input and output may alias, and y - y gives zero in every component.
    dvsub(y.v, 2, y.v, diff.v);
    EXPECT_EQ(diff[2], 0);

    char* text = nullptr;
    std::size_t size = 0;
    // open_memstream collects the writes in a heap buffer. That buffer is read only after fclose
    // and is then released with free.
    FILE* f = open_memstream(&text, &size);
    dWriteMatrix(f, "J", a.m, 2, 3, " %g");
    std::fclose(f);
    // The layout is a "* name" line, an "M rows cols" line, then one line per row, with the
    // caller's format applied to each element.
    EXPECT_EQ(std::string(text), "* J\nM 2 3\n 1 2 3\n 4 5 6\n");
    std::free(text);
}

TEST(ToolboxArraysDeathTest, FatalExits) {
    const Mat a3(2, 3), b4(4, 2);
    Mat c(2, 2);
    // The dimension check writes a single line with the operand sizes, not the three-line fatal
    // text.
    EXPECT_EXIT(dmmult(a3.m, 2, 3, b4.m, 4, 2, c.m), ::testing::ExitedWithCode(1),
                ::testing::Eq("a_cols <> b_rows (3,4): dmmult\n"));
    EXPECT_EXIT(slm_nrerror("allocation failure in dvector()"), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("allocation failure in dvector()")));
    // A request the heap cannot meet names its allocator.
    EXPECT_EXIT(dvector(1, std::int64_t(1) << 62), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("allocation failure in dvector()")));
    // Allocator failures inside dmatrix report a message of their own, distinct from the one
    // dvector uses.
    EXPECT_EXIT(dmatrix(1, 2, 1, std::int64_t(1) << 62), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("allocation failure 2 in matrix()")));
    // Cholesky of this matrix gives L11 = 1 and L21 = 1, so the second pivot is 1 - 1^2 = 0. That
    // is not positive, and choldc fails.
    Mat zero_pivot({{1, 1}, {1, 1}});
    Vec p(2);
    EXPECT_EXIT(choldc(zero_pivot.m, 2, p.v), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("choldc failed")));
    // Values that are not numbers never converge.
    Mat not_a_number({{1, NAN}, {NAN, 1}}), v(2, 2);
    int nrot = 0;
    EXPECT_EXIT(jacobi(not_a_number.m, 2, p.v, v.m, &nrot), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("Too many iterations in routine jacobi")));
    EXPECT_EXIT(dsvdcmp(not_a_number.m, 2, 2, p.v, v.m), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("no convergence in 30 dsvdcmp iterations")));
    // The second row is twice the first, so Gauss-Jordan elimination finds no usable pivot.
    Mat singular({{1, 2}, {2, 4}});
    Mat rhs(2, 1);
    EXPECT_EXIT(gaussj(singular.m, 2, rhs.m, 1), ::testing::ExitedWithCode(1),
                ::testing::Eq(fatal_text("gaussj: Singular Matrix")));
}

// Cholesky: L L^T rebuilds A, the upper triangle is kept, and A x = b is solved.
TEST(ToolboxDense, CholeskyOnRandomSpd) {
    for (int n : {1, 2, 3, 5, 8}) {
        const Mat a = random_spd(n, 10 + n);
        Mat f(a);
        Vec p(n);
        // The factor's below-diagonal entries go into f's lower triangle and its diagonal into p.
        // The check below rebuilds L L^T from those two places.
        choldc(f.m, n, p.v);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double s = 0.0;
                for (int k = 1; k <= std::min(i, j); ++k)
                    s += (k == i ? p[i] : f[i][k]) * (k == j ? p[j] : f[j][k]);
                // The tolerance grows with n, since each entry sums up to n rounded products.
                EXPECT_NEAR(s, a[i][j], 1e-12 * n) << "n " << n << " at " << i << "," << j;
                if (j >= i) {
                    // The upper triangle, diagonal included, must still hold A exactly, so cholsl
                    // and callers can still read the original matrix there.
                    EXPECT_EQ(f[i][j], a[i][j]);
                }
            }
        Vec b(n), x(n);
        for (int i = 1; i <= n; ++i)
            b[i] = i - 2.5;
        cholsl(f.m, n, p.v, b.v, x.v);
        EXPECT_LT(residual(a, x, b), 1e-12) << "n " << n;
    }
    Mat id({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    Vec p(3);
    // The identity factors to itself exactly, with no rounding.
    choldc(id.m, 3, p.v);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(p[i], 1.0);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(id[i][j], i == j ? 1.0 : 0.0);
    }
}

// LU: P A = L U with the recorded interchanges, solutions with and without improvement.
TEST(ToolboxDense, LuDecompositionAndSolutions) {
    for (int n : {1, 2, 4, 7}) {
        const Mat a = random_general(n, n, 40 + n);
        Mat lu(a);
        std::vector<int> indx(n + 1);
        double d = 0;
        int status = 0;
        // lu ends up holding L below the diagonal, with its unit diagonal implied, and U on and
        // above it. indx[j] is the row swapped into position j, and d is +1 or -1 by the parity of
        // the swaps.
        ludcmp(lu.m, n, indx.data(), &d, &status);
        EXPECT_EQ(status, 0);
        Mat pa(a);
        double sign = 1.0;
        // The interchanges are replayed in the order j = 1..n, because each swap acts on rows
        // already moved by earlier ones. Every real swap flips the sign, which must match d.
        for (int j = 1; j <= n; ++j)
            if (indx[j] != j) {
                for (int k = 1; k <= n; ++k)
                    std::swap(pa[j][k], pa[indx[j]][k]);
                sign = -sign;
            }
        EXPECT_EQ(d, sign);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double s = 0.0;
                for (int k = 1; k <= std::min(i, j); ++k)
                    s += (k == i ? 1.0 : lu[i][k]) * lu[k][j];
                EXPECT_NEAR(s, pa[i][j], 1e-12) << "n " << n;
            }
        Vec b(n), x(n);
        for (int i = 1; i <= n; ++i)
            b[i] = std::cos(i);
        // lubksb solves in place, so x is seeded with b.
        for (int i = 1; i <= n; ++i)
            x[i] = b[i];
        lubksb(lu.m, n, indx.data(), x.v);
        EXPECT_LT(residual(a, x, b), 1e-12);
        x[1] += 1e-3; // a perturbed solution comes back with one improvement step
        // mprove needs both the original matrix, to form the residual, and the factor, to solve
        // for the correction.
        mprove(a.m, lu.m, n, indx.data(), b.v, x.v);
        EXPECT_LT(residual(a, x, b), 1e-10);
    }
    // Zero leading elements of the right-hand side give the full pass's solution.
    const Mat a({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}});
    Mat lu(a);
    // Four entries, so indices 1 to 3 are valid.
    int indx[4];
    double d;
    int status = 0;
    ludcmp(lu.m, 3, indx, &d, &status);
    Vec b(3), x(3);
    b[3] = 1.0;
    x[3] = 1.0;
    lubksb(lu.m, 3, indx, x.v);
    EXPECT_LT(residual(a, x, b), 1e-14);
}

TEST(ToolboxDense, LuSingularCases) {
    // A zero row: the flag set, the matrix untouched, nothing printed.
    const Mat zero_row({{1, 2, 3}, {4, 5, 6}, {0, 0, 0}});
    Mat a(zero_row);
    // The -7 sentinels reveal any write to indx.
    int indx[4] = {-7, -7, -7, -7};
    double d = 5.0;
    int status = 0;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ludcmp(a.m, 3, indx, &d, &status);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(status, 1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(indx[i], -7);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(a[i][j], zero_row[i][j]);
    }
    // The flag is the caller's: a regular matrix leaves it as set.
    Mat regular({{2, 1}, {1, 3}});
    status = 1;
    // The status is only ever raised: a regular matrix does not reset a flag that is already 1.
    ludcmp(regular.m, 2, indx, &d, &status);
    EXPECT_EQ(status, 1);
    // Two equal rows still decompose, with the tiny pivot.
    Mat equal_rows({{1, 2}, {1, 2}});
    status = 0;
    ludcmp(equal_rows.m, 2, indx, &d, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(equal_rows[2][2], 1.0e-20);
}

TEST(ToolboxDense, Inverses) {
    for (int n : {1, 3, 6}) {
        const Mat a = random_spd(n, 70 + n);
        // The matrix is symmetric positive definite, so it is invertible, and status must stay 0.
        Mat lu(a), inv(n, n);
        int status = 0;
        dinverse2(lu.m, n, inv.m, &status);
        EXPECT_EQ(status, 0);
        Mat prod(n, n);
        dmmult(a.m, n, n, inv.m, n, n, prod.m);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-12);
        Mat lu1(a), inv1(n, n);
        // dinverse, without a status, must give bit-for-bit the same inverse as dinverse2.
        dinverse(lu1.m, n, inv1.m);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(inv1[i][j], inv[i][j]);

        const Mat b = random_general(n, 2, 90 + n);
        Mat lu2(a), c(n, 2), lu3(a), c3(n, 2);
        // C = A^-1 B is checked through A C = B. dinverse_mult2 must match dinverse_mult exactly.
        dinverse_mult(lu2.m, n, b.m, 2, c.m);
        dinverse_mult2(lu3.m, n, b.m, 2, c3.m, &status);
        Mat ac(n, 2);
        dmmult(a.m, n, n, c.m, n, 2, ac.m);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= 2; ++j) {
                EXPECT_NEAR(ac[i][j], b[i][j], 1e-12);
                EXPECT_EQ(c3[i][j], c[i][j]);
            }
    }
    Mat id({{1, 0}, {0, 1}}), inv(2, 2);
    int status = 0;
    dinverse2(id.m, 2, inv.m, &status);
    EXPECT_EQ(inv[1][1], 1.0);
    EXPECT_EQ(inv[1][2], 0.0);
    EXPECT_EQ(inv[2][2], 1.0);
    Mat zero_row({{1, 2}, {0, 0}}), kept({{9, 9}, {9, 9}});
    // A zero row sets the status and leaves the output matrix untouched, so kept still holds its
    // 9s.
    dinverse2(zero_row.m, 2, kept.m, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(kept[1][2], 9.0);
}

void expect_orthonormal_columns(const Mat& v, double tol) {
    for (int i = 1; i <= v.c; ++i)
        for (int j = 1; j <= v.c; ++j) {
            double s = 0.0;
            for (int k = 1; k <= v.r; ++k)
                s += v[k][i] * v[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, tol);
        }
}

// Jacobi: V^T A V diagonal with the eigenvalues, V orthonormal, eigenvalues summing to the
// trace; eigsrt orders them.
TEST(ToolboxDense, JacobiOnRandomSpd) {
    for (int n : {2, 3, 5, 9}) {
        const Mat a = random_spd(n, 100 + n);
        Mat work(a), v(n, n);
        Vec d(n);
        int nrot = 0;
        jacobi(work.m, n, d.v, v.m, &nrot);
        // Random positive-definite matrices have nonzero off-diagonal entries, so at least one
        // rotation is needed.
        EXPECT_GT(nrot, 0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j)
                EXPECT_EQ(work[i][j], a[i][j]) << "lower kept";
        expect_orthonormal_columns(v, 1e-12);
        double trace = 0.0, sum = 0.0;
        for (int i = 1; i <= n; ++i) {
            trace += a[i][i];
            sum += d[i];
        }
        // Rotations preserve the trace, so the eigenvalues must sum to it.
        EXPECT_NEAR(sum, trace, 1e-11);
        // eigsrt sorts the values in descending order and moves the columns of v along with them.
        eigsrt(d.v, v.m, n);
        for (int i = 1; i < n; ++i)
            EXPECT_GE(d[i], d[i + 1]);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double s = 0.0;
                for (int k = 1; k <= n; ++k)
                    for (int l = 1; l <= n; ++l)
                        s += v[k][i] * a[k][l] * v[l][j];
                EXPECT_NEAR(s, i == j ? d[i] : 0.0, 1e-11);
            }
    }
}

TEST(ToolboxDense, JacobiAndSortEdgeCases) {
    Mat diag({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}), v(3, 3);
    Vec d(3);
    int nrot = -1;
    // Starting at -1 shows that jacobi writes nrot even when no rotation is needed.
    jacobi(diag.m, 3, d.v, v.m, &nrot);
    EXPECT_EQ(nrot, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(d[i], diag[i][i]);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(v[i][j], i == j ? 1.0 : 0.0);
    }
    // The values 1, 3, 2 become 3, 2, 1. New column 1 is old column 2, so v[2][1] = 1; column 2 is
    // old 3, so v[3][2] = 1; column 3 is old 1, so v[1][3] = 1.
    eigsrt(d.v, v.m, 3);
    EXPECT_EQ(d[1], 3.0);
    EXPECT_EQ(d[2], 2.0);
    EXPECT_EQ(d[3], 1.0);
    EXPECT_EQ(v[2][1], 1.0);
    EXPECT_EQ(v[3][2], 1.0);
    EXPECT_EQ(v[1][3], 1.0);

    // Of equal values the later one comes first: columns from positions 3, 2, 1.
    Mat w({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    Vec e(3);
    e[1] = 1, e[2] = 2, e[3] = 2;
    eigsrt(e.v, w.m, 3);
    EXPECT_EQ(e[1], 2.0);
    EXPECT_EQ(e[2], 2.0);
    EXPECT_EQ(e[3], 1.0);
    EXPECT_EQ(w[1][1], 3.0);
    EXPECT_EQ(w[1][2], 2.0);
    EXPECT_EQ(w[1][3], 1.0);
}

// SVD: A = U W V^T, U and V orthonormal, W non-negative; the back-substitution solves square
// systems and drops a zeroed singular value.
TEST(ToolboxDense, SingularValueDecomposition) {
    struct Shape {
        int m, n;
    };
    // The 3 x 5 shape has fewer rows than columns, so U is only checked for orthonormality when m
    // >= n.
    for (Shape s : {Shape{1, 1}, Shape{3, 3}, Shape{6, 4}, Shape{8, 8}, Shape{3, 5}}) {
        const Mat a = random_general(s.m, s.n, 200 + s.m * 10 + s.n);
        Mat u(a), v(s.n, s.n);
        Vec w(s.n);
        // u, which starts as a copy of A, is overwritten with U. V is returned untransposed, so
        // A[i][j] is the sum over k of u[i][k] w[k] v[j][k].
        dsvdcmp(u.m, s.m, s.n, w.v, v.m);
        for (int j = 1; j <= s.n; ++j)
            EXPECT_GE(w[j], 0.0);
        for (int i = 1; i <= s.m; ++i)
            for (int j = 1; j <= s.n; ++j) {
                double sum = 0.0;
                for (int k = 1; k <= s.n; ++k)
                    sum += u[i][k] * w[k] * v[j][k];
                EXPECT_NEAR(sum, a[i][j], 1e-12) << s.m << "x" << s.n;
            }
        expect_orthonormal_columns(v, 1e-12);
        if (s.m >= s.n) expect_orthonormal_columns(u, 1e-12);
        // Only square systems are solved by back-substitution here.
        if (s.m == s.n) {
            Vec b(s.m), x(s.n);
            for (int i = 1; i <= s.m; ++i)
                b[i] = 1.0 / i;
            dsvbksb(u.m, w.v, v.m, s.m, s.n, b.v, x.v);
            EXPECT_LT(residual(a, x, b), 1e-11);
        }
    }
    // diag(2, 1e-30): zeroing the small value leaves only the first component.
    Mat a({{2, 0}, {0, 1e-30}}), v(2, 2);
    Vec w(2), b(2), x(2);
    dsvdcmp(a.m, 2, 2, w.v, v.m);
    for (int j = 1; j <= 2; ++j)
        if (w[j] < 1e-20) w[j] = 0.0;
    b[1] = 4.0, b[2] = 1.0;
    dsvbksb(a.m, w.v, v.m, 2, 2, b.v, x.v);
    EXPECT_NEAR(x[1], 2.0, 1e-15);
    EXPECT_EQ(x[2], 0.0);
}

TEST(ToolboxDense, PythagGaussJordanAndCovarianceSpreading) {
    struct Case {
        double a, b, want;
    };
    // At 1e200 the squares would overflow a double. The result must still be 1e200 * sqrt(2), and
    // (0, 0) must give 0.
    for (Case c : {Case{3, 4, 5}, Case{-4, 3, 5}, Case{0, 0, 0},
                   Case{1e200, 1e200, 1e200 * std::sqrt(2.0)}, Case{0, -2, 2}})
        EXPECT_DOUBLE_EQ(dpythag(c.a, c.b), c.want);

    for (int n : {1, 3, 6}) {
        const Mat a = random_general(n, n, 300 + n);
        const Mat b = random_general(n, 2, 400 + n);
        Mat inv(a), x(b);
        // gaussj replaces inv with the inverse and x with the solution of A X = B, both in place.
        gaussj(inv.m, n, x.m, 2);
        Mat prod(n, n), ax(n, 2);
        dmmult(a.m, n, n, inv.m, n, n, prod.m);
        dmmult(a.m, n, n, x.m, n, 2, ax.m);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j)
                EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-11);
            for (int j = 1; j <= 2; ++j)
                EXPECT_NEAR(ax[i][j], b[i][j], 1e-11);
        }
    }

    // Parameters 1 and 3 of 3 fitted: their 2 x 2 covariance spreads, parameter 2 gets zeros.
    Mat cov({{1, 2, 0}, {2, 5, 0}, {0, 0, 0}});
    // ia[0] is unused. Parameters 1 and 3 are flagged as fitted, so the leading 2 x 2 block maps
    // to indices 1 and 3: cov[3][3] = 5 and cov[1][3] = 2.
    const int ia[4] = {0, 1, 0, 1};
    covsrt(cov.m, 3, ia, 2);
    const Rows want = {{1, 0, 2}, {0, 0, 0}, {2, 0, 5}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(cov[i][j], want[i - 1][j - 1]);
}

} // namespace

namespace {

// Every array of a search covers its whole range (the sanitizer build checks the writes), with
// and without prior information and an iteration limit; empty ranges are legal.
TEST(ToolboxSearchState, ArraysCoverTheirRanges) {
    struct sizes {
        int npar, nobs, nprior, numlam, noptmax;
    };
    // The cases cover prior information, none with a one-entry history, and no observations with a
    // negative iteration limit.
    for (sizes z : {sizes{3, 5, 2, 4, 10}, sizes{1, 1, 0, 1, 0}, sizes{2, 0, 0, 1, -1}}) {
        PESTControlFile c;
        c.NPAR = z.npar;
        c.numAdjustable = z.npar;
        c.NOBS = z.nobs;
        c.NPRIOR = z.nprior;
        c.NUMLAM = z.numlam;
        c.NOPTMAX = z.noptmax;
        slm_search_state s;
        slm_search_start(&c, &s);
        // The Jacobian rows hold the observations followed by the prior-information equations.
        EXPECT_EQ(s.rows, z.nobs + z.nprior);
        // The prior and history arrays exist only when there is something to hold.
        EXPECT_EQ(s.prior != nullptr, z.nprior > 0);
        EXPECT_EQ(s.phi_history != nullptr, z.noptmax > 0);
        for (int i = 1; i <= s.rows; ++i) {
            for (int j = 1; j <= z.npar; ++j) {
                // Cleared when allocated, with or without prior information.
                EXPECT_EQ(s.jacobian[i][j], 0.0);
                EXPECT_EQ(s.best_jacobian[i][j], 0.0);
                // Writing 1 after checking for zero means a row shared between the two matrices
                // would show in the second check.
                s.jacobian[i][j] = s.best_jacobian[i][j] = 1.0;
            }
            s.weights[i] = 0.0;
        }
        for (int i = 1; i <= z.nobs; ++i) {
            for (int j = 1; j <= z.numlam; ++j)
                s.simulated_trial[i][j] = 0.0;
            s.best_simulated[i] = s.best_trial_simulated[i] = 0.0;
        }
        for (int i = 1; i <= z.numlam; ++i) {
            s.phi_trial[i] = s.lambda_trial[i] = 0.0;
            for (int j = 1; j <= z.npar; ++j)
                s.upgrade_trial[i][j] = 0.0;
        }
        for (int i = 1; i <= z.npar; ++i) {
            // Every element of every array is touched over its full range, so a short allocation
            // shows up as an out-of-range write.
            s.upgrade[i] = s.start_values[i] = s.best_values[i] = s.eigenvalues[i] = 0.0;
            s.index_map[i] = i;
            for (int j = 1; j <= z.npar; ++j)
                s.covariance[i][j] = s.covariance_copy[i][j] = s.correlation[i][j] =
                    s.eigenvectors[i][j] = 0.0;
        }
        for (int i = 1; i <= z.nprior; ++i)
            for (int j = 1; j <= z.npar; ++j)
                s.prior[i][j] = 0.0;
        for (int i = 1; i <= z.noptmax; ++i)
            s.phi_history[i] = 0.0;
        EXPECT_EQ(s.iteration, 0);
        slm_search_end(&s);
        // slm_search_end releases the arrays and nulls the Jacobian pointer.
        EXPECT_EQ(s.jacobian, nullptr);
    }
    // A matrix with no rows is legal to allocate and free.
    double** empty = dmatrix(1, 0, 1, 3);
    free_dmatrix(empty, 1, 0, 1, 3);
}

} // namespace
