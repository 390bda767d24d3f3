// Whole runs through the driver of a Green-Ampt plane, checked by value against hand
// computations: the linear-sorption split of the soil column (the dissolved share
// theta / (theta + (1 - n) Kd 2.65) and the first-order decay of that share), and the nutrient
// soil pools read from the mapping table (layer 1 holds a thousand times the table's value;
// the soil block of the summary prints the pools' masses).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "soil/soil_state.h"
#include "soil_run_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

struct split_seen {
    int steps = 0;
    double fd_gap = 0.0, decay_gap = 0.0; // largest relative gaps to the hand values
    double fd_min = 1.0, fd_max = 0.0;    // range of the dissolved shares met
    double decayed = 0.0;                 // mass decayed over the run (g)
    std::vector<double> before;           // layer-1 masses before the soil step (g)
    double last = 0.0;                    // time of the last soil step (Julian days)
};
split_seen split;

// The table's contaminant: Kd 0.2 L/kg, decay 2 per day, 10 g/m3 initially on the cells and
// soil concentrations of the table (column 4).
constexpr double kKd = 0.2, kDecayPerDay = 2.0;

void split_probe(main_var_struct* var, const char* step) {
    quality_state& q = *var->quality;
    if (q.num_constituents < 1 || q.soil_fd.data() == nullptr) return;
    const std::string name(step);
    if (name == "mainloop_conceptual_groundwater") { // the step before the soil step
        split.before.assign(static_cast<size_t>(var->num_cells) + 1, 0.0);
        for (int j = 1; j <= var->num_cells; ++j)
            split.before[static_cast<size_t>(j)] = q.soil_mass[1][j][1];
        split.last = q.soil_con_clock.last;
        return;
    }
    if (name != "mainloop_soil_contaminant" || split.before.empty()) return;
    if (q.soil_con_clock.last == split.last) return; // the soil step did not fire
    const double dt = (var->now - split.last) * 86400.0;
    double decayed = 0.0;
    for (int j = 1; j <= var->num_cells; ++j) {
        const double theta = var->soil->theta_all[j], n = var->soil->phi_map[j];
        const double fd = theta / (theta + (1.0 - n) * kKd * 2.65);
        split.fd_gap = std::max(split.fd_gap, std::fabs(q.soil_fd[1][j][1] - fd) / fd);
        split.fd_min = std::min(split.fd_min, fd);
        split.fd_max = std::max(split.fd_max, fd);
        const double dissolved = fd * split.before[static_cast<size_t>(j)];
        decayed += std::min(kDecayPerDay / 86400.0 * dissolved * dt, dissolved);
    }
    const double total = q.SOIL_MASS_DECAY[1] * 1000.0;
    split.decay_gap = std::max(split.decay_gap, std::fabs(total - split.decayed - decayed) /
                                                    std::max(decayed, 1e-300));
    split.decayed = total;
    split.before.clear();
    ++split.steps;
}

TEST(SoilPoolsRun, SoilSorptionSplitsTheLayerMassAsKdSays) {
    korve_test::TempDir dir{"korve_kdsplit"};
    synthetic::plane p;
    p.rows = 3;
    p.cols = 2;
    p.rain = 60.0;
    p.rain_minutes = 10.0;
    p.minutes = 20.0;
    p.dt = 10.0;
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n"
                              "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" "
                              "\"tracer\"\nPRECIP_CONC 5\nPARTITION 0\nNUM_IDS 1\nheader\n" +
                              sed_test::row("1", "0.1 2 0 50 0 10 0.2 0");
    split = split_seen();
    int status = -1;
    const std::string screen =
        soil_run::run_plane(dir, p, table, "OV_CON_TRANS\nSOIL_CON_TRANS\nMIXING_LAYER_DEPTH 5\n",
                            split_probe, &status);
    ASSERT_EQ(status, 0) << screen;
    EXPECT_GT(split.steps, 10) << screen;
    // Green-Ampt keeps the mixing layer at its initial moisture 0.2 (porosity 0.45):
    // 0.2 / (0.2 + 0.55 x 0.2 x 2.65) = 0.4069.
    EXPECT_NEAR(split.fd_min, 0.406918, 1e-6);
    EXPECT_NEAR(split.fd_max, 0.406918, 1e-6);
    EXPECT_LT(split.fd_gap, 1e-12);
    EXPECT_GT(split.decayed, 0.0);
    EXPECT_LT(split.decay_gap, 1e-9);
    errptr = err_struct();
}

// The value printed on the line `label` of the soil block headed `title` in `summary`.
double soil_block_value(const std::string& summary, const std::string& title,
                        const std::string& label) {
    const size_t at = summary.find("Soil Constituent Transport Summary for " + title + " \n");
    if (at == std::string::npos) return std::nan("");
    return whole_run::value_after(summary.substr(at), label);
}

// Nitrogen pools from the mapping table: ammonium 0.5 (shared with the ammonium species of the
// water), nitrate 0.001 and organic active nitrogen 5 per cell. Layer 1 holds a thousand times
// the table's value, in g, and the soil block of the summary prints the pools' masses over the
// 12 cells in kg; the soil-only pool neither moves nor decays, so it ends as it started.
TEST(SoilPoolsRun, NitrogenPoolsFromTheTableAndTheirSummaryLines) {
    korve_test::TempDir dir{"korve_ntrpools"};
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
                              sed_test::row("1", "0.5 0.001 5 0 0");
    static double pools[3];
    pools[0] = pools[1] = pools[2] = -1.0;
    int status = -1;
    const std::string screen = soil_run::run_plane(
        dir, p, table,
        "NUTRIENTS\nAQ_ENV aq.env\nOV_INIT_NH4 0.25\nSOIL_CON_TRANS\nSOILS_KVL_N\n"
        "MIXING_LAYER_DEPTH 0.05\n",
        [](main_var_struct* var, const char* step) {
            const quality_state& q = *var->quality;
            if (std::string(step) != "mainloop_Do_Time_Step" || !q.nutr || pools[0] >= 0.0) return;
            for (int k = 0; k < 3; ++k)
                pools[k] = q.nutr->soil.pools.data()[1 + 2 + k][5][1]; // pool k at slot k + 1
        },
        &status);
    ASSERT_EQ(status, 0) << screen;
    EXPECT_DOUBLE_EQ(pools[0], 500.0);
    EXPECT_DOUBLE_EQ(pools[1], 1.0);
    EXPECT_DOUBLE_EQ(pools[2], 5000.0);
    const std::string sum = korve_test::read_file(dir.file("project.sum"));
    EXPECT_DOUBLE_EQ(
        soil_block_value(sum, "Organic Active Nitrogen", "Initial Mass in Soil Column   "), 60.0)
        << sum;
    EXPECT_DOUBLE_EQ(
        soil_block_value(sum, "Organic Active Nitrogen", "Final Mass in Soil Column     "), 60.0);
    EXPECT_DOUBLE_EQ(soil_block_value(sum, "Ammonium (NH4+)", "Initial Mass in Soil Column   "),
                     6.0);
    EXPECT_DOUBLE_EQ(soil_block_value(sum, "Nitrate (NO3-)", "Initial Mass in Soil Column   "),
                     0.01);
    errptr = err_struct();
}

} // namespace
