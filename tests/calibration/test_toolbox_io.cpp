// Template and instruction files of the estimation toolbox, the stop file, and model
// evaluations: with a stand-in model, and through the real driver on a small project that
// takes its trial values by parameter replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "calibration/replace.h"
#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/pest_io.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "run/driver.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;

// Works in a fresh folder: the toolbox's files live in the working directory.
class ToolboxIo : public ::testing::Test {
  protected:
    // Stops each test at once when the working folder reports a failure, so no case writes its
    // files anywhere else.
    void SetUp() override { ASSERT_TRUE(work.ok()); }
    // Clears the model-run hook that some tests install, so a model function set in one test is
    // never called by the next.
    void TearDown() override { tb_set_model_run(nullptr); }

    // A record with the named parameters and observations and one instruction file per pair.
    static PESTControlFile record(const std::vector<std::string>& params,
                                  const std::vector<std::string>& obs,
                                  const std::vector<std::pair<std::string, std::string>>& ins) {
        PESTControlFile c;
        c.NPAR = static_cast<int>(params.size());
        // The vectors are 1-based: element 0 stays default, and parameters 1..NPAR sit at their
        // own index, hence the size NPAR + 1; the same holds for the observations and instruction
        // files below.
        c.params.resize(c.NPAR + 1);
        for (int i = 1; i <= c.NPAR; ++i) {
            c.params[i].PARNME = params[i - 1];
            c.params[i].PARTRANS = "none";
            // Starting values go 10, 20, 30 by position; with k1 = 10 and k2 = 20, the evaluation
            // tests expect a sum of 30 and a second value of 20.
            c.params[i].PARVAL1 = 10.0 * i;
        }
        c.NOBS = static_cast<int>(obs.size());
        c.observations.resize(c.NOBS + 1);
        for (int i = 1; i <= c.NOBS; ++i)
            c.observations[i].OBSNME = obs[i - 1];
        c.NINSFLE = static_cast<int>(ins.size());
        c.instructionFiles.resize(c.NINSFLE + 1);
        for (int i = 1; i <= c.NINSFLE; ++i)
            c.instructionFiles[i] = PESTInstructionFile{ins[i - 1].first, ins[i - 1].second};
        return c;
    }

    korve_test::WorkInTempDir work{"korve_toolbox_io"};
};

TEST_F(ToolboxIo, TemplateCheck) {
    // One template per case: its text, the parameter names in order, the status expected from
    // ReadPESTTemplateFiles, and the parameter index each field resolves to in order, where 0
    // means the field's name matched none yet the field is still counted.
    struct template_case {
        std::string text;
        std::vector<std::string> params;
        int status;
        std::vector<int> fields; // fieldParams[1..]
    };
    const std::vector<template_case> cases = {
        {"ptf #\nvalue # k1 # end\n", {"k1"}, 0, {1}},
        {"ptf #\nvalue # k1 #", {"k1"}, 0, {1}}, // no line end after the closing marker
        {"ptf #\n#K1#\n", {"x", "k1"}, 0, {2}},
        {"ptf #\n#Ksat#\n", {"ksat"}, 0, {1}},
        {"ptf #\n#Ksat#\n", {"KSAT"}, 0, {1}},
        {"ptf #\n#Ksat#\n", {"Ksat"}, 0, {0}}, // only the upper- or lower-case form matches
        {"jtf $\n$a$ $b$ $c\n", {"b", "a"}, 0, {2, 1}}, // the unpaired last marker is ignored
        {"ptx #\n#k1#\n", {"k1"}, 1, {}},
        {"pt\n", {"k1"}, 1, {}},
    };
    for (const template_case& t : cases) {
        // No observations and no instruction files: only the template reader is exercised.
        PESTControlFile c = record(t.params, {}, {});
        c.NTPLFLE = 1;
        // Size 2 gives room for one 1-based template.
        c.templates.resize(2);
        c.templates[1].TEMPFLE = "model.tpl";
        write_file("model.tpl", t.text);
        FileWrite2 table;
        // The templates must be opened into the table before they are read; the table holds the
        // open handles that ReadPESTTemplateFiles uses.
        ASSERT_EQ(OpenPESTTemplateFiles(&c, &table), 0);
        ::testing::internal::CaptureStdout();
        // The screen is captured because a rejected header is reported on standard output rather
        // than through the status alone.
        EXPECT_EQ(ReadPESTTemplateFiles(&c, &table), t.status) << t.text;
        const std::string out = ::testing::internal::GetCapturedStdout();
        ClosePESTTemplateFiles(&c, &table);
        // On a rejected header only the message is checked; the field counts are not compared.
        if (t.status) {
            EXPECT_EQ(out, "\nmodel.tpl is not a valid PEST template file.\n\n");
            continue;
        }
        EXPECT_EQ(c.templates[1].numFields, static_cast<int>(t.fields.size())) << t.text;
        for (std::size_t j = 0; j < t.fields.size(); ++j)
            EXPECT_EQ(c.templates[1].fieldParams[j + 1], t.fields[j]) << t.text;
    }
    // Marker positions count bytes from the start of the file, just after each marker.
    PESTControlFile c = record({"k1"}, {}, {});
    // Two templates: a.tpl is read and keeps its results, then b.tpl fails.
    c.NTPLFLE = 2;
    c.templates.resize(3);
    c.templates[1].TEMPFLE = "a.tpl";
    c.templates[2].TEMPFLE = "b.tpl";
    write_file("a.tpl", "ptf #\nab#k1#\n");
    // The header marker plus 10002 more markers is past the limit of 10000.
    write_file("b.tpl", "ptf #\n" + std::string(10002, '#'));
    FileWrite2 table;
    ASSERT_EQ(OpenPESTTemplateFiles(&c, &table), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ReadPESTTemplateFiles(&c, &table), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error: the template file b.tpl holds more than 10000 markers.\n");
    // Although b.tpl failed, a.tpl's positions stay filled. In "ptf #\nab#k1#\n" the field markers
    // sit at bytes 8 and 11, so their positions are 9 and 12. The header's own marker is not
    // counted, and element 0 is the unused 1-based slot.
    EXPECT_EQ(c.templates[1].markerPositions, (std::vector<int>{0, 9, 12}));
    ClosePESTTemplateFiles(&c, &table);

    // Set-up failures: a missing file, too many files; none at all is fine.
    std::filesystem::remove("b.tpl");
    ::testing::internal::CaptureStdout();
    // With b.tpl gone, the open fails with status 1 and names that file.
    EXPECT_EQ(OpenPESTTemplateFiles(&c, &table), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error: cannot open b.tpl\n");
    // After the failed open the test expects the first slot of the table to hold no handle, even
    // though a.tpl still exists.
    EXPECT_EQ(table.fp[1], nullptr);
    // Twenty-six templates: the count is refused before any file is opened, because the screen
    // shows the limit message alone and not b.tpl's open error.
    c.NTPLFLE = 26;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(OpenPESTTemplateFiles(&c, &table), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nCurrently, slm_qel does not support more than 25 template files.\nPlease modify "
              "and recompile the code to accomodate the unusually large number of template "
              "files.\n\n");
    // With no templates, opening and reading both succeed without touching any file.
    c.NTPLFLE = 0;
    EXPECT_EQ(OpenPESTTemplateFiles(&c, &table), 0);
    EXPECT_EQ(ReadPESTTemplateFiles(&c, &table), 0);
    // Instruction files have the same limit of 25.
    c.NINSFLE = 26;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(OpenPESTInstructionFiles(&c, &table), 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("more than 25 instruction files"),
              std::string::npos);
}

TEST_F(ToolboxIo, InstructionInterpreter) {
    struct ins_case {
        std::string instructions, output;
        // The three entries follow the observations' order in the record; NAN marks a value that
        // must stay unread.
        std::vector<double> want; // q1, flow, obs1 (NAN: not read)
        int status;
        std::string message; // printed after the files' names when the reading fails
    };
    // NAN never compares equal, so the checks below test it with isnan instead of equality.
    const double no = NAN;
    const std::vector<ins_case> cases = {
        {"pif ~\nl1 [q1]1:10\nl1 [flow]1:10\n", "1.5\n2.5\n", {1.5, 2.5, no}, 0, ""},
        {"pif ~\nl1 [Q1]1:10\r\nl1 [FLOW]1:10\r\n", "1.5\r\n2.5\r\n", {1.5, 2.5, no}, 0, ""},
        {"pif ~\nl3 !flow!\n", "1\n2\n3.25 x\n4\n", {no, 3.25, no}, 0, ""},
        {"pif ~\nl3 !flow!\nl3 !q1!\n", "1\n2\n3\n4\n5\n6\n7\n", {6, 3, no}, 0, ""},
        {"pif ~\n~TIME~ w !obs1!\n", "head\nat TIME 12.5 s\n", {no, no, 12.5}, 0, ""},
        {"pif ~\nl1 !q1!\n", "1.5D+02\n", {1.5, no, no}, 0, ""},
        {"pif ~\nl1 !q1!\n", "abc\n", {0, no, no}, 0, ""},
        {"pif ~\nl1 [q1]5:8\n", "abc 42.0\n", {42, no, no}, 0, ""},
        {"pif ~\nl1 t4 !q1!\n", "abc 7\n", {7, no, no}, 0, ""},
        {"pif ~\nl1 !dum! [q1]1:3\n", "5 6\n", {6, no, no}, 0, ""},
        {"pif ~\nl1 [q1]1:5\nl1\nl1\n", "1\n", {1, no, no}, 0, ""}, // advancing to the end
        {"pif ~\n~NOPE~ !q1!\n",
         "a\nb\n",
         {no, no, no},
         1,
         "the output ends before the text \"NOPE\".\n"},
        {"pif ~\nl5 !q1!\n", "1\n", {no, no, no}, 1, "the output ends before the value of q1.\n"},
        {"pif ~\nl99999999999999999999 !q1!\n", // a count past any output, of any size
         "1\n",
         {no, no, no},
         1,
         "the output ends before the value of q1.\n"},
        {"pif ~\nl2 [flow]1:5\n",
         "1\n",
         {no, no, no},
         1,
         "the output ends before the value of flow.\n"},
        {"pif ~\nl1 [q1]1:5\n",
         "x\n",
         {no, no, no},
         1,
         "no number where the value of q1 stands.\n"},
        {"pif ~\nl1 [o9]1:5\n",
         "1\n",
         {no, no, no},
         1,
         "it names the observation o9, which the control file does not have.\n"},
        // Counts and columns are whole numbers, never their leading digits.
        {"pif ~\nl1.5 !q1!\n",
         "1\n",
         {no, no, no},
         1,
         "the line count \"1.5\" on line 2 of the instruction file is not a whole number.\n"},
        {"pif ~\nl1 t2x !q1!\n",
         "1 2\n",
         {no, no, no},
         1,
         "the column count \"2x\" on line 2 of the instruction file is not a whole number.\n"},
        {"pif ~\nl1\nl1 [q1]1e1:12\n",
         "1\n2\n",
         {no, no, no},
         1,
         "the first column \"1e1\" on line 3 of the instruction file is not a whole number.\n"},
    };
    for (const ins_case& t : cases) {
        // Three observations, no parameters, and one instruction/output pair per case.
        PESTControlFile c = record({}, {"q1", "flow", "obs1"}, {{"m.ins", "m.out"}});
        write_file("m.ins", t.instructions);
        write_file("m.out", t.output);
        FileWrite2 table;
        ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
        tb_outputs out;
        // Index 0 is unused, so 4 entries cover observations 1..3.
        out.value.assign(4, 0.0);
        // The read flags start at 0, so only what the interpreter sets shows up as read.
        out.read.assign(4, 0);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(tb_read_output(&c, 1, &table, &out), t.status) << t.instructions;
        const std::string screen = ::testing::internal::GetCapturedStdout();
        ClosePESTInstructionFiles(&c, &table);
        // Values are compared only when the reading succeeded.
        for (int i = 1; i <= 3 && t.status == 0; ++i) {
            if (std::isnan(t.want[i - 1])) {
                EXPECT_EQ(out.read[i], 0) << t.instructions << " obs " << i;
            } else {
                EXPECT_EQ(out.read[i], 1) << t.instructions << " obs " << i;
                // Every expected number is exact in binary (1.5, 3.25, 12.5, 42), so plain
                // equality is used rather than a tolerance.
                EXPECT_EQ(out.value[i], t.want[i - 1]) << t.instructions << " obs " << i;
            }
        }
        // The message names the output file first, then the instruction file, then the reason.
        if (t.status) {
            EXPECT_EQ(screen, "Error reading the model output file m.out through the "
                              "instruction file m.ins: " +
                                  t.message);
        }
    }

    // A value of set 1 goes into simulated1 only; a missing output file fails the reading.
    PESTControlFile c = record({}, {"q1"}, {{"m.ins", "m.out"}});
    // A sentinel value: if simulated changes, the reading wrote to the wrong set.
    c.observations[1].simulated = -1.0;
    write_file("m.ins", "pif ~\nl1 [q1]1:5\n");
    write_file("m.out", "4.5\n");
    FileWrite2 table;
    ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
    // With VALUES_PERTURBED1 the reading goes into simulated1 alone.
    EXPECT_EQ(ModelCommandLineOutput(&c, nullptr, 1, VALUES_PERTURBED1, &table), 0);
    EXPECT_EQ(c.observations[1].simulated1, 4.5);
    EXPECT_EQ(c.observations[1].simulated, -1.0);
    std::filesystem::remove("m.out");
    ::testing::internal::CaptureStdout();
    // With the output removed, the same reading returns 1 and reports that the file cannot be
    // opened.
    EXPECT_EQ(ModelCommandLineOutput(&c, nullptr, 1, VALUES_CURRENT, &table), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error reading the model output file m.out through the instruction file m.ins: "
              "the output file cannot be opened.\n");
    ClosePESTInstructionFiles(&c, &table);
}

// In a death test: what the process prints on the screen goes to standard error as it ends,
// where the death test's matcher sees it.
void screen_to_stderr_at_exit() {
    ::testing::internal::CaptureStdout();
    // EXPECT_EXIT matches the child's standard error, but the toolbox prints on standard output.
    // std::exit runs atexit handlers, so the text captured in the child is moved to stderr before
    // the process ends.
    std::atexit([] {
        const std::string text = ::testing::internal::GetCapturedStdout();
        std::fputs(text.c_str(), stderr);
    });
}

TEST_F(ToolboxIo, SemiFixedObservationsAndStopRequests) {
    PESTControlFile c = record({}, {"q1"}, {{"m.ins", "m.out"}});
    // Parentheses mark a semi-fixed observation. The toolbox refuses it by ending the process with
    // code 1 instead of returning a status.
    write_file("m.ins", "pif ~\nl1 (q1)1:5\n");
    write_file("m.out", "4.5\n");
    FileWrite2 table;
    ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
    tb_outputs out;
    out.value.assign(2, 0.0);
    out.read.assign(2, 0);
    // The trailing std::exit(7) makes the expectation fail if tb_read_output returns instead of
    // ending the process.
    EXPECT_EXIT(
        {
            screen_to_stderr_at_exit();
            tb_read_output(&c, 1, &table, &out);
            std::exit(7);
        },
        ::testing::ExitedWithCode(1),
        ::testing::Eq("Semi-fixed observations are currently not supported with the calibration "
                      "toolbox.\nModify the instruction file(s) accordingly and rerun the "
                      "toolbox.\n"));
    // The death test ran in a child process, so the parent's table is still open and is closed
    // here.
    ClosePESTInstructionFiles(&c, &table);

    // With no pest.stp in the folder there is nothing to act on, and the result is 0.
    EXPECT_EQ(CheckSTPFile(), 0); // none there
    struct stop_case {
        std::string content;
        std::string screen;
    };
    // "1" stops without a word, while "2" and "3" print that they are unsupported; all three end
    // the process with code 0. A leading blank before the 3 is still understood.
    for (const stop_case& s : std::vector<stop_case>{
             {"1\n", ""},
             {"2", "\n\nThe toolbox does not currently support\nceasing execution with a full "
                   "parameter statistics printout.\n\n"},
             {" 3\n", "\n\nThe toolbox does not currently support pausing execution.\n\n"}}) {
        write_file("pest.stp", s.content);
        EXPECT_EXIT(
            {
                screen_to_stderr_at_exit();
                CheckSTPFile();
                std::exit(7);
            },
            ::testing::ExitedWithCode(0), ::testing::Eq(s.screen));
    }
    // Any other content, including an empty file, returns 0 and deletes the stop file, so it is
    // not acted on again.
    for (const char* other : {"0\n", "x\n", ""}) {
        write_file("pest.stp", other);
        EXPECT_EQ(CheckSTPFile(), 0);
        EXPECT_FALSE(std::filesystem::exists("pest.stp")) << other;
    }
}

// The stand-in model writes the sum of the values it is given, as the model would write its
// outputs.
int stand_in_model(const char*, const char*) {
    // values.in holds the parameter values separated by one blank, with a trailing blank.
    const std::string values = read_file("values.in");
    double sum = 0.0;
    std::size_t pos = 0;
    while (pos < values.size()) {
        std::size_t used = 0;
        sum += std::stod(values.substr(pos), &used);
        // stod skips leading whitespace, and the +1 steps over the separator. After the last value
        // plus the trailing blank, pos equals the size and the loop ends; for example "1E+01 2E+01
        // " gives 30.
        pos += used + 1;
    }
    // to_string gives six decimals, for example "30.000000", which the instruction files read over
    // columns 1 to 20.
    write_file("model.out", std::to_string(sum) + "\n");
    return 0;
}

// An observation of the control file that no instruction file reads fails the evaluation:
// it would be fitted at a value no run gave.
TEST_F(ToolboxIo, EvaluationRefusesAnObservationNeverRead) {
    // Every evaluation in this test calls stand_in_model instead of the driver.
    tb_set_model_run(stand_in_model);
    // q3 has no instruction, while total is read from model.out.
    PESTControlFile c = record({"k1", "k2"}, {"total", "q3"}, {{"b.ins", "model.out"}});
    // "true" runs as a post-run command that writes nothing and succeeds.
    c.postBatchFile = "true";
    write_file("b.ins", "pif ~\nl1 [total]1:20\n");
    FileWrite2 table;
    ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
    int calls = 0;
    tb_outputs out;
    ::testing::internal::CaptureStdout();
    // false means this is not the final run; calls counts the model runs. The status is 1 even
    // though the model and total's reading succeeded.
    EXPECT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out), 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                  "Error: no instruction file reads the observation q3 of the control file.\n"),
              std::string::npos);
    ClosePESTInstructionFiles(&c, &table);
}

TEST_F(ToolboxIo, EvaluationWithAStandInModel) {
    tb_set_model_run(stand_in_model);
    PESTControlFile c =
        record({"k1", "k2"}, {"total", "q1"}, {{"a.ins", "script.out"}, {"b.ins", "model.out"}});
    // After the model, the shell runs post.sh, which copies the second value (k2 = 20) into
    // script.out.
    c.postBatchFile = "sh ./post.sh";
    write_file("a.ins", "pif ~\nl1 [q1]1:20\n");
    write_file("b.ins", "pif ~\nl1 [total]1:20\n");
    write_file("post.sh", "#!/bin/sh\nset -- $(cat values.in)\necho \"$2\" > script.out\n");
    FileWrite2 table;
    ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
    int calls = 0;
    tb_outputs out;
    // A single evaluation makes one model run, whatever number of instruction files is read after
    // it.
    ASSERT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out), 0);
    EXPECT_EQ(calls, 1);
    // Observation 1 is total, 10 + 20 from model.out, and observation 2 is q1, 20 from the script.
    EXPECT_EQ(out.value[1], 30.0);
    EXPECT_EQ(out.value[2], 20.0);
    // Storing as VALUES_PERTURBED2 fills simulated2 and leaves simulated at its default 0.
    tb_store_outputs(&c, out, VALUES_PERTURBED2);
    EXPECT_EQ(c.observations[2].simulated2, 20.0);
    EXPECT_EQ(c.observations[2].simulated, 0.0);

    // A script that writes nothing leaves no stale output: the first reading fails, the
    // second succeeds, and the evaluation fails.
    write_file("post.sh", "#!/bin/sh\ntrue\n");
    ::testing::internal::CaptureStdout();
    // script.out from the earlier run does not satisfy a.ins, so it must have been removed before
    // this run. b.ins is still read after a.ins fails.
    EXPECT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out), 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("script.out"), std::string::npos);
    // read[1] is total, read by b.ins from model.out; read[2] is q1, which a.ins could not read.
    EXPECT_EQ(out.read[1], 1);
    EXPECT_EQ(out.read[2], 0);
    // calls accumulates across evaluations: one earlier plus this one.
    EXPECT_EQ(calls, 2);

    // A stop request written by the script ends the process right after the run.
    write_file("post.sh", "#!/bin/sh\nset -- $(cat values.in)\necho \"$2\" > script.out\n"
                          "echo 1 > pest.stp\n");
    // The stop request is checked after the run of a run that is not final, and "1" ends the
    // process with code 0.
    EXPECT_EXIT(
        {
            tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out);
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    // Not in the final run.
    EXPECT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, true, &calls, &out), 0);
    EXPECT_TRUE(std::filesystem::exists("pest.stp"));
    // Removed so that no later evaluation in this test stops on it.
    std::filesystem::remove("pest.stp");

    // A command ended by SIGINT (a Ctrl-C typed while it runs reaches the whole process group)
    // stops the toolbox as the signal would.
    write_file("post.sh", "#!/bin/sh\nkill -INT 0\nsleep 5\n");
    // Flushing before fork keeps buffered output from being written twice, by parent and child.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A process group of its own lets the script's "kill -INT 0" reach only the child, its
        // shell and the script, never the test runner.
        setpgid(0, 0);
        freopen("/dev/null", "w", stdout);
        tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out);
        // _exit skips atexit handlers and stdio flushing; reaching it means the toolbox did not
        // stop, and status 7 fails the checks below.
        _exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have ended by the signal itself, not through an exit code.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    ClosePESTInstructionFiles(&c, &table);
}

// The small project takes its Manning n by parameter replacement; the script copies the
// values to its output, the model itself writes them into its summary.
TEST_F(ToolboxIo, EvaluationThroughTheDriver) {
    // The project setting reads its parameter values from values.in and takes Manning's n from
    // mann.
    korve_test::copy_small_project("REPLACE_PARAMS korve.in\nREPLACE_VALS values.in\n"
                                   "MANNING_N [mann]\n");
    // In the control data, "2 3" gives two parameters and three observations, matching the
    // sections below. The command line runs ./post.sh, and two instruction files read out.txt and
    // the model's summary.
    write_file("case.pst", "pcf\n* control data\nrestart estimation\n2 3 1 0 1\n0 2 single "
                           "point 1 0 0\n5.0 2.0 0.3 0.01 10\n5.0 5.0 0.001 0\n0.1 w\n"
                           "30 0.01 3 3 0.01 3\n1 1 1\n0 0 1.1 1 0.2 small.prj\n"
                           "* parameter groups\ng1 relative 0.01 0.0 switch 2.0 parabolic\n"
                           "* parameter data\nmann none relative 0.04 0.01 0.1 g1 1 0 1\n"
                           "other log factor 300 1 1000 g1 1 0 1\n"
                           "* observation groups\nog\n* observation data\n"
                           "q1 0 1 og\nq2 0 1 og\nq3 0 1 og\n"
                           "* model command line\npre.bat ./post.sh\n"
                           "* model input/output\nout.ins out.txt\nsum.ins small.sum\n");
    write_file("out.ins", "pif ~\nl1 [q1]1:20\nl1 [q2]1:20\n");
    // The summary is searched for the text "[mann]", two whitespace steps follow, and the next
    // word is q3.
    write_file("sum.ins", "pif ~\n~[mann]~ w w !q3!\n");
    // The script prints the first two values, mann then other, one per line.
    write_file("post.sh", "#!/bin/sh\nset -- $(cat values.in)\nprintf '%s\\n%s\\n' \"$1\" \"$2\""
                          " > out.txt\n");
    // The command line runs ./post.sh directly, so it needs execute permission.
    std::filesystem::permissions("post.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    PESTControlFile c;
    char arg[] = "case.pst";
    // The control file's name is the third argument.
    char* argv[] = {const_cast<char*>("korve"), const_cast<char*>("-slm"), arg};
    ASSERT_EQ(ReadPESTControlFileData(&c, 3, argv), 0);
    // Counts the adjustable parameters before the instruction files are opened and the evaluation
    // runs.
    NumAdjustableParams(&c);
    FileWrite2 table;
    ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
    // Each run starts from a cleared error record, default naming and the working folder as
    // project folder, so a run does not inherit the state of the one before it.
    tb_set_model_run([](const char* project, const char* flag) {
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = std::filesystem::current_path().string() + "/";
        SetProjectFolder(folder);
        return main_korve(project, nullptr, flag);
    });
    // Replacement state is cleared before the first run in this test.
    rpResetReplaceState();
    int calls = 0;
    tb_outputs out;
    ::testing::internal::CaptureStdout();
    // true marks the final run, so no stop file is looked for.
    const int status = tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, true, &calls, &out);
    std::string screen = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << screen;
    tb_store_outputs(&c, out, VALUES_CURRENT);
    // q1 and q3 both see mann = 0.04 (q1 through the script, q3 through the summary), and q2 sees
    // other at its natural value of 300, not its logarithm.
    EXPECT_DOUBLE_EQ(c.observations[1].simulated, 0.04);
    EXPECT_DOUBLE_EQ(c.observations[2].simulated, 300.0);
    EXPECT_DOUBLE_EQ(c.observations[3].simulated, 0.04);

    // A post-run word that names no program: the shell says so, and the model's own output
    // is still read; the script's output is gone, so that reading fails.
    c.postBatchFile = "no_such_program_here";
    // A new mann value shows that the summary read afterwards comes from this run.
    c.params[1].PARVAL1 = 0.05;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, true, &calls, &out), 1);
    screen = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no_such_program_here"), std::string::npos) << err;
    EXPECT_NE(err.find("not found"), std::string::npos) << err;
    // out.txt was removed before the run, so q1 is unread; q3 is read from the summary at the new
    // value.
    EXPECT_EQ(out.read[1], 0);
    EXPECT_EQ(out.read[3], 1);
    EXPECT_DOUBLE_EQ(out.value[3], 0.05);
    ClosePESTInstructionFiles(&c, &table);
    // Global replacement, naming and error state are reset so that later tests start clean.
    rpResetReplaceState();
    ResetNamingSettings();
    errptr = err_struct();
}

} // namespace
