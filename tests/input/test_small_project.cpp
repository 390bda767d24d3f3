// The small uniform-rain project of tests/data/small_project through the start-up steps of
// this module: read, checked, its files opened and its grid built, without any error.
#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/gfile.h"
#include "input/checks.h"
#include "input/connectivity.h"
#include "input/input_state.h"
#include "output/output_state.h"
#include "input/mask.h"
#include "input/openfiles.h"
#include "input/options.h"
#include "input/readprj.h"
#include "input/run_state_fixture.h"
#include "overland/overland_options.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "run/unbuilt.h"

namespace {

// Adds to RunStateTest a data folder and the two allocation steps this test runs by hand between
// the library's start-up calls.
class SmallProject : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        // The folder string ends in a slash, so it names the directory itself and not a file
        // prefix.
        std::string folder = std::string(KORVE_TEST_DATA) + "/small_project/";
        SetProjectFolder(folder);
    }
    // The test stands in for the steps between these (grid values and array allocation).
    void grid_and_arrays() {
        // The grid values are copied from the job after main_openfiles; the mask is sized one row
        // and one column beyond rows and cols.
        var->rows = var->job->rows;
        var->cols = var->job->cols;
        var->gridsize = var->job->gridsize;
        var->outrow = var->job->outrow;
        var->outcol = var->job->outcol;
        var->mask.alloc(var->rows + 1, var->cols + 1, "mask");
    }
    // Must run after read_watershed_mask, which counts the watershed cells into num_cells (13
    // here). The arrays are then read at indexes 1 to num_cells, as the slope loop below does.
    void cell_arrays() {
        const int n = var->num_cells;
        var->elev.alloc(n, "elev");
        var->rightcon.alloc(n, "connectivity");
        var->belowcon.alloc(n, "connectivity");
        var->abovecon.alloc(n, "connectivity");
        var->leftcon.alloc(n, "connectivity");
        var->sox.alloc(n, "slopes");
        var->soy.alloc(n, "slopes");
        var->sox2.alloc(n, "slopes");
        var->soy2.alloc(n, "slopes");
    }
};

TEST_F(SmallProject, ReadsChecksOpensAndBuildsItsGrid) {
    std::string prj = std::string(KORVE_TEST_DATA) + "/small_project/small.prj";
    install_process_cards(); // the folders' cards, as a run has them
    // Output printed from here on is collected until captured() is called, and the transcript
    // check below compares it whole.
    capture();
    main_readprj(prj.data(), var.get());
    // Each ASSERT ends the test at the first failing step, so later steps never run on a half-read
    // project. The checks and file opening are judged by errptr.code, the reading steps by
    // errptr.stop.
    ASSERT_EQ(errptr.stop, 0);
    main_check_unbuilt_features(var.get());
    ASSERT_EQ(errptr.stop, 0);
    main_consistency_checks(var.get());
    ASSERT_EQ(errptr.code, 0);
    main_openfiles(var.get());
    ASSERT_EQ(errptr.code, 0);
    grid_and_arrays();
    read_watershed_mask(var.get());
    cell_arrays();
    Read_Elevation_Map(var.get());
    ASSERT_EQ(errptr.stop, 0);
    main_BuildCheckConnectivity(var.get());
    main_calc_slopes(var.get());
    main_calc_slopes_2_Sides(var.get());
    const std::string out = captured();
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(errptr.code, 0);

    // Only the project reading, the mask, the elevations and the connectivity print anything. The
    // checks, the file opening and both slope steps add no line to the transcript.
    EXPECT_EQ(out, "reading run parameters from project file: " + prj +
                       "\n\nfinished reading project file\n"
                       "reading watershed mask from file: small.msk\n"
                       "number of grid cells in watershed: 13\n"
                       "reading elevation map from file: small.ele\n"
                       "outlet is in grid cell: 13\n"
                       "building cell to cell connectivity information\n");
    EXPECT_EQ(var->forcing->precip_unif, 1);
    EXPECT_EQ(var->forcing->rain_intensity, 25.4);
    EXPECT_EQ(var->forcing->rain_duration, 30.0);
    EXPECT_EQ(var->overland_opts->manning_n_given, 1);
    EXPECT_EQ(var->start_yyyymmdd, 20010704);
    EXPECT_EQ(var->num_cells, 13);
    EXPECT_EQ(var->outlet_cell, 13);
    // 900 is one cell's area: the mask map below spans 120 east over 4 columns and 150 north over
    // 5 rows, so each cell is 30 by 30.
    EXPECT_DOUBLE_EQ(var->input->watershed_area, 13 * 900.0);
    EXPECT_EQ(var->elev[13], 100.5);
    // In the mask map, cell 12 sits directly north of the outlet cell 13, so each is the other's
    // below and above neighbour.
    EXPECT_EQ(var->belowcon[12], 13);
    EXPECT_EQ(var->abovecon[13], 12);
    // Every cell has the same north-south slope: a fall of 2 over the 30 m cell size.
    for (int i = 1; i <= 13; ++i)
        EXPECT_DOUBLE_EQ(var->soy[i], 2.0 / 30.0) << i;
    EXPECT_DOUBLE_EQ(var->sox[3], 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(var->sox[6], -1.0 / 30.0); // no east neighbour: the previous cell's slope
    // The two-sided slope of cell 4 is half the 1/30 one-sided slope of cell 3.
    EXPECT_DOUBLE_EQ(var->sox2[4], 1.0 / 60.0);

    // The written files are in the output folder; the summary holds the start-up lines.
    errptr.out = nullptr;
    // Closing the summary file flushes it, so read_file sees every line written. With errptr.out
    // cleared, output no longer goes to the capture.
    var->input->summary_fp.close();
    // The summary holds the messages from the mask reading onward but not the project-reading
    // lines, which were printed before main_openfiles opened it.
    EXPECT_EQ(korve_test::read_file(path("small.sum")),
              "reading watershed mask from file: small.msk\n"
              "number of grid cells in watershed: 13\n"
              "reading elevation map from file: small.ele\n"
              "outlet is in grid cell: 13\n");
    // After a header giving the bounds and size, the map lists cell numbers row by row from the
    // north, with 0 for grid cells outside the watershed.
    EXPECT_EQ(korve_test::read_file(path("maskmap")), "north:    150.00\n"
                                                      "south:      0.00\n"
                                                      "east:    120.00\n"
                                                      "west:      0.00\n"
                                                      "rows:     5\n"
                                                      "cols:     4\n"
                                                      "0 1 2 0 \n"
                                                      "3 4 5 6 \n"
                                                      "7 8 9 10 \n"
                                                      "0 11 12 0 \n"
                                                      "0 0 13 0 \n");
    EXPECT_TRUE(var->output->outlet_hydro_fp);
}

} // namespace
