// Whole runs through the entry point: the small uniform-rain project of tests/data, copied to
// a temporary folder that becomes the project folder, with steps made to fail on purpose.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "calibration/run_results.h"
#include "framework/calendar.h"
#include "framework/gfile.h"
#include "input/options.h"
#include "input/project_file.h"
#include "input/readprj.h"
#include "input/timeseries.h"
#include "run/driver.h"
#include "quality/quality_options.h"
#include "run/run_modes.h"
#include "snow/snow_options.h"
#include "test_util.h"
#include "run/run_record.h"

using driver_test::clear_errors;

namespace {

// What the step probe saw, and the step it makes fail.
struct probe_log {
    std::map<std::string, int> calls; // calls per step name
    std::vector<std::string> order;   // start-up rows, then the loop steps of the first pass
    std::string fail_at;              // name of the step to fail ("" none)
    int fail_on_call = 1;             // the call of that step that fails
    void (*fail)() = nullptr;         // what the failure does to the error record
    int optimize_after_read = -1;     // `optimize` once the project has been read
    double series_start = 0.0;        // first time of series "R" once the series are placed
    int loop_threads = 0;             // thread maximum during the time loop
};
probe_log log_;

void record(main_var_struct* var, const char* name) {
    const int n = ++log_.calls[name];
    if (log_.calls["mainloop_Do_Time_Step"] <= 1) log_.order.push_back(name);
    if (std::string(name) == "mainloop_Do_Time_Step") log_.loop_threads = omp_get_max_threads();
    if (std::string(name) == "calibration run kept") log_.optimize_after_read = var->optimize;
    if (name == log_.fail_at && n == log_.fail_on_call && log_.fail != nullptr) log_.fail();
}

void stop_failure() {
    raise_error(ERR_STOP, "Error: injected failure.\n");
}

const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";

// The small project (its cards plus `extra`) in a folder of its own, run through the entry
// point or the driver with the step probe on.
struct project_run {
    korve_test::TempDir dir{"korve_run"};
    std::string prj;
    std::string screen;
    int status = -1;

    explicit project_run(const std::string& extra = "", bool start = true) {
        for (const char* f : {"small.msk", "small.ele"})
            std::filesystem::copy_file(kSmall + f, dir.file(f));
        prj = dir.file("small.prj");
        korve_test::write_file(prj, korve_test::read_file(kSmall + "small.prj") + extra);
        if (start) run();
    }
    // korve_main with the flag (if any) before the project file.
    void run(const std::string& flag = "") {
        std::vector<std::string> words = {"korve"};
        if (!flag.empty()) words.push_back(flag);
        words.push_back(prj);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        status = in_project([&] { return korve_main(static_cast<int>(argv.size()), argv.data()); });
    }
    // main_korve itself.
    void drive(run_results* results, const char* flag) {
        status = in_project([&] { return main_korve(prj.c_str(), results, flag); });
    }
    template <class F> int in_project(F f) {
        clear_errors();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        main_set_step_probe(record);
        testing::internal::CaptureStdout();
        const int result = f();
        std::fflush(stdout);
        screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
        return result;
    }
    std::string file(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
    int timing_lines() const {
        const std::string t = file("out_time.out");
        int n = 0;
        for (size_t p = t.find("total time (s): "); p != std::string::npos;
             p = t.find("total time (s): ", p + 1))
            ++n;
        return n;
    }
};

void reset_log() {
    log_ = probe_log{};
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(Driver, SmallProjectRunsItsWholeDuration) {
    reset_log();
    project_run r;
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(has(r.screen, "total time to init(s): "));
    EXPECT_TRUE(has(r.screen, "\nRunning....\n"));
    EXPECT_TRUE(has(r.screen, "simulation duration 120 minutes\n"));
    EXPECT_TRUE(has(r.screen, "Run time: "));
    // TOT_TIME x 60 / TIMESTEP + 1 passes: the first runs at the start itself.
    EXPECT_EQ(log_.calls["mainloop_Do_Time_Step"], 120 * 60 / 10 + 1);
    EXPECT_EQ(log_.calls["mainloop_write_maps"], 721);
    EXPECT_EQ(r.timing_lines(), 1);
    EXPECT_TRUE(has(r.file("small.sum"), "Running.... \n\n"));
    // The whole order of a run: every start-up row once, then the 40 loop steps.
    std::vector<std::string> expected;
    for (int i = 0; i < main_startup_chain_length(); ++i)
        expected.push_back(main_startup_chain_name(i));
    for (int i = 0; i < main_time_loop_length(); ++i)
        expected.push_back(main_time_loop_name(i));
    EXPECT_EQ(log_.order, expected);
    EXPECT_EQ(main_time_loop_length(), 40);
}

// A run on a grid too small to keep threads busy runs on one thread, a NUM_THREADS card takes
// the count it gives, and after either run the caller's thread count is back.
TEST(Driver, ThreadCountFollowsTheGridAndTheCard) {
    if (std::getenv("OMP_NUM_THREADS") != nullptr) GTEST_SKIP() << "OMP_NUM_THREADS is set";
    const int saved = omp_get_max_threads();
    omp_set_num_threads(6);
    for (const auto& [extra, during] :
         std::vector<std::pair<std::string, int>>{{"", 1}, {"NUM_THREADS 3\n", 3}, {"", 1}}) {
        SCOPED_TRACE(extra);
        reset_log();
        project_run run(extra);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(log_.loop_threads, during);
        EXPECT_EQ(omp_get_max_threads(), 6);
    }
    omp_set_num_threads(saved);
}

TEST(Driver, RelativeSeriesStartAtTheRunsStart) {
    reset_log();
    log_.fail_at = "main_timeseries_init";
    log_.fail = [] {
        if (ts_struct* r = tsPointerFromName("R")) log_.series_start = r->times[0];
    };
    korve_test::TempDir series("korve_ts");
    const std::string file = series.file("r.ts");
    korve_test::write_file(file, "KORVE_TS\nR\nRELATIVE\n0 0 0 12 0 2.5\nEND_TS\n");
    project_run r("TIME_SERIES_FILE " + file + "\n");
    EXPECT_EQ(r.status, 0) << r.screen;
    // Half a day after 4 July 2001, 13:30.
    EXPECT_NEAR(log_.series_start, greg_2_jul(2001, 7, 4, 13, 30, 0.0) + 0.5, 1e-9);
}

TEST(Driver, SuperQuietShowsOnlyTheRunTime) {
    reset_log();
    project_run r("SUPER_QUIET\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> allowed = {
        "Parallel version of KORVE",
        "reading run parameters from project file: ", "simulation duration 120 minutes",
        "0: Run time: ", "Run time: "};
    size_t start = 0;
    while (start < r.screen.size()) {
        const size_t end = r.screen.find('\n', start);
        const std::string line = r.screen.substr(start, end - start);
        bool ok = line.empty();
        for (const std::string& a : allowed)
            ok = ok || line.rfind(a, 0) == 0;
        EXPECT_TRUE(ok) << "unexpected line: " << line;
        start = end == std::string::npos ? r.screen.size() : end + 1;
    }
    EXPECT_TRUE(has(r.screen, "Run time: "));
    EXPECT_TRUE(has(r.file("small.sum"), "Running.... \n\n"));
    EXPECT_EQ(log_.calls["mainloop_Do_Time_Step"], 721);
}

TEST(Driver, ToolboxFlagIsTheWholeString) {
    struct toolbox_case {
        const char* flag;
        bool toolbox;
    };
    for (const toolbox_case& c : std::vector<toolbox_case>{{"-ms", true}, {"-msx", false}}) {
        reset_log();
        project_run r("", false);
        r.drive(nullptr, c.flag);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(has(r.screen, "total time to init"), !c.toolbox) << c.flag;
        EXPECT_EQ(has(r.screen, "Running...."), !c.toolbox) << c.flag;
        EXPECT_EQ(has(r.screen, "Run time: "), !c.toolbox) << c.flag;
        EXPECT_TRUE(has(r.file("small.sum"), "Running.... \n\n"));
    }
}

TEST(Driver, CallerResultsMakeACalibrationRun) {
    reset_log();
    project_run r("", false);
    run_results results;
    r.drive(&results, r.prj.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(log_.optimize_after_read, 1); // the project has no OPTIMIZE card
    // The rain set-up opens the calibration file; output writes into it the event's line, then
    // the run's result.
    EXPECT_EQ(r.file("korve_optim.out"), "1     0.081         143.8446\n2    143.844576\n");
    // The caller's record outlives the run (the sanitizer build would see a double release).
    results.num_events = 1;
}

// Every caller learns of the stop from the driver's code: the command line, batch runs and
// the calibration modes, which count a stopped trial as failed.
TEST(Driver, DriverReturnsTheStopCodeAfterANonFatalStop) {
    reset_log();
    log_.fail_at = "mainloop_infiltrate";
    log_.fail_on_call = 2;
    log_.fail = stop_failure;
    project_run r("", false);
    r.drive(nullptr, "");
    EXPECT_EQ(r.status, 4000);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(log_.calls["mainloop_Do_Time_Step"], 2);
}

TEST(Driver, MissingProjectStopsWithItsMessage) {
    korve_test::TempDir dir("korve_missing");
    int status = -1;
    const std::string out = driver_test::program_output(
        "cd " + dir.path() + " && " + KORVE_BINARY + " missing.prj", &status);
    EXPECT_EQ(out.rfind("Parallel version of KORVE (7.0 ) with SCE (OpenMP), ", 0), 0u);
    EXPECT_TRUE(has(out, "Error: The specified project file was not found.\n")) << out;
    EXPECT_TRUE(has(out, "Run time: "));
    EXPECT_FALSE(has(out, "Running...."));
    EXPECT_EQ(status, 1);
    // Nothing is written where the run was started before its project folder is known.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out_time.out")));
}

// A failure in each start-up row stops the run there: no later row, no loop, no end-of-run
// output; the timing line is still written once the project was read, and the exit status is
// 1. Rows without a test of their own are caught by the next tested row.
TEST(Driver, FailureInEveryStartupRowStopsTheRun) {
    for (int row = 0; row < main_startup_chain_length(); ++row) {
        reset_log();
        log_.fail_at = main_startup_chain_name(row);
        log_.fail = stop_failure;
        project_run r;
        EXPECT_EQ(r.status, 1) << log_.fail_at;
        EXPECT_TRUE(has(r.screen, "Error: injected failure.")) << log_.fail_at;
        EXPECT_FALSE(has(r.screen, "Running....")) << log_.fail_at;
        EXPECT_EQ(log_.calls["mainloop_Do_Time_Step"], 0) << log_.fail_at;
        EXPECT_TRUE(has(r.screen, "Run time: ")) << log_.fail_at;
        // The run ends with the first tested row from the failing one on.
        int last = row;
        while (!main_startup_chain_tested(last))
            ++last;
        const bool project_read = last > 1; // row 1 reads the project
        ASSERT_EQ(std::string(main_startup_chain_name(1)), "main_readprj");
        EXPECT_EQ(r.timing_lines(), project_read ? 1 : 0) << log_.fail_at;
        ASSERT_FALSE(log_.order.empty());
        EXPECT_EQ(log_.order.back(), main_startup_chain_name(last)) << log_.fail_at;
        EXPECT_EQ(static_cast<int>(log_.order.size()), last + 1) << log_.fail_at;
    }
}

TEST(Driver, FailureInEveryLoopStepStopsTheRun) {
    for (int step = 0; step < main_time_loop_length(); ++step) {
        reset_log();
        log_.fail_at = main_time_loop_name(step);
        log_.fail_on_call = 3;
        log_.fail = stop_failure;
        project_run r;
        EXPECT_EQ(r.status, 1) << log_.fail_at;
        EXPECT_TRUE(has(r.screen, "Running....")) << log_.fail_at;
        EXPECT_EQ(log_.calls["mainloop_Do_Time_Step"], 3) << log_.fail_at;
        // The failing step is the last one of the run.
        for (int later = step + 1; later < main_time_loop_length(); ++later)
            EXPECT_EQ(log_.calls[main_time_loop_name(later)], 2) << log_.fail_at;
        EXPECT_EQ(r.timing_lines(), 1);
    }
}

TEST(Driver, ExitStatuses) {
    struct status_case {
        const char* name;
        const char* fail_at;
        void (*fail)();
        int status;
        const char* screen;
    };
    const std::vector<status_case> cases = {
        {"complete run", "", nullptr, 0, "Run time: "},
        {"stopped run", "mainloop_overland_routing", stop_failure, 1, "injected failure"},
        {"fatal channel error", "mainloop_channel_routing",
         [] {
             errptr.code = ERR_FATAL_CHANNEL_INPUT;
             errptr.file = "chan.in";
             errptr.stop = 1;
         },
         200, "Program termanated due to invalid channel input file chan.in\nKORVE Terminated.\n"},
        {"planned end", "main_precip_hmet_init", raise_planned_end, 0, "Run time: "},
    };
    for (const status_case& c : cases) {
        reset_log();
        log_.fail_at = c.fail_at;
        log_.fail = c.fail;
        project_run r;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(has(r.screen, c.screen)) << c.name << "\n" << r.screen;
        EXPECT_EQ(r.timing_lines(), 1) << c.name;
    }
}

TEST(Driver, TpxEventListingEndsWithStatusZero) {
    reset_log();
    korve_test::TempDir dir("korve_tpx");
    for (const char* f : {"small.msk", "small.ele"})
        std::filesystem::copy_file(kSmall + f, dir.file(f));
    std::filesystem::create_directory(dir.file("exchange"));
    korve_test::write_file(dir.file("rain.gag"), "EVENT first\nNRGAG 1\nNRPDS 2\nCOORD 50 50\n"
                                                 "GAGES 2001 7 4 13 30 0\nGAGES 2001 7 4 14 0 5\n"
                                                 "EVENT second\nNRGAG 1\nNRPDS 2\nCOORD 50 50\n"
                                                 "GAGES 2001 8 1 6 0 0\nGAGES 2001 8 1 7 0 2\n");
    std::string prj = korve_test::read_file(kSmall + "small.prj");
    for (const char* card : {"PRECIP_UNIF\n", "RAIN_INTENSITY    25.4\n", "RAIN_DURATION     30\n"})
        prj.erase(prj.find(card), std::string(card).size());
    korve_test::write_file(dir.file("small.prj"),
                           prj + "PRECIP_FILE rain.gag\nTPX\nBRUK bruk.txt\nTPX_EVENT_NUM 0\n");
    clear_errors();
    ResetNamingSettings();
    std::string folder = dir.path() + "/";
    SetProjectFolder(folder);
    std::string prj_path = dir.file("small.prj");
    char name[] = "korve";
    char* argv[] = {name, prj_path.data()};
    testing::internal::CaptureStdout();
    const int status = korve_main(2, argv);
    const std::string screen = testing::internal::GetCapturedStdout();
    ResetNamingSettings();
    EXPECT_TRUE(has(screen, "No simulations performed.  KORVE terminated.\n")) << screen;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(korve_test::read_file(dir.file("exchange/TPX_PRECIP.SUM")),
              "2\n2001  7  4 13 30\n2001  8  1  6  0\n");
}

TEST(Driver, NutrientRecordIsReleasedOnEveryPath) {
    // Read to the end, the run then refused at the list of cards not available in this build;
    // reading stopped by a later card's error; the option records read on their own, taken
    // over by no run state. The sanitizer build checks that each record is released once.
    const std::string refused = "AQ_ENV " + std::string(3000, 'x') + "\n";
    for (const std::string& extra : {std::string("NUTRIENTS\n"), "NUTRIENTS\n" + refused}) {
        reset_log();
        project_run r(extra);
        EXPECT_EQ(r.status, 1) << r.screen;
        EXPECT_FALSE(has(r.screen, "Running...."));
    }
    korve_test::TempDir dir("korve_ntr");
    const std::string prj = dir.file("n.prj");
    korve_test::write_file(prj, "KORVEPROJECT\nNUTRIENTS\n" + refused);
    run_record var;
    dq_records rec = project_records(&var);
    clear_errors();
    testing::internal::CaptureStdout();
    dqReadDUNVELProject(prj, rec, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(var.quality_opts->nutr, nullptr);
    EXPECT_EQ(errptr.stop, 1);
    clear_errors();
}
