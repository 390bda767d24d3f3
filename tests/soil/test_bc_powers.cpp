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

// A cell's parameters as a run meets them, one call after another: the kept powers must be,
// bit for bit, the ones raised in place, through repeats, a new event's initial saturation, a
// new pore index under the same saturation, and the two zeros (odd exponents keep the sign).
TEST(BcPowers, KeptPowersAreThePowersRaisedInPlaceAsTheParametersChange) {
    struct step {
        double Si, lambda;
    };
    const std::vector<step> steps = {{0.5, 0.3}, {0.5, 0.3},  {0.6, 0.3},  {0.6, 0.5}, {-0.0, 1.0},
                                     {0.0, 1.0}, {-0.0, 1.0}, {1.0, 0.25}, {0.5, 0.3}};
    bc_powers pw;
    pw.make(3);
    // Cell 3 keeps its own powers while cell 2's change.
    const bc_initial third = pw.initial(3, 0.4, 0.2);
    for (const step& s : steps) {
        SCOPED_TRACE(testing::Message() << "Si " << s.Si << " lambda " << s.lambda);
        const double cond = 3.0 + 2.0 / s.lambda, drive = 3.0 + 1.0 / s.lambda;
        const bc_exponents e = pw.exponents(2, s.lambda);
        EXPECT_EQ(bits(e.cond), bits(cond));
        EXPECT_EQ(bits(e.drive), bits(drive));
        const bc_initial p = pw.initial(2, s.Si, s.lambda);
        EXPECT_EQ(bits(p.cond), bits(std::pow(s.Si, cond)));
        EXPECT_EQ(bits(p.drive), bits(std::pow(s.Si, drive)));
    }
    // A new pore index alone, with the saturation the powers were made from.
    const bc_exponents e = pw.exponents(2, 0.4);
    EXPECT_EQ(bits(pw.initial(2, 0.5, 0.4).cond), bits(std::pow(0.5, e.cond)));
    const bc_initial again = pw.initial(3, 0.4, 0.2);
    EXPECT_EQ(bits(again.cond), bits(third.cond));
    EXPECT_EQ(bits(again.drive), bits(std::pow(0.4, 3.0 + 1.0 / 0.2)));
}

} // namespace
