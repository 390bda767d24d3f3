// Richards soils in a long-term run, through the per-run driver: a 3 x 3 plane of Brooks-Corey
// columns under hourly June weather with Deardorff evaporation and storms on 1 and 3 June.
// Between the storms the columns go on evaporating and draining hour after hour, and their
// water ledger closes over the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "output/output_state.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

constexpr int kRows = 3, kCols = 3;
constexpr double kCell = 30.0;

// A map over the grid of the values value(row, column).
template <class F> std::string grid(F value) {
    std::string text = "north: 90\nsouth: 0\neast: 90\nwest: 0\nrows: 3\ncols: 3\n";
    char v[32];
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kCols; ++j) {
            std::snprintf(v, sizeof v, "%.10g", static_cast<double>(value(i, j)));
            text += v;
            text += j == kCols ? "\n" : " ";
        }
    return text;
}

// Hourly QTA weather of 2004 from the 1st 00:00 to the 5th 00:00 of `month` under a clear sky,
// dry air and a light wind, at the temperature (deg F) fahrenheit(day, sun up).
std::string hourly_weather(int month, double (*fahrenheit)(int day, bool sun)) {
    std::string text;
    for (int k = 0; k <= 4 * 24; ++k) {
        const int day = 1 + k / 24, hour = k % 24;
        const bool sun = hour >= 7 && hour <= 18;
        char line[128];
        std::snprintf(line, sizeof line, "2004 %d %d %d 29.92 35 1 6 %.1f %.1f %.1f\n", month, day,
                      hour, fahrenheit(day, sun), sun ? 450.0 : 0.0, sun ? 600.0 : 0.0);
        text += line;
    }
    return text;
}

// June: 15 deg C by night and 25 by day.
std::string weather() {
    return hourly_weather(6, [](int, bool sun) { return sun ? 77.0 : 59.0; });
}

// Two storms of 10 mm in an hour: on 1 June 08:00 and on 3 June 06:00.
const std::string kRain = "EVENT \"first\"\nNRGAG 1\nNRPDS 2\nCOORD 45 45\n"
                          "GAGES 2004 6 1 8 0 0.0\nGAGES 2004 6 1 9 0 10.0\n"
                          "EVENT \"second\"\nNRGAG 1\nNRPDS 2\nCOORD 45 45\n"
                          "GAGES 2004 6 3 6 0 0.0\nGAGES 2004 6 3 7 0 10.0\n";

const std::string kProject = "KORVEPROJECT\nWATERSHED_MASK p.msk\nELEVATION p.ele\nROWS 3\n"
                             "COLS 3\nGRIDSIZE 30\nTOT_TIME 5760\nTIMESTEP 60\nHYD_FREQ 60\n"
                             "OUTROW 3\nOUTCOL 2\nOUTSLOPE 0.01\nSTART_DATE 2004 6 1\n"
                             "START_TIME 0 0\nMANNING_N 0.035\nSUMMARY p.sum\n"
                             "OUTLET_HYDRO p.otl\nLONG_TERM\nHMET_QTA weather.qta\n"
                             "PRECIP_FILE rain.gag\nLATITUDE 40\nLONGITUDE -105\nGMT -7\n"
                             "ET_CALC_DEARDORFF\nALBEDO alb.map\nINF_RICHARDS\n"
                             "RICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\n"
                             "SOIL_LAYER_INPUT_FILE rich.txt\n";

// What the soil step did hour by hour between the storms, and the run's balances.
struct figures {
    int dry_steps = 0;                        // soil steps between the storms
    int dry_evaporating = 0;                  // of them: some evaporation
    double dry_drained = 0.0;                 // what left the columns' bottoms then, cm
    double top_first = -1.0, top_last = -1.0; // top node of cell 5 between the storms
    double overall = 1.0, surface = 1.0;      // the run's balance errors, percent
};
figures fig_;

void take(main_var_struct* var, const char* step) {
    const std::string name = step;
    if (name == "main_finish_output") {
        fig_.overall = var->output->overall_mb_error;
        fig_.surface = var->output->surface_mb_error;
        return;
    }
    const soil_state& so = *var->soil;
    if (name != "mainloop_infiltrate" || so.THETA == nullptr || so.inf_clock.last != var->now)
        return;
    // Between the storms: from 2 June 00:00 to 3 June 05:00.
    if (var->month != 6 || !(var->day == 2 || (var->day == 3 && var->hour < 5))) return;
    ++fig_.dry_steps;
    if (so.step_evap > 0.0) ++fig_.dry_evaporating;
    fig_.top_last = so.THETA[5][1];
    if (fig_.top_first < 0.0) fig_.top_first = fig_.top_last;
    double bottom = 0.0;
    for (int i = 1; i <= var->num_cells; ++i)
        bottom += so.bottomfav[i];
    fig_.dry_drained = bottom; // accumulated since the first storm's balance
}

// Writes the season's project into `dir`: the plane, its weather, storms and Richards soil, the
// project file extended by `cards`, and the further files `more`.
void write_season(const korve_test::TempDir& dir, const std::string& cards,
                  const std::vector<std::pair<std::string, std::string>>& more = {}) {
    std::vector<std::pair<std::string, std::string>> files = {
        {"p.prj", kProject + cards},
        {"p.msk", grid([](int, int) { return 1; })},
        {"p.ele", grid([](int i, int) { return 100.0 + 0.01 * kCell * (kRows - i); })},
        {"weather.qta", weather()},
        {"rain.gag", kRain},
        {"alb.map", grid([](int, int) { return 0.2; })},
        {"soil.map", grid([](int, int) { return 7; })},
        // Albedo, vegetation height, transmission and canopy resistance, then three layers.
        {"rich.txt", "1\n0\n7\n0.2 1 0.5 100\n"
                     "0.2 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4\n"
                     "0.3 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n"
                     "0.5 0.4 0.05 0.2 0.1 0.25 10 0.5 20 5\n"},
    };
    files.insert(files.end(), more.begin(), more.end());
    for (const auto& [name, text] : files)
        korve_test::write_file(dir.file(name), text);
}

} // namespace

TEST(RichardsLongTerm, ColumnsEvaporateAndDrainBetweenStorms) {
    korve_test::TempDir dir{"korve_rich_long"};
    write_season(dir, "");
    fig_ = figures{};
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "p.prj", take, &status);
    ASSERT_EQ(status, 0) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
    const std::string sum = korve_test::read_file(dir.file("p.sum"));

    // Hour after hour between the storms the soil step acts: the top node dries by evaporation
    // in the daylight hours and water leaves the columns' bottoms.
    EXPECT_GE(fig_.dry_steps, 24);
    EXPECT_LE(fig_.dry_steps, 30);
    EXPECT_GE(fig_.dry_evaporating, 10);
    EXPECT_LT(fig_.top_last, fig_.top_first - 1e-3);
    EXPECT_GT(fig_.dry_drained, 0.0);

    // The water ledgers close over the run, dry hours after the last storm included: the
    // surface's, and the whole watershed's with the columns in it.
    EXPECT_LT(std::fabs(fig_.surface), 1e-9) << sum;
    EXPECT_LT(std::fabs(fig_.overall), 1e-9) << sum;
    EXPECT_GT(whole_run::value_after(sum, "Total amount of evaporation="), 50.0) << sum;
    EXPECT_GT(whole_run::value_after(sum, "Total downward flux from unsaturated zone="), 1.0)
        << sum;
}

namespace {

// The run's ledgers over a simulated water table (m3): rain in, the overall, soil and aquifer
// residuals, and what the columns handed the aquifer.
struct gw_figures {
    double rain = 0.0, overall = 1.0, aquifer = 1.0, handed_over = 0.0;
    double drained = 0.0;          // what left the columns' bottoms (negative: entered them)
    double worst_event_soil = 0.0; // the largest event residual of the columns' ledger, m3
};
gw_figures gw_fig_;

void take_gw(main_var_struct* var, const char* step) {
    const std::string name = step;
    const soil_state& soilb = *var->soil;
    const output_state& figs = *var->output;
    if (name == "mainloop_EoEv_Mass_Balance" && soilb.event_init_soil_vol > 0.0) {
        const double r = std::fabs(figs.richards_mass_error / 100.0 * soilb.event_init_soil_vol);
        if (r > gw_fig_.worst_event_soil) gw_fig_.worst_event_soil = r;
    }
    if (name != "main_finish_output") return;
    gw_fig_.rain = var->forcing->tot_precip_vol;
    gw_fig_.overall =
        figs.overall_mb_error / 100.0 * (figs.run_init_total_vol + var->forcing->tot_precip_vol);
    gw_fig_.aquifer = figs.gw_mb_error / 100.0 * var->soil->run_init_gw_vol;
    gw_fig_.handed_over = var->subsurface->tot_unsat_to_gw_vol;
    gw_fig_.drained = soilb.tot_unsat_downward_flux;
}

} // namespace

// The same season with the columns over a simulated water table 0.5 m down: the columns
// evaporate, drain into the aquifer and take from it between the storms, and the overall and
// aquifer ledgers close to round-off over the whole period; so does each event's ledger of the
// columns, though the flux their bottoms passed before the event reaches the aquifer only at
// the event's first groundwater step.
TEST(RichardsLongTerm, ColumnsOverAWaterTableKeepTheSeasonsWater) {
    korve_test::TempDir dir{"korve_rich_long_gw"};
    const auto flat = [](double v) { return grid([v](int, int) { return v; }); };
    write_season(dir,
                 "WATER_TABLE wt.map\nGW_SIMULATION\nAQUIFER_BOTTOM bot.map\nAQUIFER_DELTA_Z 0.5\n"
                 "GW_BOUNDFILE bound.map\nGW_UNIF_HYCOND 2\nGW_UNIF_POROSITY 0.4\n"
                 "GW_TIMESTEP 600\nGW_LSOR_CON 1e-13\n",
                 {{"wt.map", grid([](int i, int) { return 99.5 + 0.01 * kCell * (kRows - i); })},
                  {"bot.map", flat(95.0)},
                  {"bound.map", flat(1)}});
    gw_fig_ = gw_figures{};
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "p.prj", take_gw, &status);
    ASSERT_EQ(status, 0) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
    const std::string sum = korve_test::read_file(dir.file("p.sum"));
    // Two storms of 10 mm on 8,100 m2.
    ASSERT_NEAR(gw_fig_.rain, 162.0, 1e-6);
    EXPECT_NE(gw_fig_.handed_over, 0.0);
    EXPECT_GT(whole_run::value_after(sum, "Total amount of evaporation="), 10.0) << sum;
    EXPECT_LT(gw_fig_.worst_event_soil, 1e-9 * gw_fig_.rain) << sum;
    EXPECT_LT(std::fabs(gw_fig_.aquifer), 1e-9 * gw_fig_.rain) << sum;
    EXPECT_LT(std::fabs(gw_fig_.overall), 1e-9 * gw_fig_.rain) << sum;
    EXPECT_EQ(sum.find("greater than 1 percent"), std::string::npos) << sum;
}

// The season over a static water table 3 m down, in a soil whose wilting point (0) lies below
// its residual moisture and whose pores drain steeply (lambda 2): the roots would draw the nodes
// above the table under residual moisture day after day. They stop at residual moisture (raising
// the nodes back created 25 m3, 16 % of the rain, once, and a release passed it up through the
// bottoms), nothing but the face flux passes the bottoms, and the run's ledger closes to
// round-off.
TEST(RichardsLongTerm, RootsDryingTheSoilOverAStaticTableStopAtResidualMoisture) {
    korve_test::TempDir dir{"korve_rich_long_wt"};
    write_season(dir, "WATER_TABLE wt.map\n",
                 {{"wt.map", grid([](int i, int) { return 97.0 + 0.01 * kCell * (kRows - i); })},
                  {"rich.txt", "1\n0\n7\n0.2 1 0.5 100\n"
                               "0.2 0.4 0.05 0.2 0.0 0.25 30 2.0 20 4\n"
                               "0.3 0.4 0.05 0.2 0.0 0.25 20 2.0 20 5\n"
                               "0.5 0.4 0.05 0.2 0.0 0.25 10 2.0 20 5\n"}});
    gw_fig_ = gw_figures{};
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "p.prj", take_gw, &status);
    ASSERT_EQ(status, 0) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
    const std::string sum = korve_test::read_file(dir.file("p.sum"));
    ASSERT_NEAR(gw_fig_.rain, 162.0, 1e-6);
    EXPECT_GT(whole_run::value_after(sum, "Total amount of evaporation="), 20.0) << sum;
    EXPECT_LT(std::fabs(gw_fig_.drained), 1e-6 * gw_fig_.rain) << sum;
    EXPECT_LT(gw_fig_.worst_event_soil, 1e-9 * gw_fig_.rain) << sum;
    EXPECT_LT(std::fabs(gw_fig_.overall), 1e-9 * gw_fig_.rain) << sum;
    EXPECT_EQ(sum.find("greater than 1 percent"), std::string::npos) << sum;
}

namespace {

// March: -10 deg C the first day, then a hot spell of 38 deg C.
std::string melt_weather() {
    return hourly_weather(3, [](int day, bool) { return day == 1 ? 14.0 : 100.0; });
}

// 150 mm of snow on the first morning and 40 mm of rain on 4 March.
const std::string kMeltStorms = "EVENT \"snow\"\nNRGAG 1\nNRPDS 2\nCOORD 45 45\n"
                                "GAGES 2004 3 1 6 0 0.0\nGAGES 2004 3 1 12 0 150.0\n"
                                "EVENT \"rain\"\nNRGAG 1\nNRPDS 2\nCOORD 45 45\n"
                                "GAGES 2004 3 4 12 0 0.0\nGAGES 2004 3 4 14 0 40.0\n";

// What the melt did to the columns, and the run's ledgers.
struct melt_figures {
    double deepest_snow = 0.0; // water equivalent on cell 5 (m)
    bool saturated = false;    // cell 5's column saturated to its surface under a pond
    int balances = 0;
    double worst_richards = 0.0, overall = 1.0; // percent
    double column_error = 1.0;                  // the columns' own error over the run (m3)
    double snow_left = 1.0;                     // m3
};
melt_figures melt_;

void take_melt(main_var_struct* var, const char* step) {
    const std::string name = step;
    const soil_state& so = *var->soil;
    if (name == "mainloop_EoEv_Mass_Balance" && var->forcing->events_done > melt_.balances) {
        melt_.balances = var->forcing->events_done;
        melt_.worst_richards =
            std::max(melt_.worst_richards, std::fabs(var->output->richards_mass_error));
    } else if (name == "main_finish_output") {
        melt_.overall = var->output->overall_mb_error;
        melt_.column_error = so.rich_column_error;
        melt_.snow_left = var->output->run_final_snow_vol;
    } else if (name == "mainloop_infiltrate" && so.THETA != nullptr) {
        const snow_state& sn = *var->snow;
        if (sn.snowdepth != nullptr)
            melt_.deepest_snow = std::max(melt_.deepest_snow, sn.snowdepth[5]);
        bool full = var->ov->h[5] > 0.0;
        for (int k = 1; k < so.numcells[5]; ++k)
            full = full && so.THETA[5][k] >= so.THETAS[5][k];
        melt_.saturated = melt_.saturated || full;
    }
}

} // namespace

// Deep snow melting in a hot spell fills thin columns over a tight bottom layer to their
// surfaces and ponds on them; when the pond has gone the saturated zone settles at once to the
// drained heads of its solve, and the water it held beyond them leaves through the bottom. It
// vanished before: 3.3 % of the run's water with Haverkamp soils (the second event's Richards
// line read -8.1 %), 5.9 % with Brooks-Corey soils, most of it in the dry hours after the last
// event. Both relations keep every drop: the overall ledger, each event's Richards ledger (the
// dry hours before the event in it) and the columns' own ledger close to round-off.
TEST(RichardsLongTerm, ColumnsSaturatedByADeepMeltKeepTheirWater) {
    struct relation {
        const char* option;
        const char* nodes; // per layer: the relation's parameters and the node spacing (cm)
    };
    for (const relation& r :
         {relation{"HAVERCAMP", "40 2 1e6 4 2"}, relation{"BROOKS", "0.5 20 2"}}) {
        korve_test::TempDir dir{"korve_rich_melt"};
        std::string project = kProject;
        project.replace(project.find("2004 6 1"), 8, "2004 3 1");
        project.replace(project.find("brooks"), 6, r.option);
        const std::string n = r.nodes;
        write_season(dir, "",
                     {{"p.prj", project + "NWSRFS_SNOW\nNWSRFS_MF_MAX 3\nQUIET\n"},
                      {"weather.qta", melt_weather()},
                      {"rain.gag", kMeltStorms},
                      // Conductivity falling from 1 to 0.05 cm/h over three layers of 10 cm.
                      {"rich.txt", "1\n0\n7\n0.2 1 0.5 100\n"
                                   "1.0 0.4 0.05 0.2 0.1 0.25 10 " +
                                       n +
                                       "\n"
                                       "0.5 0.4 0.05 0.2 0.1 0.25 10 " +
                                       n +
                                       "\n"
                                       "0.05 0.4 0.05 0.2 0.1 0.25 10 " +
                                       n + "\n"}});
        melt_ = melt_figures{};
        int status = -1;
        const std::string screen = whole_run::run_with_probe(dir, "p.prj", take_melt, &status);
        ASSERT_EQ(status, 0) << r.option
                             << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
        const std::string sum = korve_test::read_file(dir.file("p.sum"));
        EXPECT_GT(melt_.deepest_snow, 0.1) << r.option;
        EXPECT_NEAR(melt_.snow_left, 0.0, 1e-9) << r.option;
        EXPECT_TRUE(melt_.saturated) << r.option;
        EXPECT_EQ(melt_.balances, 2) << r.option;
        EXPECT_LT(melt_.worst_richards, 1e-9) << r.option << sum;
        EXPECT_LT(std::fabs(melt_.overall), 1e-9) << r.option << sum;
        EXPECT_LT(std::fabs(melt_.column_error), 1e-9) << r.option;
    }
}
