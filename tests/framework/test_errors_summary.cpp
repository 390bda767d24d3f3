// Error reports reach the run's summary file as well as the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/gfile.h"

namespace {

// Reads the whole file in binary, so the comparison sees its exact bytes.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(ErrorSummaryFile, MessagesGoToScreenAndSummary) {
  // mkdtemp replaces the six X's in place and returns null on failure.
  char pattern[] = "/tmp/korve_errsum_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The %d in the path checks that the name is opened as given and not used as a format.
  std::string name = dir + "/run%d.sum";
  const std::string path = name;
  errptr = err_struct();
  gFILE summary;
  ASSERT_TRUE(summary.open(name, "w"));
  // Every report below goes to this summary as well as to the screen.
  errptr.out = &summary;

  struct report_case {
    int code;
    std::string file;
    std::string screen;
  };
  const std::vector<report_case> cases = {
      {ERR_WARN_Q8_NO_SEGMENTS, "",
       "\nWarning: There are no segments in the Q8 segment map.\n"},
      {ERR_STOP, "", "\n"},
      {ERR_CLEAR_STOP, "", "\n"},
      {ERR_MAP_ROWS, "soil%s.map",
       "\nIncorrect number of rows in map: soil%s.map\n"},
      {ERR_FATAL_CHANNEL_INPUT, "chan.chn",
       "\nProgram termanated due to invalid channel input file chan.chn\n"},
  };
  // Collects each case's screen text without the fatal closing line, which is what the file should
  // hold.
  std::string expected_file;
  for (const auto &c : cases) {
    errptr.code = c.code;
    errptr.file = c.file;
    testing::internal::CaptureStdout();
    main_err(&errptr);
    std::fflush(stdout);
    std::string screen = testing::internal::GetCapturedStdout();
    // The closing line of a fatal report is for the screen only.
    const std::string fatal_tail =
        c.code == ERR_FATAL_CHANNEL_INPUT ? "KORVE Terminated.\n" : "";
    EXPECT_EQ(screen, c.screen + fatal_tail) << "code " << c.code;
    expected_file += c.screen;
  }
  // A fatal report leaves its code in the record as the run's result.
  EXPECT_EQ(errptr.code, ERR_FATAL_CHANNEL_INPUT);

  // Once the summary file is closed, reports reach the screen only.
  summary.close();
  errptr = err_struct();
  // The record now points at a closed gFILE; the report below must still print, to the screen
  // only.
  errptr.out = &summary;
  errptr.code = ERR_TIMESTEP_ZERO;
  testing::internal::CaptureStdout();
  main_err(&errptr);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nError: Time step is 0 seconds.\n");
  errptr = err_struct();

  // The file holds exactly the five reports, and the report made after closing is absent.
  EXPECT_EQ(read_file(path), expected_file);
  std::system(("rm -rf '" + dir + "'").c_str());
}
