/*
 * Tests the project-variable step, main_prjvarinit, and the cell-array allocation, Alloc_memory,
 * on states built by make_state. Each case starts from the record valid_job fills, changes only
 * the fields under test, runs one of the two steps and then reads back three things: the derived
 * run variables, the stop flag and code in the global errptr, and the screen text captured by
 * screen_of. The project-variable cases show which job values stop a run and what is derived from
 * the rest. The allocation cases show which array groups the options switch on, the order the
 * groups run in and how a location file is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"
#include "forcing/forcing_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "run/cell_arrays.h"
#include "run/project_vars.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"

using driver_test::make_state;
using driver_test::screen_of;

namespace {

// A job record that passes every check of the project-variable step.
void valid_job(main_var_struct* var) {
    // The values keep every derived interval whole. With a 10 s step, HYD_FREQ 15 and MAP_FREQ 30
    // minutes give 900 / 10 = 90 and 1800 / 10 = 180 steps, as the TIMESTEP 10 alone case below
    // expects.
    dunveljobcontrolrecord& j = *var->job;
    j.timestep = 10;
    j.rows = 4;
    j.cols = 5;
    j.tot_time = 60;
    j.hyd_freq = 15;
    j.map_freq = 30;
    // A zero outlet slope stops the step with ERR_OUTSLOPE, so every case that leaves this field
    // alone needs it non-zero.
    j.outslope = 0.01;
    // GRIDSIZE must lie within 0.01..100000 m, as GridSizeCards shows, so 30 passes.
    j.gridsize = 30;
}

} // namespace

TEST(ProjectVars, BaseStepAndIntervals) {
    struct vars_case {
        const char* name;
        double timestep, st;
        double hyd_freq;
        int map_freq;
        int snow_calibrate;
        double dt;
        int hyd_interval, map_interval;
    };
    const std::vector<vars_case> cases = {
        {"TIMESTEP 10, ST_TIME_STEP 5", 10, 5, 15, 30, 0, 5, 180, 360},
        {"TIMESTEP 10 alone", 10, 0, 15, 30, 0, 10, 90, 180},
        {"TIMESTEP 7, MAP_FREQ 1", 7, 0, 15, 1, 0, 7, 128, 8},
        {"snow calibration keeps TIMESTEP", 30, 5, 15, 30, 1, 30, 30, 60},
        {"output below one step writes every step", 120, 0, 1, 1, 0, 120, 1, 1},
        {"negative MAP_FREQ used unchanged", 10, 0, 15, -30, 0, 10, 90, -180},
    };
    for (const vars_case& c : cases) {
        auto var = make_state();
        valid_job(var.get());
        var->job->timestep = c.timestep;
        var->job->st_time_step = c.st;
        var->job->hyd_freq = c.hyd_freq;
        var->job->map_freq = c.map_freq;
        var->snow_opts->snow_calibrate = c.snow_calibrate;
        main_prjvarinit(var.get());
        EXPECT_EQ(errptr.stop, 0) << c.name;
        EXPECT_EQ(var->dt, c.dt) << c.name;
        EXPECT_EQ(var->base_dt, c.dt) << c.name;
        EXPECT_EQ(var->hyd_interval, c.hyd_interval) << c.name;
        EXPECT_EQ(var->map_interval, c.map_interval) << c.name;
        EXPECT_EQ(var->grid_rows, 4) << c.name;
        EXPECT_EQ(var->grid_cols, 5) << c.name;
        if (c.snow_calibrate) {
            // Snow calibration also turns on super_quiet.
            EXPECT_EQ(var->super_quiet, 1);
        }
    }
}

// Zero frequencies fall back to one hour and six hours with one warning each. With the 10 s step
// that is 3600 / 10 = 360 and 21600 / 10 = 2160 steps. The warnings leave both stop and code at 0.
TEST(ProjectVars, MissingFrequenciesTakeTheirDefaults) {
    auto var = make_state();
    valid_job(var.get());
    var->job->hyd_freq = 0;
    var->job->map_freq = 0;
    const std::string out = screen_of([&] { main_prjvarinit(var.get()); });
    EXPECT_EQ(out, "\nWarning: Write hydrograph time step not specified, defaulting to 1 hour.\n"
                   "Warning: Write solution time step not specified, defaulting to 6 hours.\n");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(errptr.code, 0);
    EXPECT_EQ(var->hyd_interval, 360);
    EXPECT_EQ(var->map_interval, 2160);
}

TEST(ProjectVars, ChecksStopTheRun) {
    struct check_case {
        const char* name;
        void (*prepare)(main_var_struct* var);
        int code;
    };
    const std::vector<check_case> cases = {
        {"zero time step",
         [](main_var_struct* var) {
             // A non-zero ST_TIME_STEP does not stand in for a zero TIMESTEP.
             var->job->timestep = 0;
             var->job->st_time_step = 5;
         },
         ERR_TIMESTEP_ZERO},
        {"outlet slope 0", [](main_var_struct* var) { var->job->outslope = 0; }, ERR_OUTSLOPE},
        // Southern and western basins run; a missing card or a position off the globe stops.
        {"long-term at latitude -33, longitude -70",
         [](main_var_struct* var) {
             var->long_term = 1;
             var->job->latitude = -33;
             var->job->longitude = -70;
             var->job->latitude_given = var->job->longitude_given = 1;
             var->job->gmt_given = 1;
         },
         ERR_NONE},
        {"long-term at the poles and the date line",
         [](main_var_struct* var) {
             // Latitude -90 and longitude 180 are accepted, so both ends of the ranges are
             // inclusive.
             var->long_term = 1;
             var->job->latitude = -90;
             var->job->longitude = 180;
             var->job->latitude_given = var->job->longitude_given = 1;
             var->job->gmt_given = 1;
         },
         ERR_NONE},
        {"long-term without LONGITUDE",
         [](main_var_struct* var) {
             // The *_given flags decide whether a card was present, not the values. Latitude is
             // set, but without longitude_given the step reports ERR_LAT_LON_MISSING.
             var->long_term = 1;
             var->job->latitude = 40;
             var->job->latitude_given = 1;
             var->job->gmt_given = 1;
         },
         ERR_LAT_LON_MISSING},
        {"long-term latitude 95",
         [](main_var_struct* var) {
             var->long_term = 1;
             // A position off the globe stops with the general ERR_STOP rather than a code of its
             // own.
             var->job->latitude = 95;
             var->job->longitude = 10;
             var->job->latitude_given = var->job->longitude_given = 1;
             var->job->gmt_given = 1;
         },
         ERR_STOP},
        {"long-term longitude -181",
         [](main_var_struct* var) {
             var->long_term = 1;
             var->job->latitude = 10;
             var->job->longitude = -181;
             var->job->latitude_given = var->job->longitude_given = 1;
             var->job->gmt_given = 1;
         },
         ERR_STOP},
        {"long-term without GMT",
         [](main_var_struct* var) {
             var->long_term = 1;
             var->job->latitude = 40;
             var->job->longitude = 90;
             var->job->latitude_given = var->job->longitude_given = 1;
         },
         ERR_GMT_MISSING},
        {"event run without position", [](main_var_struct*) {}, ERR_NONE},
    };
    for (const check_case& c : cases) {
        auto var = make_state();
        valid_job(var.get());
        // Zeroed so the check below can tell whether the step got as far as copying ROWS: a
        // passing case leaves it at 4 and a stopping one at 0.
        var->grid_rows = 0;
        c.prepare(var.get());
        (void)screen_of([&] { main_prjvarinit(var.get()); });
        EXPECT_EQ(errptr.code, c.code) << c.name;
        EXPECT_EQ(errptr.stop, c.code == ERR_NONE ? 0 : 1) << c.name;
        EXPECT_EQ(var->grid_rows, c.code == ERR_NONE ? 4 : 0) << c.name;
    }
}

// ROWS and COLS size every grid: a size the grids cannot hold stops the run before any of them
// is allocated, and a grid at the limits is taken.
TEST(ProjectVars, GridSizeCards) {
    struct grid_case {
        const char* name;
        int rows, cols;
        const char* message; // null: accepted
        double cell = 10.0;  // GRIDSIZE, m
    };
    // ROWS is checked first, then COLS, each against 1..1000000, and only then their product
    // against 100000000. So 100000001 x 1 fails on ROWS. 50000 x 50000 fails on the product,
    // printed whole as 2500000000 beyond the range of int. 1000000 x 100 = 100000000 exactly is
    // taken.
    const std::vector<grid_case> cases = {
        {"largest int rows", 2147483647, 3,
         "Error: ROWS 2147483647 in the project file is outside 1..1000000.\n"},
        {"largest int columns", 3, 2147483647,
         "Error: COLS 2147483647 in the project file is outside 1..1000000.\n"},
        {"no rows", 0, 3, "Error: ROWS 0 in the project file is outside 1..1000000.\n"},
        {"negative columns", 3, -1, "Error: COLS -1 in the project file is outside 1..1000000.\n"},
        {"rows refused before columns", -5, 0,
         "Error: ROWS -5 in the project file is outside 1..1000000.\n"},
        {"one row too many", 1000001, 1,
         "Error: ROWS 1000001 in the project file is outside 1..1000000.\n"},
        {"too many cells", 50000, 50000,
         "Error: ROWS 50000 and COLS 50000 in the project file give 2500000000 grid cells, more "
         "than the 100000000 a grid may hold.\n"},
        {"one cell too many", 100000001, 1,
         "Error: ROWS 100000001 in the project file is outside 1..1000000.\n"},
        {"largest sides", 1000000, 100, nullptr},
        {"one cell", 1, 1, nullptr},
        // A cell size the overland schemes could not step over.
        {"zero cell size", 3, 3,
         "Error: GRIDSIZE 0 in the project file is outside 0.01..100000 m.\n", 0.0},
        {"negative cell size", 3, 3,
         "Error: GRIDSIZE -5 in the project file is outside 0.01..100000 m.\n", -5.0},
        {"vanishing cell size", 3, 3,
         "Error: GRIDSIZE 1e-300 in the project file is outside 0.01..100000 m.\n", 1e-300},
        {"huge cell size", 3, 3,
         "Error: GRIDSIZE 1e+06 in the project file is outside 0.01..100000 m.\n", 1e6},
        {"smallest cell size", 3, 3, nullptr, 0.01},
    };
    for (const grid_case& c : cases) {
        auto var = make_state();
        valid_job(var.get());
        var->job->rows = c.rows;
        var->job->cols = c.cols;
        // A refused GRIDSIZE is printed in short exponent form, as 1e-300 and 1e+06, while 0.01
        // itself is accepted.
        var->job->gridsize = c.cell;
        // Zeroed so a refusal can be seen to leave both grid sizes untouched.
        var->grid_rows = var->grid_cols = 0;
        const std::string out = screen_of([&] { main_prjvarinit(var.get()); });
        if (c.message == nullptr) {
            EXPECT_EQ(errptr.stop, 0) << c.name << "\n" << out;
            EXPECT_EQ(var->grid_rows, c.rows) << c.name;
            EXPECT_EQ(var->grid_cols, c.cols) << c.name;
            continue;
        }
        // A refusal prints exactly one line and stops with ERR_STOP.
        EXPECT_EQ(out, c.message) << c.name;
        EXPECT_EQ(errptr.code, ERR_STOP) << c.name;
        EXPECT_EQ(errptr.stop, 1) << c.name;
        EXPECT_EQ(var->grid_rows, 0) << c.name;
        EXPECT_EQ(var->grid_cols, 0) << c.name;
    }
}

TEST(CellArrays, GroupsFollowTheOptions) {
    {
        // A four-cell event run with no infiltration method gets the forcing, overland and
        // connection arrays, but no soil, snow, shade or map-output arrays.
        auto var = make_state(4);
        Alloc_memory(var.get());
        EXPECT_NE(var->forcing->ri, nullptr);
        EXPECT_NE(var->ov->dist_rough, nullptr);
        EXPECT_NE(var->rightcon, nullptr);
        EXPECT_EQ(var->soil->theta_all, nullptr); // no infiltration method
        EXPECT_EQ(var->soil->infdep, nullptr);
        EXPECT_EQ(var->snow->SCF, nullptr); // no long-term arrays in an event run
        EXPECT_EQ(var->forcing->hourly_shade, nullptr);
        EXPECT_EQ(var->output->qmap, nullptr);
    }
    {
        auto var = make_state(4);
        // Long-term with snap_retention and three elevation bands has several effects. SCF starts
        // at 1.0 in cells 1..4, six melt waves are kept, and the allocation fills in VEG_TRANS_MIN
        // 0.4 and one HMET gage.
        var->long_term = 1;
        var->snow->sw.snap_retention = 1;
        var->forcing->num_elev_bands = 3;
        Alloc_memory(var.get());
        ASSERT_NE(var->snow->SCF, nullptr);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(var->snow->SCF[i], 1.0);
        EXPECT_EQ(var->snow->num_melt_waves, 6);
        EXPECT_NE(var->forcing->hourly_shade, nullptr);
        EXPECT_NE(var->forcing->El_T_P_e_es_LR, nullptr);
        EXPECT_EQ(var->forcing->veg_trans_min, 0.4);
        EXPECT_EQ(var->forcing->num_hmet_gages, 1);
    }
    {
        auto var = make_state(4);
        // Long-term alone keeps one melt wave, against six in the block above.
        var->long_term = 1;
        Alloc_memory(var.get());
        EXPECT_EQ(var->snow->num_melt_waves, 1);
    }
    {
        // Richards with groundwater: the heads are allocated once (the sanitizer build would
        // see a second allocation lost).
        auto var = make_state(4);
        var->input->inf_richards = 1;
        var->subsurface->gw_simulation = 1;
        var->subsurface_opts->water_table = 1;
        Alloc_memory(var.get());
        ASSERT_NE(var->soil->bound_type, nullptr);
        // bound_type is indexed from 1, so index 4 is the last of the four cells.
        EXPECT_EQ(var->soil->bound_type[4], 1);
        EXPECT_NE(var->subsurface->elevgw, nullptr);
        EXPECT_NE(var->subsurface->bottom_elev, nullptr);
        EXPECT_EQ(var->subsurface->A,
                  nullptr); // the groundwater solver's vectors come with Richards
        EXPECT_NE(var->soil->theta_all, nullptr);
    }
}

// Without cells every two- and three-dimensional array is refused by name, and the refusals
// come in the fixed order of the groups: overland, soil, snow, snowmelt, radiation.
TEST(CellArrays, GroupsRunInTheirFixedOrder) {
    // With zero cells every sized array is refused, two lines each, yet errptr.stop stays 0: a
    // size-0 request is reported, not fatal.
    auto var = make_state(0);
    var->overland_opts->ovr_flow_block = 1;
    var->input->inf_layered_soil = 1;
    var->long_term = 1;
    var->forcing->num_elev_bands = 0;
    const std::string out = screen_of([&] { Alloc_memory(var.get()); });
    std::string expected;
    for (const char* name :
         {"ovr_flow_block_frac", "THETA_ML", "Melt_Waves", "sn_stat", "wave", "snap_korve_params",
          "SNOW_PRECIP_6HR", "Dist_Cell2Gage", "El_T_P_e_es_LR"})
        expected += std::string("Error: Attempting to allocate array of size 0\n"
                                "Error allocating memory for variable ") +
                    name + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(errptr.stop, 0);
}

TEST(CellArrays, LocationFiles) {
    struct location_case {
        const char* name;
        std::string text;
        int stop;
        int count;
        std::vector<int> rows, cols; // locations 1..count
        const char* message;
    };
    // A short file leaves the unread locations at 0 without stopping. A negative count or one
    // above the limit stops with the count left at 0. A location outside the grid stops after the
    // count has been stored.
    const std::vector<location_case> cases = {
        {"two locations", "2\n1 1\n2 3\n", 0, 2, {1, 2}, {1, 3}, nullptr},
        {"short file", "3\n1 2\n", 0, 3, {1, 0, 0}, {2, 0, 0}, nullptr},
        {"negative count", "-2\n1 1\n", 1, 0, {}, {}, "gives a negative number of locations"},
        {"count beyond the limit", "2147483647\n", 1, 0, {}, {}, "more than the 100000000 a list"},
        {"row outside", "2\n1 1\n3 1\n", 1, 2, {}, {}, "(line 3) lies outside the grid"},
        {"column outside", "1\n1 0\n", 1, 1, {}, {}, "(line 2) lies outside the grid"},
    };
    for (const location_case& c : cases) {
        korve_test::TempDir dir("korve_loc");
        korve_test::write_file(dir.file("loc"), c.text);
        auto var = make_state(3);
        // A 2 x 3 grid, so row 3 and column 0 lie outside it.
        var->grid_rows = 2;
        var->grid_cols = 3;
        var->output_opts->overland_depths = 1;
        // Allocation reads this open file because overland_depths is on.
        ASSERT_TRUE(var->output->overland_depth_location_fp.open(dir.file("loc").c_str(), "r"));
        const std::string out = screen_of([&] { Alloc_memory(var.get()); });
        EXPECT_EQ(errptr.stop, c.stop) << c.name;
        EXPECT_EQ(var->output->num_overland_depth_locs, c.count) << c.name;
        if (c.message != nullptr) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            EXPECT_NE(out.find(dir.file("loc")), std::string::npos) << out;
        }
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The location arrays start at index 1.
            EXPECT_EQ(var->output->overland_depth_row[i + 1], c.rows[i]) << c.name;
            EXPECT_EQ(var->output->overland_depth_col[i + 1], c.cols[i]) << c.name;
        }
    }
}
