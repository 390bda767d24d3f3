// Parameter replacement: keys and formats from the parameter-list file, values from the
// value file or the calibration callback, substitution into input lines and the reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/replace.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/text.h"

namespace {

// Fixture for the replacement tests. Each test begins and ends with the global replacement state
// reset and the error record cleared, and gets its own temporary folder for the list and value
// files it writes.
class Replace : public ::testing::Test {
  protected:
    // Keys, values, counts and a stop code from an earlier test would otherwise leak into this
    // one. mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable char array
    // and not a pointer to a literal.
    void SetUp() override {
        rpResetReplaceState();
        errptr = err_struct();
        char pattern[] = "/tmp/korve_replace_XXXXXX";
        // If mkdtemp fails, the assertion ends the setup and fails the test before any file is
        // written.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The reset is repeated here so that state set by this test cannot reach later tests,
        // including the whole-run tests that share the same globals.
        rpResetReplaceState();
        errptr = err_struct();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Writes `text` to a file of the temporary folder and gives its path.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps "\r" and "\n" bytes exactly as
        // given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Sets up the list from `params` and the values from `values` (the selected line).
    void setup(const std::string& params, const std::string& values) {
        // The list is read first because the values are taken word by word into the keys in list
        // order. Calling setup again rewrites the same two file names.
        ASSERT_EQ(rpSetupParameterList(write("korve.in", params)), 0);
        ASSERT_EQ(rpReadValueFile(write("values.in", values)), 0);
    }

    std::string dir;
};

// Reads the whole file byte for byte, used to compare the summary file with its expected text.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `f` and gives what it printed on standard output.
template <class F> std::string captured(F f) {
    testing::internal::CaptureStdout();
    f();
    // The flush pushes any buffered printf output into the capture before it is collected; without
    // it, messages could be missing from the returned text.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Takes the line by value, lets rpReplaceValues edit the copy in place, and returns the edited
// copy.
std::string replaced(std::string line) {
    rpReplaceValues(line);
    return line;
}

} // namespace

TEST_F(Replace, KeysReplacedWithTheirFormats) {
    // The first line gives the count of key lines. Text before a key on a line is ignored, and the
    // quoted "two words" is a single value, so the six words map to MANN, N, S, E, W and Q in
    // order.
    setup("6\n"
          "[MANN] \"%6.3lf\"\n"
          "[N] \"%d\"\n"
          "  text before the key is ignored [S] \"%s\"\n"
          "[E] \"%.2e\"\n"
          "[W] \"%-4d|%%\"\n"
          "[Q] \"Q = %s\"\n",
          "0.05 7 abc 12345.678 3 \"two words\"\n");
    // Reading a value file switches replacement on.
    EXPECT_EQ(DoingReplace(), 1);
    struct line_case {
        std::string in, out;
    };
    // Worked cases: 0.05 with "%6.3lf" gives " 0.050" (width 6); adjacent keys each expand;
    // 12345.678 with "%.2e" gives 1.23e+04; 3 with "%-4d|%%" is left-justified in 4 columns and
    // "%%" yields one "%".
    const std::vector<line_case> cases = {
        {"MANNING_N [MANN]", "MANNING_N  0.050"},
        {"[N][N]", "77"},
        {"x [S] y", "x abc y"},
        {"[E]", "1.23e+04"},
        {"[W]end", "3   |%end"},
        {"[Q].", "Q = two words."},
        {"[MANN]x[N] [S]", " 0.050x7 abc"},
        {"no keys at all", "no keys at all"},
    };
    std::string out = captured([&] {
        for (const auto& c : cases)
            EXPECT_EQ(replaced(c.in), c.out) << c.in;
    });
    // Empty output means no case printed an error message.
    EXPECT_EQ(out, "");
}

TEST_F(Replace, UnmatchedKeysLeftWithMessage) {
    // [N] is listed twice, with values 4 and 5.
    setup("2\n[N] \"%d\"\n[N] \"%3d\"\n", "4 5");
    // Matching is exact and case-sensitive: "[NN]" and "[n]" match no key, and "[N" has no closing
    // bracket. Each "[" gives one message quoting the whole line, hence three identical lines.
    std::string line = "[NN] [n] [N";
    std::string out = captured([&] { rpReplaceValues(line); });
    EXPECT_EQ(line, "[NN] [n] [N");
    EXPECT_EQ(out, "Error: unable to match replace pair: [NN] [n] [N\n"
                   "Error: unable to match replace pair: [NN] [n] [N\n"
                   "Error: unable to match replace pair: [NN] [n] [N\n");
    // Unmatched keys are reported but do not stop the run.
    EXPECT_EQ(errptr.code, ERR_NONE);
    // A key listed twice: the first entry supplies the value and alone is marked used.
    EXPECT_EQ(replaced("[N]"), "4");
    gFILE none;
    // An unopened gFILE with flag 0 still prints the screen copy. The count is 1 because only the
    // successful substitution is counted, not the three failed lookups.
    out = captured([&] { report_total_replaced(none, 0); });
    EXPECT_EQ(out, "\nTotal times a value was replaced: 1\n\n\nWas replacement value used?:\n"
                   " [N]            = Yes\n [N]            = No\n\n");
}

// A "[" inside an inserted value starts another lookup; growth stops at the work area.
TEST_F(Replace, InsertedValuesAreScannedAndHeldToTheWorkArea) {
    // [A] inserts "x[B]", the scan goes on into the inserted text, and [B] becomes "yy", giving
    // "xyy!".
    setup("2\n[A] \"%s\"\n[B] \"%s\"\n", "x[B] yy");
    EXPECT_EQ(replaced("[A]!"), "xyy!");

    // Reset before the second setup so the keys from the first list are dropped.
    rpResetReplaceState();
    // [A]'s value contains [A] itself, so each substitution produces another key. The line grows
    // until the next insertion would pass rp_max_line, and then stops with ERR_STOP.
    setup("1\n[A] \"%s\"\n", "x[A]");
    std::string line = "[A]";
    std::string out = captured([&] { rpReplaceValues(line); });
    EXPECT_EQ(line.size(), static_cast<std::size_t>(rp_max_line));
    EXPECT_EQ(line.substr(line.size() - 4), "x[A]");
    EXPECT_NE(out.find("Error: replacing [A] would make the line longer than 19999 characters"),
              std::string::npos);
    EXPECT_EQ(errptr.code, ERR_STOP);
}

TEST_F(Replace, OverlongResultRefused) {
    setup("1\n[V] \"%10d\"\n", "42");
    // Exactly at the limit the line is accepted.
    std::string fits = std::string(rp_max_line - 10, 'a') + "[V]";
    EXPECT_EQ(captured([&] { rpReplaceValues(fits); }), "");
    EXPECT_EQ(fits.size(), static_cast<std::size_t>(rp_max_line));
    EXPECT_EQ(fits.substr(fits.size() - 10), "        42");
    EXPECT_EQ(errptr.code, ERR_NONE);

    // One more 'a' gives rp_max_line + 1 characters after substitution. This is refused, and the
    // line is left unchanged instead of being cut short.
    std::string too_long = std::string(rp_max_line - 9, 'a') + "[V]";
    const std::string before = too_long;
    std::string out = captured([&] { rpReplaceValues(too_long); });
    EXPECT_EQ(too_long, before);
    // rfind with position 0 checks that the output starts with this message.
    EXPECT_EQ(
        out.rfind("Error: replacing [V] would make the line longer than 19999 characters: ", 0),
        0u);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(errptr.stop, 1);
}

// rpSetLinenum picks a 0-based line of the value file. An empty line gives 0 and an empty string.
// A line past the end of a three-line file without a final newline gives its last line.
TEST_F(Replace, ValueFileLineSelection) {
    const std::string params = write("p.in", "2\n[I] \"%d\"\n[T] \"<%s>\"\n");
    const std::string values = write("v.in", "1 one\n2 \"two words\"\n\n");
    const std::string three = write("v3.in", "1 a\n2 b\n3 c");
    struct select_case {
        std::string file;
        int line;
        std::string expected;
    };
    const std::vector<select_case> cases = {
        {values, 0, "1 <one>"}, {values, 1, "2 <two words>"}, {values, 2, "0 <>"},
        {three, 2, "3 <c>"},    {three, 5, "3 <c>"},
    };
    for (const auto& c : cases) {
        // Each pass reads the list again before selecting a line and reading the values.
        ASSERT_EQ(rpSetupParameterList(params), 0);
        rpSetLinenum(c.line);
        ASSERT_EQ(rpReadValueFile(c.file), 0);
        EXPECT_EQ(replaced("[I] [T]"), c.expected) << c.file << " line " << c.line;
    }
}

TEST_F(Replace, ValueFileFailures) {
    ASSERT_EQ(rpSetupParameterList(write("p.in", "1\n[I] \"%d\"\n")), 0);
    // The "%s" in the name shows that the file name is printed as text, not used as a format.
    const std::string missing = dir + "/missing%s.in";
    std::string out = captured([&] { EXPECT_EQ(rpReadValueFile(missing), -1); });
    EXPECT_TRUE(out.ends_with("Error: unable to open the value file " + missing)) << out;
    // A value file that cannot be opened leaves replacement off without setting a stop.
    EXPECT_EQ(DoingReplace(), 0);
    EXPECT_EQ(errptr.code, ERR_NONE);

    struct failure_case {
        std::string text;
        int line;
        std::string message;
    };
    // An empty file and a line number of -1 are both refused. Each sets ERR_STOP, names the file
    // and leaves replacement off.
    const std::vector<failure_case> cases = {
        {"", 0, "holds no line of values"},
        {"1\n", -1, "line 0 of the value file"},
    };
    for (const auto& c : cases) {
        errptr = err_struct();
        rpSetLinenum(c.line);
        const std::string file = write("bad.in", c.text);
        out = captured([&] { EXPECT_EQ(rpReadValueFile(file), -1); });
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(file), std::string::npos) << out;
        EXPECT_EQ(errptr.code, ERR_STOP) << c.message;
        EXPECT_EQ(DoingReplace(), 0);
    }
    // A line of any length is read whole (a value file of many parameters is long).
    rpSetLinenum(0);
    // 5000 zeros followed by 7 is one word, read with "%d" as 7, so the long line was not split.
    ASSERT_EQ(rpReadValueFile(write("ok.in", std::string(5000, '0') + "7")), 0);
    EXPECT_EQ(replaced("[I]"), "7");
}

// Missing words give 0 or an empty string; extra words are ignored; bad numbers give 0.
TEST_F(Replace, ValueWords) {
    // Three numeric keys and one string key, used for every case below.
    ASSERT_EQ(rpSetupParameterList(write("p.in", "4\n[A] \"%d\"\n[B] \"%g\"\n[C] \"%g\"\n"
                                                 "[D] \"(%s)\"\n")),
              0);
    struct words_case {
        std::string line, expected;
    };
    // Tabs and runs of spaces separate words. 99999999999 (out of int range), "0x10", "nan" and
    // "abc" all give 0. "7.9" read for "%d" gives 7. A trailing "\r" does not form a fourth word,
    // so (D) stays empty.
    const std::vector<words_case> cases = {
        {"\t-3  2.5e3 0.25 w extra", "-3 2500 0.25 (w)"},
        {"", "0 0 0 ()"},
        {"99999999999 0x10 nan", "0 0 0 ()"},
        {"7.9 abc -.5\r", "7 0 -0.5 ()"},
    };
    for (const auto& c : cases) {
        rpSetupValuesInList(c.line);
        EXPECT_EQ(replaced("[A] [B] [C] [D]"), c.expected) << c.line;
    }
}

TEST_F(Replace, BadFormatsRefused) {
    // Each format is refused with -1, the same three-part message naming the key and the file, and
    // ERR_STOP. Examples are a missing or second conversion, length modifiers, "*", positional
    // arguments, oversized widths, and text after the conversion.
    const std::vector<std::string> bad = {
        "",         "abc",     "%d%d",
        "%n",       "%x",      "%c",
        "%*d",      "%hd",     "%ld",
        "%lld",     "%",       "%5.",
        "%#d",      "%08s",    "%+s",
        "%Lf",      "%zd",     "%1$d",
        "%5d sec",  "%s%%%d",  "%i",
        "%p",       "%a",      "%99999d",
        "%.99999f", "%2.3lf%", "%123456789012",
    };
    for (const auto& f : bad) {
        errptr = err_struct();
        const std::string line = "[KEY] \"" + f + "\"";
        std::string out = captured([&] { EXPECT_EQ(rpAddReplaceSet(line, "list.in"), -1) << f; });
        EXPECT_EQ(out, "Error: Improperly formatted line in the replacement parameter file\nline:" +
                           line +
                           "\n---> The format must be a C-style format in quotes, such as "
                           "\"%4.2lf\"\n---> Refused format of key [KEY] in the parameter list "
                           "file list.in\n")
            << f;
        EXPECT_EQ(errptr.code, ERR_STOP) << f;
    }
    struct good_case {
        std::string format;
        std::string value;
        std::string expected;
    };
    // Accepted formats: "%+05d" of 3 gives "+0003", "%%%d" of 9 gives "%9", "%#.0f" of 2 keeps the
    // point as "2.", and "%.3s" cuts "abcdef" to "abc".
    const std::vector<good_case> good = {
        {"%6.3lf", "0.05", " 0.050"}, {"%5d", "12", "   12"},
        {"%-4s|", "ab", "ab  |"},     {"%.7E", "1", "1.0000000E+00"},
        {"%g", "0.5", "0.5"},         {"%+05d", "3", "+0003"},
        {"%%%d", "9", "%9"},          {"x%5.1fy", "2", "x  2.0y"},
        {"%#.0f", "2", "2."},         {"%.3s", "abcdef", "abc"},
    };
    for (const auto& g : good) {
        // rpAddReplaceSet adds to the existing list, so the reset stops an earlier [K] from
        // supplying the value, since the first entry wins.
        rpResetReplaceState();
        errptr = err_struct();
        ASSERT_EQ(rpAddReplaceSet("[K] \"" + g.format + "\"", "list.in"), 0) << g.format;
        rpSetupValuesInList(g.value);
        EXPECT_EQ(replaced("[K]"), g.expected) << g.format;
        EXPECT_EQ(errptr.code, ERR_NONE) << g.format;
    }
}

// The parameter-list file: count, key lines, malformed lines, early end.
TEST_F(Replace, ParameterListFile) {
    std::string out = captured([&] { EXPECT_EQ(rpSetupParameterList(dir + "/none.in"), -1); });
    EXPECT_EQ(out, "Error: unable to open the replace parameter file.\nError: cannot open " + dir +
                       "/none.in\n");

    // A first line that does not start with a count is refused.
    out = captured([&] { EXPECT_EQ(rpSetupParameterList(write("a.in", "[A] \"%d\"\n")), -1); });
    EXPECT_EQ(out, "Error: unable to read the number of parameters in the parameter list file\n");
    // A negative count stops the run: no key of the lines after it would be replaced.
    out = captured(
        [&] { EXPECT_EQ(rpSetupParameterList(write("n.in", "-1\n[MANN] \"%8.5lf\"\n")), -1); });
    EXPECT_EQ(out, "Error: line 1 of the parameter list file " + dir +
                       "/n.in gives -1 keys; it must give the number of keys, 0 or more.\n");
    EXPECT_EQ(errptr.code, ERR_STOP);
    // After a negative count the list is left empty.
    EXPECT_EQ(rpListSize(), 0);
    errptr = err_struct();

    // Blank lines after the count are skipped; text after it on line 1 is the first key line.
    ASSERT_EQ(rpSetupParameterList(write("b.in", "2\n\n  \n[A] %d\n[B] \"%s\" comment\n")), 0);
    rpSetupValuesInList("5 q");
    EXPECT_EQ(replaced("[A][B]"), "5q");
    ASSERT_EQ(rpSetupParameterList(write("b1.in", "1 [A] \"<%d>\"")), 0);
    rpSetupValuesInList("4");
    EXPECT_EQ(replaced("[A]"), "<4>");

    // Fewer lines than the count: the keys read so far stay.
    out = captured([&] { EXPECT_EQ(rpSetupParameterList(write("c.in", "3\n[A] \"%d\"\n")), -1); });
    EXPECT_EQ(out,
              "Error: unexpected end of parameter list file after 1 parameters. Expecting 3\n");
    rpSetupValuesInList("8");
    EXPECT_EQ(replaced("[A]"), "8");

    // Malformed lines are skipped and count as read; the run goes on.
    const std::string long_line = "[L] \"%d\"" + std::string(250, ' ');
    const std::string long_key = "[" + std::string(26, 'k') + "] \"%d\"";
    // Four of the five counted lines are malformed and each is skipped with a message. The list is
    // still accepted, and only [OK] is kept.
    out = captured([&] {
        EXPECT_EQ(rpSetupParameterList(write("d.in", "5\nno brackets\n] [\n" + long_line + "\n" +
                                                         long_key + "\n[OK] \"%d\"\n")),
                  0);
    });
    EXPECT_EQ(out, "Error: Improperly formatted line in the replacement parameter file\n"
                   "line:no brackets\n"
                   "Error: Improperly formatted line in the replacement parameter file\n"
                   "line:] [\n"
                   "Error: Improperly formatted line in the replacement parameter file\n"
                   "line:" +
                       long_line +
                       "\n---> A line may hold at most 253 characters\n"
                       "Error: Improperly formatted line in the replacement parameter file\n"
                       "line:" +
                       long_key +
                       "\n---> A key may hold at most 27 characters, brackets "
                       "included\n");
    EXPECT_EQ(errptr.code, ERR_NONE);
    rpSetupValuesInList("6");
    EXPECT_EQ(replaced("[OK]"), "6");

    // A refused format names the file and stops the run; the other keys are still read.
    const std::string bad = write("e.in", "2\n[X] \"%n\"\n[Y] \"%d\"\n");
    // The return value is not checked; the stop code and the later [Y] are what matter.
    out = captured([&] { rpSetupParameterList(bad); });
    EXPECT_NE(out.find("Refused format of key [X] in the parameter list file " + bad),
              std::string::npos);
    EXPECT_EQ(errptr.code, ERR_STOP);
    rpSetupValuesInList("3");
    EXPECT_EQ(replaced("[Y]"), "3");
}

TEST_F(Replace, Reports) {
    setup("2\n[MANN] \"%6.3lf\"\n[KS] \"%d\"\n", "0.05 12");
    // Three substitutions of one key make the count 3 for the report below.
    EXPECT_EQ(replaced("[MANN] [MANN] [MANN]"), " 0.050  0.050  0.050");

    const std::string path = dir + "/summary%s.txt";
    std::string name = path;
    gFILE summary;
    ASSERT_TRUE(summary.open(name, "w"));
    std::string out = captured([&] {
        // Flag 0 writes each report both to the file and to the screen. The screen lines are
        // indented by one space and the file lines by two.
        rpPrintValuesInList(summary, 0);
        report_total_replaced(summary, 0);
    });
    const std::string values_screen = "\nUsing replacement values:\n"
                                      " [MANN]         =  0.050\n"
                                      " [KS]           = 12\n\n";
    const std::string totals_screen = "\nTotal times a value was replaced: 3\n\n"
                                      "\nWas replacement value used?:\n"
                                      " [MANN]         = Yes\n"
                                      " [KS]           = No\n\n";
    EXPECT_EQ(out, values_screen + totals_screen);

    // The count starts again; quiet (toolbox) runs write to the file only.
    out = captured([&] { report_total_replaced(summary, 1); });
    EXPECT_EQ(out, "");
    // The header lists the keys, each followed by a tab.
    rpWriteFileHeader(summary);
    summary.close();
    EXPECT_EQ(read_file(path), "\nUsing replacement values:\n"
                               "  [MANN]         =  0.050\n"
                               "  [KS]           = 12\n\n"
                               "\nTotal times a value was replaced: 3\n\n"
                               "\nWas replacement value used?:\n"
                               "  [MANN]         = Yes\n"
                               "  [KS]           = No\n\n"
                               "\nTotal times a value was replaced: 0\n\n"
                               "\nWas replacement value used?:\n"
                               "  [MANN]         = Yes\n"
                               "  [KS]           = No\n\n"
                               "[MANN]\t[KS]\t");

    // Super-quiet silences the screen copy.
    errptr.quiet = true;
    gFILE none;
    EXPECT_EQ(captured([&] { report_total_replaced(none, 0); }), "");
}

// Calibration values reach the keys in list order; the switch stays on across runs.
TEST_F(Replace, CalibrationValuesAndLifecycle) {
    // Replacement is off until values arrive.
    EXPECT_EQ(DoingReplace(), 0);
    ASSERT_EQ(rpSetupParameterList(write("p.in", "3\n[A] \"%.2f\"\n[B] \"%d\"\n[C] \"%s\"\n")), 0);
    // Keys without a value yet are left in place with a message.
    std::string line = "[A]";
    EXPECT_NE(captured([&] {
                  rpReplaceValues(line);
              }).find("Error: no value has been set for the replace key [A]"),
              std::string::npos);
    EXPECT_EQ(line, "[A]");

    const double values[] = {-1.0, 0.125, 2.6, 9.0};
    // The _sce form takes the values from index 1, so A = 0.125 ("0.12") and B = 2.6, which "%d"
    // prints as 3. rpCalibReplace takes them from index 0, so A = -1.0 and B = 0.125, which prints
    // as 0.
    rpCalibReplace_sce(values, 3);
    EXPECT_EQ(DoingReplace(), 1);
    EXPECT_EQ(replaced("[A] [B]"), "0.12 3");
    rpCalibReplace(values, 3);
    EXPECT_EQ(replaced("[A] [B]"), "-1.00 0");

    // The end of a run empties the list; the switch stays on, so every "[" is reported.
    rpDestroyReplaceSet();
    EXPECT_EQ(DoingReplace(), 1);
    line = "[A]";
    EXPECT_EQ(captured([&] { rpReplaceValues(line); }),
              "Error: unable to match replace pair: [A]\n");
}

// The line readers substitute from the moment replacement is switched on (by a value file or
// by calibration values), in lines of any file, and no longer once it is reset.
TEST_F(Replace, LineReadersSubstituteOnceSwitchedOn) {
    const std::string input = write("input.txt", "MANNING_N [MANN]\n");
    // The input file is opened again on each call, so each read sees the replacement state at that
    // moment.
    auto first_line = [&] {
        gFILE f;
        std::string name = input;
        EXPECT_TRUE(f.open(name, "r"));
        da_line line;
        EXPECT_EQ(daGetLine(line, f), 1);
        return line.text;
    };
    ASSERT_EQ(rpSetupParameterList(write("korve.in", "1\n[MANN] \"%6.3lf\"\n")), 0);
    // Reading the list alone does not switch substitution on; the line comes back unchanged.
    EXPECT_EQ(first_line(), "MANNING_N [MANN]"); // a list alone switches nothing on
    ASSERT_EQ(rpReadValueFile(write("values.in", "0.05\n")), 0);
    EXPECT_EQ(first_line(), "MANNING_N  0.050");

    rpResetReplaceState();
    // After a reset the line readers stop substituting, even for a key that was replaced before.
    EXPECT_EQ(first_line(), "MANNING_N [MANN]");
    ASSERT_EQ(rpSetupParameterList(write("korve.in", "1\n[MANN] \"%5.2lf\"\n")), 0);
    const double values[] = {0.0, 0.125};
    // n = 1 with the _sce form uses values[1], so 0.125 with "%5.2lf" gives " 0.12".
    rpCalibReplace_sce(values, 1);
    EXPECT_EQ(first_line(), "MANNING_N  0.12");
}
