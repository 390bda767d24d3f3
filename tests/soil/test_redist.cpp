#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "soil/redist.h"
#include "soil/soil_fixture.h"
#include "soil/soil_state.h"

namespace {

// Soil of the tests: K 1e-6 m/s, capillary head 0.1 m, porosity 0.45, residual 0.05, lambda
// 0.3, initial moisture 0.15.
constexpr double kK = 1e-6, kPsi = 0.1, kPhi = 0.45, kThr = 0.05, kLam = 0.3, kThi = 0.15;

class Redist : public soil_test::SoilTest {
  protected:
    void redist_run(const std::vector<std::string>& pattern) {
        make_run(pattern, [](main_var_struct& var) {
            var.input->inf_redist = var.input->sm_accounting = 1;
            var.soil->conductivity = var.soil->capillary = var.soil->porosity =
                var.soil->pore_index = var.soil->residual_sat = 1;
        });
        for (int i = 1; i <= var->num_cells; ++i) {
            var->soil->ks_map[i] = kK;
            var->soil->hc_map[i] = kPsi;
            var->soil->phi_map[i] = kPhi;
            var->soil->thr_map[i] = kThr;
            var->soil->lam_map[i] = kLam;
            var->soil->thi[i] = kThi;
        }
    }
    // One step of dt seconds as redistribution step `step` of the event.
    void step(int step, double dt) {
        const redist_state st{
            var->soil->teta_n,        var->soil->surf,        var->soil->vinf_n,
            var->soil->infdep,        var->soil->iter_n,      var->soil->iter_pond_1,
            var->soil->iter_i_less_k, var->soil->no_wat_prof, var->soil->fav};
        const redist_soil soil{var->soil->ks_map,  var->soil->hc_map,  var->soil->phi_map,
                               var->soil->lam_map, var->soil->thr_map, var->soil->thi};
        INF_REDIST(var->num_cells, dt, step, st, soil, ov_soil_cells(var.get()),
                   var->soil->yes_exfil, var->overland_opts->area_reduction, var->soil->area_redux,
                   infil_cells_of(var.get()), &var->balance->tot_ov_head_bound_in_vol,
                   var->soil->inf_bound_vol, var->soil->bc_pow);
    }
};

TEST_F(Redist, EventStartRestartsTheProfileFromTheInitialMoisture) {
    redist_run({"111"});
    for (int i = 1; i <= 3; ++i)
        var->soil->teta_n[i] = var->soil->surf[i] = 0.3;
    var->soil->yes_exfil[2] = 1;
    var->ov->h[2] = 0.02;
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(3, "lake_mask");
    var->chan->lake_mask[3] = 1;
    step(1, 60.0);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], kThi);
    // An exfiltrating cell restarts too, then stands saturated and keeps its pond.
    EXPECT_DOUBLE_EQ(var->soil->surf[2], kThi);
    EXPECT_DOUBLE_EQ(var->soil->teta_n[2], kPhi);
    EXPECT_DOUBLE_EQ(var->ov->h[2], 0.02);
    EXPECT_DOUBLE_EQ(var->soil->infdep[2], 0.0);
    EXPECT_DOUBLE_EQ(var->soil->fav[2], 0.0);
    // A channel-lake cell is left alone.
    EXPECT_DOUBLE_EQ(var->soil->surf[3], 0.3);
}

TEST_F(Redist, SupplyBelowConductivityEntersWholeUntilOnePulseExceedsIt) {
    redist_run({"1"});
    const double dt = 60.0;
    for (int s = 1; s <= 3; ++s) {
        var->ov->h[1] = 0.5 * kK * dt;
        step(s, dt);
        EXPECT_DOUBLE_EQ(var->ov->h[1], 0.0);
        EXPECT_DOUBLE_EQ(var->soil->surf[1], kThi);
        EXPECT_EQ(var->soil->iter_i_less_k[1], s);
        EXPECT_NEAR(var->soil->fav[1], 0.5 * kK * 360000.0, 1e-12);
    }
    EXPECT_NEAR(var->soil->infdep[1], 1.5 * kK * dt, 1e-15);
    var->ov->h[1] = 2.0 * kK * dt;
    step(4, dt);
    EXPECT_GT(var->soil->teta_n[1], kThi);
    // Low supply from now on redistributes the profile instead of the opening run.
    var->ov->h[1] = 0.5 * kK * dt;
    step(5, dt);
    EXPECT_EQ(var->soil->iter_i_less_k[1], 3);
    EXPECT_EQ(var->soil->iter_n[1], 5);
    EXPECT_DOUBLE_EQ(var->soil->vinf_n[1], var->soil->infdep[1]);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], var->soil->teta_n[1]);
    EXPECT_NEAR(var->soil->infdep[1], (1.5 + 2.0 + 0.5) * kK * dt, 1e-15);
}

TEST_F(Redist, SupplyEqualToTheReducedConductivityPonds) {
    redist_run({"1"});
    var->overland_opts->area_reduction = 1;
    var->soil->area_redux.alloc(1, "area_redux");
    var->soil->area_redux[1] = 0.5;
    var->soil->iter_i_less_k[1] = 0; // the opening run ended before step 2
    var->soil->teta_n[1] = kThi;
    const double dt = 60.0;
    var->ov->h[1] = 0.5 * kK * dt;
    step(3, dt);
    EXPECT_EQ(var->soil->iter_n[1], 0);
    EXPECT_EQ(var->soil->iter_i_less_k[1], 0);
    // All of it entered through the Green-Ampt branch, whose first step moves the surface
    // moisture towards saturation.
    EXPECT_DOUBLE_EQ(var->ov->h[1], 0.0);
    EXPECT_GT(var->soil->teta_n[1], kThi);
}

TEST_F(Redist, SlowSupplyJustAboveConductivityUsesTheLongPondingTime) {
    redist_run({"1"});
    const double dt = 60.0;
    var->ov->h[1] = (kK + 1e-7) * dt;
    step(1, dt);
    EXPECT_NEAR(var->soil->teta_n[1], kThi + (kPhi - kThi) * dt / 100000.0, 1e-15);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], var->soil->teta_n[1]);
}

TEST_F(Redist, HeadBoundaryBooksWhatTheSoilTakes) {
    redist_run({"1"});
    var->ov->sw.ov_boundary = 1;
    var->ov->boundary_type.alloc(1, "boundary_type");
    var->ov->boundary_type[1] = 3;
    var->ov->h[1] = 1.0;
    const double dt = 60.0;
    step(1, dt);
    const double f = var->soil->fav[1] / 360000.0;
    EXPECT_DOUBLE_EQ(var->ov->h[1], 1.0);
    EXPECT_NEAR(var->balance->tot_ov_head_bound_in_vol, dt * f * 100.0, 1e-15);
    EXPECT_NEAR(var->soil->infdep[1], dt * f, 1e-18);
    EXPECT_DOUBLE_EQ(var->soil->teta_n[1], kPhi);
}

// A pulse that enters whole, redistribution without supply, a new pulse whose front forms
// above the old profile, and the merge of the two once the pond is gone: every step keeps the
// moisture within its bounds and books the water it takes.
TEST_F(Redist, ProfilesFormRedistributeAndMerge) {
    redist_run({"1"});
    const double dt = 60.0;
    double taken = 0.0;
    int s = 0;
    auto pulse = [&](double depth) {
        var->ov->h[1] += depth;
        const double before = var->ov->h[1];
        step(++s, dt);
        taken += before - var->ov->h[1];
        EXPECT_NEAR(var->soil->infdep[1], taken, 1e-15) << s;
        EXPECT_GE(var->soil->teta_n[1], kThi) << s;
        EXPECT_LE(var->soil->teta_n[1], kPhi) << s;
    };
    pulse(1.2e-3);
    EXPECT_DOUBLE_EQ(var->ov->h[1], 0.0);
    EXPECT_GT(var->soil->teta_n[1], kThi); // the surface moistened towards ponding
    double last = var->soil->teta_n[1];
    for (int k = 0; k < 3; ++k) {
        pulse(0.0);
        EXPECT_EQ(var->soil->iter_n[1], s);
        EXPECT_LT(var->soil->teta_n[1], last) << "drains at step " << s;
        last = var->soil->teta_n[1];
    }
    EXPECT_DOUBLE_EQ(var->soil->vinf_n[1], 1.2e-3);
    pulse(6e-3);
    EXPECT_EQ(var->soil->no_wat_prof[1], 2);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], kPhi);
    EXPECT_LT(var->soil->teta_n[1], last); // the old profile went on draining beneath
    while (var->ov->h[1] > 0.0 && s < 200)
        pulse(0.0);
    pulse(0.0);
    EXPECT_EQ(var->soil->no_wat_prof[1], 0);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], var->soil->teta_n[1]);
}

TEST_F(Redist, LayerMoistureFromTheAccount) {
    redist_run({"1"});
    const double Ws1_L1[] = {0, 6.0}, Ws1_L2[] = {0, 4.0};
    const double phi[] = {0, 0.4};
    const double thickness[] = {0, 0.1, 0.2, 0.3};
    double elev[] = {0, 100.0}, elevgw[] = {0, 100.0};
    // No water table: the top layer (and layer 2 of three) from the top-layer water.
    EXPECT_DOUBLE_EQ(
        GAR_theta(1, 1, 3, Ws1_L1, Ws1_L2, 30, phi, 50, 10, elevgw, elev, thickness, 0), 0.2);
    EXPECT_DOUBLE_EQ(
        GAR_theta(1, 2, 3, Ws1_L1, Ws1_L2, 30, phi, 50, 10, elevgw, elev, thickness, 0), 0.2);
    EXPECT_DOUBLE_EQ(
        GAR_theta(1, 2, 2, Ws1_L1, Ws1_L2, 30, phi, 50, 10, elevgw, elev, thickness, 0), 0.2);
    EXPECT_DOUBLE_EQ(
        GAR_theta(1, 3, 3, Ws1_L1, Ws1_L2, 30, phi, 50, 10, elevgw, elev, thickness, 0), 0.2);
    // The water table at the surface saturates every layer.
    for (int layer = 1; layer <= 3; ++layer)
        EXPECT_DOUBLE_EQ(
            GAR_theta(1, layer, 3, Ws1_L1, Ws1_L2, 30, phi, 50, 10, elevgw, elev, thickness, 1),
            0.4);
    // A table 5 cm down: the mixing layer of 10 cm is half saturated.
    elevgw[1] = 99.95;
    EXPECT_NEAR(GAR_theta(1, 1, 3, Ws1_L1, Ws1_L2, 30, phi, 50, 10, elevgw, elev, thickness, 1),
                (10.0 / 30.0 * 6.0 / 100.0 + 0.05 * 0.4) / 0.1, 1e-12);
}

} // namespace
