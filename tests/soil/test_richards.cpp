#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "rich_column_fixture.h"
#include "soil/richards.h"

namespace {

using soil_test::haverkamp_sand;
using soil_test::soil_params;
using soil_test::test_column;

// Work vectors of one solve.
struct work_store {
    explicit work_store(int nodes) : v(9, std::vector<double>(nodes + 2, 0.0)) {}
    rich_work get() {
        return {v[0].data(), v[1].data(), v[2].data(), v[3].data(), v[4].data(),
                v[5].data(), v[6].data(), v[7].data(), v[8].data()};
    }
    std::vector<std::vector<double>> v;
};

// A column of `nodes` nodes (the last the bottom node) of spacing dz at uniform head psi.
void fill(test_column& t, int nodes, double dz, double psi, int option) {
    for (int j = 0; j <= nodes; ++j) {
        t.dz[j] = dz;
        t.phead[j] = psi;
        unsat_theta(t.col, j, option);
    }
    rich_refresh(t.col, nodes, option);
}

// Water of nodes 1..N-1 (cm).
double stored(const test_column& t, int N) {
    double s = 0.0;
    for (int j = 1; j <= N - 1; ++j)
        s += t.dz[j] * t.theta[j];
    return s;
}

rich_options opts(int option) {
    rich_options o;
    o.c_option = option;
    return o;
}

// The state of a cell whose column has N nodes, starting on sub-steps of dtr hours.
rich_cell cell_of(int N, double dtr) {
    rich_cell k;
    k.numcells = N;
    k.dtr = dtr;
    return k;
}

TEST(Richards, LedgerClosesWithoutSaturatedNodes) {
    struct Case {
        const char* name;
        int option;
        soil_params soil;
        double psi, rain; // initial head (cm), rain (cm/h)
        int k_option;
    };
    soil_params loam;
    loam.ks = 2.0;
    const Case cases[] = {{"sand", RICH_HAVERCAMP, haverkamp_sand(), -61.5, 5.0, 2},
                          {"sand_arithmetic", RICH_HAVERCAMP, haverkamp_sand(), -61.5, 5.0, 1},
                          {"loam_brooks", RICH_BROOKS, loam, -80.0, 0.5, 2},
                          {"loam_drainage", RICH_BROOKS, loam, -25.0, 0.0, 2}};
    for (const Case& cs : cases) {
        const int N = 40;
        test_column t(N + 1, cs.soil);
        fill(t, N, 2.0, cs.psi, cs.option);
        work_store w(N + 1);
        rich_options o = opts(cs.option);
        o.k_option = cs.k_option;
        rich_cell k;
        k.numcells = N;
        k.dtr = 1.0 / 60.0;
        const double before = stored(t, N);
        double supplied = 0.0;
        for (int call = 0; call < 60; ++call) {
            k.h += cs.rain / 60.0 / 100.0;
            supplied += cs.rain / 60.0 / 100.0;
            richards_column(t.col, w.get(), o, k, 1.0 / 60.0);
            for (int j = 1; j < N; ++j)
                ASSERT_LT(t.theta[j], t.thetas[j]) << cs.name << " node " << j;
        }
        const double change = stored(t, N) - before;
        const double booked = 100.0 * k.inf_rich - k.bottomfav;
        EXPECT_NEAR(change, booked, 1e-9 * std::max(1.0, std::fabs(change))) << cs.name;
        EXPECT_NEAR(k.h + k.infdep, supplied, 1e-12) << cs.name;
        EXPECT_EQ(k.evap, 0.0) << cs.name;
        EXPECT_EQ(k.bound_type, 1) << cs.name;
        if (cs.rain == 0.0) {
            EXPECT_GT(k.bottomfav, 0.0) << cs.name;
        }
    }
}

TEST(Richards, EquilibriumWithTheWaterTableStays) {
    soil_params bc;
    bc.thetar = 0.0;
    struct Case {
        const char* name;
        int option;
        soil_params soil;
    };
    for (const Case& cs : {Case{"havercamp", RICH_HAVERCAMP, haverkamp_sand()},
                           Case{"brooks_thetar0", RICH_BROOKS, bc}}) {
        const int N = 30;
        test_column t(N + 1, cs.soil);
        for (int j = 0; j <= N; ++j)
            t.dz[j] = 3.0;
        t.phead[N] = t.dz[N] / 2.0;
        t.theta[N] = t.thetas[N];
        for (int j = N - 1; j >= 1; --j) {
            t.phead[j] = t.phead[j + 1] - (t.dz[j] + t.dz[j + 1]) / 2.0;
            unsat_theta(t.col, j, cs.option);
        }
        rich_refresh(t.col, N, cs.option);
        const std::vector<double> start = t.phead;
        work_store w(N + 1);
        rich_options o = opts(cs.option);
        o.water_table = 1;
        rich_cell k;
        k.numcells = N;
        k.dtr = 0.1;
        for (int hour = 0; hour < 24; ++hour)
            richards_column(t.col, w.get(), o, k, 1.0);
        for (int j = 1; j <= N; ++j)
            EXPECT_NEAR(t.phead[j], start[j], 1e-6) << cs.name << " node " << j;
        EXPECT_NEAR(k.inf_rich, 0.0, 1e-12) << cs.name;
        EXPECT_NEAR(k.bottomfav, 0.0, 1e-9) << cs.name;
    }
}

// The Haverkamp et al. (1977) sand under 13.69 cm/h: everything enters and the front moves as
// the water it holds.
TEST(Richards, SandInfiltrationFront) {
    const soil_params sand = haverkamp_sand();
    const int N = 121;
    test_column t(N + 1, sand);
    fill(t, N, 1.0, -61.5, RICH_HAVERCAMP);
    const double theta_i = t.theta[1];
    work_store w(N + 1);
    rich_options o = opts(RICH_HAVERCAMP);
    rich_cell k;
    k.numcells = N;
    k.dtr = 0.001;
    const double q = 13.69, step = 30.0 / 3600.0, hours = 0.8;
    const int calls = static_cast<int>(std::lround(hours / step));
    for (int call = 0; call < calls; ++call) {
        k.h += q * step / 100.0;
        richards_column(t.col, w.get(), o, k, step);
    }
    EXPECT_LT(k.h, 0.02 * q * hours / 100.0);
    EXPECT_NEAR(t.theta[5], 0.2675, 0.003);
    const double mid = 0.5 * (0.2675 + theta_i);
    double front = 0.0;
    for (int j = 1; j < N; ++j)
        if (t.theta[j] >= mid && t.theta[j + 1] < mid) {
            const double z = j - 0.5; // centre of node j (cm)
            front = z + (t.theta[j] - mid) / (t.theta[j] - t.theta[j + 1]);
            break;
        }
    const double expected = q * hours / (0.2675 - theta_i);
    EXPECT_NEAR(front, expected, 0.05 * expected);
}

TEST(Richards, BoundaryStates) {
    soil_params loam;
    loam.ks = 0.5;
    const int N = 20;
    test_column t(N + 1, loam);
    fill(t, N, 2.0, -60.0, RICH_BROOKS);
    work_store w(N + 1);
    rich_options o = opts(RICH_BROOKS);
    rich_cell k = cell_of(N, 0.01);
    // A pond more than the soil takes: the surface holds its head.
    k.h = 0.05;
    richards_column(t.col, w.get(), o, k, 0.1);
    EXPECT_EQ(k.bound_type, 2);
    EXPECT_GT(k.h, 0.0);
    EXPECT_LT(k.h, 0.05);
    EXPECT_NEAR(0.05 - k.h, k.infdep, 1e-15);
    // Once the pond is gone the flux boundary comes back.
    for (int i = 0; i < 400 && k.h > 0.0; ++i)
        richards_column(t.col, w.get(), o, k, 0.1);
    EXPECT_EQ(k.h, 0.0);
    richards_column(t.col, w.get(), o, k, 0.1);
    EXPECT_EQ(k.bound_type, 1);
    EXPECT_NEAR(k.infdep, 0.05, 1e-12);
}

soil_params loam_1() {
    soil_params loam;
    loam.ks = 1.0;
    return loam;
}

// Saturated heads above hydrostatic under a high water table: water moves up through the top.
void push_up(test_column& t, int N) {
    fill(t, N, 2.0, 1.0, RICH_BROOKS);
    for (int j = 1; j < N; ++j)
        t.phead[j] = 4.0 + 2.0 * j;
    t.phead[N] = 60.0;
    rich_refresh(t.col, N, RICH_BROOKS);
}

// Water pushed up through the surface by a high water table joins the pond as exfiltration.
TEST(Richards, RisingWaterJoinsThePond) {
    for (double pond : {0.0, 0.03}) {
        const int N = 10;
        test_column t(N + 1, loam_1());
        push_up(t, N);
        work_store w(N + 1);
        rich_options o = opts(RICH_BROOKS);
        o.water_table = 1;
        rich_cell k;
        k.numcells = N;
        k.dtr = 0.01;
        k.h = pond;
        k.bound_type = pond > 0.0 ? 2 : 1;
        richards_column(t.col, w.get(), o, k, 0.05);
        EXPECT_GT(k.exfil, 0.0) << pond;
        EXPECT_NEAR(k.h - pond, k.exfil, 1e-15) << pond;
        EXPECT_NEAR(k.inf_rich, -k.exfil, 1e-15) << pond;
        EXPECT_EQ(k.evap, 0.0) << pond;
        EXPECT_EQ(k.infdep, 0.0) << pond;
    }
}

// Root withdrawal from a column that pushes water up through its surface: the switch to the
// ponded surface drops node 1's sink, and only the sinks applied are evaporation.
TEST(Richards, WithdrawalSwitchedToPondedBooksTheSinksApplied) {
    const int N = 10;
    test_column t(N + 1, loam_1());
    push_up(t, N);
    work_store w(N + 1);
    rich_options o = opts(RICH_BROOKS);
    o.long_term = 1;
    o.water_table = 1;
    rich_cell k;
    k.numcells = N;
    const double dt = 1.0 / 720.0; // one sub-step
    k.dtr = dt;
    k.pot_et = 1e-5;
    k.pot_aet = 1e-5;
    k.root_depth = 0.1;
    richards_column(t.col, w.get(), o, k, dt);
    EXPECT_EQ(t.source[1], 0.0); // switched: the surface holds zero-depth head
    double applied = 0.0;
    for (int j = 2; j < N; ++j)
        applied -= t.dz[j] * t.source[j];
    EXPECT_NEAR(applied, 0.036 * 8.0 / 10.0, 1e-12); // nodes 2-5 of the 10 cm the roots reach
    EXPECT_GT(k.exfil, 0.0);
    EXPECT_NEAR(k.evap, applied * dt / 100.0, 1e-15);
    EXPECT_NEAR(k.inf_rich, -k.exfil - applied * dt / 100.0, 1e-15);
    EXPECT_NEAR(k.h, k.exfil, 1e-15);
}

// Each solve starts from its own column, so what ran before on the same work vectors does
// not matter.
TEST(Richards, ColumnsDoNotDependOnWhatRanBefore) {
    auto make = [](test_column& t, double psi) {
        fill(t, 20, 2.0, psi, RICH_HAVERCAMP);
        t.phead[1] = psi / 2;
        unsat_theta(t.col, 1, RICH_HAVERCAMP);
        rich_refresh(t.col, 20, RICH_HAVERCAMP);
    };
    rich_options o = opts(RICH_HAVERCAMP);
    o.iter_max = 4;
    auto run = [&](test_column& t, work_store& w, double h) {
        rich_cell k;
        k.numcells = 20;
        k.dtr = 0.01;
        k.h = h;
        richards_column(t.col, w.get(), o, k, 0.5);
        return k;
    };
    test_column a(21, haverkamp_sand()), b(21, haverkamp_sand()), other(21, haverkamp_sand());
    make(a, -61.5);
    make(b, -61.5);
    make(other, -5.0);
    work_store fresh(21), used(21);
    const rich_cell ka = run(a, fresh, 0.02);
    run(other, used, 0.2);
    const rich_cell kb = run(b, used, 0.02);
    EXPECT_EQ(0, std::memcmp(a.theta.data(), b.theta.data(), a.theta.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(a.phead.data(), b.phead.data(), a.phead.size() * sizeof(double)));
    EXPECT_EQ(ka.h, kb.h);
    EXPECT_EQ(ka.dtr, kb.dtr);
}

} // namespace

namespace {

// A wet layered column ponded until it saturates to its surface, then left to drain: it holds
// what saturates (its water changes only by what passes its top and bottom faces), and its
// freely draining bottom passes no more than the bottom node's conductivity.
TEST(Richards, SaturatedColumnHoldsItsWaterAndDrainsNoFasterThanItsBottom) {
    soil_params top, bottom;
    top.thetas = bottom.thetas = 0.45;
    top.ks = 2.0;
    bottom.ks = 0.5;
    const int N = 30;
    test_column t(N + 1, top);
    for (int j = 16; j <= N + 1; ++j)
        t.set_soil(j, bottom);
    fill(t, N, 3.0, -3.0, RICH_BROOKS);
    work_store w(N + 1);
    rich_options o = opts(RICH_BROOKS);
    rich_cell k = cell_of(N, 0.01);
    const double before = stored(t, N);
    bool saturated = false;
    double hours = 0.0;
    for (int call = 0; call < 12 * 60; ++call) {
        if (call < 60) k.h += 5.0 / 60.0 / 100.0; // 50 mm/h for the first hour
        richards_column(t.col, w.get(), o, k, 1.0 / 60.0);
        hours += 1.0 / 60.0;
        saturated = saturated || t.phead[1] >= 0.0;
        ASSERT_FALSE(k.failed);
        ASSERT_LE(k.bottomfav, bottom.ks * hours * (1.0 + 1e-12));
    }
    EXPECT_TRUE(saturated);
    EXPECT_GT(k.bottomfav, 0.0);
    const double change = stored(t, N) - before;
    EXPECT_NEAR(change, 100.0 * k.inf_rich - k.bottomfav, 1e-9 * (1.0 + std::fabs(change)));
    EXPECT_NEAR(k.h + k.infdep, 0.05, 1e-12);
}

} // namespace

namespace {

// Brooks-Corey soils of the ponding cases (bubbling heads negative, as the columns hold them).
soil_params brooks_soil(double ks, double thetas, double thetar, double lam, double bp) {
    soil_params p;
    p.ks = ks, p.thetas = thetas, p.thetar = thetar, p.lam = lam, p.bp = -bp;
    return p;
}

// Rain on a freely draining column of three layers (30, 30 and 40 cm) with one node spacing,
// taken as the infiltration step takes it on a plane that holds its ponds: the rain of each
// 10 s step joins the pond, then the column runs over the step. The depths a fine-grid solution
// of the same equation (nodes of 0.125 cm) gives: dry soil under a pond takes water as fast as
// its front lets it, not at its own dry conductivity; rain below the surface's capacity enters
// as a flux. Coarser nodes take less; the tolerances say how much.
TEST(Richards, PondedSurfaceLetsDrySoilTakeWhatAFineGridTakes) {
    const soil_params loam = brooks_soil(1.32, 0.434, 0.027, 0.252, 11.15);
    const soil_params sand = brooks_soil(21.0, 0.417, 0.02, 0.592, 7.26);
    const soil_params clay_loam = brooks_soil(0.23, 0.464, 0.075, 0.194, 25.89);
    struct Layer {
        soil_params soil;
        double theta;
    };
    struct Case {
        const char* name;
        Layer top, below;   // the first 30 cm; the 70 cm under them
        double dz;          // node spacing (cm)
        double rain, hours; // rain (cm/h) for the first hour; length of the run
        double reference;   // cm taken (0: none given)
        double tolerance;   // fraction of the reference
    };
    const Case cases[] = {
        {"loam_0.5cm", {loam, 0.10}, {loam, 0.10}, 0.5, 10.0, 4.0, 10.03, 0.10},
        {"loam_2cm", {loam, 0.10}, {loam, 0.10}, 2.0, 10.0, 4.0, 10.03, 0.25},
        {"sand_over_clay_loam_2cm", {sand, 0.10}, {clay_loam, 0.20}, 2.0, 5.0, 1.0, 5.00, 0.05},
        {"clay_loam_over_sand_0.5cm", {clay_loam, 0.20}, {sand, 0.10}, 0.5, 5.0, 6.0, 5.03, 0.10},
        // Loam 0.01 above its residual moisture: its nodes hold almost no water per unit of
        // head, so their heads follow the moisture their fluxes leave; the front runs through
        // without a node above porosity (no reference: the solve must not give up). A node under
        // a positive head holds a little more than porosity, its storage in the solve.
        {"nearly_dry_loam_0.5cm", {loam, 0.037}, {loam, 0.037}, 0.5, 2.5, 3.0, 0.0, 0.0},
    };
    for (const Case& cs : cases) {
        const int top = static_cast<int>(std::lround(30.0 / cs.dz));
        const int N = static_cast<int>(std::lround(100.0 / cs.dz)) + 1;
        test_column t(N + 1, cs.top.soil);
        for (int j = 0; j <= N; ++j) {
            const Layer& l = j <= top ? cs.top : cs.below;
            t.set_soil(j, l.soil);
            t.dz[j] = cs.dz;
            t.theta[j] = l.theta;
            unsat_head(t.col, j, RICH_BROOKS);
        }
        rich_refresh(t.col, N, RICH_BROOKS);
        work_store w(N + 1);
        const rich_options o = opts(RICH_BROOKS);
        const double step = 10.0 / 3600.0;
        rich_cell k = cell_of(N, step);
        const double before = stored(t, N);
        double supplied = 0.0;
        const int steps = static_cast<int>(std::lround(cs.hours / step));
        for (int s = 0; s < steps; ++s) {
            if (s < static_cast<int>(std::lround(1.0 / step))) {
                k.h += cs.rain * step / 100.0;
                supplied += cs.rain * step / 100.0;
            }
            richards_column(t.col, w.get(), o, k, step);
            ASSERT_FALSE(k.failed) << cs.name;
        }
        if (cs.reference > 0.0) {
            EXPECT_NEAR(100.0 * k.infdep, cs.reference, cs.tolerance * cs.reference) << cs.name;
        }
        EXPECT_GT(k.infdep, 0.0) << cs.name;
        for (int j = 1; j < N; ++j)
            EXPECT_LE(t.theta[j], t.thetas[j] + 1e-3) << cs.name << " node " << j;
        const double change = stored(t, N) - before;
        EXPECT_NEAR(change, 100.0 * k.inf_rich - k.bottomfav, 1e-6 * std::fabs(change)) << cs.name;
        EXPECT_NEAR(k.h + k.infdep, supplied, 1e-12) << cs.name;
    }
}

// A wet Brooks-Corey loam (residual moisture 0.027) of 0.5 cm nodes, 0.002 below porosity, under
// 1 mm/h for an hour, then draining: its nodes drain through the step its curve makes at the
// junction of power law and parabola, where no head but the junction's holds their moisture.
// The passes settle there, so no sub-step is halved: the column takes one sub-step per call of
// 10 s (it took about two, half of them after a halving that came after 30 passes), and keeps
// its ledger.
TEST(Richards, WetBrooksColumnDrainsThroughTheJunctionStep) {
    const soil_params loam = brooks_soil(1.32, 0.434, 0.027, 0.252, 11.15);
    const int N = 201;
    test_column t(N + 1, loam);
    for (int j = 0; j <= N; ++j) {
        t.dz[j] = 0.5;
        t.theta[j] = loam.thetas - 0.002;
        unsat_head(t.col, j, RICH_BROOKS);
    }
    rich_refresh(t.col, N, RICH_BROOKS);
    work_store w(N + 1);
    const rich_options o = opts(RICH_BROOKS);
    rich_cell k = cell_of(N, 10.0 / 3600.0);
    const double before = stored(t, N);
    const int calls = 2 * 360;
    bool through = false;
    for (int call = 0; call < calls; ++call) {
        if (call < 360) k.h += 0.1 * 10.0 / 3600.0 / 100.0;
        richards_column(t.col, w.get(), o, k, 10.0 / 3600.0);
        ASSERT_FALSE(k.failed) << call;
        for (int j = 1; j < N; ++j)
            through = through || t.phead[j] < t.bchc[j];
    }
    EXPECT_TRUE(through);
    EXPECT_EQ(k.substeps, calls);
    const double change = stored(t, N) - before;
    EXPECT_NEAR(change, 100.0 * k.inf_rich - k.bottomfav, 1e-9 * (1.0 + std::fabs(change)));
    EXPECT_NEAR(k.h + k.infdep, 0.001, 1e-12);
}

} // namespace
