// Closing the run's files: every handle of the run state, whether opened or not.
#include <gtest/gtest.h>

#include "forcing/forcing_state.h"
#include "input/input_state.h"
#include "output/close_files.h"
#include "output/output_state.h"
#include "quality/quality_state.h"
#include "snow/snow_state.h"
#include "output_fixtures.h"
#include "run/run_record.h"
#include "run/startup_order.h"

using namespace output_test;

namespace {

using CloseFiles = OutputTest;

// Closing with nothing open, twice in a row, must not fail, and the summary handle stays closed;
// the second call repeats main_close_all_files on its own result.
TEST_F(CloseFiles, NothingOpenedIsFine) {
    run_record var;
    main_close_all_files(&var);
    main_close_all_files(&var);
    EXPECT_FALSE(var.input->summary_fp);
}

// Opens eleven handles from the input, output, snow and quality states, one of them a dataset's
// file, on files f0 to f10 in the temporary folder, and expects each to test false once
// main_close_all_files has run.
TEST_F(CloseFiles, ClosesEverythingTheRunOpened) {
    run_record var;
    std::vector<gFILE*> handles = {&var.input->summary_fp,
                                   &var.output->outlet_hydro_fp,
                                   &var.output->chan_velocity_fp,
                                   &var.output->pipe_tile_fp,
                                   &var.snow->out_gipl_temp_fp,
                                   &var.output->depth_map_fp,
                                   &var.output->snow_sd_map_fp,
                                   &var.output->flood_grid_fp,
                                   &var.input->in_theta_location_fp,
                                   &var.quality->out_tss_loc_fp,
                                   &var.output->snow_temp_dataset.file};
    for (size_t k = 0; k < handles.size(); ++k)
        ASSERT_TRUE(handles[k]->open(path(std::string("f").append(std::to_string(k))), "w"));
    // Pointing the error reporter at the summary file lets the last expectation see that closing
    // also resets errptr.out.
    errptr.out = &var.input->summary_fp;
    var.forcing->optimize_fp.close(); // one closed already by the end of the run
    main_close_all_files(&var);
    for (size_t k = 0; k < handles.size(); ++k)
        EXPECT_FALSE(*handles[k]) << k;
    // The error reporter no longer points at the run's summary file.
    EXPECT_EQ(errptr.out, nullptr);
}

// Text put on standard output before main_endgraphics comes back unchanged, so ending the graphics
// adds nothing to the screen output.
TEST_F(CloseFiles, EndGraphicsFlushesTheScreen) {
    run_record var;
    const std::string out = captured([&var] {
        std::fputs("last words", stdout);
        main_endgraphics(&var);
    });
    EXPECT_EQ(out, "last words");
}

} // namespace
