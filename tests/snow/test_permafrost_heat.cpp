// The permafrost heat model: material functions at the band edges, one step of the columns
// (surface, lakes, iteration limit, step length, diagnostic file), its clock at an event
// start, and the physics of conduction with and without freezing against analytic results.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/gfile.h"
#include "input/options.h"
#include "snow/perma_fixture.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_heat.h"
#include "snow/snow_clocks.h"
#include "snow/snow_options.h"
#include "soil/soil_fixture.h"
#include "test_util.h"

namespace {

using perma_test::describe;
using perma_test::even;
using perma_test::install;
using perma_test::layer;

class PermafrostHeat : public soil_test::SoilTest {
  protected:
    // The diagnostic files are written in the working folder.
    void SetUp() override {
        SoilTest::SetUp();
        home = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        std::filesystem::current_path(home);
        SoilTest::TearDown();
    }
    std::filesystem::path home;
    // A run of `cells` cells whose listed cells are permafrost columns at T0.
    void build(int cells, const std::vector<double>& depths, const std::vector<int>& masked,
               double T0, const std::vector<layer>& layers = {layer{}}) {
        make_run({std::string(static_cast<size_t>(cells), '1')});
        describe(var->snow->perma_soil, depths, layers);
        install(var.get(), masked, T0);
    }
    // Steps every column `steps` times by dt seconds with the air at Ta.
    void run(double Ta, int dt, int steps = 1) {
        var->forcing->hmet_temper = Ta;
        for (int s = 0; s < steps; ++s) {
            gipl_step_view v = gipl_view_of(var.get());
            ASSERT_EQ(GIPL(v, dt), 0);
        }
    }
    double T(int cell, int node) const { return var->snow->perma_tem[cell][node]; }
};

TEST(PermafrostMaterial, BandEdgesAndLayerMargin) {
    permalayered p;
    layer upper;
    upper.bottom = 1.0;
    upper.Tf = -0.5;
    upper.k_th = 1.0;
    upper.k_fr = 3.0;
    layer lower = upper;
    lower.bottom = 5.0;
    lower.k_th = 10.0;
    describe(p, {0.0, 1.0, 5.0}, {upper, lower});
    // At Tf + 0.08 the band's mean; just above it, the thawed value.
    EXPECT_DOUBLE_EQ(soilThermalConductivity(0.5, -0.42, 1, p), 2.0);
    EXPECT_DOUBLE_EQ(soilThermalConductivity(0.5, -0.42 + 1e-9, 1, p), 1.0);
    EXPECT_DOUBLE_EQ(soilThermalConductivity(0.5, -0.58, 1, p), 2.0);
    // Below the band: thawed + (frozen - thawed) x ice / water.
    const double u = unfrWater(-3.0, 0.1, -1.0, 1.0);
    EXPECT_DOUBLE_EQ(u, 0.025);
    EXPECT_DOUBLE_EQ(soilThermalConductivity(0.5, -3.0, 1, p), 1.0 + 2.0 * (0.3 - u) / 0.3);
    // A dry layer has no water to weigh: its frozen conductivity, not 0/0.
    permalayered dry;
    layer rock = upper;
    rock.theta = 0.0;
    describe(dry, {0.0, 1.0}, {rock});
    EXPECT_DOUBLE_EQ(soilThermalConductivity(0.5, -3.0, 1, dry), 3.0);
    // A node 0.5 mm below a layer's bottom still belongs to it; 1.5 mm below, to the next.
    EXPECT_EQ(numLayers(1.0005, 1, p), 1);
    EXPECT_EQ(numLayers(1.0015, 1, p), 2);
    EXPECT_EQ(numLayers(7.0, 1, p), 2);
    // Heat capacity: thawed, frozen (with the unfrozen water noted) and in the band.
    double w = -1.0;
    EXPECT_DOUBLE_EQ(heatCapacity(0.5, 5.0, 1, p, &w), 1e6 * 0.3 + 2e6);
    EXPECT_EQ(w, -1.0);
    EXPECT_DOUBLE_EQ(heatCapacity(0.5, -3.0, 1, p, &w), 1e6 * u + 2e6 + 500 * (0.3 - u));
    EXPECT_DOUBLE_EQ(w, u);
    const double ub = unfrWater(-0.5, 0.1, -1.0, 1.0);
    EXPECT_DOUBLE_EQ(heatCapacity(0.5, -0.5, 1, p),
                     1.671e8 * (0.3 - ub) / 0.08 +
                         0.5 * ((1e6 * ub + 2e6 + 500 * (0.3 - ub)) + (2e6 + 1e6 * 0.3)));
}

TEST_F(PermafrostHeat, SurfaceTakesTheAirAndOtherCellsAreLeftAlone) {
    build(4, even(10.0, 11), {1, 2, 3}, 0.5);
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(4, "test");
    var->chan->lake_mask[3] = 1;
    run(-5.0, 3600);
    EXPECT_DOUBLE_EQ(T(1, 1), -5.0);
    EXPECT_DOUBLE_EQ(var->snow->gipl_temperature[1], -5.0);
    EXPECT_LT(T(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(T(3, 1), 0.5); // a channel-lake cell keeps its column
    EXPECT_DOUBLE_EQ(T(4, 1), 0.0); // outside the mask
    // The iterate ends holding the last column computed.
    EXPECT_DOUBLE_EQ(var->snow->U1[2], T(2, 2));
}

TEST_F(PermafrostHeat, IterationsStopAtSevenWhateverTheChange) {
    // A conductive thawed soil that insulates when frozen, a node 1 mm under a cold surface:
    // the second node's conductivity follows the iterate and flips between the two forms.
    layer l;
    l.k_th = 50.0;
    l.k_fr = 0.05;
    build(1, {0.0, 0.001, 0.5, 1.0}, {1}, 0.0, {l});
    gipl_work& w = var->snow->gipl_slots[0];
    int most = 0;
    for (double Ta : {-20.0, -5.0})
        for (double To : {0.05, 2.0, 10.0}) {
            for (int j = 1; j <= 4; ++j)
                var->snow->perma_tem[1][j] = To;
            most = std::max(most, gipl_column(var->snow->perma_soil, 1, 1, Ta, 86400.0,
                                              var->snow->perma_tem[1], w));
            for (int j = 1; j <= 4; ++j)
                EXPECT_TRUE(std::isfinite(var->snow->perma_tem[1][j]));
        }
    EXPECT_EQ(most, kGiplIterations);
}

TEST_F(PermafrostHeat, StepLengthIsCutToWholeSeconds) {
    build(1, even(5.0, 6), {1}, 1.0);
    var->snow_opts->permafrost_gipl = 1;
    var->time_tol = 1.1574074074074074e-7;
    var->forcing->hmet_temper = -3.0;
    var->snow->gipl_clock.last = 0.0;
    var->now = var->snow->gipl_clock.next = 3599.9 / 86400.0;
    var->soil->inf_clock.last = var->now;
    var->soil->inf_clock.next = 2.0 * var->now;
    mainloop_GIPL(var.get());
    std::vector<double> got(var->snow->perma_tem[1] + 1, var->snow->perma_tem[1] + 7);
    EXPECT_EQ(var->snow->gipl_step_count, 1);
    EXPECT_DOUBLE_EQ(var->snow->gipl_clock.next, var->soil->inf_clock.next);
    for (int j = 1; j <= 6; ++j)
        var->snow->perma_tem[1][j] = 1.0;
    gipl_step_view v = gipl_view_of(var.get());
    GIPL(v, 3599);
    for (int j = 1; j <= 6; ++j)
        EXPECT_EQ(got[static_cast<size_t>(j - 1)], T(1, j)) << j;
}

TEST_F(PermafrostHeat, EventStartWithItsOwnStepLeavesTheInfiltrationClock) {
    build(1, even(5.0, 6), {1}, 1.0);
    var->snow_opts->permafrost_gipl = 1;
    var->snow_opts->gipl_timestep_flag = 1;
    var->snow->gipl_clock.set_step(86400.0);
    var->snow->gipl_step_count = 12;
    var->soil->inf_clock.last = 9.9;
    var->soil->inf_clock.next = 10.1;
    var->now = 10.0;
    gipl_clock_event_start(var.get());
    EXPECT_EQ(var->snow->gipl_step_count, 1);
    EXPECT_DOUBLE_EQ(var->snow->gipl_clock.last, 10.0);
    EXPECT_DOUBLE_EQ(var->snow->gipl_clock.next, 11.0);
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.last, 9.9);
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.next, 10.1);
}

TEST_F(PermafrostHeat, ProfileFileHoldsCell45AtTheListedSteps) {
    build(50, even(2.0, 3), {45, 46}, 1.0);
    const std::string file = dir.file("temprof_out.txt");
    var->snow->gipl_step_count = 1348;
    run(-2.0, 3600);
    EXPECT_EQ(korve_test::read_file(file), "");
    // Later calls wait for the next output time (the file would otherwise be rewritten at
    // every step).
    var->snow->gipl_step_count = 1349;
    run(-2.0, 3600);
    EXPECT_EQ(korve_test::read_file(file), "");
    EXPECT_TRUE(gipl_diag_flush(var->snow->gipl_profile_diag));
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  " 1349   1   %lf  \n 1349   2   %lf  \n 1349   3   %lf  \n", T(45, 1), T(45, 2),
                  T(45, 3));
    EXPECT_EQ(korve_test::read_file(file), expected);
    // An unwritable file: the columns computed all the same, and the line when the content
    // is written.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    var->snow->gipl_step_count = 3034;
    const double before = T(45, 2);
    gipl_step_view v = gipl_view_of(var.get());
    EXPECT_EQ(GIPL(v, 3600), 0);
    EXPECT_NE(T(45, 2), before);
    const std::string said =
        out([&] { EXPECT_FALSE(gipl_diag_flush(var->snow->gipl_profile_diag)); });
    EXPECT_NE(said.find("Can't open file 'temprof_out.txt'\n"), std::string::npos) << said;
}

TEST_F(PermafrostHeat, SteadyStateIsTheGeothermalLine) {
    layer l;
    l.Tf = -50.0;
    build(1, even(10.0, 21), {1}, 2.0, {l});
    run(2.0, 10'000'000, 300);
    for (int j = 1; j <= 21; ++j)
        EXPECT_NEAR(T(1, j), 2.0 + 0.015 * 0.5 * (j - 1), 1e-6) << j;
}

TEST_F(PermafrostHeat, SurfaceStepFollowsTheErrorFunction) {
    layer l;
    l.Tf = -50.0;
    build(1, even(20.0, 201), {1}, 1.0, {l});
    const int dt = 600, steps = 1440;
    run(5.0, dt, steps);
    const double kappa = 2.0 / (1e6 * 0.3 + 2e6), t = double(dt) * steps;
    for (int j = 1; j <= 67; ++j) {
        const double z = 0.1 * (j - 1);
        const double exact = 1.0 + 4.0 * std::erfc(z / (2.0 * std::sqrt(kappa * t)));
        EXPECT_NEAR(T(1, j), exact, 0.02 * 4.0) << z;
    }
}

TEST_F(PermafrostHeat, FreezingFrontAdvancesAsTheRootOfTime) {
    build(1, even(2.0, 201), {1}, 1.0);
    auto front = [&] {
        for (int j = 2; j <= 201; ++j)
            if (T(1, j) > 0.0) {
                const double a = T(1, j - 1), b = T(1, j);
                return 0.01 * (j - 2) + 0.01 * (0.0 - a) / (b - a);
            }
        return 2.0;
    };
    run(-5.0, 300, 576); // 2 days
    const double s1 = front();
    run(-5.0, 300, 3 * 576); // 8 days
    const double s4 = front();
    EXPECT_GT(s1, 0.05);
    EXPECT_NEAR(s4 / s1, 2.0, 0.2) << s1 << " " << s4;
}

} // namespace

namespace {

TEST_F(PermafrostHeat, ThreadCountChangesNothing) {
    // More columns than a team starts for, each a little different, two layers.
    layer top, deep;
    top.bottom = 1.0;
    top.k_fr = 3.0;
    deep.bottom = 10.0;
    deep.theta = 0.2;
    const int n = 2 * 2048 + 3;
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i)
        all[static_cast<size_t>(i)] = i + 1;
    struct result {
        std::vector<double> T, U1, wunf;
    };
    auto run_with = [&](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        build(n, {0.0, 0.3, 0.8, 1.5, 4.0, 8.0}, all, 0.0, {top, deep});
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= 6; ++j)
                var->snow->perma_tem[i][j] = -2.0 + 0.5 * j + 0.001 * (i % 17);
        run(-4.0, 3600, 3);
        result r;
        for (int i = 1; i <= n; ++i)
            r.T.insert(r.T.end(), var->snow->perma_tem[i] + 1, var->snow->perma_tem[i] + 7);
        r.U1.assign(var->snow->U1 + 1, var->snow->U1 + 7);
        for (int m = 1; m <= 2; ++m)
            r.wunf.push_back(var->snow->perma_soil.Wunf[1][m]);
        omp_set_num_threads(before);
        return r;
    };
    const result one = run_with(1), four = run_with(4);
    EXPECT_EQ(one.T, four.T);
    EXPECT_EQ(one.U1, four.U1);
    EXPECT_EQ(one.wunf, four.wunf);
    EXPECT_NE(one.wunf[0], 0.0);
}

} // namespace
