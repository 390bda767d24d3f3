/*
 * Factors a 1-based square matrix in place and solves systems with the factors. lu_decompose
 * records each row's inverse largest magnitude in scale, then builds U on and above the diagonal
 * and L below it, column by column, swapping in the row with the largest scaled candidate.
 * lu_solve replays those swaps from indx during forward substitution, then back-substitutes. The
 * same a and indx must pass unchanged from the first call to the second.
 */
#include "framework/lu.h"

#include <algorithm>
#include <cmath>

int lu_decompose(double** a, int n, int* indx, double* d, double* scale) {
    *d = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j)
            big = std::fmax(big, std::fabs(a[i][j]));
        // A row of all zeros stops the call at once: zeros in row 2 return 2, with only scale[1]
        // set.
        if (big == 0.0) return i;
        scale[i] = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int pivot = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double weight = scale[i] * std::fabs(sum);
            if (weight >= big) {
                big = weight;
                pivot = i;
            }
        }
        if (pivot != j) {
            std::swap_ranges(a[pivot] + 1, a[pivot] + n + 1, a[j] + 1);
            *d = -*d;
            // The swapped-out row takes its scale along; scale[j] is not read again.
            scale[pivot] = scale[j];
        }
        indx[j] = pivot;
        // A singular matrix still decomposes; its solutions then have very large elements.
        if (a[j][j] == 0.0) a[j][j] = 1.0e-20;
        if (j != n) {
            const double inv = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i)
                a[i][j] *= inv;
        }
    }
    return 0;
}

void lu_solve(double** a, int n, const int* indx, double* b) {
    int first = 0; // first non-zero element of the permuted right-hand side
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        double sum = b[ip];
        // The displaced element moves into the pivot row's slot, so a later row that names it
        // still finds it.
        b[ip] = b[i];
        if (first) {
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0.0) { // a NaN starts the sums too
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}
