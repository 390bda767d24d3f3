// The overland erosion step: sediment ledgers that close after every step on a strip and a
// bowl (with an outlet and with a lake cell), the splash bands, settling, the event start,
// the booking of the overland step, and results that do not depend on the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "overland/routing.h"
#include "quality/erosion.h"
#include "quality/quality_options.h"
#include "sed_fixture.h"
#include "run/run_record.h"

namespace {

constexpr double kSolid = 998.2 * 2.65;

// Soil removed against what the stores hold, per class: suspended + deposited + the outlet
// store + the lake tally of the fine classes (sand carried onto a lake cell lies in its
// deposits).
void expect_ledger_closes(const main_var_struct& v, const char* when) {
    SCOPED_TRACE(when);
    const ov_sed_var_struct& s = *v.quality->ov_sed;
    const int classes = v.input->sed_flags.num_sed_classes;
    for (int k = 1; k <= classes; ++k) {
        double removed = 0.0, held = 0.0;
        for (int i = 1; i <= v.num_cells; ++i) {
            removed -= s.vol_sed[i][k][SED_STORE_SOIL];
            held += s.vol_sed[i][k][SED_STORE_SUSPENDED] + s.vol_sed[i][k][SED_STORE_DEPOSITED] +
                    s.vol_sed[i][k][SED_STORE_OUTLET];
        }
        EXPECT_EQ(s.vol_sed[0][k][SED_STORE_SUSPENDED], 0.0);
        if (v.quality->sed_vol_overland_to_lake && v.quality->sand[k] == 0)
            for (int l = 1; l <= 1; ++l)
                held += v.quality->sed_vol_overland_to_lake[l][k];
        EXPECT_GT(removed, 0.0) << "class " << k;
        EXPECT_NEAR(held, removed, 1e-12 * removed) << "class " << k;
    }
}

class Erosion : public ::testing::Test {
  protected:
    // A grid of rows x cols falling to the south; flow southward and toward the middle column.
    void make(int rows, int cols, const std::vector<double>& diam, int method) {
        var = std::make_unique<run_record>();
        sed_test::build_grid(*var, rows, cols, diam, 0.05);
        var->input->sed_flags.tc_method = method;
        const int mid = (cols + 1) / 2;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const int i = (r - 1) * cols + c;
                var->elev[i] = 100.0 - r * 0.5 + std::abs(c - mid) * 0.3;
                var->ov->h[i] = 0.005 + 0.002 * r;
                var->ov->qy[i] = r < rows ? 0.01 * r : 0.0;
                // east of the middle the flow goes west, west of it east
                var->ov->qx[i] = c < mid ? 0.004 : (c < cols ? -0.004 : 0.0);
                var->forcing->ri[i] = 60.0;
            }
        var->outlet_cell = (rows - 1) * cols + mid;
        var->outslope = 0.02;
        var->ov->q_outlet = 0.05;
        var->event_steps = 2;
    }
    void steps(int n) {
        for (int t = 0; t < n; ++t) {
            soil_erode(var.get(), 30.0);
            expect_ledger_closes(*var, "after a step");
            var->forcing->ri[1] = t % 2 ? 0.0 : 120.0; // rain that changes band
        }
    }
    ov_sed_var_struct& sed() { return *var->quality->ov_sed; }
    std::unique_ptr<run_record> var;
};

TEST_F(Erosion, LedgerClosesOnAStripAndABowlByEveryMethod) {
    for (int method : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(method);
        make(1, 3, {0.5, 0.1, 0.02}, method);
        var->ov->qy.get()[1] = 0.0;
        steps(4);
        make(5, 5, {0.5, 0.1, 0.02}, method);
        steps(4);
        EXPECT_GT(sed().vol_sed[var->outlet_cell][0][SED_STORE_OUTLET], 0.0);
        EXPECT_GT(sed().outlet_sed_vol, 0.0);
    }
}

// A lake cell in the bowl takes what flows onto it (the fine classes into its tally, sand
// into its deposits) and gives wash load back at its lake's concentration.
TEST_F(Erosion, LedgerClosesWithALakeCell) {
    make(5, 5, {0.5, 0.02}, 2);
    const int lake_cell = 13;
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    ch.lakes_present = 1;
    ch.lake_mask.alloc(25, "lake_mask");
    ch.lake_mask[lake_cell] = 1;
    ch.lake_elev.alloc(1, "lake_elev");
    ch.lake_elev[1] = 99.0;
    q.sed_vol_overland_to_lake.alloc(1, 2, "t");
    q.SS_vol_lake_to_overland.alloc(1, 1, "t");
    var->quality->SS_conc_vol_lake.alloc(1, 1, "c");
    var->quality->SS_conc_vol_lake[1][1] = 1e-4;
    steps(5);
    EXPECT_GT(q.sed_vol_overland_to_lake[1][2] + q.SS_vol_lake_to_overland[1][1], 0.0);
    EXPECT_GT(q.SS_vol_lake_to_overland[1][1], 0.0);
    EXPECT_GT(sed().vol_sed[lake_cell][1][SED_STORE_DEPOSITED], 0.0); // sand
    EXPECT_EQ(sed().vol_sed[lake_cell][2][SED_STORE_DEPOSITED], 0.0); // fine
    EXPECT_EQ(sed().vol_sed[lake_cell][2][SED_STORE_SUSPENDED], 0.0);
}

// Rain splash on a still, dry cell: the band's coefficients, the damping beyond the critical
// depth, and all of it settling again in the same step.
TEST_F(Erosion, SplashBandsAndDamping) {
    struct band {
        double I, a, b, hc;
    };
    for (const band& b : std::vector<band>{{5.0, 2.69e-08, 1.6896, 0.0},
                                           {10.0, 3.75e-08, 1.5545, 1.885e-3},
                                           {50.0, 6.12e-08, 1.4242, 2.527e-3},
                                           {100.0, 1.175e-07, 1.2821, 2.867e-3}}) {
        SCOPED_TRACE(b.I);
        make(1, 1, {0.1}, 0);
        var->ov->qx.get()[1] = var->ov->qy.get()[1] = 0.0;
        var->outlet_cell = 0;
        var->forcing->ri[1] = b.I;
        var->ov->h[1] = 0.0;
        soil_erode(var.get(), 30.0);
        const double vs = 60.0 * b.a * std::pow(b.I, b.b) * 30.0 * 100.0 / kSolid;
        EXPECT_NEAR(var->quality->ov_sed_vol_eroded[1][0], vs, 1e-12 * vs);
        EXPECT_NEAR(var->quality->ov_sed_vol_deposited[1][0], vs, 1e-12 * vs);
        EXPECT_EQ(sed().vol_sed[1][1][SED_STORE_SUSPENDED], 0.0);
        if (b.hc == 0.0) continue;
        const double hc = 0.00124 * std::pow(b.I, 0.182);
        EXPECT_NEAR(hc, b.hc, 0.0005e-3);
        // At hc no damping: the deposits of the first step cover the splash.
        var->ov->h[1] = hc;
        var->quality->ov_sed_vol_eroded[1][0] = 0.0;
        soil_erode(var.get(), 30.0);
        EXPECT_NEAR(var->quality->ov_sed_vol_eroded[1][0], vs, 1e-12 * vs);
        var->ov->h[1] = 2.0 * hc;
        var->quality->ov_sed_vol_eroded[1][0] = 0.0;
        soil_erode(var.get(), 30.0);
        EXPECT_NEAR(var->quality->ov_sed_vol_eroded[1][0], vs * std::exp(-1.0), 1e-12 * vs);
    }
}

// A flowing cell without capacity keeps exp(-W w / (h V)) of its suspension; a channel cell
// whose deposits cannot cover the splash loses no soil.
TEST_F(Erosion, SettlingOfAFlowingCellAndChannelCells) {
    make(1, 1, {0.1, 0.02}, 0);
    var->outlet_cell = 0;
    var->forcing->ri[1] = 0.0;
    var->ov->h[1] = 0.02;
    var->ov->qx.get()[1] = 0.01;
    sed().vol_sed[1][1][SED_STORE_SUSPENDED] = 2.0;
    sed().vol_sed[1][2][SED_STORE_SUSPENDED] = 3.0;
    soil_erode(var.get(), 30.0);
    const double V = 0.01 / (0.02 * 10.0);
    for (int k = 1; k <= 2; ++k) {
        const double keep = std::exp(-10.0 * var->quality->sed_fall[k] / (0.02 * V));
        EXPECT_NEAR(sed().vol_sed[1][k][SED_STORE_SUSPENDED], (k + 1) * keep, 1e-14);
        EXPECT_NEAR(sed().vol_sed[1][k][SED_STORE_DEPOSITED], (k + 1) * (1.0 - keep), 1e-14);
    }
    make(1, 1, {0.1}, 0);
    var->outlet_cell = 0;
    var->chan->channel_cells[1] = 1;
    var->forcing->ri[1] = 80.0;
    soil_erode(var.get(), 30.0);
    EXPECT_EQ(sed().vol_sed[1][1][SED_STORE_SOIL], 0.0);
    EXPECT_EQ(var->quality->ov_sed_vol_eroded[1][0], 0.0);
}

// An outlet cell with both an east and a south neighbour never passes sediment out.
TEST_F(Erosion, OutletWithBothNeighboursKeepsItsSediment) {
    make(3, 3, {0.1}, 2);
    var->outlet_cell = 5;
    steps(3);
    EXPECT_EQ(sed().vol_sed[5][0][SED_STORE_OUTLET], 0.0);
    EXPECT_EQ(sed().outlet_sed_vol, 0.0);
}

// A volume that is not a number is reported by class and cell; the run goes on.
TEST_F(Erosion, NotANumberIsReported) {
    make(1, 3, {0.1, 0.02}, 2);
    sed().vol_sed[2][2][SED_STORE_DEPOSITED] = std::nan("");
    sed().vol_sed[3][1][SED_STORE_SOIL] = std::nan("");
    testing::internal::CaptureStdout();
    soil_erode(var.get(), 30.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PT 3 deposited soil particle  2=Nan at grid 2\n"), std::string::npos);
    EXPECT_NE(out.find("PT 3 eroded soil particle  1=Nan at grid 3\n"), std::string::npos);
}

TEST_F(Erosion, EventStartSettlesAllSuspension) {
    make(5, 5, {0.5, 0.02}, 2);
    steps(2);
    double before = 0.0;
    for (int i = 1; i <= 25; ++i)
        for (int k = 1; k <= 2; ++k)
            before +=
                sed().vol_sed[i][k][SED_STORE_SUSPENDED] + sed().vol_sed[i][k][SED_STORE_DEPOSITED];
    sed_event_start(var.get());
    double after = 0.0;
    for (int i = 1; i <= 25; ++i)
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(sed().vol_sed[i][k][SED_STORE_SUSPENDED], 0.0);
            after += sed().vol_sed[i][k][SED_STORE_DEPOSITED];
        }
    EXPECT_NEAR(after, before, 1e-15 * before);
    expect_ledger_closes(*var, "after the event start");
}

// The overland step books each step's net deposition into ov_qsvol (and the elevation) and
// clears the step's volumes unless the sediment-bound constituents consume them, also with
// soil constituent transport on: ov_qsvol is the sum of each step's net deposition.
TEST_F(Erosion, OverlandStepBooksNetDeposition) {
    make(5, 5, {0.5, 0.02}, 2);
    std::vector<double> sums(26 * 3, 0.0);
    for (int t = 0; t < 3; ++t) {
        soil_erode(var.get(), 30.0);
        double** dep = var->quality->ov_sed_vol_deposited;
        double** ero = var->quality->ov_sed_vol_eroded;
        for (int i = 1; i <= 25; ++i) {
            var->elev[i] += (dep[i][0] - ero[i][0]) / 100.0;
            for (int k = 0; k <= 2; ++k) {
                sums[i * 3 + k] += dep[i][k] - ero[i][k];
                dep[i][k] = ero[i][k] = 0.0;
            }
        }
    }
    make(5, 5, {0.5, 0.02}, 2);
    var->quality_opts->soil_con_trans = 1;
    var->quality->adjust_elev = 1;
    std::vector<double> elev0(26, 0.0);
    for (int i = 1; i <= 25; ++i)
        elev0[i] = var->elev[i];
    for (int t = 0; t < 3; ++t) {
        erode(var.get(), 30.0);
        EXPECT_EQ(var->quality->ov_sed_vol_eroded[7][0], 0.0);
        EXPECT_EQ(var->quality->ov_sed_vol_deposited[7][0], 0.0);
    }
    for (int i = 1; i <= 25; ++i) {
        for (int k = 0; k <= 2; ++k)
            EXPECT_EQ(sed().ov_qsvol[i][k], sums[i * 3 + k]) << i << " " << k;
        EXPECT_NEAR(var->elev[i] - elev0[i], sums[i * 3] / 100.0, 1e-12);
    }
    EXPECT_NE(sums[7 * 3], 0.0);
}

// Passes 1, 3 and 4 may run on the thread team: the stores come out bit for bit the same
// with one and with eight threads.
TEST_F(Erosion, SameResultsWithOneAndEightThreads) {
    std::vector<double> results[2];
    const int threads[2] = {1, 8};
    const int saved = omp_get_max_threads();
    for (int t = 0; t < 2; ++t) {
        omp_set_num_threads(threads[t]);
        make(60, 60, {0.5, 0.1, 0.02}, 3);
        for (int i = 1; i <= var->num_cells; ++i)
            var->forcing->ri[i] = 20.0 + (i % 7) * 15.0;
        for (int s = 0; s < 3; ++s)
            soil_erode(var.get(), 30.0);
        for (int i = 0; i <= var->num_cells; ++i)
            for (int k = 0; k <= 3; ++k)
                for (int st = 1; st <= SED_STORE_OUTLET; ++st)
                    results[t].push_back(sed().vol_sed[i][k][st]);
    }
    omp_set_num_threads(saved);
    ASSERT_EQ(results[0].size(), results[1].size());
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(double)),
              0);
}

} // namespace
