// The small uniform-rain project of tests/data/small_project through the start-up steps of
// this module: read, checked, its files opened and its grid built, without any error.
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/gfile.h"
#include "run/unbuilt.h"
#include "input/checks.h"
#include "input/connectivity.h"
#include "input/mask.h"
#include "input/openfiles.h"
#include "input/readprj.h"
#include "input/run_state_fixture.h"

namespace {

class SmallProject : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        std::string folder = std::string(KORVE_TEST_DATA) + "/small_project/";
        SetProjectFolder(folder);
    }
    // The test stands in for the steps between these (grid values and array allocation).
    void grid_and_arrays() {
        v->rows = v->job.rows;
        v->cols = v->job.cols;
        v->gridsize = v->job.gridsize;
        v->outrow = v->job.outrow;
        v->outcol = v->job.outcol;
        i2_alloc(&v->mask, v->rows + 1, v->cols + 1, "mask");
    }
    void cell_arrays() {
        const int n = v->num_cells;
        d_alloc(&v->elev, n, "elev");
        for (int** p : {&v->rightcon, &v->belowcon, &v->abovecon, &v->leftcon})
            l_alloc(p, n, "connectivity");
        for (double** p : {&v->sox, &v->soy, &v->sox2, &v->soy2})
            d_alloc(p, n, "slopes");
    }
};

TEST_F(SmallProject, ReadsChecksOpensAndBuildsItsGrid) {
    std::string prj = std::string(KORVE_TEST_DATA) + "/small_project/small.prj";
    capture();
    main_readprj(prj.data(), v.get());
    ASSERT_EQ(errptr.stop, 0);
    main_check_unbuilt_features(v.get());
    ASSERT_EQ(errptr.stop, 0);
    main_consistency_checks(v.get());
    ASSERT_EQ(errptr.code, 0);
    main_openfiles(v.get());
    ASSERT_EQ(errptr.code, 0);
    grid_and_arrays();
    read_watershed_mask(v.get());
    cell_arrays();
    Read_Elevation_Map(v.get());
    ASSERT_EQ(errptr.stop, 0);
    main_BuildCheckConnectivity(v.get());
    main_calc_slopes(v.get());
    main_calc_slopes_2_Sides(v.get());
    const std::string out = captured();
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(errptr.code, 0);

    EXPECT_EQ(out, "reading run parameters from project file: " + prj +
                       "\n\nfinished reading project file\n"
                       "reading watershed mask from file: small.msk\n"
                       "number of grid cells in watershed: 13\n"
                       "reading elevation map from file: small.ele\n"
                       "outlet is in grid cell: 13\n"
                       "building cell to cell connectivity information\n");
    EXPECT_EQ(v->precip_unif, 1);
    EXPECT_EQ(v->rain_intensity, 25.4);
    EXPECT_EQ(v->rain_duration, 30.0);
    EXPECT_EQ(v->manning_n_given, 1);
    EXPECT_EQ(v->start_yyyymmdd, 20010704);
    EXPECT_EQ(v->num_cells, 13);
    EXPECT_EQ(v->outlet_cell, 13);
    EXPECT_DOUBLE_EQ(v->watershed_area, 13 * 900.0);
    EXPECT_EQ(v->elev[13], 100.5);
    EXPECT_EQ(v->belowcon[12], 13);
    EXPECT_EQ(v->abovecon[13], 12);
    for (int i = 1; i <= 13; ++i)
        EXPECT_DOUBLE_EQ(v->soy[i], 2.0 / 30.0) << i;
    EXPECT_DOUBLE_EQ(v->sox[3], 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(v->sox[6], -1.0 / 30.0); // no east neighbour: the previous cell's slope
    EXPECT_DOUBLE_EQ(v->sox2[4], 1.0 / 60.0);

    // The written files are in the output folder; the summary holds the start-up lines.
    errptr.out = nullptr;
    v->summary_fp.close();
    EXPECT_EQ(korve_test::read_file(path("small.sum")),
              "reading watershed mask from file: small.msk\n"
              "number of grid cells in watershed: 13\n"
              "reading elevation map from file: small.ele\n"
              "outlet is in grid cell: 13\n");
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
    EXPECT_TRUE(v->outlet_hydro_fp);
}

} // namespace
