// Overland boundary conditions: every code on a small grid (held depths and stages, head and
// discharge bookings, the ft3/s factor, unmet withdrawals, rating curves with their code-99
// neighbours, channel-lake cells), the boundary values of a step, the start-up reader with its
// errors, the loop step's clock and the overland pump pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bound_fixture.h"
#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/overland_state.h"
#include "overland/pumps.h"

using bound_test::add_boundaries;
using bound_test::add_channel_lake;
using bound_test::make_curve;
using bound_test::make_state;
using bound_test::printed;

namespace {

// The step's bookings: slope out, head in, head out, discharge in, discharge out, unmet.
struct totals {
    // Field order matches the aggregate totals in the cases, so {0, 15.0} means 15 m3 booked in at
    // a head boundary.
    double slope = 0, head_in = 0, head_out = 0, q_in = 0, q_out = 0, unmet = 0;
};

// Slope and discharge volumes live on the overland record, the head volumes on the balance record.
totals read_totals(const main_var_struct* var) {
    return {var->ov->tot_ov_slope_bound_out_vol,     var->balance->tot_ov_head_bound_in_vol,
            var->balance->tot_ov_head_bound_out_vol, var->ov->tot_ov_q_bound_in_vol,
            var->ov->tot_ov_q_bound_out_vol,         var->ov->tot_ov_q_bound_unmet_vol};
}

// Lake volume and the step's bookings into and out of the lake, m3.
struct lake_state {
    double volume = 0, in = 0, out = 0;
};

// Discharge equal to the head or depth (m3/s per m), and a steep one of 100 m3/s per m.
elv_struct g_linear = make_curve({0.0, 1.0}, {0.0, 1.0});
elv_struct g_steep = make_curve({0.0, 1.0}, {0.0, 100.0});

// The element array gets num_cells + 1 entries on first use, so it can be indexed by cell number
// from 1.
void set_curve(main_var_struct* var, int cell, elv_struct* curve) {
    if (!var->ov->ov_hydr_elements)
        var->ov->ov_hydr_elements = std::make_unique<ov_hydr_element[]>(var->num_cells + 1);
    var->ov->ov_hydr_elements[cell].elev_series = curve;
}

// temp is the value in force for the step (slope, stage or discharge), held in boundary_temp,
// where the boundary step takes it.
void set_code(main_var_struct* var, int cell, int code, double temp = 0.0) {
    var->ov->boundary_type[cell] = code;
    var->ov->boundary_temp[cell] = temp;
}

} // namespace

// Grid of 3 x 3 cells of 10 m, flat at 100 m, n = 0.03, a step of 10 s; cells numbered
// 1 2 3 / 4 5 6 / 7 8 9 (cell 5 has all four neighbours, cell 2 one open side, cell 1 two).
TEST(OverlandBoundary, EveryCodeOnASmallGrid) {
    // depths lists only the cells that change; the loop expects every other cell to keep its
    // depth.
    struct Case {
        const char* name = "";
        std::function<void(main_var_struct*)> setup = {};
        std::vector<std::pair<int, double>> depths = {}; // expected; other cells keep theirs
        totals expect = {};
        std::vector<double> lake = {}; // expected volume, in, out when the case has a lake
    };
    // Worked numbers on a 100 m2 cell over 10 s. A stage of 100.25 m on ground at 100 m raises 0.1
    // m to 0.25 m and books 0.15 × 100 = 15 m3 in. Code 4 turns 10 ft3/s into 0.283168466 m3/s,
    // which is 2.83 m3 or 0.0283 m. Code 5 at -0.5 m3/s wants 5 m3 from a cell holding 0.02 × 100
    // = 2 m3, so 2 m3 leave and 3 m3 are booked unmet.
    const std::vector<Case> cases = {
        {"code 0 is an ordinary cell",
         [](main_var_struct* var) { var->ov->h[5] = 0.1; },
         {{5, 0.1}},
         {}},
        {"code 99 alone is an ordinary cell",
         [](main_var_struct* var) {
             set_code(var, 5, 99, 3.0);
             var->ov->h[5] = 0.1;
         },
         {{5, 0.1}},
         {}},
        {"code 1 with all neighbours does nothing",
         [](main_var_struct* var) {
             set_code(var, 5, 1, 0.04);
             var->ov->h[5] = 0.1;
         },
         {{5, 0.1}},
         {}},
        {"code 1 on the edge drains at normal depth",
         [](main_var_struct* var) {
             // The drained volume is the depth lost over the 100 m2 cell: (0.1 - 0.0928186) × 100
             // = 0.718 m3.
             set_code(var, 2, 1, 0.0001);
             var->ov->h[2] = 0.1;
         },
         {{2, 0.09281855654519072}},
         {0.7181443454809284}},
        {"code 1 on a corner loses one side's drop",
         [](main_var_struct* var) {
             // A corner has two open sides, and (0.5 - 0.3950066) × 100 = 10.499 m3 leave.
             set_code(var, 1, 1, 0.0001);
             var->ov->h[1] = 0.5;
         },
         {{1, 0.39500660343405564}},
         {10.499339656594437}},
        {"code 1 on a corner is emptied when two drops exceed the depth",
         [](main_var_struct* var) {
             // With slope 0.04 the drops of the two sides exceed 0.05 m, so the whole 5 m3 leaves
             // and the depth ends at 0, not below.
             set_code(var, 1, 1, 0.04);
             var->ov->h[1] = 0.05;
         },
         {{1, 0.0}},
         {5.0}},
        {"code 1 with a negative slope drains nothing",
         [](main_var_struct* var) {
             // A negative slope neither drains nor adds water.
             set_code(var, 2, 1, -0.04);
             var->ov->h[2] = 0.1;
         },
         {{2, 0.1}},
         {}},
        {"code 2 holds the stage above ground",
         [](main_var_struct* var) {
             set_code(var, 5, 2, 100.25);
             var->ov->h[5] = 0.1;
         },
         {{5, 0.25}},
         {0, 15.0}},
        {"code 2 below ground gives depth 0, the water lost to the head boundary",
         [](main_var_struct* var) {
             // Stage 99.5 lies below ground at 100, so the depth is 0 and the 10 m3 the cell held
             // are booked out at the head boundary.
             set_code(var, 5, 2, 99.5);
             var->ov->h[5] = 0.1;
         },
         {{5, 0.0}},
         {0, 0, 10.0}},
        {"code 3 holds the series stage",
         [](main_var_struct* var) {
             set_code(var, 5, 3, 100.05);
             var->ov->h[5] = 0.1;
         },
         {{5, 0.05}},
         {0, 0, 5.0}},
        {"code 4 takes ft3/s",
         [](main_var_struct* var) { set_code(var, 5, 4, 10.0); },
         {{5, 0.0283168466}},
         {0, 0, 0, 2.83168466}},
        {"code 5 adds m3/s",
         [](main_var_struct* var) { set_code(var, 5, 5, 0.5); },
         {{5, 0.05}},
         {0, 0, 0, 5.0}},
        {"code 5 withdraws within the depth",
         [](main_var_struct* var) {
             set_code(var, 5, 5, -0.5);
             var->ov->h[5] = 0.1;
         },
         {{5, 0.05}},
         {0, 0, 0, 0, 5.0}},
        {"code 5 withdrawal beyond the depth empties the cell and books the rest unmet",
         [](main_var_struct* var) {
             set_code(var, 5, 5, -0.5);
             var->ov->h[5] = 0.02;
         },
         {{5, 0.0}},
         {0, 0, 0, 0, 2.0, 3.0}},
        {"code 6 higher than its code-99 neighbour gives through the curve",
         [](main_var_struct* var) {
             // Ground is flat, so head is depth: 0.3 - 0.1 = 0.2 on g_linear gives 0.2 m3/s, which
             // is 2 m3 over 10 s or 0.02 m across 100 m2.
             set_code(var, 5, 6);
             set_code(var, 2, 99);
             set_curve(var, 5, &g_linear);
             var->ov->h[5] = 0.3;
             var->ov->h[2] = 0.1;
         },
         {{5, 0.28}, {2, 0.12}},
         {}},
        {"code 6 lower than its code-99 neighbour receives through the curve",
         [](main_var_struct* var) {
             set_code(var, 5, 6);
             set_code(var, 2, 99);
             set_curve(var, 5, &g_linear);
             var->ov->h[5] = 0.1;
             var->ov->h[2] = 0.3;
         },
         {{5, 0.12}, {2, 0.28}},
         {}},
        {"code 6 moves at most the head difference",
         [](main_var_struct* var) {
             set_code(var, 5, 6);
             set_code(var, 6, 99);
             // g_steep would move 100 × 0.2 × 10 = 200 m3. The move stops at the head difference
             // of 0.2 m, so the two depths trade places.
             set_curve(var, 5, &g_steep);
             var->ov->h[5] = 0.3;
             var->ov->h[6] = 0.1;
         },
         {{5, 0.1}, {6, 0.3}},
         {}},
        {"code 6 takes no more than the neighbour holds",
         [](main_var_struct* var) {
             set_code(var, 5, 6);
             set_code(var, 8, 99);
             set_curve(var, 5, &g_steep);
             // Raised ground makes cell 8 the higher level (100.51 m) though it holds only 0.01 m,
             // which is all cell 5 can receive.
             var->elev[8] = 100.5;
             var->ov->h[8] = 0.01;
             var->ov->h[5] = 0.1;
         },
         {{5, 0.11}, {8, 0.0}},
         {}},
        {"code 6 with levels within 1e-8 m exchanges nothing",
         [](main_var_struct* var) {
             set_code(var, 5, 6);
             set_code(var, 4, 99);
             set_curve(var, 5, &g_steep);
             var->ov->h[5] = 0.1;
             // A level difference of 5e-9 m lies below the 1e-8 m threshold.
             var->ov->h[4] = 0.1 + 5e-9;
         },
         {},
         {}},
        {"code 6 ignores neighbours that are not code 99",
         [](main_var_struct* var) {
             set_code(var, 5, 6);
             // Code 7 is not code 99, so cell 2 takes no part.
             set_code(var, 2, 7);
             set_curve(var, 5, &g_linear);
             var->ov->h[5] = 0.3;
         },
         {},
         {}},
        {"code 7 sends a full curve discharge to each code-99 neighbour",
         [](main_var_struct* var) {
             // Neighbours are served in turn on the depth left. Cell 2 gets 0.3 × 10 / 100 = 0.03
             // m, then cell 4 gets 0.27 × 10 / 100 = 0.027 m, leaving 0.243 m.
             set_code(var, 5, 7);
             set_code(var, 2, 99);
             set_code(var, 4, 99);
             set_curve(var, 5, &g_linear);
             var->ov->h[5] = 0.3;
         },
         {{5, 0.243}, {2, 0.03}, {4, 0.027}},
         {}},
        {"code 7 gives at most its depth",
         [](main_var_struct* var) {
             set_code(var, 5, 7);
             set_code(var, 2, 99);
             set_code(var, 4, 99);
             set_curve(var, 5, &g_steep);
             // The first neighbour, cell 2 above, takes all 0.05 m, leaving nothing for cell 4.
             var->ov->h[5] = 0.05;
         },
         {{5, 0.0}, {2, 0.05}, {4, 0.0}},
         {}},
        {"code 7 with depth at most 1e-16 m gives nothing",
         [](main_var_struct* var) {
             set_code(var, 5, 7);
             set_code(var, 2, 99);
             set_curve(var, 5, &g_steep);
             var->ov->h[5] = 1e-17;
         },
         {},
         {}},
        // Channel-lake cells: cell 2 and 3 form lake 1.
        {"code 1 in a lake drains from the lake's level",
         [](main_var_struct* var) {
             // Lake 1 spans cells 2 and 3 at stage 100.5 m with 1000 m3. The drained volume comes
             // out of the lake volume and is booked as lake outflow, while the cell depth is
             // unchanged.
             add_channel_lake(var, {2, 3}, 100.5, 1000.0);
             set_code(var, 2, 1, 0.04);
         },
         {},
         {209.98679313188876},
         {790.0132068681112, 0.0, 209.98679313188876}},
        {"code 1 in a lake never takes more than the lake holds",
         [](main_var_struct* var) {
             // The lake holds only 3 m3, so that is all that drains.
             add_channel_lake(var, {2, 3}, 100.5, 3.0);
             set_code(var, 2, 1, 0.04);
         },
         {},
         {3.0},
         {0.0, 0.0, 3.0}},
        {"code 1 in a lake below the ground drains nothing",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 99.5, 3.0);
             set_code(var, 2, 1, 0.04);
         },
         {},
         {},
         {3.0, 0.0, 0.0}},
        {"code 2 in a lake still sets the depth",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 100.5, 3.0);
             // The 0.2 m depth books 20 m3 in at the head boundary, while the lake volume stays at
             // 3 m3.
             set_code(var, 2, 2, 100.2);
         },
         {{2, 0.2}},
         {0, 20.0},
         {3.0, 0.0, 0.0}},
        {"code 3 in a lake is left alone",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 100.5, 3.0);
             set_code(var, 2, 3, 100.2);
         },
         {},
         {},
         {3.0, 0.0, 0.0}},
        {"code 5 into a lake",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 100.5, 3.0);
             // 0.5 m3/s × 10 s = 5 m3 goes into the lake, raising it from 3 to 8 m3, rather than
             // onto the cell.
             set_code(var, 3, 5, 0.5);
         },
         {},
         {0, 0, 0, 5.0},
         {8.0, 5.0, 0.0}},
        {"code 5 never withdraws more than the lake holds",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 100.5, 3.0);
             set_code(var, 3, 5, -0.5);
         },
         {},
         {0, 0, 0, 0, 3.0},
         {0.0, 0.0, 3.0}},
        {"code 6 draws from a code-99 lake cell at most the lake's volume",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 100.5, 3.0);
             set_code(var, 5, 6);
             set_code(var, 2, 99);
             // g_steep asks for far more, but only the lake's 3 m3 reach cell 5, as 0.03 m.
             set_curve(var, 5, &g_steep);
         },
         {{5, 0.03}},
         {},
         {0.0, 0.0, 3.0}},
        {"code 7 in a lake gives from the lake",
         [](main_var_struct* var) {
             add_channel_lake(var, {2, 3}, 100.3, 50.0);
             set_code(var, 2, 7);
             set_code(var, 5, 99);
             // The lake stage of 100.3 m gives a head of 0.3 on g_linear, so 3 m3 go to cell 5 in
             // 10 s, taken from the 50 m3 lake.
             set_curve(var, 2, &g_linear);
         },
         {{5, 0.03}},
         {},
         {47.0, 0.0, 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh 3 × 3 state per case, so codes, curves and lakes never carry over.
        auto var = make_state(3, 3);
        add_boundaries(var.get());
        c.setup(var.get());
        // Depths of cells 0..num_cells before the call; they are the expected values of every cell
        // a case does not list.
        std::vector<double> before(var->ov->h.get(), var->ov->h + var->num_cells + 1);
        DoOverlandBoundaryConditions(var.get(), 10.0, 10.0, 100.0);
        // No case in this table is expected to stop the run.
        EXPECT_EQ(errptr.stop, 0);
        std::vector<double> expect = before;
        for (auto [cell, depth] : c.depths)
            expect[static_cast<size_t>(cell)] = depth;
        for (int i = 1; i <= var->num_cells; ++i)
            EXPECT_NEAR(var->ov->h[i], expect[static_cast<size_t>(i)], 1e-12) << "cell " << i;
        const totals t = read_totals(var.get());
        EXPECT_NEAR(t.slope, c.expect.slope, 1e-9);
        EXPECT_NEAR(t.head_in, c.expect.head_in, 1e-9);
        EXPECT_NEAR(t.head_out, c.expect.head_out, 1e-9);
        EXPECT_NEAR(t.q_in, c.expect.q_in, 1e-9);
        EXPECT_NEAR(t.q_out, c.expect.q_out, 1e-9);
        EXPECT_NEAR(t.unmet, c.expect.unmet, 1e-9);
        // Lake figures are checked only when a case gives them.
        if (!c.lake.empty()) {
            EXPECT_NEAR(var->chan->lake_volume[1], c.lake[0], 1e-9);
            EXPECT_NEAR(var->chan->lake_in_dv[1], c.lake[1], 1e-9);
            EXPECT_NEAR(var->chan->lake_out_dv[1], c.lake[2], 1e-9);
        }
    }
}

// The per-side work entries of a code-6 cell: direction and head difference of each side in
// the order above, right, below, left.
TEST(OverlandBoundary, RatingExchangeWorkEntries) {
    auto var = make_state(3, 3);
    add_boundaries(var.get());
    set_code(var.get(), 5, 6);
    set_code(var.get(), 2, 99); // above
    set_code(var.get(), 8, 99); // below
    set_code(var.get(), 6, 0);  // right: not a receiver
    set_curve(var.get(), 5, &g_linear);
    var->ov->h[5] = 0.2;
    var->ov->h[2] = 0.5;
    var->ov->h[8] = 0.05;
    DoOverlandBoundaryConditions(var.get(), 10.0, 10.0, 100.0);
    // face_dir is -1 where the neighbour's level is higher (inflow) and 1 where it is lower
    // (outflow). It is 0 for a side without a code-99 neighbour, such as cell 6 of code 0 and cell
    // 4.
    EXPECT_EQ(var->ov->face_dir[1], -1);
    EXPECT_EQ(var->ov->face_dir[2], 0);
    EXPECT_EQ(var->ov->face_dir[3], 1);
    EXPECT_EQ(var->ov->face_dir[4], 0);
    // face_head is the cell's level minus the neighbour's: 0.2 - 0.5 = -0.3 above and 0.2 - 0.05 =
    // 0.15 below.
    EXPECT_NEAR(var->ov->face_head[1], -0.3, 1e-12);
    EXPECT_NEAR(var->ov->face_head[3], 0.15, 1e-12);
    // Inflow first (0.03 from above), then outflow at the head measured before (0.015 below).
    EXPECT_NEAR(var->ov->h[5], 0.2 + 0.03 - 0.015, 1e-12);
    // Cell 2 falls to 0.5 - 0.03 = 0.47, and cell 8 rises to 0.05 + 0.015 = 0.065.
    EXPECT_NEAR(var->ov->h[2], 0.47, 1e-12);
    EXPECT_NEAR(var->ov->h[8], 0.065, 1e-12);
}

// A code-6 cell without a rating curve stops the run at its first exchange.
TEST(OverlandBoundary, MissingRatingCurveStopsAtFirstExchange) {
    auto var = make_state(3, 3);
    add_boundaries(var.get());
    set_code(var.get(), 5, 6);
    set_code(var.get(), 2, 99);
    var->ov->h[5] = 0.3;
    const std::string out =
        printed([&] { DoOverlandBoundaryConditions(var.get(), 10.0, 10.0, 100.0); });
    // Only the presence of the message in the output is checked.
    EXPECT_NE(out.find("Error: attempting to extract a value from an elevation series that does "
                       "not exist."),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    bound_test::clear_errors();
}

// Boundary values at a time: slopes and stages as given, series by their table index, 0 else;
// an index the table lacks stops the run once, however many cells name it.
TEST(OverlandBoundary, BoundaryValuesOfAStep) {
    bound_test::files f;
    // Series flow holds two points, 2.0 and 4.0, one day apart, and table index 7 points to it.
    const std::string ts = f.write("series.ts", "KORVE_TS\nflow\nABSOLUTE\n"
                                                "2000 1 1 0 0 2.0\n2000 1 2 0 0 4.0\nEND_TS\n");
    printed([&] {
        tsReadTSFile(ts);
        tsAddTableIndex(7, "flow");
    });
    const double t0 = tsValFromTime(0.0, ts_listhead); // the value held before the series
    ASSERT_EQ(t0, 2.0);
    // Half a day after the first point, interpolation gives 3.0.
    const double mid = ts_listhead->times[0] + 0.5;

    const int n = 8;
    std::vector<int> type = {0, 0, 1, 2, 3, 4, 5, 6, 99};
    std::vector<double> val = {0, 9, 0.02, 101.5, 7, 7.9, 7, 3, 4};
    std::vector<double> temp(n + 1, -1.0);
    // Per cell: code 0 gives 0, and a slope (code 1) or stage (code 2) passes through. Codes 3, 4
    // and 5 look up series 7 (7.9 finds it too) and give 3.0, while codes 6 and 99 give 0. temp[0]
    // keeps its -1.
    SetOverlandBoundaryValues(n, val.data(), type.data(), temp.data(), mid);
    EXPECT_EQ(errptr.stop, 0);
    const std::vector<double> expect = {-1, 0, 0.02, 101.5, 3.0, 3.0, 3.0, 0, 0};
    for (int i = 1; i <= n; ++i)
        EXPECT_DOUBLE_EQ(temp[static_cast<size_t>(i)], expect[static_cast<size_t>(i)]) << i;

    // Four cells name index 12, which the table lacks.
    type = {0, 3, 3, 4, 5, 0, 0, 0, 0};
    val = {0, 12, 12, 12, 12, 0, 0, 0, 0};
    const std::string out =
        printed([&] { SetOverlandBoundaryValues(n, val.data(), type.data(), temp.data(), mid); });
    EXPECT_EQ(errptr.stop, 1);
    // One message, not one per cell.
    const std::string msg = "Error: attempting to extract a value from an unknown time series in "
                            "the time series table.    Check the mapping table file (.cmt). The "
                            "specified time series index is 12, but the \nindex is not found in "
                            "the time series index table.\n\n";
    EXPECT_EQ(out, msg);
    bound_test::clear_errors();
}

// The loop step acts only when the overland clock is due, and applies the boundary values of
// the current time.
TEST(OverlandBoundary, LoopStepFollowsTheOverlandClock) {
    auto var = make_state(3, 3);
    add_boundaries(var.get());
    var->ov->boundary_type[5] = 2;
    // A stage of 100.4 m on ground at 100 m.
    var->ov->boundary_val[5] = 100.4;
    const double due = var->now;
    // Half a step off the due time, the step does nothing.
    var->now = due + 0.5 * var->ov->clock.dt_days;
    mainloop_ov_boundary(var.get());
    EXPECT_EQ(var->ov->h[5], 0.0);
    var->now = due;
    mainloop_ov_boundary(var.get());
    // Depth 0.4 m, 40 m3 booked in, and boundary_temp takes the table value.
    EXPECT_NEAR(var->ov->h[5], 0.4, 1e-12);
    EXPECT_NEAR(var->balance->tot_ov_head_bound_in_vol, 40.0, 1e-9);
    EXPECT_EQ(var->ov->boundary_temp[5], 100.4);
}

// The overland pump pass takes each pump's discharge out of its cell, at most the depth there;
// with no pumps listed it changes nothing.
TEST(OverlandBoundary, OverlandPumpPass) {
    // Clears pump lists left by earlier tests; with none listed, the pass leaves the depths alone.
    pmDestroyLists();
    std::vector<double> h = {0, 0.5, 0.01, 0.2};
    pmOverlandPumping(h.data(), 10.0, 100.0, 10.0);
    EXPECT_EQ(h, (std::vector<double>{0, 0.5, 0.01, 0.2}));

    ts_struct q;
    q.times = {0.0};
    q.values = {0.5};
    q.count = 1;
    elv_struct rating = make_curve({0.0, 1.0}, {0.0, 2.0});
    // pmNewPump puts each new pump at the head of the list, so after three calls p3 heads it.
    pump_struct* p1 = pmNewPump(pm_ov_listhead, 1);
    p1->cell = 1;
    p1->flow_type = 1;
    p1->ts = &q;
    pump_struct* p2 = pmNewPump(pm_ov_listhead, 1);
    p2->cell = 2;
    p2->flow_type = 1;
    p2->ts = &q;
    pump_struct* p3 = pmNewPump(pm_ov_listhead, 1);
    p3->cell = 3;
    p3->flow_type = 0;
    // flow_type 0 reads the discharge from the rating curve at the cell's depth instead of from a
    // series.
    p3->elev_series = &rating;
    EXPECT_EQ(pm_ov_listhead, p3);
    pmOverlandPumping(h.data(), 10.0, 100.0, 10.0);
    EXPECT_NEAR(h[1], 0.45, 1e-12);       // 0.5 m3/s over 10 s on 100 m2
    EXPECT_EQ(h[2], 0.0);                 // held only 0.01 m
    EXPECT_NEAR(h[3], 0.2 - 0.04, 1e-12); // 0.4 m3/s at depth 0.2
    // Leaves the list empty for later tests.
    pmDestroyLists();
    EXPECT_EQ(pm_ov_listhead, nullptr);
}

// ---- Start-up reader -------------------------------------------------------------------

namespace {

// Mapping table of a 3 x 3 grid with an OVERLAND_BOUNDARY block and a RATINGCURVES block.
struct boundary_project {
    bound_test::files f;
    std::string table;

    boundary_project(const std::string& ids, const std::string& boundary_rows,
                     const std::string& rating_block) {
        f.write("bound.idx", bound_test::map_text(3, 3, ids));
        f.write("curves.es", "KORVE_ES\nweir_a\n0 0\n1 2\nEND_ES\nKORVE_ES\nweir_b\n0 0\n1 "
                             "5\nEND_ES\n");
        // The elevation series are read before the table, so the RATINGCURVES names can be
        // resolved.
        printed([&] { elReadESFile(f.path("curves.es")); });
        table = f.write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + f.path("bound.idx") +
                                         " Bounds\nOVERLAND_BOUNDARY Bounds\n" + boundary_rows +
                                         rating_block);
    }
    void attach(main_var_struct* var) const {
        std::snprintf(var->input->mapping_table_file, sizeof var->input->mapping_table_file, "%s",
                      table.c_str());
        var->options->mapping_table = 1;
        var->input->mtable_flags.overland_boundary = 1;
        var->ov->sw.ov_boundary = 1;
        var->super_quiet = 1;
        var->toolbox_mode = 1;
    }
};

// Id 2 is code 6 with value 21, id 3 is code 99, and id 4 reads 7.9 22.6, giving code 7 from the
// integer part.
const std::string kBoundaryRows =
    "NUM_IDS 4\nID  DESC  CODE  VALUE\n" + bound_test::table_row(1, "0 0") +
    bound_test::table_row(2, "6.0 21") + bound_test::table_row(3, "99 0") +
    bound_test::table_row(4, "7.9 22.6");

} // namespace

// The table gives every cell its code (integer part) and value; code 6 and 7 cells get the
// elevation series their RATINGCURVES row names.
TEST(OverlandBoundaryReader, CodesValuesAndRatingCurves) {
    // With this map, cells 4 and 6 are code 99, cell 5 code 6 and cell 8 code 7. Rating ID 21
    // gives weir_a, and the quoted weir_b is found under ID 22.
    boundary_project p("1 1 1\n3 2 3\n1 4 1\n", kBoundaryRows,
                       "RATINGCURVES\nNUM_IDS 2\nID   SERIES\n21    weir_a\n22    \"weir_b\"\n");
    auto var = make_state(3, 3);
    p.attach(var.get());
    printed([&] { Read_OV_Boundary(var.get()); });
    ASSERT_EQ(errptr.stop, 0);
    const std::vector<int> codes = {0, 0, 0, 0, 99, 6, 99, 0, 7, 0};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(var->ov->boundary_type[i], codes[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(var->ov->boundary_val[5], 21.0);
    EXPECT_EQ(var->ov->boundary_val[8], 22.6);
    // boundary_temp of cell 8 holds the 7.9 of its CODE column.
    EXPECT_EQ(var->ov->boundary_temp[8], 7.9);
    ASSERT_NE(var->ov->ov_hydr_elements, nullptr);
    ASSERT_NE(var->ov->face_dir, nullptr);
    EXPECT_EQ(var->ov->ov_hydr_elements[5].elev_series, elPointerFromName("weir_a"));
    EXPECT_EQ(var->ov->ov_hydr_elements[8].elev_series, elPointerFromName("weir_b"));
    // Cell 4 is code 99 and gets no series.
    EXPECT_EQ(var->ov->ov_hydr_elements[4].elev_series, nullptr);
}

// Start-up errors: no table (84), a mapping-table file that does not open for the rating
// curves (64), a rating row naming an unknown series (86), a table shorter than its count.
TEST(OverlandBoundaryReader, StartUpErrors) {
    {
        auto var = make_state(3, 3);
        // Only the OV_BOUNDARY switch is on; no mapping table is set.
        var->ov->sw.ov_boundary = 1;
        const std::string out = printed([&] { Read_OV_Boundary(var.get()); });
        EXPECT_EQ(out, "\nError: The OV_BOUNDARY card has been specified in the project file but "
                       "the \n       OVERLAND_BOUNDARY table was not found...\n");
        EXPECT_EQ(errptr.stop, 1);
        ASSERT_NE(var->ov->boundary_type, nullptr); // allocated before the test, zeroed
    }
    {
        bound_test::clear_errors();
        bound_test::files f;
        const std::string missing = f.path("missing.cmt");
        // One-cell arrays indexed from 1. Cell 1 is code 6 with value 1, so the reader needs the
        // rating table from a file that does not exist.
        std::vector<int> type = {0, 6};
        std::vector<double> val = {0, 1};
        ov_hydr_element* rec = nullptr;
        const std::string out = printed([&] {
            // The call returns 0 when it fails.
            EXPECT_EQ(ReadOvHydroStructMasterTable(missing, &rec, type.data(), val.data(), 1), 0);
        });
        // The file wrapper reports the failed open first.
        const std::string msg = "\nUnable to open Mapping Table file: " + missing + "\n";
        ASSERT_GE(out.size(), msg.size());
        EXPECT_EQ(out.substr(out.size() - msg.size()), msg);
        EXPECT_EQ(errptr.stop, 1);
        // The call may have allocated rec before failing.
        delete[] rec;
    }
    // An unknown name, and a leading part of a known one: a series is found by its whole name.
    for (const char* name : {"weir_x", "weir"}) {
        SCOPED_TRACE(name);
        bound_test::clear_errors();
        boundary_project p("1 1 1\n3 2 3\n1 1 1\n", kBoundaryRows,
                           "RATINGCURVES\nNUM_IDS 1\nID   SERIES\n21    " + std::string(name) +
                               "\n");
        auto var = make_state(3, 3);
        p.attach(var.get());
        const std::string out = printed([&] { Read_OV_Boundary(var.get()); });
        EXPECT_EQ(out, "\nError: The elevation series for a RATING_CURVE card is not found. Make "
                       "sure that the elevation series\n file is in the project file before the "
                       "channel input file and that the elevation series is defined.");
        EXPECT_EQ(errptr.stop, 1);
    }
    {
        bound_test::clear_errors();
        // NUM_IDS 3, but the second row is a GROUNDWATER heading with no ID.
        boundary_project p("1 1 1\n3 2 3\n1 1 1\n", kBoundaryRows,
                           "RATINGCURVES\nNUM_IDS 3\nID   SERIES\n21    weir_a\nGROUNDWATER\n");
        auto var = make_state(3, 3);
        p.attach(var.get());
        const std::string out = printed([&] { Read_OV_Boundary(var.get()); });
        EXPECT_EQ(out, "Error: row 2 of the RATINGCURVES table in mapping table file " + p.table +
                           " is missing or has no ID in characters 1-6.\n\n");
        EXPECT_EQ(errptr.stop, 1);
    }
    // Leaves no stop flag for later tests.
    bound_test::clear_errors();
}
