// The snow step with the snow-physics depth: each updated cell's pack model starts fresh from
// its parameter vector, prepared from the step's water equivalent and depth, and sets the depth.
#include <gtest/gtest.h>

#include <cmath>

#include "snow/snap.h"
#include "snow/snowmelt.h"
#include "snow_fixture.h"

TEST(SnapStep, PreparesTheVectorAndTakesTheDepth) {
    auto var = snow_test::make_snow_state(2, "EB_SNOW");
    var->snow->sw.snap_snow_depth = 1;
    snow_test::set_weather(var.get(), -5.0);
    var->forcing->hmet_temper = -6.0;
    snow_test::lay_pack(var.get(), 0.1);
    snow_state& s = *var->snow;
    s.snowdepth_m[1] = 0.3; // a depth: p[5] from it
    s.snowdepth_m[2] = 0.0; // none: ten times the water equivalent
    s.H_Val[1] = s.H_Val[2] = 4.0;
    double expect[3] = {};
    for (int i = 1; i <= 2; ++i) {
        // A saved state that a restore would use instead of the parameter vector.
        s.sn_stat[i][21] = 1.0;
        s.sn_stat[i][2] = 999.0;
        double p[12];
        for (int k = 1; k <= 11; ++k)
            p[k] = s.snap_korve_params[i][k];
        p[5] = i == 1 ? 30.0 : 100.0;
        p[6] = 10.0;
        fixed_array_2d<double> st;
        st.alloc(1, 23, "st");
        fixed_array_3d<double> w;
        w.alloc(1, 51, 5, "w");
        SNAP(0, 0.4, -6.0, 70.0, 2.0, 0, 0, 0, p[1], p[2], p[3], p[4], p[5], p[6], p[7], 3600,
             st[1], w[1], p[9], p[10], p[11], i);
        expect[i] = p[5];
    }
    snow_melt(var.get(), 3600.0);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_DOUBLE_EQ(s.snap_korve_params[i][5], expect[i]) << i;
        EXPECT_EQ(s.snowdepth_m[i], s.snap_korve_params[i][5] / 100.0) << i;
        EXPECT_GT(s.snowdepth_m[i], 0.0) << i;
        EXPECT_EQ(s.sn_stat[i][21], 1.0) << i;
    }
    EXPECT_GT(s.snowdepth_m[1], 0.3); // new snow at the pack model's 0.08
}
