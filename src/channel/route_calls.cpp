// Interim bodies of the routing scheme's neighbour calls: trapezoidal stream links only, plain
// weir inflow from the cells, no lakes or structures. They give way to the cross-section,
// discharge, exchange and lake modules as those land.
#include "channel/route_calls.h"

#include <cmath>

#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/timeseries.h"

void chan_xsec(main_var_struct* v, int mode, double** area) {
    for (int l = 1; l <= v->links; ++l) {
        if (!is_trapezoid(v->ltype[l])) continue;
        const int ld = v->ldex[l];
        for (int n = 1; n <= v->nx[l]; ++n) {
            const double b = v->bottom[n][ld], z = v->sslope[n][ld];
            if (mode == 1) {
                double a = area[n][l];
                if (a < 0.0) a = area[n][l] = 0.0;
                double y = 0.0;
                if (a > 0.0) y = z > 0.0 ? (std::sqrt(4.0 * z * a + b * b) - b) / (2.0 * z) : a / b;
                v->chan_depth[n][l] = y;
                v->yp[n][l] = v->bel[n][l] + y;
                const double p = b + 2.0 * y * std::sqrt(z * z + 1.0);
                v->conv[n][l] = y > 0.0 ? v->strick[l] * a * std::pow(a / p, 2.0 / 3.0) : 0.0;
            } else if (mode == 2) {
                const double y = v->yp[n][l] - v->bel[n][l];
                if (y > 0.0) {
                    const double p = b + 2.0 * y * std::sqrt(z * z + 1.0);
                    const double a = (z * y + b) * y;
                    area[n][l] = a;
                    v->topw[n][l] = 2.0 * y * z + b;
                    v->conv[n][l] = std::pow(a / p, 2.0 / 3.0) * v->strick[l] * a;
                } else {
                    area[n][l] = v->topw[n][l] = v->conv[n][l] = 0.0;
                }
            }
        }
    }
}

bool chan_lake_takeover(main_var_struct*) { return true; }

int chan_update_flux(main_var_struct* v, double** q, double**, double, double) {
    auto w = [v](int n, int l) { return v->chan_depth[n][l] + v->bel[n][l]; };
    for (int l = v->links; l >= 1; --l) {
        if (is_structure_lake_or_flooded(v->ltype[l])) continue;
        const int nx = v->nx[l];
        if (l != v->links) {
            const int d = v->dslink[l];
            const double s = (w(nx, l) - w(1, d)) / ((v->chan_dx[d] + v->chan_dx[l]) / 2.0);
            q[nx][l] = s >= 0.0 ? v->conv[nx][l] * std::sqrt(s) : -v->conv[1][d] * std::sqrt(-s);
        }
        for (int n = nx - 1; n >= 1; --n) {
            const double s = (w(n, l) - w(n + 1, l)) / v->chan_dx[l];
            q[n][l] = s >= 0.0 ? v->conv[n][l] * std::sqrt(s) : -v->conv[n + 1][l] * std::sqrt(-s);
        }
    }
    const int L = v->links, n = v->nx[L];
    if (!v->head_bound) {
        const double s0 = (v->bel[n - 1][L] - v->bel[n][L]) / v->chan_dx[L];
        q[n][L] = v->conv[n][L] * std::sqrt(s0);
    } else {
        q[n][L] = q[n - 1][L] + v->chan_dx[L] * v->qlat[n][L];
        if (v->chan_point_inputs) q[n][L] += v->chan_point_Q[n + L * v->node_dim];
    }
    return 0;
}

double chan_update_areas(main_var_struct* v, double** q, double** area, double dt, double,
                         double* sewer, double* out) {
    double in = 0.0, outsum = 0.0;
    for (int l = 1; l <= v->links; ++l) {
        if (is_structure_lake_or_flooded(v->ltype[l])) continue;
        const double dx = v->chan_dx[l];
        for (int n = 1; n <= v->nx[l]; ++n) {
            const double V = dx * area[n][l];
            const double lt = dx * v->qlat[n][l] * dt;
            if (lt > 0.0)
                in += lt;
            else
                outsum += lt;
            double dv = lt;
            const bool hb_outlet = v->head_bound == 1 && l == v->links && n == v->nx[l];
            if (n == 1 && v->ndep[l] == 0) {
                dv += (v->first_order_chan_q - q[1][l]) * dt;
            } else if (n == 1) {
                for (int i = 1; i <= v->ndep[l]; ++i) {
                    const int u = v->uslinks[l][i];
                    dv += dt * q[v->nx[u]][u];
                }
                dv -= q[1][l] * dt;
            } else if (hb_outlet) {
                dv = 0.0;
            } else {
                dv += (q[n - 1][l] - q[n][l]) * dt;
            }
            if (v->chan_point_inputs) dv += v->chan_point_Q[n + l * v->node_dim] * dt;
            area[n][l] = (V + dv) / dx;
        }
    }
    *sewer = 0.0;
    *out += outsum;
    return in;
}

int gw_chan_exchange(main_var_struct*) { return 0; }

double chan_lateral_inflow(main_var_struct* v, double step, double* hb_in, double* hb_out) {
    *hb_in = *hb_out = 0.0;
    const double A = v->gridsize * v->gridsize;
    for (int s = 1; s <= v->streamcells; ++s)
        for (int k = 1; k <= v->gst_ncellsingrid[s]; ++k) v->gst_qlat[s][k] = 0.0;
    for (int s = 1; s <= v->streamcells; ++s)
        for (int k = 1; k <= v->gst_ncellsingrid[s]; ++k) {
            const int l = v->gst_link[s][k], j = v->gst_node[s][k], c = v->gst_gnum[s][k];
            if (is_structure_lake_or_flooded(v->ltype[l])) continue;
            const double L = v->chan_dx[l] * v->gst_pct[s][k];
            const double h = v->h[c];
            double q = h > 1e-16 ? 3.40978982734 * L * std::pow(h, 1.5) : 0.0;
            const double vol = q * step;
            if (h * A - vol < -1e-16) {
                q = h * A / step;
                v->h[c] = 0.0;
            } else {
                v->h[c] -= vol / A;
            }
            v->qlat[j][l] += q / v->chan_dx[l];
            v->gst_qlat[s][k] += q;
        }
    return 0.0;
}

void chan_lake_calcs(main_var_struct*) {}

int chan_head_bound(main_var_struct* v) {
    if (v->bound_ts_given == 1) v->bound_depth = tsValFromTime(v->now, v->bound_ts_ptr);
    const int L = v->links, n = v->nx[L];
    v->yp[n][L] = v->bel[n][L] + v->bound_depth;
    v->chan_depth[n][L] = v->bound_depth;
    return 0;
}
