// Melt water to the surface: the waves' release by their rates, a gone pack letting all go,
// the last cell drained, the wet period that melt on a dry surface starts, and the snow
// calibration run that keeps the surface dry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overland/overland_state.h"
#include "snow/melt_to_ov.h"
#include "snow/snow_options.h"
#include "snow_fixture.h"
#include "run/run_record.h"
#include "run/scheduler.h"

using namespace snow_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const double t0 = greg_2_jul(2005, 4, 1, 0, 0, 0.0);

// n cells whose first wave holds `water` m at `rate` m/h, the step due now after `dt` s.
std::unique_ptr<run_record> waiting_melt(int n, double water, double rate, double dt) {
    auto var = make_snow_state(n, "EB_SNOW");
    var->ov->h.alloc(n, "h");
    snow_state& s = *var->snow;
    lay_pack(var.get(), 0.1);
    for (int i = 1; i <= n; ++i) {
        s.Melt_Waves[i][1][0] = water;
        s.Melt_Waves[i][1][1] = rate;
        s.snow_melt_to_ov[i] = water;
    }
    s.melt_water_left = 1;
    s.melt_to_ov_active = 1;
    var->now = t0;
    s.snow_to_ov_clock.set_step(dt);
    s.snow_to_ov_clock.next = t0;
    s.snow_to_ov_clock.last = t0 - dt / 86400.0;
    var->soil->wet_period = 1;
    return var;
}

} // namespace

// 2 mm at 1 mm/h: 1 mm in an hour's pass, 1/3600 mm a second in a shorter one, and all that
// is left once the rate exceeds it; every cell, the last one too, drains; a gone pack lets
// all its waves go.
TEST(MeltToSurface, ReleaseByRate) {
    struct c {
        double dt, rate, swe, released;
    };
    for (const c& k : std::vector<c>{{3600.0, 0.001, 0.1, 0.001},
                                     {7200.0, 0.001, 0.1, 0.001},
                                     {600.0, 0.001, 0.1, 0.001 / 6.0},
                                     {3600.0, 0.003, 0.1, 0.002},
                                     {600.0, 0.001, 0.0, 0.002}}) {
        SCOPED_TRACE(std::to_string(k.dt) + " " + std::to_string(k.rate));
        auto var = waiting_melt(3, 0.002, k.rate, k.dt);
        for (int i = 1; i <= 3; ++i)
            var->snow->snowdepth[i] = k.swe;
        sched_after_step(var.get(), mainloop_snow_melt_to_ov(var.get()));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_NEAR(var->ov->h[i], k.released, 1e-11) << i;
            EXPECT_NEAR(var->snow->snow_melt_to_ov[i], 0.002 - k.released, 1e-11) << i;
            EXPECT_NEAR(var->snow->Melt_Waves[i][1][0], 0.002 - k.released, 1e-11) << i;
        }
        EXPECT_EQ(var->snow->melt_water_left, k.released < 0.002 ? 1 : 0);
        EXPECT_NEAR(var->snow->snow_to_ov_clock.next, t0 + k.dt / 86400.0, 1e-8);
    }
}

// With nothing left the step parks at the next rain event, or beyond the run's end when there
// is none.
TEST(MeltToSurface, ParksAtTheNextEvent) {
    for (const int events : {2, 1}) {
        auto var = waiting_melt(1, 0.0, 0.0, 600.0);
        var->snow->melt_water_left = 0;
        var->event_num = 1;
        var->forcing->num_precip_events = events;
        var->input->event_start_julian[2] = t0 + 3.0;
        sched_after_step(var.get(), mainloop_snow_melt_to_ov(var.get()));
        EXPECT_EQ(var->snow->melt_to_ov_active, 0);
        if (events == 2)
            EXPECT_EQ(var->snow->snow_to_ov_clock.next, t0 + 3.0);
        else
            EXPECT_GT(var->snow->snow_to_ov_clock.next, t0 + 1e6);
    }
}

// Melt on a dry surface between events starts a wet period: the fast clocks at the base step,
// the redistribution fronts restarted from the accounting stores with their moisture reports;
// a snow calibration run keeps every depth at 0 and starts nothing.
TEST(MeltToSurface, WetPeriodStartAndCalibration) {
    for (const int calibrate : {0, 1}) {
        SCOPED_TRACE(calibrate);
        auto var = waiting_melt(2, 0.002, 0.001, 3600.0);
        var->snow_opts->snow_calibrate = calibrate;
        var->soil->wet_period = 0;
        var->base_dt = 30.0;
        var->ov->clock.set_step(3600.0);
        var->input->sm_accounting = 1;
        var->input->inf_redist = 1;
        soil_state& s = *var->soil;
        s.redist_active = 0;
        for (auto* a : {&s.thi, &s.thr_map, &s.phi_map, &s.soil_depth, &s.Ws1_L1, &s.teta_n,
                        &s.surf, &s.vinf_n, &s.infdep, &s.infdep2, &s.DIRECT_EVAP})
            a->alloc(2, "soil");
        for (auto* a : {&s.iter_pond_1, &s.iter_n, &s.no_wat_prof, &s.iter_i_less_k})
            a->alloc(2, "soil");
        for (int i = 1; i <= 2; ++i) {
            s.thr_map[i] = 0.05;
            s.phi_map[i] = 0.45;
            s.soil_depth[i] = 100.0;
            s.infdep[i] = 3.0;
            s.DIRECT_EVAP[i] = 1.0;
        }
        s.Ws1_L1[1] = 0.4 * 40.0;  // 0.4 of the top layer
        s.Ws1_L1[2] = 0.01 * 40.0; // below the residual moisture
        CaptureStdout();
        sched_after_step(var.get(), mainloop_snow_melt_to_ov(var.get()));
        const std::string out = GetCapturedStdout();
        if (calibrate) {
            EXPECT_EQ(var->ov->h[1], 0.0);
            EXPECT_EQ(var->soil->wet_period, 0);
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_EQ(var->soil->wet_period, 1);
        EXPECT_EQ(var->wet_start_time, t0);
        EXPECT_EQ(var->ov->clock.dt, 30.0);
        EXPECT_NEAR(var->ov->clock.next, t0 + 30.0 / 86400.0, 1e-8);
        EXPECT_NEAR(s.inf_clock.next, t0 + 30.0 / 86400.0, 1e-8);
        EXPECT_NEAR(s.sm_clock.next, s.inf_clock.next, 1e-8);
        EXPECT_EQ(s.redist_active, 1);
        EXPECT_NEAR(s.thi[1], 0.4, 1e-12);
        EXPECT_NEAR(s.thi[2], 0.06, 1e-12);
        EXPECT_EQ(s.teta_n[2], s.thi[2]);
        EXPECT_EQ(s.infdep[1], 0.0);
        EXPECT_EQ(s.DIRECT_EVAP[1], 0.0);
        EXPECT_NEAR(var->soil->tot_direct_evap_vol, 2.0 / 100.0 * kDx * kDx, 1e-12);
        EXPECT_NE(out.find("cell: 2  thi: 0.010000  thr: 0.050000   phi: 0.450000\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("thi<thr at grid cell 2, increasing it to 0.060000"), std::string::npos);
    }
}
