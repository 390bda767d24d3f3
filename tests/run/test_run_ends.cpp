// Runs whose end is decided by the flood test of long-term and TPX runs: every shipped example
// and test project that takes that path, and a TPX event run on a rain file, end by themselves
// with status 0 well inside a generous limit, through the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// True when the project file holds a card that starts with `card` as a whole word.
bool has_card(const std::string& prj, const std::string& card) {
    std::istringstream in(prj);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        for (char& c : first)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (first == card) return true;
    }
    return false;
}

// Runs `project` of `folder` by the program under a limit of `seconds`; its exit status, or
// -1 when a signal (the limit's included) ended it.
int run_limited(const std::string& folder, const std::string& project, int seconds,
                std::string* screen) {
    int raw = -1;
    *screen = korve_test::run_program("cd " + folder + " && timeout " + std::to_string(seconds) +
                                          " " + KORVE_BINARY + " " + project,
                                      &raw);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string tail(const std::string& text) {
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

} // namespace

TEST(RunEnds, ProjectsOfTheFloodEndTestEndByThemselves) {
    const fs::path root = fs::path(KORVE_TEST_DATA) / ".." / "..";
    int found = 0;
    for (const fs::path& parent : {root / "examples", root / "tests" / "data"}) {
        for (const auto& entry : fs::directory_iterator(parent)) {
            if (!entry.is_directory()) continue;
            for (const auto& file : fs::directory_iterator(entry.path())) {
                if (file.path().extension() != ".prj") continue;
                const std::string prj = korve_test::read_file(file.path().string());
                if (!has_card(prj, "LONG_TERM") && !has_card(prj, "TPX")) continue;
                SCOPED_TRACE(file.path().string());
                ++found;
                korve_test::TempDir dir("korve_ends");
                fs::copy(entry.path(), dir.path(), fs::copy_options::recursive);
                std::string screen;
                const int status =
                    run_limited(dir.path(), file.path().filename().string(), 300, &screen);
                EXPECT_EQ(status, 0) << tail(screen);
            }
        }
    }
    EXPECT_GE(found, 2);
}

// A TPX event run takes its one event from the rain file and stops after it; with uniform rain
// it has no event and is refused before the run starts, for the event list as for one event.
TEST(RunEnds, TpxRunsEndAfterTheirEventOrAreRefused) {
    const std::string small = std::string(KORVE_TEST_DATA) + "/small_project/";
    std::string uniform = korve_test::read_file(small + "small.prj");
    std::string from_file = uniform;
    for (const char* card : {"PRECIP_UNIF\n", "RAIN_INTENSITY    25.4\n", "RAIN_DURATION     30\n"})
        from_file.erase(from_file.find(card), std::string(card).size());
    from_file += "PRECIP_FILE rain.gag\n";
    struct run_case {
        const char* name;
        std::string prj;
        int status;
        const char* screen;
    };
    const std::string refusal = "Error: You have specified that KORVE is being run within TPX, "
                                "but you did\nnot specify a precipitation file.";
    const std::vector<run_case> cases = {
        {"one event of the rain file", from_file + "TPX\nBRUK bruk.txt\nTPX_EVENT_NUM 1\n", 0,
         "End of TPX event 1\n"},
        {"uniform rain, one event", uniform + "TPX\nBRUK bruk.txt\nTPX_EVENT_NUM 1\n", 1,
         refusal.c_str()},
        {"uniform rain, the event list", uniform + "TPX\nBRUK bruk.txt\nTPX_EVENT_NUM 0\n", 1,
         refusal.c_str()},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        korve_test::TempDir dir("korve_tpx_ends");
        for (const char* f : {"small.msk", "small.ele"})
            fs::copy_file(small + f, dir.file(f));
        fs::create_directory(dir.file("exchange"));
        korve_test::write_file(dir.file("rain.gag"),
                               "EVENT first\nNRGAG 1\nNRPDS 2\nCOORD 50 50\n"
                               "GAGES 2001 7 4 13 30 0\nGAGES 2001 7 4 14 0 5\n");
        korve_test::write_file(dir.file("small.prj"), c.prj);
        std::string screen;
        EXPECT_EQ(run_limited(dir.path(), "small.prj", 60, &screen), c.status) << tail(screen);
        EXPECT_NE(screen.find(c.screen), std::string::npos) << tail(screen);
        if (c.status != 0) {
            EXPECT_EQ(screen.find("Running...."), std::string::npos);
        }
    }
}
