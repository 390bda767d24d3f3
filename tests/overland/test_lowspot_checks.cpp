// The start-up checks of the dike low spots against the grid, the dike map, the cell neighbours
// and the ground, each with its message, and the low-spot flow marks they make.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "input/connectivity.h"
#include "input/connectivity_fixture.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

namespace {

// The two sides of a low spot across the dike between the centre cell 5 of a full 3 x 3 grid
// and its neighbours (2 above, 6 right, 8 below, 4 left).
struct lowspot_case {
    // Label that SCOPED_TRACE attaches to every failure of this case.
    const char* what;
    // Changes the state and low spot 1 before the checks run; low spot 2 is left valid, so it
    // shows whether checking went on past the first low spot.
    std::function<void(main_var_struct&, ls&)> set;
    std::string message; // empty when the low spot passes
};

// Each test starts from a 3 x 3 grid whose centre cell 5 is ringed by a dike and holds two low
// spots that pass every check.
class LowSpots : public ConnectivityTest {
  protected:
    // The base SetUp runs before reset, so reset works on the fixture's fresh state.
    void SetUp() override {
        ConnectivityTest::SetUp();
        reset();
    }
    // Rebuilds the whole scene so that no case inherits the previous case's changes.
    void reset() {
        // All nine cells get the value 1 in the first list and elevation 10 m in the second; the
        // 10.000000 m in the crest messages comes from here.
        grid(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {10, 10, 10, 10, 10, 10, 10, 10, 10});
        // Both flags are needed: NeedDikesAndALowSpotFile shows that clearing either one skips the
        // checks.
        var->overland_opts->dike_map = var->overland_opts->lowspot_file_given = 1;
        // This name is the one the side and outside-the-grid messages print.
        var->overland_opts->lowspot_file = "spots.txt";
        // The centre cell is ringed by a dike; each neighbour carries the facing side.
        var->ov->dike_mask[5] = 15;
        var->ov->dike_mask[2] = 4;
        var->ov->dike_mask[6] = 8;
        var->ov->dike_mask[8] = 1;
        var->ov->dike_mask[4] = 2;
        // Low spots are numbered from 1, so the array has one slot more than the count and slot 0
        // is unused.
        var->ov->num_lowspots = 2;
        var->ov->lowspots = std::make_unique<ls[]>(3);
        // Row 2, col 2, side 2 (right), width fraction 1.0, crest 10.5 m and flow 7.0. The
        // non-zero flow shows whether the check reached this low spot, because an examined low
        // spot ends with flow 0.
        var->ov->lowspots[1] = {2, 2, 2, 1.0, 10.5, 7.0};
        // Top side of cell 5 with a crest of 10.0 m; a crest equal to the cell's elevation passes.
        var->ov->lowspots[2] = {2, 2, 1, 0.5, 10.0, 7.0};
    }
    // Runs the connectivity row and the low-spot row, in the start-up order; returns the screen
    // output.
    std::string build() {
        // Output is recorded from here on, so the connectivity banner is the first captured line.
        capture();
        main_BuildCheckConnectivity(var.get());
        main_check_lowspots(var.get());
        return captured();
    }
};

// Overland lakes on: lake k of `cells[k - 1]` with its initial level `levels[k - 1]`.
void lakes_on(main_var_struct& var, const std::vector<int>& cells,
              const std::vector<double>& levels) {
    // One lake per listed cell; `cells` and `levels` must be the same length.
    const int count = static_cast<int>(cells.size());
    var.overland_opts->overland_lake_map = 1;
    var.ov->num_oland_lakes = count;
    var.ov->oland_lake_mask.alloc(var.num_cells, "oland_lake_mask");
    var.ov->oland_lake_new.alloc(var.num_cells, "oland_lake_new");
    // Lakes are numbered from 1, so slot 0 of the array is unused.
    var.ov->oland_lakes = std::make_unique<lk[]>(static_cast<size_t>(count) + 1);
    for (int k = 1; k <= count; ++k) {
        const int c = cells[static_cast<size_t>(k - 1)];
        // The lake number goes into both the old and the new lake mask. For example, cells {4, 6}
        // with levels {10.0, 10.8} make lake 1 on cell 4 at 10.0 m and lake 2 on cell 6 at 10.8 m.
        var.ov->oland_lake_mask[c] = var.ov->oland_lake_new[c] = k;
        var.ov->oland_lakes[k].wse = var.ov->oland_lakes[k].init_wse =
            levels[static_cast<size_t>(k - 1)];
    }
}

// The two lines that refuse a low spot draining `lake` below its initial level.
std::string drained(int lake) {
    // The message text is kept exactly as printed, including its wording and the double spaces.
    return "Lake " + std::to_string(lake) +
           " is being drained below its' original elevation.  This is not\n"
           "allowed.  Re-size your initial lake. Program stopped.";
}

std::string side_text(const char* side) {
    return std::string("Dike / low spot on ") + side + " side of cell\n";
}

TEST_F(LowSpots, EachCheckWithItsMessage) {
    const std::string bad_fraction =
        "\nThe fraction of the grid-size specified for the lowspot in the grid at\n"
        "row 2 col 2 is unreasonable, with a value of %f.  Acceptable\n"
        " values range from 0.0 to 1.5.  Change the value.  Program terminated.\n";
    // Formatting with the same %f as the program gives the value six decimals, so 1.5001 appears
    // as 1.500100.
    auto fraction = [&](double f) {
        char t[512];
        std::snprintf(t, sizeof t, bad_fraction.c_str(), f);
        return std::string(t);
    };
    // These are the first two lines shared by both crest-too-low messages; the crest 9.5 prints as
    // 9.500000.
    const std::string low =
        "\nThe elevation of the overland flow dike low spot you specified in the grid\n"
        "cell located at row 2 col 2 is 9.500000 m.  This elevation is lower than the\n";
    auto not_on_dike = [](const char* side, int r, int c) {
        return std::string("\nYou have specified a low spot on the ") + side +
               " boundary of the grid\ncell at row " + std::to_string(r) + " col " +
               std::to_string(c) +
               ".  Either the side you have specified is not on\n"
               "an overland flow dike, or the cell on the other side is out of the\n"
               "watershed.  Check your low spot file.  Program terminated.\n";
    };
    auto along = [](const char* side, const char* second) {
        return std::string("\nThe low spot you have specified in the grid at row 2  col 2 does "
                           "not\ncross the dike.  Rather, it runs _along_ the dike.  You "
                           "specified flow\nat this low spot across the ") +
               side + " boundary of the cell, while the dike\n" + second +
               "\nProgram terminated.\n";
    };
    // Fractions of 0 and 1.5 pass, so both bounds are inclusive. A neighbour mask of 0 gives the
    // not-on-dike message. A non-zero neighbour mask without the bit that faces cell 5 gives the
    // along-the-dike message.
    const std::vector<lowspot_case> cases = {
        {"a good low spot", [](main_var_struct&, ls&) {}, ""},
        {"fraction 1.5", [](main_var_struct&, ls& s) { s.width = 1.5; }, ""},
        {"fraction 0", [](main_var_struct&, ls& s) { s.width = 0.0; }, ""},
        {"fraction 1.5001", [](main_var_struct&, ls& s) { s.width = 1.5001; }, fraction(1.5001)},
        {"negative fraction", [](main_var_struct&, ls& s) { s.width = -0.1; }, fraction(-0.1)},
        {"side 3", [](main_var_struct&, ls& s) { s.side = 3; },
         "\nThe low spot flow direction specified in row 2 col 2 in the file spots.txt\n"
         "is not valid.  The only possible directions are: 1- top boundary, 2- right\n"
         "boundary, 4- bottom boundary, or 8- left boundary.\n"
         "Edit your lowspot file and try again.  Program terminated.\n"},
        {"no dike at the cell", [](main_var_struct& var, ls&) { var.ov->dike_mask[5] = 0; },
         "\nYou have specified an overland flow dike in row 2 col 2\n"
         "There is no dike adjacent to this grid cell.  Program stopped.\n"},
        {"no dike across the top",
         [](main_var_struct& var, ls& s) { s.side = 1, var.ov->dike_mask[2] = 0; },
         not_on_dike("top", 2, 2)},
        {"no dike across the right", [](main_var_struct& var, ls&) { var.ov->dike_mask[6] = 0; },
         not_on_dike("right", 2, 2)},
        {"no dike across the bottom",
         [](main_var_struct& var, ls& s) { s.side = 4, var.ov->dike_mask[8] = 0; },
         not_on_dike("bottom", 2, 2)},
        {"no dike across the left",
         [](main_var_struct& var, ls& s) { s.side = 8, var.ov->dike_mask[4] = 0; },
         not_on_dike("left", 2, 2)},
        {"no cell beyond the grid's edge",
         [](main_var_struct& var, ls& s) {
             // Cell 1 has a top dike bit, but no cell lies above it, so the top side fails as not
             // on a dike.
             s.row = 1, s.col = 1, s.side = 1, var.ov->dike_mask[1] = 1;
         },
         not_on_dike("top", 1, 1)},
        {"crest equal to the cell", [](main_var_struct&, ls& s) { s.elev = 10.0; }, ""},
        {"crest below the cell", [](main_var_struct&, ls& s) { s.elev = 9.5; },
         low +
             "elevation of the grid cell, which is 10.000000 m.  This situation is impossible.\n"
             "Please raise the low spot elevation to be greater than the grid cell elevation.\n" +
             side_text("right") + "Program terminated\n"},
        {"crest below the other side",
         [](main_var_struct& var, ls& s) {
             // With cell 5 at 9.0 m, the crest of 9.5 m clears its own cell but stays below the
             // 11.0 m of cell 8 across the bottom side, so the other-side message is chosen.
             s.elev = 9.5;
             s.side = 4;
             var.elev[5] = 9.0;
             var.elev[8] = 11.0;
         },
         low +
             "elevation of the grid cell on the other side of the dike, which is 11.000000 m.\n"
             "This situation is impossible.  Please raise the low spot elevation to be\n"
             "greater than the grid cell elevation.\n" +
             side_text("bottom") + "Program terminated\n"},
        {"along the top", [](main_var_struct& var, ls& s) { s.side = 1, var.ov->dike_mask[2] = 2; },
         along("top", "is running in a different direction than along the top of the cell.")},
        {"along the right", [](main_var_struct& var, ls&) { var.ov->dike_mask[6] = 1; },
         along("right", "is running in a different direction than along the right side of the "
                        "cell.")},
        {"along the bottom",
         [](main_var_struct& var, ls& s) { s.side = 4, var.ov->dike_mask[8] = 8; },
         along("bottom", "is running in a different direction than along the bottom of the "
                         "cell.")},
        {"along the left",
         [](main_var_struct& var, ls& s) { s.side = 8, var.ov->dike_mask[4] = 4; },
         along("left", "is running in a different direction than along the left side of the "
                       "cell.")},
        // A low spot of crest 10.5 m between a lake and open ground drains the lake below its
        // initial level; not so when the other side can take the level as it comes.
        {"crest below the level of the cell's lake",
         [](main_var_struct& var, ls&) { lakes_on(var, {5}, {10.8}); }, drained(1)},
        {"crest below the level of the lake across",
         [](main_var_struct& var, ls&) {
             // Lake 1 on cell 4 is not on this low spot's crossing. Lake 2 on cell 6, at 10.8 m,
             // lies above the 10.5 m crest across the right side while cell 5 is open ground, so
             // lake 2 is the one named.
             lakes_on(var, {4, 6}, {10.0, 10.8});
         },
         drained(2)},
        {"crest at the lake's level", [](main_var_struct& var, ls&) { lakes_on(var, {6}, {10.5}); },
         ""},
        {"a lake on both sides",
         [](main_var_struct& var, ls&) {
             // Lakes on both cells 5 and 6 pass, even though the lake on cell 6 at 10.8 m lies
             // above the 10.5 m crest.
             lakes_on(var, {5, 6}, {10.0, 10.8});
         },
         ""},
        {"a head boundary on the cell",
         [](main_var_struct& var, ls&) {
             // A fixed-stage boundary on cell 5 lets the lake on cell 6, at 10.8 m, sit above the
             // 10.5 m crest without the drained message.
             lakes_on(var, {6}, {10.8});
             var.ov->sw.ov_boundary = 1;
             var.ov->boundary_type.alloc(var.num_cells, "boundary_type");
             var.ov->boundary_type[5] = OV_BOUND_FIXED_STAGE;
         },
         ""},
        {"a channel lake on the cell",
         [](main_var_struct& var, ls&) {
             // A channel lake on cell 5 likewise spares the lake on cell 6 the drained message.
             lakes_on(var, {6}, {10.8});
             var.chan->lakes_present = 1;
             var.chan->lake_mask.alloc(var.num_cells, "lake_mask");
             var.chan->lake_mask[5] = 1;
         },
         ""},
        {"outside the grid", [](main_var_struct&, ls& s) { s.row = 4; },
         "\nThe low spot in row 4 col 2 of the file spots.txt lies outside the grid of 3 rows and "
         "3 columns.\nEdit your lowspot file and try again.  Program terminated.\n"},
    };
    // Each case runs against a freshly reset state and a cleared error record.
    for (const lowspot_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the error record keeps the previous case's stop flag from leaking into this
        // one.
        errptr = err_struct();
        reset();
        c.set(*var, var->ov->lowspots[1]);
        const std::string out = build();
        // This connectivity banner is the only output when every low spot passes.
        const std::string head = "building cell to cell connectivity information\n";
        if (c.message.empty()) {
            EXPECT_EQ(out, head);
            EXPECT_EQ(errptr.stop, 0);
            EXPECT_EQ(var->ov->lowspots[2].flow, 0.0); // every low spot examined
        } else {
            // The program adds one more newline after each message.
            EXPECT_EQ(out, head + c.message + "\n");
            EXPECT_EQ(errptr.stop, 1);
            EXPECT_EQ(var->ov->lowspots[2].flow, 7.0); // the later low spot is not examined
        }
        // Low spot 1 is always examined first, so its flow is 0 whether the case passes or fails.
        EXPECT_EQ(var->ov->lowspots[1].flow, 0.0);
        // The flow-cell marks are allocated in both outcomes, so they exist before any check can
        // stop the run.
        ASSERT_NE(var->ov->low_spot_flow_cell, nullptr);
        // The slot just past the last cell is still 0.
        EXPECT_EQ(var->ov->low_spot_flow_cell[var->num_cells + 1], 0);
    }
}

// Without both a dike map and a low-spot file nothing is checked or allocated.
TEST_F(LowSpots, NeedDikesAndALowSpotFile) {
    // Pass 0 clears the dike map and pass 1 clears the low-spot file flag.
    for (int which : {0, 1}) {
        errptr = err_struct();
        reset();
        (which == 0 ? var->overland_opts->dike_map : var->overland_opts->lowspot_file_given) = 0;
        // A fraction of 9.0 would fail the range check, so a clean run proves the checks were
        // skipped.
        var->ov->lowspots[1].width = 9.0;
        build();
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->ov->low_spot_flow_cell, nullptr);
        // The seeded flow of 7.0 is left untouched, so no low spot was examined.
        EXPECT_EQ(var->ov->lowspots[1].flow, 7.0);
    }
}

} // namespace
