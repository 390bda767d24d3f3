// Transport capacity by method and d50 band, the median grain size, and the limits of flow
// detachment, on one cell with hand-set stores.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "quality/sed_transport.h"
#include "sed_fixture.h"
#include "run/run_record.h"

namespace {

constexpr double kSolid = 998.2 * 2.65;

class SedCell : public ::testing::Test {
  protected:
    void make(const std::vector<double>& diam) {
        var = std::make_unique<run_record>();
        sed_test::build_grid(*var, 1, 1, diam);
    }
    ov_sed_var_struct& sed() { return *var->quality->ov_sed; }
    sed_cell cell() { return sed_cell{sed(), var->input->sed_flags.num_sed_classes, 1}; }
    double capacity(int method, double S, double h, double q, double f = 1.0) {
        const double dt = 10.0, W = 10.0;
        return Tc_Calculation(method, cell(), S, h, q, dt, W, 1.0, dt * W / kSolid, f);
    }
    std::unique_ptr<run_record> var;
};

// Methods 0 and 7 to 9 carry nothing; no method carries anything without depth or discharge.
TEST_F(SedCell, CapacityIsZeroWithoutFlowAndForOtherMethods) {
    make({0.2});
    for (int m = 0; m <= 9; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(capacity(m, 0.05, 0.0, 0.003), 0.0);
        EXPECT_EQ(capacity(m, 0.05, 0.01, 0.0), 0.0);
        if (m == 0 || m >= 7) {
            EXPECT_EQ(capacity(m, 0.05, 0.01, 0.003), 0.0);
        }
    }
}

// One class of 0.2 mm, s 2.65, h 0.01 m, S 0.05, V 0.3 m/s: 2.95e-5 m2/s per unit width.
TEST_F(SedCell, MethodOneAgainstUnitWidthValue) {
    make({0.2});
    EXPECT_NEAR(capacity(1, 0.05, 0.01, 0.003) / (10.0 * 10.0), 2.95e-5, 0.005e-5);
}

TEST_F(SedCell, MethodTwoIgnoresBlockage) {
    make({0.2});
    EXPECT_GT(capacity(2, 0.05, 0.01, 0.003), 0.0);
    EXPECT_EQ(capacity(2, 0.05, 0.01, 0.003, 0.25), capacity(2, 0.05, 0.01, 0.003));
    EXPECT_DOUBLE_EQ(capacity(3, 0.05, 0.01, 0.003, 0.25), 0.25 * capacity(3, 0.05, 0.01, 0.003));
}

// Each band starts at its edge: methods 3 to 6 with a single class whose d50 is the edge.
TEST_F(SedCell, BandEdgesSelectTheUpperBand) {
    const double S = 0.05, h = 0.01, q = 0.003, V = q / h, k = 10.0 * 10.0 / kSolid;
    struct band {
        double d50, c5, a5, b5, c6, t6, e6;
    };
    const std::vector<band> bands = {{33.0, 10.96478, 1.94, 1.19, 0.052, 1.4, 2.95},
                                     {61.0, 9.332543, 1.77, 1.79, 0.029, 1.45, 3.74},
                                     {122.0, 64.56542, 2.96, 2.18, 0.024, 1.55, 4.14},
                                     {190.0, 20.41738, 2.81, 3.1, 0.0092, 1.8, 5.06}};
    for (const band& b : bands) {
        SCOPED_TRACE(b.d50);
        make({b.d50 / 1000.0});
        const double m5 = b.c5 * std::pow(S, b.a5) * std::pow(1e4 * q, b.b5) / 10.0 * k;
        EXPECT_DOUBLE_EQ(capacity(5, S, h, q), m5);
        const double u = 100.0 * std::sqrt(9.81 * h * S);
        EXPECT_DOUBLE_EQ(capacity(6, S, h, q), b.c6 * std::pow(u - b.t6, b.e6) / 10.0 * k);
        const double w = 100.0 * S * V;
        const double m3 = b.d50 < 122.0 ? 0.006025596 * std::pow(w, 1.52) * std::pow(b.d50, 0.59)
                                        : 0.316227766 * std::pow(w, 2.59) * std::pow(b.d50, -0.39);
        EXPECT_DOUBLE_EQ(capacity(3, S, h, q), m3 / 10.0 * k);
    }
    // Shear velocity at or below the threshold of the two finest bands carries nothing.
    make({0.01});
    const double h14 = std::pow(1.4 / 100.0, 2) / (9.81 * 0.05);
    EXPECT_EQ(capacity(6, 0.05, h14, 0.003), 0.0);
}

// d50 by the fractions of the store that describes the cell.
TEST_F(SedCell, MedianGrainSize) {
    struct d50_case {
        std::vector<double> diam, frac;
        double d50;
    };
    const std::vector<d50_case> cases = {
        {{1, 0.1, 0.01, 0.001}, {0.4, 0.2, 0.2, 0.2}, 56.2341},
        {{0.1, 0.01}, {0.3, 0.7}, 10.0},
        {{0.5, 0.1, 0.01}, {0.5, 0.0, 0.5}, 10.0},
        {{0.2}, {0.3}, 200.0},
    };
    for (const d50_case& c : cases) {
        SCOPED_TRACE(c.d50);
        make(c.diam);
        // suspended store empty: the deposits describe the cell
        for (size_t k = 0; k < c.frac.size(); ++k)
            sed().vol_sed[1][k + 1][SED_STORE_DEPOSITED] = 2.0 * c.frac[k];
        EXPECT_NEAR(Search_D50(cell()), c.d50, 1e-4);
        double total = 0.0;
        for (double f : c.frac)
            total += f;
        EXPECT_NEAR(sed().sed_fract[1][1][SED_STORE_DEPOSITED], c.frac[0] / total, 1e-15);
    }
    // With both stores empty the soil fractions of the table are used as they are.
    make({0.1, 0.01});
    sed().sed_fract[1][1][SED_STORE_SOIL] = 0.3;
    sed().sed_fract[1][2][SED_STORE_SOIL] = 0.7;
    EXPECT_DOUBLE_EQ(Search_D50(cell()), 10.0);
}

// Detachment does nothing once the suspension reaches the capacity, and with no open area
// it takes nothing from the soil.
TEST_F(SedCell, DetachmentLimits) {
    make({0.1, 0.01});
    double** ero = var->quality->ov_sed_vol_eroded;
    sed().vol_sed[1][1][SED_STORE_SUSPENDED] = 1.0;
    Detachment_Calculation(cell(), 0.05, 0.01, 10.0, 10.0, 2e-5, 1.0, 0.0, 0, ero, 1.0, 1.0);
    EXPECT_EQ(ero[1][0], 0.0);
    sed().vol_sed[1][1][SED_STORE_SUSPENDED] = 0.0;
    Detachment_Calculation(cell(), 0.05, 0.01, 10.0, 10.0, 2e-5, 1.0, 0.0, 0, ero, 1.0, 0.0);
    EXPECT_EQ(ero[1][0], 0.0);
    EXPECT_EQ(sed().vol_sed[1][1][SED_STORE_SOIL], 0.0);
    // an open cell detaches from the soil by its fractions; a critical stress above tau
    // leaves nothing to detach from a cell without deposits
    Detachment_Calculation(cell(), 0.05, 0.01, 10.0, 10.0, 2e-5, 1.0, 0.0, 0, ero, 1.0, 1.0);
    EXPECT_GT(ero[1][0], 0.0);
    EXPECT_DOUBLE_EQ(-sed().vol_sed[1][1][SED_STORE_SOIL] - sed().vol_sed[1][2][SED_STORE_SOIL],
                     ero[1][0]);
    make({0.1});
    Detachment_Calculation(cell(), 0.05, 0.01, 10.0, 10.0, 2e-5, 1.0, 1e6, 0,
                           var->quality->ov_sed_vol_eroded, 1.0, 1.0);
    EXPECT_EQ(var->quality->ov_sed_vol_eroded[1][0], 0.0);
}

} // namespace
