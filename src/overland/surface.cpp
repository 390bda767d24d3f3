#include "overland/surface.h"

#include "framework/run_state.h"
#include "overland/ov_threads.h"

double compute_overland_roughness(int /*first*/, int n, const double* rough, const double* depth,
                                  const double* exponent, double* out) {
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i)
        out[i] = depth_roughness(rough[i], exponent[i], depth[i]);
    return n >= 1 ? out[n] : 0.0;
}

void refresh_overland_roughness(main_var_struct* mv) {
    if (!mv->ov_mann_exp || !mv->dist_rough) return;
    const int n = mv->num_cells;
    if (mv->roughness_exp && mv->h) {
        compute_overland_roughness(0, n, mv->dist_rough, mv->h, mv->roughness_exp,
                                   mv->ov_mann_exp);
        return;
    }
    for (int i = 1; i <= n; ++i)
        mv->ov_mann_exp[i] = mv->dist_rough[i];
}
