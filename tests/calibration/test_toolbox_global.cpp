// The estimation toolbox's global searches: the sample seeds and the uniform generator, the
// random draw within the bounds, the critical distance, log-gamma and the index sort, the
// repulsion test, and the -ms, -tr and -mlsl modes with a stand-in model (a straight line and
// the two-minimum Freudenstein-Roth residuals), their settings refusals and the built program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/global_numerics.h"
#include "calibration/toolbox/mlsl.h"
#include "calibration/toolbox/multistart.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/repulsion.h"
#include "calibration/toolbox/sampling.h"
#include "calibration/toolbox/slm_mode.h"
#include "calibration/toolbox/trajectory.h"
#include "calibration/toolbox_case.h"
#include "test_util.h"

namespace {

using korve_test::read_file;
using korve_test::write_file;
using namespace toolbox_case;

constexpr std::int64_t kModulus = 2147483647;

// A record with the given parameters (name, transformation, held value and bounds).
PESTControlFile record_of(const std::vector<case_param>& params) {
    PESTControlFile c;
    c.NPAR = static_cast<int>(params.size());
    c.params.resize(params.size() + 1);
    for (size_t i = 0; i < params.size(); ++i) {
        PESTParameter& p = c.params[i + 1];
        p.PARNME = params[i].name;
        p.PARTRANS = params[i].trans;
        p.PARVAL1 = params[i].value;
        p.PARLBND = params[i].lower;
        p.PARUBND = params[i].upper;
    }
    return c;
}

int adjustable_count(const PESTControlFile& c) {
    int n = 0;
    for (int i = 1; i <= c.NPAR; ++i)
        n += c.params[i].PARTRANS != "fixed" && c.params[i].PARTRANS != "tied";
    return n;
}

TEST(GlobalSampling, SampleSeedSequence) {
    std::uint64_t state = 0;
    EXPECT_EQ(NextSampleSeed(&state), -506952111L);
    EXPECT_EQ(state, 1013904223ULL);
    // The base state whose next state is 2^64 - 1: its double is 2^64, the seed -2^63, which
    // restarts the generator from 1 as a seed of 0 does.
    std::uint64_t inverse = 1664525ULL;
    for (int k = 0; k < 6; ++k)
        inverse *= 2 - 1664525ULL * inverse;
    std::uint64_t top = (~0ULL - 1013904223ULL) * inverse;
    EXPECT_EQ(NextSampleSeed(&top), LONG_MIN);
    EXPECT_EQ(top, ~0ULL);
    long from_min = LONG_MIN, from_zero = 0;
    std::vector<double> a, b;
    for (int k = 0; k < 5; ++k)
        a.push_back(ran1(&from_min));
    for (int k = 0; k < 5; ++k)
        b.push_back(ran1(&from_zero));
    EXPECT_EQ(a, b);
    EXPECT_EQ(from_min, from_zero);
}

TEST(GlobalSampling, GeneratorStepsAndRange) {
    std::uint64_t state = 12345;
    for (int sample = 0; sample < 20; ++sample) {
        const long start = NextSampleSeed(&state);
        long seed = start;
        double first = ran1(&seed);
        EXPECT_GE(seed, 1);
        EXPECT_LT(seed, kModulus);
        for (int k = 0; k < 500; ++k) {
            const std::int64_t before = seed;
            const double u = ran1(&seed);
            EXPECT_EQ(seed, before * 16807 % kModulus);
            EXPECT_GT(u, 0.0);
            EXPECT_LT(u, 1.0);
        }
        // Another draw in between does not change what this seed gives.
        long again = start;
        EXPECT_EQ(ran1(&again), first);
    }
    long seed = -1;
    double largest = 0.0;
    for (int k = 0; k < 200000; ++k)
        largest = std::max(largest, ran1(&seed));
    EXPECT_LE(largest, 0.99999988);
}

TEST(GlobalSampling, DrawsWithinBoundsAndTies) {
    // Uniform in the natural value: a log parameter over 1..1000 falls below 10 in 9 of 999,
    // drawn as the modes draw, every sample restarting the generator from its own seed (the
    // first pick after a restart was below 10 nearly twice as often).
    PESTControlFile c = record_of({{"a", "log", 1.0, 0.0, 3.0}});
    long seed = 0;
    for (std::uint64_t base : {777ULL, 12345ULL}) {
        std::uint64_t state = base;
        int below = 0;
        const int draws = 200000;
        for (int k = 0; k < draws; ++k) {
            tb_draw_sample(&c, &state, SEEDS_NONE, nullptr, &seed);
            below += c.params[1].PARVAL1 < 1.0;
        }
        EXPECT_NEAR(static_cast<double>(below) / draws, 9.0 / 999.0, 0.0008) << base;
    }

    // Equal bounds give that value; fixed and tied ones are left to the tie step, which makes
    // the tied one ratio times its parent's natural value.
    c = record_of({{"p", "log", 1.0, 0.5, 2.0},
                   {"same", "none", 4.0, 4.0, 4.0},
                   {"f", "fixed", 7.0, 0.0, 10.0},
                   {"t", "tied", 3.0, 0.0, 1000.0},
                   {"slog", "log", 1.0, 1.0, 1.0}});
    c.numTied = 1;
    c.params[4].parentIndex = 1;
    c.params[4].tieRatio = 2.0;
    std::uint64_t state = 99;
    for (int k = 0; k < 50; ++k) {
        tb_draw_sample(&c, &state, SEEDS_NONE, nullptr, &seed);
        const double p = c.params[1].PARVAL1;
        EXPECT_GE(p, 0.5);
        EXPECT_LE(p, 2.0);
        EXPECT_EQ(c.params[2].PARVAL1, 4.0);
        EXPECT_EQ(c.params[3].PARVAL1, 7.0);
        EXPECT_NEAR(c.params[4].PARVAL1, 2.0 * std::pow(10.0, p), 1e-9 * c.params[4].PARVAL1);
        EXPECT_NEAR(c.params[5].PARVAL1, 1.0, 1e-12);
    }
    c.params[1].PARVAL1 = 1.5;
    tb_set_tied(&c);
    EXPECT_NEAR(c.params[4].PARVAL1, 2.0 * std::pow(10.0, 1.5), 1e-9);
}

TEST(GlobalSampling, SeedsFileReproducesTheSamples) {
    korve_test::WorkInTempDir work("korve_seeds");
    ASSERT_TRUE(work.ok());
    PESTControlFile c = record_of({{"a", "none", 0.0, -5.0, 5.0}, {"b", "log", 1.0, 0.0, 3.0}});
    auto draw_all = [&](tb_seeds_use use, FILE* fp) {
        std::vector<double> values;
        std::uint64_t state = 12345;
        for (int k = 0; k < 6; ++k) {
            long seed;
            tb_draw_sample(&c, &state, use, fp, &seed);
            values.push_back(c.params[1].PARVAL1);
            values.push_back(c.params[2].PARVAL1);
        }
        return values;
    };
    FILE* fp = std::fopen("RandomNumberSeeds.prn", "w");
    const std::vector<double> written = draw_all(SEEDS_WRITE, fp);
    std::fclose(fp);
    // Recorded before the draw: the low half of every sample seed.
    std::uint64_t state = 12345;
    std::ostringstream expected;
    for (int k = 0; k < 6; ++k)
        expected << static_cast<int>(static_cast<std::uint32_t>(NextSampleSeed(&state))) << "\n";
    EXPECT_EQ(read_file("RandomNumberSeeds.prn"), expected.str());
    fp = std::fopen("RandomNumberSeeds.prn", "r");
    EXPECT_EQ(draw_all(SEEDS_READ, fp), written);
    std::fclose(fp);
    // A line that cannot be read leaves the derived seed: a short file still reproduces them.
    write_file("RandomNumberSeeds.prn", expected.str().substr(0, expected.str().find('\n') + 1));
    fp = std::fopen("RandomNumberSeeds.prn", "r");
    EXPECT_EQ(draw_all(SEEDS_READ, fp), written);
    std::fclose(fp);
    // Another low half changes the sample.
    write_file("RandomNumberSeeds.prn", "-17\n");
    fp = std::fopen("RandomNumberSeeds.prn", "r");
    EXPECT_NE(draw_all(SEEDS_READ, fp)[0], written[0]);
    std::fclose(fp);
}

TEST(GlobalNumerics, LogGammaAndCriticalDistance) {
    EXPECT_NEAR(gammln(2.5), 0.284682870473, 1e-10);
    EXPECT_NEAR(std::exp(gammln(2.5)), 1.329340388, 1e-9);
    for (double x : {0.5, 1.0, 3.7, 12.0, 80.5})
        EXPECT_NEAR(gammln(x), std::lgamma(x), 1e-9 * std::max(1.0, std::fabs(std::lgamma(x))));

    PESTControlFile c = record_of({{"a", "none", 1.0, 0.0, 20.0},
                                   {"b", "log", 1.0, 0.0, 3.0},
                                   {"f", "fixed", 1.0, 0.0, 100.0},
                                   {"d", "none", 1.0, -3.0, 6.0}});
    c.numAdjustable = adjustable_count(c);
    c.mlslSigma = 4.0;
    double r = -1.0;
    EXPECT_EQ(alphak(&c, 1, &r), 0);
    EXPECT_EQ(r, 0.0);
    const double volume = 20.0 * 3.0 * 9.0; // the fixed parameter is not part of the box
    double previous = 1e300;
    for (int kn : {3, 4, 10, 100, 5000}) {
        alphak(&c, kn, &r);
        const double direct =
            std::pow(M_PI, -0.5) * std::pow(std::exp(std::lgamma(2.5)) * volume * 4.0 *
                                                std::log(static_cast<double>(kn)) / kn,
                                            1.0 / 3.0);
        EXPECT_NEAR(r, direct, 1e-9 * direct) << kn;
        EXPECT_LT(r, previous) << "shrinks beyond 3: " << kn;
        previous = r;
    }
}

TEST(GlobalNumerics, IndexSort) {
    struct sort_case {
        std::vector<double> values; // 1-based: element 0 unused
    };
    std::mt19937 engine(5);
    std::uniform_int_distribution<int> few(0, 4);
    std::uniform_real_distribution<double> any(-1e3, 1e3);
    std::vector<sort_case> cases = {
        {{0, 3.0}}, {{0, 2.0, 2.0, 2.0}}, {{0, 5, 4, 3, 2, 1, 0, -1, -2}}};
    for (int n : {7, 8, 50, 1000}) {
        sort_case many, ties;
        many.values.push_back(0);
        ties.values.push_back(0);
        for (int k = 0; k < n; ++k) {
            many.values.push_back(any(engine));
            ties.values.push_back(few(engine));
        }
        cases.push_back(many);
        cases.push_back(ties);
    }
    for (const sort_case& sc : cases) {
        const int n = static_cast<int>(sc.values.size()) - 1;
        std::vector<double> arr = sc.values;
        std::vector<int> indx(n + 1, 0);
        indexx(n, arr.data(), indx.data());
        EXPECT_EQ(arr, sc.values) << "values left as they were, n = " << n;
        std::vector<int> seen(indx.begin() + 1, indx.end());
        std::sort(seen.begin(), seen.end());
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(seen[k], k + 1) << "a permutation, n = " << n;
        for (int k = 1; k < n; ++k)
            EXPECT_LE(arr[indx[k]], arr[indx[k + 1]]) << "n = " << n;
    }
}

TEST(GlobalRepulsion, StopCheck2) {
    struct repulsion_case {
        const char* what;
        std::vector<case_param> params; // the current values
        std::vector<std::vector<double>> columns;
        int n;
        double distance;
        int stop;
    };
    const std::vector<case_param> log_and_line = {{"a", "log", 2.0, 0.0, 3.0},
                                                  {"b", "none", 0.0, -1.0, 1.0}};
    const std::vector<repulsion_case> cases = {
        // 10 -> 100 on a log parameter over 1..1000 is (1/3)^2 of the sum.
        {"log distance inside", log_and_line, {{1.0, 0.0}}, 1, 1.0 / 3.0 + 1e-9, 1},
        {"log distance outside", log_and_line, {{1.0, 0.0}}, 1, 1.0 / 3.0 - 1e-9, 0},
        {"itself", log_and_line, {{2.0, 0.0}}, 1, 1.0, 0},
        {"repulsion 0", log_and_line, {{1.9, 0.0}}, 1, 0.0, 0},
        {"negative repulsion", log_and_line, {{1.9, 0.0}}, 1, -1.0, 0},
        {"only the first n columns", log_and_line, {{0.0, 1.0}, {1.9, 0.0}}, 1, 0.5, 0},
        {"a later column", log_and_line, {{0.0, 1.0}, {1.9, 0.0}}, 2, 0.5, 1},
        // A parameter with equal bounds adds nothing instead of making every distance 0/0.
        {"equal bounds",
         {{"a", "none", 0.5, 0.0, 1.0}, {"f", "fixed", 2.0, 2.0, 2.0}},
         {{0.45, 2.0}},
         1,
         0.1,
         1},
    };
    for (const repulsion_case& rc : cases) {
        const PESTControlFile c = [&] {
            PESTControlFile r = record_of(rc.params);
            r.repulsionDistance = rc.distance;
            return r;
        }();
        tb_point_table points(c.NPAR, static_cast<int>(rc.columns.size()));
        for (size_t k = 0; k < rc.columns.size(); ++k)
            for (int j = 1; j <= c.NPAR; ++j)
                points.column(static_cast<int>(k) + 1)[j] = rc.columns[k][j - 1];
        int stop = -1;
        EXPECT_EQ(StopCheck2(rc.n, points, 0, &c, &stop), 0);
        EXPECT_EQ(stop, rc.stop) << rc.what;
    }
}

TEST(GlobalRepulsion, TrajectoryStartChoice) {
    // Two adjustable parameters over 0..10 and a fixed one with equal bounds, which adds
    // nothing; one visited point at (1, 1).
    const PESTControlFile c = record_of({{"a", "none", 0.0, 0.0, 10.0},
                                         {"b", "none", 0.0, 0.0, 10.0},
                                         {"f", "fixed", 1.0, 1.0, 1.0}});
    tb_point_table samples(3, 4);
    const double at[5][2] = {{0, 0}, {1, 1}, {9, 9}, {1, 9}, {9, 1}};
    for (int k = 1; k <= 4; ++k) {
        samples.column(k)[1] = at[k][0];
        samples.column(k)[2] = at[k][1];
        samples.column(k)[3] = 1.0;
    }
    tb_point_table points(3, 1);
    points.column(1)[1] = points.column(1)[2] = points.column(1)[3] = 1.0;
    struct start_case {
        const char* what;
        std::vector<int> ranking, used;
        int m, count, start;
    };
    const std::vector<start_case> cases = {
        {"the farthest", {0, 1, 4, 3, 2}, {1}, 4, 1, 2},
        {"only the first m of the ranking", {0, 1, 4, 3, 2}, {1}, 3, 1, 4},
        {"a tie: the first in ranking order", {0, 1, 4, 3, 2}, {1, 2}, 4, 1, 4},
        {"a tie, the other order", {0, 1, 3, 4, 2}, {1, 2}, 4, 1, 3},
        {"no positive distance: the first unused", {0, 1, 4, 3, 2}, {1}, 4, 0, 4},
        {"every candidate used", {0, 1, 4, 3, 2}, {1, 2, 3, 4}, 4, 1, 0},
    };
    for (const start_case& sc : cases)
        EXPECT_EQ(tb_trajectory_start(&c, samples, points, sc.count, sc.ranking, sc.used, sc.m),
                  sc.start)
            << sc.what;
}

// ---- The modes with the stand-in model ----------------------------------------------------

// Freudenstein-Roth: the global minimum 0 at (5, 4), a local one 48.98425 at (11.41, -0.8968).
std::vector<double> freudenstein_roth(const std::vector<double>& p) {
    const double x1 = p[1], x2 = p[2];
    return {0.0, -13.0 + x1 + ((5.0 - x2) * x2 - 2.0) * x2,
            -29.0 + x1 + ((x2 + 1.0) * x2 - 14.0) * x2};
}

// A straight line a + b t at t = 1..4 (a fixed parameter c rides along): one minimum, (2, 3).
std::vector<double> line(const std::vector<double>& p) {
    std::vector<double> y(1, 0.0);
    for (int t = 1; t <= 4; ++t)
        y.push_back(p[1] + p[2] * t);
    return y;
}

void write_line_case(case_settings s = case_settings()) {
    model = line;
    write_case(s,
               {{"a", "none", 1.0, -10.0, 10.0},
                {"b", "none", 1.0, -10.0, 10.0},
                {"c", "fixed", 0.5, 0.0, 1.0}},
               {5.0, 8.0, 11.0, 14.0}, {1.0, 1.0, 1.0, 1.0});
}

// The case from (11, -1) with `s`'s settings but the derivatives: central differences over
// small steps (the local minimum lies in a narrow valley and "values.in" holds 8 decimals), or
// forward ones where only the global minimum matters, at which the residuals vanish.
void write_fr_case(case_settings s, bool central) {
    model = freudenstein_roth;
    s.inctyp = "absolute";
    s.derinc = central ? 1e-4 : 1e-5;
    s.forcen = central ? "always_3" : "always_2";
    write_case(s, {{"x1", "none", 11.0, 0.0, 20.0}, {"x2", "none", -1.0, -3.0, 6.0}}, {0.0, 0.0},
               {1.0, 1.0});
}

// One search's end as a mode's record reports it.
struct search_end {
    double x1 = NAN, x2 = NAN, phi = NAN;
};

// The ends of the searches reported in `rec`: blocks that start with `marker`.
std::vector<search_end> ends_of(const std::string& rec, const std::string& marker) {
    std::vector<search_end> ends;
    size_t at = 0;
    while ((at = rec.find(marker, at)) != std::string::npos) {
        at += marker.size();
        const size_t next = rec.find(marker, at);
        std::istringstream block(rec.substr(at, next == std::string::npos ? next : next - at));
        search_end e;
        for (std::string l; std::getline(block, l);) {
            std::istringstream words(l);
            std::string name, start, end;
            if (!(words >> name >> start >> end)) continue;
            // The first line of a name: tables after the block's (a sample table's head names
            // the parameters too) are not the search's.
            if (name == "x1" && std::isnan(e.x1)) e.x1 = std::strtod(end.c_str(), nullptr);
            if (name == "x2" && std::isnan(e.x2)) e.x2 = std::strtod(end.c_str(), nullptr);
            if (name == "total" && std::isnan(e.phi)) e.phi = std::strtod(end.c_str(), nullptr);
        }
        ends.push_back(e);
    }
    return ends;
}

bool reaches_global_minimum(const std::vector<search_end>& ends) {
    for (const search_end& e : ends)
        if (std::fabs(e.x1 - 5.0) < 1e-4 && std::fabs(e.x2 - 4.0) < 1e-4 && e.phi < 1e-6)
            return true;
    return false;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string format(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

class ToolboxGlobal : public StandInTest {
  protected:
    // Mode `entry` on "case.pst" (and a fourth word); the screen into *screen.
    int run(int (*entry)(int, char**), const std::string& fourth = "",
            std::string* screen = nullptr) {
        std::vector<std::string> words = {"korve", "-mode", "case.pst"};
        if (!fourth.empty()) words.push_back(fourth);
        return call(entry, words, screen);
    }
};

TEST_F(ToolboxGlobal, MultistartFilesAndOrder) {
    case_settings s;
    s.noptmax = 10;
    write_line_case(s);
    write_file("ms.in", "12345 3\n");
    ASSERT_EQ(run(ms_qel), 0);

    // The samples as the sequence gives them: drawn a, then b; c fixed at 0.5.
    std::uint64_t state = 12345;
    std::string prn, seeds, head_rows;
    std::vector<std::vector<double>> samples;
    for (int i = 0; i < 3; ++i) {
        long seed = NextSampleSeed(&state);
        const double a = -10.0 + 20.0 * ran1(&seed);
        const double b = -10.0 + 20.0 * ran1(&seed);
        samples.push_back({0.0, a, b, 0.5});
        prn += format("%.12E\t", a) + format("%.12E\t", b) + format("%.12E\t", 0.5) + "\n";
        seeds += std::to_string(seed) + "\n";
    }
    EXPECT_EQ(read_file("parameters.prn"), prn);
    // The objective function of each sample from the values the model received.
    ASSERT_GT(run_values.size(), 6u);
    std::vector<double> sample_phi;
    for (int i = 0; i < 3; ++i) {
        double phi = 0.0;
        for (int t = 1; t <= 4; ++t)
            phi += std::pow(run_values[i][1] + run_values[i][2] * t - (2.0 + 3.0 * t), 2);
        sample_phi.push_back(phi);
        head_rows += format("%lf\t", samples[i][1]) + format("%lf\t", samples[i][2]) +
                     format("%lf\t", phi) + format("%lf\t", phi) + "\n";
    }
    EXPECT_EQ(read_file("RandomNumberSeeds.prn"), seeds);

    std::string expected = "                        CT_MS1 CONTROL INFORMATION\n\n"
                           "Input unsigned long random seed                             : 12345\n"
                           "Number of pre-inversion runs to carry out                   : 3\n"
                           "Name of existing control file : case\n\n"
                           "                   RESULTS OF PRE-INVERSION SAMPLE RUNS\n\n"
                           "a\tb\tTotal\tog\t\n" +
                           head_rows +
                           "\n\n                   RESULTS OF CT OPTIMIZATION RUNS\n\n\n";
    for (int i = 1; i <= 3; ++i) {
        const std::vector<double>& x = samples[i - 1];
        const double phi = sample_phi[i - 1];
        expected += " Results of CT inversion run number " + std::to_string(i) +
                    " --->\n\n     Parameter values:-\n\n"
                    "         Parameter           Starting parameter  Optimised parameter\n"
                    "         name                value               value\n" +
                    "\ta" + format("\t%lf", x[1]) + "\t2.000000\n" + "\tb" + format("\t%lf", x[2]) +
                    "\t3.000000\n" +
                    "\n\n     Objective function(s):-\n\n"
                    "         Observation         Starting objective  Optimised objective\n"
                    "         group name          function value      function value\n" +
                    "\ttotal" + format("\t%lf", phi) + "\t0.000000\n" + "\tog" +
                    format("\t%lf", phi) + "\t0.000000\n\n\n";
    }
    const std::string rec = read_file("slm_qel_ms1.rec");
    EXPECT_EQ(rec, expected);

    // Three single runs at the samples, then the searches from them in drawing order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(format("%.6f", run_values[i][1]), format("%.6f", samples[i][1])) << i;
    size_t from = 3;
    for (int i = 0; i < 3; ++i) {
        while (from < run_values.size() &&
               format("%.6f", run_values[from][1]) != format("%.6f", samples[i][1]))
            ++from;
        EXPECT_LT(from, run_values.size()) << "search " << i + 1 << " starts after the last";
    }
    EXPECT_EQ(format("%.6f", run_values[3][1]), format("%.6f", samples[0][1]));

    // The same command again: the same files.
    const std::string prn_before = read_file("parameters.prn");
    ASSERT_EQ(run(ms_qel), 0);
    EXPECT_EQ(read_file("parameters.prn"), prn_before);
    EXPECT_EQ(read_file("RandomNumberSeeds.prn"), seeds);
    EXPECT_EQ(read_file("slm_qel_ms1.rec"), rec);

    // No samples: only the heading of the searches, no model run.
    write_file("ms.in", "12345 0\n");
    model_runs = 0;
    ASSERT_EQ(run(ms_qel), 0);
    EXPECT_EQ(model_runs, 0);
    EXPECT_EQ(read_file("slm_qel_ms1.rec"),
              "\n\n                   RESULTS OF CT OPTIMIZATION RUNS\n\n\n");
    EXPECT_EQ(read_file("parameters.prn"), "");
    EXPECT_EQ(read_file("RandomNumberSeeds.prn"), "");
}

// Every search is also repelled by its own start point: a small repulsion distance. The
// global searches need fewer iterations (a search into the global basin ends within them).
void write_fr_global_case(bool global) {
    case_settings s;
    s.repulsion = 0.01;
    s.noptmax = global ? 20 : 100;
    write_fr_case(s, !global);
}

TEST_F(ToolboxGlobal, FreudensteinRothLocalMinimumFromElevenMinusOne) {
    write_fr_global_case(false);
    ASSERT_EQ(run(slm_qel), 0);
    const std::string par = read_file("case.par");
    double x1 = 0, x2 = 0;
    ASSERT_EQ(std::sscanf(par.c_str(), "%lf %lf", &x1, &x2), 2) << par;
    EXPECT_NEAR(x1, 11.41278, 1e-4) << read_file("case.rec");
    EXPECT_NEAR(x2, -0.89681, 1e-4);
    const std::vector<double> r = freudenstein_roth({0.0, x1, x2});
    EXPECT_NEAR(r[1] * r[1] + r[2] * r[2], 48.98425, 1e-4);
}

// About 40 % of uniform starts lie in the global minimum's basin.
TEST_F(ToolboxGlobal, FreudensteinRothGlobalMinimumByMultistart) {
    write_fr_global_case(true);
    write_file("ms.in", "12345 20\n");
    ASSERT_EQ(run(ms_qel), 0);
    const std::string rec = read_file("slm_qel_ms1.rec");
    EXPECT_TRUE(reaches_global_minimum(ends_of(rec, "Results of CT inversion run number"))) << rec;
}

TEST_F(ToolboxGlobal, FreudensteinRothGlobalMinimumByTrajectoryRepulsion) {
    write_fr_global_case(true);
    write_file("tr.in", "Y 12345 20 10 10 0.01\n");
    ASSERT_EQ(run(tr_qel), 0);
    const std::string rec = read_file("slm_qel_ms2.rec");
    EXPECT_TRUE(reaches_global_minimum(ends_of(rec, "Results of CT inversion run number"))) << rec;
}

TEST_F(ToolboxGlobal, FreudensteinRothGlobalMinimumByMlsl) {
    write_fr_global_case(true);
    write_file("mlsl.in", "20 0.2 2.0 0.01 Y 12345 3 10 10 10 0.01\n");
    ASSERT_EQ(run(mlsl_qel), 0);
    const std::string rec = read_file("slm_qel_mlsl.rec");
    EXPECT_TRUE(reaches_global_minimum(ends_of(rec, "Results of MLSL supervised local search")))
        << rec;
}

TEST_F(ToolboxGlobal, TrajectoryRepulsionSeedsAndEnd) {
    case_settings s;
    s.noptmax = 10;
    s.repulsion = 0.0;
    write_line_case(s);
    write_file("tr.in", "Y 12345 10 3 1 0.01\n");
    ASSERT_EQ(run(tr_qel), 0);
    const std::string rec = read_file("slm_qel_ms2.rec");
    const std::string seeds = read_file("RandomNumberSeeds.prn");
    EXPECT_EQ(count_of(seeds, "\n"), 10u);
    EXPECT_EQ(rec.rfind("                        CT_MS2 CONTROL INFORMATION\n\n"
                        "Input unsigned long random seed                             : 12345\n"
                        "Number of pre-inversion runs to carry out                   : 10\n"
                        "Maximum number of CT inversions to carry out                : 3\n"
                        "Number of CT runs with no objective function improvement    : 1\n"
                        "Improvement fraction judged to be negligible                : 0.010000\n"
                        "Name of existing control file : case\n\n",
                        0),
              0u);
    // Every search reaches phi 0, to round-off, from its start: the first search that brings
    // no improvement ends the searches (P = 1), at the latest the third (M = 3).
    const size_t searches = count_of(rec, " Results of CT inversion run number");
    EXPECT_GE(searches, 2u);
    EXPECT_LE(searches, 3u);
    const size_t first_runs = rec.find(" Number of model runs for latest CT run   = ");
    ASSERT_NE(first_runs, std::string::npos);
    int runs = 0, calls = 0;
    std::sscanf(rec.c_str() + first_runs,
                " Number of model runs for latest CT run   = %d\n"
                " Total number of model calls so far       = %d",
                &runs, &calls);
    EXPECT_EQ(calls, 10 + runs) << "N plus the runs of search 1";
    const std::string tail = "\n\n\n\n                   RESULTS OF GLOBAL SEARCH PROCESS\n\n"
                             "The global search process yielded a total objective function "
                             "value of 0.000000\nThis value was obtained from inversion run "
                             "number ";
    const size_t at = rec.rfind(tail);
    ASSERT_NE(at, std::string::npos) << rec;
    const int best = std::atoi(rec.c_str() + at + tail.size());
    EXPECT_GE(best, 1);
    EXPECT_LT(best, static_cast<int>(searches));

    // Mode "N" reads the seeds back: the same samples, the same record.
    write_file("tr.in", "N 12345 10 3 1 0.01\n");
    ASSERT_EQ(run(tr_qel), 0);
    EXPECT_EQ(read_file("slm_qel_ms2.rec"), rec);
    EXPECT_EQ(read_file("RandomNumberSeeds.prn"), seeds);

    // P = 0 ends after the first search; M above N is N; N = M = 0 makes no run.
    write_file("tr.in", "W 12345 10 3 0 0.01\n");
    ASSERT_EQ(run(tr_qel), 0);
    EXPECT_EQ(count_of(read_file("slm_qel_ms2.rec"), " Results of CT inversion run number"), 1u);
    write_file("tr.in", "W 12345 2 5 5 0.01\n");
    ASSERT_EQ(run(tr_qel), 0);
    EXPECT_EQ(count_of(read_file("slm_qel_ms2.rec"), " Results of CT inversion run number"), 2u);
    EXPECT_NE(read_file("slm_qel_ms2.rec")
                  .find("Maximum number of CT inversions to carry out  "
                        "              : 2\n"),
              std::string::npos);
    write_file("tr.in", "W 12345 0 0 5 0.01\n");
    model_runs = 0;
    ASSERT_EQ(run(tr_qel), 0);
    EXPECT_EQ(model_runs, 0);
    EXPECT_EQ(read_file("slm_qel_ms2.rec"),
              "\n\n                   RESULTS OF CT OPTIMIZATION RUNS\n\n\n"
              "\n\n\n\n                   RESULTS OF GLOBAL SEARCH PROCESS\n\n"
              "The global search process yielded a total objective function value of "
              "-999.999000\nThis value was obtained from inversion run number 0\n\n");
}

TEST_F(ToolboxGlobal, RepulsionStopsTheFirstSearchAtIterationTwo) {
    // Within the repulsion distance of its own start point after one iteration, the first
    // search stops at the top of iteration 2: one iteration opening in the case's record.
    case_settings s;
    s.noptmax = 10;
    s.repulsion = 10.0;
    write_fr_case(s, false);
    write_file("tr.in", "W 12345 4 1 1 0.01\n");
    ASSERT_EQ(run(tr_qel), 0);
    std::string rec = read_file("case.rec");
    EXPECT_NE(rec.find("\nOPTIMIZATION ITERATION NO.\t\t\t\t: 1\n"), std::string::npos);
    EXPECT_EQ(rec.find("\nOPTIMIZATION ITERATION NO.\t\t\t\t: 2\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("jac.txt")) << "the local searches write no Jacobian";
    // Without repulsion the same search goes on.
    s.repulsion = 0.0;
    write_fr_case(s, false);
    ASSERT_EQ(run(tr_qel), 0);
    rec = read_file("case.rec");
    EXPECT_NE(rec.find("\nOPTIMIZATION ITERATION NO.\t\t\t\t: 2\n"), std::string::npos);
}

TEST_F(ToolboxGlobal, MlslRecordAndStopRules) {
    case_settings s;
    s.noptmax = 10;
    s.repulsion = 0.0;
    write_line_case(s);
    // sigma 50 makes alpha large: every member but the best has a better neighbour.
    write_file("mlsl.in", "10 1.0 50 0.01 Y 12345 5 100 100 100 0.01\n");
    ASSERT_EQ(run(mlsl_qel), 0);
    std::string rec = read_file("slm_qel_mlsl.rec");
    EXPECT_EQ(rec.rfind("                        CT_MLSL CONTROL INFORMATION\n\n"
                        "Input unsigned long random seed                             : 12345\n"
                        "Uniform random sample size at step k                        : 10\n"
                        "Value for reduction of the sample                           : 1.000000\n"
                        "Value for sigma                                             : 50.000000\n"
                        "Maximum MLSL iterations to carry out                        : 5\n",
                        0),
              0u);
    const double alpha =
        std::pow(M_PI, -0.5) * std::sqrt(1.0 * 400.0 * 50.0 * std::log(10.0) / 10.0);
    EXPECT_NE(rec.find("\n\nFor iteration 1, alpha equals " + format("%lf", alpha) + "\n\n"),
              std::string::npos)
        << rec;
    EXPECT_NE(rec.find("No LS for vector 2 of the reduced sample. It is within an alpha distance "
                       "of the vector 1 with a lower obj. function value\n"),
              std::string::npos);
    EXPECT_NE(rec.find("\nA LS will be performed from vector 1 of the reduced sample in "
                       "iteration 1\n"),
              std::string::npos);
    EXPECT_NE(rec.find("Upgrade vectors for Local Search 1 which occured during step 1 of MLSL"),
              std::string::npos);
    // M = 10 sets kept, one minimum: the Bayesian rule stops.
    EXPECT_NE(rec.find("Stopped because Bayesian stopping criteria were satisfied.\n\n"),
              std::string::npos)
        << rec;
    EXPECT_NE(rec.find("The number of local searches that yielded distinct local minima: 1\n"),
              std::string::npos);
    EXPECT_NE(rec.find("The number of MLSL iterations is: 1\n"), std::string::npos);

    // Mode "N" repeats the sampling phases.
    write_file("mlsl.in", "10 1.0 50 0.01 N 12345 5 100 100 100 0.01\n");
    ASSERT_EQ(run(mlsl_qel), 0);
    EXPECT_EQ(read_file("slm_qel_mlsl.rec"), rec);

    // The other stop rules; gamma 0.3 keeps three of ten (M = 3, never above w + 2 with a
    // minimum), alpha small (sigma 1e-9), so every kept set starts a search until one rule acts.
    struct stop_case {
        const char* settings;
        const char* line;
    };
    const std::vector<stop_case> stops = {
        {"10 0.3 1e-9 0 Y 12345 5 100 0 100 0.01",
         "Stopped because there have been 0 actual local searches with no objective function "
         "improvement.\n\n"},
        {"10 0.3 1e-9 0 Y 12345 5 2 100 100 0.01",
         "Stopped because there have been 2 local searches, the maximum set with input.\n\n"},
        {"10 0.3 1e-9 0 Y 12345 2 100 100 100 0.01",
         "Stopped because the maximum MLSL iterations, 2, to carry out were carried out\n\n"},
        {"10 0.3 1e-9 0 Y 12345 5 100 100 0 0.01",
         "Stopped because there have been 0 MLSL iterations with no objective function "
         "improvement.\n\n"},
    };
    for (const stop_case& sc : stops) {
        write_file("mlsl.in", sc.settings);
        ASSERT_EQ(run(mlsl_qel), 0) << sc.settings;
        rec = read_file("slm_qel_mlsl.rec");
        const std::string line = sc.line;
        ASSERT_GE(rec.size(), line.size());
        EXPECT_EQ(rec.substr(rec.size() - line.size()), line) << sc.settings << "\n" << rec;
    }
    // The three searches of iteration 1 end at the same point: one minimum, two not new.
    write_file("mlsl.in", "10 0.3 1e-9 0 Y 12345 1 100 100 100 0.01");
    ASSERT_EQ(run(mlsl_qel), 0);
    rec = read_file("slm_qel_mlsl.rec");
    EXPECT_EQ(count_of(rec, "THIS LOCAL SEARCH DID NOT RESULT IN A NEW LOCAL MINIMUM"), 2u) << rec;
    EXPECT_NE(rec.find("Actual number of local searches performed is: 3\n"), std::string::npos);
    // Its end point was stored: a later iteration's candidates near it are not started.
    write_file("mlsl.in", "10 0.3 1e-9 100 Y 12345 2 100 100 100 0.01");
    ASSERT_EQ(run(mlsl_qel), 0);
    rec = read_file("slm_qel_mlsl.rec");
    EXPECT_NE(rec.find("of the reduced sample. It is within a distance 100.000000 of a previous "
                       "LS end point\n"),
              std::string::npos)
        << rec;
}

TEST(GlobalNumerics, BayesianRule) {
    EXPECT_TRUE(tb_bayes_stop(10.0, 1)) << "9/7 <= 1.5";
    EXPECT_FALSE(tb_bayes_stop(10.0, 2)) << "3 > 2.5";
    EXPECT_FALSE(tb_bayes_stop(3.0, 1)) << "M <= w + 2";
    EXPECT_FALSE(tb_bayes_stop(4.0, 2));
}

TEST_F(ToolboxGlobal, SettingsAndCommandRefusals) {
    struct refusal {
        int (*entry)(int, char**);
        const char* file; // the settings file's name
        const char* settings;
        const char* fourth;
        int noptmax;
        const char* message;
    };
    const std::vector<refusal> cases = {
        {ms_qel, "ms.in", "1 2", "/r", 10, "Error: the global searches cannot continue"},
        {tr_qel, "tr.in", "Y 1 2 2 1 0", "/r", 10, "Error: the global searches cannot continue"},
        {mlsl_qel, "mlsl.in", "2 1 1 0 Y 1 1 1 1 1 0", "/r", 10,
         "Error: the global searches cannot continue"},
        {ms_qel, "other.in", "1 2", "", 10,
         "Error: unable to open the settings file ms.in; no search is made.\n"},
        {tr_qel, "other.in", "1 2", "", 10, "Error: unable to open the settings file tr.in"},
        {mlsl_qel, "other.in", "1 2", "", 10, "Error: unable to open the settings file mlsl.in"},
        {ms_qel, "ms.in", "1 x", "", 10,
         "Error: setting 2 (the number of samples N) of the settings file ms.in cannot be read; "
         "no search is made.\n"},
        {ms_qel, "ms.in", "-1 3", "", 10, "Error: setting 1 (the random seed)"},
        {ms_qel, "ms.in", "1", "", 10, "Error: setting 2 (the number of samples N)"},
        {ms_qel, "ms.in", "1 -1", "", 10,
         "Error: setting 2 (the number of samples N) of the settings file ms.in is -1; it must "
         "be 0 or more. No search is made.\n"},
        {tr_qel, "tr.in", "Y 1 -2 2 1 0", "", 10, "Error: setting 3 (the number of samples N)"},
        {tr_qel, "tr.in", "Y 1 2 -2 1 0", "", 10, "Error: setting 4 (the number of searches M)"},
        {tr_qel, "tr.in", "Y 1 2 2 1 z", "", 10, "Error: setting 6 (the improvement fraction f)"},
        {tr_qel, "tr.in", "ABCDEFGHIJKLMNOPQRSTUVWX 1 2 2 1 0", "", 10,
         "is ABCDEFGHIJKLMNOPQRSTUVWX; it must be at most 23 characters long."},
        {tr_qel, "tr.in", "N 1 2 2 1 0", "", 10,
         "Error: unable to open the seeds file RandomNumberSeeds.prn for reading (seed mode "
         "\"N\" of tr.in); no search is made.\n"},
        {mlsl_qel, "mlsl.in", "2 1 1 0 N 1 1 1 1 1 0", "", 10,
         "unable to open the seeds file RandomNumberSeeds.prn"},
        {mlsl_qel, "mlsl.in", "0 1 1 0 Y 1 1 1 1 1 0", "", 10,
         "Error: setting 1 (the sample size N)"},
        {mlsl_qel, "mlsl.in", "2 0 1 0 Y 1 1 1 1 1 0", "", 10,
         "Error: setting 2 (the reduction fraction gamma) of the settings file mlsl.in is 0; it "
         "must be above 0 and at most 1."},
        {mlsl_qel, "mlsl.in", "2 1.5 1 0 Y 1 1 1 1 1 0", "", 10, "Error: setting 2"},
        {mlsl_qel, "mlsl.in", "2 1 1 0 Y 1 0 1 1 1 0", "", 10,
         "Error: setting 7 (the maximum number of iterations)"},
        {mlsl_qel, "mlsl.in", "2 1 1 0 Y 1 1 0 1 1 0", "", 10,
         "Error: setting 8 (the maximum number of local searches)"},
        {mlsl_qel, "mlsl.in", "2 1 1 0 Y 1 1 1 1 1", "", 10, "Error: setting 11"},
        // Settings whose products size the tables: refused before anything is sized (these
        // overflowed an int and asked for billions of rows).
        {mlsl_qel, "mlsl.in", "50000 1 1 0 Y 1 50000 1 1 1 0", "", 10,
         "Error: setting 7 (the maximum number of iterations) of the settings file mlsl.in is "
         "50000; it must be at most 1000000 divided by the sample size."},
        {mlsl_qel, "mlsl.in", "1000 1 1 0 Y 1 1 1001 1 1 0", "", 10,
         "Error: setting 8 (the maximum number of local searches)"},
        {mlsl_qel, "mlsl.in", "2 1 1 0 Y 1 1 2000 1 1 0", "", 1000,
         "must be at most 1000000 divided by NOPTMAX + 1."},
        {mlsl_qel, "mlsl.in", "2 1 1 0 Y 1 1 1 1 1 0", "", 0,
         "Error: NOPTMAX of the control file case.pst is 0; the searches of mlsl.in need at "
         "least 1. No search is made.\n"},
    };
    for (const refusal& r : cases) {
        std::filesystem::remove("ms.in");
        std::filesystem::remove("tr.in");
        std::filesystem::remove("mlsl.in");
        std::filesystem::remove("RandomNumberSeeds.prn");
        case_settings s;
        s.noptmax = r.noptmax;
        write_line_case(s);
        write_file(r.file, r.settings);
        model_runs = 0;
        std::string screen;
        EXPECT_EQ(run(r.entry, r.fourth, &screen), 1) << r.settings;
        EXPECT_NE(screen.find(r.message), std::string::npos) << r.settings << "\n" << screen;
        EXPECT_EQ(model_runs, 0) << r.settings;
    }
    // The control file's refusals end with 1 too.
    write_file("ms.in", "1 2");
    case_settings s;
    s.mode = "prediction";
    write_line_case(s);
    std::string screen;
    EXPECT_EQ(run(ms_qel, "", &screen), 1);
    EXPECT_NE(screen.find("Currently, the slm_qel_ms1 does not support prediction"),
              std::string::npos);
    write_file("tr.in", "Y 1 2 2 1 0");
    EXPECT_EQ(run(tr_qel, "", &screen), 1);
    EXPECT_NE(screen.find("Currently, the slm_qel_ms2 does not support prediction"),
              std::string::npos);
    model = line;
    write_case(case_settings(), {{"a", "none", 20.0, -10.0, 10.0}, {"b", "none", 1, -10, 10}},
               {5.0, 8.0, 11.0, 14.0}, {1.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(run(ms_qel, "", &screen), 1);
    EXPECT_NE(screen.find("outside of its specified bounds: a"), std::string::npos);
    EXPECT_EQ(model_runs, 0);
    std::vector<std::string> words = {"korve", "-ms"};
    char* argv[] = {words[0].data(), words[1].data(), nullptr};
    for (int (*entry)(int, char**) : {ms_qel, tr_qel, mlsl_qel}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(entry(2, argv), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "\nNo command line arguments.\nAt the command prompt, please enter appropriate "
                  "additional information.\nReview the KORVE user's manual as needed.\n");
    }
}

// The program itself: -ms on the small project of the -slm program test.
TEST(ToolboxMsProgram, MultistartThroughTheProgram) {
    korve_test::WorkInTempDir work("korve_ms_program");
    ASSERT_TRUE(work.ok());
    write_line_project(line_control("estimation"));
    write_file("ms.in", "12345 2\n");
    const std::string program = KORVE_BINARY;
    int status = 0;
    std::string out = korve_test::run_program(program + " -ms line.pst", &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    const std::string rec = read_file("slm_qel_ms1.rec");
    EXPECT_EQ(count_of(rec, " Results of CT inversion run number"), 2u) << rec;
    EXPECT_EQ(count_of(rec, "\ta\t"), 2u);
    EXPECT_EQ(count_of(read_file("parameters.prn"), "\n"), 2u);
    // The line's parameters, as far as the local search's stopping rules go.
    double roughness = 0.0, a = 0.0, b = 0.0;
    ASSERT_EQ(std::sscanf(read_file("line.par").c_str(), "%lf %lf %lf", &roughness, &a, &b), 3);
    EXPECT_EQ(roughness, 0.035);
    EXPECT_NEAR(a, 2.0, 1e-5);
    EXPECT_NEAR(b, 3.0, 1e-5);

    out = korve_test::run_program(program + " -ms line.pst /r", &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}

} // namespace

// When the search closes, the case's ".par" file holds the best values found, one a line, and
// the last model run is theirs, so the record's final-run sentence holds: the search ending
// just after a local search worse than an earlier one, after an iteration that made none, and
// with no local search at all (the best set drawn).
TEST_F(ToolboxGlobal, MlslLeavesTheBestValuesInTheCaseFiles) {
    struct row {
        const char* settings;
        const char* ends; // the stop line the record ends with
    };
    const std::vector<row> rows = {
        // Search 1 reaches the global minimum, search 2 the local one; two searches at most.
        {"6 0.5 1e-9 0.01 Y 2 3 2 10 10 0.01",
         "Stopped because there have been 2 local searches, the maximum set with input.\n\n"},
        // One search in iteration 1; alpha keeps every set of iteration 2 from a search.
        {"6 0.5 50 0.01 Y 2 2 10 10 10 0.01",
         "Stopped because the maximum MLSL iterations, 2, to carry out were carried out\n\n"},
        // floor(3 x 0.3) = 0: no set is kept, no search made.
        {"3 0.3 50 0.01 Y 2 1 10 10 10 0.01",
         "Stopped because the maximum MLSL iterations, 1, to carry out were carried out\n\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.settings);
        write_fr_global_case(true);
        write_file("mlsl.in", r.settings);
        run_values.clear();
        std::string screen;
        ASSERT_EQ(run(mlsl_qel, "", &screen), 0);
        const std::string rec = read_file("slm_qel_mlsl.rec");
        ASSERT_TRUE(rec.ends_with(r.ends)) << rec;
        // The best values as the record reports them.
        double x1 = NAN, x2 = NAN;
        const std::vector<search_end> ends =
            ends_of(rec, "Results of MLSL supervised local search");
        const std::string from = "This value was obtained from reported inversion run number ";
        const int best = std::atoi(rec.c_str() + rec.find(from) + from.size());
        if (!ends.empty()) {
            ASSERT_GE(best, 1);
            ASSERT_LE(best, static_cast<int>(ends.size()));
            for (const search_end& e : ends)
                EXPECT_GE(e.phi, ends[best - 1].phi);
            x1 = ends[best - 1].x1;
            x2 = ends[best - 1].x2;
        } else {
            // The sample table: x1, x2, total, the group.
            std::istringstream table(rec.substr(rec.find("x1\tx2\tTotal\tog\t\n") + 16));
            double lowest = INFINITY, a, b, total, group;
            while (table >> a >> b >> total >> group)
                if (total < lowest) {
                    lowest = total;
                    x1 = a;
                    x2 = b;
                }
            ASSERT_TRUE(std::isfinite(lowest)) << rec;
        }
        EXPECT_EQ(read_file("case.par"), format("%lf\n", x1) + format("%lf\n", x2));
        // The last model run is theirs, after every search and draw.
        ASSERT_FALSE(run_values.empty());
        EXPECT_NEAR(run_values.back()[1], x1, 2e-6);
        EXPECT_NEAR(run_values.back()[2], x2, 2e-6);
        EXPECT_TRUE(
            read_file("case.rec")
                .ends_with("\nThe model has been run one final time using best parameters.\n"
                           "Thus all model input files contain best parameter values, and model\n"
                           "output files contain model results based on these parameters.\n\n\n"));
        EXPECT_TRUE(screen.ends_with("\nRunning model one last time with best parameters...\n\n\n"))
            << screen.substr(screen.size() > 500 ? screen.size() - 500 : 0);
    }
}
