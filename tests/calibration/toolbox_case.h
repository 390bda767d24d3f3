// The stand-in model and the small PEST-format cases of the estimation toolbox's search tests:
// the stand-in computes its outputs from "values.in" in this process and writes them for the
// instruction file; write_case writes the control and instruction files of a case.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/toolbox/evaluation.h"
#include "test_util.h"

namespace toolbox_case {

using korve_test::read_file;
using korve_test::write_file;

// Outputs 1..NOBS of the stand-in from the natural values 1..NPAR of "values.in".
inline std::function<std::vector<double>(const std::vector<double>&)> model;
inline int model_runs = 0;
inline std::vector<std::vector<double>> run_values; // the values of every run, in order
inline int stop_at_run = 0; // the run that asks for a stop through "pest.stp" (0: none)

inline std::vector<double> numbers_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> x(1, 0.0);
    double v;
    while (in >> v)
        x.push_back(v);
    return x;
}

inline int stand_in(const char*, const char*) {
    ++model_runs;
    run_values.push_back(numbers_of(read_file("values.in")));
    const std::vector<double> y = model(run_values.back());
    std::string out;
    char line[64];
    for (size_t i = 1; i < y.size(); ++i) {
        std::snprintf(line, sizeof line, "%.15e\n", y[i]);
        out += line;
    }
    write_file("model.out", out);
    if (stop_at_run != 0 && model_runs == stop_at_run) write_file("pest.stp", "1\n");
    return 0;
}

struct case_param {
    std::string name, trans;
    double value, lower, upper;
};

struct case_settings {
    std::string rstfle = "norestart", mode = "estimation";
    int noptmax = 50, numlam = 10;
    double rlambda = 10.0, rlamfac = 2.0, phiratsuf = 0.3, phiredlam = 0.01;
    double phiredstp = 1e-9, relparstp = 1e-9;
    int nphistp = 4, nphinored = 4, nrelpar = 3;
    int slm_method = 0, full_update = 0;
    double full_ratio = 0.5;
    int cyclic = 0;
    double repulsion = 0.2; // the global searches' repulsion distance
    std::string inctyp = "relative", forcen = "always_2", dermthd = "parabolic";
    double derinc = 0.01;
    std::string tied; // "child parent" lines
};

inline std::string number(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// The control file "case.pst" and the instruction file of the stand-in's outputs.
inline void write_case(const case_settings& s, const std::vector<case_param>& params,
                       const std::vector<double>& observed, const std::vector<double>& weights,
                       const std::string& name = "case.pst") {
    std::ostringstream f;
    f << "pcf\n* control data\n" << s.rstfle << " " << s.mode << "\n";
    f << params.size() << " " << observed.size() << " 1 0 1\n0 1 single point 1 0 0\n";
    f << number(s.rlambda) << " " << number(s.rlamfac) << " " << number(s.phiratsuf) << " "
      << number(s.phiredlam) << " " << s.numlam << "\n5.0 5.0 0.001 0\n0.1 w\n";
    f << s.noptmax << " " << number(s.phiredstp) << " " << s.nphistp << " " << s.nphinored << " "
      << number(s.relparstp) << " " << s.nrelpar << "\n1 1 1\n";
    f << s.slm_method << " " << s.full_update << " " << number(s.full_ratio) << " " << s.cyclic
      << " " << number(s.repulsion) << " project.prj\n";
    f << "* parameter groups\ng " << s.inctyp << " " << number(s.derinc) << " 0.0 " << s.forcen
      << " 2.0 " << s.dermthd << "\n";
    f << "* parameter data\n";
    for (const case_param& p : params)
        f << p.name << " " << p.trans << " relative " << number(p.value) << " " << number(p.lower)
          << " " << number(p.upper) << " g 1 0 1\n";
    f << s.tied;
    f << "* observation groups\nog\n* observation data\n";
    std::string ins = "pif ~\n";
    for (size_t i = 0; i < observed.size(); ++i) {
        f << "o" << i + 1 << " " << number(observed[i]) << " " << number(weights[i]) << " og\n";
        ins += "l1 [o" + std::to_string(i + 1) + "]1:40\n";
    }
    f << "* model command line\npre true\n* model input/output\nmodel.ins model.out\n";
    write_file(name, f.str());
    write_file("model.ins", ins);
}

// Tests in a fresh folder with the stand-in as the model run and no post-run command (the
// stand-in writes the outputs itself: no shell per evaluation).
class StandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work.ok());
        tb_set_model_run(stand_in);
        tb_set_post_run([](const std::string&) {});
        model_runs = 0;
        stop_at_run = 0;
        run_values.clear();
    }
    void TearDown() override {
        tb_set_model_run(nullptr);
        tb_set_post_run(nullptr);
    }
    // `entry` on the command line `words`; the screen into *screen.
    template <typename F>
    static int call(F entry, std::vector<std::string> words, std::string* screen) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        const int status = entry(static_cast<int>(words.size()), argv.data());
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (screen) *screen = out;
        return status;
    }

    korve_test::WorkInTempDir work{"korve_search"};
};

// The control file of the built program's cases: a straight line a + b t at t = 1..4 through
// the small project (its Manning's n fixed), in PEST mode `mode`.
inline std::string line_control(const std::string& mode) {
    return "pcf\n* control data\nnorestart " + mode +
           "\n3 4 1 0 1\n0 1 single point 1 0 0\n0.01 2.0 0.3 0.01 10\n5.0 5.0 0.001 0\n"
           "0.1 w\n3 1e-9 4 4 1e-9 3\n1 1 1\n0 0 0.5 0 0.2 small.prj\n"
           "* parameter groups\ng relative 0.01 0.0 always_2 2.0 parabolic\n"
           "* parameter data\nmann fixed relative 0.035 0.01 0.1 g 1 0 1\n"
           "a none relative 1 -10 10 g 1 0 1\nb none relative 1 -10 10 g 1 0 1\n"
           "* observation groups\nog\n* observation data\n"
           "o1 5 1 og\no2 8 1 og\no3 11 1 og\no4 14 1 og\n"
           "* model command line\npre ./post.sh\n* model input/output\nmodel.ins model.out\n";
}

#ifdef KORVE_TEST_DATA
// The small project whose cards read "korve.in" and "values.in", the post-run script that
// turns the values into the line's outputs, its instruction file, and `control` as "line.pst".
inline void write_line_project(const std::string& control) {
    korve_test::copy_small_project("REPLACE_PARAMS korve.in\nREPLACE_VALS values.in\n"
                                   "MANNING_N [mann]\n");
    write_file("post.sh", "#!/bin/sh\nset -- $(cat values.in)\n"
                          "awk -v a=\"$2\" -v b=\"$3\" 'BEGIN { for (t = 1; t <= 4; t++) "
                          "printf \"%.15e\\n\", a + b * t }' > model.out\n");
    std::filesystem::permissions("post.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    write_file("line.pst", control);
    write_file("model.ins", "pif ~\nl1 [o1]1:40\nl1 [o2]1:40\nl1 [o3]1:40\nl1 [o4]1:40\n");
}
#endif

} // namespace toolbox_case
