// A whole run through the driver of a Green-Ampt plane with the nutrient model and soil
// constituent transport: the soil pools are read from the mapping table into layer 1, ammonium
// comes with the rain, soaks into the soil and leaves at the outlet, its ledger over water, soil
// column and pending stores closes after every overland transport step, and the reactions book
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "test_util.h"

namespace {

struct seen {
    int steps = 0;
    double pool = -1.0;            // ammonium pool, layer 1 of cell 1, at the first step
    double reactions = 0.0;        // largest reaction total seen
    double worst = 0.0;            // largest relative gap of the ammonium ledger
    double infil = 0.0, out = 0.0; // ammonium into the soil and out at the outlet (kg)
    time_struct clock;             // the nutrient clock copy at the first step
};
seen soil_seen;

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_overland_transport") return;
    const quality_state& q = *var->quality;
    if (!q.nutr) return;
    if (soil_seen.steps++ == 0) {
        soil_seen.pool = q.nutr->soil.pools.data()[1 + 2][1][1];
        soil_seen.clock = q.nutr->time;
    }
    for (int c = 1; c <= q.num_constituents; ++c)
        soil_seen.reactions = std::max(
            {soil_seen.reactions, q.OV_KVL_MASS_IN.data()[c], q.OV_KVL_MASS_OUT.data()[c]});
    soil_seen.reactions =
        std::max({soil_seen.reactions, q.nutr->ov.kinetics_dmdt_in, q.nutr->ov.kinetics_dmdt_out});
    // Ammonium and its soil pool share one constituent: water, soil column and pending stores.
    const int c = q.first_nutrient_index + KVL_NH4;
    double held = 0.0, pending_rain = 0.0;
    for (int j = 1; j <= var->num_cells; ++j) {
        for (int k = 1; k <= q.con_soil_layers; ++k)
            held += q.soil_mass.data()[c][j][k];
        held += q.ov_mass.data()[c][j] + q.soil_infil_dmt.data()[c][j] -
                q.soil_exchange_dmt.data()[c][j];
        pending_rain += q.precip_mass.data()[c][j];
    }
    const double in = (q.GLOBAL_MASS_INIT.data()[c] + q.OV_PRECIP_MASS.data()[c] +
                       q.SOIL_MASS_IN.data()[c] + q.event_ov_neg_mass.data()[c]) *
                          1000.0 +
                      pending_rain;
    const double gone = (q.OV_MASS_OUT.data()[c] + q.OV_MASS_DECAY.data()[c] +
                         q.SOIL_MASS_DECAY.data()[c] + q.SOIL_MASS_OUT.data()[c]) *
                        1000.0;
    soil_seen.worst = std::max(soil_seen.worst, std::fabs(in - gone - held) / std::max(in, 1e-300));
    soil_seen.infil = q.SOIL_INFIL_MASS.data()[c];
    soil_seen.out = q.OV_MASS_OUT.data()[c];
}

TEST(NutrientSoilRun, PlaneWithSoilPools) {
    korve_test::TempDir dir{"korve_ntrsoil"};
    synthetic::plane p;
    p.rows = 4;
    p.cols = 3;
    p.rain = 60.0;
    p.rain_minutes = 10.0;
    p.minutes = 15.0;
    p.dt = 10.0;
    korve_test::write_file(dir.file("aq.env"), "AQUATIC_ENV_KVL10\nOV_MAP landuse.asc\n"
                                               "NUM_IDS 1\nheading\n1\nDEFAULT\n");
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n"
                              "KVL_N \"Land use\"\nNUM_IDS 1\nPRECIP_CONC 0 0 5 0\nheader\n" +
                              sed_test::row("1", "0 0 0 0") +
                              "KVL_SOIL_N \"Land use\"\nNUM_IDS 1\nheader\n" +
                              sed_test::row("1", "0.002 0.001 0 0 0");
    soil_seen = seen();
    int status = -1;
    const std::string screen = soil_run::run_plane(
        dir, p, table,
        "NUTRIENTS\nAQ_ENV aq.env\nOV_INIT_NH4 0.25\nSOIL_CON_TRANS\nSOILS_KVL_N\n"
        "MIXING_LAYER_DEPTH 0.05\n",
        probe, &status);
    ASSERT_EQ(status, 0) << screen;
    EXPECT_NE(screen.find("Allocating memory for overland KVL...Done\n"), std::string::npos);
    EXPECT_NE(screen.find("Allocating memory for KVL Soils...Done\n"), std::string::npos);
    EXPECT_GT(soil_seen.steps, 10);
    EXPECT_DOUBLE_EQ(soil_seen.pool, 2.0); // 0.002 x 1000
    EXPECT_EQ(soil_seen.reactions, 0.0);
    EXPECT_LT(soil_seen.worst, 1e-9);
    // The time-step set-up copied the overland clock of the start: one 10 s step.
    EXPECT_EQ(soil_seen.clock.dt, 10.0);
    EXPECT_DOUBLE_EQ(soil_seen.clock.dt_days, 10.0 / 86400.0);
    EXPECT_NEAR(soil_seen.clock.next - soil_seen.clock.last, 10.0 / 86400.0, 1e-9);
    EXPECT_GT(soil_seen.infil, 0.0);
    EXPECT_GT(soil_seen.out, 0.0);
    errptr = err_struct();
}

} // namespace
