// The overland step around the schemes: presence scans, outlet booking, lake booking, the
// flood maximum, snow roughness, the end of an event with channel routing and the dry-period
// jump of long-term runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/linktype.h"
#include "framework/errors.h"
#include "overland/ade.h"
#include "overland/bmp.h"
#include "overland/ov_grid.h"
#include "test_util.h"

using ov_test::grid_spec;
using ov_test::make_grid;

using ov_test::clear_errors;
using ov_test::run_state_ptr;

// A grid with no water and no flow is not routed, yet the lakes are booked and the clock moves.
TEST(OverlandStep, DryGridSkipsRouting) {
    clear_errors();
    run_state_ptr mv(make_grid(grid_spec{}));
    mv->lakes_present = 1;
    mv->num_lakes = 1;
    l_alloc(&mv->lake_mask, mv->num_cells, "lake_mask");
    d_alloc(&mv->lake_in_dv, 1, "in");
    d_alloc(&mv->lake_out_dv, 1, "out");
    mv->lake_in_dv[1] = 2.5; // booked by an earlier step
    mv->q_outlet = 7.0;
    const double now = mv->now;
    mainloop_overland_routing(mv);
    EXPECT_EQ(mv->ov_route_calls, 0);
    EXPECT_EQ(mv->ov_alternate, 1);
    EXPECT_EQ(mv->ov_ade, nullptr);
    EXPECT_EQ(mv->q_outlet, 0.0);
    EXPECT_EQ(mv->lake_inflow_vol, 2.5);
    EXPECT_EQ(mv->ov_to_lake_vol, 2.5);
    EXPECT_EQ(mv->lake_in_dv[1], 0.0);
    EXPECT_EQ(mv->lake_ov_exchange, 1);
    EXPECT_EQ(mv->ov_last_time, now);
    EXPECT_DOUBLE_EQ(mv->ov_next_time, now + mv->ov_dt_days);
    // Not due: nothing happens at all.
    mv->lake_in_dv[1] = 1.0;
    mv->now += 0.5 * mv->ov_dt_days;
    mainloop_overland_routing(mv);
    EXPECT_EQ(mv->lake_in_dv[1], 1.0);
}

// After a routing call: the outlet volume over the step length without channel routing, the
// volume itself with it; the sweep order flips; ADE discharges become step averages.
TEST(OverlandStep, OutletBookingAndStepAverages) {
    for (int chan : {0, 1}) {
        SCOPED_TRACE("chan_explic " + std::to_string(chan));
        clear_errors();
        run_state_ptr mv(make_grid(grid_spec{}));
        mv->chan_explic = chan;
        mv->ov_con_trans = 1;
        mv->flood_grid = 1;
        for (int i = 1; i <= mv->num_cells; ++i)
            mv->h[i] = 0.01 * i;
        const double dt = (mv->now - mv->ov_last_time) * 86400.0;
        mainloop_overland_routing(mv);
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(mv->ov_route_calls, 1);
        EXPECT_EQ(mv->ov_alternate, 2);
        if (chan == 0) {
            EXPECT_GT(mv->tot_discharge_vol, 0.0);
            EXPECT_DOUBLE_EQ(mv->q_outlet, mv->tot_discharge_vol / dt);
            EXPECT_EQ(mv->discharge_vol_sum, mv->tot_discharge_vol);
            EXPECT_EQ(mv->ov_exit_vol, mv->tot_discharge_vol);
        } else {
            EXPECT_EQ(mv->q_outlet, 0.0); // the outlet cell does not drain by itself
            EXPECT_EQ(mv->tot_discharge_vol, 0.0);
        }
        for (int i = 1; i <= mv->num_cells; ++i) {
            EXPECT_EQ(mv->qx[i], mv->volx[i] / dt);
            EXPECT_GE(mv->h_max_flood[i], mv->h[i]);
        }
        mainloop_overland_routing(mv); // not due again until the clock moves
        mv->now = mv->ov_next_time;
        mainloop_overland_routing(mv);
        EXPECT_EQ(mv->ov_alternate, 1);
    }
}

// OVERTYPE 1 routes by the explicit scheme: the water moves, the outlet discharge is 0 with
// channel routing, and the face discharges are left in m3/s.
TEST(OverlandStep, ExplicitSchemeEntryPoint) {
    clear_errors();
    run_state_ptr mv(make_grid(grid_spec{}));
    mv->overtype = 1;
    mv->chan_explic = 1;
    mv->h[3] = 0.2;
    mainloop_overland_routing(mv);
    EXPECT_LT(mv->h[3], 0.2);
    EXPECT_NEAR(ov_test::storage(mv), 0.2 * 100.0, 1e-9);
    EXPECT_EQ(mv->q_outlet, 0.0);
    EXPECT_GT(mv->qx[3], 0.0);
    EXPECT_EQ(mv->ov_route_calls, 1);
}

// Snow-covered cells take the snow roughness; a cell whose snow is gone gets its own back.
TEST(OverlandStep, SnowRoughness) {
    clear_errors();
    grid_spec g;
    g.manning = 0.04;
    run_state_ptr mv(make_grid(g));
    mv->long_term = 1;
    mv->snow_roughness = 1;
    mv->snow_manning_n = 0.3;
    d_alloc(&mv->dist_rough_copy, mv->num_cells, "dist_rough_copy");
    for (int i = 1; i <= mv->num_cells; ++i)
        mv->dist_rough_copy[i] = 0.04;
    mv->snowdepth[2] = 0.05;
    mv->snowdepth[3] = 1e-16;
    mainloop_overland_routing(mv);
    EXPECT_EQ(mv->dist_rough[2], 0.3);
    EXPECT_EQ(mv->ov_mann_exp[2], 0.3);
    EXPECT_EQ(mv->dist_rough[3], 0.04);
    mv->snowdepth[2] = 0.0;
    mv->now = mv->ov_next_time;
    mainloop_overland_routing(mv);
    EXPECT_EQ(mv->dist_rough[2], 0.04);
    EXPECT_EQ(mv->ov_mann_exp[2], 0.04);
}

// A snow-calibration run empties the first cell and routes nothing.
TEST(OverlandStep, SnowCalibrationRoutesNothing) {
    clear_errors();
    run_state_ptr mv(make_grid(grid_spec{}));
    mv->snow_calibrate = 1;
    mv->h[1] = 0.1;
    mv->h[2] = 0.1;
    mainloop_overland_routing(mv);
    EXPECT_EQ(mv->h[1], 0.0);
    EXPECT_EQ(mv->h[2], 0.1);
    EXPECT_EQ(mv->ov_water_present, 0);
    EXPECT_EQ(mv->ov_route_calls, 0);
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
        run_state_ptr mv(make_grid(grid_spec{}));
        mv->chan_explic = 1;
        mv->raining = 0;
        mv->running = 1;
        mv->event_running = 1;
        mv->rain_vol = 100.0;
        mv->links = 3;
        mv->link_dim = 3;
        l_alloc(&mv->ltype, 3, "ltype");
        l_alloc(&mv->nx, 3, "nx");
        d_alloc(&mv->chan_dx, 3, "chan_dx");
        d2_alloc(4, 3, &mv->area, "area");
        mv->ltype[1] = LTYPE_TRAPEZOID;
        mv->ltype[2] = LTYPE_STRUCTURE;                  // not counted
        mv->ltype[3] = LTYPE_BREAKPOINT | LTYPE_FLOODED; // not counted
        for (int k = 1; k <= 3; ++k) {
            mv->nx[k] = 4;
            mv->chan_dx[k] = 10.0;
            for (int node = 1; node <= 4; ++node)
                mv->area[node][k] = k == 1 ? c.area : 50.0;
        }
        ASSERT_TRUE(mv->summary_fp.open(dir.file("summary.txt"), "w"));
        testing::internal::CaptureStdout();
        mainloop_overland_routing(mv);
        const std::string out = testing::internal::GetCapturedStdout();
        mv->summary_fp.close();
        EXPECT_DOUBLE_EQ(mv->final_chan_vol, 4 * 10.0 * c.area);
        EXPECT_EQ(out, c.ends ? "Rainfall for this event has ended.\n" : "");
        EXPECT_EQ(korve_test::read_file(dir.file("summary.txt")),
                  c.ends ? "Rainfall for this event ended. Runoff is complete\n" : "");
        EXPECT_EQ(mv->running, c.ends ? 0 : 1);
        EXPECT_EQ(mv->event_running, c.ends ? 0 : 1);
        EXPECT_EQ(mv->mass_balance_due, c.ends ? 1 : 0);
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
        {"a flowing cell", [](main_var_struct* mv) { mv->h[7] = 0.05; }, false},
        {"groundwater exfiltration", [](main_var_struct* mv) { mv->gw_exfiltration = 1; }, false},
        {"overland pumps", [](main_var_struct* mv) { mv->options.ov_pump = 1; }, false},
        {"overbank flow", [](main_var_struct* mv) { mv->overbank_flow = 1; }, false},
        {"storm-sewer water", [](main_var_struct* mv) { mv->superlink_to_ov_flag = 1; }, false},
        {"a BMP released water",
         [](main_var_struct* mv) {
             mv->ov_bmp = 1;
             mv->BMP = new BMP_struct;
             mv->BMP->released = 1;
         },
         false},
        {"BMPs on, nothing released",
         [](main_var_struct* mv) {
             mv->ov_bmp = 1;
             mv->BMP = new BMP_struct;
         },
         true},
        {"the last event", [](main_var_struct* mv) { mv->event_num = mv->num_precip_events; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_errors();
        run_state_ptr mv(make_grid(grid_spec{}));
        mv->long_term = 1;
        mv->raining = 0;
        mv->wet_period = 1;
        mv->num_precip_events = 3;
        mv->event_num = 1;
        mv->event_start_julian[2] = 130.5;
        mv->event_start_julian[3] = 160.5;
        mv->ov_bmp = 0;
        c.setup(mv);
        const double now = mv->now;
        mainloop_overland_routing(mv);
        ASSERT_EQ(errptr.stop, 0);
        if (c.jumps) {
            EXPECT_EQ(mv->ov_next_time, 130.5);
            EXPECT_DOUBLE_EQ(mv->ov_last_time, 130.5 - mv->ov_dt_days);
            EXPECT_EQ(mv->inf_next_time, mv->ov_next_time);
            EXPECT_EQ(mv->inf_last_time, mv->ov_last_time);
            EXPECT_EQ(mv->wet_period, 0);
            EXPECT_EQ(mv->q_outlet, 0.0);
            if (mv->ov_bmp) {
                EXPECT_EQ(mv->bmp_next_time, 130.5);
            }
        } else {
            EXPECT_DOUBLE_EQ(mv->ov_next_time, now + mv->ov_dt_days);
            EXPECT_EQ(mv->wet_period, 1);
        }
    }
}

// The clocks that follow the overland clock over a dry period.
TEST(OverlandStep, DryPeriodJumpMovesTheFollowingClocks) {
    clear_errors();
    run_state_ptr mv(make_grid(grid_spec{}));
    mv->long_term = 1;
    mv->raining = 0;
    mv->num_precip_events = 2;
    mv->event_num = 1;
    mv->event_start_julian[2] = 130.5;
    mv->retent_dep[4] = 0.01; // water held in retention: present, not flowing
    mv->h[4] = 0.005;
    mv->inf_richards = 1;
    mv->soil_con_trans = 1;
    mv->ov_con_trans = 1;
    mv->et_next_time = 100.5;
    mv->et_dt = 3600.0;
    mv->et_dt_days = 3600.0 / 86400.0;
    mv->gw_simulation = 1;
    mv->gw_timestep = 1800.0; // shorter than the hourly infiltration step
    mv->chan_active = 0;
    const double now = mv->now;
    mainloop_overland_routing(mv);
    EXPECT_EQ(mv->ov_water_present, 1);
    EXPECT_EQ(mv->ov_next_time, 130.5);
    // Water on the surface keeps infiltration hourly, then the shorter groundwater step rules.
    EXPECT_EQ(mv->sm_next_time, 100.5);
    EXPECT_EQ(mv->soil_con_next_time, 100.5);
    EXPECT_EQ(mv->sm_dt, 3600.0);
    EXPECT_EQ(mv->gw_dt, 1800.0);
    EXPECT_EQ(mv->gw_dt_days, 1800.0 / 86400.0);
    EXPECT_EQ(mv->gw_next_time, now);
    EXPECT_EQ(mv->inf_dt, 1800.0);
    EXPECT_DOUBLE_EQ(mv->inf_next_time, now + 1800.0 / 86400.0);
    EXPECT_EQ(mv->ov_con_next_time, mv->inf_next_time);
    EXPECT_EQ(mv->decay_next_time, mv->inf_next_time);
    EXPECT_EQ(mv->ov_con_dt, 1800.0);
    EXPECT_EQ(mv->ov_exit_next_time, 130.5);
}
