// The constituent start-up: the contaminant table of the mapping table with its messages and
// broken forms, the load map, the arrays by kind, and the start-of-run conversions.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "con_fixture.h"
#include "input/mapping_table.h"
#include "input/run_state_fixture.h"
#include "quality/con_setup.h"
#include "quality/quality_options.h"
#include "sed_fixture.h"
#include "run/run_record.h"

namespace {

using sed_test::row;

// One contaminant block: quoted line, PRECIP_CONC, PARTITION, NUM_IDS and rows.
std::string block(const std::string& desc, const std::string& map, const std::string& rows, int n) {
    // Every block carries the same PRECIP_CONC 1.5 and PARTITION 0.25. The output name is the
    // description plus "_out", so "Nitrate" gives "Nitrate_out". The caller must pass an n that
    // matches the rows given.
    return "\"" + desc + "\" \"" + map + "\" \"" + desc +
           "_out\"\nPRECIP_CONC 1.5\nPARTITION 0.25\n" + "NUM_IDS " + std::to_string(n) +
           "\nheader\n" + rows;
}

// Each test starts on three cells in mapping-table mode with two 1×3 index maps of 10 m cells.
// a.asc holds IDs 1 2 1 and b.asc holds 3 3 1, and these IDs decide which table row each cell
// reads.
class ConStartup : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        // This is reset both before and after, so a test neither inherits that read state nor
        // leaves it behind.
        reset_gsTimeSeriesRead();
        con_test::build(*var, 1, 3, 0);
        var->quality->contam_table = 0;
        var->options->mapping_table = 1;
        write("a.asc", "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n1 2 1\n");
        write("b.asc", "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n3 3 1\n");
    }
    void TearDown() override {
        reset_gsTimeSeriesRead();
        RunStateTest::TearDown();
    }
    // The table file always names a.asc "Soils" and b.asc "Land use" ahead of the body; passing a
    // different head gives a file the reader refuses.
    void table(const std::string& body, const std::string& head = "KORVE_INDEX_MAP_TABLES\n") {
        const std::string file = write("table.cmt", head + "INDEX_MAP \"" + path("a.asc") +
                                                        "\" \"Soils\"\nINDEX_MAP \"" +
                                                        path("b.asc") + "\" \"Land use\"\n" + body);
        std::snprintf(var->input->mapping_table_file, 2056, "%s", file.c_str());
        // This flag selects table mode; with it at 0 the reader uses uniform values, as the last
        // test shows.
        var->input->mtable_flags.contaminants = 1;
    }
    // Returns everything the reader and report print, so tests match on messages, while
    // errptr.stop tells whether the read stopped the run.
    std::string run() {
        capture();
        Read_Overland_Contaminants(var.get());
        report();
        return captured();
    }
};

// Nitrate has rows for IDs 1 and 2 on Soils; the second contaminant has a row only for ID 3 on
// Land use.
const std::string kTwo =
    "CONTAMINANT_TRANSPORT\nNUM_CONTAM 2\n" +
    block("Nitrate", "Soils", row("1", "1 86400 8640 5 6 7 8 9") + row("2", "2 2 2 2 2 2 2 2"), 2) +
    block("A description longer than the lines", "Land use", row("3", "3 3 3 3 3 3 3 3"), 1);

TEST_F(ConStartup, TwoContaminantsOnTwoIndexMaps) {
    table(kTwo);
    const std::string out = run();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NE(out.find("reading contaminant transport table and map from master table file\n"),
              std::string::npos);
    EXPECT_NE(out.find("\nReading contaminant table...  2 contaminants found\n"),
              std::string::npos);
    // The dots pad the check line to a fixed width: Nitrate gets exactly 28, and a description
    // longer than the width gets none.
    EXPECT_NE(out.find("  Checking Nitrate" + std::string(28, '.')), std::string::npos);
    EXPECT_EQ(out.find("  Checking Nitrate" + std::string(29, '.')), std::string::npos);
    EXPECT_NE(out.find("  Checking A description longer than the lines"), std::string::npos);
    EXPECT_EQ(out.find("  Checking A description longer than the lines."), std::string::npos);
    EXPECT_NE(out.find("found and read index map"), std::string::npos);
    quality_state& q = *var->quality;
    EXPECT_EQ(var->quality->num_contaminants, 2);
    EXPECT_EQ(q.num_constituents, 2);
    EXPECT_EQ(q.constituent_type[2], CON_CONTAMINANT);
    EXPECT_STREQ(q.contamoutputfilenames[1], "Nitrate_out");
    EXPECT_DOUBLE_EQ(q.precip_conc[2], 1.5);
    EXPECT_DOUBLE_EQ(q.water_soil_partition_coef[2], 0.25);
    // constituent 1 on map a (IDs 1 2 1), constituent 2 on map b (IDs 3 3 1: ID 1 has no row)
    EXPECT_DOUBLE_EQ(q.ov_disp_coef_grid[1][1], 1.0);
    // Cell 2 has ID 2, whose row starts with 2; cell 3 of map a has ID 1, whose last value is 9.
    EXPECT_DOUBLE_EQ(q.ov_disp_coef_grid[1][2], 2.0);
    EXPECT_DOUBLE_EQ(q.soil_surface_conc[1][3], 9.0);
    EXPECT_DOUBLE_EQ(q.cell_partition_coef[2][1], 3.0);
    // The eight arrays follow the order of the eight values after the ID. Constituent 2's cell 3
    // has ID 1, which has no row in its block, so all eight stay 0.
    std::vector<flex_array_2d<double>*> cols = {&q.ov_disp_coef_grid,       &q.ov_decay_coef_grid,
                                                &q.ov_uptake_coef_grid,     &q.soil_column_mass,
                                                &var->quality->gw_con_conc, &var->quality->ov_conc,
                                                &q.cell_partition_coef,     &q.soil_surface_conc};
    for (flex_array_2d<double>* a : cols)
        EXPECT_DOUBLE_EQ((*a)[2][3], 0.0);
    // Per-constituent arrays exist only up to num_constituents, so index 3 stays null.
    for (flex_array_2d<double>* a : {&q.ov_mass, &q.precip_mass, &q.ov_infil_src})
        EXPECT_NE((*a)[2], nullptr);
    EXPECT_EQ(q.ov_mass[3], nullptr);

    // Start of run: per-day rates per second, loads in grams, masses from depth and conc; the
    // lake cell 3 starts empty and outside the initial mass.
    var->ov->h[1] = var->ov->h[3] = 0.1;
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(3, "lake_mask");
    var->chan->lake_mask[3] = 1;
    // Only cell 1 is wet and not a lake, so its 0.1 × 7 × 100 = 70 is the whole initial mass,
    // which reads as 70 / 1000 = 0.07.
    init_ov_constituent_mb(var.get());
    EXPECT_DOUBLE_EQ(q.ov_mass[1][3], 0.0);
    EXPECT_DOUBLE_EQ(var->quality->ov_conc[1][3], 0.0);
    // A rate of 86400 per day becomes 1 per second, and 8640 becomes 0.1.
    EXPECT_DOUBLE_EQ(q.ov_decay_coef_grid[1][1], 1.0);
    EXPECT_DOUBLE_EQ(q.ov_uptake_coef_grid[1][1], 0.1);
    // The table's load of 5 becomes 5000.
    EXPECT_DOUBLE_EQ(q.soil_column_mass[1][1], 5000.0);
    EXPECT_DOUBLE_EQ(q.ov_mass[1][1], 0.1 * 7.0 * 100.0);
    EXPECT_DOUBLE_EQ(var->quality->ov_conc[1][2], 0.0); // dry cell
    EXPECT_DOUBLE_EQ(q.OV_MASS_INIT[1], 0.07);
}

// Each case gets a fresh run_record and error state, so no stop carries over. An empty expected
// text matches any output, so those cases check only the stop and the general message.
TEST_F(ConStartup, BrokenTablesFailWithTheirCodes) {
    struct tc {
        std::string head, body, text;
    };
    const std::string ok = block("N", "Soils", row("1", "1 1 1 1 1 1 1 1"), 1);
    const std::vector<tc> cases = {
        {"KORVE_INDEX_MAP_TABLES\n",
         "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n" +
             block("N", "Nowhere", row("1", "1 1 1 1 1 1 1 1"), 1),
         "unable to match index map"},
        {"NOT_A_TABLE\n", "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n" + ok, ""},
        // A count that is no count stops the run naming itself, the file and the line.
        {"KORVE_INDEX_MAP_TABLES\n", "CONTAMINANT_TRANSPORT\nNUM_CONTAM -1\n",
         "Error: NUM_CONTAM \"-1\" on line "},
        {"KORVE_INDEX_MAP_TABLES\n", "CONTAMINANT_TRANSPORT\nNUM_CONTAM x1\n" + ok,
         "Error: NUM_CONTAM \"x1\" on line "},
        {"KORVE_INDEX_MAP_TABLES\n", "CONTAMINANT_TRANSPORT\nNUM_CONTAM 999999\n" + ok,
         "is more than the file's lines could hold"},
        {"KORVE_INDEX_MAP_TABLES\n", "ROUGHNESS \"Soils\"\n", ""},
        {"KORVE_INDEX_MAP_TABLES\n",
         "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"N\" \"Soils\" \"o\"\nPARTITION 1\nNUM_IDS 0\n",
         "Error in reading the precip concentration of constituent #1\n"},
        {"KORVE_INDEX_MAP_TABLES\n",
         "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"N\" \"Soils\" \"o\"\nPRECIP_CONC 1\nNUM_IDS 0\n",
         ""},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.body);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        con_test::build(*var, 1, 3, 0);
        var->options->mapping_table = 1;
        table(c.body, c.head);
        const std::string out = run();
        EXPECT_EQ(errptr.stop, 1) << out;
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
        // A text that begins with the NUM_CONTAM error, or that contains the lines message, stops
        // at the count with its own message; every other case must also print the general table
        // error.
        if (c.text.rfind("Error: NUM_CONTAM", 0) == 0 ||
            c.text.find("lines could") != std::string::npos)
            continue; // refused by the count's own message
        EXPECT_NE(out.find("Error reading the contaminant transport tables in the mapping table "
                           "file.\n"),
                  std::string::npos);
    }
    // an index map that does not open, and a table file that does not
    errptr = err_struct();
    var = std::make_unique<run_record>();
    con_test::build(*var, 1, 3, 0);
    var->options->mapping_table = 1;
    table("CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n" + ok);
    // With a.asc removed, the read fails at the index map and reports that, without the general
    // table message.
    std::remove(path("a.asc").c_str());
    std::string out = run();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("unable to open index map file.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Unable to open index file "), std::string::npos);
    EXPECT_EQ(out.find("Error reading the contaminant transport"), std::string::npos);
    errptr = err_struct();
    // A table path that does not exist makes ReadContaminantMasterTable return false and stop the
    // run.
    std::snprintf(var->input->mapping_table_file, 2056, "%s", path("none.cmt").c_str());
    capture();
    EXPECT_FALSE(ReadContaminantMasterTable(var.get(), var->input->mapping_table_file));
    out = captured();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("Unable to open Mapping Table file: "), std::string::npos);
}

// load.asc gives the cells 4 5 6. Constituent 1's cell 2, which the table (ID 2) set to 2, now
// holds 5. Constituent 2 keeps its table values: 3 at cell 1 and 0 at cell 3.
TEST_F(ConStartup, LoadMapReplacesTheFirstContaminantOnly) {
    table(kTwo);
    write("load.asc", "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n4 5 6\n");
    var->quality_opts->contam_map = 1;
    var->quality_opts->contam_map_file = path("load.asc");
    ASSERT_TRUE(var->quality->contam_map_fp.open(path("load.asc").c_str(), "r"));
    const std::string out = run();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NE(out.find("reading contamimant load map from file: "), std::string::npos);
    EXPECT_DOUBLE_EQ(var->quality->soil_column_mass[1][2], 5.0);
    EXPECT_DOUBLE_EQ(var->quality->soil_column_mass[2][3], 0.0);
    EXPECT_DOUBLE_EQ(var->quality->soil_column_mass[2][1], 3.0);
}

// Uniform mode creates no constituent, so a decay coefficient only draws a warning, while a load
// map has nothing to replace and stops the run.
TEST_F(ConStartup, RefusalsAndWarningsOfTheRulings) {
    // uniform mode: no contaminant, one warning; the load map has nowhere to go
    var->input->mtable_flags.contaminants = 0;
    var->quality_opts->ov_decay_coef = 0.5;
    var->quality_opts->contam_map = 1;
    std::string out = run();
    EXPECT_NE(out.find("using uniform contaminant transport values\n"), std::string::npos);
    EXPECT_NE(out.find("act only through the CONTAMINANT_TRANSPORT table"), std::string::npos);
    EXPECT_NE(out.find("Error: CONTAM_MAP replaces the mass load"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->quality->num_constituents, 0);
    // errptr is cleared here, so the second stop can only come from the channel settings.
    errptr = err_struct();
    // channel routing without channel constituents
    var->quality_opts->contam_map = 0;
    // Explicit channel routing with an overland point source but no channel constituent transport
    // draws a warning for the point source and a refusal for the channel.
    var->input->chan_explic = 1;
    var->quality_opts->ov_point_source = 1;
    out = run();
    EXPECT_NE(out.find("Warning: OV_POINT_SOURCE keeps"), std::string::npos);
    EXPECT_NE(out.find("needs channel constituent transport (CHAN_CON_TRANS)"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

// With soil transport the column-4 value is the top layer's concentration: 5 under a cell of
// 30 m, porosity 0.4 and a 0.1 m mixing layer gives 0.6 x 0.1 x 900 x 2.65 x 5 g.
TEST(ConInit, TopLayerMassUnderSoilTransport) {
    EXPECT_NEAR(con_top_layer_mass(5.0, 0.4, 0.1, 900.0), 715.5, 1e-9);
    auto var = std::make_unique<run_record>();
    var->quality_opts->soil_con_trans = 1;
    var->quality->con_soil_layers = 1;
    con_test::build(*var, 1, 1, 1, 30.0);
    var->input->green_ampt = 1;
    // The 10 cm becomes the 0.1 m of the product, and the starting 5 is read as a concentration
    // and replaced by the layer's mass.
    var->soil->mixing_layer_depth = 10.0; // cm
    var->soil->phi_map.alloc(1, "phi_map");
    var->soil->phi_map[1] = 0.4;
    var->quality->soil_column_mass[1][1] = 5.0;
    init_ov_constituent_mb(var.get());
    EXPECT_NEAR(var->quality->soil_column_mass[1][1], 715.5, 1e-9);
    EXPECT_NEAR(var->quality->soil_mass[1][1][1], 715.5, 1e-9);
    // The initial land total shows the 715.5 as a thousandth, 0.7155.
    EXPECT_NEAR(var->quality->OV_LAND_MASS_INIT[1], 0.7155, 1e-12);
}

} // namespace
