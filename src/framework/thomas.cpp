/*
 * Forward elimination folds each lower coefficient into b and d, then back substitution leaves the
 * solution in d.
 */
#include "framework/thomas.h"

void thomas(int first, int last, const double* a, double* b, const double* c, double* d) {
    if (last < first) return;
    for (int j = first + 1; j <= last; ++j) {
        const double m = c[j] / b[j - 1];
        b[j] -= m * a[j - 1];
        d[j] -= m * d[j - 1];
    }
    d[last] /= b[last];
    for (int j = last - 1; j >= first; --j)
        d[j] = (d[j] - a[j] * d[j + 1]) / b[j];
}
