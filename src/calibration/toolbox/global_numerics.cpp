/*
 * Numerical helpers for a global search: a critical distance from the adjustable parameters' bound
 * box and a sample count, a stopping test on counts of samples and minima, the log-gamma that the
 * distance needs, and an index sort.
 */
#include "calibration/toolbox/global_numerics.h"

#include <cmath>
#include <utility>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"

// distance = pi^-1/2 * (Gamma(1 + n/2) * volume * mlslSigma * ln kN / kN)^(1/n). Example: n 2,
// volume 1, mlslSigma 2 and kN 100 give inner 0.0921 and distance 0.171, while kN 1 gives 0.
int alphak(const PESTControlFile* c, int kN, double* distance) {
    const int n = c->numAdjustable;
    double volume = 1.0;
    tb_each_adjustable(c,
                       [&](int i, int) { volume *= c->params[i].PARUBND - c->params[i].PARLBND; });
    const double pi = 3.141592653589793;
    const double inner =
        std::exp(gammln(1.0 + n / 2.0)) * volume * c->mlslSigma * std::log(kN) / kN;
    *distance = std::pow(pi, -0.5) * std::pow(inner, 1.0 / n);
    return 0;
}

// The m > w + 2 guard keeps the denominator positive. Example with w 1: m 6 gives 5 / 3 = 1.67,
// false; m 8 gives 7 / 5 = 1.4, true.
bool tb_bayes_stop(double m, int w) {
    return m > w + 2.0 && (m - 1.0) * w / (m - w - 2.0) <= w + 0.5;
}

// Returns the log of the gamma function for xx > 0, built from a six-term series in 1/(xx + j);
// alphak exponentiates it.
double gammln(double xx) {
    static const double coefficients[6] = {76.18009172947146,    -86.50532032941678,
                                           24.01409824083091,    -1.231739572450155,
                                           0.001208650973866179, -5.395239384953e-06};
    double y = xx;
    const double shifted = xx + 5.5;
    const double head = shifted - (xx + 0.5) * std::log(shifted);
    double series = 1.000000000190015;
    for (double a : coefficients)
        series += a / ++y;
    return -head + std::log(2.5066282746310007 * series / xx);
}

// Fills indx[1..n] so that arr[indx[1]] <= ... <= arr[indx[n]], leaving arr untouched; n of 0 or 1
// returns at once through the short-piece branch.
void indexx(int n, const double* arr, int* indx) {
    constexpr int kShort = 7, kStack = 50;
    int stack[kStack + 1];
    int depth = 0;
    for (int j = 1; j <= n; ++j)
        indx[j] = j;
    int l = 1, ir = n;
    const auto value = [&](int k) { return arr[indx[k]]; };
    for (;;) {
        if (ir - l < kShort) {
            // Straight insertion on a short piece, then the next piece from the stack.
            for (int j = l + 1; j <= ir; ++j) {
                const int moving = indx[j];
                const double a = arr[moving];
                int i = j - 1;
                for (; i >= l; --i) {
                    if (value(i) <= a) break;
                    indx[i + 1] = indx[i];
                }
                indx[i + 1] = moving;
            }
            if (depth == 0) return;
            ir = stack[depth--];
            l = stack[depth--];
            continue;
        }
        // The median of the first, middle and last goes to l + 1 and partitions the piece;
        // the two others stand guard at its ends.
        const int mid = (l + ir) / 2;
        std::swap(indx[mid], indx[l + 1]);
        // After these compares, arr at l <= pivot <= arr at ir, so the scans below stop inside the
        // piece without bound checks.
        if (value(l) > value(ir)) std::swap(indx[l], indx[ir]);
        if (value(l + 1) > value(ir)) std::swap(indx[l + 1], indx[ir]);
        if (value(l) > value(l + 1)) std::swap(indx[l], indx[l + 1]);
        int i = l + 1, j = ir;
        const int pivot = indx[l + 1];
        const double a = arr[pivot];
        for (;;) {
            do
                ++i;
            while (value(i) < a);
            do
                --j;
            while (value(j) > a);
            if (j < i) break;
            std::swap(indx[i], indx[j]);
        }
        indx[l + 1] = indx[j];
        indx[j] = pivot;
        // Sorting the smaller piece first keeps the depth at about twice log2 n; beyond 50
        // entries, slm_nrerror is called.
        depth += 2;
        if (depth > kStack) slm_nrerror(calibration_msg::kIndexxStack);
        // The larger piece waits on the stack; the smaller is sorted next.
        if (ir - i + 1 >= j - l) {
            stack[depth] = ir;
            stack[depth - 1] = i;
            ir = j - 1;
        } else {
            stack[depth] = j - 1;
            stack[depth - 1] = l;
            l = i;
        }
    }
}
