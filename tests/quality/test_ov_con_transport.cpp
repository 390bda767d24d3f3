// Overland constituent sources and transport on small grids: the release of pending stores,
// the single sources with their caps, and the transport against conservation, advection at
// the water velocity, dispersion variance, first-order decay and the overland mass ledger.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>
#include <memory>
#include <vector>

#include "con_fixture.h"
#include "framework/errors.h"
#include "quality/ov_con_sources.h"
#include "quality/ov_con_transport.h"
#include "quality/quality_options.h"
#include "run/run_record.h"
#include "run/scheduler.h"

namespace {

using con_test::build;
using con_test::fill;
using con_test::total;

// One loop pass of the constituent steps at the current time, then the time moves on.
void pass(main_var_struct& v) {
    v.ov->clock.next = v.soil->inf_clock.next = v.now + v.ov->clock.dt_days;
    mainloop_ov_source_term(&v);
    mainloop_overland_transport(&v);
    v.now += v.ov->clock.dt_days;
}

TEST(OvConRelease, TimeCheckSpreadsAStoreOverItsInterval) {
    struct tc {
        double dt, T, P, share;
    };
    for (const tc& c : std::vector<tc>{{30, 300, 10, 1},
                                       {30, 30.4, 10, 10},
                                       {30, 29.0, 10, 10},
                                       {30, 31.0, 10, 30.0 / 31.0 * 10}}) {
        SCOPED_TRACE(c.T);
        EXPECT_DOUBLE_EQ(time_check(c.dt, c.T, c.P), c.share);
    }
    // With T = 300 s each 30 s step releases a tenth of what is left.
    double store = 100.0;
    for (int k = 0; k < 3; ++k)
        store -= time_check(30.0, 300.0, store);
    EXPECT_NEAR(store, 100.0 * 0.9 * 0.9 * 0.9, 1e-12);
}

struct OvCon : ::testing::Test {
    std::unique_ptr<run_record> var = std::make_unique<run_record>();
    void TearDown() override { errptr = err_struct(); }

    // A row of three cells of 0.1 m water with one contaminant and one channel lake of
    // concentration 8 g/m3; cell 1 holds 40 g and water flows towards cell 3.
    void lake_row() {
        build(*var, 1, 3, 1, 10.0, 10.0);
        var->quality->contam_table = 0;
        fill(*var, 1, 0.1, 0.0);
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        ch.lakes_present = 1;
        ch.lake_mask.alloc(3, "lake_mask");
        ch.new_flooded_grid.alloc(3, "new_flooded_grid");
        q.lake_conc.alloc(1, 1, "lake_conc");
        q.lake_ov_inflow_mass.alloc(1, 1, "lake_ov_inflow_mass");
        q.lake_conc[1][1] = 8.0;
        var->quality->ov_mass[1][1] = 40.0;
        var->quality->ov_conc[1][1] = 4.0;
        var->ov->qx[1] = var->ov->qx[2] = 0.01;
    }
};

TEST_F(OvCon, ACutReleaseLeavesExactlyNothingAndOnlyTheOutletExits) {
    build(*var, 1, 3, 1);
    quality_state& q = *var->quality;
    q.decay_dt = q.inf_src_dt = q.ov_exit_dt = 30.0;
    for (int j = 1; j <= 3; ++j)
        q.mass_ov_cell[j] = 5.0;
    q.ov_decay_src[1][1] = 3.0;
    q.ov_infil_src[1][1] = 4.0; // 3 + 4 > 5: the infiltration release is cut
    q.ov_exit_mass[1] = 2.0;
    const double rate1 = ov_source_dmdt(var.get(), 1, 1, 30.0);
    EXPECT_DOUBLE_EQ(rate1 * 30.0, -5.0);
    EXPECT_DOUBLE_EQ(q.ov_infil_src[1][1], 0.0);
    EXPECT_DOUBLE_EQ(q.ov_infil_dmt[1], 2.0);
    EXPECT_DOUBLE_EQ(q.ov_decay_dmt[1], 3.0);
    EXPECT_DOUBLE_EQ(ov_source_dmdt(var.get(), 1, 2, 30.0), 0.0); // no exit term here
    EXPECT_DOUBLE_EQ(ov_source_dmdt(var.get(), 1, 3, 30.0) * 30.0, -2.0);
    EXPECT_DOUBLE_EQ(q.ov_out_dmt[1], 2.0);
}

// An uptake towards the soil that the water cannot give in full: the soil, which took the
// whole store when it was gathered, gets back what the water did not hand over.
TEST_F(OvCon, ACutUptakeTowardsTheSoilGivesTheSoilItsRestBack) {
    build(*var, 1, 1, 1);
    quality_state& q = *var->quality;
    q.uptake_dt = 30.0;
    q.mass_ov_cell[1] = 1.0;
    q.ov_uptake_src[1][1] = -3.0;
    q.soil_column_mass[1][1] = 3.0;
    EXPECT_DOUBLE_EQ(ov_source_dmdt(var.get(), 1, 1, 30.0) * 30.0, -1.0);
    EXPECT_DOUBLE_EQ(q.ov_uptake_dmt[1], -1.0);
    EXPECT_DOUBLE_EQ(q.ov_uptake_src[1][1], 0.0);
    EXPECT_DOUBLE_EQ(q.soil_column_mass[1][1], 1.0);
}

TEST_F(OvCon, SourcesActWithinTheirCaps) {
    build(*var, 1, 4, 1);
    quality_state& q = *var->quality;
    const double A = 100.0;
    fill(*var, 1, 0.1, 4.0);
    // cell 1: its water all infiltrated; cell 2: ordinary infiltration
    var->ov->h[1] = 0.0;
    var->soil->ov_infil_vol[1] = 0.5;
    var->soil->ov_infil_vol[2] = 0.5;
    inf_source(var.get(), 1);
    EXPECT_DOUBLE_EQ(q.ov_mass[1][1], 0.0);
    EXPECT_DOUBLE_EQ(q.soil_infil_dmt[1][1], 4.0 * 0.1 * A);
    EXPECT_DOUBLE_EQ(q.ov_infil_src[1][1], 0.0);
    EXPECT_DOUBLE_EQ(q.ov_infil_src[1][2], 0.5 * 4.0);

    // decay over a step in which the depth halves: at most the mass at the smaller depth
    var->ov->h[3] = 0.05;
    q.ov_decay_coef_grid[1][3] = 1.0; // per second, far too fast
    ov_first_order_decay_source(var.get(), 1, 30.0);
    EXPECT_DOUBLE_EQ(q.ov_decay_src[1][3], 0.05 * A * 4.0);

    // uptake that would pass the soil's concentration stops at it
    q.soil_surface_conc[1][4] = 6.0;
    q.soil_column_mass[1][4] = 1e6;
    q.ov_uptake_coef_grid[1][4] = 1.0;
    ov_first_order_uptake_source(var.get(), 1, 30.0);
    EXPECT_NEAR(q.ov_uptake_src[1][4], (6.0 - 4.0) * 0.1 * A, 1e-9);
    EXPECT_NEAR(q.soil_column_mass[1][4], 1e6 - 20.0, 1e-6);
}

// With attached constituents a cell's sediment-partitioned total holds the dissolved mass too,
// except between the sediment step and the transport step of a constituent step (the clock
// due), when it holds the attached part only and the transport adds the dissolved mass back:
// rain and whole-cell infiltration change it at once only outside that window.
TEST_F(OvCon, RainAndWholeCellInfiltrationReachTheSedimentTotalOutsideAConstituentStep) {
    build(*var, 1, 2, 1);
    quality_state& q = *var->quality;
    var->quality_opts->sediment_contam = 1;
    q.sed_bound_suspended_mass.add_arrays(1, 0.0, 2);
    double* total = q.sed_bound_suspended_mass[1];
    total[1] = total[2] = 1.0;
    q.precip_conc[1] = 3.0;
    var->forcing->ri[1] = var->forcing->ri[2] = 36.0; // mm/h: 3 g/m3 x 1e-5 m/s x 100 m2 x 100 s
    q.ov_con_clock.next = var->now + q.ov_con_clock.dt_days; // between constituent steps
    precip_source(var.get(), 1, 100.0);
    EXPECT_NEAR(total[1], 1.3, 1e-12);
    EXPECT_NEAR(q.OV_PRECIP_MASS[1], 2 * 0.3 / 1000.0, 1e-15); // booked as it falls
    q.ov_con_clock.next = var->now; // the sediment step has just left the attached part
    precip_source(var.get(), 1, 100.0);
    EXPECT_NEAR(total[1], 1.3, 1e-12);
    // the cells' water all infiltrates between constituent steps: their 0.6 g leave the total
    for (int j = 1; j <= 2; ++j) {
        var->ov->h[j] = 0.0;
        var->soil->ov_infil_vol[j] = 1e-3;
    }
    q.ov_con_clock.next = var->now + q.ov_con_clock.dt_days;
    inf_source(var.get(), 1);
    EXPECT_NEAR(total[1], 1.3 - 0.6, 1e-12);
    EXPECT_NEAR(total[2], 1.3 - 0.6, 1e-12);
    // inside a constituent step the attached part keeps what it has
    q.ov_mass[1][1] = 0.5;
    total[1] = 2.0;
    q.ov_con_clock.next = var->now;
    inf_source(var.get(), 1);
    EXPECT_EQ(q.ov_mass[1][1], 0.0);
    EXPECT_EQ(total[1], 2.0);
}

TEST_F(OvCon, LakeCellsGainAndReleaseNothing) {
    build(*var, 1, 2, 1);
    quality_state& q = *var->quality;
    var->chan->lakes_present = 1;
    var->chan->lake_mask.alloc(2, "lake_mask");
    var->chan->lake_mask[1] = 1;
    q.precip_conc[1] = 3.0;
    var->forcing->ri[1] = var->forcing->ri[2] = 36.0; // mm/h
    precip_source(var.get(), 1, 100.0);
    EXPECT_DOUBLE_EQ(q.ov_mass[1][1], 0.0);
    EXPECT_NEAR(q.ov_mass[1][2], 3.0 * 1e-5 * 100.0 * 100.0, 1e-12);
    q.ov_infil_src[1][1] = 1.0;
    q.inf_src_dt = 30.0;
    q.mass_ov_cell[1] = 5.0;
    EXPECT_DOUBLE_EQ(ov_source_dmdt(var.get(), 1, 1, 30.0), 0.0);
    EXPECT_DOUBLE_EQ(q.ov_infil_src[1][1], 1.0);
}

// With point sources the constituent step pulls the overland and infiltration clocks back to
// the base step and re-arms a resting redistribution profile; off its clock it does nothing.
TEST_F(OvCon, PointSourcesKeepTheOverlandAndInfiltrationStepsAtTheBaseStep) {
    build(*var, 1, 2, 1);
    var->quality_opts->ov_point_source = 1;
    var->input->inf_redist = 1;
    soil_state& s = *var->soil;
    for (fixed_array_1d<double>* a : {&s.thi, &s.surf, &s.infdep, &s.infdep2, &s.teta_n, &s.vinf_n})
        a->alloc(2, "soil");
    for (fixed_array_1d<int>* a : {&s.iter_pond_1, &s.iter_n, &s.no_wat_prof, &s.iter_i_less_k})
        a->alloc(2, "soil");
    s.infdep[1] = 0.3;
    s.thi[1] = 0.2;
    const double now = var->now, step = var->ov->clock.dt_days;
    for (bool due : {false, true}) {
        SCOPED_TRACE(due);
        var->quality->ov_con_clock.next = due ? now : now + step;
        var->ov->clock.next = s.inf_clock.next = now + 1.0;
        var->ov->clock.last = s.inf_clock.last = now + 0.5;
        sched_after_step(var.get(), mainloop_ov_contam_pointsource(var.get()));
        EXPECT_DOUBLE_EQ(var->ov->clock.next, due ? now + step : now + 1.0);
        EXPECT_DOUBLE_EQ(s.inf_clock.last, due ? now : now + 0.5);
        EXPECT_EQ(s.redist_active, due ? 1 : 0);
        EXPECT_DOUBLE_EQ(s.infdep[1], due ? 0.0 : 0.3);
        EXPECT_DOUBLE_EQ(s.teta_n[1], due ? 0.2 : 0.0);
    }
}

// Faces with a lake: inflow carries the cell's concentration into the lake's overland
// inflow, outflow the lake's concentration out of it; the lake cell itself is not updated.
TEST_F(OvCon, LakeFacesExchangeWithTheLakeInflow) {
    lake_row();
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    ch.lake_mask[2] = 1;
    pass(*var);
    const double* m = var->quality->ov_mass[1];
    EXPECT_DOUBLE_EQ(m[2], 0.0);
    EXPECT_NEAR(m[3], 0.01 * 8.0 * 10.0, 1e-5); // the step comes from Julian times
    EXPECT_LT(m[1], 40.0);
    EXPECT_NEAR(m[1] + m[2] + m[3] + q.lake_ov_inflow_mass[1][1], 40.0, 1e-12);
}

// A cell that has just left its lake belongs to no lake: water crossing its faces carries no
// mass either way, so none is created or lost.
TEST_F(OvCon, ACellJustLeftByItsLakeCarriesNoMass) {
    lake_row();
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    ch.new_flooded_grid[2] = -1;
    var->quality->ov_mass[1][3] = 30.0;
    var->quality->ov_conc[1][3] = 3.0;
    pass(*var);
    const double* m = var->quality->ov_mass[1];
    EXPECT_DOUBLE_EQ(m[1], 40.0);
    EXPECT_DOUBLE_EQ(m[3], 30.0);
    EXPECT_EQ(q.lake_ov_inflow_mass[1][1], 0.0);
}

// The channel exchange: water into the channel carries the cell's concentration, water out of
// it the node's; a cut release keeps its rest pending, the channel holding that mass already.
TEST_F(OvCon, ChannelExchangeBooksBothSidesAndKeepsACutRest) {
    build(*var, 1, 2, 1);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    ch.streamcells = 1;
    ch.node_dim = 3;
    ch.gst_ncellsingrid.alloc(1, "n");
    ch.gst_link.alloc(1, 2, "l");
    ch.gst_node.alloc(1, 2, "n");
    ch.gst_gnum.alloc(1, 2, "g");
    ch.gst_Vlat.alloc(1, 2, "v");
    ch.ltype.alloc(2, "ltype");
    ch.chan_conc.add_arrays(1, 0.0, 9);
    q.chan_qlat_mass.alloc(1, 9, "chan_qlat_mass");
    ch.gst_ncellsingrid[1] = 2;
    for (int k = 1; k <= 2; ++k) {
        ch.gst_link[1][k] = 1;
        ch.gst_node[1][k] = k;
        ch.gst_gnum[1][k] = 1;
    }
    ch.gst_Vlat[1][1] = 0.5;
    ch.gst_Vlat[1][2] = -0.1;
    ch.chan_conc[1][2 + 3] = 10.0;
    q.ov_conc[1][1] = 4.0;
    ov_chan_lat_source(var.get(), 1);
    EXPECT_DOUBLE_EQ(q.chan_qlat_mass[1][1 + 3], 2.0);
    EXPECT_DOUBLE_EQ(q.chan_qlat_mass[1][2 + 3], -1.0);
    EXPECT_DOUBLE_EQ(q.ov_qlat_src[1][1], 1.0);

    var->input->chan_explic = 1;
    q.ov_chan_src_dt = 30.0;
    q.ov_qlat_src[1][1] = 5.0;
    q.mass_ov_cell[1] = 2.0;
    EXPECT_DOUBLE_EQ(ov_source_dmdt(var.get(), 1, 1, 30.0) * 30.0, -2.0);
    EXPECT_DOUBLE_EQ(q.ov_qlat_dmt[1], 2.0);
    EXPECT_DOUBLE_EQ(q.ov_qlat_src[1][1], 3.0);
}

// Contaminants first, then the nine nutrient species and, with soil transport, four
// soil-only slots that the transport never moves.
TEST_F(OvCon, SoilOnlySlotsAreNeverTransported) {
    var->quality_opts->soil_con_trans = 1;
    var->quality_opts->nutrients = 1;
    build(*var, 1, 3, 1, 10.0, 10.0);
    malloc_basic_constituents(var.get(), 0, CON_NUTRIENT);
    quality_state& q = *var->quality;
    ASSERT_EQ(q.num_constituents, 14);
    EXPECT_EQ(q.first_nutrient_index, 2);
    EXPECT_EQ(q.constituent_type[10], CON_NUTRIENT);
    EXPECT_EQ(q.constituent_type[11], CON_SOIL_NUTRIENT);
    EXPECT_EQ(q.ov_decay_coef_grid[2], nullptr); // decay and uptake are the contaminants' own
    EXPECT_NE(q.ov_disp_coef_grid[14], nullptr);
    q.contam_table = 0;
    for (int i : {10, 14})
        fill(*var, i, 0.1, 3.0);
    var->ov->qx[1] = var->ov->qx[2] = 0.05;
    pass(*var);
    EXPECT_DOUBLE_EQ(q.ov_mass[14][1], 3.0 * 0.1 * 100.0);
    EXPECT_LT(q.ov_mass[10][1], 3.0 * 0.1 * 100.0);
}

// A closed basin with flows in both directions and dispersion keeps its mass as the sweep
// order alternates.
TEST_F(OvCon, AClosedBasinKeepsItsMass) {
    build(*var, 6, 6, 1, 10.0, 10.0);
    var->quality->contam_table = 0;
    fill(*var, 1, 0.1, 0.0);
    for (int j = 1; j <= 36; ++j) {
        var->quality->ov_mass[1][j] = 1.0 + j % 7;
        var->quality->ov_conc[1][j] = var->quality->ov_mass[1][j] / 10.0;
        var->ov->qx[j] = 0.005 * std::sin(j);
        var->ov->qy[j] = 0.005 * std::cos(3.0 * j);
        var->quality->ov_disp_coef_grid[1][j] = 0.2;
    }
    const double before = total(*var, 1);
    for (int s = 0; s < 1000; ++s)
        pass(*var);
    const double neg = var->quality->event_ov_neg_mass[1] * 1000.0;
    EXPECT_NEAR((total(*var, 1) - neg - before) / before, 0.0, 1e-12);
    EXPECT_EQ(var->quality->ov_con_sweep_order, 1); // 1000 toggles
}

// A grid large enough for the thread team gives the same masses, to the bit, with one thread
// and with three.
TEST_F(OvCon, TheSameMassesWithAnyThreadCount) {
    std::vector<double> masses[2];
    const int saved = omp_get_max_threads();
    for (int t = 0; t < 2; ++t) {
        omp_set_num_threads(t == 0 ? 1 : 3);
        var = std::make_unique<run_record>();
        build(*var, 46, 46, 1, 10.0, 10.0);
        fill(*var, 1, 0.05, 0.0);
        for (int j = 1; j <= 46 * 46; ++j) {
            var->quality->ov_mass[1][j] = 1.0 + j % 11;
            var->quality->ov_conc[1][j] = var->quality->ov_mass[1][j] / 5.0;
            var->ov->qx[j] = 0.4 * std::sin(0.7 * j);
            var->ov->qy[j] = 0.4 * std::cos(1.3 * j);
            var->quality->ov_disp_coef_grid[1][j] = 0.5;
            // most of the mass infiltrating within the step: the outflow then overdraws cells
            var->quality->ov_infil_src[1][j] = 0.9 * var->quality->ov_mass[1][j];
        }
        for (int s = 0; s < 2; ++s)
            pass(*var);
        masses[t].assign(var->quality->ov_mass[1] + 1, var->quality->ov_mass[1] + 46 * 46 + 1);
        masses[t].push_back(var->quality->event_ov_neg_mass[1]);
    }
    omp_set_num_threads(saved);
    EXPECT_GT(masses[0].back(), 0.0); // some cells were overdrawn and cut
    EXPECT_EQ(masses[0], masses[1]);
}

// A pulse on a uniform strip moves at the water velocity.
TEST_F(OvCon, APulseMovesAtTheWaterVelocity) {
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows);
        var = std::make_unique<run_record>();
        build(*var, rows ? 1 : 40, rows ? 40 : 1, 1, 10.0, 10.0);
        var->quality->contam_table = 0;
        fill(*var, 1, 0.1, 0.0);
        for (int j = 1; j <= 40; ++j)
            (rows ? var->ov->qx : var->ov->qy)[j] = 0.1 * 0.1 * 10.0; // 0.1 m/s
        var->quality->ov_mass[1][5] = 100.0;
        var->quality->ov_conc[1][5] = 100.0 / 10.0;
        for (int s = 0; s < 100; ++s) // 1000 s: 100 m, ten cells
            pass(*var);
        double m = 0.0, mx = 0.0;
        for (int j = 1; j <= 40; ++j) {
            m += var->quality->ov_mass[1][j];
            mx += j * var->quality->ov_mass[1][j];
        }
        EXPECT_NEAR(mx / m, 15.0, 1.0);
    }
}

// With no flow the variance of a spike grows by 2 E t along the strip; a dry cell stops it.
TEST_F(OvCon, DispersionSpreadsAsTheDiffusionEquationSays) {
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows);
        var = std::make_unique<run_record>();
        const int n = 61;
        build(*var, rows ? 1 : n, rows ? n : 1, 1, 10.0, 10.0);
        var->quality->contam_table = 0;
        fill(*var, 1, 0.1, 0.0);
        for (int j = 1; j <= n; ++j)
            var->quality->ov_disp_coef_grid[1][j] = 1.0; // E dt / W^2 = 0.1
        var->quality->ov_mass[1][31] = 100.0;
        var->quality->ov_conc[1][31] = 100.0 / 10.0;
        for (int s = 0; s < 100; ++s)
            pass(*var);
        double m = 0.0, var_x = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double x = (j - 31) * 10.0;
            m += var->quality->ov_mass[1][j];
            var_x += x * x * var->quality->ov_mass[1][j];
        }
        EXPECT_NEAR(var_x / m, 2.0 * 1.0 * 1000.0, 0.05 * 2000.0);
    }
    var = std::make_unique<run_record>();
    build(*var, 1, 3, 1, 10.0, 10.0);
    var->quality->contam_table = 0;
    fill(*var, 1, 0.1, 5.0);
    var->ov->h[3] = var->ov->h_old[3] = 0.0;
    var->quality->ov_mass[1][3] = var->quality->ov_conc[1][3] = 0.0;
    var->quality->ov_conc[1][1] = 50.0;
    var->quality->ov_mass[1][1] = 50.0 * 10.0;
    for (int j = 1; j <= 3; ++j)
        var->quality->ov_disp_coef_grid[1][j] = 1.0;
    pass(*var);
    EXPECT_DOUBLE_EQ(var->quality->ov_mass[1][3], 0.0);
    EXPECT_GT(var->quality->ov_mass[1][2], 50.0);
}

// First-order decay in a still closed cell follows exp(-k t).
TEST_F(OvCon, DecayFollowsTheExponential) {
    build(*var, 1, 1, 1, 10.0, 10.0);
    fill(*var, 1, 0.1, 10.0);
    const double k = 1e-3 / 10.0;
    var->quality->ov_decay_coef_grid[1][1] = k;
    const double m0 = total(*var, 1);
    for (int s = 0; s < 1000; ++s)
        pass(*var);
    EXPECT_NEAR(total(*var, 1) / m0, std::exp(-1.0), 1e-3 * std::exp(-1.0));
    EXPECT_NEAR(var->quality->OV_MASS_DECAY[1] * 1000.0 + total(*var, 1), m0, 1e-9 * m0);
}

// Rain of concentration c, infiltration, decay, uptake and a cell that dries: the overland
// ledger closes at every step (the pending precipitation store counts as entered).
TEST_F(OvCon, TheOverlandLedgerClosesAtEveryStep) {
    build(*var, 3, 3, 1, 10.0, 10.0);
    quality_state& q = *var->quality;
    fill(*var, 1, 0.05, 2.0);
    var->raining = 1;
    q.precip_conc[1] = 7.0;
    for (int j = 1; j <= 9; ++j) {
        var->forcing->ri[j] = 20.0;
        var->ov->qx[j] = 1e-3;
        var->ov->qy[j] = 2e-3;
        q.ov_disp_coef_grid[1][j] = 0.1;
        q.ov_decay_coef_grid[1][j] = 1e-4;
        q.ov_uptake_coef_grid[1][j] = 1e-4;
        q.soil_surface_conc[1][j] = 5.0;
        q.soil_column_mass[1][j] = 1000.0;
    }
    const double init = total(*var, 1);
    for (int s = 0; s < 200; ++s) {
        for (int j = 1; j <= 9; ++j)
            var->soil->ov_infil_vol[j] = 1e-3;
        var->ov->ov_exit_vol = 0.01;
        if (s == 100) { // the middle cell dries with mass on it, nothing infiltrating
            var->ov->h[5] = 0.0;
            var->soil->ov_infil_vol[5] = 0.0;
        }
        if (s == 101) var->ov->h[5] = 0.05;
        pass(*var);
        double pending = 0.0;
        for (int j = 1; j <= 9; ++j)
            pending += q.precip_mass[1][j];
        const double in = init + (q.OV_PRECIP_MASS[1] * 1000.0 + pending) +
                          q.OV_EXFIL_MASS[1] * 1000.0 + q.OV_UPTAKE_MASS[1] * 1000.0;
        const double out =
            q.OV_MASS_OUT[1] * 1000.0 + q.OV_MASS_DECAY[1] * 1000.0 + q.OV_INFIL_MASS[1] * 1000.0;
        const double fin = total(*var, 1);
        ASSERT_NEAR(in - out + q.event_ov_neg_mass[1] * 1000.0, fin, 1e-9 * fin) << s;
    }
    EXPECT_GT(q.OV_MASS_OUT[1], 0.0);
    EXPECT_GT(q.OV_MASS_DECAY[1], 0.0);
    EXPECT_GT(q.OV_INFIL_MASS[1], 0.0);
}

} // namespace
