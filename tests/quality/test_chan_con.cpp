// Channel and lake constituents on small networks: the set-up, the sources and their release,
// the Courant-limited sub-steps of the transport with the rejection of a sub-step that leaves
// a node negative, decay and advection-dispersion against their analytic solutions, and the
// channel and lake ledgers through lakes and structures in both flow directions with a node
// taken over by a lake and given back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "chan_con_fixture.h"
#include "channel/chan_event.h"
#include "channel/lake_takeover.h"
#include "framework/errors.h"
#include "quality/chan_con_sources.h"
#include "quality/chan_con_transport.h"
#include "quality/nutrient_startup.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "test_util.h"
#include "run/run_record.h"

namespace {

class ChanCon : public ChanConTest {
  protected:
    // Loads the work vectors of constituent 1 from the node and lake arrays (no sources),
    // runs the transporter over dt and copies the result back; the transporter's counts.
    chan_transport_stats transport(double dt) {
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n) {
                const int k = x(n, l);
                q.conc_chan_node[k] = conc(n, l);
                q.mass_chan_node[k] = mass(n, l);
                q.disp_coef_chan_node[k] = q.chan_node_disp.data()[1][k];
                q.source_chan_node[k] = 0.0;
            }
        for (int L = 1; L <= ch.num_lakes; ++L) {
            q.conc_lake[L] = q.lake_conc[1][L];
            q.mass_lake[L] = q.lake_mass[1][L];
            q.source_lake[L] = 0.0;
        }
        chan_transport_stats stats;
        ok = generic_chan_transporter(var.get(), 1, dt, &stats);
        for (int l = 1; l <= ch.links; ++l) {
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int n = 1; n <= ch.nx[l]; ++n) {
                conc(n, l) = q.conc_chan_node[x(n, l)];
                mass(n, l) = q.mass_chan_node[x(n, l)];
            }
        }
        for (int L = 1; L <= ch.num_lakes; ++L)
            q.lake_mass[1][L] = q.mass_lake[L];
        return stats;
    }
    double stream_mass() {
        double s = 0.0;
        for (int l = 1; l <= var->chan->links; ++l)
            if (is_not_structure_lake_or_flooded(var->chan->ltype[l]))
                for (int n = 1; n <= var->chan->nx[l]; ++n)
                    s += mass(n, l);
        return s;
    }
    bool ok = true;
};

const std::vector<net_link> kOneLink = {{5, LTYPE_TRAPEZOID, 0, {}, 100.0}};

} // namespace

TEST_F(ChanCon, SetUpGivesTheStartingState) {
    // stream 1 -> structure 2 -> lake 3 -> stream 4 (outlet)
    build({{3, LTYPE_TRAPEZOID, 2, {}},
           {2, LTYPE_STRUCTURE, 3, {1}},
           {1, LTYPE_LAKE, 4, {2}},
           {3, LTYPE_TRAPEZOID, 0, {3}}},
          1, 1, 0, 4, false);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    var->quality->init_chan_conc = 2.5;
    var->quality->chan_decay_coef_per_day = 8.64;
    var->quality->chan_disp_coef = 0.3;
    ch.lake_volume[1] = 400.0;
    for (int l : {1, 2, 4})
        for (int n = 1; n <= ch.nx[l]; ++n)
            depth(n, l, 0.5);
    ch.area[2][1] = 1e-16; // no water: no concentration
    Setup_Channel_Contaminants(var.get());
    ASSERT_EQ(errptr.stop, 0);
    ASSERT_TRUE(std::filesystem::exists(path("con_output")));
    var->quality->con_output_fp.close();
    EXPECT_EQ(korve_test::read_file(path("con_output")), "");
    EXPECT_EQ(conc(1, 1), 2.5);
    EXPECT_EQ(conc(2, 1), 0.0);
    EXPECT_EQ(conc(3, 4), 2.5);
    EXPECT_DOUBLE_EQ(q.chan_decay_coef[1][x(1, 1)], 1e-4);
    EXPECT_EQ(q.chan_node_disp.data()[1][x(3, 4)], 0.3);
    for (int n = 1; n <= 2; ++n) { // no coefficients and no concentration on a structure
        EXPECT_EQ(conc(n, 2), 0.0);
        EXPECT_EQ(q.chan_decay_coef[1][x(n, 2)], 0.0);
        EXPECT_EQ(q.chan_node_disp.data()[1][x(n, 2)], 0.0);
    }
    EXPECT_DOUBLE_EQ(q.lake_mass[1][1], 1000.0);
    EXPECT_DOUBLE_EQ(q.LAKE_MASS_INIT[1], 1.0);
    EXPECT_DOUBLE_EQ(q.lake_decay_coef[1][1], 1e-4);

    chan_con_init_masses(var.get());
    const double A = ch.area[1][1];
    EXPECT_DOUBLE_EQ(mass(1, 1), 2.5 * A * 100.0);
    EXPECT_EQ(mass(2, 1), 0.0);
    EXPECT_NEAR(q.CHAN_MASS_INIT[1], stream_mass() / 1000.0, 1e-12);
    EXPECT_NEAR(q.GLOBAL_MASS_INIT[1], q.CHAN_MASS_INIT[1] + 1.0, 1e-12);

    // The event start takes the stores as they are.
    chan_event_start(var.get(), 0);
    EXPECT_NEAR(ch.event_chan_mass_init[1], stream_mass() / 1000.0, 1e-12);
    EXPECT_NEAR(ch.event_lake_mass_init[1], 1.0, 1e-12);
}

TEST_F(ChanCon, SetUpWithoutLakesAndWithoutItsOutputFile) {
    build(kOneLink);
    EXPECT_EQ(var->quality->lake_conc, nullptr);
    EXPECT_EQ(var->quality->LAKE_MASS_INIT, nullptr);
    EXPECT_NE(var->chan->chan_node_mass.data(), nullptr);

    var = std::make_unique<run_record>();
    const std::string name = path("missing/con_output");
    std::snprintf(var->quality->chan_con_output_file, sizeof var->quality->chan_con_output_file,
                  "%s", name.c_str());
    capture();
    build(kOneLink);
    const std::string out = captured();
    EXPECT_NE(out.find("Can't open " + name + " to write channel contam data \n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);
    errptr = err_struct();
}

TEST_F(ChanCon, TimeCheckReleasesAShareOrAll) {
    const double tol = 0.01 / 86400.0;
    struct row {
        double dt, T, pending, released;
    };
    for (const row& r :
         {row{10.0, 10.0, 60.0, 60.0}, row{20.0, 10.0, 60.0, 60.0}, row{10.0, 30.0, 60.0, 20.0},
          row{10.0, 10.0 + 1e-9, 60.0, 60.0}, row{5.0, 10.0, -8.0, -4.0}}) {
        EXPECT_DOUBLE_EQ(chan_time_check(r.dt, 0.0, tol, r.T, r.pending), r.released)
            << r.dt << " " << r.T;
    }
    // A lake source last updated 30 s ago gives a third to a 10 s step.
    EXPECT_NEAR(lake_time_check(10.0, 1.0, tol, 1.0 - 30.0 / 86400.0, 60.0), 20.0, 1e-6);
}

TEST_F(ChanCon, SourcesAreReleasedIntoTheNodes) {
    build(kOneLink);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    fill(0.5, 4.0);
    for (int n = 1; n <= 5; ++n)
        q.chan_decay_coef[1][x(n, 1)] = 1e-4;
    chan_con_init_masses(var.get());
    const double m0 = stream_mass();

    // Without the contaminant table there is no decay; point inputs come in whole.
    ch.chan_point_inputs = 1;
    ch.chan_point_mass_flux[1][x(2, 1)] = 50.0;
    step();
    EXPECT_EQ(q.CHAN_MASS_DECAY[1], 0.0);
    EXPECT_DOUBLE_EQ(q.CHAN_POINT_MASS[1], 0.05);
    EXPECT_EQ(ch.chan_point_mass_flux[1][x(2, 1)], 0.0);
    EXPECT_NEAR(stream_mass(), m0 + 50.0, 1e-9);

    // With it, each still node loses C V k dt.
    q.contam_table = 1;
    q.chan_decay_clock.next = var->now;
    q.chan_decay_clock.last = var->now - q.chan_decay_clock.dt_days;
    const double before = mass(3, 1);
    step();
    EXPECT_NEAR(before - mass(3, 1), before * 1e-4 * kDt, 1e-9 * before);

    // A lateral loss larger than the node gives the node's mass and keeps the rest pending;
    // a gathered store is released over the interval it was gathered in.
    q.contam_table = 0;
    const double held = mass(4, 1);
    q.chan_qlat_mass[1][x(4, 1)] = -(held + 20.0);
    q.ov_chan_src_dt = kDt;
    const double lat0 = q.CHAN_LAT_MASS[1];
    step();
    EXPECT_NEAR(mass(4, 1), 0.0, 1e-9);
    EXPECT_NEAR(q.chan_qlat_mass[1][x(4, 1)], -20.0, 1e-9);
    EXPECT_NEAR((q.CHAN_LAT_MASS[1] - lat0) * 1000.0, -held, 1e-9);
    q.chan_qlat_mass[1][x(4, 1)] = 60.0;
    q.ov_chan_src_dt = 3.0 * kDt;
    step();
    EXPECT_NEAR(q.chan_qlat_mass[1][x(4, 1)], 40.0, 1e-9);
    step();
    EXPECT_NEAR(q.chan_qlat_mass[1][x(4, 1)], 40.0 * 2.0 / 3.0, 1e-9);

    // The outlet volume leaves through the outlet node only, with the node's mass at the
    // concentration the node ends the step with, that water still counted in (the fixture's
    // areas stand still: the node holds V5 at the end).
    ch.qp_vol[5][1] = 2.0;
    const double m5 = mass(5, 1), m1 = mass(1, 1), V5 = 100.0 * ch.area[5][1];
    step();
    EXPECT_NEAR(q.CHAN_MASS_OUT[1] * 1000.0, m5 * 2.0 / (V5 + 2.0), 1e-9);
    EXPECT_NEAR(mass(5, 1), m5 * V5 / (V5 + 2.0), 1e-9);
    EXPECT_NEAR(conc(5, 1), m5 / (V5 + 2.0), 1e-12);
    EXPECT_EQ(mass(1, 1), m1);
    EXPECT_EQ(ch.chan_out_vol, 0.0);
}

TEST_F(ChanCon, LakeRainAndExchangeAreReleasedIntoTheLake) {
    build({{3, LTYPE_TRAPEZOID, 2, {}}, {1, LTYPE_LAKE, 3, {1}}, {3, LTYPE_TRAPEZOID, 0, {2}}}, 1);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    ch.lake_volume[1] = 500.0;
    q.precip_conc[1] = 4.0;
    var->forcing->lake_precip_vol[1] = 100.0;
    ch.lake_chan_exchange_mass[1][1] = 30.0;
    q.lake_ov_inflow_mass[1][1] = 7.0;
    step();
    EXPECT_DOUBLE_EQ(q.LAKE_PRECIP_MASS[1], 0.4);
    EXPECT_DOUBLE_EQ(q.GLOBAL_PRECIP_MASS[1], 0.4);
    EXPECT_EQ(var->forcing->lake_precip_vol[1], 0.0);
    EXPECT_DOUBLE_EQ(q.LAKE_CHAN_EXCHANGE_MASS[1], 0.03);
    EXPECT_DOUBLE_EQ(q.LAKE_OV_INFLOW_MASS[1], 0.007);
    EXPECT_NEAR(q.lake_mass[1][1], 437.0, 1e-9);
    EXPECT_NEAR(q.lake_conc[1][1], 437.0 / 500.0, 1e-12);
    // Point inputs never reach a lake's constituents.
    EXPECT_EQ(q.LAKE_POINT_MASS[1], 0.0);
}

TEST_F(ChanCon, SubStepsFollowTheCourantNumber) {
    struct row {
        const char* name;
        double q, dt; // m3/s over the step, s
        int substeps;
    };
    // area 1.25 m2 x 100 m: a Courant number of 0.5 needs q dt = 62.5 m3
    for (const row& r : {row{"0.4", 5.0, 10.0, 1}, row{"2", 25.0, 10.0, 4},
                         row{"reverse 2", -25.0, 10.0, 4}, row{"0.8 in 0.05 s", 2000.0, 0.05, 1}}) {
        SCOPED_TRACE(r.name);
        var = std::make_unique<run_record>();
        build(kOneLink);
        fill(0.5, 3.0);
        for (int n = 1; n <= 5; ++n)
            var->chan->qp_vol[n][1] = r.q * r.dt;
        const chan_transport_stats s = transport(r.dt);
        ASSERT_TRUE(ok);
        EXPECT_EQ(s.substeps, r.substeps);
        EXPECT_EQ(s.rejected, 0);
        EXPECT_GE(s.passes, s.substeps);
    }
}

TEST_F(ChanCon, ARejectedSubStepIsTakenAgainAndKeepsTheMass) {
    // Node 2 holds little water and pours it upstream faster than it holds it: the first
    // sub-steps leave it negative and are taken again shorter.
    build(kOneLink);
    fill(0.5, 3.0);
    channel_state& ch = *var->chan;
    ch.area[2][1] = ch.area_old[2][1] = 0.01;
    mass(2, 1) = 3.0 * 0.01 * 100.0;
    ch.qp_vol[1][1] = -8.0 * kDt;
    const double before = stream_mass();
    const chan_transport_stats s = transport(kDt);
    ASSERT_TRUE(ok);
    EXPECT_GE(s.rejected, 1);
    EXPECT_NEAR(stream_mass(), before, 1e-9 * before);
    for (int n = 1; n <= 5; ++n)
        EXPECT_GE(mass(n, 1), -1e-6) << n;

    // So much that even 1/1000 s leaves it negative: the run stops.
    ch.qp_vol[1][1] = -1e6 * kDt;
    ch.area[1][1] = ch.area_old[1][1] = 1e6;
    conc(2, 1) = 3.0;
    mass(2, 1) = 3.0;
    capture();
    transport(kDt);
    const std::string out = captured();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "The channel water quality routing time step is getting really small\n"
                   "less than 1/1000 of a second\nProgram stopped.\n");
    EXPECT_EQ(errptr.code, ERR_STOP);
    errptr = err_struct();
}

TEST_F(ChanCon, SoilSlotsStayAndDispersionNeedsWaterAtTheStart) {
    build(kOneLink, 0, 1, 1);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    fill(0.5, 0.0);
    conc(1, 1) = 10.0;
    mass(1, 1) = 10.0 * ch.area[1][1] * 100.0;
    // node 2 was dry at the start of the step and holds water at its end
    ch.area_old[2][1] = 0.0;
    for (int n = 1; n <= 5; ++n) {
        q.chan_node_disp.data()[1][x(n, 1)] = 5.0;
        ch.chan_conc.data()[2][x(n, 1)] = 7.0;
        ch.chan_node_mass[2][x(n, 1)] = 70.0;
    }
    const double m1 = mass(1, 1);
    step();
    EXPECT_EQ(mass(1, 1), m1);
    EXPECT_EQ(mass(2, 1), 0.0);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ch.chan_conc.data()[2][x(n, 1)], 7.0);
        EXPECT_EQ(ch.chan_node_mass[2][x(n, 1)], 70.0);
    }
    // With water at the start, the same gradient disperses.
    ch.area_old[2][1] = ch.area[2][1];
    step();
    EXPECT_LT(mass(1, 1), m1);
    EXPECT_GT(mass(2, 1), 0.0);
    EXPECT_NEAR(stream_mass(), m1, 1e-9 * m1);
}

TEST_F(ChanCon, DecayOfAStillNodeFollowsTheExponential) {
    build(kOneLink);
    quality_state& q = *var->quality;
    q.contam_table = 1;
    fill(0.5, 8.0);
    const double k = 1e-3 / kDt;
    for (int n = 1; n <= 5; ++n)
        q.chan_decay_coef[1][x(n, 1)] = k;
    const double m0 = mass(3, 1);
    for (int s = 0; s < 1000; ++s)
        step();
    EXPECT_NEAR(mass(3, 1) / m0, std::exp(-1.0), 1e-3 * std::exp(-1.0));
    EXPECT_NEAR(q.CHAN_MASS_DECAY[1] * 1000.0 + stream_mass(), 5.0 * m0, 1e-9 * m0);
}

TEST_F(ChanCon, LedgersCloseThroughALakeInBothFlowDirections) {
    struct row {
        const char* name;
        const std::vector<net_link>* net;
        double q; // m3/s through every non-lake node
    };
    for (const row& r : {row{"structure, downstream", &kThroughStructure, 0.3},
                         row{"structure, upstream", &kThroughStructure, -0.3},
                         row{"stream, downstream", &kDrainedByAStream, 0.3},
                         row{"stream, upstream", &kDrainedByAStream, -0.3}}) {
        SCOPED_TRACE(r.name);
        var = std::make_unique<run_record>();
        build(*r.net, 1, 1, 0, 4, false);
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        var->quality->init_chan_conc = 2.0;
        var->quality->chan_decay_coef_per_day = 0.864;
        var->quality->chan_disp_coef = 0.5;
        ch.lake_volume[1] = 800.0;
        ch.lake_elev[1] = 100.6;
        Setup_Channel_Contaminants(var.get());
        // stream 1's nodes lie in cells 1..3; the lake takes cell 3 for a while
        stream_cells(3, 101.0, {{{1, 1, 1, 1.0}}, {{1, 2, 2, 1.0}}, {{1, 3, 3, 1.0}}});
        fill(0.5, 1.0);
        conc(2, 2) = 6.0;
        mass(2, 2) = 6.0 * ch.area[2][2] * 100.0;
        chan_con_init_masses(var.get());
        q.contam_table = 1;
        q.precip_conc[1] = 3.0;
        q.ov_chan_src_dt = kDt;
        ch.chan_point_inputs = 1;
        const int outlet = ch.links;
        capture();
        double worst_chan = 0.0, worst_lake = 0.0;
        for (int s = 1; s <= 30; ++s) {
            if (s == 10 || s == 20) {
                ch.lake_mask[3] = s == 10 ? 1 : 0;
                ASSERT_EQ(lake_takeover(var.get()), 0);
            }
            flow(r.q);
            ch.chan_point_mass_flux[1][x(2, 2)] += 4.0;
            q.chan_qlat_mass[1][x(1, outlet)] += 5.0;
            var->forcing->lake_precip_vol[1] += 10.0;
            ch.lake_volume_last_chan[1] = ch.lake_volume[1];
            ch.lake_volume[1] += 10.0 + r.q * 5.0;
            step();
            ASSERT_EQ(errptr.stop, 0);
            const ledgers g = ledger();
            worst_chan = std::max(worst_chan, g.chan_gap());
            worst_lake = std::max(worst_lake, g.lake_gap());
            if (s == 15) {
                EXPECT_EQ(ch.nx[1], 2); // taken over
            }
        }
        const std::string out = captured();
        EXPECT_EQ(ch.nx[1], 3) << out; // given back
        EXPECT_LT(worst_chan, 1e-10);
        EXPECT_LT(worst_lake, 1e-10);
        EXPECT_NE(q.LAKE_CHAN_EXCHANGE_MASS[1], 0.0);
        EXPECT_GT(q.LAKE_PRECIP_MASS[1], 0.0);
        EXPECT_GT(q.LAKE_DECAY_MASS[1], 0.0);
        EXPECT_GT(q.CHAN_MASS_DECAY[1], 0.0);
        // The lake takes from the streams above and gives to the link below, or the other way.
        if (r.q > 0.0) {
            EXPECT_GT(q.LAKE_CHAN_INFLOW_MASS[1], 0.0);
            EXPECT_GT(q.LAKE_CHAN_OUTFLOW_MASS[1], 0.0);
            EXPECT_GT(q.CHAN_MASS_OUT[1], 0.0);
        } else {
            EXPECT_LT(q.LAKE_CHAN_INFLOW_MASS[1], 0.0);
            EXPECT_LT(q.LAKE_CHAN_OUTFLOW_MASS[1], 0.0);
            EXPECT_EQ(q.CHAN_MASS_OUT[1], 0.0);
        }
    }
}

TEST_F(ChanCon, HeadInjectionFollowsTheAdvectionDispersionSolution) {
    // A uniform prismatic link of 300 nodes 10 m apart in steady flow at 0.5 m/s (Courant
    // number 0.5), dispersion 1 m2/s; the head node holds C0 through a point input of C0 Q dt
    // each step.
    const int N = 300;
    const double dx = 10.0, C0 = 10.0, E = 1.0;
    build({{N, LTYPE_TRAPEZOID, 0, {}, dx}});
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    fill(0.5, 0.0);
    const double A = ch.area[1][1], Q = 0.5 * A, v = Q / A;
    for (int n = 1; n <= N; ++n)
        q.chan_node_disp.data()[1][x(n, 1)] = E;
    conc(1, 1) = C0;
    mass(1, 1) = C0 * A * dx;
    ch.chan_point_inputs = 1;
    flow(Q);
    const int steps = 200;
    for (int s = 0; s < steps; ++s) {
        ch.chan_point_mass_flux[1][x(1, 1)] += C0 * Q * kDt;
        step();
    }
    const double t = steps * kDt;
    // The upwind scheme adds v dx / 2 to the dispersion.
    const double D = E + v * dx / 2.0;
    double worst = 0.0, front = -1.0;
    for (int n = 1; n <= N; ++n) {
        const double xn = (n - 1) * dx, r = 2.0 * std::sqrt(D * t);
        const double exact = 0.5 * (std::erfc((xn - v * t) / r) +
                                    std::exp(v * xn / D) * std::erfc((xn + v * t) / r));
        const double c = conc(n, 1) / C0;
        worst = std::max(worst, std::fabs(c - exact));
        if (front < 0.0 && n > 1 && c < 0.5) {
            const double c0 = conc(n - 1, 1) / C0;
            front = xn - dx + dx * (c0 - 0.5) / (c0 - c);
        }
    }
    EXPECT_NEAR(front, v * t, dx);
    EXPECT_LT(worst, 0.05);
    std::printf("largest |C/C0 - Ogata-Banks| %.4f, front at %.1f m for v t %.1f m\n", worst, front,
                v * t);
}

TEST_F(ChanCon, AStepThatSpendsItsPassBudgetHalvesItsSubStepsDownTo0p1s) {
    // Steps of 1e9 g/m3 every other node keep the corrector from settling quickly.
    build(kOneLink);
    fill(0.5, 0.0);
    channel_state& ch = *var->chan;
    for (int n = 1; n <= 5; n += 2) {
        conc(n, 1) = 1e9;
        mass(n, 1) = 1e9 * ch.area[n][1] * 100.0;
    }
    for (int n = 1; n <= 5; ++n)
        ch.qp_vol[n][1] = 5.0 * ch.area[n][1] * 100.0; // Courant number 5: ten 1 s sub-steps
    const double before = stream_mass();
    const chan_transport_stats s = transport(kDt);
    ASSERT_TRUE(ok);
    EXPECT_GT(s.passes, 100);
    EXPECT_GT(s.substeps, 10);                               // more than the Courant rule asks
    EXPECT_LE(s.substeps, static_cast<long>(kDt / 0.1) + 1); // never below 0.1 s
    EXPECT_EQ(s.rejected, 0);
    // What left went out of the outlet node's face, which carries nothing: all is still here.
    EXPECT_NEAR(stream_mass(), before, 1e-9 * before);
}

TEST_F(ChanCon, AStructureBetweenTwoStreamsPassesWhatItTakesBothWays) {
    for (double q : {0.4, -0.4}) {
        SCOPED_TRACE(q);
        var = std::make_unique<run_record>();
        build({{3, LTYPE_TRAPEZOID, 2, {}},
               {2, LTYPE_STRUCTURE, 3, {1}},
               {3, LTYPE_TRAPEZOID, 0, {2}}});
        fill(0.5, 2.0);
        conc(3, 1) = 9.0;
        mass(3, 1) = 9.0 * var->chan->area[3][1] * 100.0;
        conc(1, 3) = 5.0;
        mass(1, 3) = 5.0 * var->chan->area[1][3] * 100.0;
        chan_con_init_masses(var.get());
        flow(q);
        double worst = 0.0;
        for (int s = 0; s < 20; ++s) {
            step();
            worst = std::max(worst, ledger().chan_gap());
        }
        EXPECT_LT(worst, 1e-10);
        // The structure's nodes hold nothing.
        EXPECT_EQ(mass(1, 2), 0.0);
        EXPECT_EQ(mass(2, 2), 0.0);
    }
}

// With the nutrient model the species' rows of the channel arrays are the stream holder's own
// arrays, all nine sharing its dispersion; the contaminant before them keeps rows of its own.
TEST_F(ChanCon, NutrientRowsAreTheStreamHoldersArrays) {
    build(kOneLink, 0, 1, 0, 4, false);
    quality_state& q = *var->quality;
    q.first_nutrient_index = 2;
    q.num_constituents += kNumKvlSpecies;
    q.constituent_type.add_cells(kNumKvlSpecies, CON_NUTRIENT);
    for (flex_array_1d<double>* a :
         {&q.precip_conc, &q.GLOBAL_MASS_INIT, &q.GLOBAL_MASS_OUT, &q.GLOBAL_POINT_SOURCE,
          &q.GLOBAL_MASS_DECAY, &q.GLOBAL_GW_MASS, &q.GLOBAL_PRECIP_MASS, &q.GLOBAL_KVL_MASS_IN,
          &q.GLOBAL_KVL_MASS_OUT})
        a->add_cells(kNumKvlSpecies, 0.0);
    q.nutr = std::make_unique<nutr_main>();
    capture();
    ntr_chan_holders(var.get());
    Setup_Channel_Contaminants(var.get());
    const std::string out = captured();
    EXPECT_NE(out.find("Allocating memory for KVL Streams...Done\n"), std::string::npos);
    channel_state& ch = *var->chan;
    nutr_st& st = q.nutr->st;
    const int e = x(3, 1);
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        const int c = 2 + k;
        ch.chan_conc.data()[c][e] = 1.0 + k;
        EXPECT_EQ(st.species[k].conc.data()[e], 1.0 + k);
        st.species[k].mass.data()[e] = 2.0 + k;
        EXPECT_EQ(ch.chan_node_mass[c][e], 2.0 + k);
        EXPECT_EQ(q.chan_node_disp.data()[c], st.dispersion.data());
    }
    q.chan_node_disp.data()[2][e] = 0.75;
    EXPECT_EQ(st.dispersion.data()[e], 0.75);
    EXPECT_NE(ch.chan_conc.data()[1], st.species[0].conc.data());
    EXPECT_EQ(ch.chan_conc.row_count, 10);
    EXPECT_EQ(ch.chan_node_mass.row_count, 10);
}
