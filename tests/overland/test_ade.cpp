// The ADE and ADE-PC schemes through the overland step on small synthetic grids: steady state
// against rain x area, water ledgers, stability control and its stops, thread independence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "overland/ade.h"
#include "overland/ov_grid.h"

using ov_test::grid_spec;
using ov_test::make_grid;

namespace {

struct run_state_ptr {
    main_var_struct* p;
    explicit run_state_ptr(main_var_struct* mv) : p(mv) {}
    ~run_state_ptr() { delete p; }
    main_var_struct* operator->() const { return p; }
    operator main_var_struct*() const { return p; }
};

void clear_errors() {
    errptr.code = ERR_NONE;
    errptr.stop = 0;
}

} // namespace

// Uniform rain on a tilted plane: the outlet discharge rises to rain x area and the water
// ledger closes to round-off at every step.
TEST(OverlandAde, TiltedPlaneReachesSteadyStateAndLedgerCloses) {
    for (int overtype : {2, 3}) {
        SCOPED_TRACE("overtype " + std::to_string(overtype));
        clear_errors();
        grid_spec g;
        g.rows = 8;
        g.cols = 8;
        g.dt = 5.0;
        g.manning = 0.02;
        g.overtype = overtype;
        run_state_ptr mv(make_grid(g));
        const double rate = 50.0; // mm/h
        const double steady = rate / 3600000.0 * mv->num_cells * g.dx * g.dx;
        // ADE-PC alternates its sweep order from step to step and its outlet discharge with
        // it, so the rise is followed on the mean of two steps.
        double prev_q = 0.0, last_pair = 0.0, max_ledger = 0.0;
        const int steps = static_cast<int>(3 * 3600 / g.dt);
        for (int k = 0; k < steps; ++k) {
            ov_test::step(mv, rate);
            ASSERT_EQ(errptr.stop, 0);
            max_ledger = std::max(max_ledger, ov_test::ledger_error(mv));
            const double pair = (prev_q + mv->q_outlet) / 2.0;
            if (k > steps / 10 && k % 2 == 1) {
                EXPECT_GE(pair, last_pair * (1 - 1e-6)) << "step " << k;
            }
            if (k % 2 == 1) last_pair = pair;
            prev_q = mv->q_outlet;
        }
        EXPECT_GT(last_pair, 0.0);
        EXPECT_NEAR(last_pair, steady, 1e-3 * steady);
        EXPECT_LT(max_ledger, 1e-9);
        EXPECT_DOUBLE_EQ(mv->discharge_vol_sum, mv->tot_discharge_vol);
    }
}
