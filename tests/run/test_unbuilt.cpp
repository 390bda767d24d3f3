// Cards of processes that are not built stop the run at start-up, naming the card; every
// other card of the catalogue passes.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_options.h"
#include "forcing/forcing_options.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/project_file.h"
#include "input/readprj.h"
#include "input/timeseries.h"
#include "output/output_options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "run/unbuilt.h"
#include "snow/snow_options.h"
#include "test_util.h"
#include "run/run_record.h"

namespace {

TEST(Unbuilt, EachCardStopsTheRunWithItsName) {
    const std::vector<std::pair<std::string, std::function<void(main_var_struct&)>>> cases = {
        {"", [](main_var_struct&) {}},
        // The nutrient model is built.
        {"", [](main_var_struct& var) { var.quality_opts->nutrients = 1; }},
        // The reservoir-model files and the XY output for a nested model are built.
        {"", [](main_var_struct& var) { var.output_opts->q8.q8_input = 1; }},
        {"", [](main_var_struct& var) { var.output_opts->q8.q8_fluxes = 1; }},
        {"", [](main_var_struct& var) { var.channel_opts->stream_loss = 1; }},
        // Erosion is built, with or without a channel network, in both schemes.
        {"",
         [](main_var_struct& var) {
             var.quality_opts->soil_erosion_given = 1;
             var.job->chan_method = 3;
         }},
        {"",
         [](main_var_struct& var) {
             var.quality_opts->soil_erosion_given = 1;
             var.quality_opts->soil_erosion = 9;
         }},
        {"",
         [](main_var_struct& var) {
             var.quality_opts->soil_erosion_given = 1;
             var.quality_opts->soil_erosion = 12;
         }},
        {"",
         [](main_var_struct& var) {
             var.options->xy_output_given = 1;
             var.options->xy_out.input_type = 1;
             var.options->xy_out.SetOVOutputFile("o");
             var.options->xy_out.SetGWOutputFile("g");
             var.options->xy_out.SetSTOutputFile("s");
         }},
        // Built overland inputs do not stop the run.
        {"",
         [](main_var_struct& var) {
             var.overland_opts->overtype = 1;
             var.overland_opts->overland_lake_map = 1;
             var.overland_opts->ov_init_depth = 1;
             var.overland_opts->init_elev_head = 1;
             var.ov->sw.wetlands = 1;
         }},
    };
    for (const auto& [card, set] : cases) {
        SCOPED_TRACE(card);
        errptr = err_struct();
        auto var = std::make_unique<run_record>();
        set(*var);
        testing::internal::CaptureStdout();
        main_check_unbuilt_features(var.get());
        const std::string out = testing::internal::GetCapturedStdout();
        if (card.empty()) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(errptr.stop, 0);
        } else {
            EXPECT_EQ(out, "Error: " + card + " is not available in this build.\n");
            EXPECT_EQ(errptr.code, ERR_STOP);
            EXPECT_EQ(errptr.stop, 1);
        }
    }
    errptr = err_struct();
}

// The XY boundary inputs and the stream mapping table are built: their cards pass.
TEST(Unbuilt, XYInputsAndStreamTablesPass) {
    errptr = err_struct();
    auto var = std::make_unique<run_record>();
    var->options->st_mapping_table = 1;
    var->options->xy_ov_input = 1;
    var->options->xy_ov_stage_input = 1;
    testing::internal::CaptureStdout();
    main_check_unbuilt_features(var.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
}

// The overland boundaries, BMPs, dikes and low spots are built: their cards pass.
TEST(Unbuilt, BuiltOverlandCardsPass) {
    errptr = err_struct();
    auto var = std::make_unique<run_record>();
    var->ov->sw.ov_boundary = 1;
    var->overland_opts->ov_bmp = 1;
    var->overland_opts->dike_map = 1;
    var->overland_opts->lowspot_file_given = 1;
    var->overland_opts->ov_pump = 1;
    testing::internal::CaptureStdout();
    main_check_unbuilt_features(var.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
}

// The hourly weather and evapotranspiration are built: their cards pass.
TEST(Unbuilt, WeatherAndEvapotranspirationCardsPass) {
    errptr = err_struct();
    auto var = std::make_unique<run_record>();
    forcing_options& o = *var->forcing_opts;
    o.hmet_qta = o.hmet_samson = o.hmet_surfaways = o.hmet_ascii = o.hmet_orog_gages = 1;
    o.orogvar_hmet = o.albedo = o.vheight = o.tcoeff = o.canopy = o.wilting_point = 1;
    o.et_calc_penman = o.et_calc_deardorff = 1;
    testing::internal::CaptureStdout();
    main_check_unbuilt_features(var.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
}

// A long-term project with any melt model, canopy snow, melt waves, the snow-physics depth,
// the snow outputs, overland flow through the pack and the frozen-ground cards passes.
TEST(Unbuilt, LongTermSnowModelsAndFrozenGroundPass) {
    struct snow_case {
        int overland_options::*option;
        int snow_options::*snow;
    };
    const std::vector<std::pair<std::string, snow_case>> cases = {
        {"", {nullptr, nullptr}},
        {"", {nullptr, &snow_options::nwsrfs_snow}},
        {"", {nullptr, &snow_options::nwsrfs_snow_w_rad}},
        {"", {nullptr, &snow_options::eb_snow}},
        {"", {nullptr, &snow_options::hy_snow}},
        {"", {nullptr, &snow_options::reb_snow}},
        {"", {nullptr, &snow_options::snow_canopy_intercept}},
        {"", {nullptr, &snow_options::snap_retention}},
        {"", {nullptr, &snow_options::nwsrfs_elev_snow}},
        {"", {nullptr, &snow_options::snow_no_infiltrate}},
        {"", {nullptr, &snow_options::snow_calibrate}},
        {"", {nullptr, &snow_options::init_swe_depth}},
        {"", {nullptr, &snow_options::snow_swe_file_given}},
        {"", {nullptr, &snow_options::snap_snow_depth}},
        {"", {&overland_options::route_lat_snow, nullptr}},
        {"", {nullptr, &snow_options::cfgi}},
        {"", {nullptr, &snow_options::gtfsm}},
    };
    for (const auto& [card, field] : cases) {
        SCOPED_TRACE(card);
        errptr = err_struct();
        auto var = std::make_unique<run_record>();
        var->options->long_term = 1;
        if (field.option != nullptr) (*var->overland_opts).*field.option = 1;
        if (field.snow != nullptr) (*var->snow_opts).*field.snow = 1;
        testing::internal::CaptureStdout();
        main_check_unbuilt_features(var.get());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, card.empty() ? "" : "Error: " + card + " is not available in this build.\n");
        EXPECT_EQ(errptr.stop, card.empty() ? 0 : 1);
    }
    errptr = err_struct();
}

// Reads a project holding `body` into the records of `v`, then runs the check; returns what the
// check printed. What the reading itself prints or leaves in the error record is dropped.
std::string check_project(main_var_struct& var, const korve_test::TempDir& dir,
                          const std::string& body) {
    const std::string path = dir.file("test.prj");
    korve_test::write_file(path, "KORVEPROJECT\n" + body);
    errptr = err_struct();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    install_process_cards();
    dq_records rec = project_records(&var);
    dqReadDUNVELProject(path, rec, 0);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    errptr = err_struct();
    testing::internal::CaptureStdout();
    main_check_unbuilt_features(&var);
    return testing::internal::GetCapturedStdout();
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

struct refused_line {
    std::string body; // the project lines
    std::string card; // the card the refusal names
    std::string shown = {}; // what the refusal prints when it adds the card's value
};

// Every listed card, as a project gives it. Cards that share a field with a listed card are
// refused under the listed name.
std::vector<refused_line> refused_lines() {
    const std::string flags = "CHAN_PREISS CHAN_DRAIN CHAN_MESH CHAN_BACKWATER";
    std::vector<refused_line> rows;
    for (const std::string& card : words(flags))
        rows.push_back({card + "\n", card});
    return rows;
}

// Each listed card, given alone in a project, stops the run with its name; the table holds
// every card of the list and nothing else.
TEST(Unbuilt, EveryListedCardStopsAProjectThatGivesIt) {
    korve_test::TempDir dir;
    const std::vector<refused_line> rows = refused_lines();

    std::set<std::string> named;
    for (const refused_line& r : rows)
        named.insert(r.card);
    std::set<std::string> listed;
    for (std::string_view card : unbuilt_cards()) {
        EXPECT_TRUE(named.count(std::string(card))) << card << " is listed but not tested";
        listed.insert(std::string(card));
    }
    for (const std::string& card : named)
        EXPECT_TRUE(listed.count(card)) << card << " is tested but not listed";

    auto var = std::make_unique<run_record>();
    for (const refused_line& r : rows) {
        SCOPED_TRACE(r.body);
        EXPECT_EQ(check_project(*var, dir, r.body),
                  "Error: " + (r.shown.empty() ? r.card : r.shown) +
                      " is not available in this build.\n");
        EXPECT_EQ(errptr.stop, 1);
    }
    errptr = err_struct();
    tsDestroyTheList();
}

// Every other card of the catalogue, given alone with the argument 1, leaves the run going:
// OVERTYPE 1 (the explicit scheme), the overland lakes, the numbers that only tune a process
// not built yet, and the cards that no process reads. Left out: the cards that act at once
// on process-wide settings or read a file while the project is read.
TEST(Unbuilt, EveryOtherCardOfTheCatalogueIsAccepted) {
    const std::vector<std::string> at_once =
        words("NUM_THREADS OUTPUT_FOLDER REPLACE_FOLDER PROJECT_FOLDER PROJECT_PATH "
              "TIME_SERIES_FILE ELEV_SERIES_FILE REPLACE_PARAMS REPLACE_LINE REPLACE_VALS "
              "XYBDYINPUT_OVDEP XYBDYINPUT_OVDEPTHINTERP XYBDYINPUT_OV_STAGE_INTERP "
              "XYBDYINPUT_STFLOW XYBDYINPUT_STTIMESERIES XYBDYINPUT_GWHEAD "
              "XYBDYINPUT_GWHEADINTERP");
    std::set<std::string> skipped(at_once.begin(), at_once.end());
    for (const refused_line& r : refused_lines())
        skipped.insert(words(r.body).front());

    korve_test::TempDir dir;
    auto var = std::make_unique<run_record>();
    int accepted = 0;
    install_process_cards();
    for (const dq_card& c : dq_catalogue()) {
        const std::string card = upper(c.word);
        if (skipped.count(card) != 0) continue;
        SCOPED_TRACE(card);
        EXPECT_EQ(check_project(*var, dir, card + " 1\n"), "");
        EXPECT_EQ(errptr.stop, 0);
        ++accepted;
    }
    EXPECT_GT(accepted, 250);
    errptr = err_struct();
}

} // namespace
