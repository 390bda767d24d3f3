// Helpers of the permafrost tests: a soil description of one type built in memory (one layer
// or several, nodes at given depths) and a run state whose permafrost cells use it.
#pragma once

#include <vector>

#include "framework/run_state.h"
#include "snow/permafrost_heat.h"
#include "snow/permafrost_soil.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"

namespace perma_test {

// One layer's properties.
struct layer {
    double bottom = 100.0, Tf = 0.0, theta = 0.3, a = 0.1, b = -1.0, c = 1.0;
    double k_th = 2.0, k_fr = 2.0, cvol = 2.0e6;
};

// Type 1 with nodes at `depths` and the given layers.
inline void describe(permalayered& p, const std::vector<double>& depths,
                     const std::vector<layer>& layers = {layer{}}) {
    const int n = static_cast<int>(depths.size()), L = static_cast<int>(layers.size());
    p.num_types = 1;
    p.max_layers = L;
    p.max_nodes = n;
    p.max_init = 2;
    for (auto* a : {&p.Thick, &p.Tfr, &p.Wvol, &p.Wunf, &p.Aclv, &p.Bclv, &p.Cclv, &p.Cond_th,
                    &p.Cond_fr, &p.Cvol})
        a->alloc(1, L, "test");
    for (int m = 1; m <= L; ++m) {
        const layer& l = layers[m - 1];
        p.Thick[1][m] = l.bottom;
        p.Tfr[1][m] = l.Tf;
        p.Wvol[1][m] = l.theta;
        p.Aclv[1][m] = l.a;
        p.Bclv[1][m] = l.b;
        p.Cclv[1][m] = l.c;
        p.Cond_th[1][m] = l.k_th;
        p.Cond_fr[1][m] = l.k_fr;
        p.Cvol[1][m] = l.cvol;
    }
    p.layer_nums.alloc(1, "test");
    p.layer_nums[1] = L;
    p.Dn_nums.alloc(1, "test");
    p.Dn_nums[1] = n;
    p.Dn_init_nums.alloc(1, "test");
    p.Dn_out_nums.alloc(1, "test");
    p.Depth.alloc(1, n, "test");
    for (int j = 1; j <= n; ++j)
        p.Depth[1][j] = depths[j - 1];
    p.Q1.alloc(n + 1, "test");
    p.P1.alloc(n + 1, "test");
}

// Evenly spaced depths from 0 to `bottom` (m) with `n` nodes.
inline std::vector<double> even(double bottom, int n) {
    std::vector<double> d(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        d[static_cast<size_t>(j)] = bottom * j / (n - 1);
    return d;
}

// Gives a run state of N cells the permafrost arrays of its type-1 description, with the
// cells of `masked` in the mask, every column at temperature T0.
inline void install(main_var_struct* var, const std::vector<int>& masked, double T0) {
    snow_state& sn = *var->snow;
    const int N = var->num_cells, D = sn.perma_soil.max_nodes;
    sn.permaf_mask.alloc(N, "test");
    sn.GIPL_soiltype.alloc(N, "test");
    sn.perma_tem.alloc(N, D, "test");
    sn.U1.alloc(D, "test");
    sn.gipl_temperature.alloc(N, "test");
    for (int i : masked) {
        sn.permaf_mask[i] = 1;
        sn.GIPL_soiltype[i] = 1;
        for (int j = 1; j <= D; ++j)
            sn.perma_tem[i][j] = T0;
    }
    gipl_alloc_work(var);
}

} // namespace perma_test
