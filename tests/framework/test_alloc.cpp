#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "sanitized.h"

namespace {

const std::string refused_line = "Error: Attempting to allocate array of size 0\n";

std::string failure_line(const std::string& name) {
    return "Error allocating memory for variable " + name + "\n";
}

// Runs `f` with standard output captured; returns what it printed.
std::string printed_by(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

class Alloc : public testing::Test {
  protected:
    void SetUp() override { clear_record(); }
    void TearDown() override { clear_record(); }
    static void clear_record() {
        errptr.code = ERR_NONE;
        errptr.stop = 0;
    }
};

TEST_F(Alloc, VectorsAreOneBasedAndZeroFilled) {
    double* d = nullptr;
    int* l = nullptr;
    std::string out = printed_by([&] {
        d_alloc(&d, 3, "d");
        l_alloc(&l, 4, "l");
    });
    EXPECT_EQ(out, "");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(l, nullptr);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(d[i], 0.0);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(l[i], 0);
    d_free(&d);
    l_free(&l);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(l, nullptr);
    d_free(&d); // a released pointer may be released again
    i_free(&l);
}

TEST_F(Alloc, EmptyVectorIsNullWithoutMessage) {
    double* d = reinterpret_cast<double*>(0x1);
    std::string out = printed_by([&] { d_alloc(&d, 0, "empty"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(Alloc, MatrixIsOneBlockOfRows) {
    double** p = nullptr;
    d2_alloc(3, 2, &p, "p");
    ASSERT_NE(p, nullptr);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(p[i], p[0] + 3 * i) << "row " << i;
        for (int j = 0; j <= 2; ++j)
            EXPECT_EQ(p[i][j], 0.0);
    }
    p[3][2] = 1.0; // last of the 12 values of the block
    EXPECT_EQ(p[0][11], 1.0);
    d2_free(&p);
    EXPECT_EQ(p, nullptr);
    d2_free(&p);

    // The int and char matrices take their sizes in their own argument orders.
    int** a = nullptr;
    int** b = nullptr;
    char** c = nullptr;
    i2_alloc(&a, 3, 2, "a");
    l2_alloc(3, 2, &b, "b");
    c2_alloc(3, 2, &c, "c");
    ASSERT_TRUE(a && b && c);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(a[i], a[0] + 3 * i);
        EXPECT_EQ(b[i], b[0] + 3 * i);
        EXPECT_EQ(c[i], c[0] + 3 * i);
        for (int j = 0; j <= 2; ++j) {
            EXPECT_EQ(a[i][j], 0);
            EXPECT_EQ(b[i][j], 0);
            EXPECT_EQ(c[i][j], '\0');
        }
    }
    i2_free(&a);
    l2_free(&b);
    T_2_free(&c);
    EXPECT_TRUE(a == nullptr && b == nullptr && c == nullptr);
}

TEST_F(Alloc, ThreeDimensionalArrayIsContiguous) {
    double*** p = nullptr;
    d3_alloc(2, 3, 4, &p, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1][0], p[0][0] + 20);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 3; ++j)
            for (int k = 0; k <= 4; ++k) {
                EXPECT_EQ(&p[i][j][k], p[0][0] + (i * 4 + j) * 5 + k);
                EXPECT_EQ(p[i][j][k], 0.0);
            }
    d3_free(&p);
    EXPECT_EQ(p, nullptr);

    int*** q = nullptr;
    i3_alloc(1, 1, 1, &q, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[1][1], q[0][0] + 6);
    EXPECT_EQ(q[1][1][1], 0);
    i3_free(&q);
    EXPECT_EQ(q, nullptr);
}

// One allocation by a named family; true when it came back null (anything made is freed).
struct Request {
    const char* family;
    int n, m, k;
};

bool comes_back_null(const Request& r) {
    const std::string f = r.family;
    const char* name = "NAME";
    bool null_result = true;
    if (f == "d") {
        double* p;
        d_alloc(&p, r.n, name);
        null_result = p == nullptr;
        d_free(&p);
    } else if (f == "l") {
        int* p;
        l_alloc(&p, r.n, name);
        null_result = p == nullptr;
        l_free(&p);
    } else if (f == "g") {
        double* p = nullptr;
        g_realloc(r.n, &p, name);
        null_result = p == nullptr;
        d_free(&p);
    } else if (f == "d2" || f == "c2" || f == "i2" || f == "l2") {
        void* made = nullptr;
        if (f == "d2") {
            double** p;
            d2_alloc(r.n, r.m, &p, name);
            made = p;
            d2_free(&p);
        } else if (f == "c2") {
            char** p;
            c2_alloc(r.n, r.m, &p, name);
            made = p;
            T_2_free(&p);
        } else {
            int** p;
            if (f == "i2")
                i2_alloc(&p, r.n, r.m, name);
            else
                l2_alloc(r.n, r.m, &p, name);
            made = p;
            i2_free(&p);
        }
        null_result = made == nullptr;
    } else if (f == "d3") {
        double*** p;
        d3_alloc(r.n, r.m, r.k, &p, name);
        null_result = p == nullptr;
        d3_free(&p);
    } else if (f == "i3") {
        int*** p;
        i3_alloc(r.n, r.m, r.k, &p, name);
        null_result = p == nullptr;
        i3_free(&p);
    } else if (f == "ts") {
        ts_struct*** p;
        ts2DMalloc(&p, r.n, r.m, name);
        null_result = p == nullptr;
        ts_2_free(0, &p);
    } else if (f == "pm") {
        pump_struct*** p;
        pm2DMalloc(&p, r.n, r.m, name);
        null_result = p == nullptr;
        pm_2_free(0, &p);
    }
    return null_result;
}

// Zero dimensions and the vector of -1 entries: two lines, a null array, the run goes on.
TEST_F(Alloc, RefusedSizesPrintTwoLinesAndGoOn) {
    const std::vector<Request> cases = {
        {"d2", 0, 5, 0}, {"d2", 5, 0, 0}, {"c2", 0, 1, 0}, {"i2", 1, 0, 0}, {"l2", 0, 0, 0},
        {"i3", 0, 2, 2}, {"d3", 2, 2, 0}, {"d", -1, 0, 0}, {"l", -1, 0, 0},
    };
    for (const Request& r : cases) {
        bool null_result = false;
        std::string out = printed_by([&] { null_result = comes_back_null(r); });
        EXPECT_TRUE(null_result) << r.family << " " << r.n;
        EXPECT_EQ(out, refused_line + failure_line("NAME")) << r.family << " " << r.n;
        EXPECT_EQ(errptr.stop, 0) << r.family;
        EXPECT_EQ(errptr.code, ERR_NONE) << r.family;
    }
}

// Runs `f` in a death test's child with its screen sent to the error stream, where the death
// test reads it.
void screen_to_error_stream(const std::function<void()>& f) {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    f();
}

// Negative sizes and requests no address space can hold end the process at once: one line
// naming the array and the bytes (or the size) asked for, exit status 1, and none of the zero
// size's lines.
TEST_F(Alloc, NegativeOrHopelessSizesEndTheProcess) {
    const int big = INT_MAX - 1;
    const std::string negative = "Error allocating memory for variable NAME: a size of ";
    const std::string hopeless =
        "Error allocating memory for variable NAME: the system refused the ";
    struct Case {
        Request r;
        std::string line; // the whole screen, as a pattern
    };
    const std::vector<Case> cases = {
        {{"d", -2, 0, 0}, negative + "-2 was asked for; KORVE stops\n"},
        {{"l", -5, 0, 0}, negative + "-5 was asked for; KORVE stops\n"},
        {{"g", -2, 0, 0}, negative + "-2 was asked for; KORVE stops\n"},
        {{"d2", -1, 3, 0}, negative + "-1 was asked for; KORVE stops\n"},
        {{"i2", 3, -1, 0}, negative + "-1 was asked for; KORVE stops\n"},
        {{"d3", 1, -1, 1}, negative + "-1 was asked for; KORVE stops\n"},
        {{"ts", -1, 2, 0}, negative + "-1 was asked for; KORVE stops\n"},
        {{"pm", 2, -4, 0}, negative + "-4 was asked for; KORVE stops\n"},
        // (2^31)^2 doubles: 36893488147419103232 bytes
        {{"d2", INT_MAX, INT_MAX, 0},
         hopeless + "36893488147419103232 bytes asked for; KORVE stops\n"},
        {{"d3", big, big, big}, hopeless + "[0-9]+ bytes asked for; KORVE stops\n"},
        {{"ts", INT_MAX, 2, 0}, hopeless + "[0-9]+ bytes asked for; KORVE stops\n"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(screen_to_error_stream([&] { comes_back_null(c.r); }),
                    testing::ExitedWithCode(1), "^" + c.line + "$")
            << c.r.family << " " << c.r.n;

    // The pointer matrix without a name says so.
    EXPECT_EXIT(screen_to_error_stream([] { malloc_2d<double>(-1, 2, 0.0); }),
                testing::ExitedWithCode(1),
                "^Error allocating memory for variable \\(unnamed\\): a size of -1 was asked for; "
                "KORVE stops\n$");
}

// Limits the address space to 64 MB more than the process holds now, so that a block of
// 1 GB cannot be had, and sends the screen to the error stream (see screen_to_error_stream).
void under_limit(const std::function<void()>& f) {
    long pages = 0;
    if (FILE* st = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(st, "%ld", &pages) != 1) pages = 0;
        std::fclose(st);
    }
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit lim{now + (rlim_t{64} << 20), now + (rlim_t{64} << 20)};
    setrlimit(RLIMIT_AS, &lim);
    screen_to_error_stream(f);
}

constexpr int kHuge = 1 << 27; // 2^27 + 1 doubles: 1,073,741,832 bytes

void named_vector_refused() {
    double* p = nullptr;
    d_alloc(&p, kHuge, "sm_terms");
}

void named_array_refused_on_second_thread() {
    fixed_array_1d<double> f;
#pragma omp parallel num_threads(2)
    if (omp_get_thread_num() == 1) f.alloc(kHuge, "bc_powers cond");
}

void container_refused_on_second_thread() {
    alloc_end_on_bad_alloc();
#pragma omp parallel num_threads(2)
    {
        std::vector<double> v;
        if (omp_get_thread_num() == 1) v.resize(static_cast<std::size_t>(kHuge));
    }
}

// A block the heap refuses under a limit of the address space: the named line with its bytes,
// exit status 1, whatever thread asked; a container's refusal says memory ran out. (The
// sanitizers reserve address space a limit would refuse.)
TEST_F(Alloc, HeapRefusalEndsTheProcessWithOneLine) {
    if (korve_test::kSanitized) GTEST_SKIP() << "the sanitizers cannot run under a limit";
    EXPECT_EXIT(under_limit(named_vector_refused), testing::ExitedWithCode(1),
                "^Error allocating memory for variable sm_terms: the system refused the "
                "1073741832 bytes asked for; KORVE stops\n$");
    EXPECT_EXIT(under_limit(named_array_refused_on_second_thread), testing::ExitedWithCode(1),
                "^Error allocating memory for variable bc_powers cond: the system refused the "
                "1073741832 bytes asked for; KORVE stops\n$");
    EXPECT_EXIT(under_limit(container_refused_on_second_thread), testing::ExitedWithCode(1),
                "^Error: memory ran out: the system refused more memory; KORVE stops\n$");
}

TEST_F(Alloc, SeriesAndPumpMatrices) {
    ts_struct*** ts = nullptr;
    std::string out = printed_by([&] { ts2DMalloc(&ts, 4, 3, "series"); });
    EXPECT_EQ(out, "");
    ASSERT_NE(ts, nullptr);
    for (int i = 0; i <= 5; ++i) { // one row more than asked for
        EXPECT_EQ(ts[i], ts[0] + 4 * i);
        for (int j = 0; j <= 3; ++j)
            EXPECT_EQ(ts[i][j], nullptr);
    }
    ts_2_free(4, &ts);
    EXPECT_EQ(ts, nullptr);

    pump_struct*** pm = nullptr;
    pm2DMalloc(&pm, 4, 3, "pumps");
    ASSERT_NE(pm, nullptr);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 3; ++j)
            EXPECT_EQ(pm[i][j], nullptr);
    pm_2_free(4, &pm);
    EXPECT_EQ(pm, nullptr);

    // No rows asked for: reported, yet rows 0..1 are still made.
    out = printed_by([&] { ts2DMalloc(&ts, 0, 2, "series"); });
    EXPECT_EQ(out, refused_line + failure_line("series"));
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts[1][2], nullptr);
    ts_2_free(0, &ts);

    // No columns: reported, then refused once more by the matrix itself.
    out = printed_by([&] { ts2DMalloc(&ts, 2, 0, "series"); });
    EXPECT_EQ(out, refused_line + failure_line("series") + refused_line);
    EXPECT_EQ(ts, nullptr);
    EXPECT_EQ(errptr.stop, 0);
}

struct Cell;

TEST_F(Alloc, PointerMatrixRows) {
    double** m = malloc_2d<double>(3, 2, 7.5);
    ASSERT_NE(m, nullptr);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(m[i], nullptr);
        for (int j = 1; j <= 2; ++j)
            EXPECT_EQ(m[i][j], 7.5);
    }
    free_2d(m, 3);

    Cell*** cells = malloc_2d<Cell*>(2, 4, nullptr); // a matrix of pointers to cells
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[2][4], nullptr);
    free_2d(cells, 2);
    free_2d<double>(nullptr, 5);
}

TEST_F(Alloc, ReallocGivesAFreshVector) {
    double* p = nullptr;
    g_realloc(4, &p, "gauges");
    ASSERT_NE(p, nullptr);
    for (int i = 0; i <= 4; ++i)
        p[i] = i;
    g_realloc(6, &p, "gauges");
    ASSERT_NE(p, nullptr);
    for (int i = 0; i <= 6; ++i)
        p[i] = -i;
    d_free(&p);
}

TEST_F(Alloc, TemplatesInitialiseEveryIndex) {
    int* v = T_alloc<int>(3);
    ASSERT_NE(v, nullptr);
    T_init(v, 3, 9);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(v[i], 9);
    T_1_free(&v);
    EXPECT_EQ(v, nullptr);

    int** m = T_two_alloc<int>(2, 2, false);
    T_two_init(m, 2, 2, 4);
    EXPECT_EQ(m[0][0] + m[2][2], 8);
    T_2_free(&m);

    double*** c = T_three_alloc<double>(1, 2, 3);
    T_three_init(c, 1, 2, 3, 0.5);
    EXPECT_EQ(c[0][0][0], 0.5);
    EXPECT_EQ(c[1][2][3], 0.5);
    T_3_free(&c);
    EXPECT_EQ(c, nullptr);
}

TEST_F(Alloc, LargeBlocksComeZeroFilledWhateverTheHeapHeldBefore) {
    // Blocks past the size from which the team zeroes them and large pages are asked for;
    // each round leaves its blocks dirty for the heap to hand out again.
    const int n = 3 << 20;
    for (int round = 0; round < 3; ++round) {
        double* d = nullptr;
        d_alloc(&d, n, "d");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::count(d, d + n + 1, 0.0), n + 1) << round;
        std::fill(d, d + n + 1, 1.0);
        d_free(&d);

        int** m = nullptr;
        l2_alloc(1500, 1500, &m, "m");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::count(m[0], m[0] + 1501 * 1501, 0), 1501 * 1501) << round;
        std::fill(m[0], m[0] + 1501 * 1501, 7);
        l2_free(&m);

        fixed_array_1d<double> f;
        f.alloc(n, "f");
        ASSERT_NE(f.get(), nullptr);
        EXPECT_EQ(std::count(f.get(), f.get() + n + 1, 0.0), n + 1) << round;
        std::fill(f.get(), f.get() + n + 1, 2.0);
        fixed_array_2d<double> g;
        g.alloc(1000, 1000, "g");
        EXPECT_EQ(std::count(g.get()[0], g.get()[0] + 1001 * 1001, 0.0), 1001 * 1001) << round;
        std::fill(g.get()[0], g.get()[0] + 1001 * 1001, 3.0);
    }
}

} // namespace
