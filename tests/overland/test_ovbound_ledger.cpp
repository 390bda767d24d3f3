// The run's water ledger with every overland boundary code, BMPs, a dike and its low spots on:
// rain (also on boundary and BMP cells), the boundary step, the BMP step and the routing
// step in loop order on a tilted grid; the overland, BMP and whole ledgers close to round-off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bound_fixture.h"
#include "forcing/forcing_state.h"
#include "forcing/rain_surface.h"
#include "overland/overland_options.h"
#include "snow/snow_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/overland_state.h"
#include "overland/routing.h"
#include "soil/soil_state.h"
#include "run/scheduler.h"

using bound_test::make_state;
using bound_test::printed;

namespace {

elv_struct g_curve = bound_test::make_curve({0.0, 1.0}, {0.0, 0.5});

// Cell number of grid row r, column c on the 6 x 6 grid.
int cell(int r, int c) {
    return (r - 1) * 6 + c;
}

struct ledger {
    double overland = 0.0; // overland in minus out, m3
    double bmp = 0.0;      // BMP in minus out minus storage, m3
    double whole = 0.0;    // everything in minus out minus storage, m3
};

ledger balance(const main_var_struct* var, double initial) {
    const BMP_struct& b = *var->ov->BMP;
    const double dx2 = var->gridsize * var->gridsize;
    double surface = 0.0;
    for (int i = 1; i <= var->num_cells; ++i)
        surface += var->ov->h[i] * dx2;
    double stored = 0.0;
    for (int k = 1; k <= b.num_bmps; ++k)
        stored += b.vol[k] + b.soil_vol[k];
    const double boundary_in =
        var->balance->tot_ov_head_bound_in_vol + var->ov->tot_ov_q_bound_in_vol;
    const double boundary_out = var->balance->tot_ov_head_bound_out_vol +
                                var->ov->tot_ov_q_bound_out_vol +
                                var->ov->tot_ov_slope_bound_out_vol;
    ledger l;
    l.overland = (var->forcing->tot_precip_vol - b.tot_precip_vol) + var->ov->ov_cleanup_error +
                 initial + boundary_in + b.tot_vol_out -
                 (var->ov->tot_discharge_vol + surface + boundary_out + b.tot_vol_in);
    l.bmp = b.tot_precip_vol + b.tot_vol_in - (b.tot_vol_out + b.tot_evap_vol + b.tot_drain_vol) -
            stored;
    l.whole = var->forcing->tot_precip_vol + var->ov->ov_cleanup_error + initial + boundary_in -
              (var->ov->tot_discharge_vol + surface + boundary_out + stored + b.tot_evap_vol +
               b.tot_drain_vol);
    return l;
}

} // namespace

TEST(OverlandBoundaryLedger, ClosesWithBoundariesBmpsAndLowSpots) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        bound_test::files f;
        const std::string ts =
            f.write("series.ts", "KORVE_TS\nsource\nABSOLUTE\n1900 1 1 0 0 0.02\nEND_TS\n"
                                 "KORVE_TS\nsink\nABSOLUTE\n1900 1 1 0 0 -0.05\nEND_TS\n"
                                 "KORVE_TS\nstage\nABSOLUTE\n1900 1 1 0 0 99.57\nEND_TS\n");
        printed([&] {
            tsReadTSFile(ts);
            tsAddTableIndex(1, "source");
            tsAddTableIndex(2, "sink");
            tsAddTableIndex(3, "stage");
        });
        auto var = make_state(6, 6, 10.0, 0.01, 0.005);
        var->ov->sw.overtype = overtype;
        var->ov->clock.dt = 5.0;
        var->ov->clock.dt_days = 5.0 / 86400.0;
        var->now = var->ov->clock.next = var->ov->clock.last + var->ov->clock.dt_days;
        const int n = var->num_cells;

        // Boundaries.
        bound_test::add_boundaries(var.get());
        auto code = [&](int c, int type, double val) {
            var->ov->boundary_type[c] = type;
            var->ov->boundary_val[c] = val;
        };
        code(cell(2, 1), 1, 0.01); // west edge: normal depth
        code(cell(3, 1), 1, 0.01);
        code(cell(1, 5), 2, var->elev[cell(1, 5)] + 0.01); // fixed stage behind the dike
        code(cell(3, 3), 3, 3);                           // series stage
        code(cell(4, 2), 4, 1);                           // 0.02 ft3/s in
        code(cell(5, 5), 5, 2);                           // 0.05 m3/s out: mostly unmet
        code(cell(6, 1), 5, 1);                           // 0.02 m3/s in
        code(cell(2, 2), 6, 1);                           // exchange with a receiver
        code(cell(2, 3), 99, 0);
        code(cell(4, 4), 7, 2); // outflow to two receivers
        code(cell(4, 5), 99, 0);
        code(cell(5, 4), 99, 0);
        var->ov->ov_hydr_elements = std::make_unique<ov_hydr_element[]>(n + 1);
        var->ov->ov_hydr_elements[cell(2, 2)].elev_series = &g_curve;
        var->ov->ov_hydr_elements[cell(4, 4)].elev_series = &g_curve;

        // BMPs: one releasing by Manning flow, one with a soil layer and a weir outlet.
        var->overland_opts->ov_bmp = 1;
        var->ov->BMP = std::make_unique<BMP_struct>();
        BMP_struct& b = *var->ov->BMP;
        b.num_bmps = 2;
        b.GNUM.alloc(n, "g");
        b.GNUM_num.alloc(n, "gn");
        for (fixed_array_1d<double>* p : {&b.area, &b.vol, &b.Ksat, &b.det, &b.inflow_var,
                                          &b.outflow_var, &b.soil_depth, &b.soil_vol})
            p->alloc(2, "bmp");
        b.inflow_type.alloc(2, "i");
        b.outflow_type.alloc(2, "o");
        const int bc[3] = {0, cell(3, 5), cell(5, 2)};
        for (int k = 1; k <= 2; ++k) {
            b.GNUM[k] = bc[k];
            b.GNUM_num[bc[k]] = k;
        }
        b.area[1] = 30.0, b.det[1] = 0.005, b.Ksat[1] = 2.0, b.inflow_type[1] = 1;
        b.inflow_var[1] = 40.0, b.outflow_type[1] = 4, b.outflow_var[1] = 1.0;
        b.area[2] = 60.0, b.det[2] = 0.002, b.Ksat[2] = 5.0, b.inflow_type[2] = 2;
        b.inflow_var[2] = 0.001, b.outflow_type[2] = 3, b.outflow_var[2] = 0.5;
        b.soil_depth[2] = 0.3;
        var->soil->bottomfav.alloc(n, "bottomfav"); // the grid has its slopes
        for (int i = 1; i <= n; ++i)
            var->sox[i] = 0.01, var->soy[i] = 0.005;
        var->ov->bmp_clock.dt_days = var->ov->clock.dt_days;
        var->ov->bmp_clock.next = var->ov->clock.next;
        var->long_term = 1; // evaporation from the BMPs
        var->forcing->hmet_temper = 25.0;
        var->forcing->hmet_rh = 20.0;
        var->forcing->hmet_vel = 8.0;

        // A dike between columns 4 and 5 of rows 1-3 with two low spots.
        var->overland_opts->dike_map = 1;
        var->ov->dike_mask.alloc(n, "dike_mask");
        for (int r = 1; r <= 3; ++r) {
            var->ov->dike_mask[cell(r, 4)] = 2;
            var->ov->dike_mask[cell(r, 5)] = 8;
        }
        var->overland_opts->lowspot_file_given = 1;
        var->ov->num_lowspots = 2;
        var->ov->lowspots = std::make_unique<ls[]>(3);
        var->ov->lowspots[1] = {2, 4, 2, 0.8, var->elev[cell(2, 4)] + 0.003, 0.0};
        var->ov->lowspots[2] = {1, 4, 2, 0.5, var->elev[cell(1, 4)] + 0.002, 0.0};
        var->ov->low_spot_flow_cell.alloc(n + 1, "low_spot_flow_cell");

        // Rain from the rain step, on a warm surface.
        var->forcing->rain_status = 1;
        var->snow->pxtemp = -100.0;
        var->forcing->ri.alloc(n, "ri");
        var->forcing->temper_gridded.alloc(n, "temper_gridded");
        for (int i = 1; i <= n; ++i)
            var->forcing->temper_gridded[i] = 20.0;

        for (int i = 1; i <= n; ++i)
            var->ov->h[i] = 0.002 * (i % 3);
        double initial = 0.0;
        for (int i = 1; i <= n; ++i)
            initial += var->ov->h[i] * 100.0;

        double worst = 0.0;
        const int steps = 1200;
        for (int k = 0; k < steps; ++k) {
            const double rate = k < steps / 2 ? 60.0 : 0.0;
            for (int i = 1; i <= n; ++i)
                var->forcing->ri[i] = rate;
            mainloop_rain_to_overland(var.get());
            mainloop_ov_boundary(var.get());
            mainloop_ov_BMP(var.get());
            sched_after_step(var.get(), mainloop_overland_routing(var.get()));
            ASSERT_EQ(errptr.stop, 0) << "step " << k;
            var->now = var->ov->clock.next;
            const ledger l = balance(var.get(), initial);
            worst = std::max({worst, std::fabs(l.overland), std::fabs(l.bmp), std::fabs(l.whole)});
        }
        EXPECT_LT(worst / var->forcing->tot_precip_vol, 1e-11);
        // Every booking took part.
        EXPECT_GT(var->forcing->tot_precip_vol, 0.0);
        EXPECT_GT(b.tot_precip_vol, 0.0);
        EXPECT_GT(var->ov->tot_ov_slope_bound_out_vol, 0.0);
        EXPECT_GT(var->balance->tot_ov_head_bound_in_vol, 0.0);
        EXPECT_GT(var->balance->tot_ov_head_bound_out_vol, 0.0);
        EXPECT_GT(var->ov->tot_ov_q_bound_in_vol, 0.0);
        EXPECT_GT(var->ov->tot_ov_q_bound_out_vol, 0.0);
        EXPECT_GT(var->ov->tot_ov_q_bound_unmet_vol, 0.0);
        EXPECT_GT(b.tot_vol_in, 0.0);
        EXPECT_GT(b.tot_vol_out, 0.0);
        EXPECT_GT(b.tot_evap_vol, 0.0);
        EXPECT_GT(b.tot_drain_vol, 0.0);
        EXPECT_GT(b.soil_vol[2], 0.0);
        EXPECT_GT(var->ov->tot_discharge_vol, 0.0);
        EXPECT_EQ(var->ov->low_spot_flow_cell[cell(2, 4)], 1);
        EXPECT_EQ(var->ov->low_spot_flow_cell[cell(1, 5)], 1);
        // The fixed-stage cell behind the dike kept its stage.
        EXPECT_NEAR(var->ov->h[cell(1, 5)], 0.01, 1e-12);
    }
}
