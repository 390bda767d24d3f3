// A whole run through the driver of a plane with erosion, soil-column constituents and
// sediment-attached ones, with a sand class and two fine classes: after every attached step
// each fine class of a wet cell carries the share K c_k / (1 + P) of the cell's constituent,
// c_k its suspended concentration and P the sum of K c over the fine classes, the sand carries
// none, and the water keeps 1 / (1 + P).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "test_util.h"

namespace {

struct seen {
    int cells = 0;                // wet cells checked
    double gap = 0.0;             // largest gap of a share to its hand value
    double sand = 0.0;            // largest share of the sand
    double finer_over_fine = 0.0; // largest ratio of the two fine shares seen
    double least_dissolved = 1.0; // smallest dissolved share seen
};
seen shares;

void probe(main_var_struct* var, const char* step) {
    quality_state& q = *var->quality;
    if (std::string(step) != "mainloop_ov_sediment_contam" || q.num_constituents < 1 ||
        q.ov_vol_sed_susp == nullptr)
        return;
    // Table's PARTITION 2e4 L/kg = 0.02 m3/g; classes 1 sand, 2 and 3 fine, all of specific
    // gravity 2.65.
    const double K = 2e4 / 1e6, density = 2.65 * 998.2 * 1000.0;
    const double area = var->gridsize * var->gridsize;
    for (int j = 1; j <= var->num_cells; ++j) {
        const double h = var->ov->h[j];
        if (h < 1e-4) continue;
        const double c2 = density * q.ov_sed_vol_susp[j][2] / (h * area);
        const double c3 = density * q.ov_sed_vol_susp[j][3] / (h * area);
        const double P = K * c2 + K * c3;
        const double* f = q.ov_sed_contam_frac[1][j];
        shares.gap = std::max(
            {shares.gap, std::fabs(f[2] - K * c2 / (1.0 + P)), std::fabs(f[3] - K * c3 / (1.0 + P)),
             std::fabs(f[0] - P / (1.0 + P)), std::fabs(q.ov_fd[1][j] - 1.0 / (1.0 + P))});
        shares.sand = std::max(shares.sand, std::fabs(f[1]));
        if (f[2] > 1e-6) shares.finer_over_fine = std::max(shares.finer_over_fine, f[3] / f[2]);
        shares.least_dissolved = std::min(shares.least_dissolved, q.ov_fd[1][j]);
        ++shares.cells;
    }
}

TEST(SedContamValuesRun, FineClassesShareTheConstituentAsTheirConcentrationsSay) {
    korve_test::TempDir dir{"korve_sedsplit"};
    synthetic::plane p;
    p.rows = 4;
    p.cols = 2;
    p.slope = 0.05;
    p.rain = 80.0;
    p.rain_minutes = 15.0;
    p.minutes = 20.0;
    p.dt = 10.0;
    const std::string table =
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\nSEDIMENTS\nNUM_SED 3\n"
        "header\n" +
        sed_test::sed_row("2.65 0.3 0 sand.out") + sed_test::sed_row("2.65 0.02 0 fine.out") +
        sed_test::sed_row("2.65 0.005 0 finer.out") +
        "SOIL_EROSION_PROPS \"Land use\"\nNUM_IDS 1\nNUM_SED 3\nheader\n" +
        sed_test::row("1", "60 2e-4 1 0 1 0.4 0.3 0.3") +
        "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
        "PRECIP_CONC 5\nPARTITION 2e4\nNUM_IDS 1\nheader\n" +
        sed_test::row("1", "0.1 0 0 10 0 0 2 0");
    shares = seen();
    int status = -1;
    const std::string screen = soil_run::run_plane(
        dir, p, table,
        "SOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\nOV_CON_TRANS\nSOIL_CON_TRANS\nSEDIMENT_CONTAM\n"
        "MIXING_LAYER_DEPTH 0.05\n",
        probe, &status);
    ASSERT_EQ(status, 0) << screen;
    EXPECT_GT(shares.cells, 100) << screen;
    EXPECT_LT(shares.gap, 1e-12);
    EXPECT_EQ(shares.sand, 0.0);
    // Both fine classes carried the tracer, in proportion to their own concentrations, and the
    // sediment took a measurable part of it.
    EXPECT_GT(shares.finer_over_fine, 0.0);
    EXPECT_LT(shares.least_dissolved, 0.99);
    errptr = err_struct();
}

} // namespace
