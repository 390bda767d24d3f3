/*
 * Forms and solves the damped weighted normal equations for one lambda trial's parameter change.
 * The shared helpers build the adjustable values, the prior values X q, the residuals, A = J^T Q J
 * and g = J^T Q r. The internal solvers scale A by S = diag(A_kk^-1/2), add Marquardt damping, and
 * solve by Cholesky, an LU inverse, LU with refinement or singular values. Arrays are one-based,
 * and the work arrays free themselves on every return. Every public solver zeroes u first, so with
 * no columns the upgrade is all zeros.
 */
#include "calibration/toolbox/upgrade.h"

#include <cmath>

#include "calibration/toolbox/dense.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"

void tb_adjustable_values(const PESTControlFile* c, double* q) {
    // tb_each_adjustable supplies the parameter index i and the adjustable position k, so q is
    // packed in adjustable order.
    tb_each_adjustable(c, [&](int i, int k) { q[k] = c->params[i].PARVAL1; });
}

void tb_prior_values(const PESTControlFile* c, double** X, const double* q, double* h) {
    if (c->NPRIOR > 0) dmvmult(X, c->NPRIOR, c->numAdjustable, q, c->numAdjustable, h);
}

// The last NPRIOR rows are prior items. For example, rows = 12 with NPRIOR = 2 gives observations
// 1..10, then r[11] = PIVAL_1 - h[1].
void tb_residuals(const PESTControlFile* c, int rows, const double* h, double* r) {
    const int m = rows - c->NPRIOR;
    for (int i = 1; i <= m; ++i)
        r[i] = c->observations[i].OBSVAL - c->observations[i].simulated;
    for (int l = 1; l <= c->NPRIOR; ++l)
        r[m + l] = c->priorInfo[l].PIVAL - h[l];
}

void tb_normal_matrix(double** J, int rows, int cols, const double* Q, double** A) {
    for (int k = 1; k <= cols; ++k)
        for (int l = 1; l <= cols; ++l)
            A[k][l] = 0.0;
    // Row by row, so that every element sums its rows in order as the dense product does.
    for (int i = 1; i <= rows; ++i) {
        const double* row = J[i];
        for (int k = 1; k <= cols; ++k) {
            // Q holds squared weights, so each row contributes its weight once to every product.
            const double jq = row[k] * Q[i];
            double* a = A[k];
            for (int l = 1; l <= cols; ++l)
                a[l] += jq * row[l];
        }
    }
}

void tb_weighted_gradient(double** J, int rows, int cols, const double* Q, const double* r,
                          double* g) {
    for (int k = 1; k <= cols; ++k)
        g[k] = 0.0;
    // The sums run row by row, in the same order as the normal matrix.
    for (int i = 1; i <= rows; ++i)
        for (int k = 1; k <= cols; ++k)
            g[k] += J[i][k] * Q[i] * r[i];
}

namespace {

// One-based work arrays freed on leaving the scope.
struct work_vector {
    int n;
    double* v;
    // dvector(1, size) gives indices 1..size. Callers pass 1 in place of a zero size.
    explicit work_vector(int size) : n(size), v(dvector(1, size)) {}
    ~work_vector() { free_dvector(v, 1, n); }
    // Copies are deleted so that each buffer is freed exactly once.
    work_vector(const work_vector&) = delete;
    work_vector& operator=(const work_vector&) = delete;
    double& operator[](int i) { return v[i]; }
};

struct work_matrix {
    int rows, cols;
    double** m;
    // The rows and columns are kept so the destructor can free the same 1..r by 1..c range.
    work_matrix(int r, int c) : rows(r), cols(c), m(dmatrix(1, r, 1, c)) {}
    ~work_matrix() { free_dmatrix(m, 1, rows, 1, cols); }
    work_matrix(const work_matrix&) = delete;
    work_matrix& operator=(const work_matrix&) = delete;
    double* operator[](int i) { return m[i]; }
};

// S = diag(A_kk^-1/2) and the damped scaled matrix M = S A S + D, the Marquardt term D being
// lambda times min_j A_jj / A_kk: its largest element is lambda.
void scaled_system(double** A, int n, double lambda, double* S, double** M) {
    work_vector D(n);
    double largest = 0.0;
    for (int k = 1; k <= n; ++k) {
        // Every A_kk must be positive for S to be finite.
        S[k] = 1.0 / std::sqrt(A[k][k]);
        D[k] = S[k] * S[k];
        if (D[k] > largest) largest = D[k];
    }
    // largest is 1 / min A_jj. For A = diag{4, 1}, S = {0.5, 1} and D becomes {0.25 lambda,
    // lambda}, so M has 1 + D on its diagonal.
    for (int k = 1; k <= n; ++k)
        D[k] *= lambda / largest;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            M[i][j] = S[i] * A[i][j] * S[j] + (i == j ? D[i] : 0.0);
}

// Solves M y = b by Cholesky (M destroyed).
void cholesky_solve(double** M, int n, const double* b, double* y) {
    work_vector p(n);
    // choldc overwrites the lower triangle of M with the factor and puts its diagonal in p; cholsl
    // then solves with both.
    choldc(M, n, p.v);
    cholsl(M, n, p.v, b, y);
}

// The live solver on given J, Q and residuals.
void scaled_upgrade(double** J, int rows, int cols, const double* Q, const double* r, double lambda,
                    double* u) {
    for (int k = 1; k <= cols; ++k)
        u[k] = 0.0;
    // Returning here leaves u zero and avoids allocating empty matrices.
    if (cols == 0) return;
    work_matrix A(cols, cols), M(cols, cols);
    work_vector S(cols), g(cols), b(cols), y(cols);
    tb_normal_matrix(J, rows, cols, Q, A.m);
    scaled_system(A.m, cols, lambda, S.v, M.m);
    tb_weighted_gradient(J, rows, cols, Q, r, g.v);
    // For A = diag{4, 1}, lambda 0 and g = {2, 1}: S = {0.5, 1}, M = I, b = {1, 1}, y = {1, 1}, so
    // u = {0.5, 1}, which is A^-1 g.
    for (int k = 1; k <= cols; ++k)
        b[k] = S[k] * g[k];
    cholesky_solve(M.m, cols, b.v, y.v);
    for (int k = 1; k <= cols; ++k)
        u[k] = S[k] * y[k];
}

// Observation residuals of rows 1..m.
void observation_residuals(const PESTControlFile* c, int m, double* r) {
    for (int i = 1; i <= m; ++i)
        r[i] = c->observations[i].OBSVAL - c->observations[i].simulated;
}

// Scaled system of the observation-only variants: S, M and b = S J^T Q r.
struct observation_system {
    int n;
    work_matrix M;
    work_vector S, r, b;
    // The residuals cover observations only, so `rows` may not exceed NOBS. The damping is the
    // record's RLAMBDA1.
    observation_system(double** J, int rows, int cols, const double* Q, const PESTControlFile* c)
        : n(cols), M(cols, cols), S(cols), r(rows), b(cols) {
        work_matrix A(cols, cols);
        work_vector g(cols);
        tb_normal_matrix(J, rows, cols, Q, A.m);
        scaled_system(A.m, cols, c->RLAMBDA1, S.v, M.m);
        observation_residuals(c, rows, r.v);
        tb_weighted_gradient(J, rows, cols, Q, r.v, g.v);
        for (int k = 1; k <= cols; ++k)
            b[k] = S[k] * g[k];
    }
};

// u = S M^-1 (S J^T Q) r; u stays 0 when M has a zero row.
void inverse_upgrade(double** J, int rows, int cols, const double* Q, const PESTControlFile* c,
                     double* u) {
    for (int k = 1; k <= cols; ++k)
        u[k] = 0.0;
    if (cols == 0) return;
    observation_system sys(J, rows, cols, Q, c);
    // T = S J^T Q has cols x rows entries, and C = M^-1 T.
    work_matrix T(cols, rows), C(cols, rows);
    for (int k = 1; k <= cols; ++k)
        for (int i = 1; i <= rows; ++i)
            T[k][i] = sys.S[k] * J[i][k] * Q[i];
    int status = 0;
    dinverse_mult2(sys.M.m, cols, T.m, rows, C.m, &status);
    if (status != 0) return;
    // Summing C against the residuals gives M^-1 S J^T Q r, which is the same step as the Cholesky
    // solver's.
    for (int k = 1; k <= cols; ++k) {
        double s = 0.0;
        for (int i = 1; i <= rows; ++i)
            s += C[k][i] * sys.r[i];
        u[k] = sys.S[k] * s;
    }
}

// The regularised system over given (reduced) matrices: q the values of their columns.
void regularised_upgrade(double** J, const double* Q, double** X, const double* Qp,
                         const PESTControlFile* c, const double* q, int m, int p, int n,
                         double* u) {
    for (int k = 1; k <= n; ++k)
        u[k] = 0.0;
    if (n == 0) return;
    // This form is unscaled: mu enters squared, and lambda is added to the diagonal as it is.
    const double mu2 = c->regWeightFactor * c->regWeightFactor;
    work_matrix A(n, n), B(n, n);
    work_vector r(m > 0 ? m : 1), h(p > 0 ? p : 1), rp(p > 0 ? p : 1), g(n), gp(n);
    tb_normal_matrix(J, m, n, Q, A.m);
    tb_normal_matrix(X, p, n, Qp, B.m);
    observation_residuals(c, m, r.v);
    if (p > 0) dmvmult(X, p, n, q, n, h.v);
    // Prior row l is matched to priorInfo[l], so the rows of a reduced X must keep the first p
    // prior items in order.
    for (int l = 1; l <= p; ++l)
        rp[l] = c->priorInfo[l].PIVAL - h[l];
    tb_weighted_gradient(J, m, n, Q, r.v, g.v);
    tb_weighted_gradient(X, p, n, Qp, rp.v, gp.v);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            A[i][j] += mu2 * B[i][j];
        A[i][i] += c->RLAMBDA1;
        g[i] += mu2 * gp[i];
    }
    cholesky_solve(A.m, n, g.v, u);
}

} // namespace

int GMLParameterUpgrade1a2(double** J, double** X, const double* Q, const PESTControlFile* c,
                           double* u) {
    const int n = c->numAdjustable;
    // Sizes of zero are raised to 1 for allocation only.
    work_vector q(n > 0 ? n : 1), h(c->NPRIOR > 0 ? c->NPRIOR : 1);
    tb_adjustable_values(c, q.v);
    tb_prior_values(c, X, q.v, h.v);
    // The rows cover every observation and prior item, with the prior residuals taken from h = X
    // q.
    return GMLParameterUpgrade1a2General(J, h.v, c->NOBS + c->NPRIOR, n, Q, c, u);
}

int GMLParameterUpgrade1a2General(double** Jr, const double* h, int rows, int cols, const double* Q,
                                  const PESTControlFile* c, double* u) {
    work_vector r(rows > 0 ? rows : 1);
    // h must hold one value per prior item, because the last NPRIOR rows read it.
    tb_residuals(c, rows, h, r.v);
    scaled_upgrade(Jr, rows, cols, Q, r.v, c->RLAMBDA1, u);
    return 0;
}

int GMLParameterUpgrade1a(double** J, const double* Q, const PESTControlFile* c, double* u) {
    // Only the NOBS observation rows enter the system.
    inverse_upgrade(J, c->NOBS, c->numAdjustable, Q, c, u);
    return 0;
}

int GMLParameterUpgrade1aGeneral(double** J, int rows, int cols, const double* Q,
                                 const PESTControlFile* c, double* u) {
    inverse_upgrade(J, rows, cols, Q, c, u);
    return 0;
}

int GMLParameterUpgrade1a3(double** J, const double* Q, const PESTControlFile* c, double* u) {
    const int n = c->numAdjustable;
    for (int k = 1; k <= n; ++k)
        u[k] = 0.0;
    if (n == 0) return 0;
    observation_system sys(J, c->NOBS, n, Q, c);
    // M is copied because ludcmp overwrites its input, and mprove needs the unfactored M to form
    // residuals.
    work_matrix lu(n, n);
    work_vector y(n);
    int* indx = ivector(1, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            lu[i][j] = sys.M[i][j];
    double d;
    int status = 0;
    // A nonzero status skips the solve, so u stays zero. indx is freed on both paths.
    ludcmp(lu.m, n, indx, &d, &status);
    if (status == 0) {
        for (int k = 1; k <= n; ++k)
            y[k] = 0.0;
        // From 0 the first step is the LU solution; the second refines it.
        mprove(sys.M.m, lu.m, n, indx, sys.b.v, y.v);
        mprove(sys.M.m, lu.m, n, indx, sys.b.v, y.v);
        for (int k = 1; k <= n; ++k)
            u[k] = sys.S[k] * y[k];
    }
    free_ivector(indx, 1, n);
    return 0;
}

int GMLParameterUpgrade1aSVD(double** J, const double* Q, const PESTControlFile* c, double* u) {
    const int n = c->numAdjustable;
    for (int k = 1; k <= n; ++k)
        u[k] = 0.0;
    if (n == 0) return 0;
    observation_system sys(J, c->NOBS, n, Q, c);
    work_matrix V(n, n);
    work_vector w(n), y(n);
    // dsvdcmp replaces sys.M with U, and dsvbksb uses it below.
    dsvdcmp(sys.M.m, n, n, w.v, V.m);
    double largest = 0.0;
    for (int k = 1; k <= n; ++k)
        if (w[k] > largest) largest = w[k];
    // For w = {10, 5e-5, 2e-4} the cut is 1e-4, so only the middle value is zeroed. dsvbksb skips
    // zero singular values.
    for (int k = 1; k <= n; ++k)
        if (w[k] < 1e-5 * largest) w[k] = 0.0;
    dsvbksb(sys.M.m, w.v, V.m, n, n, sys.b.v, y.v);
    for (int k = 1; k <= n; ++k)
        u[k] = sys.S[k] * y[k];
    return 0;
}

int GMLParameterUpgrade1a2Reg(double** J, const double* Q, double** X, const double* Qp,
                              const PESTControlFile* c, double* u) {
    const int n = c->numAdjustable;
    work_vector q(n > 0 ? n : 1);
    tb_adjustable_values(c, q.v);
    regularised_upgrade(J, Q, X, Qp, c, q.v, c->NOBS, c->NPRIOR, n, u);
    return 0;
}

int GMLParameterUpgrade1a2RegTemp(double** J, const double* Q, double** X, const double* Qp,
                                  const PESTControlFile* c, double* u) {
    const int n = c->numAdjustable, m = c->NOBS, p = c->NPRIOR;
    for (int k = 1; k <= n; ++k)
        u[k] = 0.0;
    if (n == 0) return 0;
    const double mu = c->regWeightFactor;
    work_matrix A(n, n), B(n, n), M(n, n);
    work_vector q(n), S(n), r(m > 0 ? m : 1), h(p > 0 ? p : 1), rp(p > 0 ? p : 1), g(n), gp(n),
        b(n), y(n);
    tb_adjustable_values(c, q.v);
    tb_normal_matrix(J, m, n, Q, A.m);
    tb_normal_matrix(X, p, n, Qp, B.m);
    // Scaling and damping of the combined matrix A + mu B, as the live solver scales A.
    work_matrix AB(n, n);
    // Scaling and damping both come from A + mu B rather than from A alone.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            AB[i][j] = A[i][j] + mu * B[i][j];
    scaled_system(AB.m, n, c->RLAMBDA1, S.v, M.m);
    observation_residuals(c, m, r.v);
    if (p > 0) dmvmult(X, p, n, q.v, n, h.v);
    for (int l = 1; l <= p; ++l)
        rp[l] = c->priorInfo[l].PIVAL - h[l];
    tb_weighted_gradient(J, m, n, Q, r.v, g.v);
    tb_weighted_gradient(X, p, n, Qp, rp.v, gp.v);
    // This is S (g + mu gp), so the prior gradient has the same weight mu as the prior matrix.
    for (int k = 1; k <= n; ++k)
        b[k] = S[k] * g[k] + mu * S[k] * gp[k];
    cholesky_solve(M.m, n, b.v, y.v);
    for (int k = 1; k <= n; ++k)
        u[k] = S[k] * y[k];
    return 0;
}

int GMLParameterUpgrade1a2RegGeneral(double** J, const double* Q, double** X, const double* Qp,
                                     const PESTControlFile* c, double* u, int m, int p, int ninsens,
                                     int nfrozen) {
    // For example, 5 adjustable parameters with 1 insensitive and nfrozen 0 give 4 columns.
    const int cols = c->numAdjustable - ninsens - nfrozen;
    work_vector q(cols > 0 ? cols : 1);
    int k = 0;
    // q must follow the column order of the reduced J and X. The loop stops once cols values are
    // filled.
    for (int i = 1; i <= c->NPAR && k < cols; ++i) {
        int kind;
        AdjustableYesNo(c, i, &kind);
        const PESTParameter& par = c->params[i];
        // Frozen parameters are skipped only when nfrozen is above 0.
        if (kind != 0 || par.insensitive || (nfrozen > 0 && par.frozen)) continue;
        q[++k] = par.PARVAL1;
    }
    regularised_upgrade(J, Q, X, Qp, c, q.v, m, p, cols, u);
    return 0;
}
