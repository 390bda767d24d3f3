#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "soil/bc_powers.h"

namespace {

std::uint64_t bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// The kept exponents and powers are, bit for bit, the ones raised in place: through repeats, a
// new event's initial saturation, and the two zeros (an odd exponent keeps the sign), while
// another cell keeps its own.
TEST(BcPowers, KeptPowersAreThePowersRaisedInPlace) {
    const std::vector<double> lambda = {0.0, 0.3, 1.0, 0.25};
    bc_powers pw;
    pw.make(3, lambda.data());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(bits(pw.cond(i)), bits(3.0 + 2.0 / lambda[i]));
        EXPECT_EQ(bits(pw.drive(i)), bits(3.0 + 1.0 / lambda[i]));
    }
    const bc_initial third = pw.initial(3, 0.4);
    for (const double Si : {0.5, 0.5, 0.6, -0.0, 0.0, -0.0, 1.0, 0.5}) {
        SCOPED_TRACE(testing::Message() << "Si " << Si);
        for (int i = 1; i <= 2; ++i) {
            const bc_initial p = pw.initial(i, Si);
            EXPECT_EQ(bits(p.cond), bits(std::pow(Si, 3.0 + 2.0 / lambda[i])));
            EXPECT_EQ(bits(p.drive), bits(std::pow(Si, 3.0 + 1.0 / lambda[i])));
        }
    }
    const bc_initial again = pw.initial(3, 0.4);
    EXPECT_EQ(bits(again.cond), bits(third.cond));
    EXPECT_EQ(bits(again.drive), bits(std::pow(0.4, 3.0 + 1.0 / 0.25)));
    // The exponents are made once: a second call keeps them.
    const std::vector<double> other = {0.0, 0.5, 0.5, 0.5};
    pw.make(3, other.data());
    EXPECT_EQ(bits(pw.cond(1)), bits(3.0 + 2.0 / 0.3));
}

} // namespace
