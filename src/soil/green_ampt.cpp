#include "soil/green_ampt.h"

#include <climits>
#include <cmath>

int inf_gna(int n, double dt, ov_soil_cells pond, const double* thi, double* infdep, double* fav,
            const double* ks_map, const double* hc_map, const double* phi_map, int area_reduction,
            const double* area_redux, const infil_cells& cells, double* bound_in_total, double* SFM,
            double* booked) {
    const double area = cells.gridsize * cells.gridsize;
#pragma omp parallel for schedule(static) if (n >= INFIL_PARALLEL_MIN)
    for (int i = 1; i <= n; ++i)
        SFM[i] = hc_map[i] * (phi_map[i] - thi[i]);

    int bad = INT_MAX;
    // A wet cell finds its root, a dry one does not: the threads take chunks of cells as they
    // come free. Each cell's result is its own, whoever computes it. Each thread holds its own
    // copy of the pond handle, which it need not fetch again after every logarithm.
#pragma omp parallel for schedule(dynamic, 2048) reduction(min : bad) firstprivate(pond)           \
    if (n >= INFIL_PARALLEL_MIN)
    for (int i = 1; i <= n; ++i) {
        booked[i] = 0.0;
        if (pond[i] < 1e-16) {
            fav[i] = 0.0;
            ov_empty_cell(pond, i);
            continue;
        }
        if (cells.in_channel_lake(i)) {
            fav[i] = 0.0;
            continue;
        }
        const double K = ks_map[i];
        const double S = SFM[i];
        const double F0 = infdep[i];
        double f = K;
        // A saturated cell (no moisture deficit) takes water at its conductivity.
        if (S > 0.0) {
            // Cumulative depth F at the end of the step: K dt = F - F0 - S ln((F + S)/(F0 + S)).
            double F = F0 + 0.001;
            double r = 6.0;
            for (int it = 0; std::fabs(r) > 1e-6; ++it) {
                if (it == INFIL_MAX_ITERATIONS) {
                    bad = i < bad ? i : bad;
                    break;
                }
                r = S * std::log((F + S) / (F0 + S)) + (dt * K - F) + F0;
                F = F - r / (S / (F + S) - 1.0);
            }
            if (F > 1e-16) f = K * (1.0 + S / F);
        }
        if (area_reduction) f *= area_redux[i];
        const bool boundary = cells.head_boundary(i);
        if (pond[i] <= dt * f) {
            f = pond[i] / dt;
            if (boundary)
                booked[i] = pond[i] * area;
            else
                ov_empty_cell(pond, i);
        } else if (boundary) {
            booked[i] = dt * f * area;
        } else {
            ov_take_infiltration(pond, i, dt * f);
        }
        infdep[i] += dt * f;
        fav[i] = f * 360000.0;
    }
    if (cells.ov_boundary) *bound_in_total += sum_in_cell_order(booked, n);
    return bad == INT_MAX ? 0 : bad;
}
