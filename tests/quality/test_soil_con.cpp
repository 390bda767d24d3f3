// Soil-column constituents: the dissolved fraction and decay of a layer, the layer update under
// each infiltration layering with its switches (static concentrations, no fluxes), an
// exfiltrating cell, lake cells, nutrient kinds, the ledger of every soil step, and the start-up
// layering and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "con_fixture.h"
#include "framework/errors.h"
#include "quality/con_setup.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/soil_con.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"
#include "run/run_record.h"

namespace {

// A strip of `cells` cells under soil transport with `ncon` contaminants; method 1 Green-Ampt,
// 2 redistribution with depths X (mixing), T (top), M (soil moisture) in cm.
struct soil_setup {
    int method = 1;
    double X = 10.0, T = 10.0, M = 40.0;
    int cells = 2;
    int ncon = 1;
};

std::unique_ptr<run_record> make_soil(const soil_setup& s) {
    auto var = std::make_unique<run_record>();
    main_var_struct& v = *var;
    v.quality_opts->soil_con_trans = 1;
    input_state& in = *v.input;
    in.green_ampt = s.method == 1;
    in.inf_redist = s.method == 2;
    in.sm_accounting = s.method == 2;
    v.soil->mixing_layer_depth = s.X;
    v.soil->top_layer_depth = s.T;
    v.soil->soil_moist_depth = s.M;
    v.num_cells = s.cells;
    con_soil_setup(&v);
    con_test::build(v, 1, s.cells, s.ncon);
    soil_state& soil = *v.soil;
    const int n = s.cells;
    soil.phi_map.alloc(n, "phi");
    soil.theta_all.alloc(n, "theta_all");
    soil.Ws1_L1.alloc(n, "Ws1_L1");
    soil.Ws1_L2.alloc(n, "Ws1_L2");
    soil.L1L2_Flux.alloc(n, "L1L2");
    soil.bottom_flux.alloc(n, "bottom");
    for (int j = 1; j <= n; ++j) {
        soil.phi_map[j] = 0.4;
        soil.theta_all[j] = 0.3;
        soil.Ws1_L1[j] = 0.3 * s.T;
        soil.Ws1_L2[j] = 0.3 * (s.M - s.T);
    }
    double* th = var->quality->con_layer_thickness;
    th[1] = s.X / 100.0;
    if (v.quality->con_soil_layers == 2) th[2] = (s.M - s.X) / 100.0;
    if (v.quality->con_soil_layers == 3) {
        th[2] = (s.T - s.X) / 100.0;
        th[3] = (s.M - s.T) / 100.0;
    }
    quality_state& q = *v.quality;
    q.soil_con_clock.set_step(30.0);
    q.soil_con_clock.last = v.now - q.soil_con_clock.dt_days;
    q.soil_con_clock.next = v.now;
    soil.sm_clock = q.soil_con_clock;
    soil.inf_clock = q.soil_con_clock;
    return var;
}

// Soil mass of constituent i over all cells and layers (g).
double soil_total(main_var_struct& v, int i) {
    double s = 0.0;
    for (int j = 1; j <= v.num_cells; ++j)
        for (int k = 1; k <= v.quality->con_soil_layers; ++k)
            s += v.quality->soil_mass[i][j][k];
    return s;
}

// The soil totals of constituent i, in g.
struct soil_books {
    double infil, in, out, decay, exfil, exchange, sed;
    static soil_books of(main_var_struct& v, int i) {
        quality_state& q = *v.quality;
        const bool sed = q.SOIL_SED_MASS.get_num_cells() >= i;
        return {q.SOIL_INFIL_MASS[i] * 1000.0,
                q.SOIL_MASS_IN[i] * 1000.0,
                q.SOIL_MASS_OUT[i] * 1000.0,
                q.SOIL_MASS_DECAY[i] * 1000.0,
                q.SOIL_EXFIL_MASS[i] * 1000.0,
                q.SOIL_EXCHANGE_MASS[i] * 1000.0,
                sed ? q.SOIL_SED_MASS[i] * 1000.0 : 0.0};
    }
};

// One soil step of the fixture; returns the relative ledger gap of constituent i.
double step_ledger(main_var_struct& v, int i) {
    const double before = soil_total(v, i);
    const soil_books a = soil_books::of(v, i);
    mainloop_soil_contaminant(&v);
    const soil_books b = soil_books::of(v, i);
    const double expect = before + (b.infil - a.infil) + (b.in - a.in) - (b.out - a.out) -
                          (b.decay - a.decay) - (b.exfil - a.exfil) - (b.exchange - a.exchange) +
                          (b.sed - a.sed);
    const double after = soil_total(v, i);
    return std::fabs(after - expect) / std::max(std::fabs(before), 1e-300);
}

void fill_soil(main_var_struct& v, int i, double m) {
    for (int j = 1; j <= v.num_cells; ++j)
        for (int k = 1; k <= v.quality->con_soil_layers; ++k)
            v.quality->soil_mass[i][j][k] = m;
}

TEST(SoilCon, DissolvedFractionAndDecay) {
    EXPECT_NEAR(dissolved_fraction(2.0, 0.3, 0.4), 0.0862, 5e-5);
    EXPECT_EQ(dissolved_fraction(0.0, 0.3, 0.4), 1.0);
    // A dry layer dissolves nothing, with or without sorption (not 0 / 0).
    EXPECT_EQ(dissolved_fraction(0.0, 0.0, 0.45), 0.0);
    EXPECT_EQ(dissolved_fraction(2.0, 0.0, 0.45), 0.0);
    struct decay_case {
        double k, fd, M, dt, X;
        bool stat;
    };
    for (const decay_case& c : {decay_case{1e-3, 0.5, 100.0, 10.0, 0.5, false},
                                decay_case{1.0, 0.5, 100.0, 10.0, 50.0, false},
                                decay_case{1e-3, 0.5, 100.0, 10.0, 0.5, true}}) {
        double M = c.M;
        EXPECT_NEAR(soil_first_order_decay(c.k, c.fd, M, c.dt, c.stat), c.X, 1e-12);
        EXPECT_NEAR(M, c.stat ? c.M : c.M - c.X, 1e-12);
    }
}

// The cases of the soil step, one table: the layering, the switches, and what each moves.
TEST(SoilCon, StepCases) {
    struct step_case {
        const char* name;
        soil_setup setup;
        bool noflux, stat;
        double infil, l12, bottom; // g infiltrated; cm of water through the inner faces
        int layers;
        bool bottom_moves; // mass leaves the column bottom
    };
    const step_case cases[] = {
        {"green-ampt", {1, 10, 10, 40}, false, false, 5.0, 2.0, 2.0, 1, false},
        {"redist 1 layer", {2, 40, 40, 40}, false, false, 5.0, 2.0, 2.0, 1, true},
        {"redist 2 layers", {2, 10, 10, 40}, false, false, 5.0, 2.0, 2.0, 2, true},
        {"redist 2 layers, shared", {2, 10, 40, 40}, false, false, 5.0, 2.0, 2.0, 2, true},
        {"redist 3 layers", {2, 10, 20, 40}, false, false, 5.0, 2.0, 2.0, 3, true},
        {"no flux", {2, 10, 20, 40}, true, false, 5.0, 2.0, 2.0, 3, false},
        {"static", {2, 10, 20, 40}, false, true, 5.0, 2.0, 2.0, 3, true},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto var = make_soil(c.setup);
        main_var_struct& v = *var;
        quality_state& q = *v.quality;
        ASSERT_EQ(q.con_soil_layers, c.layers);
        v.quality_opts->soil_noflux = c.noflux;
        v.quality_opts->soil_static_conc = c.stat;
        fill_soil(v, 1, 100.0);
        q.cell_partition_coef[1][1] = q.cell_partition_coef[1][2] = 0.5;
        q.soil_decay_coef[1][1] = q.soil_decay_coef[1][2] = 1e-4;
        for (int j = 1; j <= 2; ++j) {
            q.soil_infil_dmt[1][j] = c.infil;
            v.soil->L1L2_Flux[j] = c.l12;
            v.soil->bottom_flux[j] = c.bottom;
        }
        const double before = soil_total(v, 1);
        const double gap = step_ledger(v, 1);
        if (!c.stat) {
            EXPECT_LT(gap, 1e-12);
        }
        EXPECT_GT(q.SOIL_MASS_DECAY[1], 0.0);
        EXPECT_NEAR(q.SOIL_INFIL_MASS[1], 2 * c.infil / 1000.0, 1e-15);
        EXPECT_EQ(q.SOIL_MASS_OUT[1] > 0.0, c.bottom_moves);
        if (c.stat) {
            EXPECT_EQ(soil_total(v, 1), before);
            EXPECT_EQ(q.soil_mass[1][1][1], 100.0);
        }
        if (c.noflux) { // infiltration still enters the top layer; nothing else moves down
            EXPECT_GT(q.soil_mass[1][1][1], q.soil_mass[1][1][2]);
        }
        EXPECT_EQ(q.soil_infil_dmt[1][1], 0.0);
        EXPECT_EQ(v.soil->L1L2_Flux[1], 0.0);
        EXPECT_EQ(v.soil->bottom_flux[1], 0.0);
        double column = 0.0;
        for (int k = 1; k <= c.layers; ++k)
            column += q.soil_mass[1][1][k];
        EXPECT_NEAR(q.soil_column_mass[1][1], column, 1e-12);
    }
}

// A face that would take more than its layer holds is trimmed: the ledger still closes, and
// the surface exchange and the sediment exchange are booked as they were applied.
TEST(SoilCon, TrimmedLayerKeepsTheLedger) {
    auto var = make_soil({2, 10, 20, 40});
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    v.quality_opts->sediment_contam = 1;
    q.sed_bound_settled_mass.add_arrays(1, 0.0, v.num_cells);
    q.SOIL_SED_MASS.add_cells(1, 0.0);
    q.event_soil_sed_mass.add_cells(1, 0.0);
    fill_soil(v, 1, 1.0);
    q.soil_exchange_dmt[1][1] = 3.0;       // the surface takes more than the layer has
    q.sed_bound_settled_mass[1][2] = -5.0; // erosion asks for more than there is
    for (int j = 1; j <= 2; ++j)
        v.soil->bottom_flux[j] = v.soil->L1L2_Flux[j] = 30.0; // more than the water held
    EXPECT_LT(step_ledger(v, 1), 1e-12);
    EXPECT_NEAR(q.SOIL_SED_MASS[1], -1.0 / 1000.0, 1e-15);
    for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 3; ++k)
            EXPECT_GE(q.soil_mass[1][j][k], 0.0);
}

// With Kd 0 and no fluxes the soil mass decays as exp(-k t).
TEST(SoilCon, DecayFollowsTheExponential) {
    auto var = make_soil({1, 10, 10, 40, 1});
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    fill_soil(v, 1, 100.0);
    const double dt = 30.0, k = 1e-3 / dt;
    q.soil_decay_coef[1][1] = k;
    for (int s = 0; s < 1000; ++s) {
        mainloop_soil_contaminant(&v);
        v.now += dt / 86400.0;
        q.soil_con_clock.next = v.now;
    }
    EXPECT_NEAR(q.soil_mass[1][1][1] / 100.0, std::exp(-1.0), 1e-3 * std::exp(-1.0));
    EXPECT_NEAR(q.SOIL_MASS_DECAY[1] * 1000.0 + q.soil_mass[1][1][1], 100.0, 1e-9);
}

// The two-cell redistribution strip with a water table under which cell 1 exfiltrates 0.5 m3,
// its layers holding 10 g each.
std::unique_ptr<run_record> make_exfiltrating() {
    auto var = make_soil({2, 10, 20, 40});
    main_var_struct& v = *var;
    v.subsurface_opts->water_table = 1;
    v.soil->yes_exfil.alloc(2, "yes_exfil");
    v.soil->yes_exfil[1] = 1;
    v.subsurface->elevgw.alloc(2, "elevgw");
    v.elev.alloc(2, "elev");
    for (int j = 1; j <= 2; ++j) {
        v.elev[j] = 10.0;
        v.subsurface->elevgw[j] = 0.0; // deep water table: the layers keep their moisture
    }
    fill_soil(v, 1, 10.0);
    v.soil->soil_exfil_vol[1] = 0.5; // m3
    return var;
}

// An exfiltrating cell carries groundwater mass up through its column to the surface.
TEST(SoilCon, ExfiltrationCarriesGroundwaterUp) {
    auto var = make_exfiltrating();
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    v.quality->gw_con_conc[1][1] = 2.0;
    EXPECT_LT(step_ledger(v, 1), 1e-12);
    EXPECT_NEAR(v.soil->ov_exfil_con_mass[1][1], 1.0, 1e-12);
    EXPECT_NEAR(q.SOIL_MASS_IN[1] * 1000.0, 1.0, 1e-12);
    EXPECT_NEAR(q.SOIL_EXFIL_MASS[1] * 1000.0, 1.0, 1e-12);
    EXPECT_EQ(v.soil->ov_exfil_con_mass[1][2], 0.0);
    EXPECT_EQ(v.soil->soil_exfil_vol[1], 0.0);
}

// What infiltrated in a cell before its groundwater reached the surface came with water the
// soil took in: the step in which the cell starts to exfiltrate puts it into the top layer (the
// pool of a nutrient kind) and books it once, for a contaminant and for a nutrient pool alike.
TEST(SoilCon, InfiltrationOfACellThatStartsToExfiltrateJoinsItsTopLayer) {
    for (const con_type kind : {CON_CONTAMINANT, CON_NUTRIENT}) {
        SCOPED_TRACE(kind);
        auto var = make_exfiltrating();
        main_var_struct& v = *var;
        quality_state& q = *v.quality;
        q.constituent_type[1] = kind;
        q.soil_infil_dmt[1][1] = 3.0; // g
        EXPECT_LT(step_ledger(v, 1), 1e-12);
        EXPECT_NEAR(q.SOIL_INFIL_MASS[1] * 1000.0, 3.0, 1e-12);
        EXPECT_NEAR(q.soil_mass[1][1][1], 13.0, 1e-12);
        EXPECT_EQ(q.soil_infil_dmt[1][1], 0.0);
    }
}

// Lake cells are passed over, except in the channel step in which they joined the lake; a
// contaminant after a nutrient keeps its fluxes.
TEST(SoilCon, LakeCellsAndKinds) {
    auto var = make_soil({2, 10, 10, 40, 3, 2});
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    v.chan->lakes_present = 1;
    v.chan->lake_mask.alloc(3, "lake_mask");
    v.chan->new_flooded_grid.alloc(3, "flooded");
    v.chan->lake_mask[1] = v.chan->lake_mask[2] = 1;
    v.chan->new_flooded_grid[2] = 1; // joined in the last channel step
    q.constituent_type[1] = CON_NUTRIENT;
    for (int i = 1; i <= 2; ++i) {
        fill_soil(v, i, 10.0);
        for (int j = 1; j <= 3; ++j) {
            q.soil_infil_dmt[i][j] = 1.0;
            v.soil->L1L2_Flux[j] = v.soil->bottom_flux[j] = 1.0;
        }
    }
    mainloop_soil_contaminant(&v);
    EXPECT_EQ(q.soil_mass[2][1][1], 10.0); // passed over
    EXPECT_NE(q.soil_mass[2][2][1], 10.0);
    EXPECT_GT(q.SOIL_MASS_OUT[2], 0.0); // the contaminant moves with the water
    EXPECT_EQ(q.SOIL_MASS_OUT[1], 0.0); // the nutrient only takes in what infiltrated
    EXPECT_EQ(q.soil_fd[1][3][1], 1.0);
    EXPECT_EQ(v.quality_opts->soil_noflux, 0);
}

// Start-up: the layering and THETA exist in uniform mode and with nutrients alone; the
// combinations that cannot run are refused naming the cards.
TEST(SoilCon, StartUp) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        run_record v;
        v.num_cells = 4;
        v.quality_opts->soil_con_trans = 1;
        v.input->inf_redist = 1;
        v.soil->mixing_layer_depth = 10.0;
        v.soil->top_layer_depth = 20.0;
        v.soil->soil_moist_depth = 40.0;
        v.super_quiet = 1;
        if (mode == 0) {
            v.quality->ov_con_trans = 1;
            Read_Overland_Contaminants(&v);
        } else {
            v.quality_opts->nutrients = 1;
            con_soil_setup(&v);
        }
        EXPECT_EQ(v.quality->con_soil_layers, 3);
        EXPECT_NE(v.soil->THETA.get(), nullptr);
    }
    struct refusal {
        int method; // 1 Green-Ampt, 4 Richards
        bool soil, sed, erosion, ov;
        const char* names;
    };
    for (const refusal& r : {refusal{4, true, false, false, true, "SOIL_CON_TRANS needs Green"},
                             refusal{1, true, false, false, false, "needs overland"},
                             refusal{1, false, true, true, true, "SEDIMENT_CONTAM needs"},
                             refusal{1, true, true, false, true, "SEDIMENT_CONTAM needs"},
                             refusal{1, true, true, true, false, "needs overland"},
                             refusal{1, true, true, true, true, nullptr}}) {
        run_record v;
        errptr = err_struct();
        v.input->green_ampt = r.method == 1;
        v.input->inf_richards = r.method == 4;
        v.quality_opts->soil_con_trans = r.soil;
        v.quality_opts->sediment_contam = r.sed;
        v.input->sed_flags.soil_erosion = r.erosion;
        v.quality_opts->ov_con_trans = v.quality->ov_con_trans = r.ov;
        testing::internal::CaptureStdout();
        con_check_cards(&v);
        const std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(out);
        if (r.names == nullptr) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(errptr.stop, 0);
        } else {
            EXPECT_NE(out.find(r.names), std::string::npos);
            EXPECT_EQ(errptr.stop, 1);
        }
    }
    errptr = err_struct();
}

} // namespace
