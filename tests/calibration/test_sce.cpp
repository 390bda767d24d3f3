// The SCE-UA optimiser: its set-up from the SCE input file (checks, defaults, warnings), the
// search through a plain objective (run counts, stop tests, the output and log files, the
// population listing), its random numbers, reproducibility from the seed, and the search on
// analytic test functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calibration/sce.h"
#include "framework/gfile.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;

// Every evaluation of the plain objectives, in order: the point and the value returned.
struct evaluation {
    std::vector<double> point;
    double cost;
};
std::vector<evaluation> evaluations;

double record(const double* v, int n, double cost) {
    evaluations.push_back({std::vector<double>(v, v + n + 1), cost});
    return cost;
}

double sphere(const double* v, int n, const double*, const double*, int) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        sum += (v[j] - 0.3) * (v[j] - 0.3);
    return record(v, n, sum);
}

// Negative values: the search minimises the magnitude.
double shifted_quadratic(const double* v, int n, const double*, const double*, int) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        sum += (v[j] - 1.0) * (v[j] - 1.0);
    return record(v, n, -sum);
}

double rosenbrock(const double* v, int, const double*, const double*, int) {
    const double a = 1.0 - v[1];
    const double b = v[2] - v[1] * v[1];
    return a * a + 100.0 * b * b;
}

double goldstein_price(const double* v, int, const double*, const double*, int) {
    const double x = v[1], y = v[2];
    const double p = 1.0 + std::pow(x + y + 1.0, 2) * (19.0 - 14.0 * x + 3.0 * x * x - 14.0 * y +
                                                       6.0 * x * y + 3.0 * y * y);
    const double q =
        30.0 + std::pow(2.0 * x - 3.0 * y, 2) *
                   (18.0 - 32.0 * x + 12.0 * x * x + 48.0 * y - 36.0 * x * y + 27.0 * y * y);
    return p * q;
}

// The control values of a search by values, with the defaults of a one-line SCE file.
struct search_setup {
    int n = 2;
    int maxn = 200;
    int kstop = 5;
    double pcento = 0.001;
    int iseed = 5;
    int ngs = 2;
    int ideflt = 0;
    int npg = 0, nps = 0, nspl = 0, mings = 0, iniflg = 0, iprint = 0;
    std::vector<double> a = {0.0, 0.5, 0.5};
    std::vector<double> bl = {0.0, 0.0, 0.0};
    std::vector<double> bu = {0.0, 1.0, 1.0};
    bool output = true;
};

int set_up(optim_sce& sce, const search_setup& s, sce_plain_objective f) {
    sce.set_plain_objective(f);
    return sce.init_sce(s.n, s.maxn, s.kstop, s.pcento, s.iseed, s.ngs, s.ideflt, s.npg, s.nps,
                        s.nspl, s.mings, s.iniflg, s.iprint, "sce_output.out", s.output ? 1 : 0, 0,
                        "", "", s.a.data(), s.bl.data(), s.bu.data());
}

// What `f` prints on standard output.
template <class F> std::string screen_of(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

class Sce : public testing::Test {
  protected:
    void SetUp() override {
        ResetNamingSettings();
        evaluations.clear();
    }
    void TearDown() override { ResetNamingSettings(); }
    korve_test::WorkInTempDir work{"korve_sce"};
};

} // namespace

// The published check value of the minimal-standard generator: from state 1, state 10,000.
TEST(SceRandom, MinimalStandardCheckValue) {
    long long state = 1;
    for (int i = 0; i < 10000; ++i)
        state = sce_minstd_step(state);
    EXPECT_EQ(state, 1043618065);
}

// The uniform generator stays in (0, 1); a normal deviate pair shares its draws.
TEST(SceRandom, UniformRangeAndNormalMoments) {
    optim_sce sce;
    double least = 1.0, most = 0.0, sum = 0.0, squares = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double u = sce.ran1b();
        least = std::min(least, u);
        most = std::max(most, u);
        const double g = sce.gasdevb();
        sum += g;
        squares += g * g;
    }
    EXPECT_GT(least, 0.0);
    EXPECT_LE(most, 0.99999988);
    EXPECT_NEAR(sum / 20000, 0.0, 0.03);
    EXPECT_NEAR(squares / 20000, 1.0, 0.05);
}

// The set-up from the SCE input file: every check with its lines, its warning count and the
// values it leaves; the errors that leave the record not ready.
TEST_F(Sce, SetUpFromFileTable) {
    const std::string enter = " ENTER THE SCEIN SUBROUTINE --- \n";
    const std::string kstop_lines =
        " **WARNING** THE NUMBER OF SHUFFLING LOOPS IN WHICH THE CRITERION VALUE\n"
        " MUST CHANGE SHOULD BE GREATER THAN 0 AND LESS THAN 10. kstop = %d WAS\n"
        " WAS SPECIFIED.  BUT kstop = 5 WILL BE USED INSTEAD.\n"
        " *** TOTAL NUMBER OF WARNING MESSAGES IS 1\n";
    auto kstop_text = [&](int k) {
        char text[512];
        std::snprintf(text, sizeof text, kstop_lines.c_str(), k);
        return enter + text;
    };
    struct row {
        const char* name;
        std::string file;
        int ready;
        std::string screen; // exact, or empty to skip
        // kstop, ngs, npg, nps, nspl, mings, iniflg, iprint; -99 = not checked
        std::vector<int> want;
        double pcento = -1.0;
        int iseed = 0;
    };
    const std::vector<row> rows = {
        {"kstop 20",
         "100 20 1 2 5 0 1\n0 0 0 0 0 0\n0.5 0 1\n",
         1,
         kstop_text(20),
         {5, 2, 3, 2, 3, 2, 0, 0}},
        {"kstop -1",
         "100 -1 1 2 5 0 1\n0 0 0 0 0 0\n0.5 0 1\n",
         1,
         kstop_text(-1),
         {5, 2, 3, 2, 3, 2, 0, 0}},
        {"kstop 0 and 19 kept",
         "100 19 1 2 5 0 1 0 0 0 0 0 0 0.5 0 1",
         1,
         enter,
         {19, 2, 3, 2, 3, 2, 0, 0}},
        {"ngs 1319 with n 1",
         "100 5 1 1319 5 0 1\n0 0 0 0 0 0\n0.5 0 1\n",
         1,
         enter + " **WARNING** THE NUMBER OF POINTS IN A COMPLEX 3 IS NOT\n"
                 " A VALID CHOICE, SET IT TO DEFAULT\n"
                 " **WARNING** THE NUMBER OF POINTS IN INITIAL POPULATION 3957 EXCEED\n"
                 " THE POPULATION LIMIT.  SET NGS TO 2, AND NPG, NPS AND NSPL TO DEFAULTS\n"
                 " *** TOTAL NUMBER OF WARNING MESSAGES IS 2\n",
         {5, 2, 3, 2, 3, 1319, 0, 0}},
        {"ngs 1320",
         "100 5 1 1320 5 0 1\n0 0 0 0 0 0\n0.5 0 1\n",
         0,
         enter + " **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION 1320 IS NOT A VALID "
                 "CHOICE\n",
         {}},
        {"ideflt 0 reads past six numbers",
         "100 5 0.1 3 0 0 2\n7 7 7 7 1 1\n0.5 0 1\n1 0 2\n",
         1,
         enter,
         {5, 3, 5, 3, 5, 3, 0, 0},
         0.001,
         3737},
        {"ideflt 2 as 0, negative seed kept",
         "100 5 1 3 -5 2 1 9 9 9 9 9 9 0.5 0 1",
         1,
         enter,
         {5, 3, 3, 2, 3, 3, 0, 0},
         0.01,
         -5},
        {"ideflt 1 takes the six",
         "100 5 1 3 5 1 1\n4 3 2 1 1 1\n0.5 0 1\n",
         1,
         enter,
         {5, 3, 4, 3, 2, 1, 1, 1}},
        {"ngs 4 npg 400",
         "100 5 1 4 5 1 1\n400 2 2 1 0 0\n0.5 0 1\n",
         1,
         enter + " **WARNING** THE NUMBER OF POINTS IN A COMPLEX 400 IS NOT\n"
                 " A VALID CHOICE, SET IT TO DEFAULT\n"
                 " *** TOTAL NUMBER OF WARNING MESSAGES IS 1\n",
         {5, 4, 3, 2, 2, 1, 0, 0}},
        {"nps 51 npg 60",
         "100 5 1 2 5 1 1\n60 51 2 1 0 0\n0.5 0 1\n",
         1,
         enter + " **WARNING** THE NUMBER OF POINTS IN A SUB-COMPLEX 51 IS NOT\n"
                 " A VALID CHOICE, SET IT TO DEFAULT\n"
                 " *** TOTAL NUMBER OF WARNING MESSAGES IS 1\n",
         {5, 2, 60, 2, 2, 1, 0, 0}},
        {"mings and nspl out of range",
         "100 5 1 2 5 1 1\n3 2 0 7 0 0\n0.5 0 1\n",
         1,
         enter + " **WARNING** THE MINIMUM NUMBER OF COMPLEXES 7 IS NOT A VALID CHOICE.\n"
                 " SET IT TO DEFAULT\n"
                 " **WARNING** THE NUMBER OF EVOLUTION STEPS TAKEN IN EACH COMPLEX\n"
                 " BEFORE SHUFFLING 0 IS NOT A VALID CHOICE, SET IT TO DEFAULT\n"
                 " *** TOTAL NUMBER OF WARNING MESSAGES IS 2\n",
         {5, 2, 3, 2, 3, 2, 0, 0}},
        {"third bound pair equal",
         "100 5 1 2 5 0 3\n0 0 0 0 0 0\n0.5 0 1\n0.5 0 1\n2 2 2\n0 0 1\n",
         0,
         enter + "ERROR:  Lower bound is greater than upper bound for varialbe 3\n"
                 "Error: SCE input file sce.in, line 5\n",
         {}},
        {"missing parameter record",
         "100 5 1 2 5 0 2\n0 0 0 0 0 0\n0.5 0 1\n",
         0,
         enter + "ERROR:  Lower bound is greater than upper bound for varialbe 2\n"
                 "Error: SCE input file sce.in, line 4\n",
         {}},
        {"six numbers only",
         "100 5 1 2 5 0\n",
         0,
         enter + "Error in your input file. The first line must have 7 parameters.\n"
                 "Error: SCE input file sce.in, line 2\n",
         {}},
        {"a word among the seven",
         "100 5 one 2 5 0 1\n",
         0,
         enter + "Error in your input file. The first line must have 7 parameters.\n"
                 "Error: SCE input file sce.in, line 1\n",
         {}},
        {"no parameters",
         "100 5 1 2 5 0 0\n0 0 0 0 0 0\n",
         0,
         enter + "Error: the SCE set-up declares 0 parameters; the search needs at least one.\n"
                 "Error: SCE input file sce.in, line 1\n",
         {}},
        // Numbers are whole words: letters after digits, NaN and infinite bounds.
        {"a count written 1O",
         "100 5 1 2 5 0 1O\n",
         0,
         enter + "Error in your input file. The first line must have 7 parameters.\n"
                 "Error: SCE input file sce.in, line 1\n",
         {}},
        {"an upper bound nan",
         "100 5 1 2 5 0 1\n0 0 0 0 0 0\n0.5 0 nan\n",
         0,
         enter + "ERROR:  Lower bound is greater than upper bound for varialbe 1\n"
                 "Error: SCE input file sce.in, line 3\n",
         {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file("sce.in", r.file);
        optim_sce sce;
        int ready = -1;
        const std::string screen =
            screen_of([&] { ready = sce.init_sce("sce.in", "sce_output.out", 1, 0); });
        EXPECT_EQ(ready, r.ready);
        if (!r.screen.empty()) {
            EXPECT_EQ(screen, r.screen);
        }
        if (!r.want.empty()) {
            const std::vector<int> got = {sce.get_kstop(),  sce.get_ngs(),   sce.get_npg(),
                                          sce.get_nps(),    sce.get_nspl(),  sce.get_mings(),
                                          sce.get_iniflg(), sce.get_iprint()};
            EXPECT_EQ(got, r.want);
        }
        if (r.pcento >= 0.0) {
            EXPECT_DOUBLE_EQ(sce.get_pcento(), r.pcento);
        }
        if (r.iseed != 0) {
            EXPECT_EQ(sce.get_iseed(), r.iseed);
        }
        // The checks' lines reach the screen only; the output file is opened after them.
        EXPECT_EQ(read_file("sce_output.out"), "");
    }

    // A record that is not ready refuses to search.
    write_file("sce.in", "100 5 1 1320 5 0 1\n0 0 0 0 0 0\n0.5 0 1\n");
    optim_sce sce;
    screen_of([&] { sce.init_sce("sce.in", "sce_output.out", 1, 0); });
    int result = 0;
    EXPECT_EQ(screen_of([&] { result = sce.run_sceua(); }),
              "Error: unable to successufully setup SCE-UA. Unable to run.\n");
    EXPECT_EQ(result, -1);

    // A missing input file: its message, not ready, no output file.
    optim_sce none;
    const std::string screen = screen_of([&] { none.init_sce("missing.in", "other.out", 1, 0); });
    EXPECT_NE(screen.find("Can't open SCE input file missing.in\n"), std::string::npos);
    EXPECT_EQ(none.is_ready(), 0);
    EXPECT_FALSE(std::filesystem::exists("other.out"));
}

// The name lines: a quoted name keeps its blanks, the project folder comes from the first.
TEST_F(Sce, NameLinesOfTheInputFile) {
    write_file("sce.in", "\"my project.prj\" extra\nparams.in\nobs.txt\n100 5 1 2 5 0 1\n"
                         "0 0 0 0 0 0\n0.5 0 1\n");
    optim_sce sce;
    screen_of([&] { sce.init_sce("sce.in", "sce_output.out", 1, 1); });
    EXPECT_EQ(sce.is_ready(), 1);
    EXPECT_EQ(sce.get_project_file(), "my project.prj");
    EXPECT_STREQ(sce.get_param_list_file(), "params.in");
    EXPECT_STREQ(sce.get_obs_file_name(), "obs.txt");
}

// The initialiser by values: its bound message names every bad pair; its check lines also go
// to the output file it opened first.
TEST_F(Sce, SetUpByValues) {
    search_setup s;
    s.n = 3;
    s.a = {0, 0.5, 0.5, 2};
    s.bl = {0, 0, 1, 2};
    s.bu = {0, 1, 0, 2};
    s.kstop = 25;
    optim_sce sce;
    int ready = -1;
    const std::string screen = screen_of([&] { ready = set_up(sce, s, sphere); });
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(screen.find("ERROR:  Lower bound is greater than or equal to upper bound for "
                          "variable 2\nERROR:  Lower bound is greater than or equal to upper "
                          "bound for variable 3\n"),
              0u);
    EXPECT_NE(read_file("sce_output.out").find("kstop = 25 WAS\n"), std::string::npos);
}

// maxn equal to the population: the population's runs, no shuffling loop, the counter one
// more; one below: the two lines and no run.
TEST_F(Sce, RunLimitAtThePopulationSize) {
    search_setup s; // n 2, ngs 2: npg 5, population 10
    s.maxn = 10;
    optim_sce sce;
    screen_of([&] { set_up(sce, s, sphere); });
    int result = 0;
    const std::string screen = screen_of([&] { result = sce.run_sceua(); });
    EXPECT_EQ(result, 11);
    EXPECT_EQ(evaluations.size(), 10u);
    EXPECT_EQ(screen, " ENTER THE SCEUA SUBROUTINE --- \n ***  Evolution Loop Number 0\n");

    s.maxn = 9;
    evaluations.clear();
    optim_sce few;
    screen_of([&] { set_up(few, s, sphere); });
    EXPECT_EQ(screen_of([&] { result = few.run_sceua(); }),
              " ENTER THE SCEUA SUBROUTINE --- \n ***  Evolution Loop Number 0\n"
              "Error: maximum number of function calls is less than the number of points in the "
              "initial population\nIncrease the number of function calls to at least 10\n");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(evaluations.empty());
}

// The log has one line per run in run order: the initial batch all show its minimum, later
// lines the least cost seen so far; the output file reports every loop and the final estimate,
// the best of all runs. The run limit stops after a whole loop with its three lines.
TEST_F(Sce, LogAndOutputFilesLineForLine) {
    search_setup s;
    s.maxn = 40;
    s.pcento = 0.0; // the criterion never stops the search
    optim_sce sce;
    screen_of([&] { set_up(sce, s, shifted_quadratic); });
    int result = 0;
    const std::string screen = screen_of([&] { result = sce.run_sceua(); });
    const int runs = static_cast<int>(evaluations.size());
    EXPECT_EQ(result, runs + 1);
    EXPECT_GE(runs, 40);

    std::string want = "Sim No.   Cost     Minimum Cost:  Parameter Values\n";
    double least = 99999999.0;
    for (int i = 0; i < 10; ++i)
        least = std::min(least, std::fabs(evaluations[static_cast<std::size_t>(i)].cost));
    for (int i = 0; i < runs; ++i) {
        const evaluation& e = evaluations[static_cast<std::size_t>(i)];
        if (i >= 10) least = std::min(least, std::fabs(e.cost));
        char line[256];
        std::snprintf(line, sizeof line, "%-5d  %9.4lf %9.4lf  :  %le %le\n", i + 1,
                      std::fabs(e.cost), least, e.point[1], e.point[2]);
        want += line;
    }
    EXPECT_EQ(read_file("sce_log_file.txt"), want);

    // Loops: "%5d %5d   %5d ..." with the loop, the run counter and 2 complexes, the best
    // point on the next line; then the final estimate.
    const std::vector<std::string> out = lines_of(read_file("sce_output.out"));
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], "ENTER THE SHUFFLED COMPLEX EVOLUTION GLOBAL SEARCH");
    const int loops = static_cast<int>(out.size() - 3) / 2;
    int counter = 0;
    for (int l = 1; l <= loops; ++l) {
        int loop = 0, icall = 0, complexes = 0;
        ASSERT_EQ(std::sscanf(out[static_cast<std::size_t>(2 * l - 1)].c_str(), "%5d %5d %5d",
                              &loop, &icall, &complexes),
                  3);
        EXPECT_EQ(loop, l);
        EXPECT_EQ(complexes, 2);
        EXPECT_GT(icall, counter);
        counter = icall;
    }
    EXPECT_EQ(counter, result);
    EXPECT_EQ(out[out.size() - 2],
              " *** PRINT THE FINAL PARAMETER ESTIMATE AND ITS CRITERION VALUE ***");
    std::vector<double> best(3);
    sce.get_best(best.data());
    char final_line[256];
    std::snprintf(final_line, sizeof final_line, "%lf %le %le ", least, best[1], best[2]);
    EXPECT_EQ(out.back(), final_line);
    char limit[512];
    std::snprintf(limit, sizeof limit,
                  " *** OPTIMIZATION SEARCH TERMINATED BECAUSE THE LIMIT ON THE\n"
                  " MAXIMUM NUMBER OF TRIALS 40 EXCEEDED.  SEARCH WAS STOPPED AT\n"
                  " SUB-COMPLEX 5 OF COMPLEX 2 IN SHUFFLING LOOP %d ***\n",
                  loops);
    EXPECT_NE(screen.find(limit), std::string::npos) << screen;
}

// The stop tests: kstop 0 stops after loop 1 on the criterion; mings 1 with three complexes
// drops one per loop; a collapsed population stops on convergence.
TEST_F(Sce, StopTestsAndComplexReduction) {
    {
        search_setup s;
        s.kstop = 0;
        s.pcento = 0.01;
        s.maxn = 1000;
        optim_sce sce;
        screen_of([&] { set_up(sce, s, sphere); });
        screen_of([&] { sce.run_sceua(); });
        const std::vector<std::string> out = lines_of(read_file("sce_output.out"));
        ASSERT_EQ(out.size(), 7u);
        EXPECT_EQ(out[1].substr(0, 5), "    1");
        EXPECT_EQ(out[3], " *** OPTIMIZATION TERMINATED BECAUSE THE CRITERION VALUE HAS NOT");
        EXPECT_EQ(out[4], " CHANGED  1.00 PERCENT IN     0 SHUFFLING LOOPS ***");
    }
    {
        search_setup s;
        s.ngs = 3;
        s.ideflt = 1;
        s.npg = 5;
        s.nps = 3;
        s.nspl = 5;
        s.mings = 1;
        s.maxn = 75; // population 15, then 30 + 20 + 10 runs at most in three loops
        s.pcento = 0.0;
        optim_sce sce;
        screen_of([&] { set_up(sce, s, sphere); });
        screen_of([&] { sce.run_sceua(); });
        const std::vector<std::string> out = lines_of(read_file("sce_output.out"));
        std::vector<int> complexes;
        for (std::size_t i = 1; i + 1 < out.size(); i += 2) {
            int loop, icall, m;
            if (std::sscanf(out[i].c_str(), "%d %d %d", &loop, &icall, &m) == 3)
                complexes.push_back(m);
        }
        ASSERT_GE(complexes.size(), 3u);
        EXPECT_EQ(complexes[0], 3);
        EXPECT_EQ(complexes[1], 2);
        EXPECT_EQ(complexes[2], 1);
    }
    {
        search_setup s;
        s.maxn = 100000;
        s.pcento = 0.0;
        optim_sce sce;
        screen_of([&] { set_up(sce, s, sphere); });
        int result = 0;
        screen_of([&] { result = sce.run_sceua(); });
        EXPECT_LT(result, 100000);
        const std::string out = read_file("sce_output.out");
        EXPECT_NE(out.find(" *** OPTIMIZATION TERMINATED BECAUSE THE POPULATION HAS CONVERGED "
                           "INTO\n"),
                  std::string::npos);
        std::vector<double> best(3);
        sce.get_best(best.data());
        EXPECT_NEAR(best[1], 0.3, 1e-3);
        EXPECT_NEAR(best[2], 0.3, 1e-3);
    }
}

// With iprint 1 and ten parameters every population point takes two lines: its cost and 8
// values, then 2 values.
TEST_F(Sce, PopulationListingOfTenParameters) {
    search_setup s;
    s.n = 10;
    s.a.assign(11, 0.5);
    s.bl.assign(11, 0.0);
    s.bu.assign(11, 1.0);
    s.ngs = 1;
    s.ideflt = 1;
    s.npg = 3;
    s.nps = 2;
    s.nspl = 1;
    s.mings = 1;
    s.iprint = 1;
    s.maxn = 5; // the population's 3 runs, then one loop
    optim_sce sce;
    screen_of([&] { set_up(sce, s, sphere); });
    screen_of([&] { sce.run_sceua(); });
    const std::vector<std::string> out = lines_of(read_file("sce_output.out"));
    // start, loop line, best point in two lines, heading, 3 points x 2 lines, final two lines
    ASSERT_EQ(out.size(), 13u);
    EXPECT_EQ(out[2].size(), 8 * 11u);
    EXPECT_EQ(out[3].size(), 2 * 11u);
    EXPECT_EQ(out[4], " POPULATION AT LOOP 1");
    for (std::size_t i = 5; i < 11; i += 2) {
        EXPECT_EQ(out[i].size(), 9 * 11u) << out[i]; // the cost and eight values
        EXPECT_EQ(out[i + 1].size(), 2 * 11u) << out[i + 1];
    }
}

// The first point is the initial values when iniflg is 1; the same seed (of either sign)
// gives the same runs; a spare normal deviate left by earlier draws changes nothing.
TEST_F(Sce, InitialPointAndReproducibility) {
    search_setup s;
    s.ideflt = 1;
    s.npg = 5;
    s.nps = 3;
    s.nspl = 5;
    s.mings = 2;
    s.iniflg = 1;
    s.a = {0, 0.123456789, 0.987654321};
    s.maxn = 60;
    auto run = [&](int seed, int spare_draws) {
        evaluations.clear();
        search_setup t = s;
        t.iseed = seed;
        optim_sce sce;
        screen_of([&] { set_up(sce, t, sphere); });
        for (int i = 0; i < spare_draws; ++i)
            sce.gasdevb();
        screen_of([&] { sce.run_sceua(); });
        return std::make_pair(evaluations, read_file("sce_log_file.txt"));
    };
    const auto first = run(5, 0);
    ASSERT_FALSE(first.first.empty());
    EXPECT_EQ(first.first[0].point[1], 0.123456789);
    EXPECT_EQ(first.first[0].point[2], 0.987654321);
    for (const auto& [seed, draws] : {std::pair{5, 1}, std::pair{-5, 0}, std::pair{5, 3}}) {
        SCOPED_TRACE(seed);
        SCOPED_TRACE(draws);
        const auto again = run(seed, draws);
        EXPECT_EQ(again.second, first.second);
        ASSERT_EQ(again.first.size(), first.first.size());
        for (std::size_t i = 0; i < first.first.size(); ++i)
            EXPECT_EQ(again.first[i].point, first.first[i].point) << i;
    }
    EXPECT_NE(run(6, 0).second, first.second);
}

// A normal draw around a centre far outside the bounds gives up after its cap: the search
// stops with its message, keeping the best point of the initial population.
TEST_F(Sce, NoPointWithinTheBoundsStopsTheSearch) {
    search_setup s;
    s.n = 1;
    s.a = {0, 1e6};
    s.bl = {0, 0};
    s.bu = {0, 1};
    s.ideflt = 1;
    s.npg = 3;
    s.nps = 2;
    s.nspl = 3;
    s.mings = 2;
    s.iniflg = 1;
    s.maxn = 1000;
    optim_sce sce;
    screen_of([&] {
        set_up(sce, s,
               [](const double* v, int, const double*, const double*, int) { return v[1] - 1e6; });
    });
    std::string screen = screen_of([&] { sce.run_sceua(); });
    EXPECT_NE(screen.find("Error: no value of parameter 1 within its bounds could be drawn in "
                          "10000 tries; the search stops.\n"),
              std::string::npos);
    EXPECT_EQ(sce.get_abort(), SCE_NO_POINT);
    EXPECT_TRUE(sce.has_best());
    double best[2] = {0, 0};
    sce.get_best(best);
    EXPECT_EQ(best[1], 1e6);
}

// The log that cannot be opened: one message, the runs still counted towards the limit.
TEST_F(Sce, LogThatCannotBeOpened) {
    std::filesystem::create_directory("sce_log_file.txt");
    search_setup s;
    s.maxn = 30;
    s.pcento = 0.0;
    optim_sce sce;
    screen_of([&] { set_up(sce, s, sphere); });
    int result = 0;
    const std::string screen = screen_of([&] { result = sce.run_sceua(); });
    EXPECT_EQ(result, static_cast<int>(evaluations.size()) + 1);
    EXPECT_GE(result, 31);
    std::size_t count = 0;
    for (std::size_t at = 0;
         (at = screen.find("Error: unable to open the log file.\n", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 1u);
}

// Goldstein-Price (minimum 3 at (0, -1)) and 2-D Rosenbrock (minimum 0 at (1, 1)) on
// [-2, 2]^2 with 4 complexes and 10,000 runs: at least 4 of 5 seeds end within 1e-3.
TEST_F(Sce, AnalyticFunctionsReachTheirMinima) {
    struct function_case {
        const char* name;
        sce_plain_objective f;
        double minimum;
    };
    for (const function_case& c : {function_case{"Goldstein-Price", goldstein_price, 3.0},
                                   function_case{"Rosenbrock", rosenbrock, 0.0}}) {
        SCOPED_TRACE(c.name);
        int hits = 0;
        for (int seed : {1, 2, 3, 4, 5}) {
            search_setup s;
            s.ngs = 4;
            s.maxn = 10000;
            s.kstop = 10;
            s.pcento = 1e-6;
            s.iseed = seed;
            s.a = {0, 0, 0};
            s.bl = {0, -2, -2};
            s.bu = {0, 2, 2};
            s.output = false;
            optim_sce sce;
            screen_of([&] { set_up(sce, s, c.f); });
            screen_of([&] { sce.run_sceua(); });
            double best[3] = {0, 0, 0};
            sce.get_best(best);
            if (std::fabs(c.f(best, 2, nullptr, nullptr, 0) - c.minimum) < 1e-3) ++hits;
        }
        EXPECT_GE(hits, 4);
    }
}
