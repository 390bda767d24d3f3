// Overland lakes: the lake file and its errors, the start-up reader, the level-pool extent
// (rise without and with candidates, fall with and without withdrawal, the initial-level floor,
// dikes) and its inflow and outflow bookings, the sort, the water of a run with rising and
// falling lakes, and the overland-lake lines of a whole run's summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bound_fixture.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/options.h"
#include "overland/ov_grid.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/routing.h"
#include "whole_run.h"
#include "run/scheduler.h"

using bound_test::make_state;
using bound_test::printed;
using bound_test::state_ptr;

namespace {

// Reads `text` as a lake file for `count` lakes; returns what went to the error stream.
std::string read_lakes(const std::string& text, int count, std::vector<lk>& lakes,
                       std::string* screen = nullptr) {
    bound_test::clear_errors();
    bound_test::files f;
    const std::string name = f.write("lakes.txt", text);
    gFILE file;
    EXPECT_TRUE(file.open(name.c_str(), "r"));
    lakes.assign(static_cast<size_t>(count) + 1, lk{});
    std::string out;
    const std::string err = printed(
        [&] { out = printed([&] { read_lake_data(file, 1, count, lakes.data(), "lakes.txt"); }); },
        true);
    if (screen) *screen = out;
    file.close();
    return err;
}

// Overland lakes on for a grid; `lake` lists the lake number of every cell.
void set_lakes(main_var_struct* var, const std::vector<int>& lake, int count) {
    var->overland_opts->overland_lake_map = 1;
    var->ov->num_oland_lakes = count;
    var->ov->oland_lake_mask.alloc(var->num_cells, "oland_lake_mask");
    var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
    var->ov->oland_lakes = std::make_unique<lk[]>(static_cast<size_t>(count) + 1);
    for (int i = 1; i <= var->num_cells; ++i)
        var->ov->oland_lake_mask[i] = var->ov->oland_lake_new[i] = lake[static_cast<size_t>(i - 1)];
}

// Level-pool volume of lake k over its current cells, m3.
double pool(const main_var_struct* var, int k) {
    double v = 0.0;
    const double dx2 = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i)
        if (var->ov->oland_lake_new[i] == k)
            v += (var->ov->oland_lakes[k].wse - var->elev[i]) * dx2;
    return v;
}

// Records of the lakes from the current cells, as the start-up reader leaves them.
void count_cells(main_var_struct* var) {
    for (int k = 1; k <= var->ov->num_oland_lakes; ++k) {
        var->ov->oland_lakes[k].cell_count = 0;
        for (int i = 1; i <= var->num_cells; ++i)
            if (var->ov->oland_lake_new[i] == k) ++var->ov->oland_lakes[k].cell_count;
        var->ov->oland_lakes[k].volume = pool(var, k);
    }
}

struct extent_totals {
    double in = 0.0, out = 0.0, cleanup = 0.0;
};

extent_totals run_extent(main_var_struct* var) {
    extent_totals t;
    olake_work w;
    olake_extent(var->mask, var->gridsize, var->elev, var->ov->h, var->abovecon, var->belowcon,
                 var->leftcon, var->rightcon, var->ov->num_oland_lakes, var->ov->oland_lake_mask,
                 var->ov->oland_lake_new, var->ov->oland_lakes.get(), var->overland_opts->dike_map,
                 var->ov->dike_mask, &t.in, &t.out, var->num_cells, var->rows, var->cols,
                 &t.cleanup, &w);
    return t;
}

} // namespace

TEST(OverlandLakeFile, FirstWordAndCards) {
    struct file_case {
        std::string text;
        int count;
        std::string err; // empty: read
    };
    const std::string bad_header = "The overland lake input data file doesn't start with\n "
                                   "KORVE_OVERLAND_LAKE_FILE card.\nThe file format is invalid.  "
                                   "Program terminated.\n";
    const std::vector<file_case> cases = {
        {"KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.5 20\n", 1, ""},
        {"korve_over\nlake 1 100.5 20\n", 1, ""},
        {"Korve_Overland_Lake_File extra\n# comment\n  Lake 2 101 0\nLAKE 1 100.5 20\n", 2, ""},
        {"LAKE 1 100.5 20\n", 1, bad_header},
        {"KORVE_OVERLAND_LAKE_FILES\nLAKE 1 100.5 20\n", 1, bad_header},
        {"KORVE_OVERLAND_LAKE_FILE\nLAKES 1 100.5 20\n", 1,
         "Premature end-of-file in the overland lake input data file.\nNo LAKE cards encountered "
         "before end of file.\nProgram terminated.\n"},
        {"KORVE_OVERLAND_LAKE_FILE\nLAKE 1 1 0\nLAKE 2 1 0\nLAKE 3 1 0\n", 4,
         "Incorrect number of LAKE cards in the overland lake input data file.\nExpected 4 LAKE "
         "cards, read 3\nProgram terminated.\n"},
        {"KORVE_OVERLAND_LAKE_FILE\nLAKE 1 1 0\nLAKE 5 1 0\n", 2,
         "Error: LAKE card on line 3 of the overland lake file lakes.txt names lake 5; the lake "
         "map holds lakes 1 to 2.\nProgram terminated.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<lk> lakes;
        std::string screen;
        EXPECT_EQ(read_lakes(c.text, c.count, lakes, &screen), c.err);
        EXPECT_EQ(errptr.stop, c.err.empty() ? 0 : 1);
        if (c.err.empty()) {
            EXPECT_EQ(lakes[1].wse, 100.5);
            EXPECT_EQ(lakes[1].init_wse, 100.5);
            EXPECT_NE(screen.find("   Elev: 100.50   Volume: 20.00\n"), std::string::npos);
        }
    }
    bound_test::clear_errors();
}

TEST(OverlandLakeFile, CardTest) {
    for (const auto& [line, result, rest] : std::vector<std::tuple<std::string, int, std::string>>{
             {"  LaKe 1 2", 0, " 1 2"}, {"LAKES 1", 1, " 1"}, {"", 1, ""}}) {
        std::string buf = line;
        EXPECT_EQ(dqGetLakeCard(buf.data()), result) << line;
        EXPECT_STREQ(buf.c_str(), rest.c_str());
    }
}

// The start-up reader: map, records, cell counts and volumes; a lake cell above its lake's
// initial level, or a lake number beyond the cell count, stops the run.
TEST(OverlandLakeStartup, ReaderAndChecks) {
    struct startup_case {
        std::string map, file;
        std::string out; // expected in the screen text; empty: read
    };
    const std::string file = "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.5 0\nLAKE 2 100.2 0\n";
    const std::vector<startup_case> cases = {
        {"1 1\n0 2\n", file, ""},
        {"1 1\n0 2\n", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.5 0\nLAKE 2 99.5 0\n",
         "There is a lake cell in lake 2 that is above the initial lake water surface\nelevation "
         "in that lake, which is specified as 99.500000.  This situation is not\nphysically "
         "realistic.  Check your lake map.  Program terminated."},
        {"1 1\n0 9\n", file, "Error: lake number 9 in the overland lake map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map + c.file);
        state_ptr var = make_state(2, 2);
        bound_test::files f;
        var->overland_opts->overland_lake_map = 1;
        var->overland_opts->overland_lake_map_file = f.write("lakes.map", bound_test::map_text(2, 2, c.map));
        var->overland_opts->overland_lake_file = f.write("lakes.txt", c.file);
        const std::string out = printed([&] { Read_Overland_Lakes(var.get()); });
        if (!c.out.empty()) {
            EXPECT_NE(out.find(c.out), std::string::npos) << out;
            EXPECT_EQ(errptr.stop, 1);
            continue;
        }
        ASSERT_EQ(errptr.stop, 0) << out;
        EXPECT_NE(out.find("reading overland lake map from file: "), std::string::npos);
        EXPECT_EQ(var->ov->num_oland_lakes, 2);
        EXPECT_EQ(var->ov->oland_lake_new[4], 2);
        EXPECT_EQ(var->ov->oland_lakes[1].cell_count, 2);
        EXPECT_EQ(var->ov->oland_lakes[2].cell_count, 1);
        EXPECT_NEAR(var->ov->oland_lakes[1].volume, 2 * 0.5 * 100.0, 1e-9);
        EXPECT_NEAR(var->ov->oland_lakes[2].volume, 0.2 * 100.0, 1e-9);
    }
    bound_test::clear_errors();
}

// The level-pool extent on small grids of 10 m cells. After every case the lake's volume is
// its level-pool volume.
TEST(OverlandLakeExtent, LevelPoolExamples) {
    struct extent_case {
        const char* name;
        int rows, cols;
        std::function<void(main_var_struct*)> setup; // lakes, ground, depths, step volume
        double wse;                                  // expected level
        double tol;
        int cells;               // expected cell count of lake 1
        double in, out, cleanup; // expected bookings, m3
    };
    const double A = 100.0; // m2 per cell
    auto lake_row = [](main_var_struct* var, const std::vector<int>& lake, double ground, double W,
                       double init) {
        set_lakes(var, lake, 1);
        for (int i = 1; i <= var->num_cells; ++i)
            if (lake[static_cast<size_t>(i - 1)] == 1) var->elev[i] = ground;
        var->ov->oland_lakes[1].wse = W;
        var->ov->oland_lakes[1].init_wse = init;
        count_cells(var);
    };
    const std::vector<extent_case> cases = {
        {"rise without candidates", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 100.0, 100.2, 100.2);
             var->ov->oland_lakes[1].step_dvol = 4 * A * 0.1;
         },
         100.3, 1e-12, 4, 40.0, 0.0, 0.0},
        {"one candidate 0.05 m above the level", 1, 5,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1, 0}, 99.5, 100.0, 100.0);
             var->ov->h[5] = 0.05;
             var->ov->oland_lakes[1].step_dvol = 0.8 * A;
         },
         (4 * 100.0 + 0.8 + 100.05) / 5, 1e-12, 5, 0.8 * A + 5.0, 0.0, 0.0},
        {"two candidates within 0.00005 m form one level", 1, 6,
         [&](main_var_struct* var) {
             lake_row(var, {0, 1, 1, 1, 1, 0}, 99.5, 100.0, 100.0);
             var->ov->h[1] = 0.05;
             var->ov->h[6] = 0.05004;
             var->ov->oland_lakes[1].step_dvol = 0.8 * A;
         },
         100.15, 1e-5, 6, 0.8 * A + 10.004, 0.0, 0.0},
        {"the second level is not reached", 1, 6,
         [&](main_var_struct* var) {
             lake_row(var, {0, 1, 1, 1, 1, 0}, 99.5, 100.0, 100.0);
             var->ov->h[1] = 0.05;
             var->ov->h[6] = 0.18;
             var->ov->oland_lakes[1].step_dvol = 0.8 * A;
         },
         100.17, 1e-12, 5, 0.8 * A + 5.0, 0.0, 0.0},
        {"a dike on the top side keeps the cell above out", 2, 1,
         [&](main_var_struct* var) {
             lake_row(var, {0, 1}, 99.5, 100.0, 100.0);
             var->overland_opts->dike_map = 1;
             var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
             var->ov->dike_mask[2] = 1;
             var->ov->oland_lakes[1].step_dvol = 0.3 * A;
         },
         100.3, 1e-12, 1, 30.0, 0.0, 0.0},
        {"without the dike the cell above joins", 2, 1,
         [&](main_var_struct* var) {
             lake_row(var, {0, 1}, 99.5, 100.0, 100.0);
             var->ov->oland_lakes[1].step_dvol = 0.3 * A;
         },
         100.15, 1e-12, 2, 30.0, 0.0, 0.0},
        {"fall within the cells", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 100.0, 100.5, 100.2);
             var->ov->oland_lakes[1].step_dvol = -4 * A * 0.1;
         },
         100.4, 1e-12, 4, 0.0, 40.0, 0.0},
        // Filling the cell beyond the lip to a common level would take the lake below its
        // initial level: it rises on its own cells.
        {"a lower candidate that would draw the lake below its initial level stays out", 1, 5,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1, 0}, 99.5, 100.0, 100.0);
             var->elev[5] = 99.0;
             var->ov->oland_lakes[1].step_dvol = 0.1 * A;
         },
         100.025, 1e-12, 4, 10.0, 0.0, 0.0},
        // Round-off beyond the initial level: the level stays there, the excess is created.
        {"a fall below the initial level by round-off stops there", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 99.5, 100.1, 100.0);
             var->ov->oland_lakes[1].step_dvol = -4 * A * 0.1 - 1e-9;
         },
         100.0, 1e-12, 4, 0.0, 40.0, 1e-9},
        {"a fall withdraws from a cell beyond the map", 1, 6,
         [&](main_var_struct* var) {
             lake_row(var, {0, 1, 1, 1, 1, 0}, 99.5, 100.2, 100.0);
             var->elev[6] = 100.1;
             var->ov->oland_lake_new[6] = 1;
             count_cells(var);
             var->ov->oland_lakes[1].step_dvol = -5 * A * 0.15;
         },
         100.0375, 1e-12, 4, 0.0, 75.0, 0.0},
        // The rain in the step volume is in the inflow total already: only the rest is booked.
        {"rain and runoff: the runoff is inflow", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 100.0, 100.2, 100.2);
             var->ov->oland_lakes[1].step_dvol = 4 * A * 0.1;
             var->ov->oland_lakes[1].step_rain = 15.0;
         },
         100.3, 1e-12, 4, 25.0, 0.0, 0.0},
        {"a rising lake passes on part of its rain", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 100.0, 100.2, 100.2);
             var->ov->oland_lakes[1].step_dvol = 4 * A * 0.1;
             var->ov->oland_lakes[1].step_rain = 55.0;
         },
         100.3, 1e-12, 4, 0.0, 15.0, 0.0},
        {"a falling lake spills its rain and more", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 100.0, 100.5, 100.2);
             var->ov->oland_lakes[1].step_dvol = -4 * A * 0.1;
             var->ov->oland_lakes[1].step_rain = 10.0;
         },
         100.4, 1e-12, 4, 0.0, 50.0, 0.0},
        {"at the initial level the lake gives what it holds above it and its rain", 2, 2,
         [&](main_var_struct* var) {
             lake_row(var, {1, 1, 1, 1}, 99.5, 100.1, 100.0);
             var->ov->oland_lakes[1].step_dvol = -4 * A * 0.1;
             var->ov->oland_lakes[1].step_rain = 20.0;
         },
         100.0, 1e-12, 4, 0.0, 60.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_ptr var = make_state(c.rows, c.cols);
        c.setup(var.get());
        const extent_totals t = run_extent(var.get());
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_NEAR(var->ov->oland_lakes[1].wse, c.wse, c.tol);
        EXPECT_EQ(var->ov->oland_lakes[1].cell_count, c.cells);
        int cells = 0;
        for (int i = 1; i <= var->num_cells; ++i)
            if (var->ov->oland_lake_new[i] == 1) {
                ++cells;
                EXPECT_EQ(var->ov->h[i], 0.0) << "cell " << i;
            }
        EXPECT_EQ(cells, c.cells);
        EXPECT_NEAR(t.in, c.in, 1e-9);
        EXPECT_NEAR(t.out, c.out, 1e-9);
        EXPECT_NEAR(t.cleanup, c.cleanup, 1e-9);
        EXPECT_NEAR(var->ov->oland_lakes[1].volume, pool(var.get(), 1), 1e-9);
    }
    bound_test::clear_errors();
}

// A lake drawn further below its initial level than round-off (the water it was asked for is
// not there) stops the run with the two lines and leaves its level as it was; the lakes
// after it are not touched.
TEST(OverlandLakeExtent, DrainedBelowTheInitialLevelStops) {
    state_ptr var = make_state(2, 2);
    set_lakes(var.get(), {1, 1, 2, 2}, 2);
    for (int i = 1; i <= 4; ++i)
        var->elev[i] = 99.5;
    for (int k = 1; k <= 2; ++k) {
        var->ov->oland_lakes[k].wse = 100.1;
        var->ov->oland_lakes[k].init_wse = 100.0;
    }
    count_cells(var.get());
    var->ov->oland_lakes[1].step_dvol = -2 * 100.0 * 0.3; // 20 m3 more than it holds above
    var->ov->oland_lakes[2].step_dvol = 2 * 100.0 * 0.1;
    bound_test::clear_errors();
    const std::string out = printed([&] { run_extent(var.get()); });
    EXPECT_EQ(out, "Lake 1 is being drained below its' original elevation.  This is not\n"
                   "allowed.  Re-size your initial lake. Program stopped.\n");
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->ov->oland_lakes[1].wse, 100.1);
    EXPECT_EQ(var->ov->oland_lakes[2].wse, 100.1);
    bound_test::clear_errors();
}

TEST(OverlandLakeExtent, Sort2) {
    for (int n : {1, 2, 7, 8, 40, 1000}) {
        std::vector<double> a(static_cast<size_t>(n) + 1);
        std::vector<int> b(static_cast<size_t>(n) + 1);
        for (int i = 1; i <= n; ++i) {
            a[static_cast<size_t>(i)] = std::floor(ov_test::bump(static_cast<uint32_t>(i)) * 5);
            b[static_cast<size_t>(i)] = n - i;
        }
        sort2(n, a.data(), b.data());
        for (int i = 2; i <= n; ++i) {
            const size_t k = static_cast<size_t>(i);
            EXPECT_TRUE(a[k - 1] < a[k] || (a[k - 1] == a[k] && b[k - 1] < b[k])) << n << " " << i;
            EXPECT_EQ(a[k], std::floor(ov_test::bump(static_cast<uint32_t>(n - b[k])) * 5));
        }
    }
}

namespace {

// Rain on the cells as the rain step books it: on a lake cell into the lake's step volume.
void lake_rain(main_var_struct* var, double rate) {
    const double dt = (var->now - var->ov->clock.last) * 86400.0;
    const double d = rate * dt / 3600000.0;
    const double dx2 = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        const int k = var->ov->oland_lake_new[i];
        if (k > 0) {
            var->ov->oland_lakes[k].step_dvol += d * dx2;
            var->ov->oland_lake_update = 1;
        } else {
            var->ov->h[i] += d;
        }
        var->forcing->tot_precip_vol += d * dx2;
    }
}

} // namespace

// A lake in a hollow of a tilted plane rises and spreads under rain, and then falls and
// withdraws to its initial level while a pump draws on it, routed by the explicit scheme and by
// ADE. At every step
// each lake's volume is its level-pool volume, and the water of the run is accounted for: rain
// and water made by the clamps equal what stands on the cells, the lake's gain, the pumped
// water and the outlet's discharge.
TEST(OverlandLakeExtent, RunKeepsTheLevelPool) {
    for (int overtype : {1, 2}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        ov_test::clear_errors();
        ov_test::grid_spec g;
        g.rows = 6;
        g.cols = 6;
        g.dt = 10.0;
        g.overtype = overtype;
        g.slope_x = 0.005;
        g.slope_y = 0.002;
        ov_test::run_state_ptr var(ov_test::make_grid(g));
        std::vector<int> lake(36, 0);
        for (int r : {2, 3})
            for (int c : {1, 2})
                lake[static_cast<size_t>(r * 6 + c)] = 1;
        set_lakes(var, lake, 1);
        double top = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            if (lake[static_cast<size_t>(i - 1)]) {
                var->elev[i] -= 0.3;
                top = std::max(top, var->elev[i]);
            }
        ov_test::set_slopes(var);
        const double init = top + 0.02;
        var->ov->oland_lakes[1].wse = var->ov->oland_lakes[1].init_wse = init;
        count_cells(var);
        const double init_pool = pool(var, 1);
        const double pump = 0.05; // m3/s drawn from the lake in the second hour
        double peak = 0.0, low_after_peak = 1e9, pumped = 0.0;
        int most_cells = 0, cells_at_end = 0;
        const int steps = 2 * 3600 / 10;
        printed([&] {
            for (int k = 0; k < steps; ++k) {
                if (k < steps / 2) {
                    lake_rain(var, 150.0);
                } else {
                    // The pump draws what the lake holds above its initial level at most: a
                    // lake drawn below that level stops the run.
                    double room[2] = {0.0, 0.0};
                    olake_room(var->num_cells, var->ov->oland_lake_new, var->elev, var->gridsize,
                               1, var->ov->oland_lakes.get(), room);
                    const double draw = std::min(pump * g.dt, std::max(room[1], 0.0));
                    var->ov->oland_lakes[1].step_dvol -= draw;
                    pumped += draw;
                    var->ov->oland_lake_update = 1;
                }
                sched_after_step(var, mainloop_overland_routing(var));
                mainloop_overland_lakes(var);
                var->now = var->ov->clock.next;
                ASSERT_EQ(errptr.stop, 0);
                const lk& L = var->ov->oland_lakes[1];
                ASSERT_NEAR(L.volume, pool(var, 1), 1e-8) << "step " << k;
                const double in = var->forcing->tot_precip_vol + var->ov->ov_cleanup_error;
                const double held = ov_test::storage(var) + pool(var, 1) - init_pool +
                                    var->ov->tot_discharge_vol + pumped;
                ASSERT_NEAR(held, in, 1e-9 * in) << "step " << k;
                if (L.wse > peak) peak = L.wse, low_after_peak = L.wse;
                low_after_peak = std::min(low_after_peak, L.wse);
                most_cells = std::max(most_cells, L.cell_count);
                cells_at_end = L.cell_count;
                ASSERT_GE(L.wse, init);
            }
        });
        EXPECT_GT(peak, init + 0.1);
        EXPECT_NEAR(low_after_peak, init, 1e-6);
        EXPECT_GT(most_cells, 4);
        EXPECT_LT(cells_at_end, most_cells);
    }
}

namespace {

// A valley of 8 rows and 5 columns of 10 m draining to the outlet at the foot of its middle
// column. In that column a hollow of two cells holds a lake at 100.7 m; below it lie a lip at
// 101.0 m and two cells falling to the outlet, all above the lake's initial level so that the
// cells it takes in on its way over the lip leave it again as it falls. A storm fills the lake
// from the runoff of the upper valley until it spreads over the lip.
std::string valley_map(const std::function<std::string(int, int)>& cell) {
    std::string t = "north: 80\nsouth: 0\neast: 50\nwest: 0\nrows: 8\ncols: 5\n";
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 5; ++c)
            t += cell(r, c) + (c == 5 ? "\n" : " ");
    return t;
}

std::string valley_ground(int r, int c) {
    const double centre[] = {100.6, 100.4, 101.0, 100.9, 100.8}; // rows 4 to 8
    const double side = std::abs(c - 3) * 0.3;
    if (r >= 6 || (r >= 4 && c == 3)) return std::to_string(centre[r - 4] + side);
    return std::to_string(100.0 + (8 - r) * 0.5 + side);
}

// The valley with the two cells below the lip at 100.5 m and 100.3 m, below the lake's initial
// level: the lake that spills takes in the first of them and keeps it as it falls back to that
// level, still beside the lower outlet cell.
std::string low_below_lip_ground(int r, int c) {
    if (c == 3 && r == 7) return "100.5";
    if (c == 3 && r == 8) return "100.3";
    return valley_ground(r, c);
}

// A storm of 100 mm/h for 30 minutes on the valley with its lake, routed by `overtype`.
whole_run::folder_run valley_run(const std::string& overtype,
                                 const std::function<std::string(int, int)>& ground) {
    return whole_run::folder_run(
        whole_run::kSmall, {"small.prj"}, "small.prj",
        {"ROWS 8", "COLS 5", "GRIDSIZE 10", "TIMESTEP 2", "OUTROW 8", "OUTCOL 3",
         "RAIN_INTENSITY 100"},
        "OVERTYPE " + overtype + "\nOVERLAND_LAKE_MAP lake.map\nOVERLAND_LAKE_FILE lake.txt\n",
        {{"small.msk", valley_map([](int, int) { return std::string("1"); })},
         {"small.ele", valley_map(ground)},
         {"lake.map", valley_map([](int r, int c) {
              return std::string(c == 3 && (r == 4 || r == 5) ? "1" : "0");
          })},
         {"lake.txt", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.7 40\n"}});
}

// The valley's lake behind a dike on the west side of its upper cell, with a low spot whose
// crest lies at the lake's initial level towards a hollow beyond (ground 100.2 m): the weir
// drains the lake down to that level.
whole_run::folder_run valley_with_low_spot(const std::string& overtype) {
    const auto ground = [](int r, int c) {
        return r == 4 && c == 2 ? std::string("100.2") : valley_ground(r, c);
    };
    return whole_run::folder_run(
        whole_run::kSmall, {"small.prj"}, "small.prj",
        {"ROWS 8", "COLS 5", "GRIDSIZE 10", "TIMESTEP 2", "OUTROW 8", "OUTCOL 3",
         "RAIN_INTENSITY 100"},
        "OVERTYPE " + overtype +
            "\nOVERLAND_LAKE_MAP lake.map\nOVERLAND_LAKE_FILE lake.txt\nDIKE_MAP dike.map\n"
            "LOWSPOT_FILE spots.txt\n",
        {{"small.msk", valley_map([](int, int) { return std::string("1"); })},
         {"small.ele", valley_map(ground)},
         {"lake.map", valley_map([](int r, int c) {
              return std::string(c == 3 && (r == 4 || r == 5) ? "1" : "0");
          })},
         {"dike.map", valley_map([](int r, int c) {
              return std::string(r == 4 && c == 3 ? "8" : r == 4 && c == 2 ? "2" : "0");
          })},
         {"spots.txt", "LOWSPOT\nSPOT 4 3 8 1.5 100.7\n"},
         {"lake.txt", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.7 40\n"}});
}

// The number after `label` in the summary text `sum`; a missing line fails the test.
double summary_value(const std::string& sum, const std::string& label) {
    const double x = whole_run::value_after(sum, label);
    EXPECT_FALSE(std::isnan(x)) << label;
    return x;
}

// The balances of a whole run's summary `sum` close: the overland lakes' lines (the water at
// the start plus the flow in less the flow out and the evaporation is the water at the end),
// the event's, whose surface holds the lakes, and the global ones, which count the lakes among
// the surface's stores; no water is made or dropped by the overland clean-up.
void expect_balances_close(const std::string& sum) {
    auto line = [&](const char* label) { return summary_value(sum, label); };
    const whole_run::event_figures& f = whole_run::figures_;
    EXPECT_NEAR(f.lake_init + line("Volume of flow into overland lakes:") -
                    line("Volume of flow from overland lakes:") -
                    line("Volume of evaporation from lakes:"),
                line("Final volume in overland lakes="), 0.02)
        << sum;
    EXPECT_NEAR(line("Overland lake mass bal error m^3:"), 0.0, 0.005);
    EXPECT_NEAR(f.lake_init + f.lake_in - f.lake_out, f.lake_final, 1e-9 * f.lake_final);
    EXPECT_NEAR(line("mass conservation error:"), 0.0, 1e-6);
    EXPECT_NEAR(line("mass cleanup error from overland:"), 0.0, 1e-9) << sum;
    EXPECT_NEAR(line("Mass balance error of surface components ="), 0.0, 1e-4) << sum;
    EXPECT_NEAR(line("Overall mass balance error ="), 0.0, 1e-4) << sum;
}

} // namespace

// The overland-lake lines of the end-of-run summary close, and so do the event report and the
// global balances, in a run where a storm fills the lake from the runoff of the upper valley.
TEST(OverlandLakeRun, SummaryLinesClose) {
    struct run_case {
        const char* overtype;
        bool spills; // the explicit scheme lets water off a lake only onto wet cells, which the
                     // rising lake takes in: it spreads down to the outlet instead
    };
    for (const run_case& c : {run_case{"1", false}, run_case{"2", true}}) {
        SCOPED_TRACE(std::string("overtype ") + c.overtype);
        const whole_run::folder_run r = valley_run(c.overtype, valley_ground);
        ASSERT_EQ(r.status, 0) << r.screen;
        ASSERT_EQ(whole_run::figures_.seen, 1);
        const whole_run::event_figures& f = whole_run::figures_;
        const std::string sum = r.file("small.sum");
        expect_balances_close(sum);
        EXPECT_NEAR(f.lake_init, 40.0, 1e-9);
        // The lake gained more than half the storm, far more than the rain on its own cells.
        EXPECT_GT(f.lake_final - f.lake_init, 0.5 * summary_value(sum, "Total amount of precip="));
        if (c.spills) {
            EXPECT_GT(summary_value(sum, "Volume of flow from overland lakes:"), 1.0);
            // The outlet passed more than the rain of the valley below the hollow.
            EXPECT_GT(summary_value(sum, "Total amount of discharge="), 15 * 100.0 * 0.05);
        }
    }
}

// A lake that spilled over its lip onto lower ground falls back to its initial level with a
// cell beyond the lip still in it, beside a lower cell. It gives no more water than it holds
// above that level: the outlet passes no more than the storm and the lake's water, and every
// balance closes.
TEST(OverlandLakeRun, FloorGivesNoMoreThanTheLakeHolds) {
    for (const char* overtype : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("overtype ") + overtype);
        const whole_run::folder_run r = valley_run(overtype, low_below_lip_ground);
        ASSERT_EQ(r.status, 0) << r.screen;
        ASSERT_EQ(whole_run::figures_.seen, 1);
        const std::string sum = r.file("small.sum");
        expect_balances_close(sum);
        EXPECT_GT(summary_value(sum, "Volume of flow from overland lakes:"), 1.0); // it spilled
        EXPECT_LT(summary_value(sum, "Total amount of discharge="),
                  summary_value(sum, "Total amount of precip=") + whole_run::figures_.lake_init);
    }
}

// A low spot draws on a lake only what the lake holds above its initial level, as the lake's
// own faces do: no water is made by the overland clean-up and every balance closes.
TEST(OverlandLakeRun, LowSpotGivesNoMoreThanTheLakeHolds) {
    for (const char* overtype : {"1", "2"}) {
        SCOPED_TRACE(std::string("overtype ") + overtype);
        const whole_run::folder_run r = valley_with_low_spot(overtype);
        ASSERT_EQ(r.status, 0) << r.screen;
        ASSERT_EQ(whole_run::figures_.seen, 1);
        const std::string sum = r.file("small.sum");
        expect_balances_close(sum);
        EXPECT_GT(summary_value(sum, "Volume of flow from overland lakes:"), 1.0) << sum;
    }
}

namespace {

// What a run of the lake strip saw: the lake's level when each overland step began, the water
// its weir passed in that step, and the lowest and highest levels the lake step left.
struct strip_record {
    double wse_before = 0.0, dvol_before = 0.0;
    std::vector<std::pair<double, double>> passes; // (level, volume passed), one per step
    double low = 1e9, high = -1e9;
};
strip_record strip;

void record_strip(main_var_struct* var, const char* step) {
    if (!var->ov->oland_lakes) return; // start-up, before the lakes are read
    const std::string name = step;
    const lk& L = var->ov->oland_lakes[1];
    if (name == "mainloop_ov_BMP") {
        strip.wse_before = L.wse;
        strip.dvol_before = L.step_dvol;
    } else if (name == "mainloop_overland_routing") {
        // The lake has no open face: whatever left it in the routing went through the weir.
        strip.passes.emplace_back(strip.wse_before, strip.dvol_before - L.step_dvol);
    } else if (name == "mainloop_overland_lakes") {
        strip.low = std::min(strip.low, L.wse);
        strip.high = std::max(strip.high, L.wse);
    }
}

} // namespace

// A strip of five 10 m cells on level ground at 100 m: a lake at 100.5 m on the first two,
// behind a dike with a low spot of crest 100.6 m towards the other three, which drain to the
// outlet at the end. 150 mm of rain in 90 minutes would raise the lake to 100.65 m; the weir
// passes water only while the lake stands above its crest, and no more than stood above it,
// and the lake never falls below its initial level.
TEST(OverlandLakeRun, LowSpotAboveTheInitialLevelPassesOnlyWhatStandsAboveItsCrest) {
    const std::string header = "north: 10\nsouth: 0\neast: 50\nwest: 0\nrows: 1\ncols: 5\n";
    for (const char* overtype : {"1", "2"}) {
        SCOPED_TRACE(std::string("overtype ") + overtype);
        korve_test::TempDir dir("korve_lake_strip");
        const std::pair<const char*, std::string> files[] = {
            {"s.prj", "KORVEPROJECT\nWATERSHED_MASK s.msk\nELEVATION s.ele\nROWS 1\nCOLS 5\n"
                      "GRIDSIZE 10\nTOT_TIME 180\nTIMESTEP 5\nHYD_FREQ 5\nOUTROW 1\nOUTCOL 5\n"
                      "OUTSLOPE 0.01\nSTART_DATE 2001 7 4\nSTART_TIME 0 0\nPRECIP_UNIF\n"
                      "RAIN_INTENSITY 100\nRAIN_DURATION 90\nMANNING_N 0.035\nOVERTYPE " +
                          std::string(overtype) +
                          "\nSUMMARY s.sum\nOUTLET_HYDRO s.otl\nOVERLAND_LAKE_MAP lake.map\n"
                          "OVERLAND_LAKE_FILE lake.txt\nDIKE_MAP dike.map\n"
                          "LOWSPOT_FILE spots.txt\n"},
            {"s.msk", header + "1 1 1 1 1\n"},
            {"s.ele", header + "100 100 100 100 100\n"},
            {"lake.map", header + "1 1 0 0 0\n"},
            {"dike.map", header + "0 2 8 0 0\n"},
            {"lake.txt", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.5 100\n"},
            {"spots.txt", "LOWSPOT\nSPOT 1 2 2 1.0 100.6\n"}};
        for (const auto& [name, text] : files)
            korve_test::write_file(dir.file(name), text);
        strip = strip_record();
        int status = -1;
        const std::string screen = whole_run::run_with_probe(dir, "s.prj", record_strip, &status);
        ASSERT_EQ(status, 0) << screen;
        const double crest = 100.6, area = 2 * 100.0;
        double passed = 0.0;
        for (const auto& [level, v] : strip.passes) {
            if (v != 0.0) {
                EXPECT_GT(level, crest) << "the weir passed " << v << " m3";
            }
            passed += v;
        }
        EXPECT_GT(strip.high, crest);
        EXPECT_GE(strip.low, 100.5);
        // The rain on the lake less what stays in it at its crest went through the weir.
        const double above_crest = 0.15 * area - (crest - 100.5) * area;
        EXPECT_GT(passed, 0.99 * above_crest);
        EXPECT_LE(passed, above_crest + 1e-9);
    }
}
