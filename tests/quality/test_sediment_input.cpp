// The sediment start-up: cards into the records, the two sediment tables of the mapping table
// with their broken forms, the files it opens, and the derived values of each class.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <string>
#include <vector>

#include "input/mapping_table.h"
#include "input/run_state_fixture.h"
#include "output/output_state.h"
#include "quality/quality_options.h"
#include "quality/sediment_input.h"
#include "sed_fixture.h"
#include "run/run_record.h"

namespace {

using sed_test::row;
using sed_test::sed_row;

const std::string kSediments = "SEDIMENTS\nNUM_SED 2\nheader\n" + sed_row("2.65 0.5 0.1 sand.out") +
                               sed_row("2.65 0.01 0 \"fine out.txt\"");
const std::string kProps = "SOIL_EROSION_PROPS Land use\nNUM_IDS 2\nNUM_SED 2\nheader\n" +
                           row("1", "70 3e-5 1.5 0.2 1.1 0.25 0.75") +
                           row("2", "0 0 0 0 2 0.6 0.4");

class SedimentStartup : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        reset_gsTimeSeriesRead();
        // The grid has one row and three columns to match the index map written below, so the
        // map's three IDs land on cells 1 to 3.
        sed_test::build_grid(*var, 1, 3, {0.1});
        var->quality->ov_sed.reset();
        var->quality_opts->soil_erosion_given = 1;
        var->input->sed_flags.soil_erosion = 1;
        // Erosion method 3 comes back as the transport-capacity method, which the first test
        // checks as tc_method 3.
        var->quality_opts->soil_erosion = 3;
        // With SAND_SIZE 0.1 the 0.5 mm class counts as sand and the 0.01 mm class as wash load.
        var->quality_opts->sand_size = 0.1;
        var->quality_opts->water_temp = 20.0;
        var->quality_opts->outlet_sed_flux_file = path("sed.out");
        // The index map gives cell 1 ID 1, cell 2 ID 2 and cell 3 ID 1, so cells 1 and 3 share row
        // 1 of the erosion table.
        write("landuse.asc", "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n1 2 1\n");
    }
    void TearDown() override {
        reset_gsTimeSeriesRead();
        RunStateTest::TearDown();
    }
    // Writes the mapping table with `body` and sets the presence flags as the project reader
    // would.
    void table(const std::string& body) {
        // The index map's path is quoted so that a temporary folder with spaces in its name still
        // reads as one token.
        const std::string file =
            write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP \"" + path("landuse.asc") +
                                   "\" Land use\n" + body);
        // The path is written with a 2056-byte limit, so a longer path would be cut short.
        std::snprintf(var->input->mapping_table_file, 2056, "%s", file.c_str());
        // Read_Sediments goes by these flags rather than by scanning the file again, so they must
        // be set before run().
        SetupMTableFlags(file, &var->input->mtable_flags, 0, 0, "", 1);
    }
    // The result holds everything printed during start-up and by report(), so tests can search it
    // for a message.
    std::string run() {
        capture();
        Read_Sediments(var.get());
        report();
        return captured();
    }
};

// Table row 1 is 0.5 mm with 10% bound; row 2 is 0.01 mm, and its quoted output name keeps its
// space.
TEST_F(SedimentStartup, ReadsBothTablesIntoTheRecords) {
    table(kSediments + kProps);
    // With MAP_TYPE 1 the suspended-sediment card names a single file that start-up must be able
    // to open.
    var->quality_opts->vol_sed_susp_given = 1;
    var->job->map_type = 1;
    var->quality_opts->vol_sed_susp = path("susp.dat");
    const std::string out = run();
    ASSERT_EQ(errptr.stop, 0) << out;
    // The start-up texts end their lines, so nothing printed after them is glued on.
    EXPECT_NE(out.find("Reading sediments table from mapping table file\n"), std::string::npos);
    EXPECT_NE(out.find("Reading soil erosion properties table from mapping table file\n"),
              std::string::npos);
    const ov_sed_var_struct& s = *var->quality->ov_sed;
    EXPECT_EQ(var->input->sed_flags.num_sed_classes, 2);
    EXPECT_EQ(var->input->sed_flags.tc_method, 3);
    EXPECT_EQ(var->quality->sed_scheme, 1);
    EXPECT_DOUBLE_EQ(s.part_diam[1], 0.5);
    EXPECT_DOUBLE_EQ(s.f_bind[1], 0.1);
    EXPECT_EQ(s.output_filename[1], "sand.out");
    EXPECT_EQ(s.output_filename[2], "fine out.txt");
    // cells 1 and 3 carry ID 1, cell 2 ID 2
    EXPECT_DOUBLE_EQ(s.splash_K[1], 70.0);
    EXPECT_DOUBLE_EQ(s.splash_K[2], 0.0);
    EXPECT_DOUBLE_EQ(s.detach_crit[3], 0.2);
    EXPECT_DOUBLE_EQ(s.sed_K[2], 2.0);
    EXPECT_DOUBLE_EQ(s.sed_fract[1][1][SED_STORE_SOIL], 0.25);
    EXPECT_DOUBLE_EQ(s.sed_fract[2][2][SED_STORE_SOIL], 0.4);
    EXPECT_DOUBLE_EQ(s.sed_fract[3][2][SED_STORE_SOIL], 0.75);
    // the fine class comes first in the class order
    EXPECT_EQ(var->quality->sand[1], 1);
    EXPECT_EQ(var->quality->sand[2], 0);
    // sed_class maps a position in the class order to a table row: position 1 is row 2, the fine
    // class, and position 2 is row 1.
    EXPECT_EQ(s.sed_class[1], 2);
    EXPECT_EQ(s.sed_class[2], 1);
    EXPECT_EQ(var->quality->num_wash_classes, 1);
    EXPECT_EQ(var->quality->num_sand_classes, 1);
    // The density is the specific gravity times 998200, for example 2.65 × 998200 = 2645230.
    EXPECT_NEAR(var->quality->sed_density[1], 2.65 * 998200.0, 1e-6);
    EXPECT_TRUE(var->quality->outlet_sed_flux_fp.get_fp() != nullptr);
    // the dataset file was found writable and is left closed for the map writers
    EXPECT_TRUE(std::filesystem::exists(var->quality_opts->vol_sed_susp));
    EXPECT_NE(s.ov_qsconc, nullptr);
    // The flux buffer stays unallocated because MAX_SED_FLUX is not given in this test.
    EXPECT_EQ(s.ov_qsmax, nullptr);
}

// The run stops at start-up with the message of each broken input.
TEST_F(SedimentStartup, BrokenTablesStopTheRun) {
    struct broken {
        const char* what;
        std::string body;
        std::string expected;
    };
    // In the last case both rows carry ID 2, so ID 1 has no row; cell 1 is the first cell to hold
    // it and is the one named.
    const std::vector<broken> cases = {
        {"no SEDIMENTS block", kProps,
         "Error: Sediment transport specified but sediments table missing in the .cmt file.\n"},
        {"no erosion-properties block", kSediments,
         "Error: Unable to read the soil erosion properties table from mapping table file\n"},
        {"class counts differ",
         kSediments + "SOIL_EROSION_PROPS Land use\nNUM_IDS 2\nNUM_SED 3\nheader\n" +
             row("1", "1 1 1 1 1 1 1 1") + row("2", "1 1 1 1 1 1 1 1"),
         "Error: The number of sediments specified in the SEDIMENTS table is 2 while the number "
         "of sediments \nspecified in the SED_EROS_PROPS table is 3. The values must match.\n"},
        {"diameter 0",
         "SEDIMENTS\nNUM_SED 2\nheader\n" + sed_row("2.65 0.5 0 a") + sed_row("2.65 0 0 b") +
             kProps,
         "Error: row 2 of the SEDIMENTS table needs a particle diameter above 0 and a specific "
         "gravity above 1 (it gives 0 mm and 2.65) in "},
        {"specific gravity 1",
         "SEDIMENTS\nNUM_SED 2\nheader\n" + sed_row("1 0.5 0 a") + sed_row("2.65 0.1 0 b") + kProps,
         "Error: row 1 of the SEDIMENTS table needs a particle diameter above 0 and a specific "
         "gravity above 1 (it gives 0.5 mm and 1) in "},
        {"an ID without a row",
         kSediments + "SOIL_EROSION_PROPS Land use\nNUM_IDS 2\nNUM_SED 2\nheader\n" +
             row("2", "1 1 1 1 1 0.5 0.5") + row("2", "1 1 1 1 1 0.5 0.5"),
         "Error: the cell at row 1, column 1 of the index map "},
    };
    for (const broken& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's SetUp ran only once, so each case clears the stop flag and rebuilds the
        // record itself. Without this, the first failure would carry over into every later case.
        errptr = err_struct();
        var = std::make_unique<run_record>();
        SetUp();
        table(c.body);
        const std::string out = run();
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

TEST_F(SedimentStartup, EmptyErosionTableIsError66) {
    // NUM_IDS 0 with no rows must stop the run with a message, not be read as a valid empty table.
    table(kSediments + "SOIL_EROSION_PROPS Land use\nNUM_IDS 0\nNUM_SED 2\nheader\n");
    // The presence check takes a table with an opening index map as present.
    var->input->mtable_flags.sediment_erosion = 1;
    const std::string out = run();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("no entries found in table SOIL_EROSION_PROPS (NUM_IDS is 0)"),
              std::string::npos)
        << out;
}

// Each output file of the opening table that cannot be opened stops the run with code 4
// naming its role; MAX_SED_FLUX and VOL_SED_SUSP with MAP_TYPE 0 open nothing here.
TEST_F(SedimentStartup, OpeningTableNamesTheRole) {
    table(kSediments + kProps);
    // The folder does not exist, so every attempt to open this path fails.
    const std::string bad = path("no/such/folder/f.out");
    struct opening {
        const char* role;
        // The lambdas below capture nothing, so each one converts to this plain function pointer.
        void (*set)(main_var_struct&, const std::string&);
    };
    const std::vector<opening> cases = {
        {"output suspended sediment",
         [](main_var_struct& v, const std::string& f) {
             v.quality_opts->vol_sed_susp_given = 1;
             v.job->map_type = 1; // with MAP_TYPE 0 the card names a folder of grid files
             v.quality_opts->vol_sed_susp = f;
         }},
        {"output sediment flux",
         [](main_var_struct& v, const std::string& f) {
             v.quality_opts->max_sed_flux_given = 1;
             v.job->map_type = 1;
             v.quality_opts->max_sed_flux = f;
         }},
        {"outlet sediment hydrograph",
         [](main_var_struct& v, const std::string& f) {
             v.quality_opts->outlet_sed_flux_file = f;
         }},
        {"outlet sediment tss file",
         [](main_var_struct& v, const std::string& f) {
             v.quality_opts->outlet_sed_tss = 1;
             v.quality_opts->outlet_sed_tss_file = f;
         }},
    };
    for (const opening& c : cases) {
        SCOPED_TRACE(c.role);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        SetUp();
        table(kSediments + kProps);
        c.set(*var, bad);
        const std::string out = run();
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(out.find(std::string("Error: Unable to open ") + c.role +
                           " file.\n  (File: " + bad + ")\n"),
                  std::string::npos)
            << out;
    }
    // MAP_TYPE 0: the flux and suspended-sediment maps' names are folders of grid files,
    // which this step leaves alone.
    errptr = err_struct();
    // The fresh record leaves MAP_TYPE at 0, which is the case this part checks.
    var = std::make_unique<run_record>();
    SetUp();
    table(kSediments + kProps);
    var->quality_opts->max_sed_flux_given = var->quality_opts->vol_sed_susp_given = 1;
    var->quality_opts->max_sed_flux = bad;
    var->quality_opts->vol_sed_susp = bad;
    const std::string out = run();
    EXPECT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(var->output->max_sed_flux_fp.get_fp(), nullptr);
    EXPECT_EQ(var->output->vol_sed_susp_fp.get_fp(), nullptr);
    // The flux buffer is still allocated when MAX_SED_FLUX is given, even though no file is
    // opened.
    EXPECT_NE(var->quality->ov_sed->ov_qsmax, nullptr);
}

// Without SAND_SIZE every class is sand; a diameter equal to SAND_SIZE is sand.
TEST_F(SedimentStartup, SandFromSandSizeOn) {
    // Size 0 turns sand classing off. Size 0.5 equals row 1's diameter, which shows the comparison
    // includes equality.
    for (double size : {0.0, 0.5}) {
        SCOPED_TRACE(size);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        SetUp();
        var->quality_opts->sand_size = size;
        table(kSediments + kProps);
        run();
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->quality->sand[1], 1);
        // With size 0 both rows are sand, which leaves no wash classes; with size 0.5 only the
        // 0.01 mm row is wash.
        EXPECT_EQ(var->quality->sand[2], 0 + (size == 0.0 ? 1 : 0));
        EXPECT_EQ(var->quality->num_wash_classes, size == 0.0 ? 0 : 1);
    }
}

TEST(SedimentDerived, ViscosityAndFallVelocity) {
    // The viscosity is the same at 0 and at -5 degrees, so temperatures below zero give the value
    // for 0.
    EXPECT_NEAR(sed_kin_viscosity(0.0), 1.7847e-6, 1e-10);
    EXPECT_NEAR(sed_kin_viscosity(-5.0), 1.7847e-6, 1e-10);
    EXPECT_NEAR(sed_kin_viscosity(20.0), 9.9882e-7, 1e-11);
    const double nu = sed_kin_viscosity(20.0);
    struct fall {
        double d_mm, w, tol;
    };
    // From 0.01 mm to 0.1 mm the velocity grows a hundredfold, as d squared (9.003e-5 to
    // 9.003e-3). Just above 0.1 mm it drops to 8.553e-3, so a different law applies past 0.1 mm
    // and the boundary belongs to the lower law.
    for (const fall& f : std::vector<fall>{{0.01, 9.003e-5, 1e-8},
                                           {0.1, 9.003e-3, 1e-6},
                                           {0.1000001, 8.553e-3, 1e-6},
                                           {0.2, 2.695e-2, 1e-5},
                                           {1.0, 0.1123, 1e-4}}) {
        SCOPED_TRACE(f.d_mm);
        // Diameters go in as metres, hence the division by 1000, with specific gravity 2.65 and
        // the viscosity at 20 degrees.
        EXPECT_NEAR(sed_fall_velocity(f.d_mm / 1000.0, 2.65, nu), f.w, f.tol);
    }
}

} // namespace
