#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "framework/process_clock.h"

namespace {

// The arrays read like the plain pointers they replace: 1-based, zeroed, any index type,
// passed to a function that takes the pointer, and freed or moved as their holder goes.
double sum(const double* a, int n) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s += a[i];
    return s;
}

TEST(FixedArray, IndexedLikeThePointerTheyReplace) {
    fixed_array_1d<double> v;
    EXPECT_EQ(v.get(), nullptr);
    v.alloc(4, "v");
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(v[i], 0.0);
    v[static_cast<std::size_t>(2)] = 1.5;
    v[3L] = 2.5;
    EXPECT_DOUBLE_EQ(sum(v, 4), 4.0);

    fixed_array_2d<int> m;
    m.alloc(3, 2, "m");
    m[3][2] = 7;
    int** raw = m;
    EXPECT_EQ(raw[3][2], 7);
    EXPECT_EQ(&m[1][0] - &m[0][0], 3); // one block, rows of 0..m

    fixed_array_3d<double> c;
    c.alloc(2, 2, 2, "c");
    c[2][2][2] = 9.0;
    EXPECT_EQ(c[0][0][0], 0.0);
    EXPECT_EQ(c[2][2][2], 9.0);

    // A second allocation replaces the first; alloc_once keeps what exists.
    double* first = v;
    v.alloc_once(10, "v");
    EXPECT_EQ(v.get(), first);
    v.alloc(10, "v");
    EXPECT_EQ(v[2], 0.0);

    fixed_array_1d<double> w(std::move(v));
    EXPECT_EQ(v.get(), nullptr);
    ASSERT_NE(w.get(), nullptr);
    swap(v, w);
    EXPECT_EQ(w.get(), nullptr);
    v.reset();
    EXPECT_EQ(v.get(), nullptr);
    v.alloc(0, "v");
    EXPECT_EQ(v.get(), nullptr);
}

// A size no address space holds ends the process with one line naming the array and its bytes.
TEST(FixedArray, ASizeTheHeapCannotGiveEndsTheProcessNamingIt) {
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            fixed_array_2d<double> m;
            m.alloc(1 << 30, 1 << 30, "huge_matrix");
        },
        testing::ExitedWithCode(1),
        "^Error allocating memory for variable huge_matrix: the system refused the [0-9]+ bytes "
        "asked for; KORVE stops\n$");
}

TEST(ProcessClock, DueWithinTheToleranceAndAStepLaterOnceRun) {
    process_clock c;
    c.set_step(300.0);
    EXPECT_DOUBLE_EQ(c.dt_days, 300.0 / 86400.0);
    c.next = 100.0;
    const double tol = 0.01 / 86400.0;
    EXPECT_TRUE(c.due(100.0 + tol / 2, tol));
    EXPECT_FALSE(c.due(100.0 + 2 * tol, tol));
    c.ran(100.0);
    EXPECT_EQ(c.last, 100.0);
    EXPECT_EQ(c.next, 100.0 + 300.0 / 86400.0);
}

} // namespace
