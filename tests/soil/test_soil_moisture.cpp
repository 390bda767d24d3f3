/*
 * Drives mainloop_soil_moisture over small runs built by the soil fixture and checks the per-cell
 * accounts it keeps. Those accounts are the top and lower stores Ws1_L1 and Ws1_L2, their sum Ws1,
 * the drainage between and below them, and the evaporation taken from the pond, the soil and from
 * below. SoilMoisture builds a one-row map, fills each account by hand, starts the clocks, and
 * then runs the passes. Account depths are in cm, while the pond height h and the infiltration
 * depth are in m, hence the factors of 100.
 */
#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_fixture.h"
#include "soil/soil_moisture.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

namespace {

// Soil of the redistribution tests: Ks 1e-6 m/s, porosity 0.4, residual 0.05, field capacity
// 0.25, wilting point 0.1, lambda 0.3.
constexpr double kKs = 1e-6, kPhi = 0.4, kThr = 0.05, kFc = 0.25, kWp = 0.1, kLam = 0.3;

// Brooks-Corey conductivity at moisture theta.
double k_at(double ks, double theta, double thr, double phi, double lambda) {
    // The effective saturation is raised to 3 + 2/lambda. For the test soil at theta 0.35, Se =
    // (0.35 − 0.05)/(0.4 − 0.05) ≈ 0.857, and the exponent is 3 + 2/0.3 ≈ 9.67.
    return ks * std::pow((theta - thr) / (phi - thr), 3.0 + 2.0 / lambda);
}

class SoilMoisture : public soil_test::SoilTest {
  protected:
    // A redistribution run whose cells hold `theta` over an account of `depth` cm (top layer
    // `top` cm); long-term with potential rates pet and aet (cm/s).
    void redist_run(int cells, double theta, double depth, double top, bool long_term = false) {
        make_run({std::string(cells, '1')}, [&](main_var_struct& var) {
            var.input->inf_redist = var.input->sm_accounting = 1;
            var.soil->conductivity = var.soil->capillary = var.soil->porosity =
                var.soil->pore_index = var.soil->residual_sat = 1;
            var.long_term = long_term;
        });
        var->soil->soil_moist_depth = depth;
        var->soil->top_layer_depth = top;
        var->forcing->pot_et.alloc(cells, "test");
        var->forcing->pot_aet.alloc(cells, "test");
        var->soil->DIRECT_EVAP.alloc(cells, "test");
        for (int i = 1; i <= cells; ++i) {
            var->soil->ks_map[i] = kKs;
            var->soil->phi_map[i] = kPhi;
            var->soil->thr_map[i] = kThr;
            var->soil->field_capacity[i] = kFc;
            var->soil->Wp[i] = kWp;
            var->soil->lam_map[i] = kLam;
            fill(i, theta, depth);
        }
    }
    // Account of cell i: moisture theta over `depth` cm.
    void fill(int i, double theta, double depth) {
        var->soil->soil_depth[i] = depth;
        // The top store takes up to top_layer_depth cm and the lower store takes the rest. Depth
        // 60 with top 20 puts theta × 20 in Ws1_L1 and theta × 40 in Ws1_L2, and depth 0 leaves
        // both empty.
        const double d1 = std::min(depth, var->soil->top_layer_depth);
        var->soil->Ws1_L1[i] = theta * d1;
        var->soil->Ws1_L2[i] = theta * (depth - d1);
        var->soil->Ws1[i] = var->soil->Ws1_L1[i] + var->soil->Ws1_L2[i];
    }
    // One step of dt seconds from time 0, on the rates and the rain in force at time 0: the
    // pass that starts the interval takes them, as a run's first pass does.
    void run_step(double dt) {
        start_clocks(dt);
        // Cleared so that the first pass takes the forcing anew whenever run_step is called again
        // within the same test.
        var->soil->sm_forcing_taken = 0;
        // The pass before tick moves no water; only the pass after tick does a step.
        mainloop_soil_moisture(var.get());
        tick();
        mainloop_soil_moisture(var.get());
    }
};

TEST_F(SoilMoisture, PondDeeperThanTheDemandLosesExactlyThePotentialEvaporation) {
    redist_run(1, kFc, 40.0, 40.0, true);
    var->ov->h[1] = 0.01;
    // The 0.01 m (1 cm) pond exceeds the demand pot_et × dt = 1e-5 × 3600 = 0.036 cm, so the pond
    // pays all of it. pot_aet, though larger, draws nothing from the soil.
    var->forcing->pot_et[1] = 1e-5;
    var->forcing->pot_aet[1] = 2e-5;
    run_step(3600.0);
    EXPECT_NEAR(var->ov->h[1], 0.01 - 0.036 / 100.0, 1e-15);
    EXPECT_NEAR(var->soil->DIRECT_EVAP[1], 0.036, 1e-15);
    EXPECT_NEAR(var->soil->step_evap, 0.036 / 100.0, 1e-15);
    EXPECT_NEAR(var->soil->tot_evap_vol, 0.036, 1e-13);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[1], kFc * 40.0); // the soil was asked for nothing
}

TEST_F(SoilMoisture, PondThatEmptiesLeavesTheRestOfTheIntervalToTheSoil) {
    redist_run(1, kFc, 40.0, 40.0, true);
    var->ov->h[1] = 1e-4; // 0.01 cm
    var->forcing->pot_et[1] = 1e-5;
    var->forcing->pot_aet[1] = 2e-6;
    const double dt = 3600.0;
    run_step(dt);
    // The 0.01 cm pond lasts 0.01/0.036 of the hour, which is 1000 s. The soil pays pot_aet over
    // the other 2600 s, giving A = 0.0052 cm, and step_evap counts both amounts in m.
    const double A = (dt - (0.01 / 0.036) * dt) * 2e-6;
    EXPECT_DOUBLE_EQ(var->ov->h[1], 0.0);
    EXPECT_NEAR(var->soil->Ws1[1], kFc * 40.0 - A, 1e-12);
    EXPECT_NEAR(var->soil->step_evap, (0.01 + A) / 100.0, 1e-15);
}

TEST_F(SoilMoisture, WetIntervalsTakeNoEvapotranspiration) {
    struct Case {
        const char* what;
        bool long_term;
        double rain;
        int snow_present;
        double snow;
    };
    const std::vector<Case> cases = {{"event run", false, 0.0, 0, 0.0},
                                     {"rain", true, 2.0, 0, 0.0},
                                     {"snow on the ground", true, 0.0, 1, 0.1},
                                     {"dry", true, 0.0, 1, 0.0}};
    for (const Case& c : cases) {
        redist_run(1, kFc, 40.0, 40.0, c.long_term);
        var->snow->snowdepth.alloc(1, "snowdepth");
        var->forcing->ri[1] = c.rain;
        var->snow->snow_present = c.snow_present;
        var->snow->snowdepth[1] = c.snow;
        var->forcing->pot_aet[1] = 1e-6;
        run_step(3600.0);
        // Only the dry long-term case, with snow_present set but zero snow depth, loses pot_aet ×
        // dt = 0.0036 cm. An event run, rain in force, or snow on the cell leaves the store
        // untouched.
        const bool dry = std::string(c.what) == "dry";
        EXPECT_NEAR(var->soil->Ws1[1], kFc * 40.0 - (dry ? 0.0036 : 0.0), 1e-12) << c.what;
    }
}

TEST_F(SoilMoisture, SaturatedTopLayerPassesTheInfiltrationOn) {
    redist_run(1, kPhi, 40.0, 40.0);
    // The 0.02 m (2.0 cm) of infiltration meets a top store already at porosity. All of it passes
    // through the bottom into recharge, and the pending depth is cleared.
    var->soil->sm_inf_depth[1] = 0.02;
    run_step(600.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L1[1], kPhi * 40.0);
    // A one-layer cell sends its top-layer drainage on as the drainage out of the bottom.
    EXPECT_DOUBLE_EQ(var->soil->L1L2_Flux[1], 2.0);
    EXPECT_DOUBLE_EQ(var->soil->bottom_flux[1], 2.0);
    EXPECT_DOUBLE_EQ(var->soil->bottomfav[1], 2.0);
    EXPECT_DOUBLE_EQ(var->soil->gwrechage[1], 2.0);
    EXPECT_DOUBLE_EQ(var->soil->sm_inf_depth[1], 0.0);
}

TEST_F(SoilMoisture, DrainageFollowsTheUnsaturatedConductivity) {
    redist_run(1, 0.35, 40.0, 40.0);
    const double dt = 600.0;
    run_step(dt);
    // The conductivity at the starting moisture times dt gives the drainage in m, converted here
    // to cm. Because the top store is the whole 40 cm account, its flux is also the bottom flux.
    const double Q = k_at(kKs, 0.35, kThr, kPhi, kLam) * dt * 100.0;
    EXPECT_NEAR(var->soil->L1L2_Flux[1], Q, 1e-15);
    EXPECT_NEAR(var->soil->bottom_flux[1], Q, 1e-15);
    EXPECT_NEAR(var->soil->Ws1[1], 0.35 * 40.0 - Q, 1e-12);
    // The moisture the outputs read: the profile while it redistributes, else the top layer.
    EXPECT_DOUBLE_EQ(var->soil->theta_all[1], var->soil->Ws1_L1[1] / 40.0);
    // Marking redistribution active makes theta_all read the profile moisture teta_n.
    var->soil->redist_active = 1;
    var->soil->teta_n[1] = 0.33;
    run_step(dt);
    EXPECT_DOUBLE_EQ(var->soil->theta_all[1], 0.33);
}

TEST_F(SoilMoisture, AccountDeeperThanTheSoilDrawsTheRestFromBelow) {
    redist_run(1, 0.175, 40.0, 40.0, true);
    fill(1, 0.175, 25.0); // water table 25 cm down; halfway between wilting and capacity
    var->forcing->pot_aet[1] = 1e-6;
    const double dt = 3600.0, A = 1e-6 * dt;
    run_step(dt);
    // The account refilled to 25 cm falls short of the 40 cm soil_moist_depth. At theta 0.175 the
    // soil pays half the 0.0036 cm demand, and the other 0.0018 cm comes from below as a negative
    // bottomfav.
    const double E1 = A * 0.5;
    EXPECT_NEAR(var->soil->Ws1[1], 0.175 * 25.0 - E1, 1e-12);
    EXPECT_NEAR(var->soil->bottomfav[1], -(A - E1), 1e-15);
    EXPECT_NEAR(var->soil->tot_subsoil_evap_vol, (A - E1) / 100.0 * 100.0, 1e-15);
    EXPECT_NEAR(var->soil->step_evap, A / 100.0, 1e-15);
}

TEST_F(SoilMoisture, GroundwaterAtTheSurfaceMeetsTheDemandAndSoilLessCellsPassWaterOn) {
    redist_run(2, kFc, 40.0, 40.0, true);
    // Cell 1 has groundwater at the surface: its store keeps its water, the demand is taken from
    // below, and its infiltration stays pending. Cell 2 has no soil, so it is marked exfiltrating,
    // its 0.01 m passes on as 1.0 cm, and its moisture reads as porosity.
    var->soil->yes_exfil[1] = 1;
    fill(2, 0.0, 0.0);
    var->soil->sm_inf_depth[1] = var->soil->sm_inf_depth[2] = 0.01;
    var->forcing->pot_aet[1] = var->forcing->pot_aet[2] = 1e-6;
    run_step(3600.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[1], kFc * 40.0);
    EXPECT_NEAR(var->soil->bottomfav[1], -0.0036, 1e-15);
    EXPECT_DOUBLE_EQ(var->soil->sm_inf_depth[1], 0.01);
    EXPECT_EQ(var->soil->yes_exfil[2], 1);
    EXPECT_DOUBLE_EQ(var->soil->bottom_flux[2], 1.0);
    EXPECT_DOUBLE_EQ(var->soil->L1L2_Flux[2], 1.0);
    EXPECT_DOUBLE_EQ(var->soil->theta_all[2], kPhi);
}

TEST_F(SoilMoisture, ThreeLayerTopDrainageIsCutToTheLayerBelow) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
    });
    // Soil type 4 has layer 1 at 10 cm, layer 2 at 20 cm, and layer 3 below. Its conductivities
    // are per hour, as the dt/3600 in Q2 shows.
    layered& s = var->soil->soil_layers[4];
    const double Ks[] = {0, 2.0, 0.05, 0.5}, lam[] = {0, 0.4, 0.3, 0.2};
    for (int k = 1; k <= 3; ++k) {
        ly(s, LY_KS, k) = Ks[k];
        ly(s, LY_PORE_INDEX, k) = lam[k];
        ly(s, LY_POROSITY, k) = 0.4;
        ly(s, LY_FIELD_CAP, k) = 0.2;
        ly(s, LY_WILTING, k) = 0.1;
        ly(s, LY_RESIDUAL, k) = 0.05;
    }
    ly(s, LY_THICKNESS, 1) = 10.0;
    ly(s, LY_THICKNESS, 2) = 20.0;
    var->soil->soiltype[1] = 4;
    var->soil->soil_depth[1] = 30.0; // the lower account reaches soil layer 3
    var->soil->Ws1_L1[1] = 0.35 * 10.0;
    var->soil->Ws1_L2[1] = 0.3 * 20.0;
    const double dt = 3600.0;
    run_step(dt);
    // Layer 2's effective saturation is 0.25/0.35 ≈ 0.714. Top drainage is capped at the geometric
    // mean of the conductivities of layers 2 and 3 at that saturation, far below what layer 1's Ks
    // of 2.0 gives. The lower store passes the same amount out of its bottom, so it stays at 6.0.
    const double se2 = (0.3 - 0.05) / 0.35;
    const double Q2 =
        std::sqrt(0.05 * std::pow(se2, 3.0 + 2.0 / 0.3) * 0.5 * std::pow(se2, 3.0 + 2.0 / 0.2)) *
        dt / 3600.0;
    EXPECT_NEAR(var->soil->bottom_flux[1], Q2, 1e-15);
    EXPECT_NEAR(var->soil->L1L2_Flux[1], Q2, 1e-15);
    EXPECT_NEAR(var->soil->Ws1_L1[1], 3.5 - Q2, 1e-12);
    EXPECT_NEAR(var->soil->Ws1_L2[1], 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(var->soil->theta_all[1], var->soil->Ws1_L1[1] / 10.0);
}

// Water infiltrated into the accounts is held, drained out of their bottom or evaporated.
TEST_F(SoilMoisture, AccountsCloseTheirWaterLedger) {
    // Three cells have a 60 cm account with a 20 cm top store, at moisture 0.2, 0.38 and 0.12. On
    // every seventh 900 s step, cell i gets 0.004 × i m of infiltration and no evaporation demand.
    redist_run(3, 0.2, 60.0, 20.0, true);
    fill(2, 0.38, 60.0);
    fill(3, 0.12, 60.0);
    double initial = 0.0, infiltrated = 0.0;
    for (int i = 1; i <= 3; ++i)
        initial += var->soil->Ws1[i];
    double evaporated = 0.0;
    start_clocks(900.0);
    for (int n = 1; n <= 200; ++n) {
        for (int i = 1; i <= 3; ++i) {
            const double d = (n % 7 == 0) ? 0.004 * i : 0.0;
            var->soil->sm_inf_depth[i] += d;
            infiltrated += 100.0 * d;
            var->forcing->pot_aet[i] = (n % 7 == 0) ? 0.0 : 2e-6;
        }
        tick();
        mainloop_soil_moisture(var.get());
        evaporated += 100.0 * var->soil->step_evap;
    }
    double held = 0.0, drained = 0.0;
    for (int i = 1; i <= 3; ++i) {
        held += var->soil->Ws1[i];
        drained += var->soil->bottom_flux[i];
        EXPECT_NEAR(var->soil->Ws1[i], var->soil->Ws1_L1[i] + var->soil->Ws1_L2[i], 1e-12);
        EXPECT_GE(var->soil->Ws1_L1[i], kThr * 20.0 - 1e-12);
        EXPECT_LE(var->soil->Ws1_L2[i], kPhi * 40.0 + 1e-12);
    }
    EXPECT_GT(drained, 0.0);
    EXPECT_GT(evaporated, 0.0);
    // Initial plus infiltrated water must equal held plus drained plus evaporated water, all in
    // cm, to a relative 1e-9.
    EXPECT_NEAR(initial + infiltrated, held + drained + evaporated, 1e-9 * (initial + infiltrated));
}

TEST_F(SoilMoisture, StepWaitsForItsClockAndSnowCalibration) {
    redist_run(1, 0.35, 40.0, 40.0);
    start_clocks(600.0);
    mainloop_soil_moisture(var.get());
    // No water moves before the tick, nor while snow_calibrate is set. After a pass that runs, the
    // clock's last time is now and its next time is 600 s later, counted in days.
    EXPECT_DOUBLE_EQ(var->soil->L1L2_Flux[1], 0.0);
    tick();
    var->snow_opts->snow_calibrate = 1;
    mainloop_soil_moisture(var.get());
    EXPECT_DOUBLE_EQ(var->soil->L1L2_Flux[1], 0.0);
    var->snow_opts->snow_calibrate = 0;
    mainloop_soil_moisture(var.get());
    EXPECT_GT(var->soil->L1L2_Flux[1], 0.0);
    EXPECT_DOUBLE_EQ(var->soil->sm_clock.last, var->now);
    EXPECT_DOUBLE_EQ(var->soil->sm_clock.next, var->now + 600.0 / 86400.0);
}

} // namespace
