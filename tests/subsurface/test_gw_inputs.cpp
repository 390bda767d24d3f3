// Groundwater start-up input: the water table and aquifer bottom, the boundary codes and
// their sources, static fluxes and their table's faults, wells from the mapping table, the
// conductivity and porosity sources and conversions, and the well-level locations.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "output/output_fixtures.h"
#include "output/output_state.h"
#include "soil/soil_fixture.h"
#include "soil/soil_state.h"
#include "subsurface/gw_arrays.h"
#include "subsurface/gw_inputs.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/wells.h"
#include "test_util.h"
#include "run/run_record.h"

namespace {

using output_test::captured;
using soil_test::grass_map;

// Pads the ID with spaces to 86 characters so the values of every table row start at the same
// column. For example, row("1", "2.9") gives "1", then 85 spaces, then "2.9\n". An ID longer than
// 86 characters would be cut short by resize.
std::string row(const std::string& id, const std::string& values) {
    std::string s = id;
    s.resize(86, ' ');
    return s + values + "\n";
}

class GwInputs : public ::testing::Test {
  protected:
    // The error record, the time-series read state and the well list are globals. Resetting them
    // here keeps an earlier test's stop flag or wells from leaking into this one.
    void SetUp() override {
        errptr = err_struct();
        reset_gsTimeSeriesRead();
        wlDestroyWellList();
    }
    // Resets the same globals again, so a test that stops with an error or builds wells leaves
    // nothing behind for the next test.
    void TearDown() override {
        errptr = err_struct();
        reset_gsTimeSeriesRead();
        wlDestroyWellList();
    }
    // A run over `pattern` with groundwater on (or only a water table with gw false).
    main_var_struct& make_run(const std::vector<std::string>& pattern, bool gw = true) {
        // Replaces any earlier run record, so a test that calls make_run several times always
        // works on the newest run. This is also why errptr is reset by hand between the parts of
        // such tests.
        var = std::make_unique<run_record>();
        output_test::set_grid(var.get(), pattern);
        var->super_quiet = 1;
        var->toolbox_mode = 1;
        var->subsurface->gw_simulation = gw ? 1 : 0;
        var->subsurface_opts->water_table = 1;
        // The groundwater arrays are sized here, after the simulation and water-table flags are
        // set on the run.
        alloc_gw_arrays(var.get());
        // Cells are numbered from 1, so the array gets num_cells + 1 slots and slot 0 is left
        // unused. Every cell's ground is 100.0, and the bottom and table checks below compare
        // against that height.
        var->elev.alloc(var->num_cells + 1, "elev");
        for (int i = 1; i <= var->num_cells; ++i)
            var->elev[i] = 100.0;
        // Error output is pointed at the summary file, so the reader's messages and the summary
        // lines end up in one file that summary_text can return.
        EXPECT_TRUE(var->input->summary_fp.open(dir.file("summary.txt"), "w"));
        errptr.out = &var->input->summary_fp;
        return *var;
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string p = dir.file(name);
        korve_test::write_file(p, text);
        return p;
    }
    // Writes a map and opens it on fp, naming it in `name`.
    void give_map(gFILE& fp, std::string& name, const std::string& file,
                  const std::vector<std::string>& rows) {
        // The map's path is stored in `name` so that expected messages can quote it. If the open
        // fails, ASSERT_TRUE returns from this helper early.
        const std::string p = write(file, grass_map(rows));
        name = p;
        ASSERT_TRUE(fp.open(p, "r"));
    }
    std::string summary_text() {
        // errptr.out is cleared before the file is closed, so no later message is written to a
        // closed stream.
        errptr.out = nullptr;
        var->input->summary_fp.close();
        return korve_test::read_file(dir.file("summary.txt"));
    }
    // Uniform aquifer values so that Read_GW2 gets past conductivity and porosity.
    void uniform_aquifer(double k_cmh = 3.6, double por = 0.25) {
        var->subsurface->gw_unif_hycond_given = var->subsurface->gw_unif_porosity_given = 1;
        var->subsurface->gw_unif_hycond = k_cmh;
        var->subsurface->gw_unif_porosity = por;
    }
    void bound_map(const std::vector<std::string>& rows) {
        var->subsurface_opts->gw_boundfile_given = 1;
        give_map(var->subsurface->gw_boundfile_fp, var->subsurface_opts->gw_boundfile, "bound.asc",
                 rows);
    }

    korve_test::TempDir dir{"korve_gw"};
    std::unique_ptr<run_record> var;
};

TEST_F(GwInputs, WithoutWaterTableNothingIsRead) {
    make_run({"11"});
    var->subsurface_opts->water_table = 0;
    Read_GW1(var.get());
    EXPECT_EQ(var->soil->exfiltrate, nullptr);
    EXPECT_EQ(var->subsurface->elevgw[1], 0.0);
    EXPECT_EQ(var->subsurface->bottom_elev[1], 0.0);
}

TEST_F(GwInputs, TableAndBottomAreReadAndBottomKeptBelowGround) {
    make_run({"11"});
    give_map(var->subsurface->water_table_fp, var->subsurface_opts->water_table_file, "wt.asc",
             {"95 100"});
    // A bottom at the ground is lowered to it; it may not lie above the water table.
    give_map(var->subsurface->aquifer_bottom_fp, var->subsurface_opts->aquifer_bottom_file,
             "bot.asc", {"80 100"});
    const std::string out = captured([&] { Read_GW1(var.get()); });
    ASSERT_EQ(errptr.stop, 0);
    // Cell 2's water table is given as 100, the same as the ground height set in make_run, and it
    // is read back unchanged.
    EXPECT_EQ(var->subsurface->elevgw[2], 100.0);
    EXPECT_EQ(var->subsurface->bottom_elev[1], 80.0);
    EXPECT_EQ(var->subsurface->bottom_elev[2], 100.0);
    // Reading a water table is what allocates exfiltrate. The test above, without a table, checks
    // that it stays null.
    EXPECT_NE(var->soil->exfiltrate, nullptr);
    EXPECT_EQ(out, "Aquifer bottom elevation 100.000000 for cell 2 is at or above ground surface "
                   "elevation 100.000000 \nAquifer bottom elevation set to ground elevation ");
    EXPECT_EQ(summary_text(),
              "reading water table map from file: " + var->subsurface_opts->water_table_file +
                  "\nreading aquifer bottom map from file: " +
                  var->subsurface_opts->aquifer_bottom_file + "\n");
}

TEST_F(GwInputs, RichardsWithoutGroundwaterPutsTheBottomJustBelowTheTable) {
    make_run({"11"}, false);
    // With groundwater off but Richards infiltration on, the bottom is placed one aquifer_delta_z
    // below the table: 95 - 0.1 = 94.9, and 96.5 - 0.1 = 96.4.
    var->input->inf_richards = 1;
    // The test sizes bottom_elev itself, for two cells plus the unused slot 0.
    var->subsurface->bottom_elev.alloc(3, "bottom_elev");
    give_map(var->subsurface->water_table_fp, var->subsurface_opts->water_table_file, "wt.asc",
             {"95 96.5"});
    Read_GW1(var.get());
    EXPECT_DOUBLE_EQ(var->subsurface->bottom_elev[1], 94.9);
    EXPECT_DOUBLE_EQ(var->subsurface->bottom_elev[2], 96.4);
    EXPECT_EQ(var->subsurface->aquifer_delta_z, 0.1);
}

TEST_F(GwInputs, BoundaryMapWinsOverTheTableAndConversionsApply) {
    make_run({"111"});
    var->options->mapping_table = 1;
    var->input->mtable_flags.groundwater_boundary = 1;
    // Cell 2 carries code 6, the flux cell that the table below feeds. Cell 3 carries code 3,
    // which only produces the message checked at the end.
    bound_map({"2 6 3"});
    // The mapping table holds only its header. Because the boundary map is given, the groundwater
    // boundary flag set on the table does not make the reader use the table.
    std::strcpy(var->input->mapping_table_file, write("t.cmt", "KORVE_INDEX_MAP_TABLES\n").c_str());
    // The first line of the table is the row count, and each later line is row, column, flux. The
    // expected values match dividing each flux by 86400 and by the cell area of 100 × 100: 86400
    // gives 1e-4 and -8640 gives -1e-5.
    var->subsurface->gw_fluxboundtable_file = write("flux.txt", "2\n1 2 86400\n1 3 -8640\n");
    uniform_aquifer();
    var->gridsize = 100.0;
    const std::string out = captured([&] { Read_GW2(var.get()); });
    ASSERT_EQ(errptr.stop, 0) << out;
    const subsurface_state& s = *var->subsurface;
    EXPECT_EQ(s.gwbound[1], 2);
    EXPECT_EQ(s.gwbound[3], 3); // reported, then an ordinary cell
    EXPECT_NEAR(s.qwell_static[2], 1e-4, 1e-18);
    EXPECT_NEAR(s.qwell_static[3], -1e-5, 1e-18);
    EXPECT_NEAR(s.gw_Kx_hycond[1], 1e-5, 1e-20);
    EXPECT_NEAR(s.gw_Ky_hycond[3], 1e-5, 1e-20);
    EXPECT_EQ(s.STOR[2], 0.25);
    EXPECT_EQ(s.DELX[1], 100.0);
    EXPECT_EQ(s.DELY[1], 100.0);
    EXPECT_EQ(out, "You can't have a dynamic wells in the groundwater boundary map. You must use "
                   "the\nWELL_TABLE table in the mapping table file\n");
    EXPECT_EQ(summary_text(),
              "reading groundwater boundary file: " + var->subsurface_opts->gw_boundfile + "\n");
}

TEST_F(GwInputs, BoundaryTableValuesAreTruncatedAndAquiferComesFromTheTable) {
    make_run({"11"});
    var->options->mapping_table = 1;
    var->input->mtable_flags.groundwater_boundary = var->input->mtable_flags.groundwater = 1;
    const std::string map = write("zones.asc", grass_map({"1 2"}));
    // The boundary column holds 2.9 and 1; 2.9 is read back as code 2. The groundwater rows give
    // conductivity in cm/h and then porosity: 7.2 cm/h becomes 2e-5 m/s in cell 2.
    const std::string table = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + map + " Zones\n" +
                              "GROUNDWATER_BOUNDARY Zones\nNUM_IDS 2\nheader\n" + row("1", "2.9") +
                              row("2", "1") + "GROUNDWATER Zones\nNUM_IDS 2\nheader\n" +
                              row("1", "3.6 0.3") + row("2", "7.2 0.35");
    std::strcpy(var->input->mapping_table_file, write("t.cmt", table).c_str());
    Read_GW2(var.get());
    ASSERT_EQ(errptr.stop, 0);
    const subsurface_state& s = *var->subsurface;
    EXPECT_EQ(s.gwbound[1], 2);
    EXPECT_EQ(s.gwbound[2], 1);
    EXPECT_NEAR(s.gw_Kx_hycond[2], 2e-5, 1e-20);
    EXPECT_EQ(s.gw_array_porosity[2], 0.35);
    const std::string sum = summary_text();
    EXPECT_NE(sum.find("reading groundwater boundary file from the mapping table\n"),
              std::string::npos);
    EXPECT_NE(sum.find("reading hyd. cond. map from the master table file\n"), std::string::npos);
    EXPECT_NE(sum.find("reading porosity map from the master table file\n"), std::string::npos);
}

TEST_F(GwInputs, ConductivityMapWithTablePorosityReadsTheTableForItsSecondValue) {
    make_run({"11"});
    var->options->mapping_table = 1;
    var->input->mtable_flags.groundwater = 1;
    bound_map({"1 1"});
    // The conductivity map's value of 36 cm/h becomes 1e-4 m/s, so the table's 7.2 is not used for
    // conductivity. Only the table's second value, the porosity 0.3, is taken from it.
    var->subsurface->gw_hycond_map = 1;
    give_map(var->subsurface->gw_hycond_map_fp, var->subsurface_opts->gw_hycond_map_file, "k.asc",
             {"36 36"});
    const std::string map = write("zones.asc", grass_map({"1 1"}));
    std::strcpy(var->input->mapping_table_file,
                write("t.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + map +
                                   " Zones\nGROUNDWATER Zones\nNUM_IDS 1\nheader\n" +
                                   row("1", "7.2 0.3"))
                    .c_str());
    Read_GW2(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_NEAR(var->subsurface->gw_Kx_hycond[1], 1e-4, 1e-18);
    EXPECT_EQ(var->subsurface->gw_array_porosity[2], 0.3);
}

// Without a source for the conductivity, or for the porosity, the reader stops at once.
TEST_F(GwInputs, NoConductivityOrPorositySourceIsError126) {
    // In the first pass neither uniform value is flagged as given. In the second pass only
    // conductivity is given, so the missing porosity alone must raise error 126.
    for (const bool conductivity_given : {false, true}) {
        SCOPED_TRACE(conductivity_given);
        // The stop flag left by the previous pass is cleared so that each pass checks its own
        // error.
        errptr = err_struct();
        make_run({"11"});
        bound_map({"1 1"});
        var->subsurface->gw_unif_hycond_given = conductivity_given ? 1 : 0;
        var->subsurface->gw_unif_hycond = 3.6;
        Read_GW2(var.get());
        EXPECT_EQ(errptr.code, 126);
        EXPECT_EQ(errptr.stop, 1);
    }
}

TEST_F(GwInputs, FluxTableFaultsStopNamingFileAndLine) {
    struct tcase {
        const char* text;
        const char* want;
    };
    // The grid is one row of three cells, with the flux cell at column 1. Each text breaks the
    // table's format in one way: too few rows, row 0, column 4 outside the grid, words where
    // numbers belong, a fractional count, an infinite flux, and a line that is missing its values.
    const tcase cases[] = {
        {"2\n1 1 5\n", "ends before line 3"},
        {"1\n0 1 5\n", "line 2 of file"},
        {"1\n1 4 5\n", "names row 1 column 4, outside the grid of 1 rows and 3 columns"},
        {"2\n1 1 5\n1 x 5\n", "line 3: the column \"x\" is not a number"},
        {"many\n", "line 1: the count \"many\" is not a number"},
        {"1.5\n1 1 5\n", "line 1: the count \"1.5\" is not a whole number"},
        {"1\n1 1 1e999\n", "line 2: the flux \"1e999\" is not a finite number"},
        {"1\n1\n", "unreadable line 2 of file"},
    };
    // Each case starts a fresh run and error record, so a stop from one case cannot satisfy the
    // next case's check.
    for (const tcase& t : cases) {
        errptr = err_struct();
        make_run({"110"});
        bound_map({"6 1 0"});
        uniform_aquifer();
        var->subsurface->gw_fluxboundtable_file = write("flux.txt", t.text);
        const std::string out = captured([&] { Read_GW2(var.get()); });
        EXPECT_EQ(errptr.stop, 1) << t.text;
        EXPECT_NE(out.find(t.want), std::string::npos) << out;
        EXPECT_NE(out.find("flux.txt"), std::string::npos) << out;
    }
}

TEST_F(GwInputs, MissingFluxTableStopsTheReader) {
    make_run({"11"});
    bound_map({"6 1"});
    // The file is never written, so opening it fails. The stop comes even though no aquifer values
    // are given.
    var->subsurface->gw_fluxboundtable_file = dir.file("none.txt");
    const std::string out = captured([&] { Read_GW2(var.get()); });
    EXPECT_NE(out.find("Can't open static flux table file: " + dir.file("none.txt") + "\n"),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(GwInputs, NamedFluxTableIsReadWithoutFluxCells) {
    make_run({"11"});
    bound_map({"1 1"});
    uniform_aquifer();
    // No cell has code 6, but this flag makes the reader load the table anyway. 864 arrives in
    // cell 2 as 864 / 86400 / 100.
    var->job->gw_flux_boundtable = 1;
    var->subsurface->gw_fluxboundtable_file = write("flux.txt", "1\n1 2 864\n");
    Read_GW2(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_NEAR(var->subsurface->qwell_static[2], 864.0 / 86400.0 / 100.0, 1e-18);
}

class GwWells : public GwInputs {
  protected:
    // Wells on a 2 x 3 grid whose last column lies outside the watershed.
    void read_wells(const std::string& index_rows, const std::string& table_rows) {
        // The third column is masked out with 0, so only four cells are numbered: cells 1 and 2 in
        // row 1, and cells 3 and 4 in row 2.
        make_run({"110", "110"});
        var->subsurface_opts->use_wells = 1;
        var->options->mapping_table = 1;
        bound_map({"6 1 0", "1 1 0"});
        uniform_aquifer();
        var->job->gw_flux_boundtable = 1;
        // This path is never written. The runs still succeed, which shows the flux table is not
        // opened when wells are used.
        var->subsurface->gw_fluxboundtable_file = dir.file("none.txt");
        const std::string map = write("wells.asc", index_rows);
        std::strcpy(var->input->mapping_table_file,
                    write("t.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + map +
                                       " Wells\nWELL_TABLE Wells\nNUM_IDS 2\nheader\n" + table_rows)
                        .c_str());
        out = captured([&] { Read_GW2(var.get()); });
    }
    // Copies each well from the head of the global list to its tail, so the order matches the
    // order of the list.
    std::vector<well_struct> wells() const {
        std::vector<well_struct> w;
        for (const well_struct* p = wlFirstWell(); p != nullptr; p = p->next)
            w.push_back(*p);
        return w;
    }
    std::string out;
};

TEST_F(GwWells, TableRowsBecomeOneWellPerCell) {
    // ID 1 appears at row 1 column 1 (cell 1) and at row 1 column 3, which is outside the
    // watershed. ID 2 appears at row 2 column 2 (cell 4). A row flagged 1 puts its second value in
    // ts_index, while a row flagged 0 puts it in rate.
    read_wells(grass_map({"1 0 1", "0 2 0"}), row("1", "0 0.05 9") + row("2", "1 7 0"));
    ASSERT_EQ(errptr.stop, 0) << out;
    const auto w = wells();
    ASSERT_EQ(w.size(), 2u); // the ID outside the watershed makes no well
    // The list holds the last placed first: cell 4 (row 2), then cell 1.
    EXPECT_EQ(w[0].cell, 4);
    EXPECT_EQ(w[0].ts_flag, 1);
    EXPECT_EQ(w[0].ts_index, 7);
    EXPECT_EQ(w[1].cell, 1);
    EXPECT_EQ(w[1].ts_flag, 0);
    EXPECT_EQ(w[1].rate, 0.05);
    EXPECT_EQ(var->subsurface->qwell_static[1], 0.0); // no flux table with wells
    std::vector<double> q(5, 0.0);
    // Cell 1's static well puts its rate of 0.05 into q[1], divided by 100.
    wlUpdateWellFlux(q.data(), 4, 0.0, 10.0);
    EXPECT_DOUBLE_EQ(q[1], 0.05 / 100.0);
}

TEST_F(GwWells, SameIdTwiceGivesTwoWells) {
    // Both of ID 1's cells get their own well with ID 1's rate. ID 2 appears on no cell and makes
    // no well.
    read_wells(grass_map({"1 1 0", "0 0 0"}), row("1", "0 0.02 0") + row("2", "0 0.01 0"));
    ASSERT_EQ(errptr.stop, 0) << out;
    const auto w = wells();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].rate, 0.02);
    EXPECT_EQ(w[1].rate, 0.02);
}

TEST_F(GwWells, IdMissingFromTheTableIsReportedAndTheOthersBuilt) {
    // ID 3 at cell [2,2] has no row in the table. The reader reports it and sets the stop flag,
    // but still builds the well in cell 1.
    read_wells(grass_map({"1 0 0", "0 3 0"}), row("1", "0 0.02 0") + row("2", "0 0.01 0"));
    EXPECT_NE(out.find("Error: A well was found in the index map (cell [2,2]) that \n"
                       "  was not found in the well table.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);
    ASSERT_EQ(wells().size(), 1u);
    EXPECT_EQ(wells()[0].cell, 1);
}

TEST_F(GwWells, MappingTableFaultsAreErrors64To66) {
    make_run({"11"});
    var->subsurface_opts->use_wells = 1;
    bound_map({"1 1"});
    // Three separate faults follow: the mapping table file does not exist, the file has no
    // WELL_TABLE entries, and the index map named in the file does not exist. Each starts from a
    // fresh run and error record.
    std::strcpy(var->input->mapping_table_file, dir.file("none.cmt").c_str());
    std::string o = captured([&] { Read_GW2(var.get()); });
    EXPECT_NE(o.find("Unable to open Mapping Table file: "), std::string::npos) << o;

    errptr = err_struct();
    make_run({"11"});
    var->subsurface_opts->use_wells = 1;
    bound_map({"1 1"});
    std::strcpy(var->input->mapping_table_file, write("t.cmt", "KORVE_INDEX_MAP_TABLES\n").c_str());
    o = captured([&] { Read_GW2(var.get()); });
    EXPECT_NE(o.find("no entries found in table WELL_TABLE"), std::string::npos) << o;

    errptr = err_struct();
    make_run({"11"});
    var->subsurface_opts->use_wells = 1;
    bound_map({"1 1"});
    std::strcpy(var->input->mapping_table_file,
                write("t.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + dir.file("gone.asc") +
                                   " Wells\nWELL_TABLE Wells\nNUM_IDS 1\nheader\n" +
                                   row("1", "0 1 0"))
                    .c_str());
    o = captured([&] { Read_GW2(var.get()); });
    EXPECT_NE(o.find("Unable to open index file " + dir.file("gone.asc")), std::string::npos) << o;
}

TEST_F(GwInputs, WellLocationsAreReadAndRangeChecked) {
    make_run({"11"});
    bound_map({"1 1"});
    uniform_aquifer();
    var->subsurface->gw_well_level = 1;
    // The first line is the well count, and each later line is a row and a column. The second
    // well's column of 2 is stored 1-based in well_column[2].
    ASSERT_TRUE(var->subsurface->out_well_location_fp.open(write("wl.txt", "2\n1 1\n1 2\n"), "r"));
    Read_GW2(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->subsurface->num_wells, 2);
    EXPECT_EQ(var->subsurface->well_column[2], 2);

    make_run({"11"});
    bound_map({"1 1"});
    uniform_aquifer();
    var->subsurface->gw_well_level = 1;
    var->subsurface_opts->out_well_location_file = dir.file("wl2.txt");
    ASSERT_TRUE(var->subsurface->out_well_location_fp.open(write("wl2.txt", "1\n2 1\n"), "r"));
    std::string o = captured([&] { Read_GW2(var.get()); });
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(o.find("line 2 of file " + dir.file("wl2.txt")), std::string::npos) << o;

    // The count is bounded before it sizes the lists.
    errptr = err_struct();
    make_run({"11"});
    bound_map({"1 1"});
    uniform_aquifer();
    var->subsurface->gw_well_level = 1;
    var->subsurface_opts->out_well_location_file = dir.file("wl3.txt");
    ASSERT_TRUE(
        var->subsurface->out_well_location_fp.open(write("wl3.txt", "2147483647\n1 1\n"), "r"));
    o = captured([&] { Read_GW2(var.get()); });
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(o.find("wl3.txt, line 1: the well count 2147483647 is outside 0..1000000"),
              std::string::npos)
        << o;
}

} // namespace
