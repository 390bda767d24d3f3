/*
 * Checks how the program reads its command line and its web start, both through the library calls
 * and through the built binary. `parse` turns a word list into an `argc`/`argv` pair for
 * `main_parseflags`; `capture` and `web_start` collect what a call prints to stdout. The tests
 * cover the flag table, the file-name limit, the usage and version texts, `unencode`, the web
 * mode's form echo, and the banner and exit status of real runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "run/run_modes.h"
#include "test_util.h"

namespace {

// Parses a command line given as words (the program name first).
int parse(std::vector<std::string> words, command_struct& command) {
    // The pointers aim into `words`, which this function holds by value, so they stay valid for
    // the whole call; `data()` gives the writable `char*` that an `argv` needs.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return main_parseflags(static_cast<int>(argv.size()), argv.data(), &command);
}

// The flush moves text still held in C stdio's buffer into the capture before it is read.
std::string capture(void (*print)()) {
    testing::internal::CaptureStdout();
    print();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Output of the web mode's start with the given CONTENT_LENGTH and form data.
std::string web_start(const char* content_length, const std::string& form) {
    // The form is written to a file in a temporary folder and passed as an open stream. The folder
    // lives until the function returns, so the file exists for the whole read, and it is closed
    // only after the capture ends.
    korve_test::TempDir dir("korve_web");
    const std::string path = dir.file("form");
    korve_test::write_file(path, form);
    std::FILE* in = std::fopen(path.c_str(), "r");
    testing::internal::CaptureStdout();
    main_web_start(content_length, in);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    if (in) std::fclose(in);
    return out;
}

// Every web start prints this header and opening HTML first; each test appends the echoed form or
// the error text it expects.
const std::string kWebHead = std::string("Content-Type:text/text;charset=iso-8859-1\r\n\n") +
                             "<title>KORVE Test Case</title><body><P> Web version of KORVE (7.0 ) "
                             "with SCE starting...</P><P>";

} // namespace

TEST(RunModes, FlagTableDispatch) {
    struct flag_case {
        std::vector<std::string> words;
        int count;
        int mode;
        std::string file;
    };
    // Each case gives the argument words, the count returned, the run mode and the input file. A
    // count of -1 with `RUN_NONE` is a usage error. Digits after a flag set the count: `-m12`
    // gives 12, and `-b99999999999` does not fit an int, so it is refused.
    const std::vector<flag_case> cases = {
        {{"korve", "-v"}, 1, RUN_SINGLE, "-v"}, // a lone argument is a project file
        {{"korve", "-h"}, 1, RUN_SINGLE, "-h"},
        {{"korve", "proj.prj"}, 1, RUN_SINGLE, "proj.prj"},
        {{"korve", "-v", "x"}, 1, RUN_VERSION, ""},
        {{"korve", "-slm", "c"}, 1, RUN_SLM, "c"},
        {{"korve", "-sen", "c"}, 1, RUN_SLM, "c"}, // no command line reaches sensitivity
        {{"korve", "-s", "c"}, 1, RUN_SLM, "c"},
        {{"korve", "-ms", "c"}, 1, RUN_MS, "c"},
        {{"korve", "-msx", "c"}, 1, RUN_MONTECARLO, "c"},
        {{"korve", "-m12", "c"}, 12, RUN_MONTECARLO, "c"},
        {{"korve", "-mlsl", "c"}, 1, RUN_MLSL, "c"},
        {{"korve", "-mlsz", "c"}, 1, RUN_MLSL, "c"},
        {{"korve", "-t", "c"}, 1, RUN_TR, "c"},
        {{"korve", "-tr", "c"}, 1, RUN_TR, "c"},
        {{"korve", "-c", "sce.in"}, 1, RUN_SCE, "sce.in"},
        {{"korve", "-b", "batch.in"}, 1, RUN_BATCH, "batch.in"},
        {{"korve", "-bq", "batch.in"}, 1, RUN_BATCH, "batch.in"},
        {{"korve", "-b25", "batch.in"}, 25, RUN_BATCH, "batch.in"},
        {{"korve", "-b0", "batch.in"}, 0, RUN_BATCH, "batch.in"},
        // Only digits count: a sign is none, and digits beyond an int are refused.
        {{"korve", "-b-3", "batch.in"}, 1, RUN_BATCH, "batch.in"},
        {{"korve", "-b+3", "batch.in"}, 1, RUN_BATCH, "batch.in"},
        {{"korve", "-b2147483647", "batch.in"}, 2147483647, RUN_BATCH, "batch.in"},
        {{"korve", "-b99999999999", "batch.in"}, -1, RUN_NONE, ""},
        {{"korve", "-m2000000000000", "c"}, -1, RUN_NONE, ""},
        {{"korve", "-h", "x"}, 1, RUN_HELP, "x"},
        {{"korve", "-c", "a%20b.prj"}, 1, RUN_SCE, "a%20b.prj"}, // copied as plain text
        {{"korve", "-x", "y"}, -1, RUN_NONE, ""},
        {{"korve"}, -1, RUN_NONE, ""},
    };
    for (const flag_case& c : cases) {
        command_struct command;
        // A value the parser never sets, so a case where the mode is left untouched fails instead
        // of passing on a leftover value.
        command.run_mode = 99;
        testing::internal::CaptureStdout();
        const int count = parse(c.words, command);
        const std::string out = testing::internal::GetCapturedStdout();
        // Labels each failure with the flag word, or "(none)" for a bare program name.
        const std::string line = c.words.size() > 1 ? c.words[1] : "(none)";
        EXPECT_EQ(count, c.count) << line;
        EXPECT_EQ(command.run_mode, c.mode) << line;
        EXPECT_EQ(std::string(command.input_file), c.file) << line;
        // Only the usage errors print (the usage text).
        EXPECT_EQ(out.find("Usage: korve") != std::string::npos, c.count == -1) << line;
    }
}

TEST(RunModes, OverlongFileNameIsRefused) {
    command_struct command;
    // 2055 characters is the longest name accepted; one more is refused both alone and after a
    // flag. The reused `command` held `RUN_SINGLE` from the first parse, so the `RUN_NONE` checks
    // show that a refusal resets the mode.
    const std::string fits(2055, 'a');
    const std::string too_long(2056, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse({"korve", fits}, command), 1);
    EXPECT_EQ(std::string(command.input_file), fits);
    EXPECT_EQ(parse({"korve", too_long}, command), -1);
    EXPECT_EQ(command.run_mode, RUN_NONE);
    EXPECT_EQ(parse({"korve", "-b3", too_long}, command), -1);
    EXPECT_EQ(command.run_mode, RUN_NONE);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("longer than 2055 characters"), std::string::npos);
}

TEST(RunModes, UsageAndVersionTexts) {
    const std::string usage = capture(main_printhelp);
    // `rfind(text, 0) == 0` holds only when the output starts with `text`.
    EXPECT_EQ(usage.rfind("\nUsage: korve [-option] [inputfile]\n\n where -option is one of:\n", 0),
              0u);
    EXPECT_NE(usage.find("      korve -b[num_batch] korve_inputfile\n"), std::string::npos);
    EXPECT_NE(usage.find("mc_intputfile is\n  the Monte Carlo input file"), std::string::npos);
    EXPECT_EQ(usage.substr(usage.size() - 3), ".\n\n");

    const std::string version = capture(main_version);
    EXPECT_EQ(version.rfind("\n    -- KORVE version 7.00  --\n \n", 0), 0u);
    EXPECT_NE(version.find("QRZ"), std::string::npos);
    EXPECT_EQ(version.substr(version.size() - 3), "\n \n");
}

TEST(RunModes, UnencodeStaysInsideItsSource) {
    struct decode_case {
        std::string in;
        std::string out;
    };
    // A `+` becomes a space and `%XX` becomes its byte. A decoded string ends with an added
    // newline.
    const std::vector<decode_case> cases = {
        {"a+b", "a b\n"}, {"%41%42", "AB\n"},
        {"%zz!", "?!\n"}, // two characters consumed, not hexadecimal
        {"x%4", "x%4\n"}, // "%" among the last two bytes is copied as it is
        {"x%", "x%\n"},   {"", "\n"},
    };
    for (const decode_case& c : cases) {
        // The source is not terminated: a read past its end would show under the sanitizers.
        std::vector<char> source(c.in.begin(), c.in.end());
        // Decoding never lengthens the text, so the input size plus two leaves room for the
        // newline and terminator; bytes left unwritten read as '#'.
        std::vector<char> out(c.in.size() + 2, '#');
        unencode(source.data(), source.data() + source.size(), out.data());
        EXPECT_EQ(std::string(out.data()), c.out) << c.in;
    }
}

TEST(RunModes, WebStartReadsTheFormAsContentLengthAllows) {
    const std::string form(1100, 'f');
    struct web_case {
        const char* length;
        std::string echoed; // empty with error = true means the error text
        bool error;
    };
    // The form is 1100 bytes, so "1024" echoes exactly its first 1024 and "1025" is already
    // refused. A negative, non-numeric or missing (`nullptr`) length gives the error text; "0"
    // echoes nothing.
    const std::vector<web_case> cases = {
        {"0", "", false},      {"1024", form.substr(0, 1024), false},
        {"1025", "", true},    {"-1", "", true},
        {"abc", "", true},     {nullptr, "", true},
        {"5", "fffff", false},
    };
    for (const web_case& c : cases) {
        const std::string out = web_start(c.length, form);
        const std::string expected =
            kWebHead + (c.error ? "<P>Error in invocation - wrong FORM probably." : c.echoed);
        EXPECT_EQ(out, expected) << (c.length ? c.length : "(missing)");
    }
}

TEST(RunModes, WebEchoIsHtmlEscaped) {
    // The echo stops at the first newline, dropping "rest" even though 40 bytes are allowed. `&`,
    // `<` and `>` become entities, while `%41` is echoed as it is.
    EXPECT_EQ(web_start("40", "a=1&b=<x>%41\nrest"), kWebHead + "a=1&amp;b=&lt;x&gt;%41\n");
}

TEST(RunModes, ProgramUnderAWebNameAnswersAsCgi) {
    korve_test::TempDir dir("korve_web");
    const std::string link = dir.file("korve_web.cgi");
    // Under the name `korve_web.cgi` the binary starts in web mode. `CONTENT_LENGTH=14` matches
    // the 14 bytes piped to it, and `-v x` adds the version text after the echo.
    ASSERT_EQ(symlink(KORVE_BINARY, link.c_str()), 0);
    const std::string cmd = "cd " + dir.path() +
                            " && printf '%s' 'q=a%26b&r=%3Cc' | CONTENT_LENGTH=14 " + link +
                            " -v x";
    int status = -1;
    const std::string out = driver_test::program_output(cmd, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind(kWebHead + "q=a%26b&amp;r=%3Cc", 0), 0u) << out;
    EXPECT_EQ(out.find("Parallel version"), std::string::npos); // no banner in the web mode
    EXPECT_NE(out.find("-- KORVE version 7.00  --"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 12), "</P></body>\n");
}

TEST(RunModes, ProgramPrintsUsageAndVersion) {
    struct program_case {
        std::string args;
        std::string expect;
        int status = 0;
    };
    // Each case holds the arguments, a text expected somewhere in the output and the exit status,
    // which defaults to 0.
    const std::vector<program_case> cases = {
        {"", "Usage: korve [-option] [inputfile]"},
        {"-v x", "-- KORVE version 7.00  --"},
        {"-c x", "Can't open SCE input file x\n", 1},
        {"-b0 x", "KORVE is running in batch mode, and is running 0 runs...\n"},
        {"-b99999999999 x", "Usage: korve [-option] [inputfile]", 1},
        {"-m x", "Error: unable to read the input monte carlo file.\n", 1},
        {"-ms x", "Error: unable to open the settings file ms.in; no search is made.\n", 1},
    };
    for (const program_case& c : cases) {
        // With empty arguments the command ends in a space, which the shell ignores, so the
        // program gets no arguments and prints its usage.
        const std::string cmd = std::string(KORVE_BINARY) + " " + c.args;
        int status = -1;
        const std::string out = driver_test::program_output(cmd, &status);
        EXPECT_EQ(status, c.status) << c.args; // a mode that ends on an error exits with 1
        // Outside the web mode the banner comes first, even for runs that end on an error.
        EXPECT_EQ(out.rfind("Parallel version of KORVE (7.0 ) with SCE (OpenMP), ", 0), 0u);
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.args << "\n" << out;
    }
}
