// Channel lakes during the run: the level pool rising and falling through its search list
// with its volume ledger, cells taken with their water and released, the dry lake, the
// maximum-extent warning, merging lakes, rating-table lakes, evaporation and the map depths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chan_fixture.h"
#include "channel/channel_state.h"
#include "channel/lake_step.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "overland/overland_state.h"
#include "subsurface/subsurface_state.h"

namespace {

// Cells of the fixture grid by row and column (4 columns, 10 m cells).
int cell(int row, int col) {
    return (row - 1) * 4 + col;
}

// A channel file with one lake link per entry of `lakes`, each "cards" text holding the lake's
// own cards (INITWSE, NUMRATE, NUMPTS ...).
std::string lakes_file(const std::vector<std::string>& lakes) {
    std::string connects, blocks;
    const int n = static_cast<int>(lakes.size());
    for (int l = 1; l <= n; ++l) {
        connects +=
            "CONNECT " + std::to_string(l) + " " + std::to_string(l == n ? 0 : l + 1) + " 0\n";
        blocks += "LINK " + std::to_string(l) + "\nLAKE\n" + lakes[l - 1];
    }
    return chan_file(n, 2, connects, blocks);
}

class LakeStepTest : public ChanTest {
  protected:
    // Reads the lakes over first-row cells at ground 100, 100.5, 101 and 101.5 (the search
    // order of a level pool), with overland depths allocated.
    void read_lakes(const std::vector<std::string>& lakes) {
        const double ground[] = {100.0, 100.5, 101.0, 101.5};
        for (int c = 1; c <= 4; ++c)
            var->elev[c] = ground[c - 1];
        read(lakes_file(lakes));
        ASSERT_EQ(errptr.stop, 0) << out;
        var->ov->h.alloc(var->num_cells, "h");
    }
    // Adds `dv` m3 to lake 1 and runs the lake step; returns what it printed.
    std::string step(double dv, int lake = 1) {
        var->chan->lake_volume[lake] += dv;
        capture();
        lake_calcs(var.get());
        return captured();
    }
    // Volume a level pool holds at its level over the cells it owns.
    double pool_volume(int lake) const {
        double sum = 0.0;
        for (int c = 1; c <= var->num_cells; ++c)
            if (var->chan->lake_mask[c] == lake)
                sum += (var->chan->lake_elev[lake] - var->elev[c]) * 100.0;
        return sum;
    }
    int owned(int lake) const {
        int n = 0;
        for (int c = 1; c <= var->num_cells; ++c)
            n += var->chan->lake_mask[c] == lake;
        return n;
    }
};

const char* kPool = "INITWSE 100.2\nMINWSE 99\nMAXWSE 102\nNUMPTS 4\n1 1 1 2 1 3 1 4\n";

} // namespace

TEST_F(LakeStepTest, LevelPoolStartsFromItsCells) {
    read_lakes({kPool});
    EXPECT_NE(out.find("Minimum Water Surface Elevation Lake #1: 99.00\n"
                       "Initial Water Surface Elevation Lake #1: 100.20\n"
                       "Maximum Water Surface Elevation Lake #1: 102.00\n"
                       "number of coords for lake #1's search order: 4\n"),
              std::string::npos)
        << out;
    EXPECT_NEAR(var->chan->lake_volume[1], 20.0, 1e-9);
    EXPECT_EQ(var->chan->lake_cells[1], 1);
    EXPECT_DOUBLE_EQ(var->chan->lake_area[1], 100.0);
}

// A table of volume changes: after each step the level over the owned cells holds exactly
// the booked volume, the cell count matches the mask, and cells come and go in list order.
TEST_F(LakeStepTest, LevelPoolFollowsItsSearchList) {
    read_lakes({kPool});
    struct pool_case {
        double dv;
        double elev;
        int cells;
        const char* printed;
    };
    const std::vector<pool_case> cases = {
        {90.0, 100.8, 2, "Lake 1 is taking cell 2 with depth 0.000000\n"},
        // 0.2 m more reaches the third cell's ground exactly: not taken (1e-7 margin).
        {40.0, 101.0, 2, ""},
        {160.0, 101.525, 4,
         "Lake 1 is taking cell 3 with depth 0.000000\nLake 1 is taking cell 4 with depth "
         "0.000000\nWarning: Lake #1 has reached your specified maximum areal extent\n"
         "This likely means you should increase the maximum water surface elevation\n"
         "The last grid cell coordinates defined in your input file are: [1][4] \n"},
        {-40.0, 101.4, 3, "Removing cell 4 from lake 1\n"},
        {-150.0, 100.85, 2, "Removing cell 3 from lake 1\n"},
        {-1e-17, 100.85, 2, ""}, // below the volume threshold: no change
    };
    for (const pool_case& c : cases) {
        SCOPED_TRACE(c.dv);
        const std::string printed = step(c.dv);
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(printed, c.printed);
        EXPECT_NEAR(var->chan->lake_elev[1], c.elev, 1e-9);
        EXPECT_EQ(var->chan->lake_cells[1], c.cells);
        EXPECT_EQ(owned(1), c.cells);
        EXPECT_DOUBLE_EQ(var->chan->lake_area[1], c.cells * 100.0);
        EXPECT_NEAR(pool_volume(1), var->chan->lake_volume[1], 1e-8);
        EXPECT_DOUBLE_EQ(var->chan->prevlake_volume[1], var->chan->lake_volume[1]);
    }
}

TEST_F(LakeStepTest, TakenCellBringsItsWater) {
    read_lakes({kPool});
    var->ov->h[2] = 0.2;
    var->subsurface->gw_simulation = 1;
    var->subsurface->gwbound.alloc(var->num_cells, "gwbound");
    const std::string printed = step(40.0); // 30 m3 reach cell 2's ground, 10 m3 remain
    EXPECT_EQ(printed, "Lake 1 is taking cell 2 with depth 0.200000\n");
    EXPECT_DOUBLE_EQ(var->ov->h[2], 0.0);
    EXPECT_NEAR(var->chan->lake_volume[1], 20.0 + 40.0 + 20.0, 1e-9);
    EXPECT_NEAR(var->chan->lake_in_dv[1], 20.0, 1e-12);
    EXPECT_EQ(var->chan->new_flooded_grid[2], 1);
    EXPECT_EQ(var->subsurface->gwbound[2], 7);
    EXPECT_NEAR(var->chan->lake_elev[1], 100.5 + 30.0 / 200.0, 1e-9);
    EXPECT_NEAR(pool_volume(1), var->chan->lake_volume[1], 1e-8);
}

TEST_F(LakeStepTest, LevelPoolGoingDryKeepsOneCell) {
    read_lakes({kPool});
    step(90.0); // two cells
    const std::string printed = step(-500.0);
    EXPECT_EQ(printed, "Removing cell 2 from lake 1\nRemoving cell 1 from lake 1\n"
                       "Lake 1 has gone completely dry and has no inundated overland flow cells \n"
                       "KORVE will proceed assuming there is one cell inundated \n"
                       "Consider increasing the initial water surface elevation, or using the "
                       "static lake option \n");
    EXPECT_EQ(var->chan->lake_cells[1], 1);
    EXPECT_EQ(owned(1), 0);
    EXPECT_DOUBLE_EQ(var->chan->lake_area[1], 100.0);
    EXPECT_EQ(var->chan->new_flooded_grid[1], -1);
    EXPECT_EQ(var->chan->new_flooded_grid[5], 0);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(LakeStepTest, FullExtentWarnsOncePerRun) {
    read_lakes({kPool, "INITWSE 100.2\nNUMPTS 1\n2 1\n"});
    var->elev[cell(2, 1)] = 100.0;
    var->input->summary_fp.open(path("summary.txt").c_str(), "w");
    errptr.out = &var->input->summary_fp;
    const std::string warning =
        "Warning: Lake #1 has reached your specified maximum areal extent\n"
        "This likely means you should increase the maximum water surface elevation\n"
        "The last grid cell coordinates defined in your input file are: [1][4] \n";
    std::string printed = step(1000.0);
    EXPECT_NE(printed.find(warning), std::string::npos) << printed;
    EXPECT_EQ(var->chan->lake_cells[1], 4); // never past the search list
    EXPECT_NEAR(pool_volume(1), var->chan->lake_volume[1], 1e-8);
    printed = step(500.0) + step(100.0, 2);
    EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
    EXPECT_EQ(var->chan->lake_cells[1], 4);
    errptr.out = nullptr;
    var->input->summary_fp.close();
    EXPECT_EQ(korve_test::read_file(path("summary.txt")), "\n" + std::string(warning) + "\n");
}

TEST_F(LakeStepTest, LakesMeetingStopTheRun) {
    // Lake 2 lists cell 2 as well; lake 1 takes it first, then lake 2 reaches it.
    read_lakes({kPool, "INITWSE 100.2\nNUMPTS 2\n2 1 1 2\n"});
    var->elev[cell(2, 1)] = 100.0;
    step(90.0);
    ASSERT_EQ(var->chan->lake_mask[2], 1);
    const std::string printed = step(100.0, 2);
    EXPECT_NE(printed.find("Your lake has potentially merged with another lake.....\n"
                           "Current KORVE formulation is not up for this. Will be soon.\n"
                           "KORVE Terminating.\n"),
              std::string::npos);
    EXPECT_EQ(var->chan->lake_mask[2], 1); // the cell keeps its owner
    EXPECT_EQ(var->chan->lake_cells[2], 2);
    EXPECT_EQ(errptr.code, ERR_STOP);
}

// Rating lakes take cells anywhere in the list and release only their own cells that stand
// above the new level; volumes outside the table stop the run, rounding below 0 does not.
TEST_F(LakeStepTest, RatingLakeCells) {
    read_lakes({"INITWSE 100.2\nNUMRATE 3\n100 0 0\n101 1000 400\n102 3000 800\n"
                "NUMPTS 4\n1 3 1 1 1 2 1 4\n"});
    EXPECT_EQ(var->chan->lake_cells[1], 1);
    EXPECT_EQ(var->chan->lake_mask[1], 1);
    struct rating_case {
        double volume;
        double elev, area;
        int cells;
        std::vector<int> owned;
        int stop;
    };
    const std::vector<rating_case> cases = {
        {2000.0, 101.5, 600.0, 3, {1, 2, 3}, 0}, // 101.5 is not above cell 4 by the margin
        {500.0, 100.5, 200.0, 2, {1, 2}, 0},     // cell 2's ground is not above 100.5
        {-1e-10, 100.0, 0.0, 1, {1}, 0},         // rounding of an empty lake
        {-1e-6, 0.0, 0.0, 0, {}, 1},
        {3000.5, 0.0, 0.0, 0, {}, 1},
    };
    for (const rating_case& c : cases) {
        SCOPED_TRACE(c.volume);
        errptr = err_struct();
        var->chan->lake_volume[1] = c.volume;
        capture();
        lake_calcs(var.get());
        const std::string printed = captured();
        EXPECT_EQ(errptr.stop, c.stop) << printed;
        if (c.stop) {
            EXPECT_NE(printed.find("lake rating curve for lake [1]"), std::string::npos);
            continue;
        }
        EXPECT_NEAR(var->chan->lake_elev[1], c.elev, 1e-9);
        EXPECT_NEAR(var->chan->lake_area[1], c.area, 1e-9);
        EXPECT_EQ(var->chan->lake_cells[1], c.cells);
        EXPECT_EQ(owned(1), static_cast<int>(c.owned.size()));
        for (int k : c.owned)
            EXPECT_EQ(var->chan->lake_mask[k], 1) << k;
    }
}

TEST_F(LakeStepTest, EvaporationOfAnHour) {
    read_lakes({kPool, "INITWSE 100.2\nNUMPTS 1\n2 1\n"});
    // Lake 1: 2 km2 with plenty of water; lake 2 holds less than an hour's loss.
    var->chan->lake_area[1] = 2e6;
    var->chan->lake_volume[1] = var->chan->prevlake_volume[1] = 1e6;
    var->chan->lake_area[2] = 2e6;
    var->chan->lake_volume[2] = var->chan->prevlake_volume[2] = 100.0;
    const double es = 6.11 * std::exp(17.3 * 20.0 / (20.0 + 237.3));
    const double expected = 2e6 * (0.5 * 432.0 * std::pow(2.0, -0.05) * 0.000169 * es / 24.0) / 100;
    EXPECT_NEAR(expected, 689.0, 0.5);
    EXPECT_NEAR(sat_vapor_pressure(20.0), es, 1e-12);
    var->chan->lake_evap_vol = 1.0;
    // The lakes fall after evaporating: keep the prints out of the test output.
    capture();
    lake_evap(var.get(), 5.0, 20.0, 50.0);
    captured();
    EXPECT_NEAR(var->chan->cumulative_lake_evap[1], expected, 1e-9);
    EXPECT_NEAR(var->chan->lake_volume[1], 1e6 - expected, 1e-6);
    EXPECT_DOUBLE_EQ(var->chan->cumulative_lake_evap[2], 100.0);
    EXPECT_DOUBLE_EQ(var->chan->lake_volume[2], 0.0);
    EXPECT_NEAR(var->chan->lake_evap_vol, 1.0 + expected + 100.0, 1e-9);
}

TEST_F(LakeStepTest, MapDepthsOnLakeCells) {
    read_lakes({kPool});
    step(90.0);
    var->ov->h[5] = 0.3;
    var->ov->h[2] = 7.0; // under the lake: the lake level counts
    std::vector<double> out_depth(var->num_cells + 1, -1.0);
    GetAllDepths(var.get(), out_depth.data());
    EXPECT_NEAR(out_depth[1], 0.8, 1e-9);
    EXPECT_NEAR(out_depth[2], 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(out_depth[3], 0.0);
    EXPECT_DOUBLE_EQ(out_depth[5], 0.3);
}
