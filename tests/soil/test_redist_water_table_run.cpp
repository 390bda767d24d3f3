// Redistribution soil over a water table, run whole through the driver: the table stands 10 cm
// above the ground under the plane's top row, so groundwater seeps out there and runs down the
// plane, and half a metre below it elsewhere. The water is conserved to round-off, whether the
// table is static (it gives the seeping water) or an aquifer the groundwater step moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "acceptance/synthetic.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "output/output_state.h"
#include "soil/soil_state.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

// The run's unrounded totals at its end.
struct totals {
    bool seen = false;
    double init = 0.0;  // water on the surface, in the soil and the aquifer at the start
    double final = 0.0; // the same at the end
    double rain = 0.0, exfil = 0.0, drained = 0.0, discharge = 0.0, infil = 0.0, error = 0.0;
};
totals totals_;

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) != "main_finish_output") return;
    const soil_state& soilb = *var->soil;
    const output_state& figs = *var->output;
    totals_.seen = true;
    totals_.init =
        var->ov->run_init_surface_vol + soilb.run_init_soil_vol + var->soil->run_init_gw_vol;
    totals_.final = figs.final_surface_vol + figs.final_soil_vol + figs.final_gw_vol;
    totals_.rain = var->forcing->tot_precip_vol;
    totals_.exfil = soilb.total_exfil_vol;
    totals_.drained = soilb.tot_unsat_downward_flux;
    totals_.discharge = var->ov->tot_discharge_vol;
    totals_.infil = soilb.tot_infil_vol;
    totals_.error = figs.overall_mb_error;
}

// Writes the 5 x 3 plane of slope 0.05 (80 mm/h for 20 of its 30 minutes) on redistribution
// soil over the water table into `dir`, with `cards`, and runs it; the summary file.
std::string seeping_plane(const korve_test::TempDir& dir, const std::string& cards) {
    synthetic::plane p;
    p.rows = 5;
    p.cols = 3;
    p.slope = 0.05;
    p.rain = 80.0;
    p.rain_minutes = 20.0;
    p.minutes = 30.0;
    p.dt = 10.0;
    p.green_ampt = true;
    synthetic::write(p, dir.path());
    std::string wt = synthetic::grass_header(p);
    for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.cols; ++c) {
            const double ground = 100.0 + p.slope * p.cell * (p.rows - r);
            wt += std::to_string(ground + (r == 1 ? 0.1 : -0.5)) + (c == p.cols ? "\n" : " ");
        }
    korve_test::write_file(dir.file("wt.asc"), wt);
    korve_test::write_file(dir.file("lam.asc"), synthetic::uniform_map(p, "0.3"));
    korve_test::write_file(dir.file("thr.asc"), synthetic::uniform_map(p, "0.05"));
    korve_test::write_file(dir.file("bot.asc"), synthetic::uniform_map(p, "90"));
    korve_test::write_file(dir.file("bound.asc"), synthetic::uniform_map(p, "1"));
    std::string prj = korve_test::read_file(dir.file("project.prj"));
    const size_t at = prj.find("GREEN_AMPT\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) prj.replace(at, 11, "INF_REDIST\n");
    korve_test::write_file(dir.file("project.prj"),
                           prj + "PORE_INDEX lam.asc\nRESIDUAL_SAT thr.asc\nWATER_TABLE wt.asc\n" +
                               cards);
    totals_ = totals();
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "project.prj", probe, &status);
    EXPECT_EQ(status, 0) << screen;
    return korve_test::read_file(dir.file("project.sum"));
}

} // namespace

TEST(RedistWaterTableRun, SeepingGroundwaterIsConserved) {
    struct run_case {
        const char* name;
        const char* cards;
        bool aquifer; // the table is a store of the balance, not a source outside it
    };
    const run_case cases[] = {
        {"static table", "", false},
        {"simulated aquifer",
         "GW_SIMULATION\nAQUIFER_BOTTOM bot.asc\nGW_BOUNDFILE bound.asc\nGW_TIMESTEP 60\n"
         "GW_UNIF_HYCOND 36\nGW_UNIF_POROSITY 0.45\nGW_LSOR_CON 1e-12\n",
         true},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        korve_test::TempDir dir{"korve_redist_wt"};
        const std::string summary = seeping_plane(dir, c.cards);
        ASSERT_TRUE(totals_.seen);
        EXPECT_NEAR(totals_.rain, 40.0, 1e-9);
        // Groundwater seeped out, and the rest of the plane took in rain.
        EXPECT_GT(totals_.exfil, 0.1);
        EXPECT_GT(totals_.infil, 10.0);
        EXPECT_GT(totals_.discharge, 10.0);
        // A static table gives the seeping water and takes what the soil drains to it.
        const double in = totals_.init + totals_.rain + (c.aquifer ? 0.0 : totals_.exfil);
        const double out = totals_.final + totals_.discharge + (c.aquifer ? 0.0 : totals_.drained);
        EXPECT_LT(std::fabs(in - out), 1e-9 * totals_.rain) << in - out;
        EXPECT_LT(std::fabs(totals_.error / 100.0 * in), 1e-9 * totals_.rain) << totals_.error;
        EXPECT_EQ(whole_run::value_after(summary, "Overall mass balance error ="), 0.0) << summary;
    }
}
