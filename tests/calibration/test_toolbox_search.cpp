// The estimation toolbox's search end to end through the -slm mode: a stand-in model that
// computes its outputs from "values.in" (linear least squares, a certified nonlinear problem,
// Rosenbrock's residuals), the stop and limit paths, the restart after a stop request, and the
// mode's refusals and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/gml.h"
#include "calibration/toolbox/restart.h"
#include "calibration/toolbox/slm_mode.h"
#include "calibration/toolbox_case.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;
using namespace toolbox_case;

// What the search held when it ended.
struct capture : gml_policy {
    int calls = 0, n = 0;
    double phi = 0.0;
    std::vector<double> values;           // PARVAL1 of every parameter
    std::vector<std::vector<double>> cov; // the covariance of the adjustable parameters
    void finished(const PESTControlFile* c, const slm_search_state* s) override {
        calls = s->model_calls;
        phi = s->phi;
        n = c->numAdjustable;
        // Clears whatever an earlier call left and puts a zero filler at index 0, so values[i] is
        // parameter i as in the control file's 1-based params array.
        values.assign(1, 0.0);
        for (int i = 1; i <= c->NPAR; ++i)
            values.push_back(c->params[i].PARVAL1);
        // An (n+1) by (n+1) matrix whose row and column 0 stay zero, so cov[i][j] uses the same
        // 1-based indices as the search state's covariance; n counts only the adjustable
        // parameters.
        cov.assign(n + 1, std::vector<double>(n + 1, 0.0));
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                cov[i][j] = s->covariance[i][j];
    }
};

class ToolboxSearch : public StandInTest {
  protected:
    // The -slm mode on `file` with an optional fourth word; the screen into *screen.
    int run(gml_policy* policy = nullptr, const std::string& fourth = "",
            std::string* screen = nullptr, const std::string& file = "case.pst") {
        // The program name, the mode word and the control file; a fourth word such as "/r" is
        // added only when given.
        std::vector<std::string> words = {"korve", "-slm", file};
        if (!fourth.empty()) words.push_back(fourth);
        // policy reaches slm_run unchanged, so a null policy means the search reports its end to
        // no capture.
        return call([&](int argc, char** argv) { return slm_run(argc, argv, policy); }, words,
                    screen);
    }
};

// Solves the 3 x 3 system a x = b by Cramer's rule; *inverse (when given) gets a^-1.
std::vector<double> solve3(const double a[3][3], const double b[3], double inverse[3][3]) {
    // Cofactor expansion along the first row.
    auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // a must be nonsingular: with d zero every x[k] is a division by zero.
    const double d = det(a);
    std::vector<double> x(3);
    // Cramer's rule: x[k] is det of a with column k replaced by b, over det(a).
    for (int k = 0; k < 3; ++k) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = j == k ? b[i] : a[i][j];
        x[k] = det(m) / d;
    }
    // Column k of a^-1 is the solution of a x = e_k; the inner calls pass nullptr, so the
    // recursion goes only one level deep.
    if (inverse)
        for (int k = 0; k < 3; ++k) {
            double e[3] = {0, 0, 0};
            e[k] = 1.0;
            const std::vector<double> col = solve3(a, e, nullptr);
            for (int i = 0; i < 3; ++i)
                inverse[i][k] = col[i];
        }
    return x;
}

// format must take one %s followed by three doubles; snprintf cuts the text at 255 characters.
std::string line_of(const char* format, const std::string& name, double a, double b, double c) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, name.c_str(), a, b, c);
    return buf;
}

TEST_F(ToolboxSearch, LinearLeastSquaresGivesTheWeightedSolution) {
    std::vector<double> t, y, w;
    for (int i = 0; i < 12; ++i) {
        t.push_back(i);
        // A quadratic plus a 0.3 sin term that no quadratic matches, so the fit leaves residuals
        // and phi stays above zero, which the relative tolerances below need.
        y.push_back(2.0 - 0.5 * i + 0.1 * i * i + 0.3 * std::sin(1.7 * i));
        // Weights repeat 1, 1.25, 1.5, 1.75 over i % 4, so the weighted and unweighted solutions
        // differ.
        w.push_back(1.0 + 0.25 * (i % 4));
    }
    // Output 0 is a filler and p is 1-based: p[1] + p[2] t + p[3] t^2 at each of the 12 times.
    model = [&](const std::vector<double>& p) {
        std::vector<double> out(1, 0.0);
        for (double ti : t)
            out.push_back(p[1] + p[2] * ti + p[3] * ti * ti);
        return out;
    };
    case_settings s;
    write_case(
        s,
        {{"p1", "none", 1, -100, 100}, {"p2", "none", 1, -100, 100}, {"p3", "none", 1, -100, 100}},
        y, w);
    capture cap;
    ASSERT_EQ(run(&cap), 0);

    // Normal equations A = X^T W^2 X and b = X^T W^2 y; weights are squared because each residual
    // is w * (y - f), as in the phi sum below.
    double a[3][3] = {}, b[3] = {}, inv[3][3];
    for (int i = 0; i < 12; ++i) {
        const double row[3] = {1.0, t[i], t[i] * t[i]};
        for (int j = 0; j < 3; ++j) {
            b[j] += row[j] * w[i] * w[i] * y[i];
            for (int k = 0; k < 3; ++k)
                a[j][k] += row[j] * w[i] * w[i] * row[k];
        }
    }
    // p is 0-based here, while written and cap.values put parameter j at index j + 1.
    const std::vector<double> p = solve3(a, b, inv);
    double phi = 0.0;
    for (int i = 0; i < 12; ++i) {
        const double r = w[i] * (y[i] - (p[0] + p[1] * t[i] + p[2] * t[i] * t[i]));
        phi += r * r;
    }
    const std::vector<double> written = numbers_of(read_file("values.in"));
    ASSERT_EQ(written.size(), 4u);
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(written[j + 1], p[j], 1e-6 * std::fabs(p[j])) << j;
    EXPECT_NEAR(cap.phi, phi, 1e-6 * phi);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            // Covariance s^2 (X^T W^2 X)^-1, with s^2 = phi / (12 - 3).
            const double expected = phi / 9.0 * inv[j][k];
            EXPECT_NEAR(cap.cov[j + 1][k + 1], expected, 1e-5 * std::fabs(expected)) << j << k;
        }
    // 12 observations, 3 parameters: 9 degrees of freedom.
    const std::string rec = read_file("case.rec");
    for (int j = 1; j <= 3; ++j) {
        // 2.262 is the 97.5 % quantile of Student's t with 9 degrees of freedom, so each row is a
        // 95 % interval v ± 2.262 sd.
        const double v = cap.values[j], sd = std::sqrt(cap.cov[j][j]);
        // The row must match the record byte for byte, spaces and %10lf widths included.
        const std::string row = line_of("%s              %10lf         %10lf        %10lf\n",
                                        "p" + std::to_string(j), v, v - 2.262 * sd, v + 2.262 * sd);
        EXPECT_NE(rec.find(row), std::string::npos) << row;
    }
    // A search that ends by itself leaves the .mtt file empty and no restart file behind.
    EXPECT_EQ(read_file("case.mtt"), "");
    EXPECT_FALSE(std::filesystem::exists("case.rst"));
}

// The certified values of the NIST StRD problem Misra1a from its second start.
TEST_F(ToolboxSearch, Misra1aReachesTheCertifiedValues) {
    const std::vector<double> x = {77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                                   378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
    const std::vector<double> y = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                                   44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
    model = [&](const std::vector<double>& p) {
        std::vector<double> out(1, 0.0);
        for (double xi : x)
            out.push_back(p[1] * (1.0 - std::exp(-p[2] * xi)));
        return out;
    };
    case_settings s;
    s.forcen = "always_3";
    s.dermthd = "outside_pts";
    // Both start values lie inside their bounds; the weights are all 1, so phi is the plain sum of
    // squares.
    write_case(s, {{"b1", "none", 250, 1, 1000}, {"b2", "none", 5e-4, 1e-6, 1e-2}}, y,
               std::vector<double>(14, 1.0));
    capture cap;
    ASSERT_EQ(run(&cap), 0);
    const std::vector<double> written = numbers_of(read_file("values.in"));
    // Values are held to 1e-5 relative, standard deviations (square roots of the covariance
    // diagonal) to 1e-3, phi to 1e-6.
    EXPECT_NEAR(written[1], 238.94212918, 1e-5 * 238.94212918);
    EXPECT_NEAR(written[2], 5.5015643181e-4, 1e-5 * 5.5015643181e-4);
    EXPECT_NEAR(std::sqrt(cap.cov[1][1]), 2.7070075241, 1e-3 * 2.7070075241);
    EXPECT_NEAR(std::sqrt(cap.cov[2][2]), 7.2668688436e-6, 1e-3 * 7.2668688436e-6);
    EXPECT_NEAR(cap.phi, 0.12455138894, 1e-6 * 0.12455138894);
}

std::vector<double> rosenbrock(const std::vector<double>& p) {
    // With observations 0 and weights 1, phi = 100 (x2 - x1^2)^2 + (1 - x1)^2, zero only at (1,
    // 1); at the start (-1.2, 1) the residuals are -4.4 and 2.2, so phi = 19.36 + 4.84 = 24.2.
    return {0.0, 10.0 * (p[2] - p[1] * p[1]), 1.0 - p[1]};
}

void write_rosenbrock(case_settings s) {
    // s arrives by value, so a caller's settings are not changed by this call.
    write_case(s, {{"x1", "none", -1.2, -5, 5}, {"x2", "none", 1, -5, 5}}, {0.0, 0.0}, {1.0, 1.0});
}

TEST_F(ToolboxSearch, RosenbrockByBothMethods) {
    model = rosenbrock;
    // Method 0 keeps the default settings and the record names LM; method 1 sets slm_method with
    // its cyclic and full-update settings and the record names SLM.
    for (int method : {0, 1}) {
        case_settings s;
        if (method == 1) {
            s.slm_method = 1;
            s.cyclic = 1;
            s.full_update = 1;
            s.full_ratio = 0.5;
        }
        write_rosenbrock(s);
        capture cap;
        std::string screen;
        ASSERT_EQ(run(&cap, "", &screen), 0) << method;
        EXPECT_NEAR(cap.values[1], 1.0, 1e-4) << method;
        EXPECT_NEAR(cap.values[2], 1.0, 1e-4) << method;
        // RecordProperty puts the call count in the test report; printf shows it on the console.
        RecordProperty(method == 0 ? "lm_model_calls" : "slm_model_calls", cap.calls);
        std::printf("%s Total Model Calls: %d\n", method == 0 ? "LM" : "SLM", cap.calls);
        const std::string rec = read_file("case.rec");
        EXPECT_NE(rec.find(method == 0 ? "The LM method is employed for this case."
                                       : "The SLM method is employed for this case."),
                  std::string::npos);
        // The record's total is one less than the captured count.
        EXPECT_NE(rec.find("Total Model Calls:\t" + std::to_string(cap.calls - 1) + "\n"),
                  std::string::npos)
            << "the stop test counts the calls before the final run";
    }
}

// The number of model runs made before iteration `n` begins, from the screen.
int calls_before_iteration(const std::string& screen, int n) {
    // The header must match the screen text exactly, tabs and newlines included; the count is the
    // number right after it.
    const std::string head = "OPTIMIZATION ITERATION NO.\t\t\t\t: " + std::to_string(n) +
                             "\nModel Calls so far\t\t\t\t\t: ";
    const size_t at = screen.find(head);
    // -1 when the search never reached iteration n.
    if (at == std::string::npos) return -1;
    return std::atoi(screen.c_str() + at + head.size());
}

TEST_F(ToolboxSearch, RestartAfterAStopRequestEndsAsAnUninterruptedSearch) {
    model = rosenbrock;
    case_settings s;
    s.rstfle = "restart";
    write_rosenbrock(s);
    capture whole;
    std::string screen;
    ASSERT_EQ(run(&whole, "", &screen), 0);
    // The uninterrupted search must have reached iteration 3 for the stop to land inside it.
    const int before3 = calls_before_iteration(screen, 3);
    ASSERT_GT(before3, 0);
    const std::string whole_values = read_file("values.in");

    // A stop request during iteration 3 ends the process with 0 and leaves the restart file.
    model_runs = 0;
    // Counting from the reset, run before3 + 1 is the first model run after iteration 3 begins.
    stop_at_run = before3 + 1;
    // Flushing before fork keeps buffered output from being written once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child's screen goes to /dev/null; 8 marks a failed redirect and 7 a return from slm_run,
    // so status 0 shows the stop request ended the process itself.
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(8);
        char a0[] = "korve", a1[] = "-slm", a2[] = "case.pst";
        char* argv[] = {a0, a1, a2, nullptr};
        slm_run(3, argv, nullptr);
        // _exit skips the test framework's exit handlers and destructors in the child.
        _exit(7);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    ASSERT_TRUE(std::filesystem::exists("case.rst"));
    const std::string rst = read_file("case.rst");
    // The file starts with two lines of 0.
    EXPECT_EQ(rst.substr(0, 4), "0\n0\n") << "the secant settings come first";

    stop_at_run = 0;
    capture resumed;
    // The resumed search must match the whole one: same call count, the same phi and values to
    // 1e-10 relative, and a byte-identical values.in.
    ASSERT_EQ(run(&resumed, "/r", &screen), 0);
    EXPECT_EQ(resumed.calls, whole.calls);
    EXPECT_NEAR(resumed.phi, whole.phi, 1e-10 * std::fabs(whole.phi));
    for (int i = 1; i <= 2; ++i)
        EXPECT_NEAR(resumed.values[i], whole.values[i], 1e-10 * std::fabs(whole.values[i]));
    EXPECT_EQ(read_file("values.in"), whole_values);
    const std::string rec = read_file("case.rec");
    EXPECT_NE(rec.find("\n\n                             .....RESTART.....\n\n"),
              std::string::npos);
    // The record was appended to: two headers.
    const std::string title = "RECORD FILE \n";
    // find and rfind differ only when the title occurs at least twice.
    EXPECT_NE(rec.find(title), rec.rfind(title));
    EXPECT_EQ(screen.find("Run record: case"), std::string::npos) << "no first model run";
    // A resumed search that ends by itself removes the restart file.
    EXPECT_FALSE(std::filesystem::exists("case.rst"));
}

TEST_F(ToolboxSearch, RestartFileMissingOrDamaged) {
    model = rosenbrock;
    case_settings s;
    s.rstfle = "restart";
    write_rosenbrock(s);
    std::string screen;
    // No restart file exists yet, so "/r" fails with 1 before any model run.
    EXPECT_EQ(run(nullptr, "/r", &screen), 1);
    EXPECT_NE(screen.find("\n\nError opening the restart file.\n"
                          "Possibly previous run was not halted prematurely.\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(model_runs, 0);

    // Six items with "x" as the sixth; the next file stops after five, so item 6 is absent.
    write_file("case.rst", "0\n0\n0.5\n0\n1.0\n1.0\tx\t\n");
    EXPECT_EQ(run(nullptr, "/r", &screen), 1);
    EXPECT_NE(screen.find("Error: the restart file case.rst holds \"x\" where item 6 (Jacobian)"),
              std::string::npos)
        << screen;
    write_file("case.rst", "0\n0\n0.5\n0\n1.0\n");
    EXPECT_EQ(run(nullptr, "/r", &screen), 1);
    EXPECT_NE(screen.find("holds no number where item 6 (Jacobian) stands"), std::string::npos)
        << screen;
    EXPECT_EQ(model_runs, 0);
}

TEST_F(ToolboxSearch, NoIterationsAndJacobianOnly) {
    model = rosenbrock;
    case_settings s;
    s.noptmax = 0;
    write_rosenbrock(s);
    std::string screen;
    ASSERT_EQ(run(nullptr, "", &screen), 0);
    // With noptmax 0 only the first model run is made, and case.par holds the starting values.
    EXPECT_EQ(model_runs, 1);
    std::string rec = read_file("case.rec");
    EXPECT_NE(rec.find("Covariance matrix and parameter confidence intervals cannot be "
                       "determined:\nNo optimisation iterations carried out so Jacobian never "
                       "calculated..\n\nAdjustable Parameters ----->\n"),
              std::string::npos)
        << rec;
    EXPECT_NE(rec.find("x1               -1.200000\n"), std::string::npos);
    EXPECT_EQ(rec.find("OPTIMIZATION ITERATION NO."), std::string::npos);
    EXPECT_EQ(read_file("case.par"), "-1.200000\n1.000000\n");
    // Any fourth word but "/r" starts a search of its own with a first model run.
    model_runs = 0;
    // "/x" is not "/r", so a fresh search runs and reports the case name twice.
    EXPECT_EQ(run(nullptr, "/x", &screen), 0);
    EXPECT_EQ(model_runs, 1);
    EXPECT_NE(screen.find("Run record: case case\n"), std::string::npos);

    // One Jacobian at the starting values and its statistics; no lambda, no final run.
    model_runs = 0;
    s.noptmax = -1;
    write_rosenbrock(s);
    ASSERT_EQ(run(nullptr, "", &screen), 0);
    // Three runs: the first run plus one per parameter for the single Jacobian.
    EXPECT_EQ(model_runs, 3);
    rec = read_file("case.rec");
    EXPECT_EQ(rec.find("Lambda ="), std::string::npos);
    EXPECT_EQ(screen.find("Running model one last time"), std::string::npos);
    // Two observations for two parameters: no covariance, said in both places.
    const std::string few =
        "Too few observations with non-zero weight to estimate the covariance matrix.\n";
    EXPECT_NE(rec.find("determined:\n" + few + "\nAdjustable Parameters"), std::string::npos);
    // The record ends with the message as well as carrying it after the statistics heading.
    EXPECT_EQ(rec.substr(rec.size() - few.size()), few);
    EXPECT_NE(read_file("case.sen").find("COMPLETION OF OPTIMISATION PROCESS"), std::string::npos);
    EXPECT_EQ(read_file("jac.txt").empty(), false);
}

// The iteration limit: the record says so, the final run is not counted.
TEST_F(ToolboxSearch, IterationLimit) {
    model = rosenbrock;
    case_settings s;
    s.noptmax = 2;
    write_rosenbrock(s);
    capture cap;
    std::string screen;
    ASSERT_EQ(run(&cap, "", &screen), 0);
    const std::string rec = read_file("case.rec");
    const std::string limit = "Optimization complete: Maximum number of optimization iterations "
                              "completed.\nTotal Model Calls:\t" +
                              std::to_string(cap.calls) +
                              "\n\nThe model has been run one final time using best parameters.\n";
    EXPECT_NE(rec.find(limit), std::string::npos) << rec;
    // The final run with the best values is made but not in cap.calls, hence the +1.
    EXPECT_EQ(model_runs, cap.calls + 1);
    EXPECT_NE(screen.find("\nRunning model one last time with best parameters...\n\n\n"),
              std::string::npos);
    EXPECT_NE(rec.find("OPTIMIZATION ITERATION NO.\t\t\t\t: 2\n"), std::string::npos);
    // Iteration 1 starts after one call at phi 24.2, all of it from group 'og'.
    EXPECT_NE(rec.find("Model Calls so far\t\t\t\t\t: 1\nStarting objective function value for "
                       "this iteration\t: 2.420000E+01\nContribution to phi from observation "
                       "group 'og'\t= 2.420000E+01\n\n"),
              std::string::npos);
    // The first lambda trial uses 10, and the same lines go to the screen.
    EXPECT_NE(rec.find("\n\tLambda = 1.000000E+01 ----->\n\trunning model ...\n\tPhi =\t"),
              std::string::npos);
    EXPECT_NE(screen.find("\n\tLambda = 1.000000E+01 ----->\n\trunning model ...\n\tPhi =\t"),
              std::string::npos);
    // The table after each lambda search: current values, then those the iteration began at.
    EXPECT_NE(rec.find("      Current parameter values                 Previous parameter values\n"
                       "      x1             "),
              std::string::npos);
    EXPECT_NE(rec.find("                x1               -1.200000\n      x2             "),
              std::string::npos);
    // A limit of 2 means no third iteration header.
    EXPECT_EQ(rec.find("OPTIMIZATION ITERATION NO.\t\t\t\t: 3\n"), std::string::npos);
}

// Every lambda trial's phi above 1e30: the search still ends at its last trial and keeps it.
TEST_F(ToolboxSearch, TrialsOutOfRangeEndAtTheLastLambda) {
    model = [](const std::vector<double>& p) {
        // The Jacobian's 1 % moves give the ordinary outputs, a lambda trial's longer step not.
        // Falling enough from trial to trial that only the trial count ends the search.
        const double huge = 1e20 * (20 - model_runs);
        // The Jacobian moves of 1 % (0.012 on x1, 0.01 on x2) stay within 0.015 of the start and
        // get Rosenbrock's outputs; lambda trials go further.
        if (std::fabs(p[1] + 1.2) > 0.015 || std::fabs(p[2] - 1.0) > 0.015)
            return std::vector<double>{0.0, huge, huge};
        return rosenbrock(p);
    };
    case_settings s;
    s.noptmax = 1;
    s.numlam = 3;
    write_rosenbrock(s);
    std::string screen;
    ASSERT_EQ(run(nullptr, "", &screen), 0);
    const std::string rec = read_file("case.rec");
    EXPECT_NE(rec.find("No more lambdas: allowed lambdas per iteration =  3\n\n      Current "
                       "parameter values"),
              std::string::npos)
        << rec;
    // Counts each "Lambda =" in the record, one per trial.
    size_t trials = 0;
    for (size_t at = rec.find("Lambda ="); at != std::string::npos;
         at = rec.find("Lambda =", at + 1))
        ++trials;
    EXPECT_EQ(trials, 3u);
    // First run, two Jacobian runs, three lambda trials and the final run.
    EXPECT_EQ(model_runs, 1 + 2 + 3 + 1);
    // The best values stay the starting ones.
    EXPECT_EQ(read_file("case.par"), "-1.200000\n1.000000\n");
}

TEST_F(ToolboxSearch, RefusedControlFilesExitWithOne) {
    model = rosenbrock;
    struct refusal {
        const char* what;
        std::string mode;
        std::vector<case_param> params;
        std::string message;
        bool head_written;
    };
    const std::vector<refusal> cases = {
        {"prediction",
         "prediction",
         {{"x1", "none", 1, -5, 5}, {"x2", "none", 1, -5, 5}},
         "Currently, slm_qel does not support prediction capabilities",
         false},
        {"regularisation",
         "regularisation",
         {{"x1", "none", 1, -5, 5}, {"x2", "none", 1, -5, 5}},
         "only in \"estimation\" mode",
         true},
        {"no adjustable parameter",
         "estimation",
         {{"x1", "fixed", 1, -5, 5}, {"x2", "fixed", 1, -5, 5}},
         "\n\nThe number of adjustable model parameters is zero. \nModify the input control "
         "file and try again. \n\n\n",
         false},
        {"start outside the bounds",
         "estimation",
         {{"x1", "none", 1, -5, 5}, {"x2", "log", 0.5, 1, 10}},
         "\nThe intial value for the following parameter is outside of its specified bounds: "
         "x2\nModify the input control file and try again.",
         false},
    };
    for (const refusal& r : cases) {
        // Removing the record first makes its existence reflect this case alone.
        std::filesystem::remove("case.rec");
        case_settings s;
        s.mode = r.mode;
        write_case(s, r.params, {0.0, 0.0}, {1.0, 1.0});
        std::string screen;
        EXPECT_EQ(run(nullptr, "", &screen), 1) << r.what;
        EXPECT_NE(screen.find(r.message), std::string::npos) << r.what << "\n" << screen;
        EXPECT_EQ(std::filesystem::exists("case.rec"), r.head_written) << r.what;
        // model_runs is not reset in the loop, so zero here holds for every case so far.
        EXPECT_EQ(model_runs, 0) << r.what;
    }
    std::string screen;
    std::vector<std::string> words = {"korve", "-slm"};
    // argv points into words, which must outlive the call; argc 2 gives no control file.
    char* argv[] = {words[0].data(), words[1].data(), nullptr};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(slm_qel(2, argv), 1);
    screen = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen, "\nNo command line arguments.\nAt the command prompt, please also enter the "
                      "name\nof the input control file following the program name, slm_qel.\n");
}

TEST_F(ToolboxSearch, CaseNamesAndUnopenableFiles) {
    model = rosenbrock;
    case_settings s;
    s.noptmax = 0;
    write_case(s, {{"x1", "none", 1, -5, 5}, {"x2", "none", 1, -5, 5}}, {0.0, 0.0}, {1.0, 1.0},
               "run.final.pst");
    ASSERT_EQ(run(nullptr, "", nullptr, "run.final.pst"), 0);
    // The case name is the control file's name up to its first dot, so "run.final.pst" gives
    // "run".
    for (const char* f : {"run.rec", "run.sen", "run.mtt", "run.par"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    EXPECT_NE(read_file("run.rec").find("Input control file case name: run.final.pst\n\n"),
              std::string::npos);

    FileWrite names;
    char a0[] = "korve", a1[] = "-slm", a2[] = "./case.pst";
    char* argv[] = {a0, a1, a2, nullptr};
    // In "./case.pst" the first dot is at position 0, so the case name is empty and the restart
    // file is just ".rst".
    FilesNamesForWrite(argv, &names);
    EXPECT_EQ(names.caseName, "");
    EXPECT_EQ(names.rstFile, ".rst");

    // A directory named case.sen cannot be opened as a file, so the second search fails with 1.
    std::filesystem::create_directory("case.sen");
    write_case(s, {{"x1", "none", 1, -5, 5}, {"x2", "none", 1, -5, 5}}, {0.0, 0.0}, {1.0, 1.0});
    std::string screen;
    EXPECT_EQ(run(nullptr, "", &screen), 1);
    EXPECT_NE(screen.find("Error: unable to open the case file case.sen for writing.\n"),
              std::string::npos)
        << screen;
    // model_runs is not reset between the two searches, so 1 means the second made no run.
    EXPECT_EQ(model_runs, 1) << "only the first case's run";
}

} // namespace

namespace {

// The program itself on a minimal project whose cards read "korve.in" and "values.in": the
// post-run script turns the values into the outputs of a straight line.
TEST(ToolboxSlmProgram, EstimatesThroughTheProgram) {
    korve_test::WorkInTempDir work("korve_slm_program");
    ASSERT_TRUE(work.ok());
    write_line_project(line_control("estimation"));
    const std::string program = KORVE_BINARY;
    std::string records[2];
    // The same project with one thread and with four; the records must be byte-identical.
    for (int k = 0; k < 2; ++k) {
        int status = 0;
        const std::string out = korve_test::run_program(
            "OMP_NUM_THREADS=" + std::string(k == 0 ? "1" : "4") + " " + program + " -slm line.pst",
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        // The fitted values as the program writes them, six decimals each.
        EXPECT_EQ(read_file("line.par"), "0.035000\n2.000000\n3.000000\n") << out;
        records[k] = read_file("line.rec");
    }
    EXPECT_EQ(records[0], records[1]) << "one thread or four, the same record";
    EXPECT_NE(records[0].find("OPTIMISATION RESULTS"), std::string::npos);

    // A prediction-mode control file is refused with status 1.
    write_file("line.pst", line_control("prediction"));
    int status = 0;
    const std::string out = korve_test::run_program(program + " -slm line.pst", &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}

} // namespace

TEST(ToolboxRestart, AFileThatCannotBeWrittenIsSaidAndTheSearchGoesOn) {
    PESTControlFile c;
    slm_search_state st;
    FileWrite names;
    // The folder does not exist, so opening the restart file for writing fails.
    names.rstFile = "no-such-folder/case.rst";
    testing::internal::CaptureStdout();
    // The return is 0 despite the failure; only the warning on the screen reports it.
    EXPECT_EQ(WriteRSTFile(&c, names, &st), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: the restart file no-such-folder/case.rst could not be written; this "
              "iteration cannot be resumed.\n");
}
