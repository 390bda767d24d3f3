// The overland step around the schemes: presence scans, outlet booking, lake booking, the
// flood maximum, snow roughness, the end of an event with channel routing and the dry-period
// jump of long-term runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/ade.h"
#include "overland/bmp.h"
#include "overland/ov_grid.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"
#include "run/scheduler.h"

using ov_test::grid_spec;
using ov_test::make_grid;

using ov_test::clear_errors;
using ov_test::run_state_ptr;

// A grid with no water and no flow is not routed, yet the lakes are booked and the clock moves.
TEST(OverlandStep, DryGridSkipsRouting) {
    clear_errors();
    run_state_ptr var(make_grid(grid_spec{}));
    var->chan->lakes_present = 1;
    var->chan->num_lakes = 1;
    var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
    var->chan->lake_in_dv.alloc(1, "in");
    var->chan->lake_out_dv.alloc(1, "out");
    var->chan->lake_in_dv[1] = 2.5; // booked by an earlier step
    var->ov->q_outlet = 7.0;
    const double now = var->now;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_EQ(var->ov->ov_route_calls, 0);
    EXPECT_EQ(var->ov->ov_alternate, 1);
    EXPECT_EQ(var->ov->ov_ade, nullptr);
    EXPECT_EQ(var->ov->q_outlet, 0.0);
    EXPECT_EQ(var->chan->lake_inflow_vol, 2.5);
    EXPECT_EQ(var->chan->ov_to_lake_vol, 2.5);
    EXPECT_EQ(var->chan->lake_in_dv[1], 0.0);
    EXPECT_EQ(var->chan->lake_ov_exchange, 1);
    EXPECT_EQ(var->ov->clock.last, now);
    EXPECT_DOUBLE_EQ(var->ov->clock.next, now + var->ov->clock.dt_days);
    // Not due: nothing happens at all.
    var->chan->lake_in_dv[1] = 1.0;
    var->now += 0.5 * var->ov->clock.dt_days;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_EQ(var->chan->lake_in_dv[1], 1.0);
}

// After a routing call: the outlet volume over the step length without channel routing, the
// volume itself with it; the sweep order flips; ADE discharges become step averages.
TEST(OverlandStep, OutletBookingAndStepAverages) {
    for (int chan : {0, 1}) {
        SCOPED_TRACE("chan_explic " + std::to_string(chan));
        clear_errors();
        run_state_ptr var(make_grid(grid_spec{}));
        var->input->chan_explic = chan;
        var->quality->ov_con_trans = 1;
        var->ov->flood_grid = 1;
        for (int i = 1; i <= var->num_cells; ++i)
            var->ov->h[i] = 0.01 * i;
        const double dt = (var->now - var->ov->clock.last) * 86400.0;
        sched_after_step(var, mainloop_overland_routing(var));
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->ov->ov_route_calls, 1);
        EXPECT_EQ(var->ov->ov_alternate, 2);
        if (chan == 0) {
            EXPECT_GT(var->ov->tot_discharge_vol, 0.0);
            EXPECT_DOUBLE_EQ(var->ov->q_outlet, var->ov->tot_discharge_vol / dt);
            EXPECT_EQ(var->ov->discharge_vol_sum, var->ov->tot_discharge_vol);
            EXPECT_EQ(var->ov->ov_exit_vol, var->ov->tot_discharge_vol);
        } else {
            EXPECT_EQ(var->ov->q_outlet, 0.0); // the outlet cell does not drain by itself
            EXPECT_EQ(var->ov->tot_discharge_vol, 0.0);
        }
        for (int i = 1; i <= var->num_cells; ++i) {
            EXPECT_EQ(var->ov->qx[i], var->ov->volx[i] / dt);
            EXPECT_GE(var->ov->h_max_flood[i], var->ov->h[i]);
        }
        sched_after_step(var, mainloop_overland_routing(var)); // not due again until the clock moves
        var->now = var->ov->clock.next;
        sched_after_step(var, mainloop_overland_routing(var));
        EXPECT_EQ(var->ov->ov_alternate, 1);
    }
}

// OVERTYPE 1 routes by the explicit scheme: the water moves, the outlet discharge is 0 with
// channel routing, and the face discharges are left in m3/s.
TEST(OverlandStep, ExplicitSchemeEntryPoint) {
    clear_errors();
    run_state_ptr var(make_grid(grid_spec{}));
    var->ov->sw.overtype = 1;
    var->input->chan_explic = 1;
    var->ov->h[3] = 0.2;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_LT(var->ov->h[3], 0.2);
    EXPECT_NEAR(ov_test::storage(var), 0.2 * 100.0, 1e-9);
    EXPECT_EQ(var->ov->q_outlet, 0.0);
    EXPECT_GT(var->ov->qx[3], 0.0);
    EXPECT_EQ(var->ov->ov_route_calls, 1);
}

// Snow-covered cells take the snow roughness; a cell whose snow is gone gets its own back.
TEST(OverlandStep, SnowRoughness) {
    clear_errors();
    grid_spec g;
    g.manning = 0.04;
    run_state_ptr var(make_grid(g));
    var->long_term = 1;
    var->ov->snow_roughness = 1;
    var->ov->snow_manning_n = 0.3;
    var->ov->dist_rough_copy.alloc(var->num_cells, "dist_rough_copy");
    for (int i = 1; i <= var->num_cells; ++i)
        var->ov->dist_rough_copy[i] = 0.04;
    var->snow->snowdepth[2] = 0.05;
    var->snow->snowdepth[3] = 1e-16;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_EQ(var->ov->dist_rough[2], 0.3);
    EXPECT_EQ(var->ov->ov_mann_exp[2], 0.3);
    EXPECT_EQ(var->ov->dist_rough[3], 0.04);
    var->snow->snowdepth[2] = 0.0;
    var->now = var->ov->clock.next;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_EQ(var->ov->dist_rough[2], 0.04);
    EXPECT_EQ(var->ov->ov_mann_exp[2], 0.04);
}

// A snow-calibration run empties the first cell and routes nothing.
TEST(OverlandStep, SnowCalibrationRoutesNothing) {
    clear_errors();
    run_state_ptr var(make_grid(grid_spec{}));
    var->snow_opts->snow_calibrate = 1;
    var->ov->h[1] = 0.1;
    var->ov->h[2] = 0.1;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_EQ(var->ov->h[1], 0.0);
    EXPECT_EQ(var->ov->h[2], 0.1);
    EXPECT_EQ(var->ov->ov_water_present, 0);
    EXPECT_EQ(var->ov->ov_route_calls, 0);
}

// Event mode with channel routing: once the rain has stopped and the cells are dry, the run
// ends when the routed links hold less than 0.0001 of the event's rain.
TEST(OverlandStep, EventEndsWhenTheChannelHasDrained) {
    struct end_case {
        const char* name;
        double area; // flow area of every node, m2
        bool ends;
    };
    const std::vector<end_case> cases = {
        {"drained", 0.0001, true},
        {"still carrying water", 0.01, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_errors();
        korve_test::TempDir dir;
        run_state_ptr var(make_grid(grid_spec{}));
        var->input->chan_explic = 1;
        var->raining = 0;
        var->running = 1;
        var->soil->event_running = 1;
        var->forcing->rain_vol = 100.0;
        var->chan->links = 3;
        var->chan->link_dim = 3;
        var->chan->ltype.alloc(3, "ltype");
        var->chan->nx.alloc(3, "nx");
        var->chan->chan_dx.alloc(3, "chan_dx");
        var->chan->area.alloc(4, 3, "area");
        var->chan->ltype[1] = LTYPE_TRAPEZOID;
        var->chan->ltype[2] = LTYPE_STRUCTURE;                  // not counted
        var->chan->ltype[3] = LTYPE_BREAKPOINT | LTYPE_FLOODED; // not counted
        for (int k = 1; k <= 3; ++k) {
            var->chan->nx[k] = 4;
            var->chan->chan_dx[k] = 10.0;
            for (int node = 1; node <= 4; ++node)
                var->chan->area[node][k] = k == 1 ? c.area : 50.0;
        }
        ASSERT_TRUE(var->input->summary_fp.open(dir.file("summary.txt"), "w"));
        errptr.out = &var->input->summary_fp;
        testing::internal::CaptureStdout();
        sched_after_step(var, mainloop_overland_routing(var));
        const std::string out = testing::internal::GetCapturedStdout();
        errptr.out = nullptr;
        var->input->summary_fp.close();
        EXPECT_EQ(out, c.ends ? "Rainfall for this event has ended.\n" : "");
        EXPECT_EQ(korve_test::read_file(dir.file("summary.txt")),
                  c.ends ? "Rainfall for this event ended. Runoff is complete\n" : "");
        EXPECT_EQ(var->running, c.ends ? 0 : 1);
        EXPECT_EQ(var->soil->event_running, c.ends ? 0 : 1);
        EXPECT_EQ(var->balance->mass_balance_due, c.ends ? 1 : 0);
    }
}

// Long-term runs between events: with nothing on the move the overland clock jumps to the next
// event's start; any of the listed activities keeps it on its step; after the last event there
// is nowhere to jump.
TEST(OverlandStep, DryPeriodJump) {
    struct jump_case {
        const char* name;
        void (*setup)(main_var_struct*);
        bool jumps;
    };
    const std::vector<jump_case> cases = {
        {"all quiet", [](main_var_struct*) {}, true},
        {"a flowing cell", [](main_var_struct* var) { var->ov->h[7] = 0.05; }, false},
        {"groundwater exfiltration",
         [](main_var_struct* var) { var->subsurface->gw_exfiltration = 1; }, false},
        {"overland pumps", [](main_var_struct* var) { var->overland_opts->ov_pump = 1; }, false},
        {"overbank flow", [](main_var_struct* var) { var->chan->overbank_flow = 1; }, false},
        {"storm-sewer water", [](main_var_struct* var) { var->ov->superlink_to_ov_flag = 1; },
         false},
        {"a BMP released water",
         [](main_var_struct* var) {
             var->overland_opts->ov_bmp = 1;
             var->ov->BMP = std::make_unique<BMP_struct>();
             var->ov->BMP->released = 1;
         },
         false},
        {"BMPs on, nothing released",
         [](main_var_struct* var) {
             var->overland_opts->ov_bmp = 1;
             var->ov->BMP = std::make_unique<BMP_struct>();
         },
         true},
        {"the last event",
         [](main_var_struct* var) { var->event_num = var->forcing->num_precip_events; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_errors();
        run_state_ptr var(make_grid(grid_spec{}));
        var->long_term = 1;
        var->raining = 0;
        var->soil->wet_period = 1;
        var->forcing->num_precip_events = 3;
        var->event_num = 1;
        var->input->event_start_julian[2] = 130.5;
        var->input->event_start_julian[3] = 160.5;
        var->overland_opts->ov_bmp = 0;
        c.setup(var);
        const double now = var->now;
        sched_after_step(var, mainloop_overland_routing(var));
        ASSERT_EQ(errptr.stop, 0);
        if (c.jumps) {
            EXPECT_EQ(var->ov->clock.next, 130.5);
            EXPECT_DOUBLE_EQ(var->ov->clock.last, 130.5 - var->ov->clock.dt_days);
            EXPECT_EQ(var->soil->inf_clock.next, var->ov->clock.next);
            EXPECT_EQ(var->soil->inf_clock.last, var->ov->clock.last);
            EXPECT_EQ(var->soil->wet_period, 0);
            EXPECT_EQ(var->ov->q_outlet, 0.0);
            if (var->overland_opts->ov_bmp) {
                EXPECT_EQ(var->ov->bmp_clock.next, 130.5);
            }
        } else {
            EXPECT_DOUBLE_EQ(var->ov->clock.next, now + var->ov->clock.dt_days);
            EXPECT_EQ(var->soil->wet_period, 1);
        }
    }
}

// The clocks that follow the overland clock over a dry period.
TEST(OverlandStep, DryPeriodJumpMovesTheFollowingClocks) {
    clear_errors();
    run_state_ptr var(make_grid(grid_spec{}));
    var->long_term = 1;
    var->raining = 0;
    var->forcing->num_precip_events = 2;
    var->event_num = 1;
    var->input->event_start_julian[2] = 130.5;
    var->ov->retent_dep[4] = 0.01; // water held in retention: present, not flowing
    var->ov->h[4] = 0.005;
    var->input->inf_richards = 1;
    var->quality_opts->soil_con_trans = 1;
    var->quality->ov_con_trans = 1;
    var->forcing->et_clock.next = 100.5;
    var->forcing->et_clock.dt = 3600.0;
    var->forcing->et_clock.dt_days = 3600.0 / 86400.0;
    var->subsurface->gw_simulation = 1;
    var->subsurface->gw_timestep = 1800.0; // shorter than the hourly infiltration step
    var->chan->chan_active = 0;
    const double now = var->now;
    sched_after_step(var, mainloop_overland_routing(var));
    EXPECT_EQ(var->ov->ov_water_present, 1);
    EXPECT_EQ(var->ov->clock.next, 130.5);
    // Water on the surface keeps infiltration hourly, then the shorter groundwater step rules.
    EXPECT_EQ(var->soil->sm_clock.next, 100.5);
    EXPECT_EQ(var->quality->soil_con_clock.next, 100.5);
    EXPECT_EQ(var->soil->sm_clock.dt, 3600.0);
    EXPECT_EQ(var->subsurface->gw_clock.dt, 1800.0);
    EXPECT_EQ(var->subsurface->gw_clock.dt_days, 1800.0 / 86400.0);
    EXPECT_EQ(var->subsurface->gw_clock.next, now);
    EXPECT_EQ(var->soil->inf_clock.dt, 1800.0);
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.next, now + 1800.0 / 86400.0);
    EXPECT_EQ(var->quality->ov_con_clock.next, var->soil->inf_clock.next);
    EXPECT_EQ(var->quality->decay_clock.next, var->soil->inf_clock.next);
    EXPECT_EQ(var->quality->ov_con_clock.dt, 1800.0);
    EXPECT_EQ(var->quality->ov_exit_clock.next, 130.5);
}
