// Richards columns over a simulated water table, through the per-run driver: a 3 x 3 plot of
// 10 m cells, flat, whose rain soaks down to a table 0.6 m deep. Once the wetting front
// reaches the table, the nodes that touch it settle to their heads; the water they settle with
// is the aquifer's, and the columns' exchange with the aquifer at each rebuild is in the
// ledgers of the step it happens in. The soil, aquifer and overall ledgers close to round-off
// at any step length. A held head in its centre supplies what the surface takes from it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "output/output_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "whole_run.h"

namespace {

// The residuals of the three ledgers (m3) and what the run moved.
struct ledgers {
    double rain = 0.0, soil = 0.0, aquifer = 0.0, overall = 0.0;
    double handed_over = 0.0; // the columns' exchange with the aquifer, m3
    double gw_gain = 0.0;     // the aquifer's water at the end less at the start, m3
    double exfiltrated = 0.0, boundary = 0.0; // to the surface; through held heads, m3
    double init_gw = 0.0;                     // the aquifer's water at the start, m3
};
ledgers ledgers_;

void take_ledgers(main_var_struct* var, const char* step) {
    const std::string s(step);
    const soil_state& soilb = *var->soil;
    const output_state& figs = *var->output;
    if (s == "mainloop_EoEv_Mass_Balance" && soilb.event_init_soil_vol > 0.0)
        ledgers_.soil = figs.richards_mass_error / 100.0 * soilb.event_init_soil_vol;
    if (s != "main_finish_output") return;
    const double init_gw = var->soil->run_init_gw_vol;
    ledgers_.rain = var->forcing->tot_precip_vol;
    ledgers_.aquifer = figs.gw_mb_error / 100.0 * init_gw;
    ledgers_.overall =
        figs.overall_mb_error / 100.0 * (figs.run_init_total_vol + var->forcing->tot_precip_vol);
    ledgers_.handed_over = var->subsurface->tot_unsat_to_gw_vol;
    ledgers_.gw_gain = figs.final_gw_vol - init_gw;
    ledgers_.init_gw = init_gw;
    ledgers_.exfiltrated = soilb.total_exfil_vol;
    ledgers_.boundary = var->subsurface->tot_gw_head_bound_flux;
}

// A map of the plot holding v, and `centre` at its centre cell.
std::string plot_map(double v, double centre) {
    const auto text = [](double d) {
        std::ostringstream o;
        o << d;
        return o.str();
    };
    const std::string x = text(v), c = text(centre);
    const std::string row = x + " " + x + " " + x + "\n";
    return "north: 30\nsouth: 0\neast: 30\nwest: 0\nrows: 3\ncols: 3\n" + row + x + " " + c + " " +
           x + "\n" + row;
}
std::string plot_map(double v) {
    return plot_map(v, v);
}

// The plot at `timestep` s; its centre cell's table at `centre_table` m and its boundary code
// `centre_code`.
ledgers run_plot(int timestep, double centre_table = 9.4, int centre_code = 1) {
    korve_test::TempDir dir("korve_richgw");
    korve_test::write_file(dir.file("p.msk"), plot_map(1));
    korve_test::write_file(dir.file("p.ele"), plot_map(10.0));
    korve_test::write_file(dir.file("wt.map"), plot_map(9.4, centre_table));
    korve_test::write_file(dir.file("bot.map"), plot_map(4.0));
    korve_test::write_file(dir.file("bound.map"), plot_map(1, centre_code));
    korve_test::write_file(dir.file("soil.map"), plot_map(1));
    // Brooks-Corey: Ks 5 cm/h, porosity 0.43, residual 0.05, initial 0.20, wilting point,
    // field capacity, thickness, lambda 0.4, bubbling head 20 cm, node spacing.
    korve_test::write_file(dir.file("rich.txt"), "1\n0\n1\n"
                                                 "5 0.43 0.05 0.20 0.1 0.25 30 0.4 20 2\n"
                                                 "5 0.43 0.05 0.20 0.1 0.25 30 0.4 20 5\n"
                                                 "5 0.43 0.05 0.20 0.1 0.25 40 0.4 20 5\n");
    korve_test::write_file(
        dir.file("p.prj"),
        "KORVEPROJECT\nWATERSHED_MASK p.msk\nELEVATION p.ele\nROWS 3\nCOLS 3\nGRIDSIZE 10\n"
        "TOT_TIME 240\nTIMESTEP " +
            std::to_string(timestep) +
            "\nHYD_FREQ 10\nOUTROW 3\nOUTCOL 3\nOUTSLOPE 0.001\nSTART_DATE 2001 7 4\n"
            "START_TIME 13 30\nPRECIP_UNIF\nRAIN_INTENSITY 30\nRAIN_DURATION 60\nMANNING_N 0.05\n"
            "OVERTYPE ADE\nSUMMARY p.sum\nOUTLET_HYDRO p.otl\nINF_RICHARDS\n"
            "RICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\nSOIL_LAYER_INPUT_FILE rich.txt\n"
            "WATER_TABLE wt.map\nGW_SIMULATION\nAQUIFER_BOTTOM bot.map\nAQUIFER_DELTA_Z 0.5\n"
            "GW_BOUNDFILE bound.map\nGW_UNIF_HYCOND 2\nGW_UNIF_POROSITY 0.43\nGW_TIMESTEP 600\n"
            "GW_LSOR_CON 1e-13\n");
    ledgers_ = ledgers{};
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "p.prj", take_ledgers, &status);
    EXPECT_EQ(status, 0) << screen;
    const std::string sum = korve_test::read_file(dir.file("p.sum"));
    EXPECT_EQ(sum.find("greater than 1 percent"), std::string::npos) << sum;
    return ledgers_;
}

TEST(GwRichardsRun, ColumnsOverAWaterTableKeepTheirWater) {
    for (const int step : {5, 10, 20}) {
        SCOPED_TRACE(step);
        const ledgers r = run_plot(step);
        // 30 mm/h for an hour on 900 m2.
        ASSERT_NEAR(r.rain, 27.0, 1e-9);
        // The front reached the table: the columns handed the aquifer water (114 m3 at 10 s),
        // and the aquifer holds more than the rain brought.
        EXPECT_GT(r.handed_over, 50.0);
        EXPECT_GT(r.gw_gain, r.rain);
        EXPECT_LT(std::fabs(r.soil), 1e-9 * r.rain);
        EXPECT_LT(std::fabs(r.aquifer), 1e-9 * r.rain);
        EXPECT_LT(std::fabs(r.overall), 1e-9 * r.rain);
        // The aquifer the groundwater model sees reaches ten aquifer nodes (5 m) below the
        // bottom map's 4 m, where a falling table can draw the columns into their reserve
        // nodes: 900 m2 from 9.4 m down to -1 m at porosity 0.43.
        EXPECT_NEAR(r.init_gw, 900.0 * 10.4 * 0.43, 1e-9);
    }
}

// A held-head centre cell whose table stands 0.2 m above the ground gives the surface water
// every step. No solve takes that water from the aquifer: the head boundary supplies it, in
// the tally of the boundaries. A fixed head (code 2) also tallies what its faces pass, and the
// run's ledgers close; a held head (code 5) tallies nothing else.
TEST(GwRichardsRun, HeldHeadsSupplyTheirExfiltration) {
    for (const int code : {2, 5}) {
        SCOPED_TRACE(code);
        const ledgers r = run_plot(10, 10.2, code);
        EXPECT_GT(r.exfiltrated, 100.0);
        if (code == 5) {
            EXPECT_NEAR(r.boundary, r.exfiltrated, 1e-9 * r.exfiltrated);
        } else {
            EXPECT_GT(r.boundary, r.exfiltrated);
            EXPECT_LT(std::fabs(r.aquifer), 1e-9 * r.boundary);
            EXPECT_LT(std::fabs(r.overall), 1e-9 * r.boundary);
        }
        EXPECT_LT(std::fabs(r.soil), 1e-9 * r.rain);
    }
}

} // namespace
