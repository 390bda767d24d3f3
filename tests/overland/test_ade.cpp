// The ADE and ADE-PC schemes through the overland step on small synthetic grids: steady state
// against rain x area, water ledgers, stability control and its stops, thread independence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/ade.h"
#include "overland/ov_grid.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"
#include "snow/snow_state.h"
#include "run/scheduler.h"

using ov_test::grid_spec;
using ov_test::make_grid;

using ov_test::clear_errors;
using ov_test::run_state_ptr;

// Uniform rain on a tilted plane: the outlet discharge rises to rain x area and the water
// ledger closes to round-off at every step.
TEST(OverlandAde, TiltedPlaneReachesSteadyStateAndLedgerCloses) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        clear_errors();
        grid_spec g;
        g.rows = 8;
        g.cols = 8;
        g.dt = 5.0;
        g.manning = 0.02;
        g.overtype = overtype;
        run_state_ptr var(make_grid(g));
        const double rate = 50.0; // mm/h
        const double steady = rate / 3600000.0 * var->num_cells * g.dx * g.dx;
        // ADE-PC alternates its sweep order from step to step and its outlet discharge with
        // it, so the rise is followed on the mean of two steps.
        double prev_q = 0.0, last_pair = 0.0, max_ledger = 0.0;
        const int steps = static_cast<int>(3 * 3600 / g.dt);
        for (int k = 0; k < steps; ++k) {
            ov_test::step(var, rate);
            ASSERT_EQ(errptr.stop, 0);
            max_ledger = std::max(max_ledger, ov_test::ledger_error(var));
            const double pair = (prev_q + var->ov->q_outlet) / 2.0;
            if (k > steps / 10 && k % 2 == 1) {
                EXPECT_GE(pair, last_pair * (1 - 1e-6)) << "step " << k;
            }
            if (k % 2 == 1) last_pair = pair;
            prev_q = var->ov->q_outlet;
        }
        EXPECT_GT(last_pair, 0.0);
        EXPECT_NEAR(last_pair, steady, 1e-3 * steady);
        EXPECT_LT(max_ledger, 1e-9);
        EXPECT_DOUBLE_EQ(var->ov->discharge_vol_sum, var->ov->tot_discharge_vol);
    }
}

// The first two overland steps of a run open with the whole step; from the third on the
// opening test shortens it when the discharges left by the last step ask for it.
TEST(OverlandAde, OpeningTestStartsAtTheThirdStep) {
    clear_errors();
    grid_spec g;
    g.dt = 10.0;
    run_state_ptr var(make_grid(g));
    for (int i = 1; i <= var->num_cells; ++i)
        var->ov->h[i] = 0.02;
    std::vector<double> opening;
    for (int k = 0; k < 3; ++k) {
        // Discharges that the opening test reads as far too large for a 10 s step.
        for (int i = 1; i <= var->num_cells; ++i)
            var->ov->qy[i] = var->ov->qx[i] = (i % 2) ? 5.0 : -5.0;
        const long long before = var->ov->ov_ade ? var->ov->ov_ade->substeps : 0;
        sched_after_step(var, mainloop_overland_routing(var));
        var->now = var->ov->clock.next;
        ASSERT_EQ(errptr.stop, 0);
        opening.push_back(var->ov->ov_ade->substeps - before == 1 ? var->ov->ov_ade->dtt_last
                                                                  : 0.0);
    }
    // The step length comes from the clock, within round-off of 10 s.
    EXPECT_NEAR(opening[0], g.dt, 1e-6);
    EXPECT_NEAR(opening[1], g.dt, 1e-6);
    EXPECT_LT(var->ov->ov_ade->dtt_last, 0.5 * g.dt);
    EXPECT_EQ(var->ov->ov_route_calls, 3);
}

// Stops and clean-ups at the schemes' entry and inside ADE.
TEST(OverlandAde, DepthChecksAndStops) {
    struct check_case {
        const char* name;
        double depth;       // given to cell 5 before the step
        double rough5;      // Manning n of cell 5
        std::string expect; // screen output
        bool stops;
        double cleanup; // m3 booked as created water
        // Hands the step the state of a later step: routing calls made and the discharges
        // the opening test reads.
        void (*later_step)(main_var_struct*) = nullptr;
    };
    const double dx2 = 100.0;
    const std::vector<check_case> cases = {
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.03,
         "A non-real overland flow water depth has been detected in cell 5 after applying "
         "overland boundary conditions and overland pumping.\n\n",
         true, 0.0},
        {"below -1e-5", -2e-5, 0.03,
         "Negative depth encountered at the beginning of the overland routing time step in cell "
         "5 \nProgram stopped.\n\n",
         true, 0.0},
        {"small negative", -1e-6, 0.03,
         "Negative depth encountered at the beginning of the overland routing time step in cell "
         "5 \n",
         false, 1e-6 * dx2},
        // A roughness that makes the face discharges overflow is held to levelling the two
        // surfaces: no pass fails.
        {"overflowing discharges", 0.05, 1e-300, "", false, 0.0},
        // A roughness that is not a number: every pass fails, the sub-step halves from 10 s
        // until it falls below 1e-4 s.
        {"unstable", 0.05, std::numeric_limits<double>::quiet_NaN(),
         "The ADE overland routing time step is getting really small\n"
         "Your time step is 0.000076 seconds \n"
         "Minimum time step allowed for your problem is 0.000100 seconds \n"
         "The biggest instability problem was encountered at cell 0 \n"
         "Reduce the model time step by a factor of 2 and try again.\n"
         "Program stopped.\n\n",
         true, 0.0},
        // From the third step the opening test names the cell of the largest ratio: here the
        // two cells of one face tie, and the lower number is printed. The test cuts the
        // sub-step to 0.5 s, which then halves below the minimum.
        {"unstable at a later step", 0.05, std::numeric_limits<double>::quiet_NaN(),
         "The ADE overland routing time step is getting really small\n"
         "Your time step is 0.000061 seconds \n"
         "Minimum time step allowed for your problem is 0.000100 seconds \n"
         "The biggest instability problem was encountered at cell 12 \n"
         "Reduce the model time step by a factor of 2 and try again.\n"
         "Program stopped.\n\n",
         true, 0.0,
         [](main_var_struct* var) {
             var->ov->ov_route_calls = 2;
             for (int i = 1; i <= var->num_cells; ++i)
                 var->ov->h[i] = 0.02;
             var->ov->qx[12] = 1.0; // 0.1 m in 10 s out of cell 12 and into cell 13
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_errors();
        grid_spec g;
        run_state_ptr var(make_grid(g));
        for (int i = 1; i <= var->num_cells; ++i)
            var->ov->h[i] = 0.01;
        if (c.later_step) c.later_step(var);
        var->ov->h[5] = c.depth;
        var->ov->dist_rough[5] = c.rough5;
        const double before = var->ov->tot_discharge_vol;
        testing::internal::CaptureStdout();
        sched_after_step(var, mainloop_overland_routing(var));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.expect);
        EXPECT_EQ(errptr.stop, c.stops ? 1 : 0);
        EXPECT_DOUBLE_EQ(var->ov->ov_cleanup_error, c.cleanup);
        if (c.stops) {
            EXPECT_EQ(var->ov->tot_discharge_vol, before); // no -1 booked as outflow
        } else {
            EXPECT_GE(var->ov->h[5], 0.0);
        }
    }
    clear_errors();
}

// A pass that leaves a small negative depth clamps it to 0 and books the water created as
// cleanup; a pass that fails makes the step start again, and the clamps of the abandoned
// sub-step leave no trace. Two separate pairs of cells, A side by side and B one above the
// other (the outlet): the roughness of each upstream cell is chosen so that its pass of 10 s
// drains it by 5e-6 m (A, the X pass, first) or `over_b` (B, the Y pass) more than it holds.
TEST(OverlandAde, PassClampsAreBookedAsCleanup) {
    struct clamp_case {
        const char* name;
        double over_b;  // m; 0 leaves pair B dry
        bool restarts;  // a pass fails and the step starts again with 5 s
        double cleanup; // m3
    };
    const std::vector<clamp_case> cases = {
        {"clamp kept", 0.0, false, 5e-6 * 100.0},
        {"clamp of an abandoned sub-step", 1e-3, true, 0.0},
    };
    const double ha = 1e-3, hb = 0.01, over_a = 5e-6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_errors();
        grid_spec g;
        g.rows = 2;
        g.cols = 4;
        g.holes = {2, 4, 5, 6}; // cells 1|2 and 3 above 4
        run_state_ptr var(make_grid(g));
        // The roughness of cell i that drains `drain` m from depth h into dry cell j in a pass.
        auto roughness = [&](int i, int j, double h, double drain) {
            const double slope = (var->elev[i] + h - var->elev[j]) / g.dx;
            return std::pow(h, 5.0 / 3.0) * std::sqrt(slope) * g.dt / (g.dx * drain);
        };
        var->ov->h[1] = ha;
        var->ov->dist_rough[1] = roughness(1, 2, ha, ha + over_a);
        if (c.over_b > 0.0) {
            var->ov->h[3] = hb;
            var->ov->dist_rough[3] = roughness(3, 4, hb, hb + c.over_b);
        }
        const double before = ov_test::storage(var);
        testing::internal::CaptureStdout();
        sched_after_step(var, mainloop_overland_routing(var));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(var->ov->ov_ade->stab_factor, c.restarts ? 0.5 : 1.0);
        EXPECT_NEAR(var->ov->ov_cleanup_error, c.cleanup, 1e-12);
        EXPECT_NEAR(before + var->ov->ov_cleanup_error,
                    ov_test::storage(var) + var->ov->tot_discharge_vol, 1e-12);
    }
}

// Face discharges of one face under each of the rules that change it.
TEST(OverlandAde, FaceDischargeRules) {
    const double dx = 10.0, n = 0.03, h1 = 0.05, h2 = 0.01;
    // Manning discharge across a face dx wide at depth d and slope s (signed).
    auto manning = [&](double d, double s, double nn) {
        return (s > 0 ? 1 : -1) * std::pow(d, 5.0 / 3.0) * std::sqrt(std::fabs(s)) / nn * dx;
    };
    struct face_case {
        const char* name;
        int dir;                                         // OV_DIR_X: cells 1|2; OV_DIR_Y: 1 above 2
        std::function<void(main_var_struct*)> setup;     // options and cell data
        std::function<double(const main_var_struct*)> q; // expected discharge of cell 1
    };
    auto slope = [&](const main_var_struct* var) {
        return (var->elev[1] + h1 - var->elev[2] - h2) / dx;
    };
    auto lake_arrays = [](main_var_struct* var) {
        var->chan->lakes_present = 1;
        var->chan->num_lakes = 2;
        var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
        var->chan->lake_elev.alloc(2, "lake_elev");
    };
    const std::vector<face_case> cases = {
        {"plain", OV_DIR_X, [](main_var_struct*) {},
         [&](const main_var_struct* var) { return manning(h1, slope(var), n); }},
        {"plain, Y", OV_DIR_Y, [](main_var_struct*) {},
         [&](const main_var_struct* var) { return manning(h1, slope(var), n); }},
        {"retention of the upwind cell", OV_DIR_X,
         [](main_var_struct* var) { var->ov->retent_dep[1] = 0.02; },
         [&](const main_var_struct* var) { return manning(h1 - 0.02, slope(var), n); }},
        {"depth below retention", OV_DIR_X,
         [](main_var_struct* var) { var->ov->retent_dep[1] = 0.06; },
         [](const main_var_struct*) { return 0.0; }},
        {"dike on the right side of the left cell closes", OV_DIR_X,
         [](main_var_struct* var) {
             var->overland_opts->dike_map = 1;
             var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
             var->ov->dike_mask[1] = 2;
         },
         [](const main_var_struct*) { return 0.0; }},
        {"dike on the left side of the right cell does not", OV_DIR_X,
         [](main_var_struct* var) {
             var->overland_opts->dike_map = 1;
             var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
             var->ov->dike_mask[2] = 8;
         },
         [&](const main_var_struct* var) { return manning(h1, slope(var), n); }},
        {"dike on the bottom of the upper cell closes", OV_DIR_Y,
         [](main_var_struct* var) {
             var->overland_opts->dike_map = 1;
             var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
             var->ov->dike_mask[1] = 4;
         },
         [](const main_var_struct*) { return 0.0; }},
        {"blocked sides: the larger fraction", OV_DIR_X,
         [](main_var_struct* var) {
             var->overland_opts->ovr_flow_block = 1;
             var->ov->ovr_flow_block_area_frac.alloc(var->num_cells, "area");
             var->ov->ovr_flow_block_frac.alloc(var->num_cells, 4, "sides");
             var->ov->ovr_flow_block_frac[1][2] = 0.3;
             var->ov->ovr_flow_block_frac[2][4] = 0.5;
             var->ov->ovr_flow_block_frac[1][3] = 0.9; // a Y side: not this face
         },
         [&](const main_var_struct* var) { return 0.5 * manning(h1, slope(var), n); }},
        {"blocked sides, Y", OV_DIR_Y,
         [](main_var_struct* var) {
             var->overland_opts->ovr_flow_block = 1;
             var->ov->ovr_flow_block_area_frac.alloc(var->num_cells, "area");
             var->ov->ovr_flow_block_frac.alloc(var->num_cells, 4, "sides");
             var->ov->ovr_flow_block_frac[1][3] = 0.2;
             var->ov->ovr_flow_block_frac[2][1] = 0.1;
         },
         [&](const main_var_struct* var) { return 0.8 * manning(h1, slope(var), n); }},
        {"wetland within its layer: seepage, no retention, no blockage", OV_DIR_X,
         [](main_var_struct* var) {
             var->ov->sw.wetlands = 1;
             var->ov->wetland_mask.alloc(var->num_cells, "wetland_mask");
             var->ov->wetland_mask[1] = 1;
             var->ov->wetland_props = std::make_unique<wland[]>(2);
             var->ov->wetland_props[1].flow_layer_depth = 0.1;
             var->ov->wetland_props[1].flow_layer_k = 0.001;
             var->ov->retent_dep[1] = 0.02;
             var->overland_opts->ovr_flow_block = 1;
             var->ov->ovr_flow_block_area_frac.alloc(var->num_cells, "area");
             var->ov->ovr_flow_block_frac.alloc(var->num_cells, 4, "sides");
             var->ov->ovr_flow_block_frac[1][2] = 0.5;
         },
         [&](const main_var_struct* var) { return h1 * slope(var) * 0.001 * dx; }},
        {"wetland above its layer, in the transition", OV_DIR_X,
         [](main_var_struct* var) {
             var->ov->sw.wetlands = 1;
             var->ov->wetland_mask.alloc(var->num_cells, "wetland_mask");
             var->ov->wetland_mask[1] = 1;
             var->ov->wetland_props = std::make_unique<wland[]>(2);
             wland& w = var->ov->wetland_props[1];
             w.flow_layer_depth = 0.02;
             w.flow_layer_k = 0.001;
             w.transition_depth = 0.1;
             w.transition_k = 0.05;
             w.manning_n = 0.2;
         },
         [&](const main_var_struct* var) {
             const double s = slope(var), d = h1 - 0.02, r = d / 0.1;
             const double v = std::sqrt(s) * std::pow(d, 2.0 / 3.0) / 0.2;
             return 0.02 * s * 0.001 * dx + d * (v * r + (1 - r) * 0.05 * s) * dx;
         }},
        {"snow: Darcy flow from the given value", OV_DIR_X,
         [](main_var_struct* var) {
             var->ov->sw.route_lat_snow = 1;
             var->snow->snap_korve_params.alloc(var->num_cells, 11, "snap");
             var->snow->snap_korve_params[1][4] = 2.0;
             var->snow->snap_korve_params[2][4] = 2.0;
             var->snow->snowdepth[1] = 0.1;
             var->ov->sw.snow_darcy = 0.002;
         },
         [&](const main_var_struct* var) {
             const double s = (var->elev[1] + h1 / 2 - var->elev[2] - h2) / dx;
             return (h1 / 2) * (0.002 * s) * dx;
         }},
        {"snow: Darcy flow from the pack's permeability", OV_DIR_X,
         [](main_var_struct* var) {
             var->ov->sw.route_lat_snow = 1;
             var->snow->snap_korve_params.alloc(var->num_cells, 11, "snap");
             var->snow->snap_korve_params[1][4] = 1.0;
             var->snow->snap_korve_params[1][11] = 0.5;
             var->snow->snowdepth[1] = 0.1;
             var->ov->sw.snow_darcy = -1.0;
         },
         [&](const main_var_struct* var) {
             return h1 * (5489647.45 * (0.5 / 10000) * slope(var)) * dx;
         }},
        {"channel lake on the lower cell flows back at its level", OV_DIR_X,
         [&](main_var_struct* var) {
             lake_arrays(var);
             var->chan->lake_mask[2] = 1;
             var->chan->lake_elev[1] = var->elev[1] + 0.2;
         },
         [&](const main_var_struct* var) {
             const double s = (var->elev[1] + h1 - var->chan->lake_elev[1]) / dx;
             return manning(var->chan->lake_elev[1] - var->elev[2], s, n);
         }},
        {"both cells in channel lakes", OV_DIR_X,
         [&](main_var_struct* var) {
             lake_arrays(var);
             var->chan->lake_mask[1] = 1;
             var->chan->lake_mask[2] = 2;
         },
         [](const main_var_struct*) { return 0.0; }},
        {"overland lake on the upper cell flows at its level", OV_DIR_X,
         [](main_var_struct* var) {
             var->overland_opts->overland_lake_map = 1;
             var->ov->num_oland_lakes = 1;
             var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
             var->ov->oland_lakes = std::make_unique<lk[]>(2);
             var->ov->oland_lake_new[1] = 1;
             var->ov->oland_lakes[1].wse = var->elev[1] + 0.3;
         },
         [&](const main_var_struct* var) {
             const double s = (var->ov->oland_lakes[1].wse - var->elev[2] - h2) / dx;
             return manning(0.3, s, n);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid_spec g;
        g.rows = c.dir == OV_DIR_X ? 1 : 2;
        g.cols = c.dir == OV_DIR_X ? 2 : 1;
        g.manning = n;
        run_state_ptr var(make_grid(g));
        var->ov->h[1] = h1;
        var->ov->h[2] = h2;
        c.setup(var);
        std::vector<double> q(3, -99.0);
        FLOWXY(var, c.dir, var->ov->h, q.data());
        const double expect = c.q(var);
        EXPECT_NEAR(q[1], expect, 1e-12 * std::max(1e-12, std::fabs(expect)));
        EXPECT_EQ(q[2], 0.0); // no neighbour on that side
    }
}

// A stormy run on a rough grid, long enough in ADE for failed passes and restarts. `setup`
// switches options on before the run. Returns the depths, face volumes and totals.
std::vector<double> stormy_run(int overtype, int threads,
                               const std::function<void(main_var_struct*)>& setup,
                               int* rect_cols = nullptr, int ade_steps = 2) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    clear_errors();
    grid_spec g;
    g.rows = 50; // 2,250 cells: enough for the loops to use the threads
    g.cols = 45;
    g.noise = 0.2;
    g.overtype = overtype;
    g.dt = overtype == 2 ? 120.0 : 20.0;
    run_state_ptr var(make_grid(g));
    for (int i = 13; i <= var->num_cells; i += 13)
        var->elev[i] -= 0.2; // pits
    setup(var);
    const int steps = overtype == 2 ? ade_steps : 20;
    for (int k = 0; k < steps; ++k)
        ov_test::step(var, 80.0);
    omp_set_num_threads(saved);
    EXPECT_EQ(errptr.stop, 0);
    if (overtype == 2) {
        EXPECT_LT(var->ov->ov_ade->stab_factor, 1.0); // passes failed and restarted
    }
    EXPECT_LT(ov_test::ledger_error(var), 1e-9);
    std::vector<double> r(var->ov->h + 1, var->ov->h + var->num_cells + 1);
    r.insert(r.end(), var->ov->volx + 1, var->ov->volx + var->num_cells + 1);
    r.insert(r.end(), var->ov->voly + 1, var->ov->voly + var->num_cells + 1);
    r.push_back(var->ov->tot_discharge_vol);
    r.push_back(var->ov->ov_cleanup_error);
    r.push_back(static_cast<double>(var->ov->ov_ade->substeps));
    if (rect_cols) *rect_cols = var->ov->ov_ade->rect_cols;
    return r;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The depths, and the totals, come out bit for bit the same with one thread and with eight.
TEST(OverlandAde, SameResultsWithOneAndEightThreads) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        auto none = [](main_var_struct*) {};
        EXPECT_TRUE(same_bits(stormy_run(overtype, 1, none), stormy_run(overtype, 8, none)));
    }
}

// The sweeps that compute the discharges as they move the depths give exactly what separate
// passes give: options that change nothing on this grid select the other forms. Three threads
// split the blocks unevenly.
TEST(OverlandAde, FusedAndSeparatePassesAgree) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        const auto plain = stormy_run(overtype, 3, [](main_var_struct*) {});
        // General cells, fused sweeps: dikes on, no dike.
        const auto general = stormy_run(overtype, 3, [](main_var_struct* var) {
            var->overland_opts->dike_map = 1;
            var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
        });
        // Boundaries on with normal-depth cells only (drained by the boundary step, which this
        // run leaves out): the lean passes, the same depths.
        const auto normal_depth = stormy_run(overtype, 3, [](main_var_struct* var) {
            var->ov->sw.ov_boundary = 1;
            var->ov->boundary_type.alloc(var->num_cells, "boundary_type");
            var->ov->boundary_type[1] = 1;
        });
        // Separate passes: channel lakes on, no lake cell.
        const auto separate = stormy_run(overtype, 3, [](main_var_struct* var) {
            var->chan->lakes_present = 1;
            var->chan->num_lakes = 1;
            var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
            for (fixed_array_1d<double>* p : {&var->chan->lake_elev, &var->chan->lake_volume,
                                              &var->chan->lake_in_dv, &var->chan->lake_out_dv})
                p->alloc(1, "lake");
        });
        EXPECT_TRUE(same_bits(plain, general));
        EXPECT_TRUE(same_bits(plain, normal_depth));
        EXPECT_TRUE(same_bits(plain, separate));
    }
}

// From the third step on, ADE opens each step with a test of the last discharges, which the
// lean passes take by a sweep of products (dividing only where a cell may decide the outcome)
// and the general passes cell by cell: the same sub-steps, depths and volumes, off the
// rectangle on one thread and on the rectangle on three.
TEST(OverlandAde, OpeningTestLeanAndGeneralAgree) {
    auto rows = [](main_var_struct* var) {
        var->cell_row.add_cells(var->num_cells);
        for (int i = 1; i <= var->num_cells; ++i)
            var->cell_row[i] = (i - 1) / var->cols + 1;
    };
    auto dikes = [](main_var_struct* var) {
        var->overland_opts->dike_map = 1;
        var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
    };
    for (const auto& c : {std::pair{false, 1}, std::pair{true, 3}}) {
        // named copies, which the lambdas below can take (clang 14 captures no bindings)
        const bool rect = c.first;
        const int threads = c.second;
        SCOPED_TRACE(std::string(rect ? "rectangle" : "tables") + ", threads " +
                     std::to_string(threads));
        int cols = 0;
        const auto lean = stormy_run(
            2, threads, [&](main_var_struct* var) { if (rect) rows(var); }, &cols, 3);
        EXPECT_EQ(cols, rect ? 45 : 0);
        const auto general = stormy_run(
            2, threads,
            [&](main_var_struct* var) {
                if (rect) rows(var);
                dikes(var);
            },
            nullptr, 3);
        EXPECT_TRUE(same_bits(lean, general));
    }
}

// The rectangle's row kernels give the same bits on every instruction set the processor has,
// with one roughness for all cells and with a roughness per cell. The grid's rows are known,
// as after a project's mask is read, so that the sub-step goes row by row on the rectangle.
TEST(OverlandAde, RowKernelsAgreeOnEveryInstructionSet) {
    auto rows = [](main_var_struct* var) {
        var->cell_row.add_cells(var->num_cells);
        for (int i = 1; i <= var->num_cells; ++i)
            var->cell_row[i] = (i - 1) / var->cols + 1;
    };
    auto rough = [&](main_var_struct* var) {
        rows(var);
        for (int i = 1; i <= var->num_cells; i += 7)
            var->ov->dist_rough[i] *= 1.5;
    };
    for (bool per_cell : {false, true}) {
        SCOPED_TRACE(per_cell ? "roughness per cell" : "one roughness");
        std::vector<std::vector<double>> r;
        for (int level : {2, 1, 0}) {
            ade_kernel_level(level);
            int cols = 0;
            r.push_back(stormy_run(2, 3,
                                   per_cell ? std::function<void(main_var_struct*)>(rough)
                                            : std::function<void(main_var_struct*)>(rows),
                                   &cols));
            EXPECT_EQ(cols, 45);
        }
        ade_kernel_level(-1);
        EXPECT_TRUE(same_bits(r[0], r[1]));
        EXPECT_TRUE(same_bits(r[0], r[2]));
        // The general passes (dikes on, no dike) give the same bits too.
        if (!per_cell) {
            EXPECT_TRUE(same_bits(r[0], stormy_run(2, 3, [&](main_var_struct* var) {
                                      rows(var);
                                      var->overland_opts->dike_map = 1;
                                      var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
                                  })));
        }
    }
}

namespace {

double land_volume(const main_var_struct* var, int skip) {
    double v = 0.0;
    for (int i = 1; i <= var->num_cells; ++i)
        if (i != skip) v += var->ov->h[i] * var->gridsize * var->gridsize;
    return v;
}

} // namespace

// Water crossing the edge of a channel lake is booked into the lake, both ways; a lake that
// holds less than a face would take from it keeps its water and the face carries nothing.
TEST(OverlandAde, ChannelLakeFacesConserveWater) {
    struct lake_case {
        const char* name;
        int lake_cell; // in a row of three cells falling eastward
        double level;  // lake level above the lake cell's ground, m
        double volume; // lake volume, m3
        int sign;      // +1 water into the lake, -1 out of it, 0 face closed
    };
    const std::vector<lake_case> cases = {
        {"into a low lake", 3, -0.5, 100.0, +1},
        {"out of a high lake", 1, 0.1, 100.0, -1},
        {"out of an almost empty lake: face closed", 1, 0.1, 1e-9, 0},
    };
    for (int overtype : {2, 3})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", overtype " + std::to_string(overtype));
            clear_errors();
            grid_spec g;
            g.rows = 1;
            g.cols = 3;
            g.overtype = overtype;
            run_state_ptr var(make_grid(g));
            var->input->chan_explic = 1; // the outlet belongs to the channel
            var->chan->lakes_present = 1;
            var->chan->num_lakes = 1;
            var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
            for (fixed_array_1d<double>* p : {&var->chan->lake_elev, &var->chan->lake_volume,
                                              &var->chan->lake_in_dv, &var->chan->lake_out_dv})
                p->alloc(1, "lake");
            var->chan->lake_mask[c.lake_cell] = 1;
            var->chan->lake_elev[1] = var->elev[c.lake_cell] + c.level;
            var->chan->lake_volume[1] = c.volume;
            for (int i = 1; i <= 3; ++i)
                var->ov->h[i] = 0.05;
            const double land0 = land_volume(var, c.lake_cell);
            sched_after_step(var, mainloop_overland_routing(var));
            ASSERT_EQ(errptr.stop, 0);
            const double gained = var->chan->lake_volume[1] - c.volume;
            const double land_change = land_volume(var, c.lake_cell) - land0;
            EXPECT_NEAR(gained + land_change, 0.0, 1e-12);
            EXPECT_NEAR(var->chan->ov_to_lake_vol - var->chan->ov_from_lake_vol, gained, 1e-12);
            EXPECT_EQ(var->chan->lake_in_dv[1], 0.0); // moved to the totals by the overland step
            if (c.sign > 0) {
                EXPECT_GT(gained, 0.0);
            } else if (c.sign < 0) {
                EXPECT_LT(gained, 0.0);
            } else {
                EXPECT_EQ(gained, 0.0);
                EXPECT_EQ(var->ov->qx[1], 0.0);
            }
            EXPECT_EQ(var->chan->lake_ov_exchange, c.sign != 0 ? 1 : 0);
        }
}

// Specified-head cells keep their depths; what they would have gained or lost is booked, and
// the ledger closes with those totals.
TEST(OverlandAde, HeadBoundaryCellsKeepTheirDepths) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        clear_errors();
        grid_spec g;
        g.rows = 4;
        g.cols = 4;
        g.overtype = overtype;
        run_state_ptr var(make_grid(g));
        var->ov->sw.ov_boundary = 1;
        var->ov->boundary_type.alloc(var->num_cells, "boundary_type");
        var->ov->boundary_type[1] = 2;  // a source in the north-west corner
        var->ov->boundary_type[11] = 3; // a sink next to the outlet
        var->ov->h[1] = 0.03;
        const double initial = ov_test::storage(var);
        for (int k = 0; k < 200; ++k) {
            ov_test::step(var, 20.0);
            ASSERT_EQ(errptr.stop, 0) << "step " << k;
        }
        EXPECT_EQ(var->ov->h[1], 0.03);
        EXPECT_EQ(var->ov->h[11], 0.0);
        EXPECT_GT(var->balance->tot_ov_head_bound_in_vol, 0.0);
        EXPECT_GT(var->balance->tot_ov_head_bound_out_vol, 0.0);
        EXPECT_LT(ov_test::ledger_error(var, initial), 1e-9);
    }
}

// Water crossing the edge of an overland lake is booked as the lake's step change.
TEST(OverlandAde, OverlandLakeEdgesBookTheLakeChange) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        clear_errors();
        grid_spec g;
        g.rows = 3;
        g.cols = 3;
        g.overtype = overtype;
        run_state_ptr var(make_grid(g));
        var->input->chan_explic = 1;
        var->overland_opts->overland_lake_map = 1;
        var->ov->num_oland_lakes = 1;
        var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
        var->ov->oland_lakes = std::make_unique<lk[]>(2);
        var->ov->oland_lake_new[5] = 1; // the centre cell
        var->ov->oland_lakes[1].wse = var->elev[5] + 0.05;
        for (int i = 1; i <= var->num_cells; ++i)
            var->ov->h[i] = 0.02;
        const double land0 = land_volume(var, 5);
        sched_after_step(var, mainloop_overland_routing(var));
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_NE(var->ov->oland_lakes[1].step_dvol, 0.0);
        EXPECT_NEAR(land_volume(var, 5) - land0 + var->ov->oland_lakes[1].step_dvol, 0.0, 1e-12);
        EXPECT_EQ(var->ov->oland_lake_update, 1);
    }
}
