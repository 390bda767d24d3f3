// A whole project through the driver: a one-cell-wide strip with next to no rain (a run needs
// some) whose aquifer lies
// between two fixed heads, under a soil-moisture accounting zone well above the table. Its
// final heads settle on the Dupuit state, in which the square of the saturated thickness is
// linear along the strip.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "whole_run.h"

namespace {

constexpr int kCols = 50;
constexpr double kCell = 2.0;                // m
constexpr double kLeft = 10.0, kRight = 5.0; // fixed heads above the bottom (at 0 m), m

std::string strip_map(const std::function<double(int)>& value) {
    std::ostringstream o;
    o.precision(12);
    o << "north: " << kCell << "\nsouth: 0\neast: " << kCols * kCell
      << "\nwest: 0\nrows: 1\ncols: " << kCols << "\n";
    for (int j = 1; j <= kCols; ++j)
        o << (j > 1 ? " " : "") << value(j);
    o << "\n";
    return o.str();
}

std::vector<double> final_heads;
// The aquifer's ledger at the end of the run, unrounded (m3).
double gw_start = 0.0, gw_end = 0.0, gw_inputs = 0.0, gw_bound = 0.0, overall_error = 0.0;

TEST(GwStrip, FixedHeadsAtBothEndsSettleOnTheDupuitState) {
    korve_test::TempDir dir("korve_gwstrip");
    const auto uniform = [](double v) { return [v](int) { return v; }; };
    // The heads start on a straight line between the two ends.
    const auto line = [](int j) { return kLeft + (kRight - kLeft) * (j - 1) / (kCols - 1.0); };
    const std::pair<const char*, std::string> files[] = {
        {"s.msk", strip_map(uniform(1))},
        {"s.ele", strip_map(uniform(20.0))},
        {"k.map", strip_map(uniform(0.5))},
        {"hc.map", strip_map(uniform(5.0))},
        {"phi.map", strip_map(uniform(0.45))},
        // A zone at its residual moisture: no water drains from it to the aquifer.
        {"thi.map", strip_map(uniform(0.05))},
        {"lam.map", strip_map(uniform(0.3))},
        {"thr.map", strip_map(uniform(0.05))},
        {"wt.map", strip_map(line)},
        {"bot.map", strip_map(uniform(0.0))},
        {"bound.map", strip_map([](int j) { return j == 1 || j == kCols ? 2 : 1; })},
        {"s.prj",
         "KORVEPROJECT\nWATERSHED_MASK s.msk\nELEVATION s.ele\nROWS 1\nCOLS 50\nGRIDSIZE 2\n"
         "TOT_TIME 720\nTIMESTEP 60\nHYD_FREQ 60\nOUTROW 1\nOUTCOL 50\nOUTSLOPE 0.001\n"
         "START_DATE 2020 6 1\nSTART_TIME 0 0\nPRECIP_UNIF\nRAIN_INTENSITY 0.001\nRAIN_DURATION 1\n"
         "MANNING_N 0.05\nOVERTYPE ADE\nSUMMARY s.sum\nOUTLET_HYDRO s.otl\nINF_REDIST\n"
         "CONDUCTIVITY k.map\nCAPILLARY hc.map\nPOROSITY phi.map\nMOISTURE thi.map\n"
         "PORE_INDEX lam.map\nRESIDUAL_SAT thr.map\nWATER_TABLE wt.map\nGW_SIMULATION\n"
         "AQUIFER_BOTTOM bot.map\nGW_BOUNDFILE bound.map\nGW_TIMESTEP 600\n"
         "GW_UNIF_HYCOND 3600\nGW_UNIF_POROSITY 0.3\nGW_LSOR_CON 1e-13\n"}};
    for (const auto& [name, text] : files)
        korve_test::write_file(dir.file(name), text);

    final_heads.clear();
    errptr = err_struct();
    ResetNamingSettings();
    std::string folder = dir.path() + "/";
    SetProjectFolder(folder);
    main_set_step_probe([](main_var_struct* var, const char* step) {
        if (std::string(step) == "mainloop_groundwater")
            final_heads.assign(var->subsurface->elevgw.get() + 1,
                               var->subsurface->elevgw.get() + var->num_cells + 1);
        if (std::string(step) == "main_finish_output") {
            gw_start = var->soil->run_init_gw_vol;
            gw_end = var->output->final_gw_vol;
            gw_inputs = var->subsurface->tot_gw_inputs;
            gw_bound = var->subsurface->tot_gw_head_bound_flux;
            overall_error = var->output->overall_mb_error;
        }
    });
    testing::internal::CaptureStdout();
    const int status = main_korve(dir.file("s.prj").c_str(), nullptr, nullptr);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    main_set_step_probe(nullptr);
    ResetNamingSettings();
    ASSERT_EQ(status, 0) << screen;
    ASSERT_EQ(final_heads.size(), static_cast<size_t>(kCols)) << screen;

    // h^2 linear between the fixed cells' centres (h above the bottom), within 0.1 % of the
    // head range; the straight line the run started from lies up to 0.4 m off it.
    const double L = (kCols - 1) * kCell;
    double worst = 0.0, start_off = 0.0;
    for (int j = 1; j <= kCols; ++j) {
        const double x = (j - 1) * kCell;
        const double dupuit = std::sqrt(kLeft * kLeft + (kRight * kRight - kLeft * kLeft) * x / L);
        worst = std::max(worst, std::fabs(final_heads[static_cast<size_t>(j - 1)] - dupuit));
        start_off = std::max(start_off, std::fabs(line(j) - dupuit));
    }
    EXPECT_GT(start_off, 0.3);
    EXPECT_LT(worst, 1e-3 * (kLeft - kRight));

    // The run's groundwater totals are in the summary.
    const std::string sum = korve_test::read_file(dir.file("s.sum"));
    const size_t at = sum.find("GROUNDWATER CALCULATIONS");
    ASSERT_NE(at, std::string::npos) << sum;
    const std::string block = sum.substr(at);
    const double start = whole_run::value_after(block, "GW volume start =                ");
    const double end = whole_run::value_after(block, "GW volume end =                  ");
    const double bound = whole_run::value_after(block, "Flux across head boundaries=     ");
    // 50 cells of 4 m2 at porosity 0.3 over 7.5 m on average; the Dupuit state holds more.
    EXPECT_NEAR(start, 50 * 4.0 * 0.3 * 7.5, 1e-6);
    EXPECT_GT(end, start + 1.0);
    // The water that filled the strip came through its fixed ends: the tally of those faces is
    // the water the solve passed through them, so the aquifer's ledger closes to round-off and
    // the run's balance carries no warning.
    // What the fixed end passes in the Dupuit state over the run (K 0.01 m/s): 330 m3.
    const double inflow = 0.01 * (kLeft * kLeft - kRight * kRight) / (2.0 * L) * kCell * 720 * 60;
    EXPECT_GT(bound, 1.0);
    EXPECT_NEAR(gw_bound, gw_end - gw_start - gw_inputs, 1e-9 * inflow);
    EXPECT_NEAR(bound, gw_bound, 0.006);
    EXPECT_EQ(whole_run::value_after(block, "Mass Balance error =             "), 0.0) << block;
    EXPECT_LT(std::fabs(overall_error), 1e-6) << sum;
    EXPECT_EQ(sum.find("greater than 1 percent"), std::string::npos) << sum;
}

} // namespace
