// Batch runs: one project run again and again in this process, each run with its own line of
// the value file and its own "%04d_" output names; the program's exit status after a batch;
// runs that leave nothing behind for the next one.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration/batch.h"
#include "calibration/replace.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "run/driver.h"
#include "run/run_context.h"
#include "test_util.h"
#include "../run/driver_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";
const std::string kValley = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";

// A project folder with copies of `files` of `source`; the project file gets `extra` cards
// appended (a card of the same first word earlier in the file is dropped).
struct batch_folder {
    korve_test::TempDir dir{"korve_batch"};
    std::string project;
    batch_folder(const std::string& source, const std::vector<std::string>& files,
                 const std::string& prj, const std::string& extra,
                 const std::vector<std::pair<std::string, std::string>>& written = {})
        : project(prj) {
        for (const std::string& f : files)
            fs::copy_file(source + f, dir.file(f));
        std::string text = korve_test::read_file(source + prj);
        for (size_t at = 0; at < extra.size();) {
            const size_t end = extra.find('\n', at);
            const std::string card = extra.substr(at, extra.find(' ', at) - at);
            const size_t old = text.find("\n" + card + " ");
            if (old != std::string::npos) text.erase(old + 1, text.find('\n', old + 1) - old);
            at = end + 1;
        }
        korve_test::write_file(dir.file(prj), text + extra);
        for (const auto& [name, body] : written)
            korve_test::write_file(dir.file(name), body);
    }
    // Runs main_batch in this process; returns its screen output.
    std::string run(int n, int* result = nullptr) {
        rpResetReplaceState();
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        std::string file = dir.file(project);
        char flag[] = "-b";
        calib_set_model_run(main_korve);
        testing::internal::CaptureStdout();
        const int r = mpidata.main_batch(n, file.data(), flag);
        const std::string screen = testing::internal::GetCapturedStdout();
        if (result != nullptr) *result = r;
        ResetNamingSettings();
        rpResetReplaceState();
        return screen;
    }
    // The program itself, started in the folder; returns its exit status.
    int program(const std::string& args) {
        int status = -1;
        driver_test::program_output("cd " + dir.path() + " && " + KORVE_BINARY + " " + args +
                                        " > screen.txt 2>&1",
                                    &status);
        return status;
    }
    std::string read(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
    bool exists(const std::string& name) const { return fs::exists(dir.file(name)); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

const std::vector<std::string> kSmallFiles = {"small.prj", "small.msk", "small.ele"};
const std::string kReplaceCards = "REPLACE_PARAMS params.in\nREPLACE_VALS values.in\n"
                                  "MANNING_N [MANN]\n";
const std::pair<std::string, std::string> kParams = {"params.in", "1\n[MANN] \"%6.3lf\"\n"};

// The value of [MANN] the summary of one run reports.
std::string mann_of(const batch_folder& f, const std::string& prefix) {
    const std::string sum = f.read(prefix + "small.sum");
    const size_t at = sum.find("Using replacement values:\n  [MANN]         = ");
    return at == std::string::npos ? "none" : sum.substr(at + 45, 6);
}

int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

// Three runs use value lines 1, 2 and 3 and prefix their outputs 0000_, 0001_ and 0002_; a
// REPLACE_LINE card before REPLACE_VALS makes every run use its line, one after it does not
// change the run's line.
TEST(BatchRuns, ValueLinesAndPrefixesOfEachRun) {
    const std::string values = "0.030\n0.040\n0.050\n";
    {
        batch_folder f(kSmall, kSmallFiles, "small.prj", kReplaceCards,
                       {kParams, {"values.in", values}});
        int result = -1;
        const std::string screen = f.run(3, &result);
        EXPECT_EQ(screen.rfind("KORVE is running in batch mode, and is running 3 runs...\n", 0), 0u)
            << screen.substr(0, 500);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(mann_of(f, "0000_"), " 0.030");
        EXPECT_EQ(mann_of(f, "0001_"), " 0.040");
        EXPECT_EQ(mann_of(f, "0002_"), " 0.050");
        for (const char* p : {"0000_", "0001_", "0002_"})
            EXPECT_TRUE(f.exists(std::string(p) + "small.otl")) << p;
        EXPECT_FALSE(f.exists("0003_small.otl"));
        EXPECT_FALSE(f.exists("small.otl"));
        EXPECT_NE(f.read("0000_small.otl"), f.read("0002_small.otl"));
    }
    struct row {
        const char* cards;
        const char* want[3];
    };
    for (const row& r : {row{"REPLACE_LINE 2\nREPLACE_PARAMS params.in\nREPLACE_VALS values.in\n"
                             "MANNING_N [MANN]\n",
                             {" 0.040", " 0.040", " 0.040"}},
                         row{"REPLACE_PARAMS params.in\nREPLACE_VALS values.in\nREPLACE_LINE 1\n"
                             "MANNING_N [MANN]\n",
                             {" 0.030", " 0.040", " 0.050"}}}) {
        SCOPED_TRACE(r.cards);
        batch_folder f(kSmall, kSmallFiles, "small.prj", r.cards, {kParams, {"values.in", values}});
        f.run(3);
        EXPECT_EQ(mann_of(f, "0000_"), r.want[0]);
        EXPECT_EQ(mann_of(f, "0001_"), r.want[1]);
        EXPECT_EQ(mann_of(f, "0002_"), r.want[2]);
    }
}

// The program: "-b" alone makes one run, "-b0" none; every run is made, and the exit status
// is 1 when one of them was stopped by an error.
TEST(BatchRuns, ProgramCountsAndExitStatus) {
    batch_folder one(kSmall, kSmallFiles, "small.prj", "");
    EXPECT_EQ(one.program("-b small.prj"), 0);
    EXPECT_TRUE(one.exists("0000_small.otl"));
    EXPECT_FALSE(one.exists("0001_small.otl"));
    EXPECT_NE(one.read("screen.txt").find("batch mode, and is running 1 runs"), std::string::npos);

    batch_folder none(kSmall, kSmallFiles, "small.prj", "");
    EXPECT_EQ(none.program("-b0 small.prj"), 0);
    for (const std::string& name : none.names())
        EXPECT_EQ(name.find("_small"), std::string::npos) << name;

    batch_folder bad(
        kSmall, kSmallFiles, "small.prj",
        "REPLACE_PARAMS params.in\nREPLACE_VALS values.in\nELEVATION [ELE]\n",
        {{"params.in", "1\n[ELE] \"%s\"\n"}, {"values.in", "small.ele\nmissing.ele\nsmall.ele\n"}});
    EXPECT_EQ(bad.program("-b3 small.prj"), 1) << bad.read("screen.txt");
    EXPECT_TRUE(bad.exists("0000_small.otl"));
    EXPECT_TRUE(bad.exists("0002_small.otl"));
    EXPECT_FALSE(bad.exists("0001_small.otl"));
}

// A run whose value file has no line of its own stops at start-up, naming the file and the line
// it lacks, and no run follows it; the runs before it keep their lines and the batch exits with
// 1. A single run still takes the last line of a short file, also right after such a batch.
TEST(BatchRuns, RunWithoutItsValueLineStopsTheBatch) {
    struct row {
        std::string cards, values;
        int n, made; // runs asked for, runs made with their own line
        int missing; // the line (from 1) named, 0 when none lacks
    };
    const std::string pinned = "REPLACE_LINE 5\n" + kReplaceCards;
    const std::vector<row> rows = {
        {kReplaceCards, "0.030\n0.040\n", 3, 2, 3},
        {kReplaceCards, "0.030\n0.040\n", 5, 2, 3},
        {kReplaceCards, "0.030\n0.040", 2, 2, 0},
        {pinned, "0.030\n0.040\n0.050\n", 2, 0, 5},
    };
    const char* const prefix[] = {"0000_", "0001_", "0002_", "0003_", "0004_"};
    const char* const mann[] = {" 0.030", " 0.040"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.cards + std::to_string(r.n));
        batch_folder f(kSmall, kSmallFiles, "small.prj", r.cards,
                       {kParams, {"values.in", r.values}});
        int result = -1;
        const std::string screen = f.run(r.n, &result);
        EXPECT_EQ(result, r.missing ? 1 : 0);
        for (int i = 0; i < r.n; ++i) {
            EXPECT_EQ(f.exists(std::string(prefix[i]) + "small.otl"), i < r.made) << i;
            if (i < r.made) {
                EXPECT_EQ(mann_of(f, prefix[i]), mann[i]);
            }
        }
        const std::string message =
            "Error: line " + std::to_string(r.missing) +
            " of the value file values.in does not exist: this batch run has no values of its "
            "own, so neither it nor the runs after it are made\n";
        const size_t at = screen.find(message);
        EXPECT_EQ(at != std::string::npos, r.missing != 0) << screen.substr(0, 4000);
        if (at != std::string::npos) {
            // Reported by the one run that lacked its line.
            const size_t last = screen.rfind(message);
            EXPECT_LE(last, at + message.size()) << screen;
        }
    }
    // Through the program: the exit status, and a single run of the pinned project, which
    // takes the last line of the three.
    batch_folder f(kSmall, kSmallFiles, "small.prj", pinned,
                   {kParams, {"values.in", "0.030\n0.040\n0.050\n"}});
    EXPECT_EQ(f.program("-b2 small.prj"), 1);
    EXPECT_NE(f.read("screen.txt").find("Error: line 5 of the value file "), std::string::npos);
    EXPECT_FALSE(f.exists("0000_small.otl"));
    EXPECT_EQ(f.program("small.prj"), 0);
    EXPECT_EQ(mann_of(f, ""), " 0.050");
    // In the process of a short batch, a single run afterwards is a single run again.
    fs::remove(f.dir.file("small.sum"));
    rpResetReplaceState();
    errptr = err_struct();
    ResetNamingSettings();
    calib_set_model_run(main_korve);
    char flag[] = "-b";
    std::string project = f.dir.file("small.prj");
    std::string folder = f.dir.path() + "/";
    testing::internal::CaptureStdout();
    SetProjectFolder(folder);
    mpidata.main_batch(1, project.data(), flag);
    ResetNamingSettings();
    SetProjectFolder(folder);
    main_korve(project.c_str(), nullptr, "temp");
    const std::string screen = testing::internal::GetCapturedStdout();
    ResetNamingSettings();
    rpResetReplaceState();
    EXPECT_EQ(screen.find("Error: line 5"), screen.rfind("Error: line 5")) << screen;
    EXPECT_EQ(mann_of(f, ""), " 0.050");
}

// A replacement file that cannot be read, or a key that nothing replaced, stops every run of
// the batch at start-up, naming what failed: no run goes on with its keys read as 0.
TEST(BatchRuns, UnreadableReplacementStopsEveryRunAtStartUp) {
    struct row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> screen;
    };
    const std::string unread = " file values.in cannot be read; the run stops rather than read "
                               "its keys as 0.\n";
    const std::vector<row> rows = {
        {"no parameter list",
         {{"values.in", "0.03\n"}},
         {"Error: unable to open the replace parameter file.\n",
          ": the REPLACE_PARAMS file params.in cannot be read; the run stops"}},
        {"a list without its count",
         {{"params.in", "\n"}, {"values.in", "0.03\n"}},
         {"Error: unable to read the number of parameters in the parameter list file\n",
          ": the REPLACE_PARAMS file params.in cannot be read"}},
        {"a list shorter than its count",
         {{"params.in", "2\n[MANN] \"%6.3lf\"\n"}, {"values.in", "0.03\n"}},
         {"Error: unexpected end of parameter list file after 1 parameters. Expecting 2\n",
          ": the REPLACE_PARAMS file params.in cannot be read"}},
        {"no value file",
         {kParams},
         {"Error: unable to open the value file values.in\nError: file ", ": the REPLACE_VALS" +
          unread}},
        {"a key the list does not hold",
         {{"params.in", "1\n[N] \"%6.3lf\"\n"}, {"values.in", "0.03\n0.04\n"}},
         {"Error: unable to match replace pair: MANNING_N [MANN]\n",
          ": the MANNING_N value \"[MANN]\" is a replacement key that no value replaced\n"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        batch_folder f(kSmall, kSmallFiles, "small.prj", kReplaceCards, r.files);
        int result = 0;
        const std::string screen = f.run(2, &result);
        EXPECT_EQ(result, 1);
        for (const std::string& text : r.screen) {
            const size_t first = screen.find(text);
            EXPECT_NE(first, std::string::npos) << text << "\n" << screen.substr(0, 3000);
            // Both runs stop with it.
            EXPECT_NE(screen.find(text, first + 1), std::string::npos) << text;
        }
        EXPECT_EQ(screen.find("reading watershed mask"), std::string::npos);
        EXPECT_FALSE(f.exists("0000_small.otl"));
        EXPECT_FALSE(f.exists("0001_small.otl"));
    }
}

// Two runs of the same values in one process write the same files, byte for byte apart from
// the lines that report run times, whatever the thread count: nothing of a run's state reaches
// the next.
TEST(BatchRuns, TwoIdenticalRunsWriteIdenticalFiles) {
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        batch_folder f(kValley,
                       {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"},
                       "valley.prj",
                       std::string("NUM_THREADS ") + threads +
                           "\nREPLACE_PARAMS params.in\nREPLACE_VALS values.in\n"
                           "MANNING_N [MANN]\nANALYZERS an.def\n",
                       {{"params.in", "1\n[MANN] \"%6.3lf\"\n"},
                        {"values.in", "0.050\n0.050\n"},
                        {"an.def", "2DS flow tse > 0.01 tdf 600 flow.txt\n"}});
        int result = -1;
        const std::string screen = f.run(2, &result);
        ASSERT_EQ(result, 0) << screen.substr(0, 2000);
        int compared = 0;
        for (const std::string& name : f.names()) {
            if (name.rfind("0000_", 0) != 0) continue;
            ++compared;
            auto without_times = [](std::string text) {
                std::string kept, line;
                std::istringstream in(text);
                while (std::getline(in, line))
                    if (line.find("time (s)") == std::string::npos &&
                        line.find("seconds") == std::string::npos)
                        kept += line + "\n";
                return kept;
            };
            EXPECT_EQ(without_times(f.read(name)), without_times(f.read("0001_" + name.substr(5))))
                << name;
        }
        EXPECT_GE(compared, 4);
        EXPECT_NE(f.read("0000_flow.txt").find("Link "), std::string::npos);
    }
}

// Fifty runs with an analyzer that writes a file leave no descriptor open.
TEST(BatchRuns, AnalyzerFilesCloseWithTheirRun) {
    batch_folder f(kSmall, kSmallFiles, "small.prj", "TOT_TIME 5\nANALYZERS an.def\n",
                   {{"an.def", "2DS depth S > 0 f depth.txt\n"}});
    const int before = open_descriptors();
    int result = -1;
    f.run(50, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_TRUE(f.exists("0049_depth.txt"));
}
