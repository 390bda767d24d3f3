// Whole runs of synthetic projects against physics: the kinematic plane (equilibrium and rising
// limb of the analytic solution) for each overland scheme, and hydrographs that do not depend
// on the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "acceptance/synthetic.h"
#include "whole_run.h"

using namespace whole_run;

namespace {

// Runs `p` in a temporary folder; the run's outcome and files stay in the returned object.
struct synthetic_run {
    korve_test::TempDir src{"korve_synth"};
    std::unique_ptr<folder_run> run;
    explicit synthetic_run(const synthetic::plane& p) {
        const std::vector<std::string> files = synthetic::write(p, src.path());
        run = std::make_unique<folder_run>(src.path() + "/", files, "project.prj");
    }
};

} // namespace

// A one-cell-wide strip of length L under rain i: q(t) = (sqrt(S)/n)(i t)^(5/3) per unit width
// until the time of equilibrium t_e = (n L / (sqrt(S) i^(2/3)))^(3/5), then q = i L.
TEST(Acceptance, KinematicPlaneFollowsTheAnalyticHydrograph) {
    struct scheme_case {
        const char* overtype;
    };
    const scheme_case cases[] = {{"ADE"}, {"ADE-PC"}, {"EXPLICIT"}};
    for (const scheme_case& c : cases) {
        synthetic::plane p;
        p.overtype = c.overtype;
        p.hyd_freq = p.dt / 60.0; // every step: the schemes alternate their sweeps step by step
        const double L = p.rows * p.cell, W = p.cell, S = p.slope, n = p.manning;
        const double i = p.rain / 3.6e6;
        const double te = std::pow(n * L / (std::sqrt(S) * std::pow(i, 2.0 / 3.0)), 0.6);
        ASSERT_GT(p.minutes * 60.0, 3.0 * te);

        synthetic_run r(p);
        ASSERT_EQ(r.run->status, 0) << c.overtype << r.run->screen;
        const auto q = synthetic::hydrograph(r.run->file("project.otl"));
        ASSERT_GT(q.size(), 900u) << c.overtype;
        // Each written value is the mean over its step; two steps make one sweep cycle.
        auto cycle_mean = [&](size_t k) { return 0.5 * (q[k].second + q[k - 1].second); };

        const double q_eq = i * L * W;
        EXPECT_NEAR(cycle_mean(q.size() - 1), q_eq, 0.01 * q_eq) << c.overtype;
        int checked = 0;
        for (size_t k = 2; k < q.size(); ++k) {
            const double t = q[k].first * 60.0 - p.dt; // middle of the two steps
            if (t < 0.2 * te || t > 0.9 * te) continue;
            const double exact = W * std::sqrt(S) / n * std::pow(i * t, 5.0 / 3.0);
            EXPECT_NEAR(cycle_mean(k), exact, 0.15 * exact) << c.overtype << " t=" << t;
            ++checked;
        }
        EXPECT_GT(checked, 100) << c.overtype;
        EXPECT_LT(std::fabs(figures_.error), 1e-6) << c.overtype;
    }
}

// A noisy terrain with pits on Green-Ampt soil, large enough for the cell loops to use threads.
TEST(Acceptance, HydrographDoesNotDependOnTheThreadCount) {
    std::string first;
    double first_infiltrated = 0.0;
    for (int threads : {1, 4}) {
        synthetic::plane p;
        p.rows = p.cols = 46;
        p.noise = 0.05;
        p.pit_every = 7;
        p.green_ampt = true;
        p.rain = 40.0;
        p.rain_minutes = 6.0;
        p.minutes = 8.0;
        p.hyd_freq = p.dt / 60.0;
        p.threads = threads;
        synthetic_run r(p);
        ASSERT_EQ(r.run->status, 0) << threads << r.run->screen;
        const std::string otl = r.run->file("project.otl");
        ASSERT_GT(synthetic::hydrograph(otl).size(), 90u);
        if (threads == 1) {
            first = otl;
            first_infiltrated = figures_.infiltrated;
            EXPECT_GT(first_infiltrated, 0.0);
        } else {
            EXPECT_EQ(otl, first) << "with " << threads << " threads";
            EXPECT_EQ(figures_.infiltrated, first_infiltrated);
        }
    }
}

namespace {

// The figure that follows `label` on its line of the summary file.
double summary_figure(const std::string& sum, const std::string& label) {
    const size_t at = sum.find(label);
    return at == std::string::npos ? NAN : std::atof(sum.c_str() + at + label.size());
}

} // namespace

// The explicit scheme on a long plane of 5 m cells whose side rows gather to an outlet in the
// middle of its lower edge, and on a pitted one: no water is created, and the steady outflow
// is rain x area (the cross-slope flow beside the outlet is where the scheme swings).
TEST(Acceptance, ExplicitSchemeConservesAndReachesSteadyOutflow) {
    struct scheme_case {
        double dt;        // s
        double tolerance; // of the steady outflow, share of rain x area
        bool pits;
    };
    const scheme_case cases[] = {{2.0, 0.05, false}, {1.0, 0.01, false}, {2.0, 0.05, true}};
    for (const scheme_case& c : cases) {
        synthetic::plane p;
        p.rows = 100;
        p.cols = 5;
        p.cell = 5.0;
        p.slope = 0.005;
        p.rain = 50.0;
        p.rain_minutes = 150.0;
        p.minutes = 150.0;
        p.dt = c.dt;
        p.overtype = "EXPLICIT";
        if (c.pits) {
            p.noise = 0.01;
            p.pit_every = 7;
        }
        synthetic_run r(p);
        const std::string what = "dt " + std::to_string(c.dt) + (c.pits ? " pits" : "");
        ASSERT_EQ(r.run->status, 0) << what << r.run->screen;
        const std::string sum = r.run->file("project.sum");
        const double rain = summary_figure(sum, "volume of rainfall to overland:");
        EXPECT_NEAR(rain, 1562.5, 0.1) << what;
        EXPECT_LT(summary_figure(sum, "mass cleanup error from overland:"), 1e-4 * rain) << what;
        EXPECT_LT(std::fabs(figures_.error), 1e-4) << what;
        const double steady = p.rain / 3.6e6 * p.rows * p.cols * p.cell * p.cell;
        int checked = 0;
        for (const auto& [t, q] : synthetic::hydrograph(r.run->file("project.otl"))) {
            if (t < 100.0 || t > 149.0) continue;
            EXPECT_NEAR(q, steady, c.tolerance * steady) << what << " t=" << t;
            ++checked;
        }
        EXPECT_GT(checked, 40) << what;
    }
}
