// The closed-conduit section that the storm sewer and the channel's culverts share, pinned bit
// for bit to what each computed before: every kind below empty, empty, partly full, half full,
// nearly full, full and above, and at a depth that is not a number (where the arch of the two
// forms parts). The two arch forms sum the same fit in different orders; both are kept.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "channel/hydraulic_structures.h"
#include "subsurface/conduit_geometry.h"

namespace {

// Same bits, or both not a number.
::testing::AssertionResult same(double got, double want) {
    // A NaN never equals itself, so a NaN expectation accepts any NaN. Every other value must
    // match bit for bit, which also tells -0.0 from 0.0, where == would not.
    if (std::isnan(want) ? std::isnan(got)
                         : std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want))
        return ::testing::AssertionSuccess();
    // Hexfloat output shows a difference in the last bit that decimal printing could round away.
    return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << want;
}

// Every call below takes kD as its second argument and kB as its third; conduit_section takes them
// after the kind.
constexpr double kD = 1.2, kB = 1.8;

} // namespace

TEST(ConduitSection, BothNetworksKeepTheirFormerResults) {
    // kind, depth; the culvert's area, perimeter, top width; the sewer's.
    struct row {
        // The kind is passed unchanged to both functions under test. Kinds 1 through 3 are pinned
        // in the table, and kind 4 serves as the unknown one further down.
        int kind;
        double y, a, p, t, sa, sp, st;
    };
    // In kind 2, the culvert and sewer columns differ in the last hexadecimal digit because the
    // two arch forms round differently. At a NaN depth, kind 2's sewer form returns its
    // full-section values while the culvert gives NaN, and kind 3 keeps a finite top width.
    const row rows[] = {
        {1, -0x1.999999999999ap-4, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
        {1, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
        {1, 0x1.3333333333333p-2, 0x1.c4d38237685c9p-3, 0x1.41b2f769cf0e1p+0, 0x1.0a0b02501c79ap+0,
         0x1.c4d38237685c9p-3, 0x1.41b2f769cf0e1p+0, 0x1.0a0b02501c79ap+0},
        {1, 0x1.3333333333333p-1, 0x1.21877845a0bfdp-1, 0x1.e28c731eb695p+0, 0x1.3333333333333p+0,
         0x1.21877845a0bfdp-1, 0x1.e28c731eb695p+0, 0x1.3333333333333p+0},
        {1, 0x1.ccccccccccccdp-1, 0x1.d1da0ffd67688p-1, 0x1.41b2f769cf0e1p+1, 0x1.0a0b02501c798p+0,
         0x1.d1da0ffd67688p-1, 0x1.41b2f769cf0e1p+1, 0x1.0a0b02501c798p+0},
        {1, 0x1.3333333333333p+0, 0x1.218777f2c49cep+0, 0x1.e28c72949d058p+1, 0x0p+0,
         0x1.218777f2c49cep+0, 0x1.e28c72949d058p+1, 0x0p+0},
        {1, 0x1.8p+0, 0x1.218777f2c49cep+0, 0x1.e28c72949d058p+1, 0x0p+0, 0x1.218777f2c49cep+0,
         0x1.e28c72949d058p+1, 0x0p+0},
        {1, NAN, NAN, NAN, NAN, NAN, NAN, NAN},
        {2, -0x1.999999999999ap-4, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
        {2, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
        {2, 0x1.3333333333333p-2, 0x1.c966ce859eb02p-2, 0x1.01bf29e08f6ep+1, 0x1.cc2312dbb604fp+0,
         0x1.c966ce859eb02p-2, 0x1.01bf29e08f6e1p+1, 0x1.cc2312dbb604fp+0},
        {2, 0x1.3333333333333p-1, 0x1.f3310182af298p-1, 0x1.4dfce8f36a9d8p+1, 0x1.aba45b7ab63acp+0,
         0x1.f3310182af298p-1, 0x1.4dfce8f36a9d7p+1, 0x1.aba45b7ab63acp+0},
        {2, 0x1.ccccccccccccdp-1, 0x1.6e2b2e79ff3fp+0, 0x1.a21d1240f54c4p+1, 0x1.52f2b670e2378p+0,
         0x1.6e2b2e79ff3fp+0, 0x1.a21d1240f54cp+1, 0x1.52f2b670e2377p+0},
        {2, 0x1.3333333333333p+0, 0x1.b7297a43bb0dp+0, 0x1.1e4049eeee7c9p+2, 0x1.26624225a58f7p-2,
         0x1.b7297a43bb0d1p+0, 0x1.1e4049eeee7c8p+2, 0x1.26624225a58fap-2},
        {2, 0x1.8p+0, 0x1.b7297a43bb0dp+0, 0x1.1e4049eeee7c9p+2, 0x1.26624225a58f7p-2,
         0x1.b7297a43bb0d1p+0, 0x1.1e4049eeee7c8p+2, 0x1.26624225a58fap-2},
        {2, NAN, NAN, NAN, NAN, 0x1.b7297a43bb0d1p+0, 0x1.1e4049eeee7c8p+2, 0x1.26624225a58fap-2},
        {3, -0x1.999999999999ap-4, 0x0p+0, 0x1.ccccccccccccdp+0, 0x1.ccccccccccccdp+0, 0x0p+0,
         0x1.ccccccccccccdp+0, 0x1.ccccccccccccdp+0},
        {3, 0x0p+0, 0x0p+0, 0x1.ccccccccccccdp+0, 0x1.ccccccccccccdp+0, 0x0p+0,
         0x1.ccccccccccccdp+0, 0x1.ccccccccccccdp+0},
        {3, 0x1.3333333333333p-2, 0x1.147ae147ae148p-1, 0x1.3333333333333p+1, 0x1.ccccccccccccdp+0,
         0x1.147ae147ae148p-1, 0x1.3333333333333p+1, 0x1.ccccccccccccdp+0},
        {3, 0x1.3333333333333p-1, 0x1.147ae147ae148p+0, 0x1.8p+1, 0x1.ccccccccccccdp+0,
         0x1.147ae147ae148p+0, 0x1.8p+1, 0x1.ccccccccccccdp+0},
        {3, 0x1.ccccccccccccdp-1, 0x1.9eb851eb851ecp+0, 0x1.ccccccccccccdp+1, 0x1.ccccccccccccdp+0,
         0x1.9eb851eb851ecp+0, 0x1.ccccccccccccdp+1, 0x1.ccccccccccccdp+0},
        {3, 0x1.3333333333333p+0, 0x1.147ae147ae148p+1, 0x1.8p+2, 0x0p+0, 0x1.147ae147ae148p+1,
         0x1.8p+2, 0x0p+0},
        {3, 0x1.8p+0, 0x1.147ae147ae148p+1, 0x1.8p+2, 0x0p+0, 0x1.147ae147ae148p+1, 0x1.8p+2,
         0x0p+0},
        {3, NAN, NAN, NAN, 0x1.ccccccccccccdp+0, NAN, NAN, 0x1.ccccccccccccdp+0},
    };
    for (const row& r : rows) {
        // One loop runs every row, so each failure is labelled with the kind and depth that
        // produced it.
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " depth " << r.y);
        // Seeds of -1.0 match no expected value, so an output left unwritten fails.
        double a = -1.0, p = -1.0, t = -1.0;
        culvsec(kD, r.y, kB, r.kind, &a, &p, &t);
        EXPECT_TRUE(same(a, r.a));
        EXPECT_TRUE(same(p, r.p));
        EXPECT_TRUE(same(t, r.t));
        // Reseeding keeps the sewer call from passing on values that the culvert call left behind.
        a = p = t = -1.0;
        superlink_culvsec(kD, r.y, kB, r.kind, &a, &p, &t);
        EXPECT_TRUE(same(a, r.sa));
        EXPECT_TRUE(same(p, r.sp));
        EXPECT_TRUE(same(t, r.st));
    }
    // An unknown kind writes nothing.
    double a = -1.0, p = -1.0, t = -1.0;
    // Here the kind comes first and the arch form is chosen through arch_terms::sewer; all three
    // seeds must come back untouched.
    conduit_section(4, kD, kB, 0.6, arch_terms::sewer, &a, &p, &t);
    EXPECT_TRUE(a == -1.0 && p == -1.0 && t == -1.0);

    // The circle's area alone: the culverts' area_calc (any shape) and the sewer's kind 1.
    const double circle[][2] = {
        {0x0p+0, 0x0p+0},
        {0x1.3333333333333p-2, 0x1.c4d38237685c9p-3},
        {0x1.3333333333333p-1, 0x1.21877845a0bfdp-1},
        {0x1.ccccccccccccdp-1, 0x1.d1da0ffd67688p-1},
        {0x1.3333333333333p+0, 0x1.21877845a0bfdp+0},
    };
    // For the same depths, the culverts' area_calc, the sewer's kind 1 and circle_flow_area must
    // agree bit for bit. Their full-depth area differs slightly from culvsec's full row above, so
    // the area alone and the whole section are pinned separately.
    for (const auto& c : circle) {
        EXPECT_TRUE(same(area_calc(CULV_BOX, kD, kB, c[0]), c[1]));
        EXPECT_TRUE(same(superlink_area_calc(1, kD, kB, c[0]), c[1]));
        EXPECT_TRUE(same(circle_flow_area(kD, c[0]), c[1]));
    }
    // These areas repeat kind 3's from the table: depth times kB, as 0.6 × 1.8 ≈ 1.08. The table's
    // rows at and above full depth carry the same area, so full depth is the cap.
    const double box[][2] = {
        {0x0p+0, 0x0p+0},
        {0x1.3333333333333p-2, 0x1.147ae147ae148p-1},
        {0x1.3333333333333p-1, 0x1.147ae147ae148p+0},
        {0x1.ccccccccccccdp-1, 0x1.9eb851eb851ecp+0},
        {0x1.3333333333333p+0, 0x1.147ae147ae148p+1},
    };
    // Only the sewer's function is given kind 3 here; the culverts' area_calc is checked against
    // the circle alone.
    for (const auto& b : box)
        EXPECT_TRUE(same(superlink_area_calc(3, kD, kB, b[0]), b[1]));
}
