// The snowpack of the snow-depth model: whole calls on their edge cases, the water-front
// algebra against its closed forms on hand-made wave tables, and the material steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "snow/snap.h"

namespace {

// A cell's parameter vector, state and wave table as the snow step hands them over.
struct cell {
    fixed_array_2d<double> state;
    fixed_array_3d<double> wave;
    double p[12] = {0, 0, 0, 3.0, 0.67, 10.0, 3.0, 0.07, 3600.0, 0.3, 0.077, 0.077};
    cell() {
        state.alloc(1, 23, "state");
        wave.alloc(1, 51, 5, "wave");
        state[1][10] = 0.67;
        state[1][16] = 3.0;
    }
    void call(double P, double Ta, double u = 2.0) {
        state[1][21] = 0.0;
        SNAP(0, P, Ta, 70.0, u, 0, 0, 0, p[1], p[2], p[3], p[4], p[5], p[6], p[7],
             static_cast<int>(p[8] + 0.01), state[1], wave[1], p[9], p[10], p[11], 1);
    }
};

// A pack of fixed celerity with its wave table.
struct pack {
    fixed_array_3d<double> table;
    snap_pack s;
    pack() {
        table.alloc(1, 51, 5, "wave");
        s.wave = table[1];
        s.n = 3.0;
        s.b = 2.0;
        s.D = 50.0;
        s.Ws = 1000.0;
        s.dt = 3600.0;
    }
    void add(double created, double depth, double water, double tail = -1.0) {
        double* r = s.wave[++s.nw];
        r[1] = -created;
        r[2] = depth;
        r[3] = water;
        r[5] = tail;
        r[4] = 0.0;
        r[4] = snap_arrival(s, s.nw);
    }
};

std::string captured(void (*f)()) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Snap, EdgeCasesOfWholeCalls) {
    struct row {
        const char* name;
        double D, Ws, S, P, Ta;
        double D_out, rho_out, Ws_out; // < 0: only checked to be finite
    };
    const row rows[] = {
        {"pack below 0.1 cm vanishes, keeps its water", 0.05, 0.01, 0.07, 0.0, -5.0, 0, 0, 0.01},
        {"1 cm of new snow on a bare pack", 0.0, 0.0, 0.07, 1.0, -5.0, 12.5, 0.08, 1.0},
        {"first call, cold hour, S = 0", 30.0, 3.0, 0.0, 0.5, -8.0, -1, -1, -1},
        {"first call, warm hour, S = 0", 30.0, 3.0, 0.0, 0.5, 6.0, -1, -1, -1},
    };
    for (const row& r : rows) {
        cell c;
        c.p[5] = r.D;
        c.p[6] = r.Ws;
        c.p[7] = r.S;
        c.call(r.P, r.Ta);
        EXPECT_TRUE(std::isfinite(c.p[5]) && std::isfinite(c.p[9])) << r.name;
        if (r.D_out >= 0.0) {
            EXPECT_NEAR(c.p[5], r.D_out, 1e-9) << r.name;
            EXPECT_NEAR(c.p[9], r.rho_out, 1e-9) << r.name;
            EXPECT_NEAR(c.p[6], r.Ws_out, 1e-12) << r.name;
        } else {
            EXPECT_GT(c.p[5], 0.0) << r.name;
            EXPECT_GE(c.p[7], 0.005) << r.name;
            EXPECT_LE(c.p[7], 0.1) << r.name;
        }
        EXPECT_EQ(c.state[1][21], 1.0) << r.name;
    }
    // 0 C is rain: the pack does not grow; just below 0 the water comes as 12.5 times its depth.
    cell warm, cold;
    warm.p[5] = cold.p[5] = 20.0;
    warm.p[6] = cold.p[6] = 2.0;
    warm.call(1.0, 0.0);
    cold.call(1.0, -1e-9);
    EXPECT_LT(warm.p[5], 20.0);
    EXPECT_GT(cold.p[5], 20.0 + 12.0);
}

TEST(Snap, PermeabilityAndCelerity) {
    snap_pack s;
    s.D = 20.0;
    s.Do = 20.0;
    s.rho = 0.3;
    s.S = 0.07;
    s.phi = 0.6;
    snap_grains(s);
    EXPECT_NEAR(s.k, 0.077 * 0.04 * std::exp(-2.34), 1e-15);
    EXPECT_NEAR(s.b, std::pow(54700.0, 1.0 / 3.0) * 3.0 * std::pow(s.k, 1.0 / 3.0) / 0.6, 1e-12);
    s.phi = 0.0; // no pore space: no celerity
    snap_grains(s);
    EXPECT_EQ(s.b, 0.0);
    s.rho = 0.0; // density 0 is taken as 0.3
    snap_grains(s);
    EXPECT_EQ(s.rho, 0.3);
}

TEST(Snap, GrainSizesAfterWettingAndDrying) {
    snap_pack s;
    s.dt = 0.0; // no growth: only the mixing of the layers
    s.rho = 0.3;
    s.D = s.Do = 10.0;
    s.G1 = 2e-4;
    s.G2 = 1e-4;
    s.Dw = 4.0;
    s.Dwo = 2.0; // wetting: 2 cm of dry snow join 2 cm of wet
    snap_grains(s);
    EXPECT_NEAR(s.G1, (2.0 * 1e-4 + 2.0 * 2e-4) / 4.0, 1e-18);
    EXPECT_NEAR(s.G2, 1e-4, 1e-18);
    EXPECT_EQ(s.Dwo, 4.0);
    s.G1 = 2e-4;
    s.Dw = 1.0; // drying: 3 cm of wet snow join the dry layer
    snap_grains(s);
    EXPECT_NEAR(s.G2, 3.0 / 9.0 * 2e-4 + 1e-4 * 6.0 / 9.0, 1e-18);
    s.Dw = 10.0; // all wet: the dry snow is fresh
    snap_grains(s);
    EXPECT_EQ(s.G2, 5e-5);
}

TEST(Snap, DepthModes) {
    snap_pack s;
    s.dt = 3600.0;
    // compaction of an over-dense pack holds it at 0.55
    s.D = 10.0;
    s.Ws = 8.0;
    s.S = 0.05;
    s.rho = 0.5;
    snap_predsndp(s, 0, 0.0);
    EXPECT_LT(s.D, 10.0);
    EXPECT_EQ(s.rho, 0.55);
    EXPECT_EQ(s.S, 0.07);
    EXPECT_NEAR(s.Ws, s.D * 0.55 / 0.93, 1e-12);
    EXPECT_NEAR(s.phi, 0.93 * 0.45, 1e-12);
    // new snow
    snap_pack n;
    snap_predsndp(n, 1, 1.0);
    EXPECT_NEAR(n.D, 12.5, 1e-12);
    EXPECT_NEAR(n.rho, 0.08, 1e-12);
    EXPECT_EQ(n.Ws, 1.0);
    // rain into the store, outflow from the store, then from the pack, then the pack gone
    snap_predsndp(n, 2, 0.3);
    EXPECT_EQ(n.L, 0.3);
    snap_predsndp(n, 3, 0.1);
    EXPECT_NEAR(n.L, 0.2, 1e-15);
    snap_predsndp(n, 3, 0.5);
    EXPECT_NEAR(n.Ws, 0.7, 1e-15);
    EXPECT_EQ(n.L, 0.0);
    snap_predsndp(n, 3, 5.0);
    EXPECT_EQ(n.Ws, 0.0);
    EXPECT_EQ(n.D, 0.0);
    EXPECT_EQ(n.rho, 0.0);
}

TEST(Snap, BadModesPrintTheErrorLine) {
    EXPECT_EQ(captured([] {
                  snap_pack s;
                  snap_predsndp(s, 7, 0.0);
              }),
              "error_code = 1\n");
    EXPECT_EQ(captured([] {
                  snap_pack s;
                  snap_predictswi(s, 4, 0.0);
              }),
              "error_code = 1\n");
}

TEST(Snap, SaturationModesAndBounds) {
    struct row {
        double Ta, P, W, S;
    };
    const row rows[] = {
        {-10000.0, 0.0, 0.0, 0.1}, {5.0, 10.0, 0.0, 0.005}, {0.0, 0.0, 100.0, 0.005}};
    for (const row& r : rows) {
        snap_pack s;
        s.D = s.Do = 10.0;
        s.S = 0.07;
        s.t = s.dt;
        s.Ta = r.Ta;
        s.P = r.P;
        snap_predictswi(s, 1, 0.0, r.W);
        EXPECT_EQ(s.S, r.S) << r.Ta;
    }
    snap_pack s;
    s.D = 10.0;
    s.S = 0.05;
    snap_predictswi(s, 2, 0.2); // 0.2 cm wets 4 cm
    EXPECT_NEAR(s.Dw, 4.0, 1e-12);
    snap_predictswi(s, 2, 5.0); // never below the pack
    EXPECT_EQ(s.Dw, 10.0);
    s.X = 0.2;
    s.Dw = 4.0;
    s.Df = 1.0;
    snap_predictswi(s, 3, 1.5); // refreezing 1.5 cm gives back 1.5 S of held water
    EXPECT_NEAR(s.Dw, 2.5, 1e-12);
    EXPECT_NEAR(s.X, 0.2 - 1.5 * 0.05, 1e-12);
    snap_pack bare;
    bare.Dw = bare.X = 1.0;
    snap_predictswi(bare, 1, 0.0);
    EXPECT_EQ(bare.S, 0.07);
    EXPECT_EQ(bare.Dw, 0.0);
}

TEST(Snap, ColdContentAgainstLatentHeat) {
    auto spell = [] {
        snap_pack s;
        s.D = 10.0;
        s.rho = 0.3;
        s.S = 0.05;
        s.Ta = 1.0;
        s.count = 2;
        s.Tc = 5.0;
        s.Df = 2.0;
        return s;
    };
    const double C = 1.0405 * 0.3 * 2.0 * 5.0;
    // little water: all refreezes and the spell goes on, less cold
    snap_pack s = spell();
    const double small = 0.1 * C / 3330464.0;
    EXPECT_EQ(snap_satvolume(s, small), 0.0);
    // the cold left, then averaged with this hour's air as a third hour of the spell
    const double Tc = (C - 3330464.0 * small) * 0.9611 / (2.0 * 0.3);
    EXPECT_NEAR(s.Tc, (2.0 * Tc - 1.0) / 3.0, 1e-9);
    EXPECT_EQ(s.count, 3);
    // much water: the cold is paid, the dry snow wetted, the rest moves on
    snap_pack w = spell();
    const double M = 2.0;
    const double left = (1.0 - C / (3330464.0 * M)) * M;
    EXPECT_NEAR(snap_satvolume(w, M), left - 10.0 * 0.05, 1e-12);
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(w.Df, 0.0);
    EXPECT_NEAR(w.Dw, 10.0, 1e-12);
}

TEST(SnapWaves, FirstWaveFrontArrivalAndDrainage) {
    pack p;
    const double n = 3.0, b = 2.0, W = 0.5, Dk = 40.0;
    p.add(0.0, Dk, W);
    const double T = std::pow((n - 1.0) / W, n - 1.0) * std::pow(Dk / b, n);
    EXPECT_NEAR(p.s.wave[1][4], T, 1e-9 * T);
    const double a = 1000.0;
    EXPECT_NEAR(snap_front_depth(p.s, 1, a),
                b * std::pow(W / (n - 1.0), 1.0 - 1.0 / n) * std::pow(a, 1.0 / n), 1e-12);
    EXPECT_NEAR(snap_front_depth(p.s, 1, T), Dk, 1e-9);
    // drain hour by hour from the creation on; before the arrival nothing leaves
    double out = 0.0;
    p.s.t = 0.0;
    for (int h = 0; h < 400; ++h) {
        out += snap_shoveout(p.s);
        p.s.t += p.s.dt;
        if (p.s.t < T) {
            EXPECT_EQ(out, 0.0);
        }
    }
    const double age = p.s.t;
    const double expect =
        W - (n - 1.0) * std::pow(Dk / b, n / (n - 1.0)) * std::pow(age, 1.0 / (1.0 - n));
    EXPECT_NEAR(out, expect, 1e-9 * W);
    EXPECT_LT(out, W); // tends to W as the age grows
    EXPECT_EQ(p.s.nw, 1);
}

TEST(SnapWaves, NewtonArrivalOfAFollowingWave) {
    for (double d : {600.0, 3600.0, 36000.0}) {
        pack p;
        p.add(0.0, 40.0, 0.5);
        p.add(d, 40.0, 0.3);
        const double T = p.s.wave[2][4];
        const double T0 = std::pow(2.0 / 0.3, 2.0) * std::pow(20.0, 3.0);
        EXPECT_NEAR(snap_front_depth(p.s, 2, T), 40.0, 0.005 * 40.0) << d;
        EXPECT_LE(T, T0) << d;
    }
}

TEST(SnapWaves, MergeKeepsBothWaters) {
    pack p;
    p.add(0.0, 40.0, 0.05); // slow: arrives late
    p.add(100.0, 40.0, 2.0);
    p.s.t = 100.0;
    ASSERT_GT(p.s.wave[1][4] - p.s.wave[1][1], p.s.wave[2][4] - p.s.wave[2][1]);
    snap_check_waves(p.s);
    EXPECT_EQ(p.s.nw, 1);
    EXPECT_NEAR(p.s.wave[1][3], 2.05, 1e-12);
    EXPECT_EQ(p.s.wave[1][1], -100.0);
    EXPECT_EQ(p.s.wave[1][5], -1.0);
}

TEST(SnapWaves, FrozenLayerRemovesOrCutsAWave) {
    // the front 1 h after creation lies shallow; a frozen layer below it removes the wave
    pack gone;
    gone.add(0.0, 50.0, 0.5);
    gone.s.t = 3600.0;
    const double zf = snap_front_depth(gone.s, 1, 3600.0);
    gone.s.Df = zf + 1.0;
    gone.s.Ta = 0.0; // no new cold: the frozen depth stays
    EXPECT_EQ(snap_satvolume(gone.s, 0.0), 0.0);
    EXPECT_EQ(gone.s.nw, 0);
    // a frozen layer above the front cuts the wave: its tail leaves at age (Dk / f)^n
    pack cut;
    cut.add(0.0, 50.0, 0.5);
    cut.s.t = 3600.0;
    cut.s.D = 49.0;
    cut.s.Df = 0.5 * zf + 1.0;
    const double f = cut.s.Df + 50.0 - 49.0;
    snap_satvolume(cut.s, 0.0);
    const double tail = 3600.0 * std::pow(50.0 / f, 3.0);
    ASSERT_EQ(cut.s.nw, 1);
    EXPECT_NEAR(cut.s.wave[1][5], tail, 1e-9 * tail);
}

TEST(SnapWaves, FullTableStopsTheRun) {
    pack p;
    p.s.nw = kSnapMaxWaves;
    p.s.D = 10.0;
    p.s.rho = 0.3;
    p.s.Ws = 3.0;
    p.s.S = 0.07;
    p.s.Ta = 5.0;
    p.s.P = 2.0;
    snap_getwave(p.s, 0.0);
    EXPECT_TRUE(p.s.full);
    EXPECT_EQ(p.s.nw, kSnapMaxWaves);
}

// A call that would add a 51st front prints the cell and stops the run.
TEST(SnapWaves, FullTableThroughACallNamesTheCell) {
    cell c;
    c.state[1][21] = 1.0; // the saved state of a pack holding 50 fronts
    c.state[1][2] = c.state[1][1] = 20.0;
    c.state[1][3] = 0.3;
    c.state[1][11] = 0.07;
    c.state[1][12] = 6.0;
    c.state[1][15] = kSnapMaxWaves;
    c.state[1][8] = 3600.0;
    for (int w = 1; w <= kSnapMaxWaves; ++w) {
        c.wave[1][w][1] = -3600.0;
        c.wave[1][w][2] = 20.0;
        c.wave[1][w][3] = 0.01;
        c.wave[1][w][4] = 1e12;
        c.wave[1][w][5] = -1.0;
    }
    errptr = err_struct();
    testing::internal::CaptureStdout();
    SNAP(0, 2.0, 5.0, 70.0, 2.0, 0, 0, 0, c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7],
         3600, c.state[1], c.wave[1], c.p[9], c.p[10], c.p[11], 17);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cell 17 holds more than 50"), std::string::npos) << out;
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.code, ERR_STOP);
    errptr = err_struct();
}

// A call with the state saved restores the pack from it, not from the parameter vector; the
// model time goes on.
TEST(Snap, SavedStateIsRestored) {
    cell c;
    c.p[5] = 20.0;
    c.p[6] = 2.0;
    c.call(0.0, -3.0);
    const double depth = c.p[5];
    c.p[5] = 999.0;
    SNAP(0, 0.0, -3.0, 70.0, 2.0, 0, 0, 0, c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7],
         3600, c.state[1], c.wave[1], c.p[9], c.p[10], c.p[11], 1);
    EXPECT_LE(c.p[5], depth);
    EXPECT_GT(c.p[5], 0.9 * depth);
    EXPECT_EQ(c.state[1][8], 7200.0);
    EXPECT_EQ(c.state[1][14], 2.0); // the freezing spell goes on
}
