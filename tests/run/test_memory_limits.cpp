// Runs of the program under limits of its address space, from the least it completes the run
// with down to far below: each run either completes, with the outputs of a run without a limit,
// or stops cleanly, with one line saying what memory was refused (the array and its bytes where
// a named allocator asked), exit status 1 and no signal, the line reaching a redirected screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <set>
#include <string>

#include "sanitized.h"
#include "test_paths.h"
#include "test_util.h"

namespace {

struct limited_run {
    int status = -1;    // the raw wait status
    std::string screen; // standard output and error, redirected to a file
    std::string hydro;  // the outlet hydrograph
};

// The generated project in `folder` run under a limit of `kb` kB of address space (none for 0).
limited_run run_under(const std::string& folder, long kb) {
    const std::string limit = kb > 0 ? "ulimit -v " + std::to_string(kb) + " && " : "";
    const std::string screen = folder + "/screen.txt";
    std::remove((folder + "/project.otl").c_str());
    limited_run r;
    korve_test::run_program("cd " + folder + " && ulimit -t 120 && " + limit + "exec " +
                                KORVE_BINARY + " project.prj > " + screen + " 2>&1",
                            &r.status);
    r.screen = korve_test::read_file(screen);
    r.hydro = korve_test::read_file(folder + "/project.otl");
    return r;
}

bool completed(const limited_run& r) {
    return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// A plane over an aquifer whose lines run down the columns, under inverse-distance rain from
// three gages, on two threads: it keeps the accounting's per-cell terms, the Brooks-Corey
// powers, the aquifer's line layout and the inverse-distance weights.
TEST(MemoryLimits, EveryRunCompletesOrStopsCleanly) {
    if (korve_test::kSanitized) GTEST_SKIP() << "the sanitizers reserve address space";
    korve_test::TempDir dir("korve_memory");
    const std::string project = dir.path() + "/p";
    int made = -1;
    const std::string out = korve_test::run_program(
        "python3 " + std::string(KORVE_SOURCE_DIR) +
            "/../tools/make_project.py plane --rows 100 --cols 100 --cell 30 --aquifer --gw-dir 0 "
            "--gages 3 --threads 2 --minutes 10 --out " +
            project,
        &made);
    ASSERT_EQ(made, 0) << out;

    const limited_run free_run = run_under(project, 0);
    ASSERT_TRUE(completed(free_run)) << free_run.screen;
    ASSERT_FALSE(free_run.hydro.empty());

    // The least limit (to 256 kB) the run completes under.
    long lo = 16 * 1024, hi = 4L * 1024 * 1024;
    ASSERT_TRUE(completed(run_under(project, hi)));
    while (hi - lo > 256) {
        const long mid = (lo + hi) / 2;
        (completed(run_under(project, mid)) ? hi : lo) = mid;
    }

    // Fine steps over the last arrays the run makes (a 100 x 100 grid's cell array is 80 kB),
    // then coarse ones down to the start of the program.
    std::vector<long> limits;
    for (long kb = hi; kb > hi - 12 * 1024; kb -= 400)
        limits.push_back(kb);
    for (long kb = hi - 16 * 1024; kb > 16 * 1024; kb -= 12 * 1024)
        limits.push_back(kb);
    std::set<std::string> refused;
    int stops = 0;
    for (long kb : limits) {
        SCOPED_TRACE("limit " + std::to_string(kb) + " kB");
        const limited_run r = run_under(project, kb);
        ASSERT_TRUE(WIFEXITED(r.status)) << "signal " << WTERMSIG(r.status) << "\n" << r.screen;
        if (completed(r)) {
            EXPECT_EQ(r.hydro, free_run.hydro);
            continue;
        }
        ++stops;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.screen;
        EXPECT_EQ(r.screen.find("Attempting to allocate array of size 0"), std::string::npos)
            << r.screen;
        // The thread runtime ends the process in its own words when a thread cannot be made.
        if (r.screen.find("libgomp: ") != std::string::npos) continue;
        EXPECT_EQ(count_of(r.screen, "; KORVE stops\n"), 1u) << r.screen;
        const std::string named = "Error allocating memory for variable ";
        const size_t at = r.screen.find(named);
        if (at == std::string::npos) {
            EXPECT_NE(r.screen.find("Error: memory ran out: the system refused"), std::string::npos)
                << r.screen;
            continue;
        }
        const size_t end = r.screen.find(": the system refused the ", at);
        ASSERT_NE(end, std::string::npos) << r.screen;
        refused.insert(r.screen.substr(at + named.size(), end - at - named.size()));
    }
    EXPECT_GT(stops, 10);
    // The fine steps meet many of the run's arrays.
    EXPECT_GE(refused.size(), 8u);
}
