// Consistency checks between the options: every check with its code and the exact text the
// driver then prints; warnings switch their option off and let the run go on.
#include <functional>
#include <string>
#include <vector>

#include "golden_messages.h"
#include "forcing/forcing_state.h"
#include "input/checks.h"
#include "input/input_state.h"
#include "channel/channel_options.h"
#include "input/options.h"
#include "input/run_state_fixture.h"
#include "output/output_cards.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "soil/soil_options.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "run/tpx_options.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

namespace {

using korve_test::golden_message;
using set_fn = std::function<void(main_var_struct&)>;

// A run that passes every check: uniform rain with a rate and a duration.
void valid(main_var_struct& var) {
    // Every case starts from this baseline and changes only what it tests, so exactly one check
    // fires; zeroing the rate or the duration here is what the precipitation cases use to reach
    // ERR_PRECIP_MISSING.
    var.forcing->precip_unif = 1;
    var.forcing->rain_intensity = 10.0;
    var.forcing->rain_duration = 30.0;
}

// Smallest window that passes: the rain plot gives it something to draw and X_FREQ 10 is positive;
// the window cases remove the rain plot, add other plots, or change the frequency or size.
void plot_window(main_var_struct& var) {
    var.output_opts->xwindows = 1;
    var.output_opts->xrain = 1;
    var.output->x_freq = 10;
}

// Long-term Penman run with redistribution and all five ET parameter flags set, so each later case
// that clears one flag isolates that parameter's own missing code.
void long_term_pm(main_var_struct& var) {
    var.long_term = 1;
    var.forcing->et_calc_penman = 1;
    var.input->inf_redist = 1;
    var.forcing->albedo = var.forcing->vheight = var.forcing->tcoeff = var.forcing->canopy =
        var.forcing->wilting_point = 1;
}

// Both aquifer maps are given, so a case that also sets a uniform value reaches the matching
// "both" error, and no "none" warning is raised.
void groundwater(main_var_struct& var) {
    var.subsurface->gw_simulation = 1;
    var.subsurface->gw_porosity_map = 1;
    var.subsurface->gw_hycond_map = 1;
}

// One row of the table: `set` is applied on top of valid(), and `after` inspects the state that
// the checks leave behind, for example an option that a warning switched off or a flag that the
// checks derive.
struct check_case {
    const char* what;
    set_fn set;
    std::vector<int> warnings; // codes warned of, in order
    int error;                 // code left for the driver, 0 for none
    std::string lines = {};    // lines the step prints itself, before the error
    std::function<void(const main_var_struct&)> after = {};
};

// The process folders' checks of their own cards stand among input's, in the run's table.
class Checks : public RunStateTest {
  protected:
    // The base setup runs first, so every test in this suite sees input's checks and the process
    // folders' checks in one table.
    void SetUp() override {
        RunStateTest::SetUp();
        install_process_cards();
    }
};

TEST_F(Checks, EveryCheckRaisesItsCodeAndText) {
    install_process_cards(); // the process folders' cards, as a run has them
    const std::vector<check_case> cases = {
        {"a valid run", [](main_var_struct&) {}, {}, 0},
        {"MANNING_N with ROUGHNESS",
         [](main_var_struct& var) {
             // Manning's n and a roughness value set together give ERR_ROUGHNESS_BOTH with no
             // warning.
             var.overland_opts->manning_n_given = var.ov->sw.roughness = 1;
         },
         {},
         ERR_ROUGHNESS_BOTH},
        {"both ET methods",
         [](main_var_struct& var) {
             // Penman is already on from long_term_pm, so adding Deardorff gives two ET methods.
             long_term_pm(var);
             var.forcing->et_calc_deardorff = 1;
         },
         {},
         ERR_ET_METHOD_BOTH},
        {"Surface Airways and SAMSON",
         [](main_var_struct& var) { var.forcing->hmet_surfaways = var.forcing->hmet_samson = 1; },
         {},
         ERR_HMET_FORMAT_BOTH},
        {"Surface Airways and QTA",
         [](main_var_struct& var) { var.forcing->hmet_surfaways = var.forcing->hmet_qta = 1; },
         {},
         ERR_HMET_FORMAT_BOTH},
        {"QTA and SAMSON",
         [](main_var_struct& var) { var.forcing->hmet_qta = var.forcing->hmet_samson = 1; },
         {},
         ERR_HMET_FORMAT_BOTH},
        {"ASCII takes no part",
         [](main_var_struct& var) { var.forcing->hmet_ascii = var.forcing->hmet_samson = 1; },
         {},
         0},
        {"no ET method",
         [](main_var_struct& var) {
             // With Penman cleared and Deardorff never set, no ET method remains.
             long_term_pm(var);
             var.forcing->et_calc_penman = 0;
         },
         {},
         ERR_ET_METHOD_NONE},
        {"no precipitation card",
         [](main_var_struct& var) { var.forcing->rain_intensity = var.forcing->rain_duration = 0.0; },
         {},
         ERR_PRECIP_MISSING},
        {"uniform rain of no duration",
         [](main_var_struct& var) { var.forcing->rain_duration = 0.0; },
         {},
         ERR_PRECIP_MISSING},
        {"a rain file needs no rate",
         [](main_var_struct& var) {
             // A rain file with a zero rate passes, so the rate and duration checks apply only to
             // uniform rain.
             var.forcing->precip_unif = 0;
             var.forcing->precip_file_given = 1;
             var.forcing->rain_intensity = 0.0;
         },
         {},
         0},
        {"window with nothing to plot",
         [](main_var_struct& var) {
             // A window whose only plot is removed has nothing left to draw.
             plot_window(var);
             var.output_opts->xrain = 0;
         },
         {},
         ERR_XWIN_NOTHING_TO_PLOT},
        {"window plots channels without channel routing",
         [](main_var_struct& var) {
             // This is a warning, not an error: the check clears xchan (verified in `after`), the
             // code stays 0 and the run goes on.
             plot_window(var);
             var.output->xchan = 1;
         },
         {ERR_WARN_XWIN_CHAN_DEPTH},
         0,
         {},
         [](const main_var_struct& var) { EXPECT_EQ(var.output->xchan, 0); }},
        {"window without X_FREQ",
         [](main_var_struct& var) {
             // A negative X_FREQ, like the 0 of the next case, is refused with ERR_XWIN_FREQ.
             plot_window(var);
             var.output->x_freq = -1;
         },
         {},
         ERR_XWIN_FREQ},
        // A lone X_FREQ reads 0; the plot step divides the step index by it.
        {"window with X_FREQ 0",
         [](main_var_struct& var) {
             plot_window(var);
             var.output->x_freq = 0;
         },
         {},
         ERR_XWIN_FREQ},
        {"window plots infiltrated depth without Green-Ampt",
         [](main_var_struct& var) {
             // Without Green-Ampt the infiltrated-depth plot is switched off with a warning
             // instead of stopping the run.
             plot_window(var);
             var.output->xinfdep = 1;
         },
         {ERR_WARN_XWIN_INFDEP},
         0,
         {},
         [](const main_var_struct& var) { EXPECT_EQ(var.output->xinfdep, 0); }},
        {"window plots surface moisture without a method",
         [](main_var_struct& var) {
             // With no surface-moisture method the plot is cleared with a warning, and the run
             // continues.
             plot_window(var);
             var.output->xsurf = 1;
         },
         {ERR_WARN_XWIN_SURF},
         0,
         {},
         [](const main_var_struct& var) { EXPECT_EQ(var.output->xsurf, 0); }},
        {"window plots surface moisture and infiltrated depth",
         [](main_var_struct& var) {
             plot_window(var);
             // Green-Ampt satisfies each plot's own check, so neither warning is raised; asking
             // for both plots together is the error.
             var.input->green_ampt = var.output->xsurf = var.output->xinfdep = 1;
         },
         {},
         ERR_XWIN_INFDEP_AND_SURF},
        {"window 749 wide",
         [](main_var_struct& var) {
             // The smallest accepted window is 750 by 500; one less in either dimension (749 wide
             // here, 499 high below) gives ERR_XWIN_SIZE.
             plot_window(var);
             var.output->xwin_width = 749;
         },
         {},
         ERR_XWIN_SIZE},
        {"window 499 high",
         [](main_var_struct& var) {
             plot_window(var);
             var.output->xwin_height = 499;
         },
         {},
         ERR_XWIN_SIZE},
        {"window 750 by 500",
         [](main_var_struct& var) {
             plot_window(var);
             var.output->xwin_width = 750;
             var.output->xwin_height = 500;
         },
         {},
         0},
        {"long-term Green-Ampt",
         [](main_var_struct& var) {
             // Swapping redistribution for Green-Ampt in a long-term run gives
             // ERR_LONG_TERM_NEEDS_REDIST.
             long_term_pm(var);
             var.input->inf_redist = 0;
             var.input->green_ampt = 1;
         },
         {},
         ERR_LONG_TERM_NEEDS_REDIST},
        {"long-term without albedo",
         [](main_var_struct& var) {
             // This case and the four after it each clear one of the five flags set by
             // long_term_pm and expect that parameter's own missing code.
             long_term_pm(var);
             var.forcing->albedo = 0;
         },
         {},
         ERR_ALBEDO_MISSING},
        {"long-term without vegetation height",
         [](main_var_struct& var) {
             long_term_pm(var);
             var.forcing->vheight = 0;
         },
         {},
         ERR_VEG_HEIGHT_MISSING},
        {"long-term without transmission coefficient",
         [](main_var_struct& var) {
             long_term_pm(var);
             var.forcing->tcoeff = 0;
         },
         {},
         ERR_TRANS_COEFF_MISSING},
        {"long-term without canopy resistance",
         [](main_var_struct& var) {
             long_term_pm(var);
             var.forcing->canopy = 0;
         },
         {},
         ERR_STOMATAL_RES_MISSING},
        {"long-term without wilting point",
         [](main_var_struct& var) {
             long_term_pm(var);
             var.forcing->wilting_point = 0;
         },
         {},
         ERR_WILTING_POINT_MISSING},
        {"the ET table stands for every ET map",
         [](main_var_struct& var) {
             // All five ET flags are cleared, yet the evapotranspiration mapping-table flag alone
             // satisfies the check.
             long_term_pm(var);
             var.forcing->albedo = var.forcing->vheight = var.forcing->tcoeff =
                 var.forcing->canopy = var.forcing->wilting_point = 0;
             var.input->mtable_flags.evapotranspiration = 1;
         },
         {},
         0},
        {"Richards brings its own ET parameters",
         [](main_var_struct& var) {
             // Richards in place of redistribution passes with all five ET flags cleared.
             long_term_pm(var);
             var.input->inf_redist = 0;
             var.input->inf_richards = 1;
             var.forcing->albedo = var.forcing->vheight = var.forcing->tcoeff =
                 var.forcing->canopy = var.forcing->wilting_point = 0;
         },
         {},
         0},
        {"Deardorff needs albedo only",
         [](main_var_struct& var) {
             // Under Deardorff only albedo is kept, and the run passes, so the other four
             // parameters are required only for Penman.
             long_term_pm(var);
             var.forcing->et_calc_penman = 0;
             var.forcing->et_calc_deardorff = 1;
             var.forcing->vheight = var.forcing->tcoeff = var.forcing->canopy =
                 var.forcing->wilting_point = 0;
         },
         {},
         0},
        {"layered soil", [](main_var_struct& var) { var.input->inf_layered_soil = 1; }, {}, 0},
        {"Richards with groundwater and no AQUIFER_DELTA_Z",
         [](main_var_struct& var) {
             groundwater(var);
             var.input->inf_richards = 1;
             // Both the -999.9 here and the 0.0 of the next case count as no AQUIFER_DELTA_Z.
             var.subsurface->aquifer_delta_z = -999.9;
         },
         {},
         ERR_AQUIFER_DELTA_Z_MISSING},
        {"Richards with groundwater and AQUIFER_DELTA_Z 0 (aquifer nodes of no thickness)",
         [](main_var_struct& var) {
             groundwater(var);
             var.input->inf_richards = 1;
             var.subsurface->aquifer_delta_z = 0.0;
         },
         {},
         ERR_AQUIFER_DELTA_Z_MISSING},
        {"Richards", [](main_var_struct& var) { var.input->inf_richards = 1; }, {}, 0},
        {"implicit channel routing",
         [](main_var_struct& var) { var.input->chan_implicit = 1; },
         {},
         ERR_CHAN_IMPLICIT},
        {"explicit channels with erosion route sediment",
         [](main_var_struct& var) {
             // The checks derive chan_sed_routing: explicit channels plus soil erosion set it to
             // 1, and erosion alone (next case) leaves it 0.
             var.input->chan_explic = var.input->sed_flags.soil_erosion = 1;
         },
         {},
         0,
         {},
         [](const main_var_struct& var) { EXPECT_EQ(var.input->chan_sed_routing, 1); }},
        {"erosion without channels routes no sediment",
         [](main_var_struct& var) { var.input->sed_flags.soil_erosion = 1; },
         {},
         0,
         {},
         [](const main_var_struct& var) { EXPECT_EQ(var.input->chan_sed_routing, 0); }},
        {"groundwater porosity map and value",
         [](main_var_struct& var) {
             // The map from groundwater() and a uniform porosity given together are refused.
             groundwater(var);
             var.subsurface->gw_unif_porosity_given = 1;
         },
         {},
         ERR_GW_POROSITY_BOTH},
        {"groundwater conductivity map and value",
         [](main_var_struct& var) {
             groundwater(var);
             var.subsurface->gw_unif_hycond_given = 1;
         },
         {},
         ERR_GW_HYCOND_BOTH},
        {"groundwater without aquifer parameters, with Sacramento",
         [](main_var_struct& var) {
             // No aquifer maps, values or table: two warnings print in this order, porosity then
             // conductivity, ahead of the Sacramento error, and the expected text is built in that
             // same order.
             var.subsurface->gw_simulation = 1;
             var.soil_opts->sacramento = 1;
         },
         {ERR_WARN_GW_POROSITY_NONE, ERR_WARN_GW_HYCOND_NONE},
         ERR_GW_AND_SACRAMENTO},
        {"the groundwater table stands for both parameters",
         [](main_var_struct& var) {
             // The groundwater mapping-table flag stands for both porosity and conductivity, so
             // neither warning is raised.
             var.subsurface->gw_simulation = 1;
             var.input->mtable_flags.groundwater = 1;
         },
         {},
         0},
        {"groundwater relaxation outside (0, 2)",
         [](main_var_struct& var) {
             // The interval is open: 2.0 fails. The step prints its own message, with the value
             // shown as "2", and leaves ERR_STOP for the driver.
             groundwater(var);
             var.subsurface->gw_relax_coeff = 2.0;
         },
         {},
         ERR_STOP,
         "Error: GW_RELAX_COEFF 2 must be greater than 0 and less than 2.\n"},
        {"groundwater sweep tolerance not positive",
         [](main_var_struct& var) {
             // A tolerance of exactly 0 fails, because it must be strictly positive.
             groundwater(var);
             var.subsurface->gw_lsor_con = 0.0;
         },
         {},
         ERR_STOP,
         "Error: GW_LSOR_CON 0 must be greater than 0.\n"},
        {"TPX without a co-model",
         [](main_var_struct& var) { var.options->tpx = 1; },
         {},
         ERR_TPX_NO_COMODEL,
         "Running KORVE in TPX environment\n"},
        {"TPX_EVENT_NUM without a number",
         [](main_var_struct& var) {
             // The TPX banner lines print before the check fails, so they appear in `lines` ahead
             // of the golden error text, with the share-file name and the event number echoed.
             var.options->tpx = var.tpx_opts->bruk = var.options->tpx_event_num_given = 1;
             var.bruk_share_file = "exchange/share.txt";
             var.options->tpx_event_num = -1;
         },
         {},
         ERR_TPX_EVENT_NUM_MISSING,
         "Running KORVE in TPX environment\n"
         "KORVE will share data with BRUK through file: exchange/share.txt\n"
         "This is an event call of KORVE by TPX, tpx_event_num=-1\n"},
        {"TPX with groundwater",
         [](main_var_struct& var) {
             groundwater(var);
             var.options->tpx = var.tpx_opts->bruk = 1;
             var.bruk_share_file = "exchange/";
         },
         {},
         ERR_TPX_GROUNDWATER,
         "Running KORVE in TPX environment\n"
         "KORVE will share data with BRUK through file: exchange/\n"},
        {"TPX event run with BRUK",
         [](main_var_struct& var) {
             // valid() leaves precip_unif at 1, yet this run passes because a rain file is given;
             // the next case, with no file, stops.
             var.options->tpx = var.tpx_opts->bruk = var.options->tpx_event_num_given = 1;
             var.bruk_share_file = "exchange/s";
             var.options->tpx_event_num = 3;
             var.forcing->precip_file_given = 1;
         },
         {},
         0,
         "Running KORVE in TPX environment\n"
         "KORVE will share data with BRUK through file: exchange/s\n"
         "This is an event call of KORVE by TPX, tpx_event_num=3\n"},
        {"TPX with uniform rain",
         [](main_var_struct& var) {
             // Uniform rain without a rain file stops a TPX run; the step prints the banners and
             // its long error itself.
             var.options->tpx = var.tpx_opts->bruk = var.options->tpx_event_num_given = 1;
             var.bruk_share_file = "exchange/s";
             var.options->tpx_event_num = 1;
             var.forcing->precip_unif = 1;
         },
         {},
         ERR_STOP,
         "Running KORVE in TPX environment\n"
         "KORVE will share data with BRUK through file: exchange/s\n"
         "This is an event call of KORVE by TPX, tpx_event_num=1\n"
         "Error: You have specified that KORVE is being run within TPX, but you did\n"
         "not specify a precipitation file.  TPX runs the events of the rain file that\n"
         "the PRECIP_FILE project file card names; uniform rain (PRECIP_UNIF) gives no\n"
         "events to run.  Place the PRECIP_FILE card in the project file. \n"},
        {"BRUK without TPX",
         [](main_var_struct& var) { var.tpx_opts->bruk = 1; },
         {},
         ERR_BRUK_WITHOUT_TPX},
        {"channel routing with a Courant limit of 0",
         [](main_var_struct& var) {
             // A Courant limit of exactly 0 with explicit channel routing stops the run with the
             // step's own message.
             var.input->chan_explic = 1;
             var.channel_opts->max_courant_number = 0.0;
         },
         {},
         ERR_STOP,
         "Error: MAX_COURANT_NUMBER must be greater than 0.\n"},
        {"nutrients pass their own checks",
         [](main_var_struct& var) { var.quality_opts->nutrients = 1; },
         {},
         0},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a cleared error record and a fresh run_record, so no flag, warning state
        // or code carries over from the case before.
        errptr = err_struct();
        var = std::make_unique<run_record>();
        valid(*var);
        c.set(*var);
        // Capture starts before the checks so that warnings and the step's own lines are recorded
        // along with what report() prints.
        capture();
        main_consistency_checks(var.get());
        // The code is read as the checks left it, before report() prints the driver's text.
        const int code = errptr.code;
        report();
        const std::string out = captured();
        EXPECT_EQ(code, c.error);
        // The stop flag is 1 exactly when an error code is expected; warnings alone leave it 0.
        EXPECT_EQ(errptr.stop, c.error != 0 ? 1 : 0);
        // Expected output is each warning as a newline plus its golden text in order, then the
        // step's lines, then a newline plus the error's golden text; for the Sacramento case that
        // is "\n" + porosity + "\n" + conductivity + "\n" + Sacramento.
        std::string expected;
        for (int w : c.warnings)
            expected += "\n" + golden_message(w);
        expected += c.lines;
        if (c.error != 0) expected += "\n" + golden_message(c.error);
        EXPECT_EQ(out, expected);
        // Runs last, on the state the checks changed, to confirm options that warnings switched
        // off or flags that the checks set.
        if (c.after) c.after(*var);
    }
}

} // namespace
