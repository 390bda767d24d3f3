// The permafrost links: frozen conductivity of Richards nodes and soil layers, the node maps,
// the thawed saturated thickness of the aquifer, and the diagnostic files the links write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/fixed_array.h"
#include "snow/perma_fixture.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_links.h"
#include "soil/layered.h"
#include "soil/soil_fixture.h"
#include "test_util.h"

namespace {

using perma_test::describe;

// The result of gipl_liquid_fraction for T is passed to gipl_frozen_k. At -2 deg C a conductivity
// of 1 becomes 0.01^(1 - f2), where f2 = (1/2.96)^0.6667 ≈ 0.485, so 0.01^0.515 ≈ 0.093.
TEST(PermafrostLinks, FrozenConductivity) {
    struct row {
        double T, K, expected;
    };
    const double f2 = std::pow(1.0 / 2.96, 0.6667);
    const std::vector<row> rows = {
        {-0.5, 1.0, 1.0},                      // psi from the integer part: 0
        {0.0, 3.0, 3.0},                       // a layer at 0 deg C
        {-2.0, 1.0, std::pow(0.01, 1.0 - f2)}, // about 0.093
        {-2.0, 1e-4, 1e-4},                    // never above the conductivity given
        {-2.0, 0.0, 0.0},                      // a dry node stays dry
    };
    for (const row& r : rows)
        EXPECT_NEAR(gipl_frozen_k(r.K, gipl_liquid_fraction(r.T)), r.expected, 1e-12) << r.T;
    // Pins the -2 deg C case to its approximate value as well as to the formula.
    EXPECT_NEAR(gipl_frozen_k(1.0, gipl_liquid_fraction(-2.0)), 0.093, 0.001);
}

// Cells 1..50; cell 45 and 46 are permafrost cells with nodes at 0, 0.25 and 2 m.
class PermafrostLinkCells : public ::testing::Test {
  protected:
    // The diagnostic files are written under bare names in the working folder, so SetUp moves into
    // the temporary folder and TearDown moves back.
    void SetUp() override {
        home = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        describe(p, {0.0, 0.25, 2.0});
        mask.alloc(N, "test");
        type.alloc(N, "test");
        soiltype.alloc(N, "test");
        nodes.alloc(N, "test");
        tem.alloc(N, 10, "test");
        dz.alloc(N, 10, "test");
        K.alloc(N, 10, "test");
        K0.alloc(N, 10, "test");
        fr.alloc(N, 10, "test");
        to.alloc(N, 10, "test");
        from.alloc(N, 10, "test");
        // Only cells 45 and 46 are in the mask, each with ten Richards nodes of thickness 10 and
        // conductivity 1.
        for (int i : {45, 46}) {
            mask[i] = type[i] = 1;
            nodes[i] = 10;
            for (int k = 1; k <= 10; ++k) {
                dz[i][k] = 10.0;
                K[i][k] = 1.0;
            }
        }
    }
    void TearDown() override { std::filesystem::current_path(home); }
    std::string file(const char* name) const { return korve_test::read_file(dir.file(name)); }

    static constexpr int N = 50;
    korve_test::TempDir dir{"korve_perma"};
    std::filesystem::path home;
    permalayered p;
    fixed_array_1d<int> mask, type, soiltype, nodes;
    fixed_array_2d<double> tem, dz, K, K0, fr;
    fixed_array_2d<int> to, from;
    // Holds diagnostic content between calls, and gipl_diag_flush writes what it holds to the
    // files.
    gipl_diag_file diag;
};

TEST_F(PermafrostLinkCells, RichardsMapsAndFrozenNodes) {
    // GIPL nodes at 0, 0.25 and 2 m map to Richards nodes 1, 4 and 10. Richards nodes 1-2 take
    // GIPL node 2, and nodes 3-10 take GIPL node 3.
    GIPL_node_linkage_to_richards(45, mask, type, nodes, dz, to, from, &p);
    EXPECT_EQ(std::vector<int>(to[45] + 1, to[45] + 4), (std::vector<int>{1, 4, 10}));
    EXPECT_EQ(std::vector<int>(from[45] + 1, from[45] + 11),
              (std::vector<int>{2, 2, 3, 3, 3, 3, 3, 3, 3, 3}));
    GIPL_node_linkage_to_richards(44, mask, type, nodes, dz, to, from, &p);
    EXPECT_EQ(to[44][1], 0); // outside the mask
    GIPL_node_linkage_to_richards(46, mask, type, nodes, dz, to, from, &p);

    // Node 2 at -2 deg C lowers Richards nodes 1 and 2 to about 0.093. Node 3 at -0.5 leaves nodes
    // 3-10 at full conductivity with a liquid fraction of 1.
    tem[45][2] = -2.0;
    tem[45][3] = -0.5;
    EXPECT_EQ(GIPLthermal_hydroconductivity_linkage(45, fr, tem, K, K0, 1, nodes, mask, type, from,
                                                    &p, &diag),
              0);
    EXPECT_NEAR(K[45][1], 0.093, 0.001);
    // K0 keeps the unfrozen conductivity.
    EXPECT_EQ(K0[45][1], 1.0);
    EXPECT_EQ(K[45][3], 1.0);
    EXPECT_EQ(fr[45][3], 1.0);
    // Cell 45's lines, one per Richards node.
    const std::string lines = file("MOTRhydroCon_linkage.txt");
    // Each line holds the Richards node, its GIPL node, K0, K, the liquid fraction and the
    // temperature.
    char first[128];
    std::snprintf(first, sizeof first, " %d   %d   %lf   %lf   %lf   %lf \n", 1, 2, 1.0, K[45][1],
                  fr[45][1], -2.0);
    EXPECT_EQ(lines.substr(0, std::string(first).size()), first);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10);
    // A later call for another cell leaves what that call wrote, nothing, once its content
    // is written at the next output time.
    GIPLthermal_hydroconductivity_linkage(46, fr, tem, K, K0, 1, nodes, mask, type, from, &p,
                                          &diag);
    // The file stays unchanged until gipl_diag_flush, and the flush then writes cell 46's content,
    // which is empty.
    EXPECT_EQ(file("MOTRhydroCon_linkage.txt"), lines);
    EXPECT_TRUE(gipl_diag_flush(diag));
    EXPECT_EQ(file("MOTRhydroCon_linkage.txt"), "");
    // Unwritable: the conductivities lowered all the same, and the line when the content is
    // written.
    std::filesystem::remove(dir.file("MOTRhydroCon_linkage.txt"));
    // A directory in the file's place makes the open fail.
    std::filesystem::create_directory(dir.file("MOTRhydroCon_linkage.txt"));
    // Resets K so the lowering starts again from 1.
    K[45][1] = 1.0;
    EXPECT_EQ(GIPLthermal_hydroconductivity_linkage(45, fr, tem, K, K0, 1, nodes, mask, type, from,
                                                    &p, &diag),
              0);
    EXPECT_NEAR(K[45][1], 0.093, 0.001);
    bool written = true;
    // The failure appears only at the flush, which returns false and prints the message.
    const std::string said = soil_test::captured([&] { written = gipl_diag_flush(diag); });
    EXPECT_FALSE(written);
    EXPECT_NE(said.find("Can't open MOTRhydroCon_linkage.txt\n"), std::string::npos);
}

TEST_F(PermafrostLinkCells, LayerMapsAndTheirFile) {
    // With layers 25 and 50 thick, the expected map puts the boundaries at 0.25 and 0.75 m. Nodes
    // at 0-0.2 m fall in layer 1, nodes at 0.3-0.5 m in layer 2, and nodes at 0.9-1.5 m in layer
    // 3.
    std::vector<layered> soils(2, layered{});
    ly(soils[1], LY_THICKNESS, 1) = 25.0;
    ly(soils[1], LY_THICKNESS, 2) = 50.0;
    soiltype[45] = soiltype[46] = 1;
    describe(p, {0.0, 0.1, 0.2, 0.3, 0.5, 0.9, 1.5});
    EXPECT_EQ(GIPL_node_linkage_to_multilayeredGA(45, mask, type, to, from, &p, soiltype,
                                                  soils.data(), &diag),
              0);
    EXPECT_EQ(std::vector<int>(to[45] + 1, to[45] + 8), (std::vector<int>{1, 1, 1, 2, 2, 3, 3}));
    // Layers 1, 2 and 3 take their conductivity from nodes 3, 4 and 6.
    EXPECT_EQ(std::vector<int>(from[45] + 1, from[45] + 4), (std::vector<int>{3, 4, 6}));
    const std::string sep = "next next next next @@@@@@@@@@@@@@@@@@@@@@@@@ \n";
    EXPECT_EQ(sep.size(), 47u);
    // The file holds node-layer lines, then the layer-to-node line, then the separator.
    EXPECT_EQ(file("MOTRnode_linkage_GA.txt"), "1   1 \n2   1 \n3   1 \n4   2 \n5   2 \n6   3 \n"
                                               "7   3 \n3   4  6\n" +
                                                   sep);
    GIPL_node_linkage_to_multilayeredGA(46, mask, type, to, from, &p, soiltype, soils.data(),
                                        &diag);
    // Cell 46's call adds only the separator.
    EXPECT_TRUE(gipl_diag_flush(diag));
    EXPECT_EQ(file("MOTRnode_linkage_GA.txt"), sep);
    // A layer's conductivity follows its node; outside the mask it is left as given.
    tem[45][4] = -2.0;
    EXPECT_NEAR(GIPLthermal_hydroconductivity_linkage_multiGA(45, soiltype, fr, tem, 1.0, mask,
                                                              type, from, &p, 2),
                0.093, 0.001);
    EXPECT_EQ(GIPLthermal_hydroconductivity_linkage_multiGA(44, soiltype, fr, tem, 1.0, mask, type,
                                                            from, &p, 2),
              1.0);
}

// Nodes are 1-based (D[0] is unused), at 0, 1, 2 and 4 m below ground level 100.
TEST(PermafrostThickness, ThawedSaturatedThickness) {
    struct row {
        const char* what;
        std::vector<double> T;
        double head, bottom, expected;
    };
    // Nodes at 0, 1, 2, 4 m below ground at 100 m.
    const std::vector<double> D = {0.0, 0.0, 1.0, 2.0, 4.0};
    // With a frozen top, the 1-2 m interval counts the share 0.12/2 = 0.06 of its 1 m and the 2-4
    // m interval counts whole, giving 2.06. A head at 98.5 drops the 1-2 m interval it cuts,
    // leaving 2 m. A bottom at 97 cuts the 2-4 m interval at 3 m.
    const std::vector<row> rows = {
        {"all thawed", {0, 1, 1, 1, 1}, 100.0, 90.0, 4.0},
        {"a frozen top",
         {0, -1.94, -1.94, 0.06, 1},
         100.0,
         90.0,
         1.0 * (0.06 + 0.06) / (0.06 + 1.94) + 2.0},
        {"a head below a node", {0, 1, 1, 1, 1}, 98.5, 90.0, 2.0},
        {"the bottom inside an interval", {0, 1, 1, 1, 1}, 100.0, 97.0, 3.0},
        {"the first node below the bottom", {0, 1, 1, 1, 1}, 101.0, 100.5, 0.0},
        {"all frozen", {0, -1, -1, -1, -1}, 100.0, 90.0, 0.0},
    };
    for (const row& r : rows)
        EXPECT_NEAR(gipl_thawed_thickness(D.data(), r.T.data(), 4, 100.0, r.head, r.bottom),
                    r.expected, 1e-12)
            << r.what;
}

// extent starts at -1 to show that only the masked cells are written. A head 0.2 m below ground
// leaves the interval from 0.25 to 2 m, which gives 1.75. The file's line gives cell 45's
// thickness and head minus bottom, 99.8 - 90 = 9.8.
TEST_F(PermafrostLinkCells, ThicknessOfEveryCellAndItsFile) {
    fixed_array_1d<double> extent, ground, head, bottom;
    for (auto* a : {&extent, &ground, &head, &bottom})
        a->alloc(N, "test");
    for (int i = 1; i <= N; ++i) {
        extent[i] = -1.0;
        ground[i] = 100.0;
        head[i] = 99.8;
        bottom[i] = 90.0;
    }
    for (int j = 1; j <= 3; ++j)
        tem[45][j] = tem[46][j] = 1.0;
    EXPECT_EQ(Soil_thermal_GWTransmissivity_linkage(extent, tem, ground, head, bottom, N, mask,
                                                    type, &p, &diag),
              0);
    EXPECT_DOUBLE_EQ(extent[45], 1.75); // the intervals below the head: 0.25 to 2 m
    EXPECT_EQ(extent[1], -1.0);
    char line[64];
    std::snprintf(line, sizeof line, " %lf  %lf \n", 1.75, 9.8);
    EXPECT_EQ(file("MOTR_GW_Transmissivity.txt"), line);
}

} // namespace
