#include <cmath>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "snow/snow_options.h"
#include "soil/green_ampt.h"
#include "soil/multi_layer.h"
#include "soil/soil_fixture.h"
#include "soil/soil_state.h"

namespace {

// Layers 1-3: conductivity (cm/h), suction (cm), porosity, initial moisture; thicknesses 10, 20.
struct layer_props {
    double K, psi, phi, theta;
};

class MultiLayer : public soil_test::SoilTest {
  protected:
    void multi_run(const std::vector<std::string>& pattern, const std::vector<layer_props>& layers,
                   double L1 = 10.0, double L2 = 20.0) {
        make_run(pattern, [](main_var_struct& var) {
            var.input->inf_layered_soil = var.input->sm_accounting = 1;
        });
        layered& s = var->soil->soil_layers[5];
        for (int k = 1; k <= 3; ++k) {
            ly(s, LY_KS, k) = layers[k - 1].K;
            ly(s, LY_SUCTION, k) = layers[k - 1].psi;
            ly(s, LY_POROSITY, k) = layers[k - 1].phi;
        }
        ly(s, LY_THICKNESS, 1) = L1;
        ly(s, LY_THICKNESS, 2) = L2;
        for (int i = 1; i <= var->num_cells; ++i) {
            var->soil->soiltype[i] = 5;
            for (int k = 1; k <= 3; ++k)
                var->soil->THETA_ML[i][k] = layers[k - 1].theta;
        }
    }
    int step(double dt) {
        return inf_gna_multi(var->num_cells, dt, var->soil->soiltype, var->soil->infdep,
                             var->soil->fav, ov_soil_cells(var.get()), var->soil->wetdep,
                             var->soil->soil_layers, var->overland_opts->area_reduction,
                             var->soil->area_redux, var->soil->THETA_ML, infil_cells_of(var.get()),
                             &var->balance->tot_ov_head_bound_in_vol, var->soil->inf_bound_vol);
    }
};

const std::vector<layer_props> kLayers = {
    {1.0, 10.0, 0.45, 0.15}, {0.2, 20.0, 0.4, 0.2}, {0.1, 15.0, 0.38, 0.2}};

// Rate (cm/h) and new cumulative depth of a single Green-Ampt layer over dt_h hours from F cm.
double ga_rate(double K, double S, double F, double dt_h, double* Fn_out = nullptr) {
    double Fn = F + K * dt_h + 1.0;
    for (int it = 0; it < 200; ++it) {
        const double g = Fn - F - S * std::log((Fn + S) / (F + S)) - K * dt_h;
        Fn -= g / (Fn / (Fn + S));
    }
    if (Fn_out != nullptr) *Fn_out = Fn;
    return K * (1.0 + S / Fn);
}

TEST_F(MultiLayer, DryCellAndFirstStepInTheTopLayer) {
    multi_run({"11"}, kLayers);
    var->ov->h[1] = 1e-17;
    var->ov->h[2] = 1.0;
    EXPECT_EQ(step(600.0), 0);
    EXPECT_DOUBLE_EQ(var->ov->h[1], 1e-17);
    EXPECT_DOUBLE_EQ(var->soil->fav[1], 0.0);
    // With no front yet the top layer alone sets the rate.
    double Fn = 0.0;
    const double f = ga_rate(1.0, 10.0 * 0.3, 0.0, 600.0 / 3600.0, &Fn);
    EXPECT_NEAR(var->soil->fav[2], f, 1e-3 * f);
    EXPECT_NEAR(var->soil->infdep[2], f * 600.0 / 3600.0 / 100.0, 1e-3 * var->soil->infdep[2]);
    EXPECT_NEAR(var->soil->wetdep[2], Fn / 0.3, 1e-3 * var->soil->wetdep[2]);
}

TEST_F(MultiLayer, FrontCrossingIntoLayerTwoThenUsesTheHarmonicMean) {
    multi_run({"1"}, kLayers, 1.0, 20.0);
    var->ov->h[1] = 10.0;
    EXPECT_EQ(step(3600.0), 0);
    const double F = var->soil->infdep[1] * 100.0;
    // The front left the 1 cm top layer: its depth comes from the layer-2 deficit and the
    // cumulative depth of the solution (f = (S / Fn + 1) K1 with S = 0.3 x 10 cm).
    const double Fn = 3.0 / (var->soil->fav[1] / 1.0 - 1.0);
    EXPECT_NEAR(var->soil->wetdep[1], (Fn - 0.3 * 1.0) / 0.2 + 1.0, 1e-9 * var->soil->wetdep[1]);
    EXPECT_GT(var->soil->wetdep[1], 1.0);
    EXPECT_EQ(step(3600.0), 0);
    const double Z2 = (F - 1.0 * 0.3) / 0.2;
    const double Keff = (Z2 + 1.0) / (Z2 / 0.2 + 1.0 / 1.0);
    const double expected = ga_rate(Keff, 0.2 * 20.0, F, 1.0);
    EXPECT_NEAR(var->soil->fav[1], expected, 1e-3 * expected);
}

TEST_F(MultiLayer, SaturatedLayerTakesItsConductivityAndAFrontDepth) {
    std::vector<layer_props> layers = kLayers;
    layers[0].theta = layers[0].phi;
    multi_run({"1"}, layers);
    var->ov->h[1] = 1.0;
    EXPECT_EQ(step(3600.0), 0);
    EXPECT_DOUBLE_EQ(var->soil->fav[1], 1.0);
    EXPECT_NEAR(var->soil->infdep[1], 0.01, 1e-15);
    // The front advances over a deficit of 1 % of the porosity, then into layer 2.
    EXPECT_NEAR(var->soil->wetdep[1], (1.0 - 0.01 * 0.45 * 10.0) / 0.2 + 10.0, 1e-9);
}

TEST_F(MultiLayer, AreaReductionBelowOneScalesTheRate) {
    for (double redux : {1.0, 0.5}) {
        multi_run({"1"}, kLayers);
        var->overland_opts->area_reduction = 1;
        var->soil->area_redux.alloc(1, "area_redux");
        var->soil->area_redux[1] = redux;
        var->ov->h[1] = 1.0;
        step(600.0);
        const double f = ga_rate(1.0, 3.0, 0.0, 600.0 / 3600.0);
        EXPECT_NEAR(var->soil->fav[1], redux * f, 1e-3 * f) << redux;
    }
}

TEST_F(MultiLayer, ShallowPondEntersWholeAndHeadBoundaryKeepsItsDepth) {
    multi_run({"11"}, kLayers);
    var->ov->sw.ov_boundary = 1;
    var->ov->boundary_type.alloc(2, "boundary_type");
    var->ov->boundary_type[2] = 9;
    var->ov->h[1] = var->ov->h[2] = 1e-4;
    step(600.0);
    EXPECT_DOUBLE_EQ(var->ov->h[1], 0.0);
    EXPECT_NEAR(var->soil->infdep[1], 1e-4, 1e-18);
    EXPECT_NEAR(var->soil->fav[1], 0.01 / (600.0 / 3600.0), 1e-12);
    EXPECT_NEAR(var->soil->wetdep[1], 0.01 / 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(var->ov->h[2], 1e-4);
    EXPECT_NEAR(var->balance->tot_ov_head_bound_in_vol, 1e-4 * 100.0, 1e-15);
}

// Three identical layers behave as one Green-Ampt soil.
TEST_F(MultiLayer, IdenticalLayersMatchSingleLayerGreenAmpt) {
    const layer_props same = {0.36, 10.0, 0.45, 0.15};
    multi_run({"11"}, {same, same, same}, 2.0, 3.0);
    // Cell 2 runs the single-layer method on the same soil in metres and seconds.
    double ks[] = {0, 0.36 / 360000.0}, hc[] = {0, 0.1}, phi[] = {0, 0.45}, thi[] = {0, 0.15};
    double h[] = {0, 0.0}, infdep[] = {0, 0.0}, fav[] = {0, 0.0}, sfm[2], booked[2];
    double bound = 0.0;
    const infil_cells cells = infil_cells_of(var.get());
    const double dt = 60.0, rain = 2e-5; // m/s, above the conductivity
    for (int n = 0; n < 600; ++n) {
        var->ov->h[1] += rain * dt;
        h[1] += rain * dt;
        step(dt);
        inf_gna(1, dt, ov_soil_cells(h), thi, infdep, fav, ks, hc, phi, 0, nullptr, cells, &bound,
                sfm, booked);
    }
    EXPECT_GT(var->soil->wetdep[1], 5.0); // the front went through the first two layers
    EXPECT_NEAR(var->soil->infdep[1], infdep[1], 1e-4 * infdep[1]);
    EXPECT_NEAR(var->ov->h[1], h[1], 1e-4 * infdep[1]);
    EXPECT_NEAR(var->soil->fav[1], fav[1], 1e-4 * fav[1]);
}

TEST_F(MultiLayer, ConstituentLayerMoisture) {
    multi_run({"1"}, kLayers);
    double** theta = nullptr;
    double** saturated = nullptr;
    d2_alloc(1, 3, &theta, "theta");
    d2_alloc(1, 3, &saturated, "saturated");
    const double V1[] = {0, 6.0}, V2[] = {0, 8.0};
    const double t[] = {0, 0.1, 0.2, 0.4};
    double elev[] = {0, 100.0}, elevgw[] = {0, 100.0};
    // The water table at the surface saturates every layer.
    multi_theta(1, V1, V2, elevgw, elev, t, 1, var->soil->soil_layers, var->soil->soiltype, 3,
                theta, saturated);
    EXPECT_DOUBLE_EQ(theta[1][1], 0.45);
    EXPECT_DOUBLE_EQ(theta[1][2], 0.45);
    EXPECT_DOUBLE_EQ(theta[1][3], 0.4);
    EXPECT_DOUBLE_EQ(saturated[1][3], 0.4);
    // No water table, layers of 10, 20 and 40 cm above a soil of 10 + 60 cm: layers 1 and 2
    // share the top water by thickness, layer 3 holds the lower water.
    ly(var->soil->soil_layers[5], LY_THICKNESS, 2) = 60.0;
    multi_theta(1, V1, V2, elevgw, elev, t, 0, var->soil->soil_layers, var->soil->soiltype, 3,
                theta, saturated);
    EXPECT_NEAR(theta[1][1], 6.0 * (0.1 / 0.3) / 10.0, 1e-12);
    EXPECT_NEAR(theta[1][2], 6.0 * (0.2 / 0.3) / 20.0, 1e-12);
    EXPECT_NEAR(theta[1][3], 8.0 / 40.0, 1e-12);
    d2_free(&theta);
    d2_free(&saturated);
}

} // namespace

// The permafrost model maps its nodes onto the three soil layers only: with either permafrost
// card the cells' frost hook is on for the three-layer soil and off for the other soils,
// which have no layer maps.
TEST_F(MultiLayer, PermafrostFrostActsOnTheThreeLayerSoilOnly) {
    struct method_case {
        const char* name;
        int input_state::*method;
        bool frost;
    };
    const method_case cases[] = {
        {"Green-Ampt", &input_state::green_ampt, false},
        {"redistribution", &input_state::inf_redist, false},
        {"three-layer", &input_state::inf_layered_soil, true},
        {"Richards", &input_state::inf_richards, false},
    };
    for (const method_case& c : cases)
        for (const bool mask_card : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (mask_card ? ", PERMAFROST_GIPL" : ", MULTI_LAYER_INFIL_GIPL"));
            make_run({"11"}, [&](main_var_struct& var) { (*var.input).*c.method = 1; });
            int& gipl_card = mask_card ? var->snow_opts->permafrost_gipl
                                       : var->snow_opts->multi_layer_infil_gipl;
            gipl_card = 1;
            EXPECT_EQ(infil_cells_of(var.get()).gipl != 0, c.frost);
        }
}
