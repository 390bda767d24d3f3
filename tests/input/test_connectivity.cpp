// Cell neighbours, and one-sided and centred slopes.
#include <string>
#include <vector>

#include "input/connectivity.h"
#include "input/connectivity_fixture.h"
#include "overland/overland_state.h"

namespace {

class Connectivity : public ConnectivityTest {
  protected:
    // Runs the three steps; returns the screen output.
    std::string build() {
        // Slopes are computed only when connectivity building did not set the stop flag; the
        // captured screen text is returned either way.
        capture();
        main_BuildCheckConnectivity(var.get());
        if (errptr.stop == 0) {
            main_calc_slopes(var.get());
            main_calc_slopes_2_Sides(var.get());
        }
        return captured();
    }
};

TEST_F(Connectivity, NeighboursFromTheNumberedMask) {
    // 1 2 .
    // 3 . 4
    grid(2, 3, {1, 1, 0, 1, 0, 1}, {0, 0, 0, 0});
    // Each neighbour array holds a cell number, 0 meaning none: cell 1 has cell 2 to its right and
    // cell 3 below, and cell 4 has no neighbours at all.
    EXPECT_EQ(build(), "building cell to cell connectivity information\n");
    EXPECT_EQ(values(var->rightcon), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ(values(var->leftcon), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(values(var->belowcon), (std::vector<int>{3, 0, 0, 0}));
    EXPECT_EQ(values(var->abovecon), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(var->ov->low_spot_flow_cell, nullptr);
}

TEST_F(Connectivity, QuietRunsBuildSilently) {
    grid(1, 1, {1}, {0});
    // toolbox_mode silences the progress line that a normal run prints.
    var->toolbox_mode = 1;
    EXPECT_EQ(build(), "");
}

TEST_F(Connectivity, SlopesAlongARow) {
    // Elevations 10, 9, 7: the one-sided sox is 10-9=1 and 9-7=2, and the last cell repeats 2; the
    // centred sox2 gives (10-7)/2=1.5 in the middle and the one-sided values at the ends.
    grid(1, 3, {1, 1, 1}, {10, 9, 7});
    build();
    EXPECT_EQ(values(var->sox), (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(values(var->sox2), (std::vector<double>{1, 1.5, 2}));
    EXPECT_EQ(values(var->soy), (std::vector<double>{0, 0, 0}));
    // The arrays are 1-based: `values` lists the cells, while index 0 is left at 0.
    EXPECT_EQ(var->sox[0], 0.0);
}

TEST_F(Connectivity, SlopesDownAColumn) {
    // With cell size 0.5: soy is (10-9)/0.5=2, then (9-7)/0.5=4, repeated for the last cell; soy2
    // has the opposite sign, for example (7-10)/(2·0.5)=-3 in the middle.
    grid(3, 1, {1, 1, 1}, {10, 9, 7}, 0.5);
    build();
    EXPECT_EQ(values(var->soy), (std::vector<double>{2, 4, 4}));
    EXPECT_EQ(values(var->soy2), (std::vector<double>{-2, -3, -4}));
}

// An isolated cell copies the previous cell's slopes except `soy`, which stays 0.
TEST_F(Connectivity, IsolatedCellCopiesThePreviousSlopes) {
    // 1 2 .
    // 3 . .
    // . . 4
    grid(3, 3, {1, 1, 0, 1, 0, 0, 0, 0, 1}, {10, 8, 9, 3});
    build();
    EXPECT_EQ(values(var->sox), (std::vector<double>{2, 2, 2, 2}));
    EXPECT_EQ(values(var->sox2), (std::vector<double>{2, 2, 2, 2}));
    EXPECT_EQ(values(var->soy), (std::vector<double>{1, 0, 1, 0}));
    EXPECT_EQ(values(var->soy2), (std::vector<double>{-1, -1, -1, -1}));
}

} // namespace
