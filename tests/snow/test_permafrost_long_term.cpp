// The permafrost model in a long-term run through the per-run driver: a small plane of 7 x 7
// cells with Richards soils over an aquifer, most cells permafrost columns, driven by hourly
// weather over the last days of a cold March and the first days of a warm April. The columns
// stay frozen in March (the aquifer under them transmits through the thickness floor only)
// and thaw from the top in April, when the thawed saturated thickness becomes the
// transmissive thickness of their aquifer cells. The same run with one and eight threads
// leaves the same files byte for byte, and runs after runs in one process leave the heap as
// they found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "heap_in_use.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

constexpr int kRows = 7, kCols = 7;
constexpr double kCell = 30.0;

// Ground of row i (1 at the north): a plane sloping 1 % to the south.
double ground(int i) {
    return 100.0 + 0.01 * kCell * (kRows - i);
}

// A map over the grid of the values value(row, column).
template <class F> std::string grid(F value) {
    std::string text = "north: " + std::to_string(kRows * kCell) +
                       "\nsouth: 0\neast: " + std::to_string(kCols * kCell) +
                       "\nwest: 0\nrows: " + std::to_string(kRows) +
                       "\ncols: " + std::to_string(kCols) + "\n";
    char v[32];
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kCols; ++j) {
            std::snprintf(v, sizeof v, "%.10g", static_cast<double>(value(i, j)));
            text += v;
            text += j == kCols ? "\n" : " ";
        }
    return text;
}

// Hourly QTA weather from 29 March 2021 00:00 to 5 April 00:00: -10 deg C (14 F) in March,
// 20 deg C (68 F) in April.
std::string weather() {
    std::string text;
    for (int k = 0; k <= 7 * 24; ++k) {
        const int day = 29 + k / 24, hour = k % 24;
        const bool april = day > 31;
        const double sun = hour >= 7 && hour <= 17 ? 300.0 : 0.0;
        char line[128];
        std::snprintf(line, sizeof line, "2021 %d %d %d 29.92 60 4 6 %.1f %.1f %.1f\n",
                      april ? 4 : 3, april ? day - 31 : day, hour, april ? 68.0 : 14.0, sun / 2,
                      sun);
        text += line;
    }
    return text;
}

// A rain on the frozen ground in March and one on the thawing ground in April.
const std::string kRain = "EVENT \"march\"\nNRGAG 1\nNRPDS 3\nCOORD 100 100\n"
                          "GAGES 2021 3 30 10 0 0.0\nGAGES 2021 3 30 11 0 4.0\n"
                          "GAGES 2021 3 30 13 0 0.0\n"
                          "EVENT \"april\"\nNRGAG 1\nNRPDS 3\nCOORD 100 100\n"
                          "GAGES 2021 4 4 18 0 0.0\nGAGES 2021 4 4 19 0 4.0\n"
                          "GAGES 2021 4 4 21 0 0.0\n";

// Permafrost columns but in the eastern column and the east of the southern row. Cell 45 (row
// 7, column 3), the one the diagnostic files describe, is a permafrost cell: its thickness line
// changes at every pass of the groundwater solver.
bool permafrost(int i, int j) {
    return j < kCols && !(i == kRows && j > 3);
}

// The soil over the aquifer: Richards columns, or the three-layer Green-Ampt soil.
enum class soil { richards, three_layer };

// The project written into `dir` with `threads` threads; the names of its files.
std::vector<std::string> write_project(const korve_test::TempDir& dir, int threads, soil kind) {
    const std::string soil_cards =
        kind == soil::richards
            ? "INF_RICHARDS\nRICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\n"
              "SOIL_LAYER_INPUT_FILE rich.txt\nAQUIFER_DELTA_Z 0.5\n"
            : "INF_LAYERED_SOIL\nSOIL_TYPE_MAP soil.map\nSOIL_LAYER_INPUT_FILE layers.txt\n"
              "MULTI_LAYER_INFIL_GIPL perma.msk\n";
    const std::string prj = "KORVEPROJECT\nWATERSHED_MASK p.msk\nELEVATION p.ele\nROWS 7\n"
                            "COLS 7\nGRIDSIZE 30\nTOT_TIME 10080\nTIMESTEP 60\nHYD_FREQ 60\n"
                            "OUTROW 7\nOUTCOL 4\nOUTSLOPE 0.01\nSTART_DATE 2021 3 29\n"
                            "START_TIME 0 0\nMANNING_N 0.035\nSUMMARY p.sum\n"
                            "OUTLET_HYDRO p.otl\nLONG_TERM\nHMET_QTA weather.qta\n"
                            "PRECIP_FILE rain.gag\nLATITUDE 65\nLONGITUDE 147\nGMT -9\n"
                            "ET_CALC_DEARDORFF\nALBEDO alb.map\n" +
                            soil_cards +
                            "WATER_TABLE wt.map\nGW_SIMULATION\nAQUIFER_BOTTOM bot.map\n"
                            "GW_BOUNDFILE bound.map\nGW_TIMESTEP 3600\nGW_UNIF_HYCOND 36\n"
                            "GW_UNIF_POROSITY 0.3\nGW_LSOR_CON 1e-9\n"
                            "PERMAFROST_GIPL perma.msk\nGIPL_TIMESTEP 3600\n"
                            "MAPPING_TABLE perma.cmt\nOUT_GIPL_TEMP gipl.out\nNUM_THREADS " +
                            std::to_string(threads) + "\n";
    std::string row = "1 frozen silt";
    row.resize(90, ' ');
    // Node files are read relative to the working folder: their full names.
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP ptype.map Perma\n"
                              "PERMAFROST_LAYER_SOIL Perma\nNumType 1\nMaxLayers 1\nMaxInit 2\n"
                              "MaxNd 9\nInit " +
                              dir.file("init.txt") + "\nDepth " + dir.file("depth.txt") + "\nOut " +
                              dir.file("out.txt") + "\nID ...\n" + row +
                              "1 2 9 1 30 0 0.2 0.05 0.1 -1 1 1.5 2.2 2.0e6\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"p.prj", prj},
        {"p.msk", grid([](int, int) { return 1; })},
        {"p.ele", grid([](int i, int) { return ground(i); })},
        {"weather.qta", weather()},
        {"rain.gag", kRain},
        {"alb.map", grid([](int, int) { return 0.2; })},
        {"soil.map", grid([](int, int) { return 7; })},
        // Long-term Richards soils give albedo, vegetation height, transmission and canopy
        // resistance before their layers.
        {"rich.txt", "1\n0\n7\n0.2 1 0.5 100\n"
                     "0.2 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4\n"
                     "0.3 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n"
                     "0.5 0.4 0.05 0.2 0.1 0.25 10 0.5 20 5\n"},
        // Three layers of 10, 20 cm and below: Ks (cm/h), pore index, suction (cm), porosity,
        // field capacity, wilting point, residual and initial moisture, thickness (cm).
        // The soil starts wetter than field capacity: it drains from the start.
        {"layers.txt", "1\n3\n7\n3 0.3 5 0.4 0.3 0.1 0.05 0.35 10\n"
                       "2 0.3 10 0.4 0.3 0.1 0.05 0.35 20\n1 0.3 10 0.4 0.3 0.1 0.05 0.35\n"},
        {"wt.map", grid([](int i, int) { return ground(i) - 0.15; })},
        {"bot.map", grid([](int i, int) { return ground(i) - 10.0; })},
        {"bound.map", grid([](int, int) { return 1; })},
        {"perma.msk", grid([](int i, int j) { return permafrost(i, j) ? 1 : 0; })},
        {"ptype.map", grid([](int, int) { return 1; })},
        {"perma.cmt", table},
        {"init.txt", "ID 1\n0 -1\n3 -1\n"},
        {"depth.txt", "ID 1\n0\n0.1\n0.2\n0.3\n0.5\n0.8\n1.2\n2\n3\n"},
        {"out.txt", "ID 1\n0.2\n"},
    };
    std::vector<std::string> names;
    for (const auto& [name, text] : files) {
        korve_test::write_file(dir.file(name), text);
        names.push_back(name);
    }
    return names;
}

// The state of the permafrost cells after a groundwater step.
struct snapshot {
    int seen = 0;
    double extent_min = 1e9, extent_max = -1e9; // thawed saturated thickness, m
    double top_min = 1e9, top_max = -1e9;       // temperature at 0.1 m, deg C
    double liquid_min = 2.0; // liquid fraction of the top Richards node or soil layer
    double T_outside = 0.0;  // smallest transmissivity outside the permafrost, m2/s
    double T_inside = 0.0;   // largest transmissivity of a permafrost cell, m2/s
};

struct run_figures {
    snapshot march, april_2, april_end;
    int gw_steps = 0;
    // Times the thickness diagnostic file changed other than at an output time.
    int diag_writes_between_outputs = 0;
    std::string diag_seen;
    // Permafrost cells whose transmissivity was not conductivity x thawed thickness (floored).
    int not_thawed_thickness = 0;
    int gipl_steps = 0;
};
run_figures figures_;
std::string diag_path_; // the thickness diagnostic file of the run

void take(main_var_struct* var, const char* step) {
    const std::string name = step;
    if (name == "mainloop_hydrograph_output" || name == "mainloop_groundwater") {
        std::string now;
        if (std::filesystem::exists(diag_path_)) now = korve_test::read_file(diag_path_);
        if (name == "mainloop_groundwater" && now != figures_.diag_seen)
            ++figures_.diag_writes_between_outputs;
        figures_.diag_seen = now;
    }
    // Passes after the first on which the permafrost or the groundwater step acted (their
    // clocks start with the last step at the start time).
    if (var->step == 0) return;
    if (name == "mainloop_GIPL" && var->snow->gipl_clock.last == var->now) ++figures_.gipl_steps;
    if (name != "mainloop_groundwater" || var->subsurface->gw_clock.last != var->now) return;
    const soil_state& so = *var->soil;
    const subsurface_state& g = *var->subsurface;
    const double* extent = var->snow->extent_GIPLgw;
    snapshot s;
    s.seen = 1;
    s.T_outside = 1e9;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (var->snow->permaf_mask[i] <= 0) {
            s.T_outside = std::min(s.T_outside, g.TXX[i]);
            continue;
        }
        if (g.TXX[i] != g.gw_Kx_hycond[i] * std::max(extent[i], 0.001))
            ++figures_.not_thawed_thickness;
        s.T_inside = std::max(s.T_inside, g.TXX[i]);
        s.extent_min = std::min(s.extent_min, extent[i]);
        s.extent_max = std::max(s.extent_max, extent[i]);
        s.top_min = std::min(s.top_min, var->snow->perma_tem[i][2]);
        s.top_max = std::max(s.top_max, var->snow->perma_tem[i][2]);
        s.liquid_min = std::min(s.liquid_min, so.fr_lq_wat[i][1]);
    }
    ++figures_.gw_steps;
    // By the weather hour in force: the pass at 1 April 00:00 already runs on April's air while
    // its calendar still names the hour before.
    const forcing_state& w = *var->forcing;
    if (w.hmet_start_month == 3) figures_.march = s;
    if (w.hmet_start_month == 4 && w.hmet_start_day <= 2) figures_.april_2 = s;
    if (w.hmet_start_month == 4) figures_.april_end = s;
}

// Every file the run wrote into a folder, by name, the folder's own name in them replaced by
// "<folder>"; but the file of the run's wall-clock time.
std::map<std::string, std::string> outputs(const korve_test::TempDir& dir,
                                           const std::vector<std::string>& inputs) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name == "out_time.out" || std::find(inputs.begin(), inputs.end(), name) != inputs.end())
            continue;
        std::string text = korve_test::read_file(e.path().string());
        for (size_t at = text.find(dir.path()); at != std::string::npos;
             at = text.find(dir.path(), at))
            text.replace(at, dir.path().size(), "<folder>");
        all[name] = text;
    }
    return all;
}

struct result {
    int status = -1;
    std::string screen;
    run_figures figures;
    std::map<std::string, std::string> files;
    std::size_t heap = 0; // after the run, its screen text held
};

result run(int threads, soil kind = soil::richards) {
    korve_test::TempDir dir{"korve_perma_long"};
    const std::vector<std::string> inputs = write_project(dir, threads, kind);
    result r;
    figures_ = run_figures{};
    diag_path_ = dir.file("MOTR_GW_Transmissivity.txt");
    r.screen = whole_run::run_with_probe(dir, "p.prj", take, &r.status);
    r.heap = korve_test::heap_in_use();
    r.figures = figures_;
    r.files = outputs(dir, inputs);
    return r;
}

std::string tail(const std::string& s) {
    return s.substr(s.size() > 3000 ? s.size() - 3000 : 0);
}

// Through both soils: frozen in March, thawing in April, the permafrost cells' aquifer
// transmitting through its thawed saturated thickness, and the same files with eight threads.
TEST(PermafrostLongTerm, FrozenInMarchThawingInAprilWithTheThawedThicknessTransmitting) {
    for (const soil kind : {soil::richards, soil::three_layer}) {
        SCOPED_TRACE(kind == soil::richards ? "Richards" : "three-layer");
        const result one = run(1, kind);
        ASSERT_EQ(one.status, 0) << tail(one.screen);
        const run_figures& f = one.figures;
        ASSERT_TRUE(f.march.seen && f.april_2.seen && f.april_end.seen) << tail(one.screen);
        EXPECT_GE(f.gipl_steps, 7 * 24 - 3);
        EXPECT_LE(f.gipl_steps, 7 * 24 + 1);
        // Every groundwater pass took the thawed thickness for the permafrost cells.
        EXPECT_GE(f.gw_steps, 7 * 24 - 3);
        EXPECT_EQ(f.not_thawed_thickness, 0);

        // End of March: the columns are frozen, the top soil conducts less, the aquifer under
        // the permafrost has no thawed thickness and transmits through the floor only.
        EXPECT_LT(f.march.top_max, -2.0);
        EXPECT_GT(f.march.liquid_min, 0.0);
        EXPECT_LT(f.march.liquid_min, 1.0);
        EXPECT_EQ(f.march.extent_max, 0.0);
        EXPECT_LT(f.march.T_inside, f.march.T_outside / 100.0);

        // April: the top thaws and the thawed saturated thickness grows day by day, yet stays
        // below the whole saturated thickness under the permafrost cells.
        EXPECT_GT(f.april_end.top_min, 0.0);
        EXPECT_EQ(f.april_end.liquid_min, 1.0);
        EXPECT_GT(f.april_2.extent_max, 0.0);
        EXPECT_GE(f.april_end.extent_min, f.april_2.extent_min);
        EXPECT_GT(f.april_end.extent_min, 0.0);
        EXPECT_LT(f.april_end.extent_max, 3.0);
        EXPECT_LT(f.april_end.T_inside, f.april_end.T_outside);

        // The permafrost series, the evaporation, outlet and summary files are written, and
        // every file (the diagnostic files among them) is the same to the byte with eight
        // threads.
        for (const char* name : {"gipl.out", "evap_out", "p.otl", "p.sum"}) {
            ASSERT_EQ(one.files.count(name), 1u) << name;
            EXPECT_FALSE(one.files.at(name).empty()) << name;
        }
        // The thickness diagnostic file of cell 45 is written on the first groundwater pass
        // and then only at output times; at the end it holds the last pass's line.
        EXPECT_LE(f.diag_writes_between_outputs, 1);
        ASSERT_EQ(one.files.count("MOTR_GW_Transmissivity.txt"), 1u);
        double extent = -1.0, saturated = -1.0;
        EXPECT_EQ(std::sscanf(one.files.at("MOTR_GW_Transmissivity.txt").c_str(), "%lf %lf",
                              &extent, &saturated),
                  2);
        EXPECT_GT(extent, 0.0);
        EXPECT_GE(saturated, extent);
        const result eight = run(8, kind);
        ASSERT_EQ(eight.status, 0) << tail(eight.screen);
        ASSERT_EQ(one.files.size(), eight.files.size());
        for (const auto& [name, text] : one.files)
            EXPECT_TRUE(eight.files.count(name) == 1 && eight.files.at(name) == text) << name;
    }
}

// Runs after runs in one process (the three-layer soil, the cheaper of the two): each gives
// the first run's files, and the heap after the last is as it was after the second.
TEST(PermafrostLongTerm, RunsAfterRunsInOneProcessLeaveNothingBehind) {
    const result first = run(1, soil::three_layer);
    ASSERT_EQ(first.status, 0) << tail(first.screen);
    std::size_t settled = 0, after = 0;
    for (int k = 2; k <= 4; ++k) {
        const result r = run(k % 2 == 0 ? 8 : 1, soil::three_layer);
        ASSERT_EQ(r.status, 0) << tail(r.screen);
        EXPECT_EQ(r.files, first.files) << "run " << k;
        if (k == 2) settled = r.heap;
        after = r.heap;
    }
    EXPECT_LT(after, settled + 64 * 1024) << "heap grew from " << settled << " to " << after;
#if KORVE_TEST_SANITIZED
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory leaked";
#endif
}

} // namespace
