/*
 * Tests how the infiltration readers load soil maps, mapping-table columns, layered-soil files and
 * hot-start moisture into the soil state. Each test builds a small grid with make_run from the
 * SoilTest fixture and writes GRASS-format maps into the fixture directory. It opens them on the
 * file handles the reader uses, then calls Read_Infiltration, Read_Area_Reduction, ReadSMHotstart
 * or theta_init. It checks the per-cell arrays, which are indexed from 1, along with errptr.stop
 * and any captured message.
 */
#include <cstring>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "output/grid_writers.h"
#include "overland/overland_options.h"
#include "soil/infil_params.h"
#include "soil/soil_fixture.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"

namespace {

using soil_test::grass_map;

// A mapping-table row: the ID in characters 1-6, the values from character 87.
std::string row(const std::string& id, const std::string& values) {
    std::string s = id;
    // Padding the ID to 86 characters puts the values at character 87, so row("1", "0.15") gives
    // "1", 85 spaces, then "0.15".
    s.resize(86, ' ');
    return s + values + "\n";
}

class InfilParams : public soil_test::SoilTest {
  protected:
    void SetUp() override {
        SoilTest::SetUp();
        // reset_gsTimeSeriesRead runs both before and after each test, so whatever it clears does
        // not carry from one test into the next.
        reset_gsTimeSeriesRead();
    }
    void TearDown() override {
        reset_gsTimeSeriesRead();
        SoilTest::TearDown();
    }
    // Opens a one-row map of the two cells on `fp` and names it in `name`.
    void give_map(gFILE& fp, char* name, const std::string& file, const std::string& values) {
        // The map is a single row because make_run({"11"}) makes a two-cell grid, so "3.6 0.36"
        // gives cell 1 the value 3.6 and cell 2 the value 0.36.
        const std::string p = write(file, grass_map({values}));
        // The char buffer of the option field must be long enough to hold the whole path of the
        // fixture directory.
        std::strcpy(name, p.c_str());
        // A failed ASSERT here leaves only this helper, so the calling test keeps running.
        ASSERT_TRUE(fp.open(p, "r"));
    }
    void give_map(gFILE& fp, std::string& name, const std::string& file,
                  const std::string& values) {
        // This overload serves option fields that are std::string rather than char arrays.
        name = write(file, grass_map({values}));
        ASSERT_TRUE(fp.open(name, "r"));
    }
    void summary() {
        ASSERT_TRUE(var->input->summary_fp.open(dir.file("summary.txt"), "w"));
        // With errptr.out set, the readers' progress lines go into the summary file, where
        // summary_text can find them.
        errptr.out = &var->input->summary_fp;
    }
    std::string summary_text() {
        // errptr.out is detached before the close, so nothing writes to a closed file; the close
        // also flushes the text before it is read back.
        errptr.out = nullptr;
        var->input->summary_fp.close();
        return korve_test::read_file(dir.file("summary.txt"));
    }
};

TEST_F(InfilParams, MapsAreStoredInModelUnits) {
    make_run({"11"}, [](main_var_struct& var) {
        // Redistribution with soil-moisture accounting needs all six maps, so every flag is set
        // and every map is read.
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil->conductivity = var.soil->capillary = var.soil->porosity = var.soil->pore_index =
            var.soil->residual_sat = 1;
        var.soil->moisture = var.overland_opts->area_reduction = 1;
    });
    give_map(var->soil->conductivity_fp, var->soil_opts->conductivity_file, "k.asc", "3.6 0.36");
    give_map(var->soil->capillary_fp, var->soil_opts->capillary_file, "hc.asc", "10 25");
    give_map(var->soil->porosity_fp, var->soil_opts->porosity_file, "phi.asc", "0.4 0.45");
    give_map(var->soil->pore_index_fp, var->soil_opts->pore_index_file, "lam.asc", "0.3 0.25");
    give_map(var->soil->residual_sat_fp, var->soil_opts->residual_sat_file, "thr.asc", "0.05 0.04");
    give_map(var->soil->moisture_fp, var->soil_opts->moisture_file, "thi.asc", "0.2 0.3");
    // Only the path is given here, because Read_Infiltration opens the area reduction file itself.
    var->overland_opts->area_reduction_file = write("redux.asc", grass_map({"0.25 0"}));
    // Conductivity 3.6 cm/h becomes 3.6 / 360000 = 1e-5 m/s, and capillary head 10 cm becomes 0.1
    // m.
    Read_Infiltration(var.get());
    ASSERT_EQ(errptr.stop, 0);

    struct Case {
        const char* what;
        const double* values;
        double cell1, cell2;
    };
    const std::vector<Case> cases = {
        {"conductivity cm/h to m/s", var->soil->ks_map, 1e-5, 1e-6},
        {"capillary head cm to m", var->soil->hc_map, 0.1, 0.25},
        {"porosity unchanged", var->soil->phi_map, 0.4, 0.45},
        {"pore index unchanged", var->soil->lam_map, 0.3, 0.25},
        {"residual unchanged", var->soil->thr_map, 0.05, 0.04},
        {"fraction removed to fraction left", var->soil->area_redux, 0.75, 1.0},
        {"initial moisture", var->soil->thi, 0.2, 0.3},
        // Its copies are made once the MOISTURE map has been read (they were 0 before).
        {"reported moisture", var->soil->theta_all, 0.2, 0.3},
        {"redistribution moisture", var->soil->teta_n, 0.2, 0.3},
        {"redistribution surface moisture", var->soil->surf, 0.2, 0.3},
    };
    for (const Case& c : cases) {
        // Index 1 is the first cell; index 0 is not checked.
        EXPECT_NEAR(c.values[1], c.cell1, 1e-15) << c.what;
        EXPECT_NEAR(c.values[2], c.cell2, 1e-15) << c.what;
    }
}

TEST_F(InfilParams, AreaReductionWithoutFileOrTableLeavesWholeCells) {
    make_run({"11"}, [](main_var_struct& var) {
        var.input->green_ampt = 1;
        var.overland_opts->area_reduction = 1;
    });
    // With no file named and no mapping table, every cell keeps its whole area, 1.0.
    Read_Area_Reduction(var.get());
    EXPECT_DOUBLE_EQ(var->soil->area_redux[1], 1.0);
    EXPECT_DOUBLE_EQ(var->soil->area_redux[2], 1.0);

    // A path that does not exist prints the open error and sets errptr.stop.
    var->overland_opts->area_reduction_file = dir.file("missing.asc");
    const std::string text = out([&] { Read_Area_Reduction(var.get()); });
    EXPECT_NE(text.find("Can't open area reduction file named: " + dir.file("missing.asc") + "\n"),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(InfilParams, ConductivityMapReplacesTheTableColumnOnly) {
    make_run({"11"}, [](main_var_struct& var) {
        var.input->green_ampt = 1;
        var.soil->conductivity = var.soil->capillary = var.soil->porosity = var.soil->pore_index =
            var.soil->residual_sat = 1;
        var.soil->moisture = var.options->mapping_table = 1;
        // These flags tell the reader that the mapping table supplies both Green-Ampt tables.
        var.input->mtable_flags.ga_infiltration = var.input->mtable_flags.ga_soil_moisture = 1;
    });
    const std::string map = write("soils.asc", grass_map({"1 2"}));
    // The index map gives cell 1 the ID 1 and cell 2 the ID 2. The row values are read in the
    // order conductivity, capillary head, porosity, pore index and residual saturation, as the
    // checks below show.
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + map + " Soils\n" +
                              "GREEN_AMPT_INFILTRATION Soils\nNUM_IDS 2\nheader\n" +
                              row("1", "0.36 5 0.35 0.25 0.04 0.2 0.1") +
                              row("2", "0.72 8 0.4 0.3 0.05 0.25 0.12") +
                              "GREEN_AMPT_INITIAL_SOIL_MOISTURE Soils\nNUM_IDS 2\nheader\n" +
                              row("1", "0.15") + row("2", "0.22");
    std::strcpy(var->input->mapping_table_file, write("table.cmt", table).c_str());
    // The map's 3.6 and 7.2 cm/h replace the table's 0.36 and 0.72.
    give_map(var->soil->conductivity_fp, var->soil_opts->conductivity_file, "k.asc", "3.6 7.2");
    summary();
    Read_Infiltration(var.get());
    ASSERT_EQ(errptr.stop, 0);
    // 3.6 / 360000 = 1e-5, where the table value would have given 1e-6. The other columns still
    // come from the table, so a capillary head of 5 cm gives 0.05 m.
    EXPECT_DOUBLE_EQ(var->soil->ks_map[1], 1e-5);
    EXPECT_DOUBLE_EQ(var->soil->ks_map[2], 2e-5);
    EXPECT_DOUBLE_EQ(var->soil->hc_map[1], 0.05);
    EXPECT_DOUBLE_EQ(var->soil->hc_map[2], 0.08);
    EXPECT_DOUBLE_EQ(var->soil->phi_map[2], 0.4);
    EXPECT_DOUBLE_EQ(var->soil->lam_map[1], 0.25);
    EXPECT_DOUBLE_EQ(var->soil->thr_map[2], 0.05);
    // The initial moisture comes from the GREEN_AMPT_INITIAL_SOIL_MOISTURE table: 0.15 and 0.22.
    EXPECT_DOUBLE_EQ(var->soil->thi[1], 0.15);
    EXPECT_DOUBLE_EQ(var->soil->thi[2], 0.22);
    const std::string s = summary_text();
    EXPECT_NE(s.find("reading saturated hydraulic conductivity map from file: " +
                     std::string(var->soil_opts->conductivity_file) + "\n"),
              std::string::npos);
    EXPECT_NE(s.find("reading capillary drive map from the master table file\n"),
              std::string::npos);
    EXPECT_NE(s.find("reading porosity table and map from the master table file\n"),
              std::string::npos);
    EXPECT_NE(s.find("reading soil moisture table and map from the master table file\n"),
              std::string::npos);
}

TEST_F(InfilParams, AMissingParameterStopsTheRun) {
    struct Case {
        bool redist;
        // This pointer to an int member of soil_state picks the flag that each case clears.
        int soil_state::*flag;
        std::string first_line;
        std::string card;
    };
    const std::vector<Case> cases = {
        {false, &soil_state::conductivity,
         "For Green-Ampt infiltration, saturated hydraulic conductivity map must be specified\n",
         "CONDUCTIVITY"},
        {false, &soil_state::capillary,
         "For Green-Ampt infiltration, capillary drive map must be specified\n", "CAPILLARY"},
        {true, &soil_state::porosity,
         "For infiltration redistribution, porosity map must be specified\n", "POROSITY"},
        {true, &soil_state::pore_index,
         "For infiltration redistribution, pore index map must be specified\n", "PORE_INDEX"},
        {true, &soil_state::residual_sat,
         "For infiltration redistribution, residual saturation map must be specified\n",
         "RESIDUAL_SAT"},
    };
    for (const Case& c : cases) {
        // errptr is reset for each case, so a stop left by an earlier case cannot make a later
        // check pass.
        errptr = err_struct();
        make_run({"11"}, [&](main_var_struct& var) {
            (c.redist ? var.input->inf_redist : var.input->green_ampt) = 1;
            var.soil->conductivity = var.soil->capillary = var.soil->porosity =
                var.soil->pore_index = var.soil->residual_sat = 1;
            (*var.soil).*c.flag = 0;
        });
        // Every map is opened, so the cleared flag alone is what stops the run.
        give_map(var->soil->conductivity_fp, var->soil_opts->conductivity_file, "k.asc", "1 1");
        give_map(var->soil->capillary_fp, var->soil_opts->capillary_file, "hc.asc", "10 10");
        give_map(var->soil->porosity_fp, var->soil_opts->porosity_file, "phi.asc", "0.4 0.4");
        give_map(var->soil->pore_index_fp, var->soil_opts->pore_index_file, "lam.asc", "0.3 0.3");
        give_map(var->soil->residual_sat_fp, var->soil_opts->residual_sat_file, "thr.asc",
                 "0.05 0.05");
        // The error text goes to stderr and ends with "Program stopped."; the exact match below
        // also shows that nothing else was printed there.
        testing::internal::CaptureStderr();
        Read_Infiltration(var.get());
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            c.first_line + "  (card " + c.card +
                " or table GREEN_AMPT_INFILTRATION of the mapping table)\nProgram stopped.\n");
        EXPECT_EQ(errptr.stop, 1) << c.card;
    }
}

TEST_F(InfilParams, WithoutAMethodNothingIsRead) {
    make_run({"11"}, [](main_var_struct& var) {
        var.soil->moisture = 1;
        var.overland_opts->area_reduction = 1;
    });
    give_map(var->soil->moisture_fp, var->soil_opts->moisture_file, "thi.asc", "0.2 0.3");
    // The moisture flag and the area reduction flag are set, but with no infiltration method the
    // reader takes no step.
    Read_Infiltration(var.get());
    // thi is never allocated, and the area reduction array keeps the fixture's 0.
    EXPECT_EQ(var->soil->thi, nullptr);
    EXPECT_DOUBLE_EQ(var->soil->area_redux[1], 0.0);
    // The moisture handle still tests true, so the reader left it open.
    EXPECT_TRUE(static_cast<bool>(var->soil->moisture_fp));
}

TEST_F(InfilParams, UniformStartIsKeptOffTheBounds) {
    // Index 0 is unused because the arrays are 1-based. Cell 1 has porosity 0.4 and residual 0.05.
    const double phi[] = {0, 0.4};
    const double thr[] = {0, 0.05};
    struct Case {
        double uniform;
        int residual;
        double expected;
    };
    const std::vector<Case> cases = {
        {0.02, 1, 0.06}, {0.45, 1, 0.39}, {0.2, 1, 0.2}, {0.45, 0, 0.45}};
    for (const Case& c : cases) {
        double thi[2] = {0, 0};
        theta_init(1, thi, phi, thr, c.residual, c.uniform);
        EXPECT_NEAR(thi[1], c.expected, 1e-15) << c.uniform;
    }
}

TEST_F(InfilParams, LayeredSoilsFromTheSoilMapAndLayerFile) {
    // Rows "11" and "10" give three active cells; cell 3 is row 2, column 1.
    make_run({"11", "10"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
    });
    give_map(var->soil->soil_type_map_fp, var->soil->soil_type_map_file, "soil.asc", "4 7");
    // The soil map covers the whole grid: a second row.
    var->soil->soil_type_map_fp.close();
    korve_test::write_file(var->soil->soil_type_map_file, grass_map({"4 7", "7 0"}));
    ASSERT_TRUE(var->soil->soil_type_map_fp.open(var->soil->soil_type_map_file, "r"));
    // Soil 4 and soil 7 each list three layer lines. The eighth number on each line becomes that
    // layer's initial moisture, as the THETA_ML checks show.
    const std::string layers =
        "2\n3\n4\n1 0.3 10 0.4 0.3 0.1 0.05 0.21 10\n"
        "1 0.3 10 0.4 0.3 0.1 0.05 0.22 20\n1 0.3 10 0.4 0.3 0.1 0.05 0.23\n"
        "7\n1 0.3 10 0.4 0.3 0.1 0.05 0.31 10\n"
        "1 0.3 10 0.4 0.3 0.1 0.05 0.32 20\n1 0.3 10 0.4 0.3 0.1 0.05 0.33\n";
    ASSERT_TRUE(var->soil->soil_layer_input_file_fp.open(write("layers.txt", layers), "r"));
    Read_Infiltration(var.get());
    ASSERT_EQ(errptr.stop, 0);
    // Cells are taken row by row from the soil map: row 1 gives 4 and 7, and row 2 gives 7. The 0
    // falls on the inactive cell.
    EXPECT_EQ(var->soil->soiltype[1], 4);
    EXPECT_EQ(var->soil->soiltype[2], 7);
    EXPECT_EQ(var->soil->soiltype[3], 7);
    // theta_all takes the top-layer moisture of soil 4, which is 0.21.
    EXPECT_DOUBLE_EQ(var->soil->theta_all[1], 0.21);
    EXPECT_DOUBLE_EQ(var->soil->THETA_ML[3][1], 0.31);
    EXPECT_DOUBLE_EQ(var->soil->THETA_ML[3][2], 0.32);
    EXPECT_DOUBLE_EQ(var->soil->THETA_ML[3][3], 0.33);

    // A cell of a soil the file does not describe stops the run.
    errptr = err_struct();
    // The first read used up both files, so both are closed and reopened before the second read.
    var->soil->soil_type_map_fp.close();
    var->soil->soil_layer_input_file_fp.close();
    // Soil 5 appears at row 1, column 2, but the layer file describes only soils 4 and 7.
    korve_test::write_file(var->soil->soil_type_map_file, grass_map({"4 5", "7 0"}));
    ASSERT_TRUE(var->soil->soil_type_map_fp.open(var->soil->soil_type_map_file, "r"));
    ASSERT_TRUE(var->soil->soil_layer_input_file_fp.open(dir.file("layers.txt"), "r"));
    const std::string text = out([&] { Read_Infiltration(var.get()); });
    EXPECT_NE(text.find("Error: soil type 5 of the cell at row 1, column 2 of "),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(InfilParams, HotStartRoundTripAndTopStateOnly) {
    make_run({"11", "01"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
        var.soil_opts->read_sm_hotstart = 1;
    });
    // Index 0 is a placeholder; cells 1 to 3 get distinct values so that any mix-up between cells
    // would show.
    const double written[] = {0, 0.123456, 0.25, 0.3333333};
    gFILE w;
    ASSERT_TRUE(w.open(dir.file("sm_hot.asc"), "w"));
    // The map is written as text, so the checks below use a tolerance of 1e-6 rather than exact
    // equality.
    write_float_grass_map(w, var->mask, var->north, var->south, var->east, var->west, var->rows,
                          var->cols, written);
    w.close();
    var->soil_opts->read_sm_hotstart_file = dir.file("sm_hot.asc");
    ASSERT_TRUE(var->soil->read_sm_hotstart_fp.open(var->soil_opts->read_sm_hotstart_file, "r"));
    // Layers 2 and 3 are preset to 0.2 to show that the hot start replaces only the top layer.
    for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 3; ++k)
            var->soil->THETA_ML[i][k] = 0.2;
    ReadSMHotstart(var.get());
    ASSERT_EQ(errptr.stop, 0);
    for (int i = 1; i <= 3; ++i) {
        // theta_all and the top layer take the hot-start value, while the lower layers keep 0.2.
        EXPECT_NEAR(var->soil->theta_all[i], written[i], 1e-6);
        EXPECT_NEAR(var->soil->THETA_ML[i][1], written[i], 1e-6);
        EXPECT_DOUBLE_EQ(var->soil->THETA_ML[i][2], 0.2);
        EXPECT_DOUBLE_EQ(var->soil->THETA_ML[i][3], 0.2);
    }
}

TEST_F(InfilParams, HotStartSetsTheRedistributionState) {
    make_run({"11"}, [](main_var_struct& var) {
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil_opts->read_sm_hotstart = 1;
    });
    give_map(var->soil->read_sm_hotstart_fp, var->soil_opts->read_sm_hotstart_file, "hot.asc",
             "0.3 0.1");
    ReadSMHotstart(var.get());
    // For redistribution, each cell's value of 0.3 or 0.1 is set into thi, teta_n and surf.
    EXPECT_DOUBLE_EQ(var->soil->thi[1], 0.3);
    EXPECT_DOUBLE_EQ(var->soil->teta_n[2], 0.1);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], 0.3);
}

} // namespace
