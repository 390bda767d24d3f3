// Closing the run's files: every handle of the run state, whether opened or not.
#include <gtest/gtest.h>

#include "output/close_files.h"
#include "output_fixtures.h"

using namespace output_test;

namespace {

using CloseFiles = OutputTest;

TEST_F(CloseFiles, NothingOpenedIsFine) {
    main_var_struct var;
    main_close_all_files(&var);
    main_close_all_files(&var);
    EXPECT_FALSE(var.summary_fp);
}

TEST_F(CloseFiles, ClosesEverythingTheRunOpened) {
    main_var_struct var;
    std::vector<gFILE*> handles = {&var.summary_fp,
                                   &var.outlet_hydro_fp,
                                   &var.chan_velocity_fp,
                                   &var.pipe_tile_fp,
                                   &var.out_gipl_temp_fp,
                                   &var.depth_map_fp,
                                   &var.snow_sd_map_fp,
                                   &var.flood_grid_fp,
                                   &var.in_theta_location_fp,
                                   &var.sed_flags.out_tss_loc_fp,
                                   &var.snow_temp_dataset.file};
    for (size_t k = 0; k < handles.size(); ++k)
        ASSERT_TRUE(handles[k]->open(path(std::string("f").append(std::to_string(k))), "w"));
    errptr.out = &var.summary_fp;
    var.optimize_fp.close(); // one closed already by the end of the run
    main_close_all_files(&var);
    for (size_t k = 0; k < handles.size(); ++k)
        EXPECT_FALSE(*handles[k]) << k;
    // The error reporter no longer points at the run's summary file.
    EXPECT_EQ(errptr.out, nullptr);
}

TEST_F(CloseFiles, EndGraphicsFlushesTheScreen) {
    const std::string out = captured([] {
        std::fputs("last words", stdout);
        main_endgraphics();
    });
    EXPECT_EQ(out, "last words");
}

} // namespace
