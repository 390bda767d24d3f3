// Monte Carlo sampling and the calibration callback with stand-in models: the input file's
// ranges, reproducible uniform samples, the log, the best sample and "best.out", the mode's
// refusals before any run, and what the callback hands a run and takes from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration/batch.h"
#include "calibration/calib_modes.h"
#include "calibration/montecarlo.h"
#include "calibration/observed.h"
#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "framework/alloc.h"
#include "framework/gfile.h"
#include "run/run_context.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;

template <class F> std::string screen_of(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The samples a stand-in callback saw, and the costs it hands back in turn.
std::vector<std::vector<double>> seen;
std::vector<double> costs;

double stand_in(const char*, const char*, const double* values, observed_data*, int n, const char*,
                int*) {
    seen.emplace_back(values, values + n + 1);
    return costs.empty() ? 0.0 : costs[(seen.size() - 1) % costs.size()];
}

// Stand-in model runs for the callback: counted; the last one also fills the record as
// a run with `locations` locations and `events` events would, peak = volume = slot number.
int model_runs = 0;
int fill_locations = 0;
int fill_events = 0;
std::string line_in_run; // "[A] [B]" as the run's line readers would return it
std::string written_in_run;

std::vector<int> model_statuses; // the driver codes the runs return in turn (none: 0)

int counting_model(const char*, run_results* results, const char*) {
    ++model_runs;
    line_in_run = "[A] [B]";
    rpReplaceValues(line_in_run);
    std::string resolved;
    std::string name = "x.out";
    getGopenName(name, "w", resolved, true);
    written_in_run = std::filesystem::path(resolved).filename().string();
    if (results != nullptr && fill_events > 0) {
        results->num_locations = fill_locations;
        results->num_events = fill_events;
        const int slots = fill_locations * fill_events + 1;
        d_alloc(results->peaks.slot(), slots, "peaks");
        d_alloc(results->volumes.slot(), slots, "volumes");
        for (int i = 1; i < slots; ++i)
            results->peaks[i] = results->volumes[i] = i;
    }
    return model_statuses.empty() ? 0 : model_statuses[(model_runs - 1) % model_statuses.size()];
}

class MonteCarlo : public testing::Test {
  protected:
    void SetUp() override {
        ResetNamingSettings();
        rpResetReplaceState();
        seen.clear();
        costs.clear();
        model_runs = 0;
        model_statuses.clear();
        fill_locations = fill_events = 0;
        write_file("obs.txt", "1\n2.0 1 10 0\n");
        write_file("list.in", "1\n[A] \"%.3lf\"\n");
        calib_set_model_run(counting_model);
    }
    void TearDown() override {
        ResetNamingSettings();
        rpResetReplaceState();
        calib_set_model_run(nullptr);
    }
    static std::string input(const std::string& ranges, const std::string& obs = "obs.txt",
                             const std::string& list = "list.in") {
        return "project.prj\n" + list + "\n" + obs + "\n" + ranges;
    }
    korve_test::WorkInTempDir work{"korve_mc"};
};

} // namespace

// Ranges: two numbers, one number or "#" as the second word (fixed), an upper end below the
// lower; lines missing at the end refuse the file. A fixed parameter still takes its draw, and
// two drivers of the same input draw the same samples.
TEST_F(MonteCarlo, RangesAndReproducibleSamples) {
    write_file("a.in", input("5\n0 1\n2 # fixed\n0 1\n4 0\n7\n"));
    write_file("b.in", input("5\n0 1\n2 3\n0 1\n4 0\n7\n"));
    auto samples = [](const char* file, int count) {
        montecarlo mc(count, file, calib_context_of(mpidata));
        EXPECT_EQ(mc.input_ok, 1);
        EXPECT_EQ(mc.obs_ok, 1);
        std::vector<std::vector<double>> out;
        for (int i = 0; i < count; ++i) {
            mc.gen_new_data_set();
            out.emplace_back(mc.values, mc.values + mc.num_params + 1);
        }
        return out;
    };
    const auto a = samples("a.in", 20);
    const auto again = samples("a.in", 20);
    const auto b = samples("b.in", 20);
    EXPECT_EQ(a, again);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i][2], 2.0);
        EXPECT_EQ(a[i][1], b[i][1]);
        EXPECT_EQ(a[i][3], b[i][3]); // the fixed parameter's draw was taken
        EXPECT_NE(a[i][1], a[i][3]);
        EXPECT_LE(a[i][4], 4.0); // 4 down to 0
        EXPECT_GE(a[i][4], 0.0);
        EXPECT_EQ(a[i][5], 7.0);
    }
    write_file("short.in", input("3\n1 2\n"));
    montecarlo mc(1, "short.in", calib_context_of(mpidata));
    EXPECT_EQ(mc.input_ok, 0);
    EXPECT_EQ(mc.input_fault, "Error: the Monte Carlo input file short.in ends before line 6, "
                              "which must give the range of parameter 2 of 3 (its lower end, "
                              "then its upper end).\n");
}

// 10,000 draws on [0, 1]: mean 0.5 within 0.01, none reaches 1.
TEST_F(MonteCarlo, UniformDrawsOnTheUnitRange) {
    write_file("u.in", input("1\n0 1\n"));
    montecarlo mc(1, "u.in", calib_context_of(mpidata));
    double sum = 0.0, most = 0.0;
    for (int i = 0; i < 10000; ++i) {
        mc.gen_new_data_set();
        sum += mc.values[1];
        most = std::max(most, mc.values[1]);
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.01);
    EXPECT_LT(most, 1.0);
}

// Four runs with costs 5, -1, 3, -1: the log's lines, the best by magnitude (the earlier of
// equal magnitudes), its screen lines and "best.out"; a second command appends to the log.
TEST_F(MonteCarlo, LogBestSampleAndItsFiles) {
    write_file("mc.in", input("2\n0 1\n10 20\n"));
    costs = {5.0, -1.0, 3.0, -1.0};
    std::string screen;
    {
        montecarlo mc(4, "mc.in", calib_context_of(mpidata));
        mc.setmodel(stand_in);
        EXPECT_EQ(mc.go(), 1);
        screen = screen_of([&] { mc.find_best(); });
    }
    ASSERT_EQ(seen.size(), 4u);
    std::string log = "Cost  \t\n";
    for (std::size_t i = 0; i < 4; ++i) {
        char line[200];
        std::snprintf(line, sizeof line, "%lf\t%le\t%le\t\n", costs[i], seen[i][1], seen[i][2]);
        log += line;
    }
    EXPECT_EQ(read_file("log_file_p0.log"), log);
    char best[300];
    std::snprintf(best, sizeof best, "%lf:  %le %le \n", -1.0, seen[1][1], seen[1][2]);
    EXPECT_EQ(read_file("best.out"), best);
    std::snprintf(best, sizeof best,
                  "\n\nBest objective function value: %lf\nParameters:\n %lf %lf \n", -1.0,
                  seen[1][1], seen[1][2]);
    EXPECT_EQ(screen, best);

    {
        montecarlo mc(1, "mc.in", calib_context_of(mpidata));
        mc.setmodel(stand_in);
        mc.go();
    }
    char more[200];
    std::snprintf(more, sizeof more, "%lf\t%le\t%le\t\n", costs[0], seen[4][1], seen[4][2]);
    EXPECT_EQ(read_file("log_file_p0.log"), log + more);
}

// The mode's refusals (no run), a run count of 0 (no run, no best) and a log that cannot be
// opened (one warning, every run made).
TEST_F(MonteCarlo, ModeRefusalsAndEmptyRuns) {
    struct row {
        const char* name;
        std::string file;
        std::string list;
        int count;
        int result;
        std::string screen;
        int runs;
    };
    write_file("two.in", "2\n[A] \"%.3lf\"\n[B] \"%d\"\n");
    write_file("text.in", "1\n[T] \"%s\"\n");
    write_file("words.txt", "1\npeak 1 vol 0\n");
    write_file("huge.txt", "2147483647\n1 1 1 1\n");
    write_file("nan.txt", "1\nnan 1 1 1\n");
    const std::vector<row> rows = {
        {"input missing", "", "", 3, 0,
         "Error: cannot open mc.in\nError: unable to read the input monte carlo file.\n", 0},
        {"observed data unreadable", input("1\n0 1\n", "none.txt"), "", 3, 0,
         "Error: unable to open the observation file for reading or problem while reading "
         "it.\nAttempted to read file: none.txt\n",
         0},
        {"more keys than values", input("1\n0 1\n", "obs.txt", "two.in"), "", 3, 0,
         "Error: the parameter list file two.in holds 2 keys, but the calibration gives 1 "
         "values; no calibration run is made.\n",
         0},
        {"a text key", input("1\n0 1\n", "obs.txt", "text.in"), "", 3, 0,
         "Error: the key [T] of the parameter list file text.in takes a text, which a "
         "calibration cannot give; no calibration run is made.\n",
         0},
        {"list missing", input("1\n0 1\n", "obs.txt", "gone.in"), "", 3, 0,
         "Error: the parameter list file gone.in cannot be read; no calibration run is made.\n", 0},
        {"no runs", input("1\n0 1\n"), "", 0, 1, "", 0},
        {"a word for a bound", input("2\n0 1\n0 high\n"), "", 3, 0,
         "Error: file mc.in, line 6: the upper end of the range \"high\" is not a number\n"
         "Error: unable to read the input monte carlo file.\n",
         0},
        {"a bound written 1O", input("1\n1O 2\n"), "", 3, 0,
         "the lower end of the range \"1O\" is not a number", 0},
        {"a bound nan", input("1\n0 nan\n"), "", 3, 0, "\"nan\" is not a finite number", 0},
        {"a negative parameter count", input("-1\n0 1\n"), "", 3, 0,
         "Error: file mc.in, line 4: the parameter count -1 is outside 0..1000000\n"
         "Error: unable to read the input monte carlo file.\n"
         "Error: the Monte Carlo input file mc.in was refused at line 4.\n",
         0},
        // A file cut short before its count, or giving no parameter, is named too.
        {"a file of two lines", "project.prj\nlist.in\n", "", 3, 0,
         "Error: unable to read the input monte carlo file.\n"
         "Error: the Monte Carlo input file mc.in ends before line 3, which must give the "
         "observed event data file name.\n",
         0},
        {"a file without its count", input(""), "", 3, 0,
         "Error: the Monte Carlo input file mc.in ends before line 4, which must give the number "
         "of parameters.\n",
         0},
        {"a file cut after its count", input("1\n"), "", 3, 0,
         "Error: unable to read the input monte carlo file.\n"
         "Error: the Monte Carlo input file mc.in ends before line 5, which must give the range "
         "of parameter 1 of 1 (its lower end, then its upper end).\n",
         0},
        {"no parameters", input("0\n"), "", 3, 0,
         "Error: line 4 of the Monte Carlo input file mc.in gives 0 parameters; at least 1 is "
         "needed.\n",
         0},
        {"a parameter count beyond a table", input("2147483647\n0 1\n"), "", 3, 0,
         "the parameter count 2147483647 is outside 0..1000000", 0},
        {"observed lines of words", input("1\n0 1\n", "words.txt"), "", 3, 0,
         "Error: file words.txt, line 2: the observed peak \"peak\" is not a number\n", 0},
        {"an observed count beyond the file", input("1\n0 1\n", "huge.txt"), "", 3, 0,
         "Attempted to read file: huge.txt", 0},
        {"an observed peak nan", input("1\n0 1\n", "nan.txt"), "", 3, 0,
         "the observed peak \"nan\" is not a finite number", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        model_runs = 0;
        std::filesystem::remove("mc.in");
        if (!r.file.empty()) write_file("mc.in", r.file);
        char name[] = "mc.in";
        int result = -1;
        const std::string screen =
            screen_of([&] { result = mpidata.main_montecarlo(r.count, name); });
        EXPECT_EQ(result, r.result);
        EXPECT_NE(screen.find(r.screen), std::string::npos) << screen;
        EXPECT_EQ(model_runs, r.runs);
        EXPECT_EQ(screen.find("Best objective"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("0000_best.out"));
    }

    std::filesystem::create_directory("0000_log_file_p0.log");
    write_file("mc.in", input("1\n0 1\n"));
    char name[] = "mc.in";
    model_runs = 0;
    int result = -1;
    const std::string screen = screen_of([&] { result = mpidata.main_montecarlo(3, name); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(model_runs, 3);
    const std::string warning = "Warning: unable to open the Monte Carlo log file";
    EXPECT_NE(screen.find(warning), std::string::npos);
    EXPECT_EQ(screen.find(warning), screen.rfind(warning));
    EXPECT_TRUE(std::filesystem::exists("0000_best.out"));
}

// Runs stopped by an error give no cost: left out of the log and the best, counted on the
// screen; when every run stopped, the mode fails and writes no best file.
TEST_F(MonteCarlo, FailedRunsAreNoCandidates) {
    write_file("mc.in", input("1\n0 1\n"));
    char name[] = "mc.in";
    model_statuses = {4000};
    int result = -1;
    std::string screen = screen_of([&] { result = mpidata.main_montecarlo(3, name); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(model_runs, 3);
    EXPECT_NE(screen.find("Error: all 3 Monte Carlo runs stopped on an error; no best parameter "
                          "set is written.\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Best objective"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("0000_best.out"));
    EXPECT_FALSE(std::filesystem::exists("0000_log_file_p0.log"));

    model_runs = 0;
    model_statuses = {0, 4000, 4000};
    screen = screen_of([&] { result = mpidata.main_montecarlo(3, name); });
    EXPECT_EQ(result, 1);
    EXPECT_NE(screen.find("Warning: 2 of the 3 Monte Carlo runs stopped on an error; the best is "
                          "taken from the others.\n"),
              std::string::npos)
        << screen;
    EXPECT_TRUE(std::filesystem::exists("0000_best.out"));
    // One log line besides the header: the run that gave a cost.
    const std::string log = read_file("0000_log_file_p0.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// The callback: batch naming 0 and the trial values during the run (keys beyond n get none);
// a run without results costs the sentinel; an observed file longer than the run's results
// ends the mode after that run without reading past the record.
TEST_F(MonteCarlo, CallbackHandsValuesAndGuardsTheRecord) {
    write_file("ab.in", "2\n[A] \"%.3lf\"\n[B] \"%.1lf\"\n");
    observed_data obs;
    write_file("obs3.txt", "3\n1 1 1 1\n2 1 2 1\n3 1 3 1\n");
    ASSERT_EQ(obs.read_observed_weighted_peakvol("obs3.txt"), 1);
    const double values[] = {0.0, 0.25, 7.0};
    int stop = 0;
    double cost = 0.0;
    std::string screen = screen_of(
        [&] { cost = main_calib("ab.in", "project.prj", values, &obs, 2, "temp", &stop); });
    EXPECT_EQ(line_in_run, "0.250 7.0");
    EXPECT_EQ(written_in_run, "0000_x.out");
    EXPECT_EQ(cost, 999999.99);
    EXPECT_EQ(stop, 0);

    screen = screen_of([&] { main_calib("ab.in", "project.prj", values, &obs, 1, "temp", &stop); });
    EXPECT_NE(line_in_run.find("0.250 [B]"), std::string::npos);

    fill_locations = 1;
    fill_events = 2;
    screen = screen_of(
        [&] { cost = main_calib("ab.in", "project.prj", values, &obs, 2, "temp", &stop); });
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(screen, "Error: the observed data file holds 3 lines, but a run gives only 2 results "
                      "(locations x events); the calibration stops.\n");
    EXPECT_FALSE(std::filesystem::exists("0000_0_obs.log"));

    fill_events = 3;
    stop = 0;
    cost = main_calib("ab.in", "project.prj", values, &obs, 2, "temp", &stop);
    EXPECT_EQ(stop, 0);
    EXPECT_DOUBLE_EQ(cost, 0.0); // simulated slot i equals observed line i
    EXPECT_TRUE(std::filesystem::exists("0000_0_obs.log"));
}

// The sensitivity variant reads with the Monte Carlo reader, always warns about its ranges and
// takes one midpoint per parameter: n + 1 runs; its data sets leave the values alone.
TEST_F(MonteCarlo, SensitivityVariantMidpoints) {
    write_file("s.in", input("2\n0 1\n10 20\n"));
    std::string screen;
    screen = screen_of([&] {
        sensitivity s("s.in", calib_context_of(mpidata));
        EXPECT_EQ(s.num_ranges, 1);
        EXPECT_EQ(s.num_runs, 3);
        EXPECT_EQ(s.runs_here, 3);
        EXPECT_EQ(s.midpoints[1][0], 0.5);
        EXPECT_EQ(s.midpoints[2][0], 15.0);
        s.values[1] = 0.25;
        s.gen_new_data_set();
        EXPECT_EQ(s.values[1], 0.25);
        EXPECT_EQ(s.runs_done, 1);
    });
    EXPECT_EQ(screen, "Warning: Number of ranges <= 0; will change to 1\n");

    // Its own reader, called by itself, names its line too.
    write_file("s2.in", input("2 1\n0 1 0.5\n"));
    screen_of([&] {
        sensitivity cut("s2.in", calib_context_of(mpidata));
        cut.read_input("s2.in");
        EXPECT_EQ(cut.input_ok, 0);
        EXPECT_NE(
            cut.input_fault.find("ends before line 6, which must give the range of parameter 2 "
                                 "of 2 (its lower end, its upper end and its base value)"),
            std::string::npos)
            << cut.input_fault;
    });
}
