/*
 * Dense linear algebra on 1-based matrices and vectors from dmatrix, dvector and ivector. It
 * covers Cholesky, LU, iterative refinement, Jacobi eigenvalues with sorting, singular value
 * decomposition with back-substitution, Gauss–Jordan elimination and covariance reordering. Each
 * solver pairs with a factoriser that must run first on the same storage: choldc before cholsl,
 * ludcmp before lubksb and mprove, dsvdcmp before dsvbksb, jacobi before eigsrt. Most routines
 * overwrite their input matrix. choldc, jacobi, dsvdcmp and gaussj report failure through
 * slm_nrerror, while the LU routines set a status flag.
 */
#include "calibration/toolbox/dense.h"

#include <cmath>
#include <utility>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/one_based.h"
#include "framework/lu.h"

namespace {

// |a| with the sign of b.
double with_sign(double a, double b) {
    // Worked example: with_sign(3, −2) = −3 and with_sign(−3, 2) = 3. A b of −0.0 passes b >= 0.0
    // and gives the positive value.
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// The plane rotation of two elements of one matrix (Jacobi sweeps).
void rotate(double** a, double s, double tau, int i, int j, int k, int l) {
    // Both elements are read before either is written, and tau = s / (1 + c) stands in for the
    // cosine to keep rounding small.
    const double g = a[i][j];
    const double h = a[k][l];
    a[i][j] = g - s * (h + g * tau);
    a[k][l] = h + s * (g - h * tau);
}

// Shared body of the inverse routines: each column of the result is the LU solution of the
// matching column of b, or of the unit matrix when b is null.
void lu_solve_columns(double** a, int n, double** b, int m, double** c, int* status) {
    // a is overwritten by its LU factors. *status is only ever set to 1, never cleared, so the
    // caller must pass it as 0. On failure c is left untouched. With b null and m = n, each column
    // j solves against unit vector e_j, so c becomes the inverse.
    int* indx = ivector(1, n);
    double* col = dvector(1, n);
    double d;
    ludcmp(a, n, indx, &d, status);
    if (*status == 0) {
        for (int j = 1; j <= m; ++j) {
            for (int i = 1; i <= n; ++i)
                col[i] = b ? b[i][j] : (i == j ? 1.0 : 0.0);
            lubksb(a, n, indx, col);
            for (int i = 1; i <= n; ++i)
                c[i][j] = col[i];
        }
    }
    free_dvector(col, 1, n);
    free_ivector(indx, 1, n);
}

} // namespace

// Only the upper triangle and diagonal of a are read. L's off-diagonal entries are written into
// the strict lower triangle and its diagonal into p, so the upper triangle survives. A sum ≤ 0 on
// the diagonal means the matrix is not positive definite.
void choldc(double** a, int n, double* p) {
    for (int i = 1; i <= n; ++i) {
        for (int j = i; j <= n; ++j) {
            double sum = a[i][j];
            for (int k = i - 1; k >= 1; --k)
                sum -= a[i][k] * a[j][k];
            if (i == j) {
                if (sum <= 0.0) slm_nrerror(calibration_msg::kCholdcFailed);
                p[i] = std::sqrt(sum);
            } else {
                a[j][i] = sum / p[i];
            }
        }
    }
}

// The forward pass solves L y = b into x, and the backward pass solves Lᵀ x = y in place. It reads
// only the strict lower triangle and p as choldc left them.
void cholsl(double** a, int n, const double* p, const double* b, double* x) {
    for (int i = 1; i <= n; ++i) {
        double sum = b[i];
        for (int k = i - 1; k >= 1; --k)
            sum -= a[i][k] * x[k];
        x[i] = sum / p[i];
    }
    for (int i = n; i >= 1; --i) {
        double sum = x[i];
        for (int k = i + 1; k <= n; ++k)
            sum -= a[k][i] * x[k];
        x[i] = sum / p[i];
    }
}

void ludcmp(double** a, int n, int* indx, double* d, int* status) {
    double* scale = dvector(1, n);
    // *status is set to 1 on failure and left as it was on success. scale is workspace only.
    if (lu_decompose(a, n, indx, d, scale) != 0) *status = 1;
    free_dvector(scale, 1, n);
}

// b is overwritten by the solution. a and indx must come from ludcmp.
void lubksb(double** a, int n, const int* indx, double* b) {
    lu_solve(a, n, indx, b);
}

// One refinement step. It forms the residual r = A x − b with the original a, solves A δ = r with
// the factors alud, and subtracts δ from x.
void mprove(double** a, double** alud, int n, const int* indx, const double* b, double* x) {
    double* r = dvector(1, n);
    for (int i = 1; i <= n; ++i) {
        double sum = -b[i];
        for (int j = 1; j <= n; ++j)
            sum += a[i][j] * x[j];
        r[i] = sum;
    }
    lubksb(alud, n, indx, r);
    for (int i = 1; i <= n; ++i)
        x[i] -= r[i];
    free_dvector(r, 1, n);
}

void dinverse(double** a, int n, double** ainv) {
    int status = 0;
    lu_solve_columns(a, n, nullptr, n, ainv, &status);
}

void dinverse2(double** a, int n, double** ainv, int* status) {
    lu_solve_columns(a, n, nullptr, n, ainv, status);
}

void dinverse_mult(double** a, int n, double** b, int m, double** c) {
    int status = 0;
    lu_solve_columns(a, n, b, m, c, &status);
}

void dinverse_mult2(double** a, int n, double** b, int m, double** c, int* status) {
    lu_solve_columns(a, n, b, m, c, status);
}

// Only a's strict upper triangle is rotated and zeroed, so its diagonal and lower triangle are
// left as given. d returns the eigenvalues and v's columns the eigenvectors. b accumulates the
// diagonal and z gathers each sweep's changes, so the changes are added to b in one go at the
// sweep's end rather than one rotation at a time.
void jacobi(double** a, int n, double* d, double** v, int* nrot) {
    double* b = dvector(1, n);
    double* z = dvector(1, n);
    for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= n; ++q)
            v[p][q] = 0.0;
        v[p][p] = 1.0;
        b[p] = d[p] = a[p][p];
        z[p] = 0.0;
    }
    *nrot = 0;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        double sm = 0.0;
        for (int p = 1; p < n; ++p)
            for (int q = p + 1; q <= n; ++q)
                sm += std::fabs(a[p][q]);
        // An off-diagonal sum of exactly zero is the only normal exit.
        if (sm == 0.0) {
            free_dvector(z, 1, n);
            free_dvector(b, 1, n);
            return;
        }
        // Worked example: in the first three sweeps, only elements above 0.2·sm/n² are rotated.
        // With n = 4 and sm = 8 that is 0.1. Later sweeps rotate any nonzero element.
        const double threshold = sweep < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
        for (int p = 1; p < n; ++p) {
            for (int q = p + 1; q <= n; ++q) {
                const double g = 100.0 * std::fabs(a[p][q]);
                // After four sweeps, an element so small that 100 times it does not change either
                // diagonal value is just set to zero.
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                    std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                } else if (std::fabs(a[p][q]) > threshold) {
                    double h = d[q] - d[p];
                    double t;
                    // When h dwarfs a[p][q], t ≈ a[p][q]/h avoids squaring a huge theta.
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[p][q] / h;
                    } else {
                        const double theta = 0.5 * h / a[p][q];
                        // t is the smaller-magnitude root of t² + 2θt − 1 = 0, taken with θ's
                        // sign.
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1.0 + t * t);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    for (int j = 1; j < p; ++j)
                        rotate(a, s, tau, j, p, j, q);
                    for (int j = p + 1; j < q; ++j)
                        rotate(a, s, tau, p, j, j, q);
                    for (int j = q + 1; j <= n; ++j)
                        rotate(a, s, tau, p, j, q, j);
                    for (int j = 1; j <= n; ++j)
                        rotate(v, s, tau, j, p, j, q);
                    ++*nrot;
                }
            }
        }
        for (int p = 1; p <= n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    // Reached only when 50 sweeps end with a nonzero off-diagonal sum.
    slm_nrerror(calibration_msg::kJacobiIterations);
}

// A selection sort into descending order that swaps v's columns along with d. Ties pick the later
// index. Worked example: d = {1, 3, 2} becomes {3, 2, 1}.
void eigsrt(double* d, double** v, int n) {
    for (int i = 1; i < n; ++i) {
        int k = i;
        double largest = d[i];
        for (int j = i + 1; j <= n; ++j)
            if (d[j] >= largest) {
                k = j;
                largest = d[j];
            }
        if (k != i) {
            d[k] = d[i];
            d[i] = largest;
            for (int j = 1; j <= n; ++j)
                std::swap(v[j][i], v[j][k]);
        }
    }
}

// Computes √(a² + b²) by factoring out the larger magnitude, so squaring cannot overflow. Worked
// example: a = 3 and b = 4 gives r = 0.75, so the result is 4·√1.5625 = 5. Both zero give 0.
double dpythag(double a, double b) {
    const double absa = std::fabs(a);
    const double absb = std::fabs(b);
    if (absa > absb) {
        const double r = absb / absa;
        return absa * std::sqrt(1.0 + r * r);
    }
    if (absb == 0.0) return 0.0;
    const double r = absa / absb;
    return absb * std::sqrt(1.0 + r * r);
}

// On return a (m × n) holds U, w the singular values made nonnegative but not sorted, and v (n ×
// n) holds V itself, not its transpose. anorm, the largest |w[i]| + |rv1[i]|, is the scale of
// every negligibility test written x + anorm == anorm.
void dsvdcmp(double** a, int m, int n, double* w, double** v) {
    double* rv1 = dvector(1, n);
    double g = 0.0, scale = 0.0, anorm = 0.0;
    int l = 1;
    // Householder reduction to bidiagonal form: w the diagonal, rv1 the superdiagonal.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        // scale and g start at 0, so rv1[1] is 0 on the first pass.
        rv1[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i <= m) {
            for (int k = i; k <= m; ++k)
                scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                double f = a[i][i];
                // g takes the sign opposite to f, so f − g adds magnitudes and cannot cancel.
                g = -with_sign(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= n; ++j) {
                    double sum = 0.0;
                    for (int k = i; k <= m; ++k)
                        sum += a[k][i] * a[k][j];
                    f = sum / h;
                    for (int k = i; k <= m; ++k)
                        a[k][j] += f * a[k][i];
                }
                for (int k = i; k <= m; ++k)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = scale = s = 0.0;
        // A row transformation is needed only while a column remains to its right within the first
        // m rows.
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k)
                scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const double f = a[i][l];
                g = -with_sign(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k <= n; ++k)
                    rv1[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    double sum = 0.0;
                    for (int k = l; k <= n; ++k)
                        sum += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k)
                        a[j][k] += sum * rv1[k];
                }
                for (int k = l; k <= n; ++k)
                    a[i][k] *= scale;
            }
        }
        anorm = std::fmax(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Right-hand transformations into v.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0) {
                // Divided twice to avoid a possible underflow.
                for (int j = l; j <= n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= n; ++j) {
                    double sum = 0.0;
                    for (int k = l; k <= n; ++k)
                        sum += a[i][k] * v[k][j];
                    for (int k = l; k <= n; ++k)
                        v[k][j] += sum * v[k][i];
                }
            }
            for (int j = l; j <= n; ++j)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // Left-hand transformations into a, which becomes U.
    for (int i = (m < n ? m : n); i >= 1; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j)
            a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                double sum = 0.0;
                for (int k = l; k <= m; ++k)
                    sum += a[k][i] * a[k][j];
                const double f = (sum / a[i][i]) * g;
                for (int k = i; k <= m; ++k)
                    a[k][j] += f * a[k][i];
            }
            for (int j = i; j <= m; ++j)
                a[j][i] *= g;
        } else {
            for (int j = i; j <= m; ++j)
                a[j][i] = 0.0;
        }
        // Adding 1 to the diagonal completes the column of U.
        a[i][i] += 1.0;
    }
    // Implicitly shifted QR on the bidiagonal form, one singular value at a time from the last.
    for (int k = n; k >= 1; --k) {
        for (int its = 1; its <= 30; ++its) {
            bool split_by_rv1 = false;
            int nm = 0;
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                // rv1[1] is always 0, so the search stops at l = 1 at the latest (also when
                // a value that is not a number defeats the test).
                if (l == 1 || std::fabs(rv1[l]) + anorm == anorm) {
                    split_by_rv1 = true;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (!split_by_rv1) {
                // w[nm] is negligible: chase rv1[l] out with rotations from the left.
                double c = 0.0, s = 1.0;
                for (int i = l; i <= k; ++i) {
                    const double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    double h = dpythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 1; j <= m; ++j) {
                        const double y = a[j][nm];
                        const double z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // Convergence for index k. A negative value is made positive by flipping the sign of
            // column k of v.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // A value that has not split off after 30 QR steps is reported as a failure.
            if (its == 30) slm_nrerror(calibration_msg::kSvdIterations);
            // Shift from the bottom 2 x 2 minor.
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = dpythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + with_sign(g, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = dpythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 1; jj <= n; ++jj) {
                    const double xv = v[jj][j];
                    const double zv = v[jj][i];
                    v[jj][j] = xv * c + zv * s;
                    v[jj][i] = zv * c - xv * s;
                }
                z = dpythag(f, h);
                w[j] = z;
                // When z is 0 the rotation keeps the c and s it had.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 1; jj <= m; ++jj) {
                    const double ya = a[jj][j];
                    const double za = a[jj][i];
                    a[jj][j] = ya * c + za * s;
                    a[jj][i] = za * c - ya * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    free_dvector(rv1, 1, n);
}

// Computes x = V · diag(1/w) · Uᵀ b. A w[j] that is exactly 0 gives 0 for that term, so zeroing
// small singular values beforehand gives the least-squares solution without them. Worked example:
// w = {2, 0} and Uᵀb = {4, 7} make tmp = {2, 0}.
void dsvbksb(double** u, const double* w, double** v, int m, int n, const double* b, double* x) {
    double* tmp = dvector(1, n);
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        if (w[j] != 0.0) {
            for (int i = 1; i <= m; ++i)
                s += u[i][j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        for (int jj = 1; jj <= n; ++jj)
            s += v[j][jj] * tmp[jj];
        x[j] = s;
    }
    free_dvector(tmp, 1, n);
}

// Full pivoting: each step takes the largest |a| among rows and columns not yet used and swaps
// rows to put it on the diagonal. On return a holds the inverse and b's m columns the solutions. A
// zero pivot is reported as singular.
void gaussj(double** a, int n, double** b, int m) {
    int* indxc = ivector(1, n);
    int* indxr = ivector(1, n);
    int* used = ivector(1, n);
    for (int j = 1; j <= n; ++j)
        used[j] = 0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        int irow = 1, icol = 1;
        for (int j = 1; j <= n; ++j) {
            if (used[j] == 1) continue;
            for (int k = 1; k <= n; ++k)
                if (used[k] == 0 && std::fabs(a[j][k]) >= big) {
                    big = std::fabs(a[j][k]);
                    irow = j;
                    icol = k;
                }
        }
        ++used[icol];
        if (irow != icol) {
            for (int l = 1; l <= n; ++l)
                std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l)
                std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0) slm_nrerror(calibration_msg::kGaussjSingular);
        const double pivinv = 1.0 / a[icol][icol];
        a[icol][icol] = 1.0;
        for (int l = 1; l <= n; ++l)
            a[icol][l] *= pivinv;
        for (int l = 1; l <= m; ++l)
            b[icol][l] *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (int l = 1; l <= n; ++l)
                a[ll][l] -= a[icol][l] * dum;
            for (int l = 1; l <= m; ++l)
                b[ll][l] -= b[icol][l] * dum;
        }
    }
    // Row swaps turn into column swaps of the inverse, undone in reverse order of the steps.
    for (int l = n; l >= 1; --l)
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= n; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    free_ivector(used, 1, n);
    free_ivector(indxr, 1, n);
    free_ivector(indxc, 1, n);
}

// ia[j] ≠ 0 marks the mfit fitted entries, whose covariances fill the leading mfit × mfit block on
// entry. Worked example: ma = 3, ia = {1, 0, 1}, mfit = 2. Row and column 3 are zeroed, then j = 3
// swaps with 2, and j = 1 swaps with itself. The fitted entries end at positions 1 and 3, and
// position 2 is zero.
void covsrt(double** covar, int ma, const int* ia, int mfit) {
    for (int i = mfit + 1; i <= ma; ++i)
        for (int j = 1; j <= i; ++j)
            covar[i][j] = covar[j][i] = 0.0;
    int k = mfit;
    for (int j = ma; j >= 1; --j) {
        if (ia[j] == 0) continue;
        for (int i = 1; i <= ma; ++i)
            std::swap(covar[i][k], covar[i][j]);
        for (int i = 1; i <= ma; ++i)
            std::swap(covar[k][i], covar[j][i]);
        --k;
    }
}
