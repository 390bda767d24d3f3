/*
 * Tests of main_infil_init on small fixture runs. Each test first builds a run with make_run,
 * whose lambda sets the method flags before the arrays exist. It then fills soil, water-table or
 * lake arrays directly, calls main_infil_init once, and checks per-cell soil depths, stored water,
 * clamped moistures, printed warnings and the stop flag. The two fixture helpers index run arrays,
 * so they must come after make_run.
 */
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "snow/snow_state.h"
#include "soil/infil_init.h"
#include "soil/soil_fixture.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

class InfilInit : public soil_test::SoilTest {
  protected:
    // Ground at 100 m everywhere; water table `below` m under each cell's ground.
    void water_table(const std::vector<double>& below) {
        var->subsurface_opts->water_table = 1;
        var->subsurface->elevgw.alloc(var->num_cells, "elevgw");
        for (int i = 1; i <= var->num_cells; ++i) {
            var->elev[i] = 100.0;
            // A negative entry in `below` puts the table above the ground; the tests use this for
            // flooded cells.
            var->subsurface->elevgw[i] = 100.0 - below[i - 1];
        }
    }
    // One three-layer soil (type 3) with layers of d1 and d2 cm, moistures 0.2, 0.25, 0.3.
    void layered_soil(double d1, double d2) {
        // Only type 3 is filled here; every cell is pointed at it below.
        layered& s = var->soil->soil_layers[3];
        for (int k = 1; k <= 3; ++k) {
            ly(s, LY_POROSITY, k) = 0.45;
            ly(s, LY_RESIDUAL, k) = 0.05;
        }
        // The third layer gets its own porosity so the saturation test can tell the layers apart.
        ly(s, LY_POROSITY, 3) = 0.38;
        ly(s, LY_THICKNESS, 1) = d1;
        ly(s, LY_THICKNESS, 2) = d2;
        for (int i = 1; i <= var->num_cells; ++i) {
            var->soil->soiltype[i] = 3;
            for (int k = 1; k <= 3; ++k)
                var->soil->THETA_ML[i][k] = 0.15 + 0.05 * k;
        }
    }
};

TEST_F(InfilInit, RedistributionAccountFollowsTheWaterTable) {
    make_run({"1111"}, [](main_var_struct& var) {
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil->porosity = var.soil->residual_sat = 1;
        var.chan->lakes_present = 1;
    });
    // Tables 25 cm below, 200 cm below, at the ground and 50 cm above, one per cell.
    water_table({0.25, 2.0, 0.0, -0.5});
    var->chan->lake_mask.alloc(4, "lake_mask");
    // Cell 4 lies under the table and in a lake, so it is expected not to exfiltrate, unlike cell
    // 3.
    var->chan->lake_mask[4] = 2;
    for (int i = 1; i <= 4; ++i) {
        var->soil->thi[i] = 0.2;
        var->soil->phi_map[i] = 0.4;
        var->soil->thr_map[i] = 0.05;
    }
    // Zeroed depths make the init fall back to the 40 cm accounting depth.
    var->soil->top_layer_depth = 0.0;
    var->soil->mixing_layer_depth = 0.0;
    main_infil_init(var.get());
    ASSERT_EQ(errptr.stop, 0);
    // Without a top-layer depth the top layer takes the accounting depth, and so does the
    // mixing layer.
    EXPECT_DOUBLE_EQ(var->soil->top_layer_depth, 40.0);
    EXPECT_DOUBLE_EQ(var->soil->mixing_layer_depth, 40.0);
    EXPECT_DOUBLE_EQ(var->soil->soil_depth[1], 25.0);
    // A table 200 cm down is cut to the 40 cm accounting depth, while the 25 cm table sets cell
    // 1's depth.
    EXPECT_DOUBLE_EQ(var->soil->soil_depth[2], 40.0);
    // At or above the ground: no soil, moisture at porosity, exfiltrating unless in a lake.
    for (int i : {3, 4}) {
        EXPECT_DOUBLE_EQ(var->soil->soil_depth[i], 0.0);
        EXPECT_DOUBLE_EQ(var->soil->thi[i], 0.4);
    }
    EXPECT_EQ(var->soil->yes_exfil[3], 1);
    EXPECT_EQ(var->soil->yes_exfil[4], 0);
    EXPECT_EQ(var->subsurface->gw_exfiltration, 1);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[1], 25.0 * 0.2);
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L1[1], 25.0 * 0.2);
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L2[1], 0.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[2], 40.0 * 0.2);
    // Depth times moisture gives 25 × 0.2 = 5 cm and 40 × 0.2 = 8 cm. Their 0.13 m over 100 m²
    // cells is 13 m³.
    const double expected = (5.0 + 8.0) / 100.0 * 100.0; // m3 over 10 m cells
    EXPECT_NEAR(var->soil->run_init_soil_water_vol, expected, 1e-12);
    EXPECT_NEAR(var->soil->run_init_soil_vol, expected, 1e-12);
    EXPECT_NEAR(var->soil->subsurface_storage, expected, 1e-12);
}

TEST_F(InfilInit, RedistributionAccountSplitsBelowTheTopLayer) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil->porosity = var.soil->residual_sat = 1;
    });
    var->soil->thi[1] = 0.2;
    var->soil->phi_map[1] = 0.4;
    var->soil->thr_map[1] = 0.05;
    var->soil->soil_moist_depth = 100.0;
    var->soil->top_layer_depth = 30.0;
    main_infil_init(var.get());
    // The 30 cm top layer holds 30 × 0.2 = 6 cm, and the remaining 70 cm hold 70 × 0.2 = 14 cm.
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L1[1], 6.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L2[1], 14.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[1], 20.0);
    EXPECT_DOUBLE_EQ(var->soil->teta_n[1], 0.2);
    EXPECT_DOUBLE_EQ(var->soil->surf[1], 0.2);
}

TEST_F(InfilInit, LayeredSoilOverAWaterTable) {
    make_run({"111"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
    });
    // Tables 25 cm, 5 cm and 500 cm down against the 10 cm and 20 cm layers.
    water_table({0.25, 0.05, 5.0});
    layered_soil(10.0, 20.0);
    main_infil_init(var.get());
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_DOUBLE_EQ(var->soil->soil_depth[1], 25.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L1[1], 10.0 * 0.2);
    // The 25 cm soil fills layer 1 (10 cm) and takes 15 cm of layer 2 at moisture 0.25.
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L2[1], 15.0 * 0.25);
    // A 5 cm table leaves soil only in layer 1, so layer 2 stays empty; the depth is compared
    // within 1e-9.
    EXPECT_NEAR(var->soil->soil_depth[2], 5.0, 1e-9);
    EXPECT_NEAR(var->soil->Ws1_L1[2], 5.0 * 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(var->soil->Ws1_L2[2], 0.0);
    // A table deeper than both layers limits the soil to their 30 cm: 10 × 0.2 + 20 × 0.25 = 7 cm.
    EXPECT_DOUBLE_EQ(var->soil->soil_depth[3], 30.0);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[3], 10.0 * 0.2 + 20.0 * 0.25);
    // The cells' own soil depth is kept per cell: the run-wide accounting depth is untouched.
    EXPECT_DOUBLE_EQ(var->soil->soil_moist_depth, 40.0);
    EXPECT_DOUBLE_EQ(var->soil->wetdep[1], 0.0);
}

TEST_F(InfilInit, LayeredSoilUnderWaterIsSaturated) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
    });
    water_table({-0.1});
    layered_soil(10.0, 20.0);
    main_infil_init(var.get());
    EXPECT_DOUBLE_EQ(var->soil->soil_depth[1], 0.0);
    // Each layer is set to its own porosity, 0.45 above and 0.38 in the third.
    EXPECT_DOUBLE_EQ(var->soil->THETA_ML[1][1], 0.45);
    EXPECT_DOUBLE_EQ(var->soil->THETA_ML[1][3], 0.38);
    EXPECT_EQ(var->soil->yes_exfil[1], 1);
    EXPECT_DOUBLE_EQ(var->soil->Ws1[1], 0.0);
}

TEST_F(InfilInit, InitialMoistureIsBroughtWithinResidualAndPorosity) {
    make_run({"1111"}, [](main_var_struct& var) {
        var.input->inf_redist = var.input->sm_accounting = 1;
        var.soil->porosity = var.soil->residual_sat = 1;
    });
    // Entry 0 is unused because cells count from 1. Two moistures exceed porosity 0.4, one is
    // under residual 0.05, and 0.2 stays.
    const double thi[] = {0, 0.5, 0.41, 0.01, 0.2};
    for (int i = 1; i <= 4; ++i) {
        var->soil->thi[i] = thi[i];
        var->soil->phi_map[i] = 0.4;
        var->soil->thr_map[i] = 0.05;
    }
    // Both quiet flags are cleared so the warnings reach the captured output.
    var->super_quiet = 0;
    var->toolbox_mode = 0;
    const std::string text = out([&] { main_infil_init(var.get()); });
    EXPECT_EQ(text, "Warning: initial soil moisture above porosity in 2 cells was set to the "
                    "porosity\nWarning: initial soil moisture below residual saturation in 1 "
                    "cells was set to the residual saturation\n");
    EXPECT_DOUBLE_EQ(var->soil->thi[1], 0.4);
    EXPECT_DOUBLE_EQ(var->soil->thi[2], 0.4);
    EXPECT_DOUBLE_EQ(var->soil->thi[3], 0.05);
    EXPECT_DOUBLE_EQ(var->soil->thi[4], 0.2);
    EXPECT_DOUBLE_EQ(var->soil->teta_n[1], 0.4);

    // The three-layer soil's moistures, for instance from a hot start, likewise.
    make_run({"1"}, [](main_var_struct& var) {
        var.input->inf_layered_soil = var.input->sm_accounting = 1;
    });
    layered_soil(10.0, 20.0);
    // Layer 1 starts above its 0.45 porosity and is expected back at 0.45 with one warning.
    var->soil->THETA_ML[1][1] = 0.6;
    var->super_quiet = 0;
    var->toolbox_mode = 0;
    EXPECT_EQ(out([&] { main_infil_init(var.get()); }),
              "Warning: initial soil moisture above porosity in 1 cells was set to the "
              "porosity\n");
    EXPECT_DOUBLE_EQ(var->soil->THETA_ML[1][1], 0.45);
}

TEST_F(InfilInit, OverlandLakeBelowItsCellStopsTheRun) {
    make_run({"11"}, [](main_var_struct& var) {
        var.input->green_ampt = 1;
        var.overland_opts->overland_lake_map = 1;
        var.ov->num_oland_lakes = 1;
    });
    var->ov->oland_lake_mask.alloc(2, "oland_lake_mask");
    var->ov->oland_lake_mask[1] = var->ov->oland_lake_mask[2] = 1;
    // The lake array is indexed from 1, so a size of 2 holds lake 1.
    var->ov->oland_lakes = std::make_unique<lk[]>(2);
    var->ov->oland_lakes[1].wse = 100.5;
    var->elev[1] = 100.0;
    var->elev[2] = 101.0;
    const std::string text = out([&] { main_infil_init(var.get()); });
    // The lake surface at 100.5 m lies under cell 2's ground at 101 m, so the init prints this
    // text and sets the stop flag.
    EXPECT_EQ(text, "\nWARNING: initial water surface elevation in lake 1 is 100.500000 which is\n"
                    "less than the land surface elevation in grid cell 2, 101.000000.\n"
                    "You should either raise your initial lake elevation or lower that grid\n"
                    "cell elevation.  Program stopped.\n\n");
    EXPECT_EQ(errptr.stop, 1);

    // The error state is reset so the second call starts unstopped.
    errptr = err_struct();
    var->elev[2] = 100.25;
    var->soil->run_init_oland_lake_vol = 0.0;
    main_infil_init(var.get());
    EXPECT_EQ(errptr.stop, 0);
    // With cell 2 lowered to 100.25 m, the initial lake volume is the depths 0.5 m and 0.25 m over
    // 100 m² cells each.
    EXPECT_NEAR(var->soil->run_init_oland_lake_vol, (0.5 + 0.25) * 100.0, 1e-12);
}

TEST_F(InfilInit, LongTermRunsStartTheSnowModel) {
    make_run({"1"}, [](main_var_struct& var) {
        var.input->green_ampt = 1;
        var.long_term = 1;
    });
    // The snow arrays are sized to the highest index each test reads, with 1-based columns.
    var->snow->sn_stat.alloc(1, 23, "sn_stat");
    var->snow->snap_korve_params.alloc(1, 11, "snap_korve_params");
    var->snow->snowdepth.alloc(1, "snowdepth");
    var->snow->CFGI.alloc(1, "CFGI");
    // Nonzero starting values show that the init overwrites them: sn_stat[1][5], the depth and
    // CFGI are expected back at zero.
    var->snow->sn_stat[1][5] = 9.0;
    var->snow->snowdepth[1] = 0.3;
    var->snow->CFGI[1] = 50.0;
    main_infil_init(var.get());
    EXPECT_DOUBLE_EQ(var->snow->sn_stat[1][5], 0.0);
    EXPECT_DOUBLE_EQ(var->snow->sn_stat[1][16], 3.0);
    EXPECT_DOUBLE_EQ(var->snow->sn_stat[1][10], 0.67);
    EXPECT_DOUBLE_EQ(var->snow->snap_korve_params[1][4], 0.67);
    EXPECT_DOUBLE_EQ(var->snow->snap_korve_params[1][8], 3600.0);
    EXPECT_DOUBLE_EQ(var->snow->snap_korve_params[1][11], 0.077);
    EXPECT_DOUBLE_EQ(var->snow->snowdepth[1], 0.0);
    EXPECT_DOUBLE_EQ(var->snow->CFGI[1], 0.0);
}

} // namespace
