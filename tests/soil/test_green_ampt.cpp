#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "soil/green_ampt.h"
#include "soil/infiltrate.h"
#include "soil/soil_fixture.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "run/scheduler.h"

namespace {

// Soil of the Green-Ampt tests: K 1e-6 m/s, capillary head 0.1 m, porosity 0.45, initial
// moisture 0.15, so S = 0.03 m.
constexpr double kK = 1e-6, kPsi = 0.1, kPhi = 0.45, kThi = 0.15, kS = kPsi * (kPhi - kThi);

// Cumulative depth F (m) of ponded Green-Ampt infiltration at time t (s) from F = 0 at t = 0:
// K t = F - S ln(1 + F / S).
double implicit_F(double K, double S, double t) {
    double F = std::max(K * t, 1e-9);
    for (int it = 0; it < 200; ++it) {
        const double g = F - S * std::log(1.0 + F / S) - K * t;
        F -= g / (F / (F + S));
    }
    return F;
}

class GreenAmpt : public soil_test::SoilTest {
  protected:
    void green_ampt_run(const std::vector<std::string>& pattern) {
        make_run(pattern, [](main_var_struct& var) {
            var.input->green_ampt = 1;
            var.soil->conductivity = var.soil->capillary = var.soil->porosity = 1;
        });
        for (int i = 1; i <= var->num_cells; ++i) {
            var->soil->ks_map[i] = kK;
            var->soil->hc_map[i] = kPsi;
            var->soil->phi_map[i] = kPhi;
            var->soil->thi[i] = kThi;
        }
    }
    int step(double dt) {
        return inf_gna(
            var->num_cells, dt, ov_soil_cells(var.get()), var->soil->thi, var->soil->infdep,
            var->soil->fav, var->soil->ks_map, var->soil->hc_map, var->soil->phi_map,
            var->overland_opts->area_reduction, var->soil->area_redux, infil_cells_of(var.get()),
            &var->balance->tot_ov_head_bound_in_vol, var->soil->SFM, var->soil->inf_bound_vol);
    }
};

TEST_F(GreenAmpt, CellCases) {
    struct Case {
        const char* what;
        double h, thi, redux;
        int lake, oland_lake, boundary;
        double h_after, infdep_after, fav_after, bound_in;
    };
    const double dt = 10.0;
    // Rate of the first step from a dry start: K (1 + S / F) at the implicit F after dt.
    const double F1 = implicit_F(kK, kS, dt);
    const double f1 = kK * (1.0 + kS / F1);
    const double A = 100.0;
    const std::vector<Case> cases = {
        {"dry cell", 5e-17, kThi, 1.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0},
        {"ponded cell", 0.01, kThi, 1.0, 0, 0, 0, 0.01 - dt * f1, dt * f1, f1 * 360000.0, 0.0},
        {"shallow pond all enters", 1e-5, kThi, 1.0, 0, 0, 0, 0.0, 1e-5, 1e-5 / dt * 360000.0, 0},
        {"saturated cell at K", 0.01, kPhi, 1.0, 0, 0, 0, 0.01 - dt * kK, dt * kK, kK * 360000.0,
         0.0},
        {"channel lake keeps its water", 0.01, kThi, 1.0, 1, 0, 0, 0.01, 0.0, 0.0, 0.0},
        {"overland lake infiltrates", 0.01, kThi, 1.0, 0, 1, 0, 0.01 - dt * f1, dt * f1,
         f1 * 360000.0, 0.0},
        {"head boundary keeps its depth", 0.01, kThi, 1.0, 0, 0, 2, 0.01, dt * f1, f1 * 360000.0,
         dt * f1 * A},
        {"area reduction", 0.01, kThi, 0.75, 0, 0, 0, 0.01 - dt * 0.75 * f1, dt * 0.75 * f1,
         0.75 * f1 * 360000.0, 0.0},
    };
    for (const Case& c : cases) {
        green_ampt_run({"1"});
        var->chan->lakes_present = var->overland_opts->overland_lake_map = var->ov->sw.ov_boundary =
            1;
        var->overland_opts->area_reduction = 1;
        var->chan->lake_mask.alloc(1, "lake_mask");
        var->ov->oland_lake_new.alloc(1, "oland_lake_new");
        var->ov->boundary_type.alloc(1, "boundary_type");
        var->soil->area_redux.alloc(1, "area_redux");
        var->chan->lake_mask[1] = c.lake;
        var->ov->oland_lake_new[1] = c.oland_lake;
        var->ov->boundary_type[1] = c.boundary;
        var->soil->area_redux[1] = c.redux;
        var->ov->h[1] = c.h;
        var->soil->thi[1] = c.thi;
        EXPECT_EQ(step(dt), 0) << c.what;
        // The iteration stops within 1e-6 m of the implicit solution: a few tenths of a percent
        // of the rate at so small a depth.
        EXPECT_NEAR(var->ov->h[1], c.h_after, 1e-6) << c.what;
        EXPECT_NEAR(var->soil->infdep[1], c.infdep_after, 0.005 * c.infdep_after) << c.what;
        EXPECT_NEAR(var->soil->fav[1], c.fav_after, 0.005 * c.fav_after) << c.what;
        EXPECT_NEAR(var->balance->tot_ov_head_bound_in_vol, c.bound_in, 0.005 * c.bound_in)
            << c.what;
    }
}

TEST_F(GreenAmpt, NewtonSolutionSatisfiesTheImplicitEquation) {
    green_ampt_run({"1"});
    // K = 1e-6 m/s, S = 0.05 m, F0 = 0, dt = 10 s.
    var->soil->hc_map[1] = 0.05 / (kPhi - kThi);
    var->ov->h[1] = 1.0;
    EXPECT_EQ(step(10.0), 0);
    const double f = var->soil->fav[1] / 360000.0;
    const double F = 0.05 / (f / kK - 1.0); // the F whose rate was taken
    EXPECT_NEAR(kK * 10.0, F - 0.05 * std::log((F + 0.05) / 0.05), 1e-6);
    EXPECT_NEAR(var->soil->infdep[1], 10.0 * f, 1e-15);
}

TEST_F(GreenAmpt, IterationThatCannotConvergeStopsTheRun) {
    green_ampt_run({"11"});
    var->ov->h[1] = var->ov->h[2] = 0.01;
    var->soil->ks_map[2] = std::nan("");
    int bad = 0;
    bad = step(10.0);
    EXPECT_EQ(bad, 0); // a residual that is not a number ends the iteration (no cap needed)
    // A residual that stays large: a conductivity so large that Newton cannot reach 1e-6
    // within the cap from its start.
    green_ampt_run({"11"});
    var->ov->h[1] = var->ov->h[2] = 1e6;
    var->soil->ks_map[2] = 1e30;
    EXPECT_EQ(step(10.0), 2);
    EXPECT_EQ(out([&] { EXPECT_TRUE(stop_if_not_converged("Green-Ampt", 2)); }),
              "Error: the Green-Ampt infiltration did not converge in 100 iterations in cell 2\n");
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(GreenAmpt, StepBooksVolumesAndAdvancesItsClock) {
    green_ampt_run({"111"});
    var->overland_opts->ovr_flow_block = 1;
    var->ov->ovr_flow_block_area_frac.alloc(3, "ovr_flow_block_area_frac");
    var->ov->ovr_flow_block_area_frac[2] = 0.4;
    var->ov->ovr_flow_block_area_frac[3] = 1.0;
    for (int i = 1; i <= 3; ++i)
        var->ov->h[i] = 1e-4;
    start_clocks(10.0);
    sched_after_step(var.get(), mainloop_infiltrate(var.get())); // not due yet
    EXPECT_DOUBLE_EQ(var->ov->h[1], 1e-4);
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    const double d = var->soil->infdep[1];
    EXPECT_GT(d, 0.0);
    EXPECT_DOUBLE_EQ(var->soil->infdep_all[2], d);
    EXPECT_DOUBLE_EQ(var->soil->infdep2[2], d);
    // A blocked fraction of 0.4 counts 0.6 of the volume; a fraction of 1.0 counts it whole.
    EXPECT_NEAR(var->soil->tot_infil_vol, (1.0 + 0.6 + 1.0) * d * 100.0, 1e-15);
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.last, var->now);
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.next, var->now + 10.0 / 86400.0);
}

// Steady rain above the conductivity on a flat cell: time to ponding and infiltration after.
TEST_F(GreenAmpt, PondingTimeAndInfiltrationMatchGreenAmpt) {
    green_ampt_run({"1"});
    const double i_rain = 1e-5; // m/s
    const double dt = 1.0;
    const double t_p = kK * kS / (i_rain * (i_rain - kK)); // 333 s
    const double F_p = i_rain * t_p;
    // Time shift of the ponded solution: the time ponded infiltration needs to take F_p.
    const double t_s = (F_p - kS * std::log(1.0 + F_p / kS)) / kK;
    start_clocks(dt);
    double ponded_at = -1.0;
    std::vector<double> checks = {t_p + 600.0, t_p + 1800.0, t_p + 3600.0, t_p + 10800.0};
    std::size_t next_check = 0;
    double rain = 0.0;
    for (int n = 1; next_check < checks.size(); ++n) {
        var->ov->h[1] += i_rain * dt;
        rain += i_rain * dt;
        tick();
        sched_after_step(var.get(), mainloop_infiltrate(var.get()));
        const double t = n * dt;
        if (ponded_at < 0.0 && var->ov->h[1] > 1e-12) ponded_at = t;
        if (t >= checks[next_check]) {
            const double expected = implicit_F(kK, kS, t - t_p + t_s);
            EXPECT_NEAR(var->soil->infdep[1], expected, 0.01 * expected) << "t = " << t;
            ++next_check;
        }
    }
    EXPECT_NEAR(ponded_at, t_p, 0.01 * t_p);
    // Every drop of rain is on the surface or in the soil.
    EXPECT_NEAR(var->ov->h[1] * 100.0 + var->soil->tot_infil_vol, rain * 100.0,
                1e-6 * rain * 100.0);
}

TEST_F(GreenAmpt, ExfiltrationRaisesThePondByDarcyFlow) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil->conductivity = var.soil->capillary = var.soil->porosity = var.soil->pore_index =
            var.soil->residual_sat = 1;
    });
    var->subsurface->elevgw.alloc(1, "elevgw");
    var->soil->exfiltrate.alloc(1, "exfiltrate");
    var->soil->ks_map[1] = 1e-6;
    var->soil->phi_map[1] = 0.4;
    var->soil->thi[1] = 0.2;
    var->soil->yes_exfil[1] = 1;
    var->subsurface->gw_exfiltration = 1;
    var->elev[1] = 100.0;
    var->ov->h[1] = 0.01;
    var->subsurface->elevgw[1] = 100.51; // 0.5 m above the ponded surface
    var->soil->event_inf_steps = 1;
    start_clocks(60.0);
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_NEAR(var->soil->exfiltrate[1], 7.5e-5, 1e-15);
    EXPECT_NEAR(var->ov->h[1], 0.01 + 7.5e-5, 1e-15);
    EXPECT_NEAR(var->soil->total_exfil_vol, 7.5e-5 * 100.0, 1e-13);
    EXPECT_DOUBLE_EQ(var->soil->teta_n[1], 0.4); // an exfiltrating cell is saturated
    EXPECT_EQ(var->soil->event_inf_steps, 2);

    // With groundwater simulated and the table below the surface: leakage, never more than the
    // pond holds.
    var->subsurface->gw_simulation = 1;
    var->subsurface->gw_leakage_rate = 3.6; // cm/h = 1e-5 m/s
    var->subsurface->elevgw[1] = 99.0;
    var->ov->h[1] = 1e-4;
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_DOUBLE_EQ(var->ov->h[1], 0.0);
    EXPECT_NEAR(var->soil->exfiltrate[1], 7.5e-5 - 1e-4, 1e-15);
}

TEST_F(GreenAmpt, LayeredExfiltrationUsesTheCellsOwnSoilDepth) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
    });
    var->subsurface->elevgw.alloc(1, "elevgw");
    layered& s = var->soil->soil_layers[2];
    ly(s, LY_KS, 1) = 0.36;
    ly(s, LY_THICKNESS, 1) = 10.0;
    ly(s, LY_THICKNESS, 2) = 20.0;
    var->soil->soiltype[1] = 2;
    var->soil->yes_exfil[1] = 1;
    var->subsurface->gw_exfiltration = 1;
    var->overland_opts->ovr_flow_block = 1;
    var->ov->ovr_flow_block_area_frac.alloc(1, "ovr_flow_block_area_frac");
    var->ov->ovr_flow_block_area_frac[1] = 0.5;
    var->elev[1] = 10.0;
    var->subsurface->elevgw[1] = 10.3;
    start_clocks(3600.0);
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    // (dt / 3600) H K1 / (L1 + L2) = 1 x 0.3 x 0.36 / 30 m.
    EXPECT_NEAR(var->ov->h[1], 0.3 * 0.36 / 30.0, 1e-15);
    EXPECT_NEAR(var->soil->total_exfil_vol, 0.5 * 0.3 * 0.36 / 30.0 * 100.0, 1e-13);
    EXPECT_DOUBLE_EQ(var->soil->soil_moist_depth, 40.0);
}

TEST_F(GreenAmpt, DryPeriodJumpsToTheNextEventOrBeyondTheLast) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil->conductivity = var.soil->capillary = var.soil->porosity = var.soil->pore_index =
            var.soil->residual_sat = 1;
    });
    for (double* p :
         std::initializer_list<double*>{var->soil->ks_map, var->soil->hc_map, var->soil->phi_map,
                                        var->soil->lam_map, var->soil->thr_map})
        p[1] = 0.1;
    var->soil->phi_map[1] = 0.4;
    var->soil->thi[1] = 0.2;
    var->ov->clock.dt_days = 30.0 / 86400.0;
    var->forcing->num_precip_events = 2;
    var->input->event_start_julian[2] = 3.0;
    var->event_num = 1;
    var->soil->redist_active = 1;
    start_clocks(30.0);
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.next, 3.0 + 30.0 / 86400.0);
    EXPECT_EQ(var->soil->redist_active, 0);

    // After the last event the clock goes beyond any run's end and the step idles.
    var->event_num = 2;
    var->soil->inf_clock.next = var->now + var->soil->inf_clock.dt_days;
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_GT(var->soil->inf_clock.next, 1e20);
    var->ov->h[1] = 0.01;
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_DOUBLE_EQ(var->ov->h[1], 0.01);

    // Water on the surface keeps the clock on its step.
    var->ov->ov_water_present = 1;
    var->soil->inf_clock.next = var->now + var->soil->inf_clock.dt_days;
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_DOUBLE_EQ(var->soil->inf_clock.next, var->now + var->soil->inf_clock.dt_days);
}

} // namespace
