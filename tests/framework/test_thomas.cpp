/*
 * Tests thomas on rows first..last of the arrays a, b, c and d, with the result written into d.
 * Systems built from a known solution must solve back to it. A zero diagonal must give some
 * non-finite value, and an empty range must leave d as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/thomas.h"

namespace {

// A system built from a known solution over rows first..last is solved back to it.
TEST(Thomas, SolvesBuiltSystems) {
    struct Case {
        int first, last;
    };
    for (const Case cs : {Case{1, 1}, Case{1, 2}, Case{1, 9}, Case{3, 40}}) {
        // The arrays reach index last+1, and every entry outside first..last stays zero.
        const int n = cs.last + 2;
        std::vector<double> a(n), b(n), c(n), d(n), x(n);
        for (int j = cs.first; j <= cs.last; ++j) {
            x[j] = std::sin(0.7 * j) + 0.1 * j;
            // In row j, a multiplies x[j+1] and c multiplies x[j-1], each zeroed at its edge, and
            // b clearly outweighs both.
            a[j] = j < cs.last ? -1.0 - 0.01 * j : 0.0;
            c[j] = j > cs.first ? -0.5 - 0.02 * j : 0.0;
            b[j] = 4.0 + 0.1 * j;
        }
        for (int j = cs.first; j <= cs.last; ++j) {
            d[j] = b[j] * x[j];
            if (j > cs.first) d[j] += c[j] * x[j - 1];
            if (j < cs.last) d[j] += a[j] * x[j + 1];
        }
        thomas(cs.first, cs.last, a.data(), b.data(), c.data(), d.data());
        for (int j = cs.first; j <= cs.last; ++j)
            EXPECT_NEAR(d[j], x[j], 1e-12) << "rows " << cs.first << ".." << cs.last << " j=" << j;
    }
}

TEST(Thomas, ZeroPivotGivesNonNumbers) {
    std::vector<double> a{0, 1, 0}, b{0, 0, 1}, c{0, 0, 1}, d{0, 1, 1};
    // b[1] is zero, and the test only asks that d[1] or d[2] comes out non-finite.
    thomas(1, 2, a.data(), b.data(), c.data(), d.data());
    EXPECT_FALSE(std::isfinite(d[1]) && std::isfinite(d[2]));
}

TEST(Thomas, EmptyRangeLeavesRightHandSide) {
    std::vector<double> a{0, 0}, b{0, 2}, c{0, 0}, d{0, 5};
    thomas(2, 1, a.data(), b.data(), c.data(), d.data());
    EXPECT_EQ(d[1], 5.0);
}

} // namespace
