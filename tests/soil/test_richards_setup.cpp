/*
 * Tests the Richards-equation soil setup. They check node counts per layer and down to an aquifer,
 * and how Read_Richards turns a layered soil table into per-cell columns and summary volumes. They
 * check which tables and options it refuses, how columns start from a water table, the
 * fixed-offset reading of mapping-table rows, and the hot start of node 1's moisture. They also
 * check that the solver gives bit-identical results on 1 and 8 threads. Each RichardsRead case
 * calls make before reading, and resets errptr between cases so one case's stop flag cannot leak
 * into the next.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "snow/snow_state.h"
#include "soil/infil_params.h"
#include "soil/retention.h"
#include "soil/richards.h"
#include "soil/richards_setup.h"
#include "soil/soil_options.h"
#include "soil_fixture.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

using soil_test::grass_map;

// A soil record of the given thicknesses and node spacings (cm).
layered soil_of(double t1, double t2, double t3, double s1, double s2, double s3) {
    // Only thickness and spacing are filled, layer k taking the k-th value of each triple.
    layered s{};
    const double t[] = {t1, t2, t3}, d[] = {s1, s2, s3};
    for (int k = 1; k <= 3; ++k) {
        ly(s, LY_THICKNESS, k) = t[k - 1];
        ly(s, LY_SPACING, k) = d[k - 1];
    }
    return s;
}

TEST(RichardsSetup, NodeCounts) {
    // 30 cm at 4 cm is 7 nodes (the last 2 cm have none).
    const rich_soil_nodes a = rich_nodes_of(soil_of(30, 20, 10, 4, 5, 5), 0);
    // The counts are cumulative: 7 nodes, then 7 + 20/5 = 11, then 14 with second argument 0 but
    // 13 with 1.
    EXPECT_EQ(a.num1, 7);
    EXPECT_EQ(a.num2, 11);
    EXPECT_EQ(a.num3, 14);
    EXPECT_EQ(rich_nodes_of(soil_of(30, 20, 10, 4, 5, 5), 1).num3, 13);

    // Soils of 1 m over aquifers measured in aquifer nodes of 0.5 m.
    const layered s = soil_of(50, 30, 20, 5, 5, 5);
    // Each case gives the aquifer depth below the 1 m soil in 0.5 m nodes, and the extra nodes it
    // should add.
    struct Case {
        double aquifer_nodes;
        int below; // nodes below the soil nodes
    };
    // Worked cases: 2.2 aquifer nodes add 3, 2.25 add 4 and 0.6 add 2, while a zero or negative
    // depth still adds 1.
    for (const Case c : {Case{2.2, 3}, Case{2.25, 4}, Case{0.6, 2}, Case{0.0, 1}, Case{-1.0, 1}}) {
        int numtot = 0;
        // 2.2 nodes, for example, put the bottom at 100 - 1 - 1.1 = 97.9 m.
        const double elev = 100.0, bottom = elev - 1.0 - 0.5 * c.aquifer_nodes;
        const int n = rich_cell_nodes(19, s, 1, elev, bottom, 0.5, numtot);
        EXPECT_EQ(numtot, 19 + c.below) << c.aquifer_nodes;
        EXPECT_EQ(n, numtot + 9) << c.aquifer_nodes;
    }
    // With the third argument 0, the 14 passed in comes back unchanged and numtot, seeded with -5,
    // is never written.
    int numtot = -5;
    EXPECT_EQ(rich_cell_nodes(14, s, 0, 100, 90, 0.5, numtot), 14);
    EXPECT_EQ(numtot, -5);
}

// make must come before Read_Richards, and summary_text only after the run, since it closes the
// summary file.
class RichardsRead : public soil_test::SoilTest {
  protected:
    // A run over three cells with Brooks-Corey soils 7 and 5000 from the plain soil table.
    void make(const std::string& table, int option = RICH_BROOKS, const std::string& map = "7 5000",
              std::vector<std::string> pattern = {"11", "10"},
              std::vector<std::string> map_rows = {}) {
        // The iteration limit and moisture step are set nonzero so that they pass the checks
        // RefusedProjects trips by zeroing them.
        make_run(pattern, [option](main_var_struct& var) {
            var.input->inf_richards = 1;
            var.soil_opts->richards_c_option = option;
            var.soil_opts->richards_iter_max = 1;
            var.soil_opts->richards_dtheta_max = 0.0025;
            var.soil_opts->richards_k_option = 2;
        });
        var->base_dt = 36.0;
        var->soil->soil_moist_depth = 40.0;
        // With the {"11","10"} pattern, the map's first row gives cells 1 and 2 and "5000" gives
        // cell 3.
        if (map_rows.empty()) map_rows = {map, "5000 0"};
        const std::string p = write("soil.asc", grass_map(map_rows));
        std::strcpy(var->soil->soil_type_map_file, p.c_str());
        ASSERT_TRUE(var->soil->soil_type_map_fp.open(p, "r"));
        ASSERT_TRUE(var->soil->soil_layer_input_file_fp.open(write("rich.txt", table), "r"));
        ASSERT_TRUE(var->input->summary_fp.open(dir.file("summary.txt"), "w"));
        // Errors go to the summary file from here on, so summary_text must detach the stream
        // before closing it.
        errptr.out = &var->input->summary_fp;
    }
    std::string summary_text() {
        errptr.out = nullptr;
        var->input->summary_fp.close();
        return korve_test::read_file(dir.file("summary.txt"));
    }
};

// The fields per layer are Ks, porosity, residual, initial, wilting and field-capacity moisture,
// thickness, pore-size index, bubbling head and node spacing.
const std::string kLayers = "1.0 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4\n"
                            "0.5 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n"
                            "0.2 0.4 0.05 0.2 0.1 0.25 10 0.5 20 5\n";
// A soil count of 2, a 0 line, then each soil's id followed by its three layer lines.
const std::string kTable = "2\n0\n7\n" + kLayers + "5000\n" + kLayers;

TEST_F(RichardsRead, PlainTableBuildsTheColumns) {
    make(kTable);
    Read_Richards(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->input->richards_node_count, 16);
    for (int i = 1; i <= 3; ++i) {
        // This matches num3 of NodeCounts for the same 30/20/10 cm at 4/5/5 cm.
        EXPECT_EQ(var->soil->numcells[i], 14);
        EXPECT_EQ(var->soil->DZ[i][1], 4.0);
        // Node 8 is the first node past layer 1's seven 4 cm nodes, so it takes layer 2's 5 cm
        // spacing.
        EXPECT_EQ(var->soil->DZ[i][8], 5.0);
        // The 20 cm bubbling head is stored with a negative sign.
        EXPECT_EQ(var->soil->BP[i][1], -20.0);
        EXPECT_DOUBLE_EQ(var->soil->KS[i][8], 9.0 / 14.0); // harmonic across the first boundary
        EXPECT_DOUBLE_EQ(var->soil->theta_all[i], 0.2);
        // 0.01 matches the 36 s base step in hours.
        EXPECT_DOUBLE_EQ(var->soil->dtr[i], 0.01);
        EXPECT_LT(var->soil->PHEAD[i][5], 0.0);
        EXPECT_GT(var->soil->KHEAD[i][5], 0.0);
        EXPECT_DOUBLE_EQ(var->soil->root_depth[i], 0.4);
    }
    EXPECT_EQ(var->soil->soiltype[2], 5000);
    // 58 cm of soil nodes at 0.2 in three 10 m cells.
    const std::string s = summary_text();
    // The 58 cm are 7 x 4 + 4 x 5 + 2 x 5. At moisture 0.2 over three 100 m2 cells that is 0.58 x
    // 0.2 x 300 = 34.8 m3.
    EXPECT_NE(s.find("Inital volume of water in root zone= 0.000000 \n \n"), std::string::npos);
    EXPECT_NE(s.find("Inital volume of water in soil column= 34.800000 \n \n"), std::string::npos)
        << s;
}

TEST_F(RichardsRead, RefusedProjects) {
    struct Case {
        const char* name;
        std::string table;
        int option;
        std::string map;
        const char* message;
    };
    // One soil whose last layer line loses its final 10 characters, leaving layer 3 incomplete.
    const std::string short_table = "1\n0\n7\n" + kLayers.substr(0, kLayers.size() - 10);
    std::string zero_dz = kTable;
    // Sets layer 1's spacing from 4 to 0.
    zero_dz.replace(zero_dz.find(" 20 4\n"), 6, " 20 0\n");
    std::string zero_lambda = kTable;
    // The first match is on layer 2's line, so only that layer's pore-size index becomes 0.
    zero_lambda.replace(zero_lambda.find(" 0.5 20 5\n"), 10, " 0.0 20 5\n");
    const std::vector<Case> cases = {
        {"relation", kTable, 0, "7 5000", "Error: INF_RICHARDS needs the card RICHARDS_C_OPTION"},
        {"missing soil", kTable, RICH_BROOKS, "7 9", "Error: soil type 9 of the cell at row 1"},
        {"short block", short_table, RICH_BROOKS, "7 7",
         "Error: layer 3 of soil 7 in " /* file follows */},
        {"spacing", zero_dz, RICH_BROOKS, "7 5000", "Error: the node spacing of layer 1 of soil 7"},
        {"lambda", zero_lambda, RICH_BROOKS, "7 5000",
         "Error: the pore-size index of layer 2 of soil 7"},
        // Ten values a line read twelve at a time: the second line's initial moisture is the
        // first line's field capacity, above the porosity it reads.
        {"havercamp width", kTable, RICH_HAVERCAMP, "7 5000",
         "line 5: the initial moisture 0.25 must lie from the residual moisture 0.1 to the "
         "porosity 0.2"},
    };
    for (const Case& c : cases) {
        errptr = err_struct();
        make(c.table, c.option, c.map);
        // Soil 5000 is absent from the short table, so cell 3 is switched to soil 7 and only the
        // broken block is met.
        if (std::string(c.name) == "short block")
            korve_test::write_file(var->soil->soil_type_map_file, grass_map({"7 7", "7 0"}));
        const std::string text = out([&] { Read_Richards(var.get()); });
        EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(errptr.stop, 1) << c.name;
        // A refused read leaves the column arrays unallocated.
        EXPECT_EQ(var->soil->PHEAD, nullptr) << c.name;
    }
    // Each solver limit is refused on its own when set to zero.
    for (int which = 0; which < 2; ++which) {
        errptr = err_struct();
        make(kTable);
        if (which == 0)
            var->soil_opts->richards_iter_max = 0;
        else
            var->soil_opts->richards_dtheta_max = 0.0;
        const std::string text = out([&] { Read_Richards(var.get()); });
        EXPECT_NE(text.find(which == 0 ? "RICHARDS_ITER_MAX" : "RICHARDS_DTHETA_MAX"),
                  std::string::npos);
        EXPECT_EQ(errptr.stop, 1);
    }
}

// Water-table columns on hand-set tables: 1 m of soil in 5 cm nodes over a 1 m aquifer.
TEST_F(RichardsRead, ColumnsEndAtTheWaterTable) {
    // 1 m of soil at 5 cm, with bottom_elev 98 m leaving a 1 m aquifer under it.
    const std::string layers = "1.0 0.4 0.05 0.2 0.1 0.25 50 0.5 20 5\n"
                               "1.0 0.4 0.05 0.2 0.1 0.25 30 0.5 20 5\n"
                               "1.0 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n";
    struct Case {
        const char* name;
        double depth; // of the water table below the surface (m)
        int assign;   // GW_ASSIGN_THETA
        int numcells;
        double last_dz; // thickness of the last unsaturated node
    };
    // At 42 cm, eight 5 cm nodes fill 40 cm and a 2 cm node reaches the table, so N - 1 = 9 and N
    // = 10. At 40 cm the table meets node 8's bottom and N = 9.
    const std::vector<Case> cases = {{"mid node", 0.42, 0, 10, 2.0},
                                     {"node bottom", 0.40, 0, 9, 5.0},
                                     {"assign theta", 0.42, 1, 10, 2.0},
                                     {"at surface", 0.0, 0, 1, 5.0},
                                     {"above surface", -0.3, 0, 1, 5.0}};
    for (const Case& c : cases) {
        errptr = err_struct();
        make("1\n0\n7\n" + layers, RICH_BROOKS, "7 7");
        korve_test::write_file(var->soil->soil_type_map_file, grass_map({"7 7", "7 0"}));
        var->subsurface_opts->water_table = 1;
        var->subsurface->gw_assign_theta = c.assign;
        var->subsurface->aquifer_delta_z = 0.5;
        for (int i = 1; i <= 3; ++i) {
            var->elev[i] = 100.0;
            var->subsurface->bottom_elev[i] = 98.0;
            var->subsurface->elevgw[i] = 100.0 - c.depth;
        }
        out([&] { Read_Richards(var.get()); });
        ASSERT_EQ(errptr.stop, 0) << c.name;
        const int N = var->soil->numcells[1];
        EXPECT_EQ(N, c.numcells) << c.name;
        // A table at or above the surface leaves one exfiltrating node. Its head is half its 5 cm
        // plus the ponding, so -0.3 m gives 32.5 cm.
        if (c.depth <= 0.0) {
            EXPECT_EQ(var->soil->yes_exfil[1], 1) << c.name;
            EXPECT_EQ(var->subsurface->gw_exfiltration, 1) << c.name;
            EXPECT_NEAR(var->soil->PHEAD[1][1], 2.5 - 100.0 * c.depth, 1e-9) << c.name;
            EXPECT_EQ(var->soil->THETA[1][1], 0.4) << c.name;
            continue;
        }
        EXPECT_EQ(var->soil->yes_exfil[1], 0) << c.name;
        EXPECT_NEAR(var->soil->DZ[1][N - 1], c.last_dz, 1e-9) << c.name;
        // The node under the table is saturated at porosity 0.4, with its head at half its
        // thickness.
        EXPECT_DOUBLE_EQ(var->soil->PHEAD[1][N], var->soil->DZ[1][N] / 2.0) << c.name;
        EXPECT_EQ(var->soil->THETA[1][N], 0.4) << c.name;
        // Heads above the table are hydrostatic at the node centres, unless the soil keeps
        // its table moisture.
        double z = 0.0;
        for (int j = 1; j <= N - 1; ++j) {
            z += var->soil->DZ[1][j];
            // For 42 cm, node 1 has z = 5 and expects -(42 - 5) - 2.5 = -39.5, its centre's height
            // above the table.
            const double expected = -(100.0 * c.depth - z) - var->soil->DZ[1][j] / 2.0;
            // With GW_ASSIGN_THETA set, the nodes keep their initial 0.2 instead of hydrostatic
            // heads.
            if (c.assign)
                EXPECT_DOUBLE_EQ(var->soil->THETA[1][j], 0.2) << c.name << " node " << j;
            else
                EXPECT_NEAR(var->soil->PHEAD[1][j], expected, 1e-9) << c.name << " node " << j;
        }
    }
}

// Rows of the mapping-table form: the first row of a soil gives its layer-1 values from
// character offset 87, so a value that begins one character earlier loses its first digit.
TEST_F(RichardsRead, MappingRowsReadFromOffset87) {
    const std::string values = "1.0 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4";
    // The id is padded to `start` characters, then comes the first value, then the rest of
    // `values` from index 3 (" 0.4 ...").
    auto row = [&](int start, const std::string& first) {
        std::string r = "7";
        r.resize(static_cast<std::size_t>(start), ' ');
        return r + first + values.substr(3) + "\n";
    };
    // At 86 the "3" sits one place before offset 87, so Ks reads ".0" and becomes 0.
    for (int start : {87, 86}) {
        // Layers 2 and 3 come from kLayers' second and third lines.
        const std::string text = "NUM_IDS 1\nNUM_X 3\nID  description  values\n" +
                                 row(start, "3.0") + kLayers.substr(kLayers.find('\n') + 1);
        gFILE f;
        ASSERT_TRUE(f.open(write("rows.txt", text), "r"));
        soil_seen seen;
        std::vector<layered> soils(SOIL_TYPE_LIMIT);
        ASSERT_EQ(rich_read_mapping_rows(f, RICH_BROOKS, soils.data(), seen), 1);
        EXPECT_TRUE(seen[7]);
        EXPECT_DOUBLE_EQ(ly(soils[7], LY_KS, 1), start == 87 ? 3.0 : 0.0) << start;
        EXPECT_DOUBLE_EQ(ly(soils[7], LY_KS, 3), 0.2);
    }
}

// The soil hot start carries node 1's moisture alone: the node's head follows from it through
// the retention curve (a node at porosity at least at 0), the ghost node above matches it, the
// node's conductivity follows, and the nodes below keep their start.
TEST_F(RichardsRead, HotStartHeadsFollowTheMoisture) {
    make(kTable);
    out([&] { Read_Richards(var.get()); });
    ASSERT_EQ(errptr.stop, 0);
    // Node 2's head is recorded before the hot start, to show that the hot start leaves it alone.
    const double below = var->soil->PHEAD[1][2];
    var->soil_opts->read_sm_hotstart = 1;
    // Cell 1 is at porosity 0.4, cell 2 is wetter than its 0.2 start and cell 3 is drier.
    var->soil_opts->read_sm_hotstart_file = write("sm.asc", grass_map({"0.4 0.25", "0.12 0"}));
    ASSERT_TRUE(var->soil->read_sm_hotstart_fp.open(var->soil_opts->read_sm_hotstart_file, "r"));
    out([&] { ReadSMHotstart(var.get()); });
    ASSERT_EQ(errptr.stop, 0);
    const double written[] = {0.0, 0.4, 0.25, 0.12};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const rich_column c = rich_column_of(var.get(), i);
        EXPECT_DOUBLE_EQ(c.THETA[1], written[i]);
        // Ghost node 0 copies node 1's head and moisture.
        EXPECT_EQ(c.PHEAD[0], c.PHEAD[1]);
        EXPECT_EQ(c.THETA[0], c.THETA[1]);
        EXPECT_EQ(c.PHEAD[2], below);
        if (i == 1) {
            EXPECT_GE(c.PHEAD[1], 0.0);
            EXPECT_DOUBLE_EQ(c.KHEAD[1], c.KS[1]);
            continue;
        }
        EXPECT_LT(c.PHEAD[1], -20.0); // beyond the bubbling head
        EXPECT_LT(c.KHEAD[1], c.KS[1]);
        // A round trip: moisture recomputed from the head must match, and refreshing must keep the
        // head and reproduce K.
        const double head = c.PHEAD[1], k = c.KHEAD[1];
        unsat_theta(c, 1, RICH_BROOKS);
        EXPECT_NEAR(c.THETA[1], written[i], 1e-9);
        rich_refresh(c, 1, RICH_BROOKS);
        EXPECT_EQ(c.PHEAD[1], head);
        EXPECT_DOUBLE_EQ(c.KHEAD[1], k);
    }
    // Cell 2 is now wetter than its start (0.2), cell 3 drier.
    EXPECT_LT(var->soil->PHEAD[3][1], var->soil->PHEAD[2][1]);
}

TEST_F(RichardsRead, ResultsDoNotDependOnTheThreadCount) {
    // Saved so it can be restored after the loop and not affect later tests.
    const int threads = omp_get_max_threads();
    std::vector<std::vector<double>> results;
    for (int t : {1, 8}) {
        omp_set_num_threads(t);
        std::string row;
        for (int c = 0; c < 60; ++c)
            row += c ? " 7" : "7";
        // The map is 50 rows of 60 active cells, 3000 columns of soil 7, so both thread counts
        // share real work.
        make(kTable, RICH_BROOKS, "", std::vector<std::string>(50, std::string(60, '1')),
             std::vector<std::string>(50, row));
        errptr = err_struct();
        out([&] { Read_Richards(var.get()); });
        ASSERT_EQ(errptr.stop, 0);
        // Depths cycle from 0 to 12 mm, and every 97th cell gets boundary type 2, so the boundary
        // volume is exercised too.
        var->ov->sw.ov_boundary = 1;
        var->ov->boundary_type.alloc(var->num_cells, "boundary_type");
        for (int i = 1; i <= var->num_cells; ++i) {
            var->ov->h[i] = 0.001 * (i % 13);
            if (i % 97 == 0) var->ov->boundary_type[i] = 2;
        }
        std::vector<double> r;
        for (int step = 0; step < 4; ++step)
            r.push_back(richards_solver(var.get(), 300.0));
        for (int i = 1; i <= var->num_cells; ++i) {
            r.push_back(var->ov->h[i]);
            r.push_back(var->soil->inf_rich[i]);
            r.push_back(var->soil->dtr[i]);
            for (int j = 1; j <= var->soil->numcells[i]; ++j)
                r.push_back(var->soil->THETA[i][j]);
        }
        r.push_back(var->balance->tot_ov_head_bound_in_vol);
        r.push_back(var->soil->rich_substeps);
        // At least one substep per cell in each of the four calls.
        EXPECT_GE(var->soil->rich_substeps, 4.0 * var->num_cells);
        results.push_back(r);
    }
    omp_set_num_threads(threads);
    ASSERT_EQ(results[0].size(), results[1].size());
    // memcmp demands bit-identical doubles, so any sum whose order depends on the thread count
    // would fail here.
    EXPECT_EQ(
        0, std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(double)));
    // The last entry is the substep count, which shows the runs did work.
    EXPECT_NE(results[0].back(), 0.0);
}

} // namespace
