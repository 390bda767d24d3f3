// The summary file's start-up block (with and without the replacement values of the row after
// it) and the crash report of a negative depth.
#include <gtest/gtest.h>

#include "calibration/replace.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "output/summary_start.h"
#include "output_fixtures.h"
#include "run/run_record.h"

using namespace output_test;
using korve_test::read_file;
using korve_test::write_file;

namespace {

// Each test starts and ends with an empty replacement list, so a list read in one test never
// reaches the start-up rows of the next.
class SummaryStart : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        rpResetReplaceState();
    }
    void TearDown() override {
        rpResetReplaceState();
        OutputTest::TearDown();
    }
};

// The expected block opens with two blank lines, and its project path has to match the path that
// start_summary passes to main_sumfile_start.
const std::string kBlock = "\n\n_________KORVE start-up information________\n"
                           "Run parameters read from QRZ project file: runs/basin.prj\n";

// The two start-up rows in their order: the block, then the replacement values if any.
void start_summary(main_var_struct* var) {
    main_sumfile_start("runs/basin.prj");
    // With no replacement list set up, this row adds nothing, which is why the plain run's file
    // holds kBlock alone.
    main_sumfile_replacement(var);
}

TEST_F(SummaryStart, PlainRunWritesTheBlock) {
    run_record var;
    ASSERT_TRUE(var.input->summary_fp.open(path("run.sum"), "w"));
    // The rows write through errptr.out, so it points at the summary file only for the call and is
    // cleared before the file closes.
    errptr.out = &var.input->summary_fp;
    const std::string screen = captured([&] { start_summary(&var); });
    errptr.out = nullptr;
    var.input->summary_fp.close();
    EXPECT_EQ(read_file(path("run.sum")), kBlock);
    // The block goes only to the summary file; a plain run prints nothing on the screen.
    EXPECT_EQ(screen, "");
}

TEST_F(SummaryStart, ReplacementValuesFollowTheBlock) {
    // Two parameters, K with format "%d" and N with "%.2f", and a value file giving them 7 and
    // 0.5.
    write_file(path("p.in"), "2\n[K] \"%d\"\n[N] \"%.2f\"\n");
    write_file(path("v.in"), "7 0.5\n");
    // The list as the replacement module writes it.
    ASSERT_EQ(rpSetupParameterList(path("p.in")), 0);
    ASSERT_EQ(rpReadValueFile(path("v.in")), 0);
    gFILE list;
    ASSERT_TRUE(list.open(path("list"), "w"));
    // Writing the list once to its own file gives the exact bytes expected after kBlock and, from
    // the screen, the text a non-toolbox run must echo.
    const std::string list_screen = captured([&] { rpPrintValuesInList(list, 0); });
    list.close();
    // An empty screen copy would make the toolbox comparison below pass trivially.
    ASSERT_NE(list_screen, "");

    for (int toolbox : {0, 1}) {
        // Each run state empties the list when it goes, as each run of a batch sets it anew.
        ASSERT_EQ(rpSetupParameterList(path("p.in")), 0);
        ASSERT_EQ(rpReadValueFile(path("v.in")), 0);
        run_record var;
        var.toolbox_mode = toolbox;
        ASSERT_TRUE(var.input->summary_fp.open(path("run.sum"), "w"));
        errptr.out = &var.input->summary_fp;
        const std::string screen = captured([&] { start_summary(&var); });
        errptr.out = nullptr;
        var.input->summary_fp.close();
        // The summary must be the block followed by exactly the list's bytes, for both modes.
        EXPECT_EQ(read_file(path("run.sum")), kBlock + read_file(path("list"))) << toolbox;
        // A toolbox run keeps the values off the screen.
        EXPECT_EQ(screen, toolbox == 1 ? "" : list_screen) << toolbox;
    }
    // Without a summary file neither row writes anything, on the screen either.
    run_record closed;
    // This record's summary file is never opened.
    EXPECT_EQ(captured([&] { start_summary(&closed); }), "");
}

const std::string kAdvice =
    "The depth in the above overland flow grid cell has become negative due to \n"
    "numerical oscillations.  Most likely there is a problem with the DEM\n"
    "at the location shown.  You should use an editor to view the DEM and \n"
    "look for cells with exactly the same elevation.  Edit the elevation\n"
    "values to produce at least a slight slope in the general downslope\n"
    "direction.  Another possible problem might be water accumulation in the\n"
    "overland flow plane behind a 'dam' in the DEM.  REMEMBER: this model \n"
    "requires a high-quality DEM.  The model should run with 10 to 30 second\n"
    "time step on most DEM's.  Shorten the time step as a last resort.  Before\n"
    "decreasing the timestep, please make sure you have removed flat regions\n"
    "or 'digital dams' from the DEM.  A 'bad' DEM will cause nothing but \n"
    "headaches.  This model will run very well on a well-prepared DEM.\n"
    "\n"
    "Experience has shown that editing the DEM to improve runoff calculation\n"
    "stability has a minor effect on the outflow hydrograph.  While it is\n"
    "possible that you can smooth the DEM too much, but minor modifications will\n"
    "not alter the hydrograph significantly.\n";

TEST_F(SummaryStart, CrashReport) {
    // Active cells are numbered row by row from 1: row 1 holds cells 1 and 2, and row 2 holds cell
    // 3 at column 2 and cell 4 at column 3, so cell 3 reports row 2 column 2.
    int** mask = make_mask({"110", "011"});
    // Indexed by cell number, so cell 3 prints elev[3]=30.000000.
    double elev[] = {0, 10, 20, 30, 40};
    struct crash_case {
        int cell;
        std::string summary, screen;
    };
    // The summary copy starts with the stop line "at j=", while the screen copy ends with "program
    // stopped ... at grid=", each with the same middle part.
    const std::vector<crash_case> cases = {
        {3,
         "\nPROGRAM STOPPED FOR NEGATIVE DEPTH at j=3\n"
         "Negative overland depth at grid 3  row 2  column 2\n"
         "elev[3]=30.000000 time=    12.50\n" +
             kAdvice,
         "\nNegative overland depth at grid 3  row 2  column 2\n"
         "elev[3]=30.000000 time=    12.50\n" +
             kAdvice + "program stopped for negative depth at grid=3\n"},
        // A number the mask does not hold has no position and no elevation to read.
        {9, "\nPROGRAM STOPPED FOR NEGATIVE DEPTH at j=9\nelev[9]=nan time=    12.50\n" + kAdvice,
         "elev[9]=nan time=    12.50\n" + kAdvice +
             "program stopped for negative depth at grid=9\n"},
        {0, "\nPROGRAM STOPPED FOR NEGATIVE DEPTH at j=0\nelev[0]=nan time=    12.50\n" + kAdvice,
         "elev[0]=nan time=    12.50\n" + kAdvice +
             "program stopped for negative depth at grid=0\n"},
    };
    for (const auto& c : cases) {
        gFILE summary;
        ASSERT_TRUE(summary.open(path("crash.sum"), "w"));
        const std::string screen =
            captured([&] { crash_rept(summary, 2, 3, mask, elev, c.cell, 12.5); });
        summary.close();
        EXPECT_EQ(read_file(path("crash.sum")), c.summary) << c.cell;
        EXPECT_EQ(screen, c.screen) << c.cell;
        // The report only writes text; it leaves errptr's code and stop flag as they were.
        EXPECT_EQ(errptr.code, ERR_NONE);
        EXPECT_EQ(errptr.stop, 0);
    }
    // make_mask allocates the mask, and it is freed only after all three cases have used it.
    i2_free(&mask);
}

} // namespace
