// The permafrost model through the per-run driver: the V-catchment with Richards soils over an
// aquifer, every cell a permafrost column frozen at the top, run with one and with eight
// threads and twice in one process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "channel/vee_project.h"
#include "snow/permafrost_links.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

namespace {

// A map over the catchment of the values value(row, column).
template <class F> std::string map_of(const vee::shape& s, F value) {
    std::ostringstream o;
    o.precision(12);
    o << "north: " << s.rows * s.cell << "\nsouth: 0\neast: " << vee::cols(s) * s.cell
      << "\nwest: 0\nrows: " << s.rows << "\ncols: " << vee::cols(s) << "\n";
    for (int i = 1; i <= s.rows; ++i)
        for (int j = 1; j <= vee::cols(s); ++j)
            o << value(i, j) << (j == vee::cols(s) ? "\n" : " ");
    return o.str();
}

// What a run left: the temperatures, conductivities and thicknesses of every cell.
struct frozen_figures {
    std::vector<double> tem, K, extent;
    int steps = 0;
    // Frozen Richards nodes seen after groundwater passes, and those whose conductivity was
    // not the frozen value of the conductivity the refresh gave.
    int frozen_after_gw = 0, thawed_after_gw = 0;
};
frozen_figures last_;

// The groundwater step refreshes the Richards columns to its new heads; the frozen nodes of
// the permafrost cells keep their frost-lowered conductivity.
void check_frozen_after_groundwater(main_var_struct* var) {
    const soil_state& so = *var->soil;
    for (int i = 1; i <= var->num_cells; ++i)
        for (int k = 1; k <= so.numcells[i]; ++k) {
            const double f = so.fr_lq_wat[i][k];
            if (f >= 1.0) continue;
            ++last_.frozen_after_gw;
            const double K = var->soil->KHEAD[i][k], K0 = var->soil->K_init[i][k];
            if (K != gipl_frozen_k(K0, f)) ++last_.thawed_after_gw;
        }
}

void take(main_var_struct* var, const char* step) {
    if (std::string(step) == "mainloop_groundwater") check_frozen_after_groundwater(var);
    if (std::string(step) != "mainloop_GIPL") return;
    last_.steps = var->snow->gipl_step_count;
    last_.tem.clear();
    last_.K.clear();
    last_.extent.clear();
    for (int i = 1; i <= var->num_cells; ++i) {
        for (int j = 1; j <= 4; ++j)
            last_.tem.push_back(var->snow->perma_tem[i][j]);
        last_.K.push_back(var->soil->KHEAD[i][1]);
        last_.extent.push_back(var->snow->extent_GIPLgw[i]);
    }
}

// What the run wrote besides: its screen and its permafrost temperature series.
struct run_output {
    std::string screen, gipl;
};

// The run on `threads` threads; with `hole` the permafrost mask leaves out watershed cell 45
// (row 9, column 5), the cell the temperature series shows.
frozen_figures run(int threads, const korve_test::TempDir& nodes, bool hole = false,
                   run_output* written = nullptr) {
    vee::shape s;
    s.rows = 10;
    s.half = 2;
    s.dt = 10;
    s.tot_min = 30;
    s.rain_min = 20;
    s.rain_mm_h = 20.0;
    s.cards = {"INF_RICHARDS",           "RICHARDS_C_OPTION brooks",
               "SOIL_TYPE_MAP soil.map", "SOIL_LAYER_INPUT_FILE rich.txt",
               "AQUIFER_DELTA_Z 0.5",    "WATER_TABLE wt.map",
               "GW_SIMULATION",          "AQUIFER_BOTTOM bot.map",
               "GW_BOUNDFILE bound.map", "GW_TIMESTEP 600",
               "GW_UNIF_HYCOND 36",      "GW_UNIF_POROSITY 0.45",
               "GW_LSOR_CON 1e-9",       "PERMAFROST_GIPL perma.msk",
               "GIPL_TIMESTEP 600",      "MAPPING_TABLE perma.cmt",
               "OUT_GIPL_TEMP gipl.out", "NUM_THREADS " + std::to_string(threads)};
    const std::string layers = "1.0 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4\n"
                               "0.5 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n"
                               "0.2 0.4 0.05 0.2 0.1 0.25 10 0.5 20 5\n";
    std::string row = "1 frozen silt";
    row.resize(90, ' ');
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP ptype.map Perma\n"
                              "PERMAFROST_LAYER_SOIL Perma\nNumType 1\nMaxLayers 1\nMaxInit 2\n"
                              "MaxNd 6\nInit " +
                              nodes.file("init.txt") + "\nDepth " + nodes.file("depth.txt") +
                              "\nOut " + nodes.file("out.txt") + "\nID ...\n" + row +
                              "1 2 6 1 30 0 0.3 0.05 0.1 -1 1 1.5 2.2 2.0e6\n";
    korve_test::write_file(nodes.file("init.txt"), "ID 1\n0 -4\n6 2\n");
    korve_test::write_file(nodes.file("depth.txt"), "ID 1\n0\n0.2\n0.5\n1\n3\n6\n");
    korve_test::write_file(nodes.file("out.txt"), "ID 1\n1\n");
    const auto one = [](int, int) { return 1.0; };
    const auto below = [&s](double d) {
        return map_of(s, [&s, d](int i, int j) { return vee::ground(s, i, j) - d; });
    };
    s.files = {{"soil.map", map_of(s, [](int, int) { return 7.0; })},
               {"rich.txt", "1\n0\n7\n" + layers},
               {"wt.map", below(2.0)},
               {"bot.map", below(20.0)},
               {"bound.map", map_of(s, [&s](int, int j) { return j == s.half + 1 ? 4.0 : 1.0; })},
               {"perma.msk",
                map_of(s, [hole](int i, int j) { return hole && i == 9 && j == 5 ? 0.0 : 1.0; })},
               {"ptype.map", map_of(s, one)},
               {"perma.cmt", table}};
    last_ = frozen_figures{};
    vee::run v(s, take);
    EXPECT_EQ(v.status, 0) << v.screen;
    if (written != nullptr) *written = {v.screen, v.file("gipl.out")};
    if (last_.steps == 0)
        ADD_FAILURE() << v.screen.substr(v.screen.size() > 3000 ? v.screen.size() - 3000 : 0);
    return last_;
}

const std::string kNoProfile =
    "Warning: the permafrost temperature output (OUT_GIPL_TEMP) shows watershed cell 45 with the "
    "nodes of permafrost soil type 1, which this run does not have; only the time and the air "
    "temperature are written.\n";

TEST(PermafrostRun, FrozenColumnsLowerConductivityAndThickness) {
    korve_test::TempDir nodes{"korve_perma_nodes"};
    run_output out;
    const frozen_figures one = run(1, nodes, false, &out);
    // Cell 45 is a permafrost column: its profile is written, without a warning.
    EXPECT_EQ(out.screen.find(kNoProfile), std::string::npos);
    EXPECT_NE(out.gipl.find("Depth(m) Soil Temp(C)"), std::string::npos) << out.gipl;
    ASSERT_GT(one.steps, 2);
    ASSERT_EQ(one.extent.size(), 50u);
    // The top is frozen: the surface nodes conduct less than the thawed soil, and the
    // aquifer's transmissive thickness is only its thawed part.
    EXPECT_LT(one.K[0], 0.5);
    EXPECT_GT(one.extent[0], 0.0);
    EXPECT_LT(one.extent[0], 18.0);
    EXPECT_GT(one.frozen_after_gw, 0);
    EXPECT_EQ(one.thawed_after_gw, 0);
    const frozen_figures eight = run(8, nodes);
    EXPECT_EQ(one.tem, eight.tem);
    EXPECT_EQ(one.K, eight.K);
    EXPECT_EQ(one.extent, eight.extent);
    const frozen_figures again = run(1, nodes);
    EXPECT_EQ(one.tem, again.tem);
}

// Watershed cell 45 outside the permafrost mask has no soil column: the temperature series
// writes the time and the air temperature only, and the run says so once, at its start.
TEST(PermafrostRun, TemperatureSeriesOfACellOutsideTheMaskHasNoProfile) {
    korve_test::TempDir nodes{"korve_perma_nodes"};
    run_output out;
    run(1, nodes, true, &out);
    const size_t at = out.screen.find(kNoProfile);
    EXPECT_NE(at, std::string::npos) << out.screen;
    EXPECT_EQ(out.screen.find(kNoProfile, at + 1), std::string::npos);
    std::istringstream lines(out.gipl);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Time             Air Temp(C) ");
    int rows = 0;
    for (; std::getline(lines, line); ++rows) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        EXPECT_EQ(fields.size(), 2u) << line;
    }
    EXPECT_GT(rows, 1);
}

} // namespace
