// Overland boundaries driven by XY boundary files: the start-up reader gives the cells of a
// cell-form file code 9 and prepares the code-8 cells of the mapping table; the boundary step
// sets their depths; an overland run so driven closes its water ledger with the boundary's
// in and out totals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bound_fixture.h"
#include "forcing/forcing_state.h"
#include "forcing/rain_surface.h"
#include "snow/snow_state.h"
#include "framework/balance_state.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/overland_state.h"
#include "overland/routing.h"
#include "soil/soil_state.h"
#include "run/scheduler.h"

using bound_test::make_state;
using bound_test::printed;

namespace {

const double kT0 = greg_2_jul(2000, 1, 1, 0, 0, 0.0);

// An XY project on a rows x cols grid: the mapping table gives ID 2 (code 8) to the cells
// listed in `interp` and ID 1 (code 0) to the others; `cell_file` and `coord_file` are the
// texts of the cell-form and coordinate-form overland files (empty: not given).
struct xy_project {
    bound_test::files f;
    std::string table;

    xy_project(int rows, int cols, const std::vector<int>& interp) {
        std::string ids;
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                const int cell = (r - 1) * cols + c;
                bool coded = std::find(interp.begin(), interp.end(), cell) != interp.end();
                ids += coded ? "2 " : "1 ";
            }
            ids += "\n";
        }
        f.write("bound.idx", bound_test::map_text(rows, cols, ids));
        table = f.write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + f.path("bound.idx") +
                                         " Bounds\nOVERLAND_BOUNDARY Bounds\nNUM_IDS 2\nhead\n" +
                                         bound_test::table_row(1, "0 0") +
                                         bound_test::table_row(2, "8 0"));
    }
    // Reads the XY files into the state's options, switches the boundary on and reads it
    // (what they print goes to the caller).
    void start(main_var_struct* var, const std::string& cell_file, const std::string& coord_file,
               int rows, int cols) {
        std::snprintf(var->input->mapping_table_file, sizeof var->input->mapping_table_file, "%s",
                      table.c_str());
        var->options->mapping_table = 1;
        var->input->mtable_flags.overland_boundary = 1;
        var->ov->sw.ov_boundary = 1;
        var->options->xy_ov_input = 1;
        var->toolbox_mode = 1;
        var->cell_x.add_cells(var->num_cells);
        var->cell_y.add_cells(var->num_cells);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const int cell = (r - 1) * cols + c;
                var->cell_x[cell] = (c - 0.5) * var->gridsize;
                var->cell_y[cell] = (rows - r + 0.5) * var->gridsize;
            }
        xy_input& xy = var->options->xy_input;
        if (!cell_file.empty()) xy.readovts(f.write("cells.xy", cell_file));
        if (!coord_file.empty()) xy.readovtsinterp(f.write("coords.xy", coord_file));
        Read_OV_Boundary(var);
    }
};

} // namespace

TEST(XYOverlandBoundary, CellFormCellsAreCode9AndCode8CellsInterpolate) {
    xy_project p(3, 3, {5});
    auto var = make_state(3, 3, 10.0);
    // Cells 1 and 9 from their own series; cell 5 (centre 15, 15) between a point on it
    // (value 0.4) and one 10 m away (value 0.1).
    printed([&] {
        p.start(var.get(),
                "XY_OV_DEPTH\n2\nDATE TIME 1 9\n2000 1 1 0 0 0.2 -0.3\n2000 1 1 1 0 0.4 -0.3\n",
                "XY_OV_DEPTH_INTERP\n2\nX 15 25\nY 15 15\n2000 1 1 0 0 0.4 0.1\n", 3, 3);
    });
    ASSERT_EQ(errptr.stop, 0);
    const std::vector<int> codes = {0, 9, 0, 0, 0, 8, 0, 0, 0, 9};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(var->ov->boundary_type[i], codes[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(var->options->xy_input.num_ov_interp_cells, 1);

    var->ov->h[9] = 0.05;
    var->ov->clock.last = kT0;
    var->now = var->ov->clock.next = kT0 + 0.5 / 24.0;
    printed([&] { mainloop_ov_boundary(var.get()); });
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_NEAR(var->ov->h[1], 0.3, 1e-8); // halfway between 0.2 and 0.4 (times near 2.45e6 days)
    EXPECT_EQ(var->ov->h[9], 0.0);         // a negative depth empties the cell
    EXPECT_NEAR(var->ov->h[5], (0.4e8 + 0.1 / 100) / (1e8 + 1.0 / 100), 1e-15);
    EXPECT_NEAR(var->balance->tot_ov_head_bound_out_vol, 0.05 * 100, 1e-12);
}

TEST(XYOverlandBoundary, ACellOutsideTheWatershedStopsNamingFileAndLine) {
    xy_project p(3, 3, {});
    auto var = make_state(3, 3, 10.0);
    const std::string out = printed([&] {
        p.start(var.get(), "XY_OV_DEPTH\n2\nDATE TIME 1 10\n2000 1 1 0 0 0.2 0.3\n", "", 3, 3);
    });
    EXPECT_EQ(errptr.stop, 1);
    const std::string want = "Error: xy boundary input file " + p.f.path("cells.xy") +
                             ", line 3 names cell 10; the watershed has cells 1 to 9.\n";
    EXPECT_NE(out.find(want), std::string::npos) << out;
}

TEST(XYOverlandBoundary, RunDrivenByXYDepthsClosesItsLedger) {
    const int rows = 6, cols = 6;
    auto cell = [&](int r, int c) { return (r - 1) * cols + c; };
    xy_project p(rows, cols, {cell(3, 3), cell(5, 5)});
    auto var = make_state(rows, cols, 10.0, 0.01, 0.005);
    // West-edge cells follow a rising then falling depth, a cell near the outlet is held
    // empty, and two interior cells follow interpolated depths.
    std::string cells = "XY_OV_DEPTH\n3\nDATE TIME " + std::to_string(cell(2, 1)) + " " +
                        std::to_string(cell(4, 1)) + " " + std::to_string(cell(6, 5)) + "\n";
    std::string coords = "XY_OV_DEPTH_INTERP\n3\nX 0 30 60\nY 60 30 0\n";
    const double depth[] = {0.0, 0.03, 0.06, 0.02, 0.0, 0.01, 0.0, 0.0, 0.0};
    for (int q = 0; q < 9; ++q) {
        const std::string date =
            "2000 1 1 " + std::to_string(q / 4) + " " + std::to_string(15 * (q % 4)) + " ";
        const double d = depth[q];
        cells += date + std::to_string(d) + " " + std::to_string(d / 2) + " -0.01\n";
        coords += date + std::to_string(d) + " " + std::to_string(0.04 - d / 2) + " 0.005\n";
    }
    printed([&] { p.start(var.get(), cells, coords, rows, cols); });
    ASSERT_EQ(errptr.stop, 0);
    ASSERT_EQ(var->ov->boundary_type[cell(6, 5)], OV_BOUND_XY_SERIES);
    ASSERT_EQ(var->ov->boundary_type[cell(5, 5)], OV_BOUND_XY_INTERP);

    var->ov->clock.dt = 5.0;
    var->ov->clock.dt_days = 5.0 / 86400.0;
    var->ov->clock.last = kT0;
    var->now = var->ov->clock.next = kT0 + var->ov->clock.dt_days;
    const int n = var->num_cells;
    var->forcing->rain_status = 1;
    var->snow->pxtemp = -100.0;
    var->forcing->ri.alloc(n, "ri");
    var->forcing->temper_gridded.alloc(n, "temper_gridded");
    for (int i = 1; i <= n; ++i) {
        var->forcing->temper_gridded[i] = 20.0;
        var->ov->h[i] = 0.002 * (i % 3);
    }
    const double dx2 = var->gridsize * var->gridsize;
    double initial = 0.0;
    for (int i = 1; i <= n; ++i)
        initial += var->ov->h[i] * dx2;

    double worst = 0.0;
    const int steps = 1200;
    for (int k = 0; k < steps; ++k) {
        for (int i = 1; i <= n; ++i)
            var->forcing->ri[i] = k < steps / 2 ? 40.0 : 0.0;
        mainloop_rain_to_overland(var.get());
        mainloop_ov_boundary(var.get());
        sched_after_step(var.get(), mainloop_overland_routing(var.get()));
        ASSERT_EQ(errptr.stop, 0) << "step " << k;
        var->now = var->ov->clock.next;
        double surface = 0.0;
        for (int i = 1; i <= n; ++i)
            surface += var->ov->h[i] * dx2;
        const double in = var->forcing->tot_precip_vol + var->ov->ov_cleanup_error + initial +
                          var->balance->tot_ov_head_bound_in_vol + var->ov->tot_ov_q_bound_in_vol;
        const double out = var->ov->tot_discharge_vol + surface +
                           var->balance->tot_ov_head_bound_out_vol +
                           var->ov->tot_ov_q_bound_out_vol + var->ov->tot_ov_slope_bound_out_vol;
        worst = std::max(worst, std::fabs(in - out));
    }
    EXPECT_LT(worst / var->forcing->tot_precip_vol, 1e-11);
    EXPECT_GT(var->balance->tot_ov_head_bound_in_vol, 0.0);
    EXPECT_GT(var->balance->tot_ov_head_bound_out_vol, 0.0);
    EXPECT_GT(var->ov->tot_discharge_vol, 0.0);
    EXPECT_EQ(var->ov->h[cell(6, 5)], 0.0);
}
