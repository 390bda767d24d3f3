// The checked number readers at the edges of a double: a number too large for one is no value
// (it would be an infinity), one too small reads as 0, as the C library reads it.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/text.h"
#include "input/input_util.h"

TEST(CheckedRead, NumbersBeyondADoubleOverflowOrReadAsZero) {
    struct Case {
        std::string word;
        read_fault fault;
        double value; // when read
    };
    const std::vector<Case> cases = {
        {"1e999", read_fault::not_finite, 0},
        {"-1e999", read_fault::not_finite, 0},
        {std::string(100000, '9'), read_fault::not_finite, 0},
        {"+" + std::string(400, '9') + ".5", read_fault::not_finite, 0},
        {"1e-999", read_fault::none, 0.0},
        {"-1e-999", read_fault::none, 0.0},
        {"0." + std::string(400, '0') + "1", read_fault::none, 0.0},
        {"1e308", read_fault::none, 1e308},
        {"2.5", read_fault::none, 2.5},
    };
    for (const Case& c : cases) {
        double v = -7.0;
        EXPECT_EQ(check_double_word(c.word, -DBL_MAX, DBL_MAX, &v), c.fault) << c.word.size();
        if (c.fault == read_fault::none) {
            EXPECT_EQ(v, c.value) << c.word;
        }
        // The map readers' prefix reader reads them as the C library does.
        double p = -7.0;
        const char* b = c.word.data();
        EXPECT_EQ(input_util::double_prefix(b, b + c.word.size(), p), b + c.word.size());
        if (c.fault == read_fault::none)
            EXPECT_EQ(p, c.value) << c.word;
        else
            EXPECT_TRUE(std::isinf(p)) << c.word.substr(0, 10);
    }
}

// One rule for every whole number of an input file or card (the card reader, the checked
// readers of the files, the map and table readers' whole_int): a zero fraction reads, as
// other programs write whole numbers with decimals; any other fraction, an exponent form and
// a number beyond an int stop.
TEST(CheckedRead, WholeNumbersWithAZeroFraction) {
    struct Case {
        std::string word;
        read_fault fault;
        int value; // when read
    };
    const std::vector<Case> cases = {
        {"90", read_fault::none, 90},
        {"90.0", read_fault::none, 90},
        {"90.", read_fault::none, 90},
        {"-3.000", read_fault::none, -3},
        {"+7", read_fault::none, 7},
        {"90.5", read_fault::not_integer, 0},
        {"90.01", read_fault::not_integer, 0},
        {"1e3", read_fault::exponent, 0},
        {"1.0e3", read_fault::exponent, 0},
        {"1e999", read_fault::exponent, 0},
        {"2147483648", read_fault::out_of_range, 0},
        {"-99999999999.0", read_fault::out_of_range, 0},
        {"18O", read_fault::not_number, 0},
        {"9x.0", read_fault::not_number, 0},
        {".0", read_fault::not_number, 0},
        {"inf", read_fault::not_finite, 0},
        {"", read_fault::missing, 0},
    };
    for (const Case& c : cases) {
        int v = -7;
        EXPECT_EQ(check_int_word(c.word, INT_MIN, INT_MAX, &v), c.fault) << c.word;
        if (c.fault == read_fault::none) {
            EXPECT_EQ(v, c.value) << c.word;
        }
        int w = -7;
        EXPECT_EQ(input_util::whole_int(c.word, w), c.fault == read_fault::none) << c.word;
        if (c.fault == read_fault::none) {
            EXPECT_EQ(w, c.value) << c.word;
        }
        // The line readers of the files: the same fault, named with file and line.
        errptr = err_struct();
        da_line line(c.word + " next");
        int r = -7;
        EXPECT_EQ(read_checked_int(line, read_place{"f.txt", 2}, "count", &r),
                  c.fault == read_fault::none)
            << c.word;
        EXPECT_EQ(errptr.stop, c.fault == read_fault::none ? 0 : 1) << c.word;
    }
    errptr = err_struct();
    int v = 0;
    EXPECT_EQ(check_int_word("5.0", 1, 4, &v), read_fault::out_of_range);
}

// A value the file may leave out reads 0 when the line has no word left; a word that is there
// must be a number all the same, and the range holds for the 0 as well.
TEST(CheckedRead, OptionalValuesReadZeroOnlyWhenLeftOut) {
    struct Case {
        std::string rest;
        double lo;
        bool ok;
        double value; // when read
    };
    const std::vector<Case> cases = {
        {"", -DBL_MAX, true, 0.0},       {" , ", -DBL_MAX, true, 0.0},
        {"2.5 x", -DBL_MAX, true, 2.5},  {"x", -DBL_MAX, false, 0.0},
        {"1e999", -DBL_MAX, false, 0.0}, {"", 1.0, false, 0.0},
    };
    const read_place at{"f.txt", 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        errptr = err_struct();
        da_line line(c.rest);
        double v = -7.0;
        EXPECT_EQ(read_optional_double(line, at, "value", &v, c.lo), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(errptr.stop, c.ok ? 0 : 1);
        da_line ints(c.rest);
        int n = -7;
        const bool whole = c.value == 0.0;
        EXPECT_EQ(read_optional_int(ints, at, "count", &n, c.lo > 0 ? 1 : INT_MIN), c.ok && whole);
        if (c.ok && whole) {
            EXPECT_EQ(n, 0);
        }
    }
    errptr = err_struct();
}

// Each physical bound at and beyond its ends, a NaN and an infinity outside all of them.
TEST(CheckedRead, PhysicalBoundsAtTheirEnds) {
    struct Case {
        double v;
        bool fraction, non_negative, positive, porosity;
    };
    const double inf = HUGE_VAL, nan = std::nan("");
    const std::vector<Case> cases = {
        {-1e-300, false, false, false, false},   {0.0, true, true, false, false},
        {1e-300, true, true, true, true},        {1.0, true, true, true, true},
        {1.0 + 1e-15, false, true, true, false}, {1e300, false, true, true, false},
        {inf, false, false, false, false},       {nan, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(within_bound(c.v, phys_bound::fraction), c.fraction);
        EXPECT_EQ(within_bound(c.v, phys_bound::non_negative), c.non_negative);
        EXPECT_EQ(within_bound(c.v, phys_bound::positive), c.positive);
        EXPECT_EQ(within_bound(c.v, phys_bound::porosity), c.porosity);
    }
}

// A value outside its bound stops the run naming where it was read, the value and the bound;
// the relations name both values; a word read and bounded at once takes both checks.
TEST(CheckedRead, BoundMessagesNameThePlaceTheValueAndTheBound) {
    struct Case {
        const char* name;
        std::function<bool()> check;
        std::string message; // empty: within
    };
    const read_place at{"f.txt", 3};
    int* rows[3] = {nullptr, nullptr, nullptr};
    int row1[3] = {0, 1, 0}, row2[3] = {0, 0, 2};
    rows[1] = row1;
    rows[2] = row2;
    const double cells[3] = {0.0, 0.3, 1.4};
    const std::vector<Case> cases = {
        {"a porosity above 1",
         [&] { return check_bound(1.5, phys_bound::porosity, at, "porosity"); },
         "Error: file f.txt, line 3: the porosity 1.5 must be more than 0 and at most 1\n"},
        {"a fraction", [&] { return check_bound(0.25, phys_bound::fraction, at, "share"); }, ""},
        {"a card", [] { return check_bound_at(-2, phys_bound::non_negative, "card X", "X value"); },
         "Error: card X: the X value -2 must be 0 or more\n"},
        {"below", [] { return check_below(0.5, 0.4, "here", "residual", "porosity"); },
         "Error: here: the residual 0.5 must be below the porosity 0.4\n"},
        {"equal is not below", [] { return check_below(0.4, 0.4, "here", "r", "p"); },
         "Error: here: the r 0.4 must be below the p 0.4\n"},
        {"between",
         [] { return check_between(0.6, 0.05, 0.4, "here", "initial", "residual", "porosity"); },
         "Error: here: the initial 0.6 must lie from the residual 0.05 to the porosity 0.4\n"},
        {"a map cell",
         [&] { return check_map_bound(cells, rows, 2, 2, phys_bound::fraction, "m.asc", "share"); },
         "Error: map m.asc, row 2, column 2: the share 1.4 must be from 0 to 1\n"},
        {"a word read and bounded",
         [&] {
             da_line line("0 7");
             double v = 0;
             return read_bounded_double(line, at, "size", &v, phys_bound::positive);
         },
         "Error: file f.txt, line 3: the size 0 must be more than 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errptr = err_struct();
        testing::internal::CaptureStdout();
        const bool ok = c.check();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.message.empty());
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(errptr.stop, c.message.empty() ? 0 : 1);
        if (!c.message.empty()) {
            EXPECT_EQ(errptr.code, ERR_STOP);
        }
    }
    errptr = err_struct();
}
