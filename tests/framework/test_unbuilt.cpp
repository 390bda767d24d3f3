// Cards of processes that are not built stop the run at start-up, naming the card.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/unbuilt.h"

namespace {

TEST(Unbuilt, EachCardStopsTheRunWithItsName) {
    // Each case pairs the card name expected in the error with a setter for the options that
    // select it; an empty name means the run must pass silently.
    const std::vector<std::pair<std::string, std::function<void(main_var_struct&)>>> cases = {
        {"", [](main_var_struct&) {}},
        {"NUTRIENTS", [](main_var_struct& v) { v.options.nutrients = 1; }},
        {"Q8_INPUT", [](main_var_struct& v) { v.options.q8.q8_input = 1; }},
        {"Q8_FLUXES", [](main_var_struct& v) { v.options.q8.q8_fluxes = 1; }},
        {"STREAM_LOSS", [](main_var_struct& v) { v.options.stream_loss = 1; }},
        {"SOIL_EROSION", [](main_var_struct& v) { v.options.soil_erosion_given = 1; }},
        {"XYBDYOUTPUT_PTS",
         [](main_var_struct& v) {
             v.options.xy_output_given = 1;
             // input_type 0 is expected to name the _PTS card and 1 the _MASK card, both with
             // xy_output_given set.
             v.options.xy_out.input_type = 0;
         }},
        {"XYBDYOUTPUT_MASK",
         [](main_var_struct& v) {
             v.options.xy_output_given = 1;
             v.options.xy_out.input_type = 1;
         }},
        {"XYBDYOUTPUT_OVDEP", [](main_var_struct& v) { v.options.xy_out.SetOVOutputFile("o"); }},
        {"XYBDYOUTPUT_STFLOW", [](main_var_struct& v) { v.options.xy_out.SetSTOutputFile("s"); }},
        // Built overland inputs do not stop the run.
        {"",
         [](main_var_struct& v) {
             v.options.overtype = 1;
             v.options.overland_lake_map = 1;
             v.options.ov_init_depth = 1;
             v.options.init_elev_head = 1;
             v.wetlands = 1;
         }},
    };
    for (const auto& [card, set] : cases) {
        SCOPED_TRACE(card);
        // errptr is global error state, so it is reset before each case; otherwise a stop left by
        // the previous case would still show.
        errptr = err_struct();
        // A fresh main_var_struct per case keeps options set by one case out of the next.
        auto v = std::make_unique<main_var_struct>();
        set(*v);
        // The message goes to standard output, so it is captured to be compared byte for byte.
        testing::internal::CaptureStdout();
        main_check_unbuilt_features(v.get());
        const std::string out = testing::internal::GetCapturedStdout();
        if (card.empty()) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(errptr.stop, 0);
        } else {
            // Only one card is set per case, so the whole output is exactly one line naming it,
            // and errptr must hold ERR_STOP with stop 1.
            EXPECT_EQ(out, "Error: " + card + " is not available in this build.\n");
            EXPECT_EQ(errptr.code, ERR_STOP);
            EXPECT_EQ(errptr.stop, 1);
        }
    }
    // The reset after the loop keeps the last stopping case from leaking into later tests in the
    // same process.
    errptr = err_struct();
}

// The XY boundary inputs and the stream mapping table are built: their cards pass.
TEST(Unbuilt, XYInputsAndStreamTablesPass) {
    // Each test resets errptr itself, so it does not depend on the order the tests run in.
    errptr = err_struct();
    auto v = std::make_unique<main_var_struct>();
    v->options.st_mapping_table = 1;
    v->options.xy_ov_input = 1;
    v->options.xy_ov_stage_input = 1;
    testing::internal::CaptureStdout();
    main_check_unbuilt_features(v.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
}

// The overland boundaries, BMPs, dikes and low spots are built: their cards pass.
TEST(Unbuilt, BuiltOverlandCardsPass) {
    errptr = err_struct();
    auto v = std::make_unique<main_var_struct>();
    v->options.ov_boundary = 1;
    v->options.ov_bmp = 1;
    v->options.dike_map = 1;
    v->options.lowspot_file_given = 1;
    v->options.ov_pump = 1;
    testing::internal::CaptureStdout();
    main_check_unbuilt_features(v.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
}

} // namespace
