// Whole runs through the per-run driver for the tests: a project copied into a temporary
// folder (its cards edited), run with that folder as the project folder, and the figures of
// the event balance taken from the run state right after it was written.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "run/driver.h"
#include "soil/soil_state.h"
#include "test_util.h"

namespace whole_run {

// What the run state held right after the event's balance was written.
struct event_figures {
    int seen = 0;
    double rain = 0.0, discharge = 0.0, surface = 0.0, infiltrated = 0.0, error = 0.0;
    double in = 0.0, out = 0.0;
    // Overland lakes: water at the run's start, the run totals into and out of them, and now.
    double lake_init = 0.0, lake_in = 0.0, lake_out = 0.0, lake_final = 0.0;
};
inline event_figures figures_;

inline void take_figures(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_EoEv_Mass_Balance" ||
        var->forcing->events_done <= figures_.seen)
        return;
    figures_.seen = var->forcing->events_done;
    figures_.rain = var->forcing->rain_vol;
    figures_.discharge = var->output->discharge_vol;
    figures_.surface = var->output->final_surface_vol;
    figures_.infiltrated = var->output->infil_vol;
    figures_.error = var->output->mass_balance_error;
    figures_.in = var->output->event_mass_in;
    figures_.out = var->output->event_mass_out;
    figures_.lake_init = var->soil->run_init_oland_lake_vol;
    figures_.lake_in = var->ov->oland_lake_in_vol;
    figures_.lake_out = var->ov->oland_lake_out_vol;
    figures_.lake_final = var->output->final_oland_lake_vol;
}

// What the program's exit status would be after the driver's code `status`, checked against
// the error record's stop flag and the screen: a run that printed an Error line or was stopped
// never ends as a success.
inline int checked_exit_status(int status, const std::string& screen) {
    const bool stopped = errptr.stop != 0 && errptr.planned_end == 0;
    EXPECT_EQ(status != 0, stopped)
        << "driver code " << status << " with stop flag " << errptr.stop;
    const int exit_status = status != 0 || stopped ? 1 : 0;
    if (exit_status == 0) {
        EXPECT_EQ(screen.find("Error"), std::string::npos)
            << "an Error line in a run that succeeded:\n"
            << screen.substr(screen.find("Error") > 400 ? screen.find("Error") - 400 : 0, 1200);
    }
    return exit_status;
}

// Copies `files` of `source` into a temporary folder, edits the project file there and runs
// it through the driver with that folder as the project folder; `status` is the program's
// exit status.
struct folder_run {
    korve_test::TempDir dir{"korve_balance"};
    std::string screen;
    int status = -1;

    // `cards` replace the project's cards of the same first word ("!WORD" drops that card's
    // line), `appended` follows its
    // cards, and `written` files (name, text) join the copied ones.
    folder_run(const std::string& source, const std::vector<std::string>& files,
               const std::string& project, const std::vector<std::string>& cards = {},
               const std::string& appended = "",
               const std::vector<std::pair<std::string, std::string>>& written = {}) {
        for (const std::string& f : files)
            std::filesystem::copy_file(source + f, dir.file(f));
        for (const auto& [name, text] : written)
            korve_test::write_file(dir.file(name), text);
        std::string prj = korve_test::read_file(source + project);
        for (const std::string& card : cards) {
            if (card[0] == '!') { // "!WORD": the card's line is dropped
                size_t at = prj.find(card.substr(1) + " ");
                if (at == std::string::npos) at = prj.find(card.substr(1) + "\n");
                if (at != std::string::npos) prj.erase(at, prj.find('\n', at) + 1 - at);
                continue;
            }
            const size_t at = prj.find(card.substr(0, card.find(' ')) + " ");
            const size_t end = prj.find('\n', at);
            prj.replace(at, end - at, card);
        }
        korve_test::write_file(dir.file(project), prj + appended);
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
        status = checked_exit_status(status, screen);
        main_set_step_probe(nullptr);
        ResetNamingSettings();
    }
    std::string file(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
};

// Runs the project file `project` of the temporary folder `dir` through the driver with that
// folder as the project folder and `probe` called after every loop step; the screen output,
// and in `status` the program's exit status.
inline std::string run_with_probe(const korve_test::TempDir& dir, const std::string& project,
                                  main_step_probe probe, int* status) {
    errptr = err_struct();
    ResetNamingSettings();
    std::string folder = dir.path() + "/";
    SetProjectFolder(folder);
    main_set_step_probe(probe);
    testing::internal::CaptureStdout();
    *status = main_korve(dir.file(project).c_str(), nullptr, nullptr);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    *status = checked_exit_status(*status, screen);
    main_set_step_probe(nullptr);
    ResetNamingSettings();
    return screen;
}

// The number printed after `label` in `text` (NaN when the label is missing).
inline double value_after(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// The project of tests/data/small_project.
inline const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";

} // namespace whole_run
