// The estimation toolbox's control file: the record it fills, the parameter-list file
// "korve.in" it writes, its refusals (file, line and item), and the parameter bookkeeping and
// value file "values.in" that follow it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration/replace.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/pest_control.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;

// The base control file the tests edit with with(). The fourth line's counts, as the refusals read
// them, are NPAR 2, NOBS 2, NPARGP 1, the prior item count 0 and NOBSGP 1. with() replaces only
// the first match, so each edited piece must appear once, or first where the edit is meant.
const std::string kBase = "pcf\n"
                          "* control data\n"
                          "restart estimation\n"
                          "2 2 1 0 1\n"
                          "0 1 single point 1 0 0\n"
                          "5.0 2.0 0.3 0.01 10\n"
                          "5.0 5.0 0.001 0\n"
                          "0.1 word25\n"
                          "30 0.01 3 3 0.01 3\n"
                          "1 1 1\n"
                          "0 0 1.1 1 0.2 project.prj\n"
                          "* parameter groups\n"
                          "g1 relative 0.01 0.0 switch 2.0 parabolic\n"
                          "* parameter data\n"
                          "k1 none relative 1.5 0.1 10.0 g1 1.0 0.0 1\n"
                          "k2 log factor 10.0 1.0 100.0 g1 1.0 0.0 1\n"
                          "* observation groups\n"
                          "og\n"
                          "* observation data\n"
                          "q1 1.0 1.0 og\n"
                          "q2 2.0 0.5 og\n"
                          "* model command line\n"
                          "pre.bat post.sh\n"
                          "* model input/output\n"
                          "out.ins out.txt\n"
                          "* prior information\n";

// Works in a fresh folder: the reader writes "korve.in" into the working directory.
class ToolboxControl : public ::testing::Test {
  protected:
    // A failed fresh folder is a fatal failure in SetUp, so the test body does not run.
    void SetUp() override { ASSERT_TRUE(work.ok()); }

    // Reads `text` written as `name` (argument `arg`, default the name); stdout is kept.
    int read(const std::string& text, PESTControlFile& c, const std::string& name = "case.pst",
             std::string arg = "") {
        // Each read rewrites the control file under `name`, so one fixture can read several
        // variants in turn.
        write_file(name, text);
        if (arg.empty()) arg = name;
        // `arg` is taken by value so that arg.data() gives a writable buffer for argv. The command
        // line is "korve -slm <arg>".
        char* argv[] = {const_cast<char*>("korve"), const_cast<char*>("-slm"), arg.data()};
        ::testing::internal::CaptureStdout();
        // Status 0 means the record was filled; 1 means a refusal, whose message is in `screen`.
        const int status = ReadPESTControlFileData(&c, 3, argv);
        screen = ::testing::internal::GetCapturedStdout();
        return status;
    }

    // Constructed before SetUp runs, and kept for the whole test, so every file the test writes
    // lands in the temporary folder.
    korve_test::WorkInTempDir work{"korve_toolbox"};
    std::string screen;
};

// `text` with the first `from` replaced by `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
    // A missing pattern is flagged but does not stop the test; the text is then returned
    // unchanged.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(ToolboxControl, ReadsTheRecordAndWritesTheParameterList) {
    // The same file with CRLF line ends must give the same record and the same "korve.in".
    for (bool crlf : {false, true}) {
        PESTControlFile c;
        ASSERT_EQ(read(crlf ? korve_test::with_crlf(kBase) : kBase, c), 0) << screen;
        // The parameter count, then each name in brackets with the print format its values will
        // use.
        EXPECT_EQ(read_file("korve.in"), "2\n[k1] \"%16.8lf\"\n[k2] \"%16.8lf\"\n");
        EXPECT_EQ(c.RSTFLE, "restart");
        EXPECT_EQ(c.NPAR, 2);
        EXPECT_EQ(c.NINSFLE, 1);
        EXPECT_EQ(c.NUMLAM, 10);
        EXPECT_EQ(c.controlWord25, "word25");
        EXPECT_EQ(c.NOPTMAX, 30);
        EXPECT_EQ(c.IEIG, 1);
        EXPECT_EQ(c.slmFullUpdateRatio, 1.1);
        EXPECT_EQ(c.repulsionDistance, 0.2);
        EXPECT_EQ(c.projectFile, "project.prj");
        // The groups, parameters, observations and instruction files are all indexed from 1.
        EXPECT_EQ(c.groups[1].DERMTHD, "parabolic");
        // A log parameter holds logarithms: 10 in [1, 100] gives 1 in [0, 2].
        EXPECT_EQ(c.params[2].PARVAL1, 1.0);
        EXPECT_EQ(c.params[2].PARLBND, 0.0);
        EXPECT_EQ(c.params[2].PARUBND, 2.0);
        EXPECT_EQ(c.params[1].PARVAL1, 1.5);
        EXPECT_EQ(c.observations[2].WEIGHT, 0.5);
        EXPECT_EQ(c.postBatchFile, "post.sh");
        EXPECT_EQ(c.instructionFiles[1].OUTFLE, "out.txt");
        EXPECT_EQ(c.regWeightFactor, 0.0); // no regularisation section
    }
    // A start on the upper bound is marked; the singular value header brings its four words.
    PESTControlFile c;
    // Two edits: k2 starts at its upper bound of 100, and a singular value section "2 5 1e-7 0"
    // goes before the parameter groups. Its second word is MAXSING and its third EIGTHRESH.
    ASSERT_EQ(read(with(with(kBase, "10.0 1.0 100.0", "100.0 1.0 100.0"), "* parameter groups\n",
                        "* singular value decomposition\n2 5 1e-7 0\n* parameter groups\n"),
                   c),
              0)
        << screen;
    // Only k2 starts on a bound.
    EXPECT_EQ(c.params[2].atUpperBound, 1);
    EXPECT_EQ(c.params[1].atUpperBound, 0);
    EXPECT_EQ(c.MAXSING, 5);
    EXPECT_EQ(c.EIGTHRESH, 1e-7);
}

TEST_F(ToolboxControl, FindsTheFileByItsName) {
    struct name_case {
        std::string written, argument;
    };
    // The fourth case's file lies in this subfolder.
    std::filesystem::create_directory("runs");
    // The argument "case" finds "case.pst". The other names are used as written, and controlFile
    // keeps the name actually opened.
    for (const name_case& n : std::vector<name_case>{{"case.pst", "case"},
                                                     {"case.pst", "case.pst"},
                                                     {"case.ctl", "case.ctl"},
                                                     {"./runs/case", "./runs/case"}}) {
        PESTControlFile c;
        EXPECT_EQ(read(kBase, c, n.written, n.argument), 0) << n.argument << screen;
        EXPECT_EQ(c.controlFile, n.written);
    }
    PESTControlFile c;
    char arg[] = "missing";
    char* argv[] = {const_cast<char*>("korve"), const_cast<char*>("-slm"), arg};
    // Removes the "korve.in" left by the reads above, so the check below sees only what the
    // failing call wrote.
    std::filesystem::remove("korve.in");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadPESTControlFileData(&c, 3, argv), 1);
    // A name without an extension is reported with ".pst" appended.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot open missing.pst \n");
    // A run that stops before it knows its project writes nothing in the working folder.
    EXPECT_FALSE(std::filesystem::exists("korve.in"));
}

TEST_F(ToolboxControl, RefusesWhatItCannotUse) {
    struct refusal {
        std::string from, to; // the change to the base file
        int line;             // the line the message names
        std::string message;
    };
    // Some messages are prefixes (the two "more than the " cases), since the screen is searched
    // with find.
    const std::vector<refusal> cases = {
        {"out.ins out.txt\n* prior information\n", "", 25,
         "the file ends where the model input/output is expected"},
        {"2 2 1 0 1", "2 2 1 1 1", 27, "the file ends where prior information item 1 is expected"},
        {"2 2 1 0 1", "2 x 1 0 1", 4, "\"x\" is not a number (NOBS)"},
        {"5.0 5.0 0.001", "5.0 5.0 1e", 7, "\"1e\" is not a number (FACORIG)"},
        {"2 2 1 0 1", "2 2 -1 0 1", 4, "NPARGP is negative (-1)"},
        {"0.01 10\n", "0.01 0\n", 6, "NUMLAM is 0, below 1"},
        {"30 0.01", "-2 0.01", 9, "NOPTMAX is -2, below -1"},
        {"restart estimation", "restart estimate", 3, "\"estimate\" is not a word PESTMODE takes"},
        {"switch 2.0", "sometimes 2.0", 13, "\"sometimes\" is not a word FORCEN takes"},
        {"parabolic\n", "guess\n", 13, "\"guess\" is not a word DERMTHD takes"},
        {"10.0 g1", "10.0 g2", 15, "the parameter k1 names the group g2, which does not exist"},
        {"1.5 0.1 10.0", "1.5 10.0 10.0", 15, "the adjustable parameter k1 has equal bounds"},
        {"k1 none relative 1.5", "k1 tied relative 1.5", 17,
         "the tied parameter k1 names the parent k9, which does not exist"},
        {"pre.bat post.sh\n", "pre.bat\n", 24, "the model command line section needs two words"},
        {"out.ins out.txt", "out.ins values.in", 25,
         "the model output file values.in is values.in, which the toolbox must keep"},
        {"out.ins out.txt", "out.ins ./case.pst", 25,
         "the model output file ./case.pst is case.pst, which the toolbox must keep"},
        {"out.ins out.txt", "out.ins out.ins", 25,
         "the model output file out.ins is out.ins, which the toolbox must keep"},
        {"2 2 1 0 1", "2 2 1 1 1", 27, "prior information item p has more than 10 terms"},
        {"2 2 1 0 1", "2 2 1 1 1", 27,
         "prior information item p: the log term logk1 lacks its \"(\" and \")\""},
        // Counts are bounded by the file before they size anything.
        {"2 2 1 0 1", "2 2147483647 1 0 1", 4, "NOBS is 2147483647, more than the "},
        {"2 2 1 0 1", "2 2 1 0 2147483647", 4, "NOBSGP is 2147483647, more than the "},
        {"0.1 10.0 g1", "nan 10.0 g1", 15, "\"nan\" is not a finite number (parameter 1)"},
        {"q2 2.0 0.5 og", "q1 2.0 0.5 og", 21,
         "the observation name q1 is given again; line 20 gave it first"},
    };
    // Extra text per case, appended after the prior header (same order as above).
    std::vector<std::string> tails(cases.size());
    tails[1] = "";
    // Case 12 makes k1 tied; its tie line must sit before the observation groups (see below), not
    // after the prior header.
    tails[12] = "k1 k9\n";
    // Eleven terms, one more than the allowed 10.
    tails[17] = "p 1 * k1 + 1 * k1 + 1 * k1 + 1 * k1 + 1 * k1 + 1 * k1 + 1 * k1 + 1 * k1 + "
                "1 * k1 + 1 * k1 + 1 * k1 = 1 1 g\n";
    // A log term must be written as log(name).
    tails[18] = "p 1 * logk1 = 1 1 g\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const refusal& r = cases[i];
        std::string text = with(kBase, r.from, r.to);
        // Tie lines follow the parameter data, so this case inserts its line before the
        // observation groups header.
        if (i == 12)
            text = with(text, "* observation groups\n", tails[12] + "* observation groups\n");
        else
            text += tails[i];
        if (i == 0) text = with(kBase, r.from, "");
        PESTControlFile c;
        // A refusal returns 1. The screen must hold the file name, the line and the message
        // together.
        EXPECT_EQ(read(text, c), 1) << r.message;
        EXPECT_NE(screen.find("Error in the control file case.pst, line " + std::to_string(r.line) +
                              ": " + r.message),
                  std::string::npos)
            << screen;
    }
    // The tied parameter's parent of value 0.
    PESTControlFile c;
    // k1 starts at 0 with bounds [-1, 10], and k2 becomes tied to it through the line "k2 k1".
    std::string text = with(with(kBase, "k1 none relative 1.5 0.1", "k1 none relative 0.0 -1"),
                            "k2 log", "k2 tied");
    text = with(text, "* observation groups\n", "k2 k1\n* observation groups\n");
    EXPECT_EQ(read(text, c), 1);
    EXPECT_NE(screen.find("the tied parameter k2 has the parent k1, whose value is 0"),
              std::string::npos)
        << screen;
    // Fixed and tied parameters are never looked up in the groups, nor their bounds compared.
    text = with(with(kBase, "k1 none relative 1.5 0.1 10.0 g1", "k1 fixed relative 1.5 1.5 1.5 gx"),
                "k2 log factor 10.0 1.0 100.0 g1", "k2 tied factor 3.0 3.0 3.0 gy");
    text = with(text, "* observation groups\n", "anything k1\n* observation groups\n");
    EXPECT_EQ(read(text, c), 0) << screen;
    EXPECT_EQ(c.params[2].PARTIED, "k1");
    EXPECT_EQ(c.params[2].tieName, "anything");

    // The Part's own messages: a log parameter with a bound of 0, a prior term without "*".
    EXPECT_EQ(read(with(kBase, "10.0 1.0 100.0", "10.0 0.0 100.0"), c), 1);
    EXPECT_EQ(screen, "\nThe log transformed parameter k2 has an input value less than zero!\n"
                      "Program terminating.\n");
    // An "x" in place of "*" in a prior term.
    EXPECT_EQ(read(with(kBase, "2 2 1 0 1", "2 2 1 1 1") + "p 1 x k1 + 1 * k2 = 1 1 g\n", c), 1);
    EXPECT_EQ(screen, "Error reading prior information");
}

TEST_F(ToolboxControl, PriorInformationAndRegularisation) {
    PESTControlFile c;
    // The prior count is raised to 2. "log(k2)" is stored under the bare name k2. The
    // regularisation line's trailing "extra" is accepted.
    const std::string text = with(kBase, "2 2 1 0 1", "2 2 1 2 1") +
                             "pi1 1.0 * k1 - 2.0 * log(k2) = 0.5 1.0 regul\n"
                             "pi2 -1.0 * k2 = 3 2 regul\n"
                             "* regularisation\n"
                             "1.0 1.05 0.1 2.5 1e-10 1e10 1.3 1e-2 1 extra\n";
    ASSERT_EQ(read(text, c), 0) << screen;
    const PESTPriorInfo& p = c.priorInfo[1];
    EXPECT_EQ(p.numTerms, 2);
    EXPECT_EQ(p.PIFAC[1], 1.0);
    EXPECT_EQ(p.PIFAC[2], -2.0);
    EXPECT_EQ(p.termParams[1], "k1");
    EXPECT_EQ(p.termParams[2], "k2");
    EXPECT_EQ(p.PIVAL, 0.5);
    EXPECT_EQ(p.WEIGHT, 1.0);
    EXPECT_EQ(p.OBGNME, "regul");
    EXPECT_EQ(c.priorInfo[2].PIFAC[1], -1.0);
    EXPECT_EQ(c.priorInfo[2].PILBL, "pi2");
    EXPECT_EQ(c.WFINIT, 2.5);
    // The regularisation weight factor starts from WFINIT, the fourth word, 2.5. WFTOL is the
    // eighth word, 1e-2.
    EXPECT_EQ(c.regWeightFactor, 2.5);
    EXPECT_EQ(c.WFTOL, 1e-2);
}

TEST_F(ToolboxControl, SmallValuesKeepEightSignificantDigits) {
    struct format_case {
        double value, lower, upper;
        std::string format;
    };
    // Small magnitudes widen the decimals. For example, 3e-9 within [1e-10, 1] takes 17 and within
    // [1e-3, 1] takes 16. The 1e-40 row stops at 30.
    for (const format_case& f : std::vector<format_case>{{1.5, 0.1, 10, "%16.8lf"},
                                                         {0.0, 0.0, 1.0, "%16.8lf"},
                                                         {1e-3, 1.0, 2.0, "%16.8lf"},
                                                         {3e-9, 1e-10, 1.0, "%16.17lf"},
                                                         {3e-9, 1e-3, 1.0, "%16.16lf"},
                                                         {-5e-4, -1.0, 1.0, "%16.11lf"},
                                                         {1e-40, 0.0, 1.0, "%16.30lf"}})
        EXPECT_EQ(tb_value_format(f.value, f.lower, f.upper), f.format) << f.value;
    char line[64];
    // With bounds [1e-9, 1e-8] the format gives 3e-9 sixteen decimals: "0.0000000030000000", eight
    // significant digits.
    std::snprintf(line, sizeof line, tb_value_format(3e-9, 1e-9, 1e-8).c_str(), 3e-9);
    EXPECT_EQ(std::string(line), "0.0000000030000000");
}

// Parameters k1 (none), k2 (log), k3 (fixed), k4 (tied to k2), then iw_ names.
TEST_F(ToolboxControl, ParameterBookkeeping) {
    // NPAR becomes 6. Each parameter starts from its own line; k4 is tied to k2 by the line "k4
    // k2".
    std::string text = with(kBase, "2 2 1 0 1", "6 2 1 0 1");
    text = with(text, "k2 log factor 10.0 1.0 100.0 g1 1.0 0.0 1\n",
                "k2 log factor 10.0 1.0 100.0 g1 1.0 0.0 1\n"
                "k3 fixed factor 7.0 1.0 100.0 g1 1.0 0.0 1\n"
                "k4 tied factor 5.0 1.0 100.0 g1 1.0 0.0 1\n"
                "iw_regul none factor 1.0 0.5 100.0 g1 1.0 0.0 1\n"
                "IW_regul none factor -0.5 -1.0 100.0 g1 1.0 0.0 1\n");
    text = with(text, "* observation groups\n", "k4 k2\n* observation groups\n");
    PESTControlFile c;
    ASSERT_EQ(read(text, c), 0) << screen;
    // Counts first, then tie ratios. numAdjustable 4 counts k1, k2 and both iw names. Only the
    // lower-case "iw_" prefix marks a weight parameter, so parameter 6 is not one.
    NumAdjustableParams(&c);
    DetermineTiedParamRatios(&c);
    EXPECT_EQ(c.numAdjustable, 4);
    EXPECT_EQ(c.numFixed, 1);
    EXPECT_EQ(c.numTied, 1);
    EXPECT_EQ(c.numWeightParams, 1);
    EXPECT_EQ(c.params[5].isWeightParam, 1);
    EXPECT_EQ(c.params[5].weightGroupName, "regul");
    EXPECT_EQ(c.params[6].isWeightParam, 0);
    EXPECT_EQ(c.params[4].parentIndex, 2);
    // The ratio is taken in natural values: k4 5.0 over k2 10.0 (held as 1 in log) gives 0.5.
    // Untied parameters hold 1.
    EXPECT_EQ(c.params[4].tieRatio, 0.5);
    EXPECT_EQ(c.params[1].tieRatio, 1.0);
    // The map is indexed from 1 and sized numAdjustable + 1. It lists the adjustable parameters in
    // order, skipping k3 (fixed) and k4 (tied): {0, 1, 2, 5, 6}.
    std::vector<int> map(c.numAdjustable + 1, 0);
    IndexMapping(&c, map.data());
    EXPECT_EQ(map, (std::vector<int>{0, 1, 2, 5, 6}));
    int column = -1;
    FindInIndexes(&c, 2, map.data(), &column);
    EXPECT_EQ(column, 2);
    // For the fixed parameter 3 the column still reads 2 afterwards.
    FindInIndexes(&c, 3, map.data(), &column);
    EXPECT_EQ(column, 2);

    // Natural values in %.7E, each followed by a space. The log k2 held as 1 is written as 10.
    ASSERT_EQ(GenerateValuesInput(&c, VALUES_CURRENT), 0);
    EXPECT_EQ(read_file("values.in"), "1.5000000E+00 1.0000000E+01 7.0000000E+00 "
                                      "5.0000000E+00 1.0000000E+00 -5.0000000E-01 ");
    for (int i = 1; i <= c.NPAR; ++i)
        c.params[i].perturbedValue1 = i;
    // The perturbed values 1 to 6 are written as they are, except log k2: 2 becomes 10^2 = 100.
    // The tied k4 is written as its own 4, not as ratio times its parent.
    c.params[2].perturbedValue1 = 2.0; // log: written as 100
    ASSERT_EQ(GenerateValuesInput(&c, VALUES_PERTURBED1), 0);
    EXPECT_EQ(read_file("values.in"), "1.0000000E+00 1.0000000E+02 3.0000000E+00 "
                                      "4.0000000E+00 5.0000000E+00 6.0000000E+00 ");

    PESTControlFile none;
    // Only the unused slot 0, so no parameter: the file is written empty.
    none.params.resize(1);
    ASSERT_EQ(GenerateValuesInput(&none, VALUES_CURRENT), 0);
    EXPECT_EQ(read_file("values.in"), "");
    std::filesystem::create_directory("values.in.d");
    std::filesystem::remove("values.in");
    // A folder named "values.in" makes the write fail. The call returns 1 and prints its message
    // on stdout.
    std::filesystem::create_directory("values.in");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(GenerateValuesInput(&c, VALUES_CURRENT), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error: the file values.in cannot be written.\n");
}

// 100 parameters, negative values among them, reach parameter replacement whole.
TEST_F(ToolboxControl, HundredParametersReachTheModel) {
    std::string params;
    for (int i = 1; i <= 100; ++i)
        params += "p" + std::to_string(i) + " none factor " + std::to_string(-1000.0 - i) +
                  " -2000 0 g1 1.0 0.0 1\n";
    std::string text = with(kBase, "2 2 1 0 1", "100 2 1 0 1");
    text = with(text,
                "k1 none relative 1.5 0.1 10.0 g1 1.0 0.0 1\n"
                "k2 log factor 10.0 1.0 100.0 g1 1.0 0.0 1\n",
                params);
    PESTControlFile c;
    ASSERT_EQ(read(text, c), 0) << screen;
    ASSERT_EQ(GenerateValuesInput(&c, VALUES_CURRENT), 0);
    // Each value takes 15 bytes ("-1.0010000E+03 "), so 100 of them make 1500.
    EXPECT_GT(read_file("values.in").size(), 1022u);
    // Reset before and after, so replacement state does not carry between tests.
    rpResetReplaceState();
    // Order: the parameter list from "korve.in", the line number 0, then the value file.
    ASSERT_EQ(rpSetupParameterList("korve.in"), 0);
    rpSetLinenum(0);
    ASSERT_EQ(rpReadValueFile("values.in"), 0);
    // The ends of the list, plus p68 and p69. The 68 values before p69 fill 1020 bytes, so p69 is
    // the value that crosses byte 1022.
    for (int i : {1, 68, 69, 100}) {
        std::string line = "[p" + std::to_string(i) + "]";
        rpReplaceValues(line);
        // The bracketed name is replaced in place by its value text.
        EXPECT_EQ(std::stod(line), -1000.0 - i) << line;
    }
    rpResetReplaceState();
}

} // namespace
