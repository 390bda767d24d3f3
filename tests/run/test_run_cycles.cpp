#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "heap_in_use.h"
#include "run/driver.h"
#include "test_util.h"

// Calibration runs the model thousands of times in one process: a thousand runs of the valley
// example (overland flow, a channel network of three links), shortened to ten minutes, leave
// nothing behind and the heap as it was after the first few.
TEST(RunCycles, AThousandRunsLeaveNothingBehind) {
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    korve_test::TempDir dir{"korve_cycles"};
    for (const char* f : {"valley.msk", "valley.ele", "valley.cif", "valley.gst"})
        std::filesystem::copy_file(src + f, dir.file(f));
    std::ifstream in(src + "valley.prj");
    std::stringstream prj;
    prj << in.rdbuf();
    std::string text = std::regex_replace(prj.str(), std::regex("TOT_TIME +150"), "TOT_TIME 10");
    text = std::regex_replace(text, std::regex("TIMESTEP +5"), "TIMESTEP 30");
    ASSERT_NE(text, prj.str());
    std::ofstream(dir.file("valley.prj")) << text;

    std::string folder = dir.path() + "/";
    const int runs = 1000;
    std::size_t settled = 0, after = 0;
    testing::internal::CaptureStdout();
    for (int k = 1; k <= runs; ++k) {
        errptr = err_struct();
        ResetNamingSettings();
        SetProjectFolder(folder);
        main_korve(dir.file("valley.prj").c_str(), nullptr, nullptr);
        if (errptr.stop != 0 || errptr.code != 0) break;
        if (k == 10) settled = korve_test::heap_in_use();
        if (k == runs)
            after = korve_test::heap_in_use(); // before the screen text is read into memory
    }
    const std::string screen = testing::internal::GetCapturedStdout();
    ResetNamingSettings();
    ASSERT_EQ(errptr.stop, 0) << screen.substr(screen.size() > 2000 ? screen.size() - 2000 : 0);
    EXPECT_LT(after, settled + 64 * 1024) << "heap grew from " << settled << " to " << after;
#if KORVE_TEST_SANITIZED
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory leaked";
#endif
}
