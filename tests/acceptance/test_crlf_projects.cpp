// Projects whose every input file was written with CR LF line ends run through the real program
// and give the screen and the output files of the same projects written with LF ones, byte for
// byte: the project file, maps, rain file, channel and grid-stream files, mapping table and
// time series.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "channel/vee_project.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using file_list = std::vector<std::pair<std::string, std::string>>; // name, text

const std::string kExamples = std::string(KORVE_TEST_DATA) + "/../../examples/";
const std::string kSmall = std::string(KORVE_TEST_DATA) + "/small_project/";

file_list read_files(const std::string& folder, const std::vector<std::string>& names) {
    file_list files;
    for (const std::string& n : names)
        files.emplace_back(n, korve_test::read_file(folder + n));
    return files;
}

// The small project with its roughness and Green-Ampt soil from a mapping table over two index
// maps, one of them named with a blank.
file_list small_with_mapping_table() {
    file_list files = read_files(kSmall, {"small.msk", "small.ele", "small.prj"});
    const std::string head = "north: 150\nsouth: 0\neast: 120\nwest: 0\nrows: 5\ncols: 4\n";
    auto row = [](const std::string& id, const std::string& values) {
        std::string s = id;
        s.resize(86, ' ');
        return s + values + "\n";
    };
    files.emplace_back("land.asc", head + "1 1 2 2\n1 1 2 2\n1 1 2 2\n1 1 2 2\n1 1 2 2\n");
    files.emplace_back("soil.asc", head + "1 2 1 2\n2 1 2 1\n1 2 1 2\n2 1 2 1\n1 2 1 2\n");
    files.emplace_back(
        "small.cmt",
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP land.asc Land use\nINDEX_MAP \"soil.asc\" Soils\n"
        "ROUGHNESS Land use\nNUM_IDS 2\nID  DESCRIPTION  N\n" +
            row("1 grass", "0.035") + row("2 forest", "0.08") +
            "GREEN_AMPT_INFILTRATION Soils\nNUM_IDS 2\nID  DESCRIPTION  PARAMETERS\n" +
            row("1 loam", "0.34 8.89 0.43 0.25 0.03 0.3 0.1") +
            row("2 sand", "11.78 4.95 0.44 0.69 0.02 0.1 0.05") +
            "GREEN_AMPT_INITIAL_SOIL_MOISTURE Soils\nNUM_IDS 2\nID  DESCRIPTION  MOISTURE\n" +
            row("1 loam", "0.2") + row("2 sand", "0.1"));
    std::string& prj = files[2].second;
    const size_t uniform_n = prj.find("MANNING_N"); // the roughness comes from the table
    prj.erase(uniform_n, prj.find('\n', uniform_n) + 1 - uniform_n);
    prj += "MAPPING_TABLE small.cmt\nROUGHNESS\nGREEN_AMPT\n";
    return files;
}

// A small V-catchment whose channel outlet follows a depth series.
file_list vee_with_depth_series() {
    vee::shape s;
    s.rows = 10;
    s.half = 4;
    s.rain_min = 30;
    s.tot_min = 60;
    s.cards = {"TIME_SERIES_FILE vee.ts", "HEAD_BOUND", "BOUND_TS stage"};
    return {{"vee.msk", vee::grass_map(s, false)},
            {"vee.ele", vee::grass_map(s, true)},
            {"vee.cif", vee::channel_file(s)},
            {"vee.gst", vee::stream_file(s)},
            {"vee.prj", vee::project_file(s)},
            {"vee.ts", "KORVE_TS\nstage\nABSOLUTE\n2020 6 1 0 0 0.3\n2020 6 1 0 30 0.6\n"
                       "2020 6 1 1 0 0.05\nEND_TS\n"}};
}

// One run of the program in a folder of its own: its screen, status and every file it wrote.
struct program_run {
    korve_test::TempDir dir{"korve_crlf"};
    std::string screen;
    int status = -1;
    std::map<std::string, std::string> outputs;

    program_run(const file_list& inputs, const std::string& project, bool crlf) {
        for (const auto& [name, text] : inputs)
            korve_test::write_file(dir.file(name), crlf ? korve_test::with_crlf(text) : text);
        screen = korve_test::run_program(
            "cd " + dir.path() + " && timeout 120 " + KORVE_BINARY + " " + project, &status);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            bool input = false;
            for (const auto& f : inputs)
                input = input || f.first == name;
            if (!input) outputs[name] = korve_test::read_file(entry.path().string());
        }
    }
};

// The screen without the lines of processor times, which differ from run to run.
std::string without_times(const std::string& screen) {
    std::string out;
    size_t at = 0;
    while (at < screen.size()) {
        size_t end = screen.find('\n', at);
        end = end == std::string::npos ? screen.size() : end + 1;
        const std::string line = screen.substr(at, end - at);
        if (line.find("total time to init(s):") == std::string::npos &&
            line.find("Run time:") == std::string::npos)
            out += line;
        at = end;
    }
    return out;
}

// The first line where two texts part, from each; empty when they are equal.
std::string first_difference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t start = at == 0 ? 0 : a.rfind('\n', at - 1) + 1; // npos + 1 is 0
    auto line = [start](const std::string& t) {
        return t.substr(start, t.find('\n', start) - start);
    };
    return "\n  LF:    " + line(a) + "\n  CR LF: " + line(b);
}

} // namespace

TEST(CrLfProjects, GiveTheOutputsOfTheirLfForm) {
    struct project_case {
        const char* name;
        file_list inputs;
        std::string project;
        std::string hydrograph; // an output that must not be empty
    };
    const std::vector<project_case> cases = {
        {"vee catchment under a gaged storm",
         read_files(kExamples + "vee_catchment/", {"vee.prj", "vee.msk", "vee.ele", "vee.gag"}),
         "vee.prj", "vee.otl"},
        {"valley with a channel network",
         read_files(kExamples + "valley_network/",
                    {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"}),
         "valley.prj", "valley.otl"},
        {"mapping table", small_with_mapping_table(), "small.prj", "small.otl"},
        {"channel outlet on a depth series", vee_with_depth_series(), "vee.prj", "vee.otl"},
    };
    for (const project_case& c : cases) {
        const program_run lf(c.inputs, c.project, false);
        const program_run crlf(c.inputs, c.project, true);
        ASSERT_TRUE(WIFEXITED(lf.status) && WEXITSTATUS(lf.status) == 0) << c.name << lf.screen;
        ASSERT_TRUE(WIFEXITED(crlf.status)) << c.name << crlf.screen;
        EXPECT_EQ(WEXITSTATUS(crlf.status), 0) << c.name;
        EXPECT_NE(lf.screen.find("finished event"), std::string::npos) << c.name << lf.screen;
        ASSERT_TRUE(lf.outputs.count(c.hydrograph) && !lf.outputs.at(c.hydrograph).empty())
            << c.name;
        EXPECT_EQ(first_difference(without_times(lf.screen), without_times(crlf.screen)), "")
            << c.name << ": the screens differ";
        for (const auto& [name, text] : lf.outputs) {
            if (name == "out_time.out") continue; // processor times
            const auto other = crlf.outputs.find(name);
            if (other == crlf.outputs.end()) {
                ADD_FAILURE() << c.name << ": no " << name;
                continue;
            }
            EXPECT_EQ(first_difference(text, other->second), "") << c.name << ": " << name;
        }
        EXPECT_EQ(crlf.outputs.size(), lf.outputs.size()) << c.name;
    }
}
