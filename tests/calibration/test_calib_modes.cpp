// The SCE (`-c`) and Monte Carlo (`-m`) modes of the program on a small project: a twin
// experiment (observations made by a run with a known Manning n, found again by SCE and
// bracketed by Monte Carlo), with the storm in a rain file and as the project's uniform rain,
// the same log from the same seed with 1 and 4 threads, the refusals with their exit status,
// and the project's replacement cards skipped in a trial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/batch.h"
#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "run/driver.h"
#include "test_util.h"
#include "../run/driver_fixture.h"

namespace {

namespace fs = std::filesystem;
using korve_test::read_file;
using korve_test::write_file;

const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";
constexpr double kTrueManning = 0.035;

const char* kGageRain = "PRECIP_FILE small.gag\n";
// One half-hour storm of 24 mm/h, as the project's uniform rain and as a one-gage file.
const char* kUniformRain = "PRECIP_UNIF\nRAIN_INTENSITY 24\nRAIN_DURATION 30\n";
const char* kSteadyGageRain = "PRECIP_FILE steady.gag\n";

// The small watershed under a half-hour storm (one event), Manning n replaced.
std::string project(const std::string& extra, const std::string& rain) {
    return "KORVEPROJECT\n"
           "WATERSHED_MASK small.msk\nELEVATION small.ele\nROWS 5\nCOLS 4\nGRIDSIZE 30\n"
           "TOT_TIME 30\nTIMESTEP 10\nHYD_FREQ 5\nOUTROW 5\nOUTCOL 3\nOUTSLOPE 0.01\n"
           "START_DATE 2001 7 4\nSTART_TIME 13 30\n" +
           rain + "QUIET\nSUMMARY small.sum\nOUTLET_HYDRO small.otl\n" + extra +
           "MANNING_N [MANN]\n";
}
const char* kGage = "EVENT \"Test storm\"\nNRGAG 1\nNRPDS 3\nCOORD 45 75\n"
                    "GAGES 2001 7 4 13 30 0.0\nGAGES 2001 7 4 13 45 8.0\nGAGES 2001 7 4 14 0 4.0\n";
const char* kSteadyGage = "EVENT \"Steady storm\"\nNRGAG 1\nNRPDS 2\nCOORD 45 75\n"
                          "GAGES 2001 7 4 13 30 0.0\nGAGES 2001 7 4 14 0 12.0\n";
const char* kList = "1\n[MANN] \"%8.5lf\"\n";

// A folder holding the project, its list file and an observed file.
struct calib_folder {
    korve_test::TempDir dir{"korve_calib"};
    explicit calib_folder(const std::string& extra = "", const std::string& rain = kGageRain) {
        for (const char* f : {"small.msk", "small.ele"})
            fs::copy_file(kSmall + f, dir.file(f));
        write("small.prj", project(extra, rain));
        write("small.gag", kGage);
        write("steady.gag", kSteadyGage);
        write("params.in", kList);
    }
    void write(const std::string& name, const std::string& text) const {
        write_file(dir.file(name), text);
    }
    std::string read(const std::string& name) const { return read_file(dir.file(name)); }
    bool exists(const std::string& name) const { return fs::exists(dir.file(name)); }
    // The program in the folder; its screen output in `screen`, its exit status returned.
    int program(const std::string& args, std::string* screen = nullptr) const {
        int status = -1;
        driver_test::program_output("cd " + dir.path() + " && " + KORVE_BINARY + " " + args +
                                        " > screen.txt 2>&1",
                                    &status);
        if (screen != nullptr) *screen = read("screen.txt");
        return status;
    }
};

// The outlet peak and volume of the project run in this process with Manning n.
std::pair<double, double> run_with_manning(const calib_folder& f, double n) {
    rpResetReplaceState();
    ResetNamingSettings();
    errptr = err_struct();
    std::string list = f.dir.file("params.in");
    EXPECT_EQ(rpSetupParameterList(list), 0);
    const double values[] = {0.0, n};
    rpCalibReplace_sce(values, 1);
    run_results results;
    testing::internal::CaptureStdout();
    main_korve(f.dir.file("small.prj").c_str(), &results, "temp");
    testing::internal::GetCapturedStdout();
    rpResetReplaceState();
    ResetNamingSettings();
    EXPECT_EQ(results.num_events, 1);
    EXPECT_EQ(results.num_locations, 1);
    if (results.peaks == nullptr) return {0.0, 0.0};
    return {results.peaks[1], results.volumes[1]};
}

std::string sce_input(const std::string& control, const std::string& obs = "obs.txt",
                      const std::string& list = "params.in") {
    return "small.prj\n" + list + "\n" + obs + "\n" + control;
}

// The Manning n that `-c` wrote into 0000_sce_best.out, and the run count before it.
double sce_best(const calib_folder& f, int* runs) {
    double manning = 0.0;
    EXPECT_EQ(std::sscanf(f.read("0000_sce_best.out").c_str(),
                          "The best results of the SCE calibration %d runs:\n%le", runs, &manning),
              2);
    return manning;
}

} // namespace

// Observations made with n = 0.035 (peak weighted): `-c` ends with a cost below 0.01 and n
// within 1 % of the truth; `-m50` reports its best sample with the cost its log shows; every
// output of the trials carries the prefix 0000_.
TEST(CalibrationModes, TwinExperiment) {
    calib_folder f;
    const auto [peak, volume] = run_with_manning(f, kTrueManning);
    ASSERT_GT(peak, 0.0);
    char obs[200];
    std::snprintf(obs, sizeof obs, "1\n%.10g 1 %.10g 0\n", peak, volume);
    f.write("obs.txt", obs);
    for (const char* made : {"small.otl", "small.sum"})
        fs::remove(f.dir.file(made));

    f.write("sce.in", sce_input("300 3 0.01 2 5 0 1\n0 0 0 0 0 0\n0.05 0.01 0.1\n"));
    std::string screen;
    ASSERT_EQ(f.program("-c sce.in", &screen), 0) << screen.substr(0, 3000);
    int runs = 0;
    const double manning = sce_best(f, &runs);
    EXPECT_NEAR(manning, kTrueManning, 0.01 * kTrueManning);
    const std::string out = f.read("sce_output.out");
    const std::size_t final_at = out.rfind("CRITERION VALUE ***\n");
    ASSERT_NE(final_at, std::string::npos);
    const double cost = std::atof(out.c_str() + final_at + 20);
    EXPECT_LT(cost, 0.01);
    char best_line[200];
    std::snprintf(best_line, sizeof best_line,
                  "The best results of the SCE calibration after %d runs:\n%le\n", runs, manning);
    EXPECT_NE(screen.find(best_line), std::string::npos);
    EXPECT_TRUE(f.exists("0000_small.otl"));
    EXPECT_FALSE(f.exists("small.otl"));
    EXPECT_TRUE(f.exists("0000_sce_log_file.txt"));
    EXPECT_FALSE(f.exists("0000_sce_output.out"));

    f.write("mc.in", "small.prj\nparams.in\nobs.txt\n1\n0.01 0.1\n");
    ASSERT_EQ(f.program("-m50 mc.in", &screen), 0) << screen.substr(0, 3000);
    std::istringstream log(f.read("0000_log_file_p0.log"));
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "Cost  \t");
    int lines = 0;
    double least = 1e300;
    std::string least_text;
    while (std::getline(log, line)) {
        ++lines;
        const double c = std::atof(line.c_str());
        if (std::fabs(c) < std::fabs(least)) {
            least = c;
            least_text = line;
        }
    }
    EXPECT_EQ(lines, 50);
    const std::string cost_text = least_text.substr(0, least_text.find('\t'));
    EXPECT_NE(screen.find("Best objective function value: " + cost_text + "\n"), std::string::npos);
    EXPECT_EQ(f.read("0000_best.out").rfind(cost_text + ":  ", 0), 0u);
}

// A project whose storm is its uniform rain is one event, as with a rain file: `-c`, started
// at twice the truth, finds n within 2 %; `-m20` runs its 20 trials and picks the same draw
// at the same cost as the same storm in a one-gage file.
TEST(CalibrationModes, UniformRainProject) {
    const calib_folder uniform("", kUniformRain);
    const calib_folder gage("", kSteadyGageRain);
    const auto truth = run_with_manning(uniform, kTrueManning);
    ASSERT_GT(truth.first, 0.0);
    EXPECT_EQ(run_with_manning(gage, kTrueManning), truth);
    char obs[200];
    std::snprintf(obs, sizeof obs, "1\n%.10g 1 %.10g 0\n", truth.first, truth.second);
    std::string screen;
    uniform.write("obs.txt", obs);
    uniform.write("sce.in", sce_input("300 3 0.01 2 5 0 1\n0 0 0 0 0 0\n0.07 0.01 0.1\n"));
    ASSERT_EQ(uniform.program("-c sce.in", &screen), 0) << screen.substr(0, 3000);
    int runs = 0;
    EXPECT_NEAR(sce_best(uniform, &runs), kTrueManning, 0.02 * kTrueManning);

    std::vector<std::string> best;
    for (const calib_folder* f : {&uniform, &gage}) {
        f->write("obs.txt", obs);
        f->write("mc.in", "small.prj\nparams.in\nobs.txt\n1\n0.01 0.1\n");
        ASSERT_EQ(f->program("-m20 mc.in", &screen), 0) << screen.substr(0, 3000);
        const std::string log = f->read("0000_log_file_p0.log");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 21); // the header and 20 trials
        const std::size_t at = screen.find("Best objective function value: ");
        ASSERT_NE(at, std::string::npos) << screen.substr(0, 3000);
        best.push_back(screen.substr(at, screen.find('\n', at) - at) + "\n" +
                       f->read("0000_best.out"));
    }
    EXPECT_EQ(best[0], best[1]);
}

// The same seed gives the same log with 1 and with 4 threads.
TEST(CalibrationModes, SameLogWithOneAndFourThreads) {
    std::vector<std::string> logs;
    for (const char* threads : {"1", "4"}) {
        calib_folder f(std::string("NUM_THREADS ") + threads + "\n");
        f.write("obs.txt", "1\n0.05 1 10 0\n");
        f.write("sce.in", sce_input("12 3 0.01 2 7 0 1\n0 0 0 0 0 0\n0.05 0.01 0.1\n"));
        std::string screen;
        EXPECT_EQ(f.program("-c sce.in", &screen), 0) << screen.substr(0, 2000);
        logs.push_back(f.read("0000_sce_log_file.txt"));
    }
    EXPECT_GE(std::count(logs[0].begin(), logs[0].end(), '\n'), 13);
    EXPECT_EQ(logs[0], logs[1]);
}

// Refusals exit 1: before any run where they can be known at the start, after the first run
// when the observed file is longer than a run's results. A run count of 0 makes no run.
TEST(CalibrationModes, RefusalsAndExitStatus) {
    struct row {
        const char* name;
        const char* args;
        std::vector<std::pair<std::string, std::string>> files;
        int status;
        std::vector<std::string> screen;
        bool runs;
    };
    const std::string control = "20 3 0.01 2 5 0 1\n0 0 0 0 0 0\n0.05 0.01 0.1\n";
    const std::pair<std::string, std::string> obs = {"obs.txt", "1\n0.05 1 10 0\n"};
    const std::pair<std::string, std::string> mc = {"mc.in",
                                                    "small.prj\nparams.in\nobs.txt\n1\n0.01 0.1\n"};
    const std::vector<row> rows = {
        {"more keys than values",
         "-c sce.in",
         {obs,
          {"sce.in", sce_input(control, "obs.txt", "two.in")},
          {"two.in", "2\n[MANN] \"%8.5lf\"\n[K] \"%lf\"\n"}},
         1,
         {"Error: the parameter list file two.in holds 2 keys, but the calibration gives 1 "
          "values; no calibration run is made.\n"},
         false},
        {"text key",
         "-m3 mc.in",
         {obs,
          {"mc.in", "small.prj\ntext.in\nobs.txt\n1\n0.01 0.1\n"},
          {"text.in", "1\n[MANN] \"%s\"\n"}},
         1,
         {"Error: the key [MANN] of the parameter list file text.in takes a text"},
         false},
        {"SCE, observed data unreadable",
         "-c sce.in",
         {{"sce.in", sce_input(control, "none.txt")}},
         1,
         {"Error: unable to open the observation file for reading or problem while reading "
          "it.\nAttempted to read file: none.txt\n"},
         false},
        {"Monte Carlo, observed data unreadable",
         "-m3 mc.in",
         {mc, {"obs.txt", "2\n0.05 1 10 0\n"}},
         1,
         {"Error: unable to open the observation file for reading or problem while reading "
          "it.\nAttempted to read file: obs.txt\n"},
         false},
        {"ngs 1320",
         "-c sce.in",
         {obs, {"sce.in", sce_input("20 3 0.01 1320 5 0 1\n0 0 0 0 0 0\n0.05 0.01 0.1\n")}},
         1,
         {" **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION 1320 IS NOT A VALID CHOICE\n",
          "Error: unable to successufully setup SCE-UA. Unable to run.\n",
          "Error: unable to successfully run the SCE method\n"},
         false},
        {"maxn below the population",
         "-c sce.in",
         {obs, {"sce.in", sce_input("5 3 0.01 2 5 0 1\n0 0 0 0 0 0\n0.05 0.01 0.1\n")}},
         1,
         {"Increase the number of function calls to at least 6\n",
          "Error: unable to successfully run the SCE method\n"},
         false},
        {"SCE, observed file longer than the results",
         "-c sce.in",
         {{"obs.txt", "2\n0.05 1 10 0\n0.05 1 10 0\n"}, {"sce.in", sce_input(control)}},
         1,
         {"Error: the observed data file holds 2 lines, but a run gives only 1 results"},
         true},
        {"Monte Carlo, observed file longer than the results",
         "-m3 mc.in",
         {mc, {"obs.txt", "2\n0.05 1 10 0\n0.05 1 10 0\n"}},
         1,
         {"Error: the observed data file holds 2 lines, but a run gives only 1 results"},
         true},
        {"Monte Carlo input cut after its count",
         "-m3 mc.in",
         {obs, {"mc.in", "small.prj\nparams.in\nobs.txt\n1\n"}},
         1,
         {"Error: the Monte Carlo input file mc.in ends before line 5, which must give the range "
          "of parameter 1 of 1 (its lower end, then its upper end).\n"},
         false},
        {"a negative key count in the parameter list",
         "-m3 mc.in",
         {obs,
          {"mc.in", "small.prj\nneg.in\nobs.txt\n1\n0.01 0.1\n"},
          {"neg.in", "-1\n[MANN] \"%8.5lf\"\n"}},
         1,
         {"Error: line 1 of the parameter list file neg.in gives -1 keys; it must give the "
          "number of keys, 0 or more.\n",
          "Error: the parameter list file neg.in cannot be read; no calibration run is made.\n"},
         false},
        {"no Monte Carlo runs", "-m0 mc.in", {mc, obs}, 0, {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        calib_folder f;
        for (const auto& [name, text] : r.files)
            f.write(name, text);
        std::string screen;
        EXPECT_EQ(f.program(r.args, &screen), r.status);
        for (const std::string& text : r.screen)
            EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
        EXPECT_EQ(f.exists("0000_small.sum"), r.runs) << screen.substr(0, 2000);
        EXPECT_EQ(screen.find("Best objective"), std::string::npos);
        EXPECT_FALSE(f.exists("0000_sce_best.out"));
    }
}

// In a trial the project's REPLACE_PARAMS and REPLACE_VALS cards are skipped with a warning
// each: the trial's value reaches the run, not the value file's.
TEST(CalibrationModes, ProjectReplacementCardsSkippedInTrials) {
    calib_folder f("REPLACE_PARAMS params.in\nREPLACE_VALS values.in\n");
    f.write("values.in", "0.09900\n");
    f.write("obs.txt", "1\n0.05 1 10 0\n");
    f.write("mc.in", "small.prj\nparams.in\nobs.txt\n1\n0.042\n");
    std::string screen;
    EXPECT_EQ(f.program("-m1 mc.in", &screen), 0) << screen.substr(0, 2000);
    EXPECT_NE(screen.find("Warning: the card REPLACE_PARAMS is skipped: the calibration sets the "
                          "replacement values of this run.\n"),
              std::string::npos)
        << screen.substr(0, 2000);
    EXPECT_NE(screen.find("Warning: the card REPLACE_VALS is skipped"), std::string::npos);
    EXPECT_NE(f.read("0000_small.sum").find("[MANN]         =  0.04200"), std::string::npos);
    // The single run still reads its cards.
    EXPECT_EQ(f.program("small.prj", &screen), 0);
    EXPECT_NE(f.read("small.sum").find("[MANN]         =  0.09900"), std::string::npos);

    // Skipped, the cards read nothing: files that are not there stop only the single run.
    calib_folder g("REPLACE_PARAMS none.in\nREPLACE_VALS none.vals\n");
    g.write("obs.txt", "1\n0.05 1 10 0\n");
    g.write("mc.in", "small.prj\nparams.in\nobs.txt\n1\n0.042\n");
    EXPECT_EQ(g.program("-m1 mc.in", &screen), 0) << screen.substr(0, 2000);
    EXPECT_NE(screen.find("Warning: the card REPLACE_VALS is skipped"), std::string::npos);
    EXPECT_NE(g.read("0000_small.sum").find("[MANN]         =  0.04200"), std::string::npos);
    EXPECT_EQ(g.program("small.prj", &screen), 1);
    EXPECT_NE(screen.find(": the REPLACE_PARAMS file none.in cannot be read; the run stops rather "
                          "than read its keys as 0.\n"),
              std::string::npos)
        << screen;
    EXPECT_FALSE(g.exists("small.otl"));
}

// maxn equal to the population: its runs and no shuffling loop; the best values are reported
// after npt + 1 on the screen and in "sce_best.out".
TEST(CalibrationModes, SearchEndingWithItsPopulation) {
    calib_folder f;
    f.write("obs.txt", "1\n0.05 1 10 0\n");
    f.write("sce.in", sce_input("6 3 0.01 2 5 0 1\n0 0 0 0 0 0\n0.05 0.01 0.1\n"));
    std::string screen;
    EXPECT_EQ(f.program("-c sce.in", &screen), 0) << screen.substr(0, 2000);
    EXPECT_NE(screen.find("The best results of the SCE calibration after 7 runs:\n"),
              std::string::npos);
    EXPECT_EQ(screen.find("Evolution Loop Number 1"), std::string::npos);
    const std::string log = f.read("0000_sce_log_file.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 7);
    EXPECT_EQ(
        f.read("0000_sce_best.out").rfind("The best results of the SCE calibration 7 runs:\n", 0),
        0u);
}
