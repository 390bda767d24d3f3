// The estimation toolbox's Jacobian by finite differences and its secant update, with a
// stand-in model that computes its outputs from "values.in" as the model would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/jacobian.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/pest_io.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;

// The stand-in's outputs from the natural values of every parameter (1-based), and the value
// files it was given.
std::function<std::vector<double>(const std::vector<double>&)> model_function;
// Every values.in text in the order the runs saw it; entry 0 is the base run's.
std::vector<std::string> values_seen;

int stand_in_model(const char*, const char*) {
    const std::string text = read_file("values.in");
    values_seen.push_back(text);
    std::istringstream in(text);
    // A leading 0 makes x 1-based, so x[k] is parameter k, fixed and tied ones included.
    std::vector<double> x(1, 0.0);
    double v;
    while (in >> v)
        x.push_back(v);
    std::string out;
    char line[64];
    for (double y : model_function(x)) {
        // With 17 significant digits a double comes back unchanged through model.out.
        std::snprintf(line, sizeof line, "%.17g\n", y);
        out += line;
    }
    write_file("model.out", out);
    return 0;
}

struct param_setting {
    std::string name, trans;
    // For a log parameter, value, lower and upper are log10 of the natural values; the natural
    // value is what reaches values.in.
    double value, lower, upper; // held values (log10 for "log")
    // parent names the parameter that a "tied" parameter follows.
    std::string group, parent;
};

class ToolboxJacobian : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work.ok());
        // Each test's model runs go to stand_in_model, and the record of value files starts empty.
        tb_set_model_run(stand_in_model);
        values_seen.clear();
    }
    void TearDown() override {
        // The files and J are released before the hook is cleared.
        reset();
        tb_set_model_run(nullptr);
    }

    void reset() {
        // The instruction files are closed only if build opened them, so reset is harmless when
        // called twice.
        if (open_) ClosePESTInstructionFiles(&c, &table);
        open_ = false;
        // J is freed with the same bounds it was allocated with, so rows and cols must not change
        // between allocation and this call.
        if (J) free_dmatrix(J, 1, rows, 1, cols);
        J = nullptr;
    }

    // A record with the parameters, the groups of every scheme and `nobs` observations read
    // from "model.out", one a line.
    void build(const std::vector<param_setting>& params, int nobs, int nprior = 0) {
        // Calling build again inside a test releases the previous table and matrix first.
        reset();
        c = PESTControlFile();
        c.NPAR = static_cast<int>(params.size());
        c.params.resize(c.NPAR + 1);
        for (int i = 1; i <= c.NPAR; ++i) {
            const param_setting& s = params[i - 1];
            PESTParameter& p = c.params[i];
            p.PARNME = s.name;
            p.PARTRANS = s.trans;
            p.PARVAL1 = s.value;
            p.PARLBND = s.lower;
            p.PARUBND = s.upper;
            p.PARGP = s.group;
            p.PARTIED = s.parent;
        }
        // One group per combination of forcing and derivative method: g2 always two-point, g3o and
        // g3p three-point outside_pts and parabolic, gs switch, gb best_fit, and gx an unknown
        // method.
        const std::vector<std::vector<std::string>> groups = {
            {"g2", "always_2", "parabolic"},  {"g3o", "always_3", "outside_pts"},
            {"g3p", "always_3", "parabolic"}, {"gs", "switch", "outside_pts"},
            {"gb", "always_3", "best_fit"},   {"gx", "always_3", "other"}};
        c.NPARGP = static_cast<int>(groups.size());
        c.groups.resize(c.NPARGP + 1);
        for (int g = 1; g <= c.NPARGP; ++g) {
            c.groups[g].PARGPNME = groups[g - 1][0];
            c.groups[g].FORCEN = groups[g - 1][1];
            c.groups[g].DERMTHD = groups[g - 1][2];
        }
        c.NOBS = nobs;
        // Prior-information rows follow the observation rows in J.
        c.NPRIOR = nprior;
        c.observations.resize(nobs + 1);
        std::string ins = "pif ~\n";
        for (int i = 1; i <= nobs; ++i) {
            c.observations[i].OBSNME = "o" + std::to_string(i);
            // Observation i sits on line i of model.out: each instruction moves down one more line
            // and reads columns 1 to 40.
            ins += "l1 [o" + std::to_string(i) + "]1:40\n";
        }
        write_file("model.ins", ins);
        c.NINSFLE = 1;
        c.instructionFiles.resize(2);
        c.instructionFiles[1] = PESTInstructionFile{"model.ins", "model.out"};
        c.postBatchFile = "true";
        // numAdjustable, set by NumAdjustableParams, sizes the map and J's columns, so it comes
        // first.
        NumAdjustableParams(&c);
        DetermineTiedParamRatios(&c);
        map.assign(c.numAdjustable + 1, 0);
        IndexMapping(&c, map.data());
        ASSERT_EQ(OpenPESTInstructionFiles(&c, &table), 0);
        open_ = true;
        // J has one row per observation and per prior item, and one column per adjustable
        // parameter.
        rows = nobs + nprior;
        cols = c.numAdjustable;
        J = dmatrix(1, rows, 1, cols);
        // J starts at zero, so a test can tell which entries a computation wrote.
        for (int i = 1; i <= rows; ++i)
            for (int k = 1; k <= cols; ++k)
                J[i][k] = 0.0;
    }

    // The base run: `simulated` at the current values.
    void base_run() {
        int calls = 0;
        tb_outputs out;
        // A local counter keeps the base run out of the fixture's calls, which counts only
        // Jacobian runs.
        ASSERT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &calls, &out), 0);
        tb_store_outputs(&c, out, VALUES_CURRENT);
    }

    // ModelSensitivityMatrix with its screen output.
    int jacobian(int iteration, int three_point, std::string* screen, int* last_cyclic = nullptr) {
        int last = 0;
        char a0[] = "korve", a1[] = "-slm", a2[] = "case.pst";
        // The argument list ends in a null pointer.
        char* argv[] = {a0, a1, a2, nullptr};
        FileWrite names;
        FileWrite2 templates;
        ::testing::internal::CaptureStdout();
        // The names and template tables are empty here; last_cyclic falls back to a local when the
        // test does not follow the cyclic walk.
        const int status =
            ModelSensitivityMatrix(&c, map.data(), &names, J, &calls, three_point, &templates,
                                   &table, iteration, last_cyclic ? last_cyclic : &last, argv);
        *screen = ::testing::internal::GetCapturedStdout();
        return status;
    }

    korve_test::WorkInTempDir work{"korve_toolbox_jacobian"};
    PESTControlFile c;
    FileWrite2 table;
    std::vector<int> map;
    double** J = nullptr;
    // calls adds up over every jacobian call in a test, for example 2 and then 6.
    int rows = 0, cols = 0, calls = 0;
    bool open_ = false;
};

std::string progress(int done) {
    const std::string text = std::to_string(done) + " runs completed.";
    // The backspaces, one per character, bring the cursor back so the next count overwrites this
    // one; "1 runs completed." is 17 characters.
    return text + std::string(text.size(), '\b');
}

TEST_F(ToolboxJacobian, TwoPointColumnsAndTheScreen) {
    // f is fixed, so J has three columns: a, b and c.
    build({{"a", "none", 2.0, -10, 10, "g2", ""},
           {"f", "fixed", 7.0, 0, 10, "g2", ""},
           {"b", "none", -4.0, -10, 10, "g2", ""},
           {"c", "log", 1.0, -3, 3, "g2", ""}},
          2);
    // Linear in a, b and log10(c): two-point derivatives are exact to the rounding of the
    // eight digits "values.in" carries.
    model_function = [](const std::vector<double>& x) {
        // o1 = 3a - 2b + 5·log10(c), o2 = a + f·b with f = 7. The derivatives are taken against
        // held values, so c's column is 5 and 0.
        return std::vector<double>{3.0 * x[1] - 2.0 * x[3] + 5.0 * std::log10(x[4]),
                                   x[1] + x[2] * x[3]};
    };
    base_run();
    std::string screen;
    ASSERT_EQ(jacobian(1, 0, &screen), 0);
    // The header gives the number of runs, each run prints its count, and two line feeds close the
    // output.
    EXPECT_EQ(screen, "Calculating Jacobian matrix: running model 3 times ...\n" + progress(1) +
                          progress(2) + progress(3) + "\n\n");
    // 17 to 20 backspaces for one to four digits, nothing from 10000 runs on.
    for (int done : {1, 10, 100, 9999, 10000}) {
        ::testing::internal::CaptureStdout();
        tb_print_runs_completed(done);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), done < 10000 ? progress(done) : "");
    }
    // 9999 gives 20 characters followed by 20 backspaces.
    EXPECT_EQ(progress(9999).size(), 40u);
    // One run per column; the base run is not counted.
    EXPECT_EQ(calls, 3);
    const double expected[3][4] = {{0, 0, 0, 0}, {0, 3.0, -2.0, 5.0}, {0, 1.0, 7.0, 0.0}};
    for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(J[i][k], expected[i][k], 1e-5 * std::max(1.0, std::fabs(expected[i][k])))
                << i << "," << k;
    // Each column at +1 %: a 2.02, b -3.96, c 10.1.
    ASSERT_EQ(values_seen.size(), 4u);
    // The fixed f still goes into values.in, and c is written at its natural value.
    EXPECT_EQ(values_seen[1], "2.0200000E+00 7.0000000E+00 -4.0000000E+00 1.0000000E+01 ");
    EXPECT_EQ(values_seen[2], "2.0000000E+00 7.0000000E+00 -3.9600000E+00 1.0000000E+01 ");
    EXPECT_EQ(values_seen[3], "2.0000000E+00 7.0000000E+00 -4.0000000E+00 1.0100000E+01 ");

    // Flag 0 writes each row of J as "%lf" values separated by tabs.
    tb_write_jac_file(J, rows, cols, 0);
    char line[256];
    std::string expected_file;
    for (int i = 1; i <= rows; ++i) {
        for (int k = 1; k <= cols; ++k) {
            std::snprintf(line, sizeof line, "%lf\t", J[i][k]);
            expected_file += line;
        }
        expected_file += "\n";
    }
    EXPECT_EQ(read_file("jac.txt"), expected_file);
    EXPECT_EQ(read_file("jac.txt").substr(0, 10), "3.000000\t-");
    // Flag 1 leaves jac.txt empty.
    tb_write_jac_file(J, rows, cols, 1);
    EXPECT_EQ(read_file("jac.txt"), "");
}

// The perturbed held values of one parameter: p1 (and p2 for three-point groups).
TEST_F(ToolboxJacobian, PerturbationTable) {
    struct perturbation_case {
        const char* what;
        param_setting param;
        int at_upper, at_lower;
        double p1, p2;
    };
    // "tiny": a log parameter whose value is below 1e-8.
    const double l = std::log10(20.0), l50 = std::log10(50.0), l02 = std::log10(0.02);
    const std::vector<perturbation_case> cases = {
        {"up 1 %", {"p", "none", 5.0, 0, 10, "g2", ""}, 0, 0, 5.05, 0},
        {"negative value", {"p", "none", -5.0, -10, 10, "g2", ""}, 0, 0, -4.95, 0},
        {"down from PARUBND", {"p", "none", 9.95, 0, 10, "g2", ""}, 0, 0, 9.8505, 0},
        {"at PARUBND", {"p", "none", 10.0, 0, 10, "g2", ""}, 1, 0, 9.9, 0},
        {"cut at PARLBND", {"p", "none", 10.0, 9.95, 10, "g2", ""}, 1, 0, 9.95, 0},
        {"0", {"p", "none", 0.0, -1, 1, "g2", ""}, 0, 0, 0.01, 0},
        {"0 at PARUBND", {"p", "none", 0.0, -1, 0, "g2", ""}, 1, 0, -0.01, 0},
        {"0, PARUBND 0.005", {"p", "none", 0.0, -1, 0.005, "g2", ""}, 0, 0, -0.01, 0},
        {"log", {"p", "log", l, -3, 3, "g2", ""}, 0, 0, std::log10(20.2), 0},
        {"log at PARUBND", {"p", "log", l, -3, l, "g2", ""}, 1, 0, std::log10(19.8), 0},
        {"tiny log", {"p", "log", -9.0, -12, 3, "g2", ""}, 0, 0, -2.0, 0},
        {"tiny log at PARUBND", {"p", "log", -9.0, -12, -9, "g2", ""}, 1, 0, 2.0, 0},
        {"3-point inside", {"p", "none", 5.0, 0, 10, "g3o", ""}, 0, 0, 5.05, 4.95},
        {"3-point at PARUBND", {"p", "none", 10.0, 0, 10, "g3o", ""}, 1, 0, 9.9, 9.8},
        {"3-point at PARLBND", {"p", "none", 1.0, 1, 10, "g3o", ""}, 0, 1, 1.01, 1.02},
        {"3-point near PARUBND", {"p", "none", 9.95, 0, 10, "g3o", ""}, 0, 0, 9.8505, 9.751},
        {"3-point near PARLBND", {"p", "none", 1.005, 1, 10, "g3o", ""}, 0, 0, 1.0251, 1.01505},
        {"3-point 0", {"p", "none", 0.0, -1, 1, "g3p", ""}, 0, 0, 0.01, -0.01},
        {"3-point 0, PARUBND 0.005", {"p", "none", 0.0, -1, 0.005, "g3p", ""}, 0, 0, -0.01, -0.02},
        {"3-point tiny log", {"p", "log", -9.0, -12, 3, "g3o", ""}, 0, 0, -2.0, 2.0},
        {"3-point tiny log at PARUBND", {"p", "log", -9.0, -12, -9, "g3o", ""}, 1, 0, 2.0, l50},
        {"3-point tiny log at PARLBND", {"p", "log", -9.0, -9, 3, "g3o", ""}, 0, 1, -2.0, l02},
    };
    // The model only echoes the parameter, since this test checks the perturbed values and not J.
    model_function = [](const std::vector<double>& x) { return std::vector<double>{x[1]}; };
    for (const perturbation_case& t : cases) {
        build({t.param}, 1);
        // The bound flags are set after build and before the Jacobian. The cases expect a flagged
        // parameter to be perturbed downward, away from its bound.
        c.params[1].atUpperBound = t.at_upper;
        c.params[1].atLowerBound = t.at_lower;
        std::string screen;
        ASSERT_EQ(jacobian(1, 0, &screen), 0) << t.what;
        EXPECT_NEAR(c.params[1].perturbedValue1, t.p1, 1e-12) << t.what;
        // Cases with p2 = 0 are two-point and have no second value to check.
        if (t.p2 != 0.0) {
            EXPECT_NEAR(c.params[1].perturbedValue2, t.p2, 1e-12) << t.what;
        }
        // Never a zero increment.
        EXPECT_TRUE(std::isfinite(J[1][1])) << t.what;
    }
}

// Three-point derivatives of a quadratic at a point inside the bounds are exact, the tied
// child follows its parent into "values.in", and the always_3 groups take two runs a column.
TEST_F(ToolboxJacobian, ThreePointDerivativesOfAQuadratic) {
    // t is tied to a at 4 with a = 2, a ratio of 2. It gets no column and moves with a in every
    // run.
    build({{"a", "none", 2.0, -10, 10, "g3o", ""},
           {"b", "none", -3.0, -10, 10, "g3p", ""},
           {"t", "tied", 4.0, 0, 100, "g2", "a"}},
          2);
    // o1 = 1.5a² - 2a + 0.5b² + 7, o2 = ab + 3b² + t.
    model_function = [](const std::vector<double>& x) {
        return std::vector<double>{1.5 * x[1] * x[1] - 2.0 * x[1] + 0.5 * x[2] * x[2] + 7.0,
                                   x[1] * x[2] + 3.0 * x[2] * x[2] + x[3]};
    };
    base_run();
    std::string screen;
    ASSERT_EQ(jacobian(1, 0, &screen), 0);
    // Two runs for each of a and b, and none for t.
    EXPECT_EQ(screen.substr(0, 55), "Calculating Jacobian matrix: running model 4 times ...\n");
    EXPECT_EQ(calls, 4);
    // The child t = 2 a follows a: d(o2)/da = b + 2 (through t).
    const double expected[3][3] = {
        {0, 0, 0}, {0, 3.0 * 2 - 2.0, -3.0}, {0, -3.0 + 2.0, 2.0 - 18.0}};
    for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 2; ++k)
            EXPECT_NEAR(J[i][k], expected[i][k], 1e-5 * std::fabs(expected[i][k])) << i << k;
    ASSERT_EQ(values_seen.size(), 5u);
    // a up 1 % to 2.02 with t at 4.04, then down to 1.98 with t at 3.96; b moves by 1 % of |b|,
    // from -3 to -2.97.
    EXPECT_EQ(values_seen[1], "2.0200000E+00 -3.0000000E+00 4.0400000E+00 ");
    EXPECT_EQ(values_seen[2], "1.9800000E+00 -3.0000000E+00 3.9600000E+00 ");
    EXPECT_EQ(values_seen[3], "2.0000000E+00 -2.9700000E+00 4.0000000E+00 ");
}

TEST_F(ToolboxJacobian, SwitchGroupsAndUnsupportedMethods) {
    // Both parameters are in a switch group: two-point until three_point is set.
    build({{"a", "none", 2.0, -10, 10, "gs", ""}, {"b", "none", 3.0, -10, 10, "gs", ""}}, 1);
    model_function = [](const std::vector<double>& x) {
        return std::vector<double>{x[1] * x[1] + x[2]};
    };
    base_run();
    std::string screen;
    ASSERT_EQ(jacobian(1, 0, &screen), 0);
    EXPECT_EQ(calls, 2);
    // Forward difference of a² at 2 with step 0.02: (4.0804 - 4) / 0.02 = 4.02.
    EXPECT_NEAR(J[1][1], 4.02, 1e-5); // forward difference of a square
    // With three_point set, each switch column takes two runs, so 4 more runs for a total of 6.
    ASSERT_EQ(jacobian(2, 1, &screen), 0);
    EXPECT_EQ(calls, 6);
    EXPECT_NEAR(J[1][1], 4.0, 1e-5); // central difference: exact
    EXPECT_EQ(screen.substr(0, 55), "Calculating Jacobian matrix: running model 4 times ...\n");

    // "best_fit": the columns before it are computed, then its lines and status 1.
    build({{"a", "none", 2.0, -10, 10, "g2", ""},
           {"b", "none", 3.0, -10, 10, "gb", ""},
           {"c", "none", 3.0, -10, 10, "g2", ""}},
          1);
    // The old model function a² + b still applies.
    base_run();
    calls = 0;
    // a's run is made; b's best_fit column stops the computation with status 1 before c is
    // computed.
    ASSERT_EQ(jacobian(1, 0, &screen), 1);
    EXPECT_EQ(calls, 1);
    // The header still announces all 4 runs, 1 for a, 2 for b and 1 for c, counted before the
    // refusal.
    EXPECT_EQ(screen, "Calculating Jacobian matrix: running model 4 times ...\n" + progress(1) +
                          "\nThe toolbox does not support the 'best_fit' method\n"
                          "of three point derivatives calculation.\n\n"
                          "The toolbox does support the 'outside_pts' and\n"
                          "'parabolic' methods of three point derivatives calculation.\n\n"
                          "If you are using three point derivatives calculation,\n"
                          "please alter DERMTHD in the control file accordingly.\n\n\n");
    EXPECT_NEAR(J[1][1], 4.02, 1e-5);

    // A method outside the known ones makes no run; the column keeps its content.
    build({{"a", "none", 2.0, -10, 10, "gx", ""}}, 1);
    model_function = [](const std::vector<double>& x) { return std::vector<double>{x[1]}; };
    base_run();
    // A sentinel value shows whether the column was written.
    J[1][1] = 42.0;
    calls = 0;
    ASSERT_EQ(jacobian(1, 0, &screen), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(J[1][1], 42.0);
}

// The secant method's column choices and their run counts.
TEST_F(ToolboxJacobian, CyclicColumns) {
    std::vector<param_setting> six;
    for (int i = 1; i <= 6; ++i)
        six.push_back(
            {"p" + std::to_string(i), i == 5 ? "fixed" : "none", 1.0 * i, -10, 10, "g2", ""});
    build(six, 1);
    c.slmMethod = 1;
    c.slmCyclicColumns = 2;
    int last = 4;
    // From 4 the walk passes the fixed p5, takes p6, then wraps to p1; last becomes the final
    // choice.
    EXPECT_EQ(tb_cyclic_parameters(&c, &last), (std::vector<int>{6, 1}));
    EXPECT_EQ(last, 1);
    last = 6; // from the last parameter the walk starts at 1
    EXPECT_EQ(tb_cyclic_parameters(&c, &last), (std::vector<int>{1, 2}));

    struct choice_case {
        int method, full_update;
        double phi_ratio;
        int columns, iteration;
        tb_jacobian_columns expected;
    };
    // Method 0 always computes all columns, and so does iteration 1. A full update happens only
    // when phiRatio exceeds slmFullUpdateRatio (0.6 > 0.5). Otherwise the cyclic columns are used,
    // or none when their count is 0.
    for (const choice_case& t : std::vector<choice_case>{
             {0, 0, 1.0, 2, 5, TB_COLUMNS_ALL},
             {1, 0, 1.0, 2, 1, TB_COLUMNS_ALL},
             {1, 1, 0.6, 2, 3, TB_COLUMNS_ALL},
             {1, 1, 0.5, 2, 3, TB_COLUMNS_CYCLIC}, // a ratio equal to the setting is no reason
             {1, 0, 0.9, 2, 3, TB_COLUMNS_CYCLIC},
             {1, 0, 0.9, 0, 3, TB_COLUMNS_NONE},
         }) {
        c.slmMethod = t.method;
        c.slmFullUpdate = t.full_update;
        c.slmFullUpdateRatio = 0.5;
        c.phiRatio = t.phi_ratio;
        c.slmCyclicColumns = t.columns;
        EXPECT_EQ(tb_jacobian_choice(&c, t.iteration), t.expected);
    }

    // More cyclic columns than adjustable parameters: counted as often as chosen, computed
    // once; an inverse-weight parameter is counted and makes no run.
    build({{"p1", "none", 1.0, -10, 10, "g2", ""}, {"iw_og", "none", 1.0, -10, 10, "g2", ""}}, 1);
    model_function = [](const std::vector<double>& x) { return std::vector<double>{5 * x[1]}; };
    base_run();
    c.slmMethod = 1;
    c.slmCyclicColumns = 3;
    c.phiRatio = 1.0;
    // A sentinel shows that the iw_og column is written, to 0.
    J[1][2] = 9.0;
    // Three picks starting after parameter 2 are 1, 2, 1: counted three times in the header, yet
    // p1 runs once and iw_og not at all, ending the walk at 1.
    int cyclic_last = 2;
    std::string screen;
    ASSERT_EQ(jacobian(2, 0, &screen, &cyclic_last), 0);
    EXPECT_EQ(screen.substr(0, 55), "Calculating Jacobian matrix: running model 3 times ...\n");
    // The base run is not counted, so this 1 is p1's single run.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cyclic_last, 1);
    EXPECT_NEAR(J[1][1], 5.0, 1e-5);
    EXPECT_EQ(J[1][2], 0.0);

    // No columns: the message with 0 and the closing line feeds only.
    c.slmCyclicColumns = 0;
    // A sentinel shows that no column is touched when the choice is no columns.
    J[1][1] = 8.0;
    ASSERT_EQ(jacobian(2, 0, &screen), 0);
    EXPECT_EQ(screen, "Calculating Jacobian matrix: running model 0 times ...\n\n\n");
    // Still 1 from before: no run was made.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(J[1][1], 8.0);
}

// Broyden's update: the secant condition after it, the prior rows kept, a linear model's
// Jacobian unchanged, and no update without a parameter change.
TEST_F(ToolboxJacobian, BroydenUpdate) {
    // Three observations and one prior item, so J has 4 rows and X holds the prior row.
    build({{"a", "none", 2.0, -10, 10, "g2", ""},
           {"b", "log", 0.5, -3, 3, "g2", ""},
           {"c", "none", 1.0, -10, 10, "g2", ""}},
          3, 1);
    double** X = dmatrix(1, 1, 1, 3);
    const double prior_row[4] = {0, 1.0, -2.0, 0.5};
    for (int k = 1; k <= 3; ++k)
        X[1][k] = J[4][k] = prior_row[k];
    const double start[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, -1, 0.5, 4}, {0, 2, 2, 2}};
    for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 3; ++k)
            J[i][k] = start[i][k];
    // The parameter steps, in held values, are 0.3, -0.1 and 0.2; b's log values are used as they
    // stand.
    const double previous[4] = {0, 2.0, 0.5, 1.0}, now[4] = {0, 2.3, 0.4, 1.2};
    const double dy[4] = {0, 0.7, -0.2, 1.1};
    for (int k = 1; k <= 3; ++k) {
        c.params[k].previousValue = previous[k];
        c.params[k].PARVAL1 = now[k];
    }
    // simulated is the run at the previous values and simulated1 the run at the new ones, so the
    // output changes are dy.
    for (int i = 1; i <= 3; ++i) {
        c.observations[i].simulated = 10.0 * i;
        c.observations[i].simulated1 = 10.0 * i + dy[i];
    }
    ASSERT_EQ(BroydenRankOneUpdate(&c, J, X), 0);
    // The secant condition: each updated observation row times the parameter step gives that row's
    // output change.
    for (int i = 1; i <= 3; ++i) {
        double jdp = 0.0;
        for (int k = 1; k <= 3; ++k)
            jdp += J[i][k] * (now[k] - previous[k]);
        EXPECT_NEAR(jdp, dy[i], 1e-12) << i;
    }
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(J[4][k], prior_row[k]);

    // No change of the parameters: nothing to divide by, J stays.
    for (int k = 1; k <= 3; ++k)
        c.params[k].previousValue = c.params[k].PARVAL1;
    const double kept = J[2][2];
    ASSERT_EQ(BroydenRankOneUpdate(&c, J, X), 0);
    EXPECT_EQ(J[2][2], kept);
    EXPECT_TRUE(std::isfinite(J[1][1]));
    // X was allocated by the test, so the test frees it.
    free_dmatrix(X, 1, 1, 1, 3);

    // A linear model: its exact Jacobian satisfies every secant, so a trial run leaves it.
    build({{"a", "none", 2.0, -10, 10, "g2", ""}, {"b", "none", 3.0, -10, 10, "g2", ""}}, 2);
    model_function = [](const std::vector<double>& x) {
        return std::vector<double>{2 * x[1] - x[2], 0.5 * x[1] + 4 * x[2]};
    };
    base_run();
    std::string screen;
    // The exact Jacobian of this linear model, to rounding: 2, -1, 0.5 and 4.
    ASSERT_EQ(jacobian(1, 0, &screen), 0);
    const double before[3][3] = {{0, 0, 0}, {0, J[1][1], J[1][2]}, {0, J[2][1], J[2][2]}};
    for (int k = 1; k <= 2; ++k)
        c.params[k].previousValue = c.params[k].PARVAL1;
    c.params[1].PARVAL1 = 2.5;
    c.params[2].PARVAL1 = 2.2;
    int trial_calls = 0;
    tb_outputs out;
    ASSERT_EQ(tb_evaluate(&c, "-slm", &table, VALUES_CURRENT, false, &trial_calls, &out), 0);
    // The trial's outputs go into simulated1, while simulated keeps the base run at the previous
    // values.
    tb_store_outputs(&c, out, VALUES_PERTURBED1);
    // A null X: this record has no prior rows.
    ASSERT_EQ(BroydenRankOneUpdate(&c, J, nullptr), 0);
    // The exact Jacobian already meets the secant condition, so the update is expected to leave it
    // within 1e-6.
    for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 2; ++k)
            EXPECT_NEAR(J[i][k], before[i][k], 1e-6) << i << k;
}

} // namespace
