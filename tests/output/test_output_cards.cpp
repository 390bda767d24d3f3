// Output cards that read arrays a process allocates are refused when that process is off.
#include <gtest/gtest.h>

#include <functional>

#include "input/input_state.h"
#include "input/options.h"
#include "output/output_cards.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output_fixtures.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

using namespace output_test;

namespace {

using OutputCards = OutputTest;

// Each case turns one output card on in a fresh record, with every process off. The card must then
// be refused with a message naming the card and what it needs. Next, one process that satisfies it
// is turned on, and the same check must pass silently.
TEST_F(OutputCards, RefusedWithoutTheirProcess) {
    struct card_case {
        const char* card;
        std::function<void(main_var_struct&)> card_on;
        std::function<void(main_var_struct&)> process_on; // one process that satisfies it
        const char* needs;
    };
    const char* kInf = "an infiltration method";
    const char* kChanCon = "channel constituent transport (CHAN_CON_TRANS) with channel routing";
    const std::vector<card_case> cases = {
        {"INF_DEPTH", [](main_var_struct& var) { var.output_opts->inf_depth = 1; },
         [](main_var_struct& var) { var.input->green_ampt = 1; }, kInf},
        {"RATE_OF_INFIL", [](main_var_struct& var) { var.output->rate_of_infil = 1; },
         [](main_var_struct& var) { var.input->inf_redist = 1; }, kInf},
        {"SURF_MOIST", [](main_var_struct& var) { var.output_opts->surf_moist = 1; },
         [](main_var_struct& var) { var.input->inf_layered_soil = 1; }, kInf},
        {"GW_RECHARGE_CUM", [](main_var_struct& var) { var.output_opts->gw_recharge_cum = 1; },
         [](main_var_struct& var) { var.input->inf_richards = 1; }, kInf},
        {"GW_RECHARGE_INC", [](main_var_struct& var) { var.output_opts->gw_recharge_inc = 1; },
         [](main_var_struct& var) { var.input->green_ampt = 1; }, kInf},
        {"IN_THETA_LOCATION", [](main_var_struct& var) { var.output_opts->in_theta_location = 1; },
         [](main_var_struct& var) { var.input->green_ampt = 1; }, kInf},
        {"WRITE_SM_HOTSTART", [](main_var_struct& var) { var.output_opts->write_sm_hotstart = 1; },
         [](main_var_struct& var) { var.input->inf_redist = 1; }, kInf},
        {"GW_OUTPUT", [](main_var_struct& var) { var.subsurface->gw_output = 1; },
         [](main_var_struct& var) { var.subsurface_opts->water_table = 1; },
         "a water table (WATER_TABLE)"},
        {"GW_OUTPUT", [](main_var_struct& var) { var.subsurface->gw_output = 1; },
         [](main_var_struct& var) { var.input->inf_richards = 1; }, "a water table (WATER_TABLE)"},
        {"SNOW_SWE_FILE", [](main_var_struct& var) { var.snow_opts->snow_swe_file_given = 1; },
         [](main_var_struct& var) { var.long_term = 1; }, "a long-term run (LONG_TERM)"},
        {"SNOW_SD_FILE", [](main_var_struct& var) { var.snow_opts->snow_sd_file_given = 1; },
         [](main_var_struct& var) { var.long_term = 1; }, "a long-term run (LONG_TERM)"},
        {"SNOW_TEMP", [](main_var_struct& var) { var.snow_opts->snow_temp = 1; },
         [](main_var_struct& var) { var.long_term = 1; }, "a long-term run (LONG_TERM)"},
        // Richards infiltration keeps a head array too, but no heads in it without a table.
        {"XYBDYOUTPUT_GWHEAD",
         [](main_var_struct& var) {
             // Richards infiltration is on from the start, so this case shows that it alone does
             // not satisfy the head output; only a water table does.
             var.input->inf_richards = 1;
             var.options->xy_out.SetGWOutputFile("gw.xy");
         },
         [](main_var_struct& var) { var.subsurface_opts->water_table = 1; },
         "a water table (WATER_TABLE)"},
        {"XYBDYOUTPUT_STFLOW",
         [](main_var_struct& var) { var.options->xy_out.SetSTOutputFile("st.xy"); },
         [](main_var_struct& var) { var.input->chan_explic = 1; },
         "channel routing (DIFFUSIVE_WAVE or CHAN_EXPLIC)"},
        {"OUT_CON_LOCATION",
         [](main_var_struct& var) {
             var.quality->out_con_location = 1;
             var.input->chan_explic = 1; // channel routing alone is not enough
         },
         [](main_var_struct& var) { var.quality->chan_con_trans = 1; }, kChanCon},
        {"OUT_MASS_LOCATION",
         [](main_var_struct& var) {
             var.quality->out_mass_location = 1;
             var.quality->chan_con_trans = 1; // nor constituents without a network
         },
         [](main_var_struct& var) { var.input->chan_explic = 1; }, kChanCon},
    };
    for (const auto& c : cases) {
        // The error record is reset for every case, so a stop left by an earlier case cannot
        // satisfy or spoil this one.
        errptr = err_struct();
        run_record var;
        c.card_on(var);
        int refused = 0;
        // The check returns how many cards it refused, and captured() returns what it printed.
        const std::string out = captured([&] { refused = main_check_output_cards(&var); });
        EXPECT_EQ(refused, 1) << c.card;
        EXPECT_TRUE(
            out.starts_with(std::string("Error: output card ") + c.card + " needs " + c.needs))
            << out;
        EXPECT_EQ(errptr.code, ERR_STOP);
        EXPECT_EQ(errptr.stop, 1);

        // The stop set by the refusal above is cleared, so the second check's own stop flag is
        // tested.
        errptr = err_struct();
        c.process_on(var);
        // Once the process is on, the check must print nothing at all and refuse nothing.
        EXPECT_EQ(captured([&] { refused = main_check_output_cards(&var); }), "") << c.card;
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(errptr.stop, 0);
    }
}

// Three unsatisfied cards are all reported in one call rather than stopping at the first. Depth
// and discharge need no process, so they add nothing to the count of 3.
TEST_F(OutputCards, EveryRefusalIsListed) {
    run_record var;
    var.output_opts->inf_depth = var.output_opts->surf_moist = 1;
    var.snow_opts->snow_temp = 1;
    var.output_opts->depth = var.output_opts->discharge = 1; // always available
    int refused = 0;
    const std::string out = captured([&] { refused = main_check_output_cards(&var); });
    EXPECT_EQ(refused, 3);
    EXPECT_NE(out.find("INF_DEPTH"), std::string::npos);
    EXPECT_NE(out.find("SURF_MOIST"), std::string::npos);
    EXPECT_NE(out.find("SNOW_TEMP"), std::string::npos);
}

} // namespace
