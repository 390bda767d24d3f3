// Whole runs through the per-run driver, their water balances read from the run state at the
// event's end and from the summary file: the example project of examples/, a basin that
// keeps its rain, and a basin that drains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "test_util.h"

namespace {

// What the run state held right after the event's balance was written.
struct event_figures {
    int seen = 0;
    double rain = 0.0, discharge = 0.0, surface = 0.0, error = 0.0, in = 0.0, out = 0.0;
};
event_figures figures_;

void take_figures(main_var_struct* v, const char* step) {
    if (std::string(step) != "mainloop_EoEv_Mass_Balance" || v->events_done <= figures_.seen)
        return;
    figures_.seen = v->events_done;
    figures_.rain = v->rain_vol;
    figures_.discharge = v->discharge_vol;
    figures_.surface = v->final_surface_vol;
    figures_.error = v->mass_balance_error;
    figures_.in = v->event_mass_in;
    figures_.out = v->event_mass_out;
}

// Copies `files` of `source` into a temporary folder, edits the project file there and runs
// it through the driver with that folder as the project folder.
struct folder_run {
    korve_test::TempDir dir{"korve_balance"};
    std::string screen;
    int status = -1;

    // `cards` replace the project's cards of the same first word.
    folder_run(const std::string& source, const std::vector<std::string>& files,
               const std::string& project, const std::vector<std::string>& cards = {}) {
        for (const std::string& f : files)
            std::filesystem::copy_file(source + f, dir.file(f));
        std::string prj = korve_test::read_file(source + project);
        for (const std::string& card : cards) {
            const size_t at = prj.find(card.substr(0, card.find(' ')) + " ");
            const size_t end = prj.find('\n', at);
            prj.replace(at, end - at, card);
        }
        korve_test::write_file(dir.file(project), prj);
        figures_ = event_figures{};
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        main_set_step_probe(take_figures);
        testing::internal::CaptureStdout();
        status = main_korve(dir.file(project).c_str(), nullptr, nullptr);
        std::fflush(stdout);
        screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
    }
    std::string file(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
};

// The number printed after `label` in `text` (NaN when the label is missing).
double value_after(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

const std::string kExample = std::string(KORVE_TEST_DATA) + "/../../examples/vee_catchment/";
const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";

} // namespace

TEST(RunBalance, ExampleProjectClosesItsBalance) {
    folder_run r(kExample, {"vee.prj", "vee.msk", "vee.ele", "vee.gag"}, "vee.prj");
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1);
    const std::string sum = r.file("vee.sum");
    const double event_error =
        value_after(sum, "mass conservation error:                         ");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    ASSERT_FALSE(std::isnan(event_error)) << sum;
    ASSERT_FALSE(std::isnan(overall)) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01);
    EXPECT_LT(std::fabs(overall), 0.01);
    // Most of the storm has left through the outlet, and the ledger closes.
    EXPECT_GT(figures_.discharge, 0.9 * figures_.rain);
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface, 1e-6 * figures_.rain);
    EXPECT_NE(r.screen.find("finished event \n"), std::string::npos);
    EXPECT_NE(r.file("vee_maxdepth.asc").find("NODATA_value"), std::string::npos);
}

TEST(RunBalance, RainIsOutflowPlusStorage) {
    struct balance_case {
        const char* name;
        std::vector<std::string> cards;
        bool keeps_rain;
    };
    // An outlet on the basin's highest row with an outlet slope close to 0 lets nothing out.
    const balance_case cases[] = {
        {"draining basin", {}, false},
        {"basin without outflow", {"OUTROW 1", "OUTCOL 2", "OUTSLOPE 0.000000002"}, true}};
    for (const balance_case& c : cases) {
        folder_run r(kSmall, {"small.prj", "small.msk", "small.ele"}, "small.prj", c.cards);
        ASSERT_EQ(r.status, 0) << c.name << r.screen;
        ASSERT_EQ(figures_.seen, 1) << c.name;
        EXPECT_GT(figures_.rain, 100.0) << c.name;
        EXPECT_LT(std::fabs(figures_.error), 1e-6) << c.name;
        EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface, 1e-6 * figures_.rain)
            << c.name;
        if (c.keeps_rain)
            EXPECT_LT(figures_.discharge, 1e-4 * figures_.rain) << c.name;
        else
            EXPECT_GT(figures_.discharge, 0.5 * figures_.rain) << c.name;
    }
}
