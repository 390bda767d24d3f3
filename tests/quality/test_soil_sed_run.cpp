// A whole run through the driver of a plane with erosion, Green-Ampt infiltration, soil-column
// constituents and sediment-attached ones, without channels: one contaminant in rain and in
// the soil, sorbing to soil and sediment, decaying and taken up by the runoff. After every
// soil step the soil ledger closes, and after every transport step the ledger of the whole
// model (surface, attached, soil, and what left or decayed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "soil/soil_state.h"
#include "test_util.h"

namespace {

struct seen {
    int soil_checks = 0, model_checks = 0;
    double soil_worst = 0.0, model_worst = 0.0;
    double soil_before = 0.0; // soil mass and totals before the soil step (g)
    double books_before = 0.0;
    double attached_max = 0.0; // most attached mass seen overland (g)
    double infil = 0.0, sed = 0.0, exchange = 0.0, out = 0.0; // soil and outlet totals (kg)
    double eroded = 0.0; // most mass a cell's eroded sediment took from the soil in a step (g)
    double created = 0.0, inputs = 0.0; // mass booked as created by cuts, and the inputs (kg)
    double split_gap = 0.0, most_attached = 0.0; // dissolved fraction against the hand value
};
seen run_seen;

double soil_mass(main_var_struct* var) {
    quality_state& q = *var->quality;
    double s = 0.0;
    for (int j = 1; j <= var->num_cells; ++j)
        for (int k = 1; k <= q.con_soil_layers; ++k)
            s += q.soil_mass[1][j][k];
    return s;
}

// The soil step's signed books (g): what came in less what went out.
double soil_books(main_var_struct* var) {
    quality_state& q = *var->quality;
    return (q.SOIL_INFIL_MASS[1] + q.SOIL_MASS_IN[1] - q.SOIL_MASS_OUT[1] - q.SOIL_MASS_DECAY[1] -
            q.SOIL_EXFIL_MASS[1] - q.SOIL_EXCHANGE_MASS[1] + q.SOIL_SED_MASS[1]) *
           1000.0;
}

void probe(main_var_struct* var, const char* step) {
    quality_state& q = *var->quality;
    if (q.num_constituents < 1) return;
    const std::string name(step);
    if (name == "mainloop_ov_sediment_contam" && q.ov_vol_sed_susp != nullptr) {
        // The dissolved share by hand: the table's PARTITION of 2e4 L/kg (0.02 m3/g) on the
        // suspended fines (class 2, specific gravity 2.65) of each wet cell, 1 / (1 + K c).
        const double K = 2e4 / 1e6, density = 2.65 * 998.2 * 1000.0;
        const double area = var->gridsize * var->gridsize;
        for (int j = 1; j <= var->num_cells; ++j) {
            const double h = var->ov->h[j];
            if (h < 1e-4) continue;
            const double c = density * q.ov_sed_vol_susp[j][2] / (h * area);
            const double fd = 1.0 / (1.0 + K * c);
            run_seen.split_gap = std::max(run_seen.split_gap, std::fabs(q.ov_fd[1][j] - fd));
            run_seen.most_attached = std::max(run_seen.most_attached, 1.0 - fd);
        }
    } else if (name == "mainloop_conceptual_groundwater") { // the step before the soil step
        run_seen.soil_before = soil_mass(var);
        run_seen.books_before = soil_books(var);
    } else if (name == "mainloop_soil_contaminant") {
        const double expect = run_seen.soil_before + soil_books(var) - run_seen.books_before;
        const double gap = std::fabs(soil_mass(var) - expect) / std::max(expect, 1e-300);
        run_seen.soil_worst = std::max(run_seen.soil_worst, gap);
        ++run_seen.soil_checks;
    } else if (name == "mainloop_overland_transport") {
        double held = soil_mass(var);
        double attached = 0.0;
        for (int j = 1; j <= var->num_cells; ++j) {
            held += q.sed_bound_suspended_mass[1][j] + q.ov_sed_src[1][j];
            held +=
                q.sed_bound_settled_mass[1][j] + q.soil_infil_dmt[1][j] - q.soil_exchange_dmt[1][j];
            attached += q.sed_bound_suspended_mass[1][j] - q.ov_mass[1][j];
            run_seen.eroded = std::max(run_seen.eroded, -q.sed_bound_settled_mass[1][j]);
        }
        run_seen.attached_max = std::max(run_seen.attached_max, attached);
        double pending_rain = 0.0;
        for (int j = 1; j <= var->num_cells; ++j)
            pending_rain += q.precip_mass[1][j];
        const double in = (q.GLOBAL_MASS_INIT[1] + q.OV_PRECIP_MASS[1] + q.SOIL_MASS_IN[1] +
                           q.event_ov_neg_mass[1]) *
                              1000.0 +
                          pending_rain;
        const double gone = (q.OV_MASS_OUT[1] + q.OV_SED_OUT_MASS[1] + q.OV_MASS_DECAY[1] +
                             q.SOIL_MASS_DECAY[1] + q.SOIL_MASS_OUT[1]) *
                            1000.0;
        const double gap = std::fabs(in - gone - held) / std::max(in, 1e-300);
        run_seen.model_worst = std::max(run_seen.model_worst, gap);
        run_seen.infil = q.SOIL_INFIL_MASS[1];
        run_seen.sed = q.SOIL_SED_MASS[1];
        run_seen.exchange = q.SOIL_EXCHANGE_MASS[1];
        run_seen.out = q.OV_SED_OUT_MASS[1];
        run_seen.created = q.OV_NEG_MASS[1] + q.OV_SED_NEG_MASS[1];
        run_seen.inputs = in / 1000.0;
        ++run_seen.model_checks;
    }
}

TEST(SoilSedRun, PlaneWithErosionKeepsBothLedgers) {
    korve_test::TempDir dir{"korve_soilsed"};
    const synthetic::plane p = soil_run::eroding_plane();
    run_seen = seen();
    // The soil holds much of the tracer (1000 times the fixture's top-layer amount) and sorbs
    // it strongly (200 L/kg rather than 2), so the fines the rain and the flow detach carry more
    // out of the mixing layer than the deposits bring back.
    std::string table = sed_test::attached_tracer_table();
    const std::string row = "0.1 2 20 10 0 0 2 0";
    ASSERT_NE(table.find(row), std::string::npos);
    table.replace(table.find(row), row.size(), "0.1 2 20 10000 0 0 200 0");
    int status = -1;
    const std::string screen =
        soil_run::run_plane(dir, p, table,
                            "SOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\nOV_CON_TRANS\n"
                            "SOIL_CON_TRANS\nSEDIMENT_CONTAM\nMIXING_LAYER_DEPTH 0.05\n",
                            probe, &status);
    ASSERT_EQ(status, 0) << screen;
    EXPECT_GT(run_seen.soil_checks, 50) << screen;
    EXPECT_GT(run_seen.model_checks, 100);
    EXPECT_LT(run_seen.soil_worst, 1e-9);
    EXPECT_LT(run_seen.model_worst, 1e-9);
    EXPECT_GT(run_seen.attached_max, 0.0);
    // the water and the suspended fines share the tracer as the partition coefficient says
    EXPECT_GT(run_seen.most_attached, 0.01);
    EXPECT_LT(run_seen.split_gap, 1e-12);
    // Mass went into the soil with the water, was exchanged with the runoff, came up with the
    // eroded sediment (more than went back with the deposits: the soil's sediment line is an
    // erosion), and left attached at the outlet.
    EXPECT_GT(run_seen.infil, 0.0);
    EXPECT_NE(run_seen.exchange, 0.0);
    EXPECT_GT(run_seen.eroded, 0.0);
    EXPECT_LT(run_seen.sed, 0.0);
    EXPECT_GT(run_seen.out, 0.0);
    // Every constituent balance the summary prints closes: the event report's soil and
    // dissolved overland ones (the attached mass leaving at the outlet is not a dissolved
    // loss) and the end of the run's.
    const std::string summary = korve_test::read_file(dir.file("project.sum"));
    int errors = 0;
    for (const char* label : {"Soil mass balance error", "Dissolved mass balance error %",
                              "Contam mass balance error", "Dissolved mass balance error  "})
        for (size_t at = summary.find(label); at != std::string::npos;
             at = summary.find(label, at + 1)) {
            const size_t num = summary.find_first_of("-0123456789", at + std::strlen(label));
            EXPECT_LT(std::fabs(std::strtod(summary.c_str() + num, nullptr)), 1e-6)
                << summary.substr(at, 80) << "\n"
                << summary;
            ++errors;
        }
    EXPECT_GE(errors, 4) << summary;
    // No transport gives more than a cell holds: nothing is booked as created.
    EXPECT_LT(run_seen.created, 1e-9 * run_seen.inputs);
    errptr = err_struct();
}

} // namespace
