// Dikes and low spots: the low-spot file (its header rule, its SPOT lines, the premature end),
// the card test, the submergence table, the low-spot weirs between cells, boundary cells and
// lakes, and the start-up reader of the dike map.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bound_fixture.h"
#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/options.h"
#include "overland/dikes.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

using bound_test::add_boundaries;
using bound_test::add_channel_lake;
using bound_test::make_state;
using bound_test::printed;

namespace {

// Reads `text` as a low-spot file; returns what went to the error stream.
std::string read_spots(const std::string& text, int* count, ls** records) {
    // The temporary file is written under its own path, but the reader is given the bare name
    // "spots.txt", so messages name the file as the caller gave it.
    bound_test::files f;
    const std::string name = f.write("spots.txt", text);
    gFILE file;
    EXPECT_TRUE(file.open(name.c_str(), "r"));
    std::string err = printed([&] { read_lowspots(file, "spots.txt", count, records); }, true);
    file.close();
    return err;
}

} // namespace

// The first word must be a leading part of LOWSPOT, in any case.
TEST(OverlandLowSpots, HeaderRule) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"LOWSPOT", true},   {"lowspot extra words", true},
        {"LOW", true},       {"  LowSp", true},
        {"", true},          {"\t", true},
        {"LOWSPOTS", false}, {"HIGHSPOT", false},
        {"LOWX", false},     {"SPOT 1 1 2 0.5 100", false},
    };
    for (const auto& [first, ok] : cases) {
        SCOPED_TRACE("first line \"" + first + "\"");
        // Failing cases set errptr.stop to 1, so the error state is reset before each case and its
        // checks see only this case's outcome.
        bound_test::clear_errors();
        int n = -1;
        ls* rec = nullptr;
        // The same valid SPOT line follows every header, so only the first word decides the
        // outcome; an accepted header gives exactly one record.
        const std::string err = read_spots(first + "\nSPOT 1 1 2 0.5 100\n", &n, &rec);
        if (ok) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(errptr.stop, 0);
            EXPECT_EQ(n, 1);
        } else {
            // A rejected header writes two lines to the error stream and sets stop to 1; no record
            // array is allocated, so rec stays null.
            EXPECT_EQ(err, "The lowspot input file: spots.txt does not start with the LOWSPOT "
                           "card.\nThe file format is invalid.  Program terminated.\n");
            EXPECT_EQ(errptr.stop, 1);
            EXPECT_EQ(rec, nullptr);
        }
        // delete[] on a null pointer does nothing, so this is correct for both accepted and
        // rejected headers.
        delete[] rec;
    }
    bound_test::clear_errors();
}

TEST(OverlandLowSpots, NoSpotLinesIsAPrematureEnd) {
    // These are a header with no lines after it, a line whose word is SPOTS (not a SPOT card), and
    // an empty file; each ends with the premature-end message and a count of 0.
    for (const std::string text : {"LOWSPOT\n", "LOWSPOT\nSPOTS 1 1 2 0.5 100\n", ""}) {
        bound_test::clear_errors();
        int n = -1;
        ls* rec = nullptr;
        const std::string err = read_spots(text, &n, &rec);
        EXPECT_EQ(err, "Premature end-of-file in the lowspot input file.\nNo SPOT cards "
                       "encountered before end of file.\nProgram terminated.\n");
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(rec, nullptr);
    }
    bound_test::clear_errors();
}

// SPOT lines in any case fill the records in file order; missing values read as 0; other
// lines are passed over.
TEST(OverlandLowSpots, SpotLines) {
    bound_test::clear_errors();
    int n = 0;
    ls* rec = nullptr;
    // Only four lines are SPOT cards: "SPOT 2 3 4…", "spot 1 2 2…", "Spot 3 1 8" and the bare
    // "SPOT". The remark line and the SPOTS line are skipped.
    const std::string err = read_spots("LOWSPOT\n# a remark\nSPOT 2 3 4 0.5 101.25\n"
                                       "  spot\t1\t2\t2\t1.5\t99\nSPOTS 9 9 9 9 9\n"
                                       "Spot 3 1 8\nSPOT\n",
                                       &n, &rec);
    EXPECT_EQ(err, "");
    ASSERT_EQ(n, 4);
    struct Expect {
        int row, col, side;
        double width, elev;
    };
    // The third record gets 0 for its missing width and elevation, and the bare SPOT line gives
    // all zeros.
    const Expect e[] = {
        {2, 3, 4, 0.5, 101.25}, {1, 2, 2, 1.5, 99}, {3, 1, 8, 0, 0}, {0, 0, 0, 0, 0}};
    // Records are numbered from 1, so rec[1..n] hold the file's SPOT lines in order and rec[0] is
    // never checked.
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rec[k].row, e[k - 1].row);
        EXPECT_EQ(rec[k].col, e[k - 1].col);
        EXPECT_EQ(rec[k].side, e[k - 1].side);
        EXPECT_EQ(rec[k].width, e[k - 1].width);
        EXPECT_EQ(rec[k].elev, e[k - 1].elev);
        // The reader never sets flow from the file; every record starts with 0.
        EXPECT_EQ(rec[k].flow, 0.0);
    }
    delete[] rec;
}

TEST(OverlandLowSpots, CardTest) {
    struct Case {
        std::string line;
        int result;
        std::string rest;
    };
    // dqGetCard returns 0 only when the first word is SPOT in any case. It removes that first word
    // (or leading blanks) either way, leaving the rest with its leading space: "spots 1" gives 1
    // and " 1".
    const std::vector<Case> cases = {
        {"SPOT 1 2", 0, " 1 2"}, {"  sPoT", 0, ""},      {"spots 1", 1, " 1"}, {"", 1, ""},
        {"   ", 1, ""},          {"LOWSPOT x", 1, " x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.line + "\"");
        std::string s = c.line;
        EXPECT_EQ(dqGetCard(s), c.result);
        EXPECT_EQ(s, c.rest);
    }
}

// The factor against r = (H2/H1)^1.5: 1 below 0.76, linear through the table, 0 from 1 on.
TEST(OverlandLowSpots, SubmergenceTable) {
    const std::vector<std::pair<double, double>> cases = {
        {0.5, 1.0},      {0.7599, 1.0}, {0.76, 1.0},    {0.78, 0.9735}, {0.8, 0.947},
        {0.875, 0.8485}, {0.95, 0.75},  {0.975, 0.375}, {1.0, 0.0},     {1.2, 0.0},
    };
    for (auto [r, factor] : cases) {
        SCOPED_TRACE(r);
        const double h1 = 0.4;
        // h2 = h1·r^(2/3) makes (h2/h1)^1.5 equal r exactly. For example, r = 0.8 gives h2 ≈
        // 0.3448 with h1 = 0.4.
        const double h2 = h1 * std::pow(r, 2.0 / 3.0);
        EXPECT_NEAR(submerged_weir_lookup(h1, h2), factor, 1e-9);
    }
}

// One low spot on a 2 x 2 grid of 10 m cells on flat ground at 100 m (cells 1 2 / 3 4), crest
// at 100.1 m, width 0.5, a step of 10 s.
TEST(OverlandLowSpots, WeirFlowBetweenItsTwoSides) {
    struct Case {
        const char* name;
        int row, col, side;
        std::function<void(main_var_struct*)> setup;
        std::vector<std::pair<int, double>> depths; // expected; other cells keep theirs
        double flow;                                // expected `flow` of the low spot
        double lost, gained;
        bool flowing;
        double dt = 10.0; // s
    };
    // This equals 0.5 × 1.48 × 0.2^1.5 × 10, the same form as the expected flow of the crest-limit
    // case below. It applies to cell depth 0.3 on 100 m ground under a 100.1 m crest.
    const double q_free = 0.6618761213399378; // H1 = 0.2, free
    // Over the 10 s step this is 6.6188 m3. On a 100 m2 cell that is 0.066188 m of depth, so 0.3
    // becomes 0.233812 and 0 becomes 0.066188.
    const double v_free = q_free * 10.0;
    const std::vector<Case> cases = {
        {"a free low spot flows with C = 1",
         1,
         1,
         2,
         [](main_var_struct* var) { var->ov->h[1] = 0.3; },
         {{1, 0.23381238786600622}, {2, 0.06618761213399377}},
         q_free,
         0,
         0,
         true},
        {"the flow runs the other way when the other side is higher",
         1,
         1,
         2,
         [](main_var_struct* var) { var->ov->h[2] = 0.3; },
         {{2, 0.23381238786600622}, {1, 0.06618761213399377}},
         q_free,
         0,
         0,
         true},
        {"a submerged low spot is reduced by the table",
         1,
         1,
         2,
         [](main_var_struct* var) {
             var->ov->h[1] = 0.3;
             // Heads over the crest are 0.2 and 0.18, so r = 0.9^1.5 ≈ 0.854, and the table
             // reduces the free flow to about 0.580.
             var->ov->h[2] = 0.28;
         },
         {{1, 0.24199827261784834}, {2, 0.3380017273821517}},
         0.5800172738215165,
         0,
         0,
         true},
        {"levels within 0.001 m move nothing and keep the last flow",
         1,
         1,
         2,
         [](main_var_struct* var) {
             var->ov->h[1] = 0.3;
             // The water surfaces differ by 0.0005 m, under the 0.001 m limit, so the flow keeps
             // the 7.0 set in the record.
             var->ov->h[2] = 0.2995;
         },
         {},
         7.0,
         0,
         0,
         false},
        {"levels at or below the crest move nothing",
         1,
         1,
         2,
         [](main_var_struct* var) {
             // The surfaces are 100.1 and 100.05, neither above the 100.1 crest, so nothing moves.
             var->ov->h[1] = 0.1;
             var->ov->h[2] = 0.05;
         },
         {},
         7.0,
         0,
         0,
         false},
        {"the upstream cell is never drawn below the crest",
         1,
         1,
         2,
         [](main_var_struct* var) {
             // Over 1000 s the wider weir would move far more than the 0.02 m above the crest.
             // Cell 1 stops at depth 0.1 and cell 2 gains exactly 0.02, while flow still records
             // the full rate.
             var->ov->h[1] = 0.12;
             var->ov->lowspots[1].width = 1.5;
         },
         {{1, 0.1}, {2, 0.02}},
         1.5 * std::pow(0.02, 1.5) * 1.48 * 10.0,
         0,
         0,
         true,
         1000.0},
        {"a low spot outside the grid is passed over",
         3,
         1,
         1,
         [](main_var_struct* var) { var->ov->h[3] = 0.3; },
         {},
         7.0,
         0,
         0,
         false},
        {"side 1 reaches the cell above",
         2,
         2,
         1,
         [](main_var_struct* var) { var->ov->h[4] = 0.3; },
         {{4, 0.23381238786600622}, {2, 0.06618761213399377}},
         q_free,
         0,
         0,
         true},
        {"side 4 reaches the cell below",
         1,
         1,
         4,
         [](main_var_struct* var) { var->ov->h[1] = 0.3; },
         {{1, 0.23381238786600622}, {3, 0.06618761213399377}},
         q_free,
         0,
         0,
         true},
        {"side 8 reaches the cell to the left",
         1,
         2,
         8,
         [](main_var_struct* var) { var->ov->h[2] = 0.3; },
         {{2, 0.23381238786600622}, {1, 0.06618761213399377}},
         q_free,
         0,
         0,
         true},
        {"a head-boundary cell upstream supplies without changing its depth",
         1,
         1,
         2,
         [](main_var_struct* var) {
             add_boundaries(var);
             // Cell 1 keeps 0.3. The volume it supplies, v_free, is reported through `gained`, and
             // cell 2 rises as in the free case.
             var->ov->boundary_type[1] = 2;
             var->ov->h[1] = 0.3;
         },
         {{2, 0.06618761213399377}},
         q_free,
         0,
         v_free,
         true},
        {"a head-boundary cell downstream absorbs without changing its depth",
         1,
         1,
         2,
         [](main_var_struct* var) {
             add_boundaries(var);
             // Cell 2 keeps its depth. The volume it takes, v_free, is reported through `lost`.
             var->ov->boundary_type[2] = 8;
             var->ov->h[1] = 0.3;
         },
         {{1, 0.23381238786600622}},
         q_free,
         v_free,
         0,
         true},
        {"a channel lake upstream gives at most its volume",
         1,
         1,
         2,
         [](main_var_struct* var) { add_channel_lake(var, {1}, 100.3, 0.5); },
         {{2, 0.005}},
         q_free,
         0,
         0,
         true},
        {"a channel lake downstream takes the volume",
         1,
         1,
         2,
         [](main_var_struct* var) {
             // A lake level of 100.0 is below the crest, so the flow is free, and the lake
             // receives v_free on top of its 1.0 m3.
             add_channel_lake(var, {2}, 100.0, 1.0);
             var->ov->h[1] = 0.3;
         },
         {{1, 0.23381238786600622}},
         q_free,
         0,
         0,
         true},
        {"an overland lake downstream books its step change",
         1,
         1,
         2,
         [](main_var_struct* var) {
             var->overland_opts->overland_lake_map = 1;
             var->ov->num_oland_lakes = 1;
             // oland_lake_new ties cell 2 to lake 1. Its level of 100.05 is below the crest, so
             // the upstream flow is free and its step_dvol must equal v_free.
             var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
             var->ov->oland_lakes = std::make_unique<lk[]>(2);
             var->ov->oland_lake_new[2] = 1;
             var->ov->oland_lakes[1].wse = 100.05;
             var->ov->h[1] = 0.3;
         },
         {{1, 0.23381238786600622}},
         q_free,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh 2 × 2 state, so no depths, flows or lake volumes carry over
        // between cases.
        auto var = make_state(2, 2);
        var->overland_opts->lowspot_file_given = 1;
        var->ov->num_lowspots = 1;
        // Index 0 is unused; the single low spot sits at index 1, matching num_lowspots = 1.
        var->ov->lowspots = std::make_unique<ls[]>(2);
        // The fields are row, col, side, width, elevation and flow. Flow starts at 7.0 so that
        // cases which move nothing can show that it was left unchanged.
        var->ov->lowspots[1] = {c.row, c.col, c.side, 0.5, 100.1, 7.0};
        var->ov->low_spot_flow_cell.alloc(var->num_cells + 1, "low_spot_flow_cell");
        c.setup(var.get());
        // Copying cells 0..num_cells before the call lets each case list only the depths it
        // expects to change.
        std::vector<double> expect(var->ov->h.get(), var->ov->h + var->num_cells + 1);
        for (auto [cell, depth] : c.depths)
            expect[static_cast<size_t>(cell)] = depth;
        double lost = 0.0, gained = 0.0;
        lowspot_q(var.get(), c.dt, &lost, &gained);
        for (int i = 1; i <= var->num_cells; ++i)
            EXPECT_NEAR(var->ov->h[i], expect[static_cast<size_t>(i)], 1e-12) << "cell " << i;
        EXPECT_NEAR(var->ov->lowspots[1].flow, c.flow, 1e-12);
        EXPECT_NEAR(lost, c.lost, 1e-12);
        EXPECT_NEAR(gained, c.gained, 1e-12);
        int marked = 0;
        for (int i = 1; i <= var->num_cells; ++i)
            marked += var->ov->low_spot_flow_cell[i];
        // A flowing weir marks both of its cells, so the sum is 2; a weir that moves nothing marks
        // none.
        EXPECT_EQ(marked, c.flowing ? 2 : 0);
        if (var->chan->lakes_present) {
            // With the lake upstream (cell 1), it has only 0.5 m3 to give. It ends empty, its
            // outflow is 0.5, and cell 2 gains 0.5 / 100 = 0.005 m. With the lake downstream, it
            // gains v_free.
            const double v = var->chan->lake_mask[1] ? 0.5 : v_free;
            EXPECT_NEAR(var->chan->lake_volume[1], var->chan->lake_mask[1] ? 0.0 : 1.0 + v_free,
                        1e-12);
            EXPECT_NEAR(var->chan->lake_mask[1] ? var->chan->lake_out_dv[1]
                                                : var->chan->lake_in_dv[1],
                        v, 1e-12);
        }
        if (var->overland_opts->overland_lake_map) {
            EXPECT_NEAR(var->ov->oland_lakes[1].step_dvol, v_free, 1e-12);
        }
    }
}

// The start-up reader: the dike map into dike_mask, the low spots with it; files that do not
// open stop the run with their names.
TEST(OverlandDikes, StartUpReader) {
    bound_test::files f;
    // The map's cells are read row by row, so cells 1 and 2 carry dike codes 2 and 8, and row two
    // has none.
    const std::string map = f.write("dikes.asc", bound_test::map_text(2, 2, "2 8\n0 0\n"));
    const std::string spots = f.write("spots.txt", "LOWSPOT\nSPOT 1 1 2 0.5 100.2\n");
    {
        auto var = make_state(2, 2);
        var->overland_opts->dike_map = 1;
        var->overland_opts->lowspot_file_given = 1;
        var->super_quiet = 1;
        var->overland_opts->dike_map_file = map;
        var->overland_opts->lowspot_file = spots;
        printed([&] { Read_Dikes(var.get()); });
        // The ASSERT stops this case before lowspots[1] is read if the start-up read failed.
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->ov->dike_mask[1], 2);
        EXPECT_EQ(var->ov->dike_mask[2], 8);
        EXPECT_EQ(var->ov->dike_mask[3], 0);
        ASSERT_EQ(var->ov->num_lowspots, 1);
        EXPECT_EQ(var->ov->lowspots[1].elev, 100.2);
        // Both input files must be closed and their pointers cleared once Read_Dikes returns.
        EXPECT_FALSE(var->ov->dike_map_fp);
        EXPECT_FALSE(var->ov->lowspot_file_fp);
    }
    {
        // Low spots are read only together with a dike map.
        auto var = make_state(2, 2);
        var->overland_opts->lowspot_file_given = 1;
        var->overland_opts->lowspot_file = spots;
        // dike_map is left at 0, so neither the map nor the low-spot file is read, even though a
        // low-spot file is given.
        Read_Dikes(var.get());
        EXPECT_EQ(var->ov->lowspots, nullptr);
        EXPECT_EQ(var->ov->dike_mask, nullptr);
    }
    // Whichever file is missing, the output must end with the open-failure line naming the missing
    // path, and stop must be set to 1.
    for (bool dike_missing : {true, false}) {
        SCOPED_TRACE(dike_missing ? "dike map missing" : "low-spot file missing");
        bound_test::clear_errors();
        auto var = make_state(2, 2);
        var->overland_opts->dike_map = 1;
        var->overland_opts->lowspot_file_given = 1;
        var->super_quiet = 1;
        const std::string missing = f.path("missing.txt");
        var->overland_opts->dike_map_file = dike_missing ? missing : map;
        var->overland_opts->lowspot_file = missing;
        const std::string out = printed([&] { Read_Dikes(var.get()); });
        const std::string msg = "Can't open input dike mask file named: " + missing + "\n";
        ASSERT_GE(out.size(), msg.size());
        EXPECT_EQ(out.substr(out.size() - msg.size()), msg);
        EXPECT_EQ(errptr.stop, 1);
    }
    // The last case leaves stop at 1; it is cleared so later tests start without an error.
    bound_test::clear_errors();
}
