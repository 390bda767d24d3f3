// Infiltration through a rain event on hand-built grids: the water ledger of the surface and
// the soil accounts, and results that do not depend on the thread count.
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "soil/infil_init.h"
#include "soil/infiltrate.h"
#include "soil/soil_fixture.h"
#include "soil/soil_moisture.h"
#include "soil/soil_state.h"
#include "run/scheduler.h"

namespace {

enum class method { green_ampt, redist, layered };

class InfilRuns : public soil_test::SoilTest {
  protected:
    // A run of the method over `rows` x `cols` active cells whose soils vary from cell to cell.
    void method_run(method m, int rows, int cols) {
        const std::vector<std::string> pattern(rows, std::string(cols, '1'));
        make_run(pattern, [&](main_var_struct& var) {
            var.input->green_ampt = m == method::green_ampt;
            var.input->inf_redist = m == method::redist;
            var.input->inf_layered_soil = m == method::layered;
            var.input->sm_accounting = m != method::green_ampt;
            var.soil->conductivity = var.soil->capillary = var.soil->porosity =
                var.soil->pore_index = var.soil->residual_sat = m != method::layered;
        });
        for (int i = 1; i <= var->num_cells; ++i) {
            const double a = (i % 7) / 7.0, b = (i % 5) / 5.0;
            if (m != method::layered) {
                var->soil->ks_map[i] = (0.5 + 2.0 * a) * 1e-6;
                var->soil->hc_map[i] = 0.05 + 0.1 * b;
                var->soil->phi_map[i] = 0.4 + 0.05 * a;
                var->soil->thr_map[i] = 0.05;
                var->soil->lam_map[i] = 0.2 + 0.2 * b;
                var->soil->thi[i] = 0.1 + 0.2 * b;
                if (m == method::redist) {
                    var->soil->field_capacity[i] = 0.3;
                    var->soil->Wp[i] = 0.1;
                }
            } else {
                var->soil->soiltype[i] = 1 + i % 3;
            }
        }
        for (int t = 1; t <= 3; ++t) {
            layered& s = var->soil->soil_layers[t];
            for (int k = 1; k <= 3; ++k) {
                ly(s, LY_KS, k) = 0.5 / (t * k);
                ly(s, LY_SUCTION, k) = 5.0 + 5.0 * k;
                ly(s, LY_POROSITY, k) = 0.45 - 0.02 * k;
                ly(s, LY_FIELD_CAP, k) = 0.3;
                ly(s, LY_WILTING, k) = 0.12;
                ly(s, LY_RESIDUAL, k) = 0.05;
                ly(s, LY_PORE_INDEX, k) = 0.3;
            }
            ly(s, LY_THICKNESS, 1) = 5.0 * t;
            ly(s, LY_THICKNESS, 2) = 20.0;
        }
        if (m == method::layered)
            for (int i = 1; i <= var->num_cells; ++i)
                for (int k = 1; k <= 3; ++k)
                    var->soil->THETA_ML[i][k] = 0.15 + 0.02 * k;
        main_infil_init(var.get());
        var->soil->event_inf_steps = 1;
        var->soil->event_running = 1; // an event is on: no jump of the clocks
        start_clocks(30.0);
    }
    // `steps` passes of rain (m/s, varying by cell) then infiltration and accounting.
    double rain_steps(int steps, double rate) {
        double rain = 0.0;
        for (int n = 1; n <= steps; ++n) {
            const double r = n <= steps / 2 ? rate : 0.0;
            for (int i = 1; i <= var->num_cells; ++i) {
                const double d = r * (0.5 + (i % 4) * 0.5) * clock_dt;
                var->ov->h[i] += d;
                rain += d * 100.0;
            }
            tick();
            sched_after_step(var.get(), mainloop_infiltrate(var.get()));
            mainloop_soil_moisture(var.get());
        }
        return rain;
    }
    double total(const double* a) const {
        double s = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            s += a[i];
        return s;
    }
};

TEST_F(InfilRuns, RainIsOnTheSurfaceOrInTheSoil) {
    for (method m : {method::green_ampt, method::redist, method::layered}) {
        method_run(m, 3, 4);
        const double soil_start = var->input->sm_accounting ? total(var->soil->Ws1) : 0.0;
        const double rain = rain_steps(240, 2e-5);
        const double surface = total(var->ov->h) * 100.0;
        EXPECT_GT(var->soil->tot_infil_vol, 0.1 * rain);
        EXPECT_NEAR(rain, surface + var->soil->tot_infil_vol, 1e-6 * rain) << static_cast<int>(m);
        if (!var->input->sm_accounting) continue;
        // What entered the soil is held in the accounts or left through their bottom.
        const double held = (total(var->soil->Ws1) - soil_start) / 100.0 * 100.0;
        const double drained = total(var->soil->bottom_flux) / 100.0 * 100.0;
        EXPECT_NEAR(var->soil->tot_infil_vol, held + drained, 1e-6 * var->soil->tot_infil_vol)
            << static_cast<int>(m);
    }
}

TEST_F(InfilRuns, ResultsDoNotDependOnTheThreadCount) {
    const int threads = omp_get_max_threads();
    for (method m : {method::green_ampt, method::redist, method::layered}) {
        std::vector<std::vector<double>> results;
        for (int t : {1, 8}) {
            omp_set_num_threads(t);
            method_run(m, 50, 60); // enough cells for the loops to run on threads
            var->ov->sw.ov_boundary = 1;
            var->ov->boundary_type.alloc(var->num_cells, "boundary_type");
            for (int i = 1; i <= var->num_cells; i += 97)
                var->ov->boundary_type[i] = 2;
            rain_steps(20, 3e-5);
            std::vector<double> r;
            for (const double* a : {var->ov->h.get(), var->soil->infdep.get(), var->soil->fav.get(),
                                    var->soil->infdep_all.get()})
                r.insert(r.end(), a + 1, a + var->num_cells + 1);
            if (var->soil->teta_n != nullptr)
                r.insert(r.end(), var->soil->teta_n + 1, var->soil->teta_n + var->num_cells + 1);
            if (var->soil->wetdep != nullptr)
                r.insert(r.end(), var->soil->wetdep + 1, var->soil->wetdep + var->num_cells + 1);
            if (var->soil->Ws1 != nullptr)
                r.insert(r.end(), var->soil->Ws1 + 1, var->soil->Ws1 + var->num_cells + 1);
            r.push_back(var->soil->tot_infil_vol);
            r.push_back(var->balance->tot_ov_head_bound_in_vol);
            results.push_back(r);
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        EXPECT_GT(results[0].back(), 0.0);
        for (std::size_t k = 0; k < results[0].size(); ++k)
            ASSERT_EQ(results[0][k], results[1][k]) << static_cast<int>(m) << " entry " << k;
    }
    omp_set_num_threads(threads);
}

} // namespace

// A run without an infiltration method makes no soil columns; its infiltration clock can still
// come due (the clocks move at an event's start and between events), and the step then leaves
// the surface as it is.
TEST_F(InfilRuns, NoMethodNoStep) {
    make_run({"111", "111"});
    start_clocks(30.0);
    for (int i = 1; i <= var->num_cells; ++i)
        var->ov->h[i] = 0.01;
    tick();
    sched_after_step(var.get(), mainloop_infiltrate(var.get()));
    EXPECT_EQ(var->soil->tot_infil_vol, 0.0);
    for (int i = 1; i <= var->num_cells; ++i)
        EXPECT_EQ(var->ov->h[i], 0.01);
}
