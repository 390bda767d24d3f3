// The calibration results record: its slots, its set-up at start-up and its filling by the
// end-of-event step of a whole calibration run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calibration/calibration_state.h"
#include "calibration/run_results.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "run/unbuilt.h"
#include "whole_run.h"
#include "run/run_record.h"

using namespace whole_run;

namespace {

// A run state whose start-up found `locations` hydrograph locations and `events` events.
std::unique_ptr<run_record> sized_run(int locations, int events) {
    auto var = std::make_unique<run_record>();
    var->optimize = 1;
    var->input->num_hyd_locations = locations;
    var->forcing->num_precip_events = events;
    main_calib_init(var.get());
    return var;
}

} // namespace

// Two internal locations and three events: event 2 at location 1 in slot 5, the outlet of
// event 3 in slot 7; slots no event filled read as missing; events and locations out of range
// and event 0 store nothing.
TEST(RunResults, SlotsOfEventsAndLocations) {
    auto var = sized_run(2, 3);
    run_results* r = var->calib->calib_results.get();
    ASSERT_NE(r, nullptr); // created by the run, freed with it
    EXPECT_EQ(r->num_locations, 3);
    EXPECT_EQ(r->num_events, 3);
    EXPECT_EQ(event_location_index(r, 2, 1), 5);
    EXPECT_EQ(event_location_index(r, 3, 0), 7);
    EXPECT_EQ(event_location_index(r, 0, 1), -1);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(r->peaks[i], -999.99) << i;
    EXPECT_EQ(r->qp_loc[3], 0.0);

    Add_Event_To_Calib(r, 2, 1, 4.5, 450.0);
    Add_Event_To_Calib(r, 3, 0, 6.5, 650.0);
    for (const auto& [event, location] :
         std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {-1, 0}, {1, 3}, {1, -1}})
        Add_Event_To_Calib(r, event, location, 1.0, 1.0);
    std::vector<int> filled;
    for (int i = 0; i <= 10; ++i)
        if (r->peaks[i] != -999.99 || r->volumes[i] != -999.99) filled.push_back(i);
    EXPECT_EQ(filled, (std::vector<int>{5, 7}));
    EXPECT_EQ(r->volumes[5], 450.0);
    EXPECT_EQ(r->peaks[7], 6.5);

    // Not a calibration run: no record.
    auto plain = std::make_unique<run_record>();
    main_calib_init(plain.get());
    EXPECT_EQ(plain->calib->calib_results, nullptr);
    // A caller's record is sized, not replaced.
    auto given = std::make_unique<run_record>();
    given->optimize = 1;
    given->forcing->num_precip_events = 2;
    auto* mine = new run_results;
    given->calib->calib_results.reset(mine);
    main_calib_init(given.get());
    EXPECT_EQ(given->calib->calib_results.get(), mine);
    EXPECT_EQ(mine->num_locations, 1);
    EXPECT_EQ(event_location_index(mine, 2, 0), 2);
}

namespace {

// The record's slots 1..3 each time they changed, read after every loop step's probe.
std::vector<std::vector<double>> changes;

void watch_results(main_var_struct* var, const char*) {
    const run_results* r = var->calib->calib_results.get();
    if (r == nullptr || r->peaks == nullptr) return;
    const std::vector<double> now = {r->peaks[1], r->peaks[2], r->peaks[3]};
    const std::vector<double> before =
        changes.empty() ? std::vector<double>(3, -999.99) : changes.back();
    if (now != before) changes.push_back(now);
}

} // namespace

// A calibration run of the long-term example (card OPTIMIZE): its two events fill slots 1 and
// 2, one per event, each with the event's peak as the calibration file reports it.
TEST(RunResults, CalibrationRunFillsOneSlotPerEvent) {
    unbuilt_let_through("LONG_TERM");
    const std::string example = std::string(KORVE_TEST_DATA) + "/../../examples/long_term_soil/";
    korve_test::TempDir dir("korve_calib");
    for (const char* f : {"longterm.prj", "small.msk", "small.ele", "weather.qta", "rain.gag",
                          "alb.map", "k.map", "hc.map", "phi.map", "thi.map", "lam.map", "thr.map"})
        std::filesystem::copy_file(example + f, dir.file(f));
    korve_test::write_file(dir.file("longterm.prj"),
                           korve_test::read_file(example + "longterm.prj") +
                               "OPTIMIZE calib.out\n");
    errptr = err_struct();
    ResetNamingSettings();
    std::string folder = dir.path() + "/";
    SetProjectFolder(folder);
    changes.clear();
    main_set_step_probe(watch_results);
    testing::internal::CaptureStdout();
    const int status = main_korve(dir.file("longterm.prj").c_str(), nullptr, nullptr);
    const std::string screen = testing::internal::GetCapturedStdout();
    main_set_step_probe(nullptr);
    ResetNamingSettings();
    unbuilt_let_through("");
    ASSERT_EQ(status, 0) << screen.substr(0, 3000);
    ASSERT_EQ(errptr.stop, 0) << screen.substr(0, 3000);

    // Event 1 filled slot 1, then event 2 slot 2; slot 3 lies beyond the two events.
    ASSERT_EQ(changes.size(), 2u);
    const std::vector<double>& first = changes[0];
    const std::vector<double>& last = changes[1];
    EXPECT_GT(first[0], 0.0);
    EXPECT_EQ(first[1], -999.99);
    EXPECT_EQ(last[0], first[0]);
    EXPECT_GE(last[1], 0.0);
    EXPECT_EQ(last[2], -999.99);
    // The calibration file's event lines carry the same peaks, numbered from 1.
    const std::string calib = korve_test::read_file(dir.file("calib.out"));
    char line[64];
    std::snprintf(line, sizeof line, "1 %9.3lf", first[0]);
    EXPECT_EQ(calib.rfind(line, 0), 0u) << calib;
    std::snprintf(line, sizeof line, "\n2 %9.3lf", last[1]);
    EXPECT_NE(calib.find(line), std::string::npos) << calib;
}
