// Observed event data, the measures of fit of a run against them, and the files the
// evaluations leave: the cost terms, the comparison log and the results log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibration/observed.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "test_util.h"

namespace {

constexpr double kMissing = 999999.99;
constexpr double kNoMax = -99999.999;
constexpr double kAnyFinite = -2.0; // a measure whose value matters only in being a number

// An observed record of the given lines (peak, peak weight, volume, volume weight).
struct observed_lines {
    observed_data obs;
    explicit observed_lines(const std::vector<std::vector<double>>& lines) {
        obs.count = static_cast<int>(lines.size());
        for (double** a : {&obs.obs_peak, &obs.peak_weight, &obs.obs_vol, &obs.vol_weight})
            d_alloc(a, obs.count, "observed");
        for (int i = 1; i <= obs.count; ++i) {
            obs.obs_peak[i] = lines[i - 1][0];
            obs.peak_weight[i] = lines[i - 1][1];
            obs.obs_vol[i] = lines[i - 1][2];
            obs.vol_weight[i] = lines[i - 1][3];
        }
    }
};

// 1-based copy of `v`.
std::vector<double> one_based(const std::vector<double>& v) {
    std::vector<double> out(1, 0.0);
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// Files of the evaluations go to a fresh project folder.
struct in_folder {
    korve_test::TempDir dir{"korve_obs"};
    in_folder() {
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
    }
    ~in_folder() { ResetNamingSettings(); }
    std::string read(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
};

} // namespace

// The edge cases of the measures, one row each.
TEST(ObservedMeasures, EdgeCases) {
    struct row {
        const char* name;
        std::vector<std::vector<double>> lines;
        std::vector<double> peaks, volumes;
        double hmle, rmse, cost, log_error, max_peak, max_vol; // NaN: not a number expected
    };
    const std::vector<row> rows = {
        {"all weights 0",
         {{10, 0, 100, 0}, {20, 0, 200, 0}},
         {12, 18},
         {90, 210},
         -1.0,
         0.0,
         -1.0,
         0.0,
         kNoMax,
         kNoMax},
        {"peak equal to its observation",
         {{10, 1, 100, 0}, {20, 0, 200, 0}},
         {10, 25},
         {90, 210},
         0.0,
         0.0,
         0.0,
         0.0,
         10.0,
         kNoMax},
        // cost |2 x (3 - 0)| undivided; a peak of 0 has no logarithm: it takes no part in the
        // HMLE (none left: -1) nor in the log error
        {"observed peak of 0",
         {{0, 2, 100, 0}, {20, 0, 200, 0}},
         {3, 25},
         {90, 210},
         -1.0,
         3.0,
         6.0,
         0.0,
         3.0,
         kNoMax},
        // no flow where some was observed: infinitely far off in logarithms, the sentinel
        {"a trial with no runoff",
         {{10, 1, 100, 1}},
         {0},
         {0},
         kAnyFinite,
         std::sqrt(200.0),
         2.0,
         kMissing,
         0.0,
         0.0},
        // the -1 peak at a zero-weight line: RMSE and log error test every line
        {"simulated -1 at a zero-weight line",
         {{10, 1, 100, 0}, {20, 0, 200, 0}, {30, 1, 300, 0}},
         {12, -1, 40},
         {90, 210, 310},
         kAnyFinite,
         kMissing,
         0.2 + 10.0 / 30.0,
         kMissing,
         12.0,
         kNoMax},
        {"volume weights only",
         {{10, 0, 100, 1}, {20, 0, 200, 1}},
         {12, 18},
         {110, 150},
         -1.0,
         std::sqrt(100.0 + 2500.0) * 0.1,
         0.1 + 0.25,
         std::fabs(std::log(11.0) - std::log(10.0)) + std::fabs(std::log(15.0) - std::log(20.0)),
         kNoMax,
         150.0},
    };
    in_folder folder;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        observed_lines o(r.lines);
        const std::vector<double> p = one_based(r.peaks), v = one_based(r.volumes);
        auto expect = [](double got, double want) {
            if (std::isnan(want))
                EXPECT_FALSE(std::isfinite(got)) << got;
            else if (std::isinf(want))
                EXPECT_EQ(got, want);
            else
                EXPECT_NEAR(got, want, 1e-9);
        };
        const double h = o.obs.compute_weighted_hmle(p.data(), v.data());
        if (r.hmle == kAnyFinite)
            EXPECT_TRUE(std::isfinite(h)) << h;
        else
            expect(h, r.hmle);
        expect(o.obs.compute_weighted_rmse(p.data(), v.data()), r.rmse);
        expect(o.obs.compute_cost(p.data(), v.data(), 0), r.cost);
        expect(o.obs.compute_weighted_logerr(p.data(), v.data()), r.log_error);
        expect(o.obs.get_max_peak(p.data()), r.max_peak);
        expect(o.obs.get_max_vol(v.data()), r.max_vol);
    }
    // Only the rows with a weighted value wrote a summary: five of six.
    const std::string cost = folder.read("0_cost.out");
    size_t totals = 0;
    for (size_t at = cost.find("Total Points:"); at != std::string::npos;
         at = cost.find("Total Points:", at + 1))
        ++totals;
    EXPECT_EQ(totals, 5u) << cost;
    // A missing array: every measure gives its sentinel.
    observed_lines o({{10, 1, 100, 1}});
    EXPECT_EQ(o.obs.compute_weighted_hmle(nullptr, nullptr), kMissing);
    EXPECT_EQ(o.obs.compute_cost(nullptr, nullptr, 0), kMissing);
    EXPECT_EQ(o.obs.get_max_peak(nullptr), kNoMax);
}

// With every observed peak the same (and not 1), the criterion is 0 at every exponent and the
// HMLE is the plain mean squared residual of the weighted peaks.
TEST(ObservedMeasures, HmleOfEqualPeaksIsTheMeanSquaredResidual) {
    observed_lines o({{7, 1, 1, 0}, {7, 0, 1, 0}, {7, 1e-6, 1, 0}, {7, 3, 1, 0}, {7, 1, 1, 0}});
    const std::vector<double> p = one_based({5, 100, 100, 8.5, 9}), v = one_based({1, 1, 1, 1, 1});
    const double want = (4.0 + 2.25 + 4.0) / 3.0;
    EXPECT_NEAR(o.obs.compute_weighted_hmle(p.data(), v.data()), want, 1e-12);
}

// Varied peaks: the golden-section search finds the exponent where |R| is least, as a dense
// scan of [0.1, 3] finds it.
TEST(ObservedMeasures, GoldenSectionMatchesADenseScan) {
    const std::vector<double> o = one_based({2, 5, 10, 20});
    const std::vector<double> r = one_based({1, 0.5, 2, 1});
    double L = 0.0;
    for (int i = 1; i <= 4; ++i)
        L += std::log(o[i]) / 4.0;
    std::vector<double> g(5), w(5);
    for (int i = 1; i <= 4; ++i)
        g[i] = std::log(o[i]) / L;
    auto absR = [&](double x) {
        computeW_t(w.data(), o.data(), 4, x);
        return std::fabs(computeR(w.data(), r.data(), g.data(), 4));
    };
    double best = 0.1;
    for (double x = 0.1; x <= 3.0; x += 1e-4)
        if (absR(x) < absR(best)) best = x;
    const double lo = best - 1e-4;
    for (double x = lo; x <= best + 1e-4; x += 1e-7)
        if (absR(x) < absR(best)) best = x;
    ASSERT_GT(best, 0.2);
    ASSERT_LT(best, 2.9);
    const double found =
        HMLEGoldenSectionSearch(0.1, 3.0, w.data(), o.data(), r.data(), g.data(), 4);
    EXPECT_NEAR(found, best, 1e-5);
    // The first four points decide ties by their order.
    EXPECT_EQ(min4(1, 1, 0.5, 0.5), 3);
    EXPECT_EQ(min4(2, 2, 2, 2), 1);
}

// The observed file: a count and four numbers a line; a short line is a format error.
TEST(ObservedFile, ReadsLinesAndRefusesShortOnes) {
    in_folder folder;
    korve_test::write_file(folder.dir.file("obs.dat"), "2\n10 1 100 0.5\n20 0 200 1\n");
    observed_data good;
    errptr = err_struct();
    EXPECT_EQ(good.read_observed_weighted_peakvol("obs.dat"), 1);
    EXPECT_EQ(good.count, 2);
    EXPECT_EQ(good.obs_vol[2], 200.0);
    EXPECT_EQ(good.vol_weight[1], 0.5);

    struct bad {
        const char* text;
        int code;
    };
    for (const bad& b : {bad{"2\n10 1 100\n20 0 200 1\n", ERR_OBS_FORMAT}, bad{"0\n", 0},
                         bad{"3\n1 1 1 1\n", 0}}) {
        SCOPED_TRACE(b.text);
        korve_test::write_file(folder.dir.file("obs.dat"), b.text);
        observed_data o;
        errptr = err_struct();
        EXPECT_EQ(o.read_observed_weighted_peakvol("obs.dat"), -1);
        EXPECT_EQ(errptr.code, b.code);
        EXPECT_EQ(errptr.stop, b.code != 0 ? 1 : 0);
    }
    // A negative peak or volume is no flow: refused, naming the file and line.
    for (const char* text : {"1\n-0.1 1 205.1 0\n", "1\n0.1 1 -205.1 1\n"}) {
        korve_test::write_file(folder.dir.file("obs.dat"), text);
        observed_data o;
        errptr = err_struct();
        testing::internal::CaptureStdout();
        EXPECT_EQ(o.read_observed_weighted_peakvol("obs.dat"), -1) << text;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("obs.dat, line 2"), std::string::npos) << said;
    }
    errptr = err_struct();
    errptr.code = ERR_OBS_FORMAT;
    EXPECT_EQ(error_message_text(errptr), "Error: observed data file improperly formatted.\n");
    observed_data none;
    EXPECT_EQ(none.read_observed_weighted_peakvol("missing.dat"), -1);
    errptr = err_struct();
}

// One evaluation: the cost terms, the comparison table and the results line, byte for byte.
TEST(ObservedFiles, CostComparisonAndResultsAsWritten) {
    in_folder folder;
    observed_lines o({{10, 1, 100, 1}, {20, 0.5, 200, 0}});
    const std::vector<double> p = one_based({12, 15}), v = one_based({90, 210});
    const double values[] = {0, 0.1, 2, 35};
    const double cost = o.obs.compute_results(p.data(), v.data(), 3, 3, values);
    EXPECT_NEAR(cost, 0.2 + 0.1 + 0.125, 1e-12);
    EXPECT_EQ(folder.read("3_cost.out"),
              "p:12.000000, 2.000000  v:90.000000, -10.000000  \n"
              "p:15.000000, -5.000000  Total Points: 3\ncost: 0.425000\n"
              "-------------------------------------------------------------------------------\n");
    EXPECT_EQ(
        folder.read("3_obs.log"),
        "-------------------------------------------------------\n"
        "Event\tWeight\tObs Peak   \tSim Peak    \tDiff        \tWeight\tObs Vol     \tSim Vol"
        "     \tDiff\n"
        "1    \t1.00  \t10.00       \t12.00       \t-2.00       \t1.00  \t100.00      \t90.00 "
        "      \t10.00       \n"
        "2    \t0.50  \t20.00       \t15.00       \t5.00        \t0.00  \t200.00      \t210.00"
        "      \t-10.00      \n\n\n");
    o.obs.print_results(0, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(o.obs.logs.head, nullptr); // emptied after printing
    const std::string heading = "--Cost--\t----HMLE----\t----RMSE----\t-Log Error--\t--Max "
                                "Peak--\t--Max Vol---\t: params\n";
    const std::string all = folder.read("results_all.out");
    ASSERT_EQ(all.rfind(heading, 0), 0u) << all;
    const std::string line = all.substr(heading.size());
    EXPECT_EQ(line.substr(line.size() - 29), "\t: 0.1000  2.0000  35.0000  \n");

    // A failed run's line follows without a second heading.
    o.obs.logs.add_log(kMissing, kMissing, kMissing, kMissing, kNoMax, kNoMax, values, 3);
    EXPECT_EQ(o.obs.logs.print(R_ALL, "results_all.out"), 0);
    const std::string twice = folder.read("results_all.out");
    EXPECT_EQ(twice.find(heading, 1), std::string::npos);
    EXPECT_NE(twice.find("\n999999.99\t999999.9900 \t999999.99   \t999999.990000\t-100000.00  \t"),
              std::string::npos)
        << twice;
}

// The logs: every log in the chain and the six lists; listings by type; files that a listing
// without lines still creates; the heading only for a file new under its batch name.
TEST(ResultsLogs, ListsListingsAndNewFiles) {
    in_folder folder;
    results_wrapper w;
    const double a[] = {0, 1.5}, b[] = {0, 2.5}, c[] = {0, 3.5};
    w.add_log(3.0, 1.0, 2.0, 0.1, 50.0, 500.0, a, 1);
    w.add_log(1.0, 3.0, 2.0, 0.2, 40.0, 600.0, b, 1);
    w.add_log(2.0, 2.0, 1.0, 0.3, 60.0, 400.0, c, 1);
    int chain = 0;
    for (results_log* l = w.head; l != nullptr; l = l->next)
        ++chain;
    EXPECT_EQ(chain, 3);
    auto keys = [](const results_ctr* list) {
        std::vector<double> k;
        for (; list != nullptr; list = list->next)
            k.push_back(list->key);
        return k;
    };
    EXPECT_EQ(keys(w.by_cost), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(keys(w.by_rmse), (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(w.by_rmse->next->log->params[1], 1.5); // equal keys keep their order
    EXPECT_EQ(keys(w.by_vol), (std::vector<double>{400, 500, 600}));

    ASSERT_EQ(w.print(R_COST, "listing.out"), 0);
    EXPECT_EQ(folder.read("listing.out"),
              "----COST----   (HMLE,RMSE,PEAK,VOL) : params\n"
              "1.00             (3.00        , 2.00    , 40.00   , 600.00  ) : 2.5000  \n"
              "2.00             (2.00        , 1.00    , 60.00   , 400.00  ) : 3.5000  \n"
              "3.00             (1.00        , 2.00    , 50.00   , 500.00  ) : 1.5000  \n"
              "--------------------  End of Records  --------------------\n");
    for (int type : {5, 7}) {
        const std::string name = "empty" + std::to_string(type) + ".out";
        EXPECT_EQ(w.print(type, name.c_str()), 0);
        EXPECT_TRUE(folder.exists(name));
        EXPECT_EQ(folder.read(name), "");
    }
    double packed[7];
    results_wrapper::pack_buff(w.head, packed);
    EXPECT_EQ(packed[0], 3.0);
    EXPECT_EQ(packed[3], 0.1);
    EXPECT_EQ(packed[6], 1.5);
    w.restart_logs();
    w.unpack_buff(packed, 1);
    EXPECT_EQ(w.head->params[1], 1.5);
    EXPECT_EQ(w.by_log_error->key, 0.1);

    // Under batch naming the existence test looks for the prefixed name and creates nothing.
    SetBatchMode(1);
    SetBatchNum(2);
    korve_test::write_file(folder.dir.file("results_all.out"), "unprefixed\n");
    EXPECT_FALSE(WrittenFileExists("results_all.out"));
    EXPECT_FALSE(folder.exists("0002_results_all.out"));
    ASSERT_EQ(w.print(R_ALL, "results_all.out"), 0);
    EXPECT_EQ(folder.read("0002_results_all.out").rfind("--Cost--", 0), 0u);
    EXPECT_TRUE(WrittenFileExists("results_all.out"));
}

// The statistics kept with the measures, on one pair of series.
TEST(ObservedMeasures, SeriesStatistics) {
    const std::vector<double> a = one_based({1, 2, 3, 4}), b = one_based({1.5, 2, 2, 5});
    EXPECT_NEAR(compute_rmse(a.data(), b.data(), 4), std::sqrt(0.25 + 1 + 1), 1e-12);
    EXPECT_NEAR(compute_AbsErr(a.data(), b.data(), 4), 2.5, 1e-12);
    EXPECT_NEAR(compute_bias(a.data(), b.data(), 4), -0.5, 1e-12);
    EXPECT_NEAR(compute_mean(a.data(), 4), 2.5, 1e-12);
    EXPECT_NEAR(compute_E(a.data(), b.data(), 4), 1.0 - 2.25 / 5.0, 1e-12);
    const std::vector<double> c = one_based({2, 0.5}), d = one_based({1, 0.25});
    EXPECT_NEAR(compute_log10Err(c.data(), d.data(), 2), 0.25, 1e-12);
    const std::vector<double> e = one_based({1, 2, 3}), f = one_based({2, 4, 6});
    EXPECT_NEAR(compute_R2(e.data(), f.data(), 3), 1.0, 1e-12);
    EXPECT_NEAR(compute_d(e.data(), e.data(), 3), 1.0, 1e-12);
}
