// The permafrost start-up: the mask, the soil-type map and the PERMAFROST_LAYER_SOIL block with
// its three node files, the refusals of files that are missing or malformed, and the initial
// temperature profiles.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "snow/perma_fixture.h"
#include "snow/permafrost_input.h"
#include "snow/snow_options.h"
#include "soil/soil_fixture.h"

namespace {

using soil_test::grass_map;

// A row line: the ID and description, then the values from character 91.
std::string row(const std::string& id, const std::string& values, size_t at = 90) {
    std::string s = id;
    // Pads the ID and description with spaces, or cuts them, to `at` characters, so the values
    // begin at character at+1. With the default 90, "1 Silt" gets 84 spaces and its values start
    // at character 91.
    s.resize(at, ' ');
    return s + values + "\n";
}

// Builds a 2 x 3 run, writes the mask, the soil-type map, the mapping table and its three node
// files into the test folder, then calls Setup_GIPL. Tests edit the public strings before calling
// setup().
class PermafrostInput : public soil_test::SoilTest {
  public:
    // Cells 1-3 of type 1 and 4-6 of type 2; cells 1, 2, 5 and 6 in the mask.
    void defaults() {
        mask = grass_map({"1 1 0", "0 1 1"});
        // Type 1 has 2 layers, 3 initial points, 5 nodes and 2 output depths, then ten values per
        // layer, its second layer on the next line. Type 2 has one layer of thickness 5.0, 3
        // points, 3 nodes and 1 output depth.
        rows = row("1 Silt", "2 3 5 2 1.0 -0.1 0.4 0.05 0.1 -1 1 1.5 2.2 2.0e6") +
               "6.0 -0.1 0.3 0.05 0.1 -1 1 1.4 2.0 2.1e6\n" +
               row("2 Sand", "1 2 3 1 5.0 0 0.3 0.05 0.1 -1 1 1.5 2.2 2.0e6");
        // Depth-temperature pairs per type: type 1 is -2 at 0 m, -1 at 1 m and 1 at 5 m; type 2 is
        // 0 at 0 m and 1 at 3 m.
        init = "ID 1\n0 -2\n1 -1\n5 1\nID 2\n0 0\n3 1\n";
        // Five node depths for type 1 and three for type 2, matching the node counts in the rows.
        depth = "ID 1\n0\n0.5\n1\n2\n5\nID 2\n0\n1\n2\n";
        // Output depths: 1 and 5 m for type 1, 2 m for type 2.
        outn = "ID 1\n1\n5\nID 2\n2\n";
        // A name cleared by a test makes setup() put a path that was never written into the block.
        files = {"init.txt", "depth.txt", "out.txt"};
    }
    PermafrostInput() { defaults(); }
    std::string mask, rows, init, depth, outn;
    std::vector<std::string> files;

    void setup() {
        make_run({"111", "111"});
        var->snow_opts->permafrost_gipl = 1;
        // An empty mask names none.msk, which is never written, so opening the mask fails.
        var->snow_opts->gipl_file = mask.empty() ? dir.file("none.msk") : write("perma.msk", mask);
        // Type 1 covers row 1 (cells 1-3) and type 2 covers row 2 (cells 4-6).
        const std::string idx = write("ptype.asc", grass_map({"1 1 1", "2 2 2"}));
        const std::string i = write("init.txt", init), d = write("depth.txt", depth),
                          o = write("out.txt", outn);
        const std::string names[] = {i, d, o};
        // The header's maxima (2 layers, 3 points, 5 nodes) bound the counts on each row.
        std::string block = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + idx +
                            " Perma\nPERMAFROST_LAYER_SOIL Perma\nNumType 2\nMaxLayers 2\n"
                            "MaxInit 3\nMaxNd 5\nInitFile " +
                            (files[0].empty() ? dir.file("none1") : names[0]) + "\nDepthFile " +
                            (files[1].empty() ? dir.file("none2") : names[1]) + "\nOutFile " +
                            (files[2].empty() ? dir.file("none3") : names[2]) +
                            "\nID Description ... layers init nodes outputs ...\n" + rows;
        std::strcpy(var->input->mapping_table_file, write("table.cmt", block).c_str());
        // Screen output is captured so the tests can find the refusal messages in it.
        said = out([&] { Setup_GIPL(var.get()); });
    }
    // perma_tem is indexed from 1, by cell and then by node.
    double T(int cell, int node) const { return var->snow->perma_tem[cell][node]; }
    std::string said;
};

TEST_F(PermafrostInput, ReadsTheBlockAndStartsTheColumns) {
    setup();
    ASSERT_EQ(errptr.stop, 0) << said;
    const permalayered& p = var->snow->perma_soil;
    EXPECT_EQ(p.num_types, 2);
    EXPECT_EQ(p.layer_nums[1], 2);
    EXPECT_EQ(p.Dn_nums[1], 5);
    EXPECT_DOUBLE_EQ(p.Thick[1][2], 6.0);
    EXPECT_DOUBLE_EQ(p.Cvol[1][2], 2.1e6);
    EXPECT_DOUBLE_EQ(p.Cond_fr[2][1], 2.2);
    EXPECT_DOUBLE_EQ(p.Dn_out[1][2], 5.0);
    EXPECT_DOUBLE_EQ(p.Dn_out[2][1], 2.0);
    // Profile points 0, 1, 5 m and nodes 0, 0.5, 1, 2, 5 m.
    const std::vector<double> one = {-2.0, -1.5, -1.0, -0.5, 1.0};
    // Node 0.5 m lies between the points at 0 and 1 m, so it gets -2 + 0.5 x 1 = -1.5. Node 2 m
    // lies between 1 and 5 m, so it gets -1 + (1/4) x 2 = -0.5.
    for (int j = 1; j <= 5; ++j) {
        EXPECT_DOUBLE_EQ(T(1, j), one[j - 1]) << j;
        EXPECT_DOUBLE_EQ(T(3, j), 0.0) << j; // outside the mask
    }
    // Type 2 rises from 0 at 0 m to 1 at 3 m, so its node at 1 m gets 1/3.
    EXPECT_DOUBLE_EQ(T(6, 2), 1.0 / 3.0);
    // The profile U1 holds is that of cell 6, whose node 3 at 2 m gives 2/3.
    EXPECT_DOUBLE_EQ(var->snow->U1[3], 2.0 / 3.0); // the last permafrost cell's profile
    // Cells 1, 2, 5 and 6 are in the mask.
    EXPECT_EQ(var->snow->num_gipl_cells, 4);
}

// Calls gipl_initial_profile directly on one type with three points, checking interpolation inside
// brackets and extrapolation past the last point.
TEST(PermafrostProfile, BracketsMoveWithTheNodes) {
    struct bracket {
        std::vector<double> nodes, expected;
    };
    // Points at 0, 1, 5 m with -2, -1, 1 deg C.
    const std::vector<bracket> rows = {
        {{0.3, 1.5, 4.0}, {-1.7, -0.75, 0.5}}, // each inside its own bracket
        {{0.0, 7.0, 9.0}, {-2.0, 2.0, 3.0}},   // below the last point: the last two points
    };
    // In the second row, 7 m extends the line through (1, -1) and (5, 1), whose slope is 0.5,
    // giving -1 + 6 x 0.5 = 2.
    for (const bracket& r : rows) {
        permalayered p;
        perma_test::describe(p, r.nodes);
        p.max_init = 3;
        p.Dn_init_nums[1] = 3;
        p.Dn_init.alloc(1, 3, "test");
        p.T_init.alloc(1, 3, "test");
        // Index 0 is padding because the arrays are used from 1.
        const double P[] = {0, 0, 1, 5}, V[] = {0, -2, -1, 1};
        for (int k = 1; k <= 3; ++k) {
            p.Dn_init[1][k] = P[k];
            p.T_init[1][k] = V[k];
        }
        // The extra slot is there because the profile is written from index 1.
        std::vector<double> T(r.nodes.size() + 1);
        gipl_initial_profile(p, 1, T.data());
        for (size_t j = 0; j < r.nodes.size(); ++j)
            EXPECT_NEAR(T[j + 1], r.expected[j], 1e-12) << r.nodes[j];
    }
}

TEST_F(PermafrostInput, RefusesWhatItCannotUse) {
    struct refusal {
        const char* what;
        std::function<void(PermafrostInput&)> change;
        const char* message;
    };
    // Most cases edit the type 2 row "1 2 3 1 5.0": 6 nodes against MaxNd 5, 1 point, 2 nodes, a
    // thickness of 1.9 above its 2 m deepest node, or x7 as the output count. A type-2 block
    // placed before type 1 is reported as missing.
    const std::vector<refusal> cases = {
        {"no mask", [](PermafrostInput& t) { t.mask.clear(); },
         "Can't open input permafrost mask file named"},
        {"no initial temperatures", [](PermafrostInput& t) { t.files[0].clear(); },
         "where is the init_temp_file?\n"},
        {"no node depths", [](PermafrostInput& t) { t.files[1].clear(); },
         "where is the dep_node_file?\n"},
        {"no output nodes", [](PermafrostInput& t) { t.files[2].clear(); },
         "where is the output_node_file?\n"},
        {"a row shifted left",
         [](PermafrostInput& t) {
             // Values starting at character 89 put "3" at character 91, so the four counts read
             // there are 3, 5, 2 and 1.5, and the last of these is not whole.
             t.rows = row("1 Silt", "2 3 5 2 1.5 -0.1 0.4 0.05 0.1 -1 1 1.5 2.2 2.0e6", 88) +
                      "6.0 -0.1 0.3 0.05 0.1 -1 1 1.4 2.0 2.1e6\n" +
                      row("2 Sand", "1 2 3 1 5.0 0 0.3 0.05 0.1 -1 1 1.5 2.2 2.0e6");
         },
         "four whole numbers are needed from character 91"},
        {"more nodes than declared",
         [](PermafrostInput& t) { t.rows.replace(t.rows.find("1 2 3 1 5.0"), 11, "1 2 6 1 5.0"); },
         "above the header's largest"},
        {"blocks in the order 2, 1",
         [](PermafrostInput& t) { t.init = "ID 2\n0 0\n3 1\nID 1\n0 -2\n1 -1\n5 1\n"; },
         "permafrost soil type 2, used by cell 5, has no block in the initial-temperature file"},
        {"a profile of one point",
         [](PermafrostInput& t) { t.rows.replace(t.rows.find("1 2 3 1 5.0"), 11, "1 1 3 1 5.0"); },
         "at least 2 points"},
        {"a column of two nodes",
         [](PermafrostInput& t) { t.rows.replace(t.rows.find("1 2 3 1 5.0"), 11, "1 2 2 1 5.0"); },
         "at least 3 nodes"},
        {"a node below the deepest layer",
         [](PermafrostInput& t) { t.rows.replace(t.rows.find("1 2 3 1 5.0"), 11, "1 2 3 1 1.9"); },
         "deepest node lies below"},
        {"a word for a depth", [](PermafrostInput& t) { t.depth = "ID 1\n0\nhalf\n"; },
         "line 3 of the permafrost node file"},
        // Numbers are whole words and finite; a depth fault names the node file.
        {"a depth nan",
         [](PermafrostInput& t) { t.depth = "ID 1\n0\n0.5\nnan\n2\n5\nID 2\n0\n1\n2\n"; },
         "line 4 of the permafrost node file"},
        {"a temperature written 1O", [](PermafrostInput& t) { t.init.replace(5, 4, "0 1O"); },
         "line 2 of the permafrost node file"},
        {"depths that turn back",
         [](PermafrostInput& t) { t.depth = "ID 1\n0\n0.5\n0.4\n2\n5\nID 2\n0\n1\n2\n"; },
         "depth.txt: its node depths must increase downward"},
        {"letters in the output node count",
         [](PermafrostInput& t) { t.rows.replace(t.rows.find("1 2 3 1 5.0"), 11, "1 2 3 x7 5.0"); },
         "four whole numbers are needed from character 91"},
        {"a conductivity written abc",
         [](PermafrostInput& t) {
             // The first match is layer 1 of type 1, so abc replaces its ninth value.
             t.rows.replace(t.rows.find("1.5 2.2 2.0e6"), 13, "1.5 abc 2.0e6");
         },
         "layer 1 needs ten values, each a finite number"},
        {"a block cut short", [](PermafrostInput& t) { t.init = "ID 1\n0 -2\n"; },
         "the file ends inside a block"},
        // The output depths are refused as the other node files are: a type a cell uses whose
        // block is missing.
        {"an empty output-node file", [](PermafrostInput& t) { t.outn.clear(); },
         "permafrost soil type 1, used by cell 1, has no block in the output-node file"},
        {"an output-node block missing", [](PermafrostInput& t) { t.outn = "ID 1\n1\n5\n"; },
         "permafrost soil type 2, used by cell 5, has no block in the output-node file"},
        // Layer 2 of type 1 with neither water nor heat capacity, and one with negative water.
        {"a layer that holds no heat",
         [](PermafrostInput& t) {
             // The pattern matches only layer 2 of type 1; its water 0.3 and its last value 2.1e6
             // both become 0.
             t.rows.replace(t.rows.find("0.3 0.05 0.1 -1 1 1.4 2.0 2.1e6"), 31,
                            "0.0 0.05 0.1 -1 1 1.4 2.0 0.0");
         },
         "nor both 0"},
        {"a negative water content",
         [](PermafrostInput& t) {
             // The same layer is given water -0.1.
             t.rows.replace(t.rows.find("0.3 0.05 0.1 -1 1 1.4 2.0 2.1e6"), 31,
                            "-0.1 0.05 0.1 -1 1 1.4 2.0 2.1e6");
         },
         "must not be negative"},
    };
    // Each case starts from fresh errors and the defaults, so a change affects only its own run.
    for (const refusal& c : cases) {
        errptr = err_struct();
        defaults();
        c.change(*this);
        setup();
        EXPECT_EQ(errptr.stop, 1) << c.what;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
    }
}

// The type-2 block placed first, which the refusal test rejects, is accepted here because only the
// type-1 cells 1 and 2 are in the mask.
TEST_F(PermafrostInput, TypeWithoutBlockIsFineWhenNoCellUsesIt) {
    mask = grass_map({"1 1 0", "0 0 0"});
    init = "ID 2\n0 0\n3 1\nID 1\n0 -2\n1 -1\n5 1\n";
    setup();
    EXPECT_EQ(errptr.stop, 0) << said;
    // Type 1 at its 5 m node takes the last point's value, 1.
    EXPECT_DOUBLE_EQ(T(2, 5), 1.0);
}

// The table names an index map, none.asc, that is never written; the message quotes that name as
// it is given.
TEST_F(PermafrostInput, IndexMapMissingIsCode132) {
    make_run({"111", "111"});
    var->snow_opts->permafrost_gipl = 1;
    var->snow_opts->gipl_file = write("perma.msk", mask);
    std::strcpy(var->input->mapping_table_file,
                write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP none.asc Perma\n"
                                   "PERMAFROST_LAYER_SOIL Perma\n")
                    .c_str());
    const std::string text = out([&] { Setup_GIPL(var.get()); });
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(text.find("Index map filename = none.asc"), std::string::npos) << text;
}

} // namespace
