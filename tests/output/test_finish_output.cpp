// End-of-run output on hand-built run states: the global block of a minimal run, the global
// balance and its warning, the calibration result line, and the final maps and hot starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "framework/errors.h"
#include "output_fixtures.h"
#include "channel/channel_state.h"
#include "forcing/forcing_files.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/finish_output.h"
#include "output/grid_dataset.h"
#include "output/grid_writers.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/initial_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"
#include "run/run_record.h"
#include "test_util.h"

using namespace output_test;

namespace {

// This fixture builds one run state per test, so tests that loop over cases overwrite the fields
// they need and reopen their output files themselves.
class FinishOutput : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        // Two rows of three columns with four marked cells, numbered 1 to 4, matching the four
        // values given to each fill_vec.
        set_grid(var, {"110", "011"});
        fill_vec(var->ov->h, {0.0, 0.0, 0.0, 0.0});
        fill_vec(var->elev, {10, 11, 12, 13});
        open_out(var->input->summary_fp, "run.sum");
        errptr.out = &var->input->summary_fp;
    }
    void TearDown() override {
        delete var;
        OutputTest::TearDown();
    }
    std::string summary() { return written(var->input->summary_fp, "run.sum"); }
    // Runs the end-of-run output with the calibration stream held by the run state, and returns
    // what it printed to the screen.
    std::string finish() {
        return captured([&] { main_finish_output(var, held_streams_of(var).calibration); });
    }
    run_record* var = nullptr;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// 100 m3 in, 60 out and 0.1 m on four 100 m2 cells (40 m3) close both balances, so both errors
// print as zero and nothing reaches the screen.
TEST_F(FinishOutput, MinimalRunPrintsOnlyItsRows) {
    // 100 m3 of rain: 60 out of the outlet, 40 left on the four cells of 100 m2.
    var->forcing->tot_precip_vol = 100.0;
    var->ov->tot_discharge_vol = 60.0;
    for (int i = 1; i <= 4; ++i)
        var->ov->h[i] = 0.1;
    const std::string screen = finish();
    // The summary is compared whole. The initial rows end with a space before the newline and the
    // final rows do not, and the channel point-sources row is followed by two blank lines, so any
    // spacing change breaks this test.
    const std::string expected =
        "\n \n"
        "SIMULATION TOTALS\n"
        "GLOBAL MASS BALANCE CALCULATIONS \n"
        "All volumes are in cubic meters \n \n"
        "Initial volume on surface=                                0.00 \n"
        "Initial volume in channels=                               0.00 \n"
        "Initial volume in soils=                                  0.00 \n"
        "Initial volume in groundwater=                            0.00 \n"
        "\n"
        "Final volume on surface=                                 40.00\n"
        "Final volume in channels=                                 0.00\n"
        "Final volume in soils=                                    0.00\n"
        "Final volume in groundwater=                              0.00\n"
        "Final volume of snow=                                     0.00\n"
        "Final volume of melt water =                              0.00\n"
        "\n"
        "Total amount of precip=                                 100.00\n"
        "Total amount of interception=                             0.00\n"
        "Total amount of canopy sublimation=                       0.00\n"
        "Total amount of infiltration=                             0.00\n"
        "Total amount of evaporation=                              0.00\n"
        "Total direct evaporation=                                 0.00\n"
        "Total amount of exfiltration=                             0.00\n"
        "\n"
        "Total downward flux from unsaturated zone=                0.00\n"
        "Total flux of gw across bounds=                           0.00\n"
        "Total overland point sources=                             0.00\n"
        "Total channel point sources=                              0.00\n\n"
        "\n"
        "Total lateral inflow into channels=                       0.00\n"
        "Total amount of discharge=                               60.00\n"
        "\n"
        "Mass balance error of surface components =                0.000000 "
        "percent\n\n"
        "Overall mass balance error =                              0.000000 "
        "percent\n \n";
    EXPECT_EQ(summary(), expected);
    EXPECT_EQ(screen, "");
}

// finish_global_balance works from final_surface_vol, which is set directly here, not from the
// cell depths.
TEST_F(FinishOutput, GlobalBalanceOfTheStores) {
    struct balance_case {
        const char* name;
        double surface_depth; // m on each of the four cells
        int green_ampt;
        double overall; // percent
    };
    // 100 m3 of rain, 50 out of the outlet, 10 infiltrated (counted with Green-Ampt only).
    const balance_case cases[] = {
        {"closed with infiltration", 0.1, 1, 0.0},
        {"infiltration not counted", 0.1, 0, 10.0},
        {"two percent lost", 0.095, 1, 2.0},
        {"three percent created", 0.1075, 1, -3.0},
    };
    for (const balance_case& c : cases) {
        var->forcing->tot_precip_vol = 100.0;
        var->ov->tot_discharge_vol = 50.0;
        var->soil->tot_infil_vol = 10.0;
        var->input->green_ampt = c.green_ampt;
        var->output->final_surface_vol = 4 * 100.0 * c.surface_depth;
        finish_global_balance(var);
        EXPECT_NEAR(var->output->overall_mb_error, c.overall, 1e-9) << c.name;
    }
}

// Only the size of the error decides the warning: exactly 1 percent stays quiet, while 1.01 and
// −1.01 both warn.
TEST_F(FinishOutput, HighOverallErrorWarnsWhateverItsSign) {
    struct warn_case {
        double error;
        bool warns;
    };
    const warn_case cases[] = {
        {1.0, false}, {1.01, true}, {-1.01, true}, {-0.5, false}, {0.0, false}};
    for (const warn_case& c : cases) {
        // Reopening run.sum for each case means each check sees only that case's block.
        open_out(var->input->summary_fp, "run.sum");
        errptr.out = &var->input->summary_fp;
        var->output->overall_mb_error = c.error;
        const std::string screen = captured([&] { finish_global_block(var, 0.0); });
        const std::string sum = summary();
        EXPECT_EQ(has(sum, "WARNING:  Overall Mass balance ERROR is greater than 1 percent, CHECK "
                           "YOUR MODEL! \n \n"),
                  c.warns)
            << c.error;
        char line[120];
        // The screen line prints the error with %10.6lf, as "  1.010000" for 1.01, and it is the
        // block's only screen output.
        std::snprintf(line, sizeof line,
                      "WARNING: Overall Mass Balance ERROR is high! %10.6lf percent \n"
                      "Check the Summary File (*.sum) for more detail. \n \n",
                      c.error);
        EXPECT_EQ(screen, c.warns ? std::string(line) : std::string()) << c.error;
    }
}

// The result line is the outlet volume, multiplied by 35.32 when qout_cfs is set, or the total
// wash-out when optimize_sed is set, which is printed unconverted.
TEST_F(FinishOutput, CalibrationResultLineEndsTheFile) {
    struct line_case {
        int cfs;
        int sediment;
        const char* expected;
    };
    // With event_num 2 each line begins with 3; 100 × 35.32 gives 3532.000000, and the sediment
    // case prints 2.5 even with qout_cfs on.
    const line_case cases[] = {
        {0, 0, "3    100.000000\n"}, {1, 0, "3   3532.000000\n"}, {1, 1, "3      2.500000\n"}};
    for (const line_case& c : cases) {
        var->optimize = 1;
        var->event_num = 2;
        var->output->qout_cfs = c.cfs;
        var->optimize_sed = c.sediment;
        var->ov->tot_discharge_vol = 100.0;
        var->quality->tot_wash_out = 2.5;
        open_out(var->forcing->optimize_fp, "opt.out");
        finish();
        // After closing, the stream tests false, which the next check confirms before the whole
        // file is read back.
        forcing_close_files(var); // the run's closing
        EXPECT_FALSE(var->forcing->optimize_fp);
        EXPECT_EQ(korve_test::read_file(path("opt.out")), c.expected);
    }
}

// With map_type 1 the maximum flood depths go to an ASCII grid that must match, byte for byte, one
// written by write_double_ascii_map from the same mask, bounds, rows, columns and cell size.
TEST_F(FinishOutput, FloodGridAsAnEsriGrid) {
    var->output_opts->flood_grid = 1;
    var->input->map_type = 1; // one grid file per output time
    fill_vec(var->ov->h_max_flood, {0.5, 0.25, 0.125, 1.0});
    var->output_opts->flood_grid_file = path("flood.asc");
    finish();
    gFILE reference;
    open_out(reference, "reference.asc");
    write_double_ascii_map(reference, var->mask, var->north, var->south, var->east, var->west,
                           var->rows, var->cols, var->ov->h_max_flood, var->gridsize);
    reference.close();
    const std::string grid = korve_test::read_file(path("flood.asc"));
    EXPECT_EQ(grid, korve_test::read_file(path("reference.asc")));
    EXPECT_EQ(grid.substr(0, 6), "ncols ");
}

// A FLOOD_GRID name that cannot be created: the map goes to the fallback file of the working
// folder, and the output says where.
TEST_F(FinishOutput, FloodGridFallbackIsNamed) {
    // Works in a temporary folder so the fallback file is created there.
    korve_test::WorkInTempDir work("korve_failsafe");
    ASSERT_TRUE(work.ok());
    var->output_opts->flood_grid = 1;
    var->input->map_type = 1;
    fill_vec(var->ov->h_max_flood, {0.5, 0.25, 0.125, 1.0});
    // The folder does not exist, so the grid cannot be created under this name.
    var->output_opts->flood_grid_file = path("nofolder/max.asc");
    const std::string out = finish();
    // The fallback name is fixed and resolved against the current folder.
    const std::string fallback = (std::filesystem::current_path() / "maxdep_failsafe.asc").string();
    EXPECT_TRUE(has(out, "Error getting new filename from " + path("nofolder/max.asc") + "\n" +
                             "The maximum depths went to " + fallback + " instead.\n"))
        << out;
    EXPECT_EQ(korve_test::read_file(fallback).substr(0, 6), "ncols ");
}

// With map_type 0 and QRZ maps on, the end-of-run output closes each open dataset with its end
// record, in text or in binary form.
TEST_F(FinishOutput, DatasetsReceiveTheirEndRecords) {
    for (int binary : {0, 1}) {
        var->input->map_type = 0;
        var->input->qrz_maps = 1;
        var->input->qrz_binary_maps = binary;
        var->output_opts->depth = 1;
        var->output_opts->flood_grid = 1;
        fill_vec(var->ov->h_max_flood, {0.5, 0.25, 0.125, 1.0});
        open_out(var->output->depth_map_fp, "depth.dat");
        open_out(var->output->flood_grid_fp, "flood.dat");
        finish();
        var->output->depth_map_fp.close();
        var->output->flood_grid_fp.close();
        const std::string depth = korve_test::read_file(path("depth.dat"));
        const std::string flood = korve_test::read_file(path("flood.dat"));
        // In binary form the end record is the 32-bit integer 210. The depth file, which had no
        // time steps, holds nothing else, while the flood file first receives a time step of
        // maximum depths.
        if (binary) {
            int32_t last = 0;
            ASSERT_EQ(depth.size(), 4u);
            std::memcpy(&last, depth.data(), 4);
            EXPECT_EQ(last, 210);
            std::memcpy(&last, flood.data() + flood.size() - 4, 4);
            EXPECT_EQ(last, 210);
        } else {
            // In text form the end record is "ENDDS", and the flood file begins with time step 1
            // before it.
            EXPECT_EQ(depth, "ENDDS\n");
            EXPECT_EQ(flood.substr(0, 5), "TS 1 ");
            EXPECT_EQ(flood.substr(flood.size() - 6), "ENDDS\n");
        }
        // Released so the second pass refills the array.
        var->ov->h_max_flood.reset();
    }
}

// Overland depths written as a hot start must read back unchanged into a second run state with the
// same mask.
TEST_F(FinishOutput, OverlandHotStartReadsBack) {
    const std::vector<double> depths = {0.012345, 0.5, 0.0, 1.25};
    for (int i = 1; i <= 4; ++i)
        var->ov->h[i] = depths[i - 1];
    var->output_opts->write_ov_hotstart = 1;
    var->output_opts->write_ov_hotstart_file = path("ov_hot.map");
    finish();

    run_record next;
    set_grid(&next, {"110", "011"});
    // Filled with 9, so any cell the reader leaves untouched fails the comparison below.
    fill_vec(next.ov->h, {9, 9, 9, 9});
    fill_vec(next.ov->h_old, {0, 0, 0, 0});
    fill_vec(next.ov->hold_ov, {0, 0, 0, 0});
    next.overland_opts->ov_init_depth = 1;
    next.overland_opts->ov_init_depth_file = path("ov_hot.map");
    ASSERT_TRUE(next.ov->ov_init_depth_fp.open(path("ov_hot.map"), "r"));
    captured([&] { ReadOVHotstart(&next); });
    ASSERT_EQ(errptr.stop, 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_DOUBLE_EQ(next.ov->h[i], depths[i - 1]) << i;
}

// The QRZ hydrograph is built from the outlet file, so the end-of-run output must make those
// buffered lines readable on disk; 0.125 in q.qrz shows that they were read.
TEST_F(FinishOutput, QrzHydrographReadsTheFlushedOutletFile) {
    // The outlet file is still open for writing, its last lines in the stream's buffer.
    var->output_opts->qrz_hydro = 1;
    ASSERT_TRUE(var->output->outlet_hydro_fp.open(path("outlet.otl"), "w"));
    std::fprintf(var->output->outlet_hydro_fp,
                 "    0.00       0.00000000\n    5.00       0.12500000\n");
    // The count matches the two records written to the outlet file above.
    var->output->hyd_output_count = 2;
    var->hyd_interval = 30;
    var->output_opts->qrz_hydro_file = path("q.qrz");
    const std::string screen = finish();
    var->output->qrz_hydro_fp.close();
    EXPECT_FALSE(has(screen, "Unable to open")) << screen;
    EXPECT_TRUE(has(korve_test::read_file(path("q.qrz")), "0.125"))
        << korve_test::read_file(path("q.qrz"));
}
