// Sediment-attached constituents overland: the equilibrium partitioning (no partition, half
// attached, sand, a dry cell), the attached ledger on a strip with erosion, transport,
// deposition and the outlet after every constituent step, the erosion cap, and the event start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "con_fixture.h"
#include "quality/con_setup.h"
#include "quality/erosion.h"
#include "quality/ov_con_transport.h"
#include "quality/quality_options.h"
#include "quality/sed_contam.h"
#include "sed_fixture.h"
#include "run/run_record.h"

namespace {

constexpr double kDensity = 2.65e6; // g/m3

// A 1 x 3 strip with a sand class (1) and a fine class (2), one contaminant of partition
// coefficient Kd (L/kg) between water and sediment, depth h, dissolved concentration 5 g/m3,
// 100 g in each top soil layer with half of it dissolved.
std::unique_ptr<run_record> make_strip(double Kd, double h = 0.01) {
    auto var = std::make_unique<run_record>();
    main_var_struct& v = *var;
    sed_test::build_grid(v, 1, 3, {0.3, 0.02}, 0.1);
    v.quality_opts->soil_con_trans = 1;
    v.quality_opts->sediment_contam = 1;
    v.input->green_ampt = 1;
    v.soil->mixing_layer_depth = 10.0;
    con_soil_setup(&v);
    con_test::build(v, 1, 3, 1);
    quality_state& q = *v.quality;
    q.water_soil_partition_coef[1] = Kd;
    q.ov_sed_conc.alloc(3, 2, "ov_sed_conc");
    q.sed_density.alloc(2, "sed_density");
    q.sed_density[1] = q.sed_density[2] = kDensity;
    v.soil->phi_map.alloc(3, "phi");
    con_test::fill(v, 1, h, 5.0);
    for (int j = 1; j <= 3; ++j) {
        v.soil->phi_map[j] = 0.4;
        q.soil_mass[1][j][1] = 100.0;
        q.soil_fd[1][j][1] = 0.5;
        q.sed_bound_suspended_mass[1][j] = q.ov_mass[1][j];
    }
    return var;
}

// Every constituent mass of the strip: dissolved (with the pending re-partitioning), attached,
// top layers with their pending exchange, and what left at the outlet. `after_transport`: the
// total array holds the dissolved mass too.
double strip_mass(main_var_struct& v, bool after_transport) {
    quality_state& q = *v.quality;
    double m = q.OV_SED_OUT_MASS[1] * 1000.0;
    for (int j = 1; j <= 3; ++j) {
        m += q.sed_bound_suspended_mass[1][j] + q.ov_sed_src[1][j];
        if (!after_transport) m += q.ov_mass[1][j];
        m += q.soil_mass[1][j][1] + q.sed_bound_settled_mass[1][j] + q.ov_sed_out_mass[1][j];
    }
    m += q.OV_MASS_OUT[1] * 1000.0;
    return m;
}

// The sediment volumes of one erosion step by hand: fines eroded in cell 1, moved from cell 1
// to 2 and from 2 to 3 (by the east faces), settled in cell 3, and a share out of the outlet.
void sediment_step(main_var_struct& v, double scale) {
    quality_state& q = *v.quality;
    double** ero = v.quality->ov_sed_vol_eroded;
    double** dep = v.quality->ov_sed_vol_deposited;
    for (int k = 1; k <= 2; ++k) {
        ero[1][k] = 0.002 * scale;
        ero[2][k] = 0.001 * scale;
        q.ov_sed_vol_qsx[1][k] = -0.0015 * scale; // left cell 1 eastward
        q.ov_sed_vol_qsx[2][k] = -0.001 * scale;
        dep[3][k] = 0.0004 * scale;
        q.ov_sed_outlet_vol[k] = 0.0002 * scale;
    }
    double*** vol = q.ov_sed->vol_sed;
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 2; ++k)
            vol[j][k][SED_STORE_SUSPENDED] = 0.0005 * scale * j;
}

TEST(SedContam, PartitioningCases) {
    struct part_case {
        const char* name;
        double Kd;   // L/kg
        double susp; // fine volume suspended, m3
        double sand; // sand volume suspended, m3
        double h;    // depth
        double fd;   // expected dissolved fraction
    };
    // K x sediment concentration = 1: Kd = 1e6 / conc (L/kg), conc = density x S / (h A).
    const double S = 1e-4, A = 100.0, h = 0.01;
    const double conc = kDensity * S / (h * A);
    const part_case cases[] = {
        {"no partition", 0.0, S, S, h, 1.0},
        {"half attached", 1e6 / conc, S, 0.0, h, 0.5},
        {"sand carries nothing", 1e6 / conc, S, 5 * S, h, 0.5},
        {"dry cell keeps its partitioning", 1e6 / conc, S, 0.0, 0.0, 0.25},
    };
    for (const part_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto var = make_strip(c.Kd, c.h);
        quality_state& q = *var->quality;
        q.ov_fd[1][1] = 0.25;
        fixed_array_2d<double> vol;
        vol.alloc(3, 2, "S");
        vol[1][1] = c.sand;
        vol[1][2] = c.susp;
        update_sed_contam_conc(var.get(), 1, vol);
        EXPECT_NEAR(q.ov_fd[1][1], c.fd, 1e-12);
        EXPECT_EQ(q.ov_sed_contam_frac[1][1][1], 0.0);
        if (c.h > 0.0) {
            EXPECT_NEAR(q.sed_bound_conc[1][1][2] * c.susp,
                        (1.0 - c.fd) * q.sed_bound_suspended_mass[1][1], 1e-12);
        }
    }
}

// With no partition coefficient nothing rides the sediment across faces or settles with it.
TEST(SedContam, NoPartitionMovesNothingWithSediment) {
    auto var = make_strip(0.0);
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    for (int j = 1; j <= 3; ++j)
        q.soil_fd[1][j][1] = 1.0; // nothing sorbed in the soil either
    sediment_step(v, 1.0);
    const double before = strip_mass(v, true);
    mainloop_ov_sediment_contam(&v);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(q.ov_fd[1][j], 1.0);
        EXPECT_EQ(q.sed_bound_settled_mass[1][j], 0.0);
        EXPECT_EQ(q.ov_sed_src[1][j], 0.0);
    }
    EXPECT_NEAR(strip_mass(v, false), before, 1e-12 * before);
}

// The ledger closes after every constituent step, the initial dissolved mass survives the
// first step, attached mass leaves at the outlet and is booked.
TEST(SedContam, StripLedger) {
    auto var = make_strip(2e4);
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    const double initial = strip_mass(v, true);
    const double dissolved = q.ov_mass[1][1];
    mainloop_ov_sediment_contam(&v); // no sediment yet
    mainloop_overland_transport(&v);
    EXPECT_NEAR(q.ov_mass[1][1], dissolved, 1e-12 * dissolved);
    con_test::advance(v);
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        sediment_step(v, 1.0 + s);
        mainloop_ov_sediment_contam(&v);
        EXPECT_NEAR(strip_mass(v, false), initial, 1e-9 * initial);
        mainloop_overland_transport(&v);
        EXPECT_NEAR(strip_mass(v, true), initial, 1e-9 * initial);
        con_test::advance(v);
    }
    EXPECT_GT(q.OV_SED_OUT_MASS[1], 0.0);
    EXPECT_EQ(q.event_ov_sed_out_mass[1], q.OV_SED_OUT_MASS[1]);
    EXPECT_GT(q.OV_SED_SOURCE_MASS[1] * q.OV_SED_SOURCE_MASS[1], 0.0);
    EXPECT_EQ(q.ov_sed_outlet_vol[2], 0.0);
    EXPECT_EQ(q.ov_sed_vol_qsx[1][2], 0.0);
}

// An erosion asking for more than the layer holds moves equal amounts on both sides.
TEST(SedContam, ErosionCappedByTheLayer) {
    auto var = make_strip(2e4);
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    q.sed_bound_settled_mass[1][1] = -30.0; // already pending from the layer's 100 g
    const double T0 = q.sed_bound_suspended_mass[1][1];
    v.quality->ov_sed_vol_eroded[1][2] = 10.0; // far more than the mixing layer
    for (int j = 1; j <= 3; ++j)
        q.sct_mass[j][1] = q.soil_mass[1][j][1];
    ov_sediment_contam(&v, 1);
    EXPECT_NEAR(q.sed_bound_settled_mass[1][1], -100.0, 1e-9);
    EXPECT_NEAR(q.sed_bound_suspended_mass[1][1] - T0, 70.0, 1e-9);
}

// At an event start the attached mass of the suspended sediment goes to the soil with it.
TEST(SedContam, EventStartSettlesTheAttachedMass) {
    auto var = make_strip(2e4);
    main_var_struct& v = *var;
    quality_state& q = *v.quality;
    q.ov_sed_vol_susp[2][2] = 0.01;
    q.sed_bound_conc[1][2][2] = 300.0;
    q.sed_bound_conc[1][2][0] = 300.0;
    const double T0 = q.sed_bound_suspended_mass[1][2];
    sed_event_start(&v);
    EXPECT_NEAR(q.sed_bound_suspended_mass[1][2], T0 - 3.0, 1e-12);
    EXPECT_NEAR(q.sed_bound_settled_mass[1][2], 3.0, 1e-12);
    EXPECT_EQ(q.sed_bound_conc[1][2][2], 0.0);
    EXPECT_EQ(q.sed_bound_conc[1][2][0], 0.0);
    EXPECT_EQ(q.ov_sed_vol_susp[2][2], 0.0);
}

} // namespace
