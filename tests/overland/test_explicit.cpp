// The explicit overland scheme on small synthetic grids: division of the step and its carried
// length, sweep order, face discharges, the outlet drain, lakes, dikes with low spots, head
// cells, agreement with ADE on a tilted plane and thread independence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <omp.h>
#include <string>
#include <vector>

#include "bound_fixture.h"
#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/dikes.h"
#include "overland/explicit_scheme.h"
#include "overland/ov_grid.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"

using bound_test::printed;
using ov_test::grid_spec;
using ov_test::make_grid;
using ov_test::run_state_ptr;

namespace {

// A flat (or eastward-falling) grid of rows x cols cells of 10 m, Manning n 0.03, with channel
// routing on (so the outlet keeps its water) unless `drain`.
bound_test::state_ptr flat_grid(int rows, int cols, bool drain = false, double slope_x = 0.0) {
    ov_test::clear_errors();
    grid_spec g;
    g.rows = rows;
    g.cols = cols;
    g.slope_x = slope_x;
    g.slope_y = 0.0;
    g.overtype = 1;
    bound_test::state_ptr var(make_grid(g));
    var->input->chan_explic = drain ? 0 : 1;
    return var;
}

// Occurrences of `what` in `text`.
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

double route(main_var_struct* var, double dt, std::string* out = nullptr) {
    double r = 0.0;
    const std::string s = printed([&] { r = route_overland_adtv_wetlands(var, dt); });
    if (out) *out = s;
    return r;
}

} // namespace

// One division: the step runs as three passes of dt/3, the next four calls start with dt/3,
// the fifth with dt again and the reset line.
TEST(OverlandExplicit, DivisionIsCarriedForFourSteps) {
    // Downhill, so that the water runs on without swinging back.
    const auto owner = flat_grid(1, 3, false, 0.01);
    main_var_struct* var = owner.get();
    var->ov->h[1] = 0.03; // moves 0.071 m across its face in 60 s, 0.024 m in 20 s
    std::vector<std::string> out(6);
    std::vector<long long> passes(6);
    for (int k = 0; k < 6; ++k) {
        const long long before = var->ov->ov_explicit ? var->ov->ov_explicit->cell_passes : 0;
        route(var, 60.0, &out[static_cast<size_t>(k)]);
        passes[static_cast<size_t>(k)] =
            (var->ov->ov_explicit->cell_passes - before) / var->num_cells;
    }
    EXPECT_EQ(count_of(out[0], " *Changing overland time step to 20.00 seconds...\n"), 1);
    EXPECT_EQ(count_of(out[0], "need to split...(x-dir)"), 1) << out[0];
    EXPECT_EQ(passes[0], 3);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(out[static_cast<size_t>(k)], "") << "call " << k + 1;
        EXPECT_EQ(passes[static_cast<size_t>(k)], 3) << "call " << k + 1;
    }
    EXPECT_EQ(out[5], "Resetting time step to 60.00 for overland flow...\n");
    EXPECT_EQ(passes[5], 1);
    EXPECT_NEAR(ov_test::storage(var), 0.03 * 100.0, 1e-12);
    EXPECT_EQ(var->ov->ov_cleanup_error, 0.0);
}

// Five divisions at most: a pass of dt/243, the too-small line once, and the call runs on at
// that length; a cell that would still be drawn below zero gives exactly what it holds.
TEST(OverlandExplicit, FiveDivisionsThenTooSmall) {
    const auto owner = flat_grid(1, 2);
    main_var_struct* var = owner.get();
    var->ov->h[1] = 5.0;
    std::string out;
    route(var, 60.0, &out);
    for (const char* len : {"20.00", "6.67", "2.22", "0.74", "0.25"})
        EXPECT_EQ(
            count_of(out, std::string(" *Changing overland time step to ") + len + " seconds...\n"),
            1)
            << len;
    EXPECT_EQ(count_of(out, " *Changing"), 5);
    EXPECT_EQ(count_of(out, " *Time step to small to divide, continuing with current time step\n"),
              1);
    EXPECT_DOUBLE_EQ(var->ov->ov_explicit->last_dt, 60.0 / 243.0);
    EXPECT_EQ(var->ov->ov_explicit->steps_more, 4);
    for (int i = 1; i <= 2; ++i)
        EXPECT_GE(var->ov->h[i], 0.0);
    EXPECT_EQ(var->ov->ov_cleanup_error, 0.0);
    EXPECT_NEAR(ov_test::storage(var), 5.0 * 100.0, 1e-9);
}

// A cell that loses over two faces, each of which alone leaves it water, but both together more
// than it holds: the pass is divided (the cell's own diagnostic line) and nothing is created.
TEST(OverlandExplicit, CellLosingOverTwoFacesIsDivided) {
    const auto owner = flat_grid(1, 3);
    main_var_struct* var = owner.get();
    var->ov->h[2] = 0.02; // each face moves 0.013 m of it in 60 s
    std::string out;
    route(var, 60.0, &out);
    EXPECT_EQ(count_of(out, "need to split...(x-dir)"), 1) << out;
    EXPECT_EQ(count_of(out, " *Changing overland time step to 20.00 seconds...\n"), 1) << out;
    EXPECT_EQ(var->ov->ov_cleanup_error, 0.0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_GT(var->ov->h[i], 0.0) << i;
    EXPECT_NEAR(ov_test::storage(var), 0.02 * 100.0, 1e-12);
}

// A pass of 0.005 s or less is not divided: the failing face bars division and prints once.
TEST(OverlandExplicit, ShortPassIsNotDivided) {
    const auto owner = flat_grid(1, 2);
    main_var_struct* var = owner.get();
    var->ov->h[1] = 5.0;
    std::string out;
    route(var, 0.004, &out);
    EXPECT_EQ(count_of(out, " *Changing"), 0);
    EXPECT_EQ(count_of(out, "need to split...(x-dir)"), 1);
    EXPECT_EQ(var->ov->ov_explicit->steps_more, 0);
}

// The sweep order alternates from call to call (forms A and C): the first sweep's diagnostic
// is printed first, and a division restarts before the second sweep.
TEST(OverlandExplicit, SweepOrderAlternates) {
    for (bool lake : {false, true}) {
        SCOPED_TRACE(lake ? "channel lake" : "no lake");
        const auto owner = flat_grid(3, 3);
        main_var_struct* var = owner.get();
        if (lake) bound_test::add_channel_lake(var, {9}, 99.0, 0.0);
        const std::string x = lake ? "]x:" : "(x-dir)";
        const std::string y = lake ? "]y:" : "(y-dir)";
        for (int call = 1; call <= 2; ++call) {
            std::fill(var->ov->h + 1, var->ov->h + var->num_cells + 1, 0.0);
            var->ov->h[1] = 0.5;
            // A fresh state for each call, the second with the parity the first call leaves.
            var->ov->ov_explicit = std::make_unique<explicit_state>();
            var->ov->ov_explicit->callnum = call == 1 ? 0 : 1;
            std::string out;
            route(var, 60.0, &out);
            const size_t px = out.find(x), py = out.find(y);
            ASSERT_NE(call == 1 ? py : px, std::string::npos) << out;
            if (call == 1)
                EXPECT_LT(py, std::min(px, out.size())) << out;
            else
                EXPECT_LT(px, std::min(py, out.size())) << out;
        }
    }
}

// One face, one pass: the unit-width flux of the face rules, the depth it moves, and after
// the call discharges in m3/s; faces that carry nothing hold 0.
TEST(OverlandExplicit, FaceDischargeAfterTheCall) {
    struct face_case {
        const char* name;
        double h1, h2, ret, S0;
        double expect_q; // m2/s, from the face rule
    };
    const double n = 0.03, dx = 10.0;
    auto man = [&](double S, double d) {
        return (S >= 0 ? 1 : -1) * std::sqrt(std::fabs(S)) / n * std::pow(d, 5.0 / 3.0);
    };
    const std::vector<face_case> cases = {
        {"downhill", 0.01, 0.0, 0.0, 0.0, man(0.001, 0.01)},
        {"from a higher neighbour at its depth", 0.0, 0.02, 0.0, 0.0, man(-0.002, 0.02)},
        {"owner below its retention takes nothing", 0.001, 0.02, 0.002, 0.0, 0.0},
        {"level water on flat ground", 0.01, 0.01, 0.0, 0.0, man(1e-20, 0.01)},
        {"neighbour higher", 0.01, 0.03, 0.0, 0.0, man(-0.002, 0.03)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = flat_grid(1, 2);
        main_var_struct* var = owner.get();
        var->ov->h[1] = c.h1;
        var->ov->h[2] = c.h2;
        var->ov->retent_dep[1] = var->ov->retent_dep[2] = c.ret;
        const double expect = c.expect_q;
        route(var, 1.0);
        EXPECT_NEAR(var->ov->qx[1], dx * expect, 1e-15 + 1e-12 * std::fabs(dx * expect));
        EXPECT_EQ(var->ov->qx[2], 0.0);
        EXPECT_EQ(var->ov->qy[1], 0.0);
        EXPECT_NEAR(var->ov->h[2], c.h2 + expect * 1.0 / dx, 1e-15);
    }
}

// Faces owned by wetland cells: seepage through the layer, Manning flow above it at the
// neighbour's roughness, and the blend towards the layer velocity below the transition depth.
TEST(OverlandExplicit, WetlandFaces) {
    const double Lw = 0.1, Kw = 0.01, Tw = 0.05, Vw = 0.02, Nw = 0.05, dx = 10.0;
    auto man = [](double S, double d, double n) {
        return (S >= 0 ? 1 : -1) * std::sqrt(std::fabs(S)) / n * std::pow(d, 5.0 / 3.0);
    };
    struct wet_case {
        const char* name;
        double h1, h2, ret2;
        bool wet2;
        double expect_q; // m2/s
    };
    const double S3 = 0.013, d3 = 0.03;
    const std::vector<wet_case> cases = {
        {"within the layer, to a lower plain cell", 0.05, 0.0, 0.0, false, 0.05 * 0.005 * Kw},
        {"above the layer, at the neighbour's roughness", 0.3, 0.0, 0.0, false,
         man(0.03, 0.2, 0.04)},
        {"wetland to wetland below the transition depth", 0.13, 0.0, 0.0, true,
         Lw * S3 * Kw + man(S3, d3, Nw) * d3 / Tw + (1 - d3 / Tw) * d3 * S3 * Vw},
        {"a higher plain cell within its retention gives nothing", 0.0, 0.05, 0.06, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = flat_grid(1, 2);
        main_var_struct* var = owner.get();
        var->ov->sw.wetlands = 1;
        var->ov->wetland_mask.alloc(var->num_cells, "wetland_mask");
        var->ov->wetland_props = std::make_unique<wland[]>(2);
        var->ov->wetland_props[1] = wland{0.0, Lw, Kw, Tw, Vw, Nw, 0.0};
        var->ov->wetland_mask[1] = 1;
        var->ov->wetland_mask[2] = c.wet2 ? 1 : 0;
        var->ov->dist_rough[2] = 0.04;
        var->ov->retent_dep[2] = c.ret2;
        var->ov->h[1] = c.h1;
        var->ov->h[2] = c.h2;
        route(var, 1.0);
        EXPECT_NEAR(var->ov->qx[1], dx * c.expect_q, 1e-15 + 1e-12 * std::fabs(dx * c.expect_q));
    }
}

// Without channel routing the outlet drains over the outlet slope, never more than it holds;
// the result is the depth it lost times dx2. With channel routing it keeps its water.
TEST(OverlandExplicit, OutletDrain) {
    struct outlet_case {
        double h, outslope;
        bool chan;
    };
    for (const auto& c : std::vector<outlet_case>{
             {0.1, 0.01, false}, {0.5, 4.0, false}, {0.0, 0.01, false}, {0.1, 0.01, true}}) {
        SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.outslope));
        const auto owner = flat_grid(1, 1, !c.chan);
        main_var_struct* var = owner.get();
        var->outslope = c.outslope;
        var->ov->h[1] = c.h;
        const double r = route(var, 60.0);
        const double q = std::sqrt(c.outslope) * std::pow(c.h, 1.666667) * 10.0 / 0.03;
        if (c.chan) {
            EXPECT_EQ(r, 0.0);
            EXPECT_EQ(var->ov->h[1], c.h);
            continue;
        }
        EXPECT_NEAR(r, (c.h - var->ov->h[1]) * 100.0, 1e-12);
        EXPECT_GE(var->ov->h[1], 0.0);
        EXPECT_NEAR(r, std::min(q * 60.0, c.h * 100.0), 1e-9);
    }
}

// A dike closes the faces its bits name on the owning cell; the low spot in it still lets
// water through after the routing.
TEST(OverlandExplicit, DikesAndLowSpots) {
    struct dike_case {
        int code;      // dike bits of cell 1
        bool lowspot;  // a low spot on its right side
        bool x_closed; // the face to the right carries nothing
        bool y_closed; // the face below carries nothing
    };
    for (const auto& c : std::vector<dike_case>{{2, false, true, false},
                                                {6, false, true, true},
                                                {8, false, false, false},
                                                {2, true, true, false}}) {
        SCOPED_TRACE(c.code * 10 + c.lowspot);
        auto var = bound_test::make_state(2, 2);
        var->ov->sw.overtype = 1;
        var->input->chan_explic = 1;
        var->overland_opts->dike_map = 1;
        var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
        var->ov->dike_mask[1] = c.code;
        if (c.lowspot) {
            var->overland_opts->lowspot_file_given = 1;
            var->ov->num_lowspots = 1;
            var->ov->lowspots = std::make_unique<ls[]>(2);
            var->ov->lowspots[1] = ls{1, 1, 2, 0.5, 100.0, 0.0};
            var->ov->low_spot_flow_cell.alloc(var->num_cells, "low_spot_flow_cell");
        }
        var->ov->h[1] = 0.05;
        route(var.get(), 10.0);
        EXPECT_EQ(var->ov->qx[1] == 0.0, c.x_closed);
        EXPECT_EQ(var->ov->qy[1] == 0.0, c.y_closed);
        EXPECT_EQ(var->ov->h[2] > 0.0, !c.x_closed || c.lowspot);
        EXPECT_NEAR(ov_test::storage(var.get()), 5.0, 1e-12);
    }
}

// A specified-head cell keeps its depth; what the faces would have given it is booked.
TEST(OverlandExplicit, HeadCellsKeepTheirDepths) {
    auto var = bound_test::make_state(1, 2);
    var->ov->sw.overtype = 1;
    var->input->chan_explic = 1;
    bound_test::add_boundaries(var.get());
    var->ov->boundary_type[2] = 2;
    var->ov->h[1] = 0.05;
    var->ov->h[2] = 0.01;
    route(var.get(), 10.0);
    EXPECT_EQ(var->ov->h[2], 0.01);
    EXPECT_GT(var->balance->tot_ov_head_bound_out_vol, 0.0);
    EXPECT_NEAR((0.05 - var->ov->h[1]) * 100.0, var->balance->tot_ov_head_bound_out_vol, 1e-12);
}

// Channel lakes (form C): their cells keep their depths, water crossing their edges is booked
// into the lake, a lake above a cell spills onto it at its depth over the cell's ground, and
// a lake never gives more than it holds.
TEST(OverlandExplicit, ChannelLakeFaces) {
    struct lake_case {
        const char* name;
        double level, volume, h1;
        int sign; // +1 water into the lake, -1 out of it, 0 nothing
    };
    for (const auto& c :
         std::vector<lake_case>{{"into the lake", 99.5, 10.0, 0.02, +1},
                                {"lake spills onto a dry cell", 100.05, 10.0, 0.0, -1},
                                {"empty lake gives nothing", 100.05, 0.0, 0.0, 0},
                                // 1e-4 m3 is far less than one step's spill: the face closes
                                {"tiny lake is never drawn below zero", 100.05, 1e-4, 0.0, 0}}) {
        SCOPED_TRACE(c.name);
        const auto owner = flat_grid(1, 2);
        main_var_struct* var = owner.get();
        bound_test::add_channel_lake(var, {2}, c.level, c.volume);
        var->ov->h[1] = c.h1;
        var->ov->h[2] = 0.3;
        const double before = c.h1 * 100.0 + c.volume;
        route(var, 5.0);
        EXPECT_EQ(var->ov->h[2], 0.3);
        const double moved = var->chan->lake_volume[1] - c.volume;
        EXPECT_EQ(moved > 0.0 ? 1 : moved < 0.0 ? -1 : 0, c.sign);
        EXPECT_NEAR(var->ov->h[1] * 100.0 + var->chan->lake_volume[1], before, 1e-12);
        EXPECT_NEAR(var->chan->lake_in_dv[1] - var->chan->lake_out_dv[1], moved, 1e-12);
        EXPECT_GE(var->chan->lake_volume[1], 0.0);
        if (c.sign == -1) {
            const double S = 0.05 / 10.0;
            const double q = std::sqrt(S) / 0.03 * std::pow(0.05, 5.0 / 3.0);
            EXPECT_NEAR(var->ov->qx[1], -10.0 * q, 1e-12);
        }
        if (c.sign == 0) {
            EXPECT_EQ(var->ov->qx[1], 0.0);
        }
    }
}

// Overland lakes (form B): one serial pass, never divided; the lake cells keep their depths
// and the lake's step volume takes what crosses its edges.
TEST(OverlandExplicit, OverlandLakeFacesNeverDivide) {
    const auto owner = flat_grid(1, 3);
    main_var_struct* var = owner.get();
    var->overland_opts->overland_lake_map = 1;
    var->ov->num_oland_lakes = 1;
    var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
    var->ov->oland_lake_mask.alloc(var->num_cells, "oland_lake_mask");
    var->ov->oland_lake_new[3] = var->ov->oland_lake_mask[3] = 1;
    var->ov->oland_lakes = std::make_unique<lk[]>(2);
    var->ov->oland_lakes[1].wse = 100.0;
    var->ov->oland_lakes[1].cell_count = 1;
    var->ov->h[1] = 3.0; // a huge flux: forms A and C would divide
    var->ov->h[2] = 0.5;
    std::string out;
    route(var, 60.0, &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(var->ov->ov_explicit->cell_passes, var->num_cells);
    EXPECT_EQ(var->ov->h[3], 0.0);
    EXPECT_GT(var->ov->oland_lakes[1].step_dvol, 0.0);
    EXPECT_NEAR(ov_test::storage(var) + var->ov->oland_lakes[1].step_dvol -
                    var->ov->ov_cleanup_error,
                350.0, 1e-9);
}

// The tilted plane under steady rain: the explicit scheme's outlet hydrograph follows ADE's
// within a few percent and both reach rain x area.
TEST(OverlandExplicit, TiltedPlaneAgreesWithAde) {
    std::vector<std::vector<double>> q(2);
    for (int overtype : {1, 2}) {
        ov_test::clear_errors();
        grid_spec g;
        g.rows = 8;
        g.cols = 8;
        g.dt = 5.0;
        g.manning = 0.02;
        g.overtype = overtype;
        run_state_ptr var(make_grid(g));
        const int steps = static_cast<int>(2 * 3600 / g.dt);
        double max_ledger = 0.0;
        printed([&] {
            for (int k = 0; k < steps; ++k) {
                ov_test::step(var, 50.0);
                q[overtype - 1].push_back(var->ov->q_outlet);
                max_ledger = std::max(max_ledger, ov_test::ledger_error(var));
            }
        });
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_LT(max_ledger, 1e-9);
    }
    const double steady = 50.0 / 3600000.0 * 64 * 100.0;
    double worst = 0.0;
    // ADE-style steps alternate the sweep order; compare means of step pairs.
    for (size_t k = 1; k < q[0].size(); k += 2) {
        const double a = (q[0][k] + q[0][k - 1]) / 2, b = (q[1][k] + q[1][k - 1]) / 2;
        worst = std::max(worst, std::fabs(a - b) / steady);
    }
    EXPECT_LT(worst, 0.05);
    EXPECT_NEAR(q[0].back(), steady, 1e-3 * steady);
    EXPECT_NEAR(q[1].back(), steady, 1e-3 * steady);
}

namespace {

// A rough, pitted grid of 2,250 cells, enough for the loops to use the threads, under heavy
// rain; `setup` adds options. Returns depths, face discharges and totals.
std::vector<double> stormy(int threads, const std::function<void(main_var_struct*)>& setup) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    ov_test::clear_errors();
    grid_spec g;
    g.rows = 50;
    g.cols = 45;
    g.noise = 0.2;
    g.overtype = 1;
    g.dt = 30.0;
    run_state_ptr var(make_grid(g));
    for (int i = 13; i <= var->num_cells; i += 13)
        var->elev[i] -= 0.2;
    ov_test::set_slopes(var);
    setup(var);
    printed([&] {
        for (int k = 0; k < 12; ++k)
            ov_test::step(var, 150.0);
    });
    omp_set_num_threads(saved);
    EXPECT_EQ(errptr.stop, 0);
    if (!var->overland_opts->overland_lake_map) { // forms A and C divided some steps; form B never divides
        EXPECT_GT(var->ov->ov_explicit->cell_passes, 12LL * var->num_cells);
    }
    std::vector<double> r(var->ov->h + 1, var->ov->h + var->num_cells + 1);
    r.insert(r.end(), var->ov->qx + 1, var->ov->qx + var->num_cells + 1);
    r.insert(r.end(), var->ov->qy + 1, var->ov->qy + var->num_cells + 1);
    r.push_back(var->ov->tot_discharge_vol);
    r.push_back(var->ov->ov_cleanup_error);
    r.push_back(static_cast<double>(var->ov->ov_explicit->cell_passes));
    if (var->chan->lake_volume) r.push_back(var->chan->lake_volume[1]);
    return r;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Forms A, B and C give the same numbers, bit for bit, with one thread and with eight.
TEST(OverlandExplicit, SameResultsWithOneAndEightThreads) {
    auto none = [](main_var_struct*) {};
    EXPECT_TRUE(same_bits(stormy(1, none), stormy(8, none)));
    auto lake = [](main_var_struct* var) {
        std::vector<int> cells;
        for (int i = 1000; i <= 1010; ++i)
            cells.push_back(i);
        double low = 1e9;
        for (int c : cells)
            low = std::min(low, var->elev[c]);
        bound_test::add_channel_lake(var, cells, low + 0.02, 500.0);
    };
    EXPECT_TRUE(same_bits(stormy(1, lake), stormy(8, lake)));
    auto overland_lake = [](main_var_struct* var) {
        var->overland_opts->overland_lake_map = 1;
        var->ov->num_oland_lakes = 1;
        var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
        var->ov->oland_lake_mask.alloc(var->num_cells, "oland_lake_mask");
        for (int i = 1000; i <= 1010; ++i)
            var->ov->oland_lake_new[i] = var->ov->oland_lake_mask[i] = 1;
        var->ov->oland_lakes = std::make_unique<lk[]>(2);
        var->ov->oland_lakes[1].wse = var->elev[1000] + 0.02;
        var->ov->oland_lakes[1].cell_count = 11;
    };
    EXPECT_TRUE(same_bits(stormy(1, overland_lake), stormy(8, overland_lake)));
}
