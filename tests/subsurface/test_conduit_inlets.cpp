// Conduit geometry (the three sections at their edges, critical and normal depths against the
// equations they solve) and the surface inlets (weir and orifice, grates, capture-all,
// release, codes that exchange nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "subsurface/conduit_geometry.h"
#include "subsurface/inlets.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The full and above-full circle rows expect areas and perimeters built from this seven-decimal
// pi, while the half-full row uses M_PI.
constexpr double kPi = 3.1415926;

// Flow area, wetted perimeter and top width of a section.
struct section {
    double A, P, T;
};

section culvsec(int kind, double D, double B, double y) {
    // Starts at -1 so a test can tell which outputs superlink_culvsec left untouched.
    section s{-1.0, -1.0, -1.0};
    superlink_culvsec(D, y, B, kind, &s.A, &s.P, &s.T);
    return s;
}

// Polynomials in the depth fraction f: the arch rows expect an area of arch_a(f) D B, a perimeter
// of that area divided by arch_p(f) D, and a top width of arch_t(f) B.
double arch_a(double f) {
    return -0.48046422 * f * f * f + 0.450552317 * f * f + 0.850625935 * f - 0.0265118802;
}
double arch_p(double f) {
    return -0.526837711 * std::pow(f, 4) + 1.04200851 * std::pow(f, 3) - 1.32389992 * f * f +
           1.1666329 * f - 0.0382820242;
}
double arch_t(double f) {
    return -5.88560436 * std::pow(f, 4) + 11.9256017 * std::pow(f, 3) - 9.66782176 * f * f +
           3.13077957 * f + 0.656758295;
}

} // namespace

TEST(ConduitGeometry, SectionEdges) {
    const double D = 1.2, B = 2.0;
    struct row {
        const char* what;
        int kind;
        double y;
        section want;
    };
    // The box row at y 0.5 with B 2 expects A = 1.0, P = 0.5 + 0.5 + 2 = 3.0 and T = 2. Below
    // empty, the box keeps P and T at B while the circle gives zeros. Circle and box expect a top
    // width of 0 once full.
    const std::vector<row> rows = {
        {"circle half full", 1, D / 2, {M_PI * D * D / 8, M_PI * D / 2, D}},
        {"circle full", 1, D, {kPi * D * D / 4, kPi * D, 0.0}},
        {"circle above full", 1, D + 1, {kPi * D * D / 4, kPi * D, 0.0}},
        {"circle empty", 1, 0.0, {0.0, 0.0, 0.0}},
        {"circle below empty", 1, -0.1, {0.0, 0.0, 0.0}},
        {"box below empty", 3, -0.1, {0.0, B, B}},
        {"box part full", 3, 0.5, {0.5 * B, 1.0 + B, B}},
        {"box full", 3, D, {D * B, 2 * B + 2 * D, 0.0}},
        {"arch empty", 2, 0.0, {0.0, 0.0, 0.0}},
        {"arch full",
         2,
         D,
         {arch_a(1) * D * B, arch_a(1) * D * B / (arch_p(1) * D), arch_t(1) * B}},
        {"arch above full",
         2,
         2 * D,
         {arch_a(1) * D * B, arch_a(1) * D * B / (arch_p(1) * D), arch_t(1) * B}},
        {"arch half",
         2,
         D / 2,
         {arch_a(0.5) * D * B, arch_a(0.5) * D * B / (arch_p(0.5) * D), arch_t(0.5) * B}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const section s = culvsec(r.kind, D, B, r.y);
        EXPECT_NEAR(s.A, r.want.A, 1e-12);
        EXPECT_NEAR(s.P, r.want.P, 1e-12);
        EXPECT_NEAR(s.T, r.want.T, 1e-12);
    }
    // A full arch keeps a positive top width, unlike the full circle and box in the table.
    EXPECT_GT(arch_t(1), 0.0);
    // Unknown kinds leave the outputs as they were; both depth functions return 0 untouched.
    for (int kind : {0, 4}) {
        // Kinds 0 and 4 sit on either side of the valid kinds 1..3.
        const section s = culvsec(kind, D, B, 0.5);
        EXPECT_EQ(s.A, -1.0);
        EXPECT_EQ(s.P, -1.0);
        EXPECT_EQ(s.T, -1.0);
        // The -7 sentinel shows that neither depth function wrote the depth.
        double y = -7.0;
        EXPECT_EQ(superlink_crit_calc(kind, D, B, 1.0, &y), 0);
        EXPECT_EQ(superlink_norm_calc(kind, D, B, 0.013, 1.0, 0.01, &y), 0);
        EXPECT_EQ(y, -7.0);
    }
}

TEST(ConduitGeometry, CriticalDepths) {
    double yc = 0.0;
    // Box of width 2 carrying 2 m3/s: unit discharge 1, so yc = (1² / 9.81)^(1/3), compared
    // exactly with this exponent.
    ASSERT_EQ(superlink_crit_calc(3, 1.0, 2.0, 2.0, &yc), 0);
    EXPECT_EQ(yc, std::pow(1.0 / 9.81, 0.3333333333333));
    // A circle's critical depth: A sqrt(A / T) = Q / sqrt(g).
    for (double Q : {0.05, 0.3, 1.0}) {
        SCOPED_TRACE(Q);
        const double D = 1.0;
        ASSERT_EQ(superlink_crit_calc(1, D, 0.0, Q, &yc), 0);
        const double A = superlink_area_calc(1, D, 0.0, yc);
        const double T = superlink_T_calc(1, D, 0.0, yc);
        EXPECT_NEAR(A * std::sqrt(A / T), Q / std::sqrt(9.81), 1e-6 * Q / std::sqrt(9.81));
    }
}

TEST(ConduitGeometry, NormalDepthsSatisfyManning) {
    const double n = 0.013, S = 0.005;
    // Manning discharge in SI units: A R^(2/3) S^(1/2) / n, with R = A / P.
    auto manning = [&](double A, double P) {
        return A * std::pow(A / P, 2.0 / 3.0) * std::sqrt(S) / n;
    };
    for (double Q : {0.01, 0.2, 0.8}) {
        SCOPED_TRACE(Q);
        double yn = 0.0;
        ASSERT_EQ(superlink_norm_calc(1, 1.0, 0.0, n, Q, S, &yn), 0);
        section s = culvsec(1, 1.0, 0.0, yn);
        EXPECT_NEAR(manning(s.A, s.P), Q, 1e-6 * Q);
        // The box against a bisection of Manning's equation on the rectangle.
        const double D = 2.0, B = 1.5;
        ASSERT_EQ(superlink_norm_calc(3, D, B, n, Q, S, &yn), 0);
        // 200 halvings of [0, 10] reach round-off; this relies on the rectangle's Manning flow
        // rising with depth.
        double lo = 0.0, hi = 10.0;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (manning(B * mid, 2 * mid + B) < Q ? lo : hi) = mid;
        }
        // The box's update converges slowly and stops on a small step: a micrometre apart.
        EXPECT_NEAR(yn, lo, 1e-6);
    }
    // Above full-pipe capacity the circle's depth is the diameter.
    double yn = 0.0;
    // A full 0.3 m pipe at slope 0.005 carries about 0.068 m3/s, so 50 m3/s is far above capacity.
    ASSERT_EQ(superlink_norm_calc(1, 0.3, 0.0, n, 50.0, S, &yn), 0);
    EXPECT_EQ(yn, 0.3);
}

TEST(ConduitGeometry, NearlyFullAndLevelPipesStillGiveADepth) {
    const double n = 0.013, D = 1.0;
    // Newton's step cycles between about 0.868 and 0.884 of the full-pipe discharge: those
    // flows must still find Manning's depth, at any slope.
    for (double S : {1e-6, 1e-3, 0.1}) {
        // Full-pipe Manning flow of the 1 m circle: area pi / 4, hydraulic radius D / 4 = 0.25.
        const double full = (3.14159265358979 / 4.0) * std::pow(0.25, 2.0 / 3.0) * std::sqrt(S) / n;
        // Shares below, inside and above the band where Newton's step cycles, plus 1.05, which is
        // past full.
        for (double share : {0.86, 0.868, 0.875, 0.884, 0.9, 1.05}) {
            SCOPED_TRACE(testing::Message() << "S " << S << " share " << share);
            double yn = -1.0;
            ASSERT_EQ(superlink_norm_calc(1, D, 0.0, n, share * full, S, &yn), 0);
            ASSERT_GT(yn, 0.0);
            ASSERT_LE(yn, D);
            // Depths that reached the diameter are only bounded, because the Manning check below
            // holds only for part-full sections.
            if (yn < D) {
                const section s = culvsec(1, D, 0.0, yn);
                EXPECT_NEAR(s.A * std::pow(s.A / s.P, 2.0 / 3.0) * std::sqrt(S) / n, share * full,
                            1e-6 * full);
            }
        }
    }
    // A level pipe carries no uniform flow: full, with or without flow, circle and box alike
    // (no flow on a level circle stopped the run; the box's update ran to an infinite depth).
    for (int kind : {1, 3})
        for (double Q : {0.0, 0.2}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " Q " << Q);
            double yn = -1.0;
            CaptureStdout();
            // Slope 0 is the level pipe. The empty capture below shows that no message was
            // printed.
            EXPECT_EQ(superlink_norm_calc(kind, D, 1.5, n, Q, 0.0, &yn), 0);
            EXPECT_EQ(GetCapturedStdout(), "");
            EXPECT_EQ(yn, D);
        }
}

TEST(ConduitGeometry, ArchAndNonConvergenceFail) {
    struct row {
        bool crit;
        int kind;
        double B, Q, S;
        std::string out;
    };
    // Each row expects return code -1 together with the exact text printed.
    const std::vector<row> rows = {
        {true, 2, 1.0, 1.0, 0.0,
         "arch culverts not yet supported in subroutine superlink_crit_calc() \n"
         "program terminated\n"},
        {false, 2, 1.0, 0.0, 0.01,
         "arch culverts not yet supported in subroutine superlink_norm_calc() \n"
         "program terminated\n"},
        // A narrow box's update overshoots without end: the cap stops it.
        {false, 3, 0.05, 0.001, 0.01,
         "WARNING NO CONVERGENCE IN NORMCALC!!!\nAFTER 250 ITERATIONS.  PROGRAM WILL\n"
         "FAIL.  CHECK OUTLET SLOPE.  MUST BE\nPOSITIVE AND SUBCRITICAL.\n"},
    };
    for (const row& r : rows) {
        double y = -3.0;
        CaptureStdout();
        const int rc = r.crit ? superlink_crit_calc(r.kind, 1.0, r.B, r.Q, &y)
                              : superlink_norm_calc(r.kind, 1.0, r.B, 0.013, r.Q, r.S, &y);
        EXPECT_EQ(GetCapturedStdout(), r.out);
        EXPECT_EQ(rc, -1);
    }
}

namespace {

// head is the network head and depth the water on the cell; side and dia size the grate. The last
// three fields are the expected rate, volume and cell depth after the step.
struct inlet_case {
    const char* what;
    int code, release;
    double head, depth, side, dia;
    double rate, volume, depth_after;
};

// Cell plan area and step length used by every inlet row.
constexpr double kCell = 100.0; // m2
constexpr double kDt = 10.0;

// Capacity of one grate in m3/s. The depth goes to feet: up to 0.4 ft the weir applies, from 1 ft
// the orifice, and in between the smaller of the two. The result goes back from cfs by 0.02832.
double one_grate_cms(double d, double side, double dia) {
    const double d_ft = 3.28 * d;
    const double weir = 3.0 * (3.0 * 3.28 * side) * std::pow(d_ft, 1.5);
    const double orifice = 0.67 * (0.785 * dia * dia * 10.764) * std::sqrt(64.4 * d_ft);
    const double cfs = d_ft <= 0.4 ? weir : d_ft >= 1.0 ? orifice : std::min(weir, orifice);
    return 0.02832 * cfs;
}

} // namespace

TEST(SurfaceInlets, EdgeCases) {
    // Depths exactly on the 0.4 ft and 1 ft thresholds, where the weir and the orifice apply
    // alone.
    const double d_weir = 0.4 / 3.28, d_orifice = 1.0 / 3.28;
    const double w = one_grate_cms(d_weir, 0.3, 0.2), o = one_grate_cms(d_orifice, 0.3, 0.2);
    // exactly 0.4 ft: the weir; exactly 1 ft: the orifice
    const double weir_at = 0.02832 * 3.0 * (3.0 * 3.28 * 0.3) * std::pow(3.28 * d_weir, 1.5);
    const double orifice_at =
        0.02832 * 0.67 * (0.785 * 0.04 * 10.764) * std::sqrt(64.4 * 3.28 * d_orifice);
    EXPECT_DOUBLE_EQ(w, weir_at);
    EXPECT_DOUBLE_EQ(o, orifice_at);
    // Each volume is rate * kDt, and each depth after is depth - volume / kCell. The large grate
    // has 0.05 m over 100 m2, i.e. 5 m3, so it takes 0.5 m3/s and empties the cell. The release
    // row sends 1.5 m3 back and raises the depth by 0.015 m. Codes 11, 666, 888, 999 and 0
    // exchange nothing.
    const std::vector<inlet_case> rows = {
        {"weir at 0.4 ft", 1, 0, 0.0, d_weir, 0.3, 0.2, weir_at, weir_at * kDt,
         d_weir - weir_at * kDt / kCell},
        {"orifice at 1 ft", 1, 0, 0.0, d_orifice, 0.3, 0.2, orifice_at, orifice_at * kDt,
         d_orifice - orifice_at * kDt / kCell},
        {"two grates twice one", 2, 0, 0.0, d_orifice, 0.3, 0.2, 2 * orifice_at,
         2 * orifice_at * kDt, d_orifice - 2 * orifice_at * kDt / kCell},
        {"large grate takes the pond", 9, 0, 0.0, 0.05, 3.0, 2.0, 5.0 / kDt, 5.0, 0.0},
        {"release", 3, 1, 0.5, 0.2, 0.3, 0.2, -0.15, -1.5, 0.2 + 1.5 / kCell},
        {"surcharged without release", 1, 0, 5.0, d_orifice, 0.3, 0.2, orifice_at, orifice_at * kDt,
         d_orifice - orifice_at * kDt / kCell},
        {"capture all", 10, 0, 0.0, 0.02, 0, 0, 2.0 / kDt, 2.0, 0.0},
        {"capture all, dry", 10, 0, 0.0, 1e-16, 0, 0, 0.0, 0.0, 1e-16},
        {"grate, dry", 4, 0, 0.0, 0.0, 0.3, 0.2, 0.0, 0.0, 0.0},
        {"code 11", 11, 1, 5.0, 0.3, 0.3, 0.2, 0.0, 0.0, 0.3},
        {"code 666", 666, 1, 5.0, 0.3, 0.3, 0.2, 0.0, 0.0, 0.3},
        {"code 888", 888, 1, 5.0, 0.3, 0.3, 0.2, 0.0, 0.0, 0.3},
        {"code 999", 999, 1, 5.0, 0.3, 0.3, 0.2, 0.0, 0.0, 0.3},
        {"code 0", 0, 1, 5.0, 0.3, 0.3, 0.2, 0.0, 0.0, 0.3},
    };
    for (const inlet_case& c : rows) {
        SCOPED_TRACE(c.what);
        // The depth sits at index 2, which matches the cell index 2 passed to inlet_flow.
        const double h[3] = {0.0, 0.0, c.depth};
        // head 0.5 m above a ground at 0, plan area 1 m2
        const inlet_take t =
            inlet_flow(c.code, c.release, c.head, 0.0, 1.0, kDt, h, 2, kCell, c.side, c.dia);
        EXPECT_NEAR(t.rate, c.rate, 1e-12);
        EXPECT_NEAR(t.volume, c.volume, 1e-12);
        // what overland's verbs then make of the cell's depth
        const double after = t.empties ? 0.0 : t.lowers ? c.depth - t.lower : c.depth;
        EXPECT_NEAR(after, c.depth_after, 1e-15);
    }
}
