// Start-up readers of overland flow: surface parameters (retention, roughness and its
// exponent, snow roughness, flow blockage), the initial overland state and the wetland table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/run_state_fixture.h"
#include "overland/initial_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/surface.h"
#include "overland/wetlands.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"

namespace {

// A table row: the ID in characters 1-6, a description up to character 86, then the values.
std::string row(const std::string& id, const std::string& values) {
    // Builds a fixed-column table row: the ID is padded to six characters, "class" fills the
    // description from character 7, spaces pad it to 86 characters, and the values start at
    // character 87, so row("1", "2") is "1", five spaces, "class", 75 spaces, then "2\n".
    std::string s = id;
    s.resize(6, ' ');
    s += "class";
    s.resize(86, ' ');
    return s + values + "\n";
}

// Header of an ASCII grid 30 wide and 20 high, so a 2 x 3 grid has cells of 10 m, the same as
// gridsize in SetUp; the body lists the north row first.
std::string map_text(int rows, int cols, const std::string& body) {
    return "north: 20\nsouth: 0\neast: 30\nwest: 0\nrows: " + std::to_string(rows) +
           "\ncols: " + std::to_string(cols) + "\n" + body;
}

// Grid of 2 x 3 cells, all in the watershed except the north-east one: cells 1 2 / 3 4 5.
class OverlandStartup : public RunStateTest {
  protected:
    // Tests call SetUp again for each case to start from a fresh state, so everything allocated
    // here must be set anew on each call.
    void SetUp() override {
        RunStateTest::SetUp();
        var->rows = 2;
        var->cols = 3;
        var->gridsize = 10.0;
        // The mask is indexed one-based, [1..2][1..3], so each dimension gets one extra entry.
        var->mask.alloc(3, 4, "mask");
        // Nonzero entries number the watershed cells in row-major order; the 0 marks the grid
        // position outside it.
        const int layout[2][3] = {{1, 2, 0}, {3, 4, 5}};
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 3; ++c)
                var->mask[r][c] = layout[r - 1][c - 1];
        // Per-cell arrays are allocated for these five cells and indexed 1..5; the readers place
        // map values in this cell order.
        var->num_cells = 5;
        var->elev.alloc(5, "array");
        var->snow->snowdepth.alloc(5, "array");
        var->snow->snowdepth_m.alloc(5, "array");
        var->ov->retent_dep.alloc(5, "array");
        var->ov->dist_rough.alloc(5, "array");
        var->ov->roughness_exp.alloc(5, "array");
        var->ov->ov_mann_exp.alloc(5, "array");
        var->ov->h.alloc(5, "array");
        var->ov->h_old.alloc(5, "array");
        var->ov->hold_ov.alloc(5, "array");
        // Error and report lines go to this summary file as well as to the screen, which lets
        // summary() check both outputs.
        ASSERT_TRUE(var->input->summary_fp.open(path("summary.txt"), "w"));
        errptr.out = &var->input->summary_fp;
    }
    // What went to the summary file so far.
    std::string summary() {
        // Flushes first so the file read back holds everything written so far.
        std::fflush(var->input->summary_fp);
        return korve_test::read_file(path("summary.txt"));
    }
    // A mapping table with one index map (all cells) named "Land use".
    void mapping_table(const std::string& tables, const std::string& index_body) {
        // The index map covers all six grid positions, including the one outside the watershed.
        write("land.asc", map_text(2, 3, index_body));
        // Tables appended after this header name the index map by "Land use", the name given in
        // the INDEX_MAP line.
        const std::string f = write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP \"" +
                                                     path("land.asc") + "\" Land use\n" + tables);
        var->options->mapping_table = 1;
        // snprintf truncates to the buffer size and always ends with a terminating null.
        std::snprintf(var->input->mapping_table_file, sizeof var->input->mapping_table_file, "%s",
                      f.c_str());
    }
    // Skips element 0 of a one-based array and returns the values of cells 1 to 5.
    std::vector<double> cells(const double* a) const { return std::vector<double>(a + 1, a + 6); }
};

// The tolerance is 1e-15 plus 1e-12 of the expected value, so expected zeros must match to within
// 1e-15; a failure names the one-based cell.
void expect_cells(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-15 + 1e-12 * std::fabs(want[i])) << "cell " << i + 1;
}

} // namespace

// Each case runs against its own SetUp and TearDown; the SetUp after the loop leaves a state for
// the TearDown that gtest runs at the end.
TEST_F(OverlandStartup, RetentionDepths) {
    struct ret_case {
        const char* name;
        std::function<void()> setup;
        std::vector<double> depths; // m
        std::string screen;
    };
    const std::vector<ret_case> cases = {
        {"uniform RETENTION in mm",
         [this] {
             // Retention is given in mm, so 5 becomes 0.005 m in every cell.
             var->overland_opts->retention_given = 1;
             var->ov->sw.retention = 5.0;
         },
         {0.005, 0.005, 0.005, 0.005, 0.005},
         ""},
        {"RETEN_DEPTH map in mm",
         [this] {
             var->overland_opts->reten_depth = 1;
             var->overland_opts->retention_given = 1; // also set by the card; the map wins
             // The 99 sits at the position outside the watershed and is not read into any cell, so
             // cells 1 to 5 get 1..5 mm.
             write("ret.asc", map_text(2, 3, "1 2 99\n3 4 5\n"));
             var->overland_opts->reten_depth_file = path("ret.asc");
             ASSERT_TRUE(var->ov->reten_depth_fp.open(var->overland_opts->reten_depth_file, "r"));
         },
         {0.001, 0.002, 0.003, 0.004, 0.005},
         "reading retention storage map from file: %F\n"},
        {"RETEN_DEPTH from the mapping table",
         [this] {
             var->overland_opts->reten_depth = 1;
             var->input->mtable_flags.retention = 1;
             // Index map 1 2 _ / 2 2 1 gives cells 1..5 the IDs 1, 2, 2, 2, 1, hence 2, 6, 6, 6, 2
             // mm.
             mapping_table("RETENTION Land use\nNUM_IDS 2\nID DESC DEPTH\n" + row("1", "2") +
                               row("2", "6"),
                           "1 2 1\n2 2 1\n");
         },
         {0.002, 0.006, 0.006, 0.006, 0.002},
         "reading retention storage table and map from master table file\n"},
        {"RETEN_DEPTH without a map or a table",
         [this] { var->overland_opts->reten_depth = 1; },
         {0, 0, 0, 0, 0},
         "reading retention storage table and map from master table file\n"},
        {"nothing", [] {}, {0, 0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        // Captures the screen output until captured() returns it.
        capture();
        Read_Retention_Depth(var.get());
        const std::string out = captured();
        EXPECT_EQ(errptr.stop, 0);
        expect_cells(cells(var->ov->retent_dep), c.depths);
        std::string screen = c.screen;
        // The temporary path is not known when the cases are built, so "%F" stands for it until
        // here.
        if (const auto p = screen.find("%F"); p != std::string::npos)
            screen.replace(p, 2, path("ret.asc"));
        // Only a prefix is compared, so lines printed after the expected ones do not affect the
        // case.
        EXPECT_EQ(out.substr(0, screen.size()), screen);
        EXPECT_EQ(summary().substr(0, screen.size()), screen);
        TearDown();
    }
    SetUp();
}

// Covers uniform, map and mapping-table roughness; cases with stops set expect the reader to
// report an error and set errptr.stop.
TEST_F(OverlandStartup, RoughnessAndItsExponent) {
    struct rough_case {
        const char* name;
        std::function<void()> setup;
        std::vector<double> n, exponent;
        std::string screen; // lines printed, before any per-ID counts of the table reader
        bool stops;
    };
    // Two tables behind the same index map: N per land use and the exponent A, 2.5 for ID 1 and 0
    // for ID 2.
    const std::string table = "ROUGHNESS Land use\nNUM_IDS 2\nID DESC N\n" + row("1", "0.03") +
                              row("2", "0.1") + "ROUGH_EXP Land use\nNUM_IDS 2\nID DESC A\n" +
                              row("1", "2.5") + row("2", "0");
    const std::vector<rough_case> cases = {
        {"uniform",
         [this] { var->overland_opts->manning_n = 0.035; },
         {0.035, 0.035, 0.035, 0.035, 0.035},
         {0, 0, 0, 0, 0},
         "",
         false},
        {"invalid uniform",
         [this] { var->overland_opts->manning_n = 0.000001; },
         {},
         {},
         "\nInvalid spatially uniform overland flow Manning n value=0.000001\n"
         "Check your overland roughness inputs \n"
         "If you specified a overland roughness mapping table, you either didn't assign an "
         "index map or your index map has invalid zero values\n"
         "KORVE exiting.\n",
         true},
        {"map",
         [this] {
             var->ov->sw.roughness = 1;
             // The 0 lies outside the watershed; this case expects stop to stay 0, so only
             // watershed cells are checked for zero.
             write("n.asc", map_text(2, 3, "0.1 0.2 0\n0.3 0.4 0.5\n"));
             var->overland_opts->roughness_file = path("n.asc");
             ASSERT_TRUE(var->ov->roughness_fp.open(var->overland_opts->roughness_file, "r"));
         },
         {0.1, 0.2, 0.3, 0.4, 0.5},
         {0, 0, 0, 0, 0},
         "reading roughness map from file: %F\n",
         false},
        {"map with a zero cell",
         [this] {
             var->ov->sw.roughness = 1;
             // Here the 0 is at position (2,2), cell 4, which is a watershed cell, so the expected
             // output warns of one zero cell and then stops the run.
             write("n.asc", map_text(2, 3, "0.1 0.2 0.7\n0.3 0 0.5\n"));
             var->overland_opts->roughness_file = path("n.asc");
             ASSERT_TRUE(var->ov->roughness_fp.open(var->overland_opts->roughness_file, "r"));
         },
         {},
         {},
         "reading roughness map from file: %F\n"
         "Warning: Map contains 1 cells with zero values. Map: %F\n"
         "Overland Manning n=0 at grid cell 4.  Program terminating.\n"
         "Check your overland roughness inputs, mapping table and index map \n",
         true},
        {"mapping table with exponents",
         [&] {
             var->ov->sw.roughness = 1;
             var->input->mtable_flags.roughness = 1;
             var->input->mtable_flags.rough_exp = 1;
             // Index map 1 2 _ / 2 1 1 gives cells 1..5 the IDs 1, 2, 2, 1, 1.
             mapping_table(table, "1 2 1\n2 1 1\n");
         },
         {0.03, 0.1, 0.1, 0.03, 0.03},
         {2.5, 0, 0, 2.5, 2.5},
         "reading roughness table and map from master table file\n",
         false},
        {"mapping table without exponents",
         [&] {
             var->ov->sw.roughness = 1;
             var->input->mtable_flags.roughness = 1;
             // The ROUGH_EXP table is in the file, but without its flag the expected exponents
             // stay 0.
             mapping_table(table, "1 2 1\n2 1 1\n");
         },
         {0.03, 0.1, 0.1, 0.03, 0.03},
         {0, 0, 0, 0, 0},
         "reading roughness table and map from master table file\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A depth of 0.1 m is set before reading, so the effective roughness can be checked, e.g.
        // 0.03 * exp(-2.5 * 0.1) is about 0.02336 for an ID 1 cell.
        for (int i = 1; i <= 5; ++i)
            var->ov->h[i] = 0.1;
        c.setup();
        capture();
        Read_Overland_Roughness(var.get());
        std::string out = captured();
        std::string screen = c.screen;
        // The zero-cell case names the map twice, so every "%F" is replaced.
        for (auto p = screen.find("%F"); p != std::string::npos; p = screen.find("%F"))
            screen.replace(p, 2, path("n.asc"));
        EXPECT_EQ(out.substr(0, screen.size()), screen);
        EXPECT_EQ(errptr.stop, c.stops ? 1 : 0);
        // The arrays of a stopped case are not checked.
        if (c.stops) {
            TearDown();
            continue;
        }
        expect_cells(cells(var->ov->dist_rough), c.n);
        expect_cells(cells(var->ov->roughness_exp), c.exponent);
        // The effective roughness is ready at the current depths.
        for (int i = 1; i <= 5; ++i)
            EXPECT_DOUBLE_EQ(var->ov->ov_mann_exp[i],
                             c.n[i - 1] * std::exp(-c.exponent[i - 1] * 0.1));
        TearDown();
    }
    SetUp();
}

// Entries 1..3 are filled and entry 0 is left alone; the value returned is the one for index 3,
// 0.1 * exp(-10 * 0.02).
TEST_F(OverlandStartup, DepthDependentRoughness) {
    const std::vector<double> n = {0, 0.03, 0.05, 0.1}, a = {0, 0, 2.0, 10.0},
                              h = {0, 0.5, 0.1, 0.02};
    // Entries start at -1 so an entry the function does not write can be detected.
    std::vector<double> out(4, -1.0);
    EXPECT_DOUBLE_EQ(compute_overland_roughness(7, 3, n.data(), h.data(), a.data(), out.data()),
                     0.1 * std::exp(-0.2));
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(out[1], 0.03); // no exponent: n itself
    // With exponent 2 and depth 0.1 the factor is exp(-0.2).
    EXPECT_DOUBLE_EQ(out[2], 0.05 * std::exp(-0.2));
}

TEST_F(OverlandStartup, SnowRoughnessCopyOrDarcy) {
    var->overland_opts->snow_roughness = 0.25;
    var->ov->sw.snow_roughness = 1;
    for (int i = 1; i <= 5; ++i)
        var->ov->dist_rough[i] = 0.01 * i;
    // With snow roughness on, the snow Manning n comes from the options and dist_rough is copied
    // so it can be restored later.
    Copy_Overland_Roughness_Values(var.get());
    EXPECT_EQ(var->ov->snow_manning_n, 0.25);
    EXPECT_EQ(var->ov->snow_roughness, 1);
    ASSERT_NE(var->ov->dist_rough_copy, nullptr);
    expect_cells(cells(var->ov->dist_rough_copy), {0.01, 0.02, 0.03, 0.04, 0.05});

    // Second part: if Darcy flow under snow is also given, Manning flow under snow is switched
    // off, no copy is made, and the two lines go to both the screen and the summary.
    SetUp();
    var->ov->sw.snow_roughness = 1;
    var->overland_opts->snow_darcy_given = 1;
    capture();
    Copy_Overland_Roughness_Values(var.get());
    const std::string lines =
        "Both manning and darcy flow are turned on for when snow is present \n"
        "Turning off manning flow for when snow is present.  Darcy still "
        "turned on. \n";
    EXPECT_EQ(captured(), lines);
    EXPECT_EQ(summary(), lines);
    EXPECT_EQ(var->ov->snow_roughness, 0);
    EXPECT_EQ(var->ov->dist_rough_copy, nullptr);
}

TEST_F(OverlandStartup, FlowBlockageFractions) {
    var->overland_opts->ovr_flow_block = 1;
    var->input->mtable_flags.ovr_flow_block = 1;
    // Columns after AREA give four fractions, per the header TOP RIGHT BOTTOM LEFT; ID 1 is
    // 0.2..0.5, ID 2 is 0.7..1.0.
    mapping_table("OVR_FLOW_BLOCK Land use\nNUM_IDS 2\nID DESC AREA TOP RIGHT BOTTOM LEFT\n" +
                      row("1", "0.1 0.2 0.3 0.4 0.5") + row("2", "0.6 0.7 0.8 0.9 1.0"),
                  "1 2 1\n1 1 2\n");
    capture();
    Read_Ovr_Flow_Block(var.get());
    const std::string out = captured();
    // 63 is the length of the expected line including its newline.
    EXPECT_EQ(out.substr(0, 63),
              "reading overland blockage table and map from master table file\n");
    ASSERT_EQ(errptr.stop, 0);
    expect_cells(cells(var->ov->ovr_flow_block_area_frac), {0.1, 0.6, 0.1, 0.1, 0.6});
    for (int k = 1; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(var->ov->ovr_flow_block_frac[1][k], 0.1 + 0.1 * k);
        EXPECT_DOUBLE_EQ(var->ov->ovr_flow_block_frac[5][k], 0.6 + 0.1 * k);
    }
    // Without the table nothing is read.
    SetUp();
    // The option alone, without the mapping-table flag, allocates nothing.
    var->overland_opts->ovr_flow_block = 1;
    Read_Ovr_Flow_Block(var.get());
    EXPECT_EQ(var->ov->ovr_flow_block_area_frac, nullptr);
}

TEST_F(OverlandStartup, InitialSnowAndDepths) {
    // A uniform snow water equivalent of 0.2 m is 2 m of snow, in a long-term run.
    var->long_term = 1;
    // A SWE of 0.2 ends up in snowdepth in every cell and ten times that in snowdepth_m.
    var->snow_opts->init_swe_depth = 3;
    var->snow_opts->init_swe_depth_value = 0.2;
    // Any earlier count of routing calls is reset to 0 by the start-up read.
    var->ov->ov_route_calls = 12;
    ReadOVHotstart(var.get());
    EXPECT_EQ(var->ov->ov_route_calls, 0);
    expect_cells(cells(var->snow->snowdepth), {0.2, 0.2, 0.2, 0.2, 0.2});
    expect_cells(cells(var->snow->snowdepth_m), {2, 2, 2, 2, 2});
    EXPECT_EQ(var->snow->snow_present, 1);

    // An event run has no snow: the card is ignored with one line, the map not read.
    SetUp();
    var->snow_opts->init_swe_depth = 1;
    // The file does not exist; no error is expected, which shows the map is never opened in an
    // event run.
    var->snow_opts->init_swe_depth_file = path("missing.asc");
    capture();
    ReadOVHotstart(var.get());
    const std::string ignored =
        "INIT_SWE_DEPTH is ignored: the snow cards count in long-term runs only\n";
    EXPECT_EQ(captured(), ignored);
    EXPECT_EQ(summary(), ignored);
    EXPECT_EQ(errptr.stop, 0);
    expect_cells(cells(var->snow->snowdepth), {0, 0, 0, 0, 0});
    EXPECT_EQ(var->snow->snow_present, 0);

    // A hot-start map, then a level that raises only the cells whose ground lies below it.
    SetUp();
    var->long_term = 1;
    // Ground levels are 101 to 105 m for cells 1 to 5.
    for (int i = 1; i <= 5; ++i)
        var->elev[i] = 100.0 + i;
    write("hot.asc", map_text(2, 3, "0.1 0.2 9\n0.3 0.4 0.5\n"));
    var->overland_opts->ov_init_depth_file = path("hot.asc");
    ASSERT_TRUE(var->ov->ov_init_depth_fp.open(var->overland_opts->ov_init_depth_file, "r"));
    var->overland_opts->ov_init_depth = 1;
    var->overland_opts->init_elev_head = 1;
    // Cells 1 and 2 lie below 102.5 m and get 1.5 and 0.5 m instead of 0.1 and 0.2; cells 3 to 5
    // keep their map depths, and the 9 outside the watershed is not used.
    var->overland_opts->init_elev_head_value = 102.5;
    capture();
    ReadOVHotstart(var.get());
    const std::string line = "reading overland hotstart map from file: " + path("hot.asc") + "\n";
    EXPECT_EQ(captured(), line);
    EXPECT_EQ(summary(), line);
    expect_cells(cells(var->ov->h), {1.5, 0.5, 0.3, 0.4, 0.5});
    expect_cells(cells(var->ov->h_old), cells(var->ov->h));
    expect_cells(cells(var->ov->hold_ov), cells(var->ov->h));
    EXPECT_EQ(var->soil->wet_period, 1);
    EXPECT_EQ(var->snow->snow_present, 0);
}

// Cells are 10 m x 10 m, so depths of 0.01..0.05 m hold 1..5 m3, 15 in all.
TEST_F(OverlandStartup, InitialSurfaceVolume) {
    for (int i = 1; i <= 5; ++i)
        var->ov->h[i] = 0.01 * i; // 1, 2, 3, 4, 5 m3 on cells of 100 m2
    var->chan->lake_mask.alloc(5, "lake_mask");
    var->ov->oland_lake_mask.alloc(5, "oland_lake_mask");
    var->chan->lake_mask[2] = 1;
    var->ov->oland_lake_mask[4] = 1;
    compute_OV_VOLSTART(var.get());
    EXPECT_DOUBLE_EQ(var->ov->run_init_surface_vol, 15.0);
    // With lakes present, the channel-lake cell 2 (2 m3) is left out: 13.
    var->chan->lakes_present = 1;
    compute_OV_VOLSTART(var.get());
    EXPECT_DOUBLE_EQ(var->ov->run_init_surface_vol, 13.0);
    // With overland lakes the channel-lake cells count and the overland-lake cells do not.
    var->overland_opts->overland_lake_map = 1;
    compute_OV_VOLSTART(var.get());
    EXPECT_DOUBLE_EQ(var->ov->run_init_surface_vol, 11.0);
}

namespace {

const std::string kWetlandHead = "WETLAND_PROPERTIES Land use\n";

// A wetland row of seven values: depths in mm, conductivities in m per day.
std::string wet_row(int id, double scale) {
    char values[200];
    std::snprintf(values, sizeof values, "%g %g %g %g %g %g %g", 10 * scale, 12 * scale,
                  86.4 * scale, 50 * scale, 8.64 * scale, 0.1 * scale, 20 * scale);
    return row(std::to_string(id), values);
}

} // namespace

// Cells get wetland numbers 1, 2, 3 in the order their index values first appear (5, 2, 9), not in
// table order; a value of 0 gives number 0.
TEST_F(OverlandStartup, WetlandsNumberedInOrderOfAppearance) {
    var->ov->sw.wetlands = 1;
    // Index values 5, 2 and 9 appear in that order; 0 is outside any wetland. The grid
    // position outside the watershed holds 5 as well.
    mapping_table(kWetlandHead + "NUM_IDS 3\nID DESC VALUES\n" + wet_row(2, 2) + wet_row(5, 1) +
                      wet_row(9, 3),
                  "5 2 5\n0 9 2\n");
    capture();
    Read_Wetlands(var.get());
    const std::string out = captured();
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(out, "Simulating wetlands\n");
    EXPECT_EQ(summary(), "Simulating wetlands\n");
    EXPECT_EQ(var->ov->num_wetland_ids, 3);
    EXPECT_EQ(std::vector<int>(var->ov->wetland_mask + 1, var->ov->wetland_mask + 6),
              (std::vector<int>{1, 2, 0, 3, 2}));
    const wland& w = var->ov->wetland_props[1]; // ID 5, the first to appear
    EXPECT_DOUBLE_EQ(w.init_depth, 0.010);
    EXPECT_DOUBLE_EQ(w.flow_layer_depth, 0.012);
    EXPECT_DOUBLE_EQ(w.flow_layer_k, 0.001);
    EXPECT_DOUBLE_EQ(w.transition_depth, 0.05);
    EXPECT_DOUBLE_EQ(w.transition_k, 0.0001);
    EXPECT_DOUBLE_EQ(w.manning_n, 0.1);
    EXPECT_DOUBLE_EQ(w.elev_drop, 0.02);
    // ID 2 is written with scale 2 and ID 9 with scale 3, so their values are twice and three
    // times those of ID 5.
    EXPECT_DOUBLE_EQ(var->ov->wetland_props[2].flow_layer_depth, 0.024); // ID 2
    EXPECT_DOUBLE_EQ(var->ov->wetland_props[3].flow_layer_depth, 0.036); // ID 9
    EXPECT_DOUBLE_EQ(var->ov->wetland_props[3].manning_n, 0.3);
}

// Each case expects stop set and the exact full output, not just a prefix.
TEST_F(OverlandStartup, WetlandTableErrors) {
    struct wet_case {
        const char* name;
        std::string tables, index;
        std::string screen; // what the reader and the error report print
    };
    // Three rows, IDs 2, 5 and 9, all with scale 1.
    const std::string three =
        "NUM_IDS 3\nID DESC VALUES\n" + wet_row(2, 1) + wet_row(5, 1) + wet_row(9, 1);
    const std::vector<wet_case> cases = {
        {"more table IDs than map values",
         kWetlandHead + "NUM_IDS 4\nID DESC VALUES\n" + wet_row(2, 1) + wet_row(5, 1) +
             wet_row(9, 1) + wet_row(11, 1),
         "5 2 5\n0 9 2\n",
         "\nThere is a problem with the wetlands index map.  It contains\n3 ID's, while the "
         "mapping table file contains 4 ID's.\nThe index map and mapping table file must have the "
         "same number\nof ID's. \n"},
        {"an ID above 300",
         kWetlandHead + "NUM_IDS 3\nID DESC VALUES\n" + wet_row(2, 1) + wet_row(5, 1) +
             wet_row(301, 1),
         "5 2 5\n0 301 2\n",
         "\nThe number of wetland ids specified in the master table file \nis over 300!  This is "
         "highly unusual.  I'm bombing... in a   \ndazed and confused state.  So many "
         "wetlands!\n"},
        {"a table ID the map does not hold", kWetlandHead + three, "5 2 5\n0 7 2\n",
         "Wetland ID 9 of the WETLAND_PROPERTIES table does not occur in the wetland index map "
         "%F.  Program stopped.\n\n"},
        {"a map value without a row",
         kWetlandHead + "NUM_IDS 3\nID DESC VALUES\n" + wet_row(2, 1) + wet_row(5, 1) +
             wet_row(5, 1),
         "5 2 5\n0 9 2\n",
         "The wetland index map %F holds the ID 9, which has no row in the WETLAND_PROPERTIES "
         "table.  Program stopped.\n\n"},
        {"no wetland table", "ROUGHNESS Land use\nNUM_IDS 1\nID DESC N\n" + row("1", "0.1"),
         "1 1 1\n1 1 1\n",
         "\nProblem reading mapping table file -- no entries found in table WETLAND_PROPERTIES "
         "(NUM_IDS is 0)\n"},
    };
    // The map's distinct values are counted without 0: 5, 2, 9 is three IDs against the four rows
    // of the first case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        var->ov->sw.wetlands = 1;
        mapping_table(c.tables, c.index);
        capture();
        Read_Wetlands(var.get());
        const std::string out = captured();
        std::string screen = c.screen;
        // The error messages name the index map, so "%F" becomes its path.
        if (const auto p = screen.find("%F"); p != std::string::npos)
            screen.replace(p, 2, path("land.asc"));
        EXPECT_EQ(out, screen);
        EXPECT_EQ(errptr.stop, 1);
        TearDown();
    }
    SetUp();
}

TEST_F(OverlandStartup, WetlandFilesThatDoNotOpen) {
    var->ov->sw.wetlands = 1;
    // The path is cut to at most 63 characters by the size passed here.
    std::snprintf(var->input->mapping_table_file, 64, "%s", path("missing.cmt").c_str());
    capture();
    Read_Wetlands(var.get());
    EXPECT_EQ(captured(), "\nUnable to open Mapping Table file: " + path("missing.cmt") + "\n");
    EXPECT_EQ(errptr.stop, 1);

    SetUp();
    var->ov->sw.wetlands = 1;
    mapping_table(kWetlandHead + "NUM_IDS 1\nID DESC VALUES\n" + wet_row(1, 1), "1 1 1\n1 1 1\n");
    // The table file still names the index map after it is deleted, so the error is about the
    // index file, not the table.
    std::remove(path("land.asc").c_str());
    capture();
    Read_Wetlands(var.get());
    EXPECT_EQ(captured(), "\nUnable to open index file " + path("land.asc") + "\n");
    EXPECT_EQ(errptr.stop, 1);

    // Wetlands off: nothing is read.
    SetUp();
    // With wetlands off, no file is opened and no mask is allocated.
    Read_Wetlands(var.get());
    EXPECT_EQ(var->ov->wetland_mask, nullptr);
}
