// The routing scheme's and channel step's calls into the neighbouring channel modules. The
// overland-channel exchange, the lake take-over and the outlet boundary are interim forms
// (plain weir inflow, no take-over) until their modules land.
#include "channel/route_calls.h"

#include <cmath>

#include "channel/hydraulics.h"
#include "channel/lake_step.h"
#include "channel/linktype.h"
#include "channel/node_flux.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/timeseries.h"

void chan_xsec(main_var_struct* v, int mode, double** area) {
    ex_section(v->links, mode, v->bottom, v->sslope, v->sslope2, v->strick, v->yp, v->bel, area,
               v->conv, v->dconv, v->topw, v->nx, v->ltype, v->ldex, v->bankfull_dep,
               &v->xsec_table_exceeded, v->xarea, v->xtw, v->xk, v->numhts, v->ht_spc,
               v->num_xsec_tables, v->table_num, v->chan_depth);
}

bool chan_lake_takeover(main_var_struct*) { return true; }

int chan_update_flux(main_var_struct* v, double** q, double** area, double dt_sub, double step) {
    return update_flux(v, q, area, dt_sub, v->now, step);
}

double chan_update_areas(main_var_struct* v, double** q, double** area, double dt_sub,
                         double step, double* sewer, double* out, double* point_in,
                         double* point_out) {
    return update_areas(v, q, area, dt_sub, v->now, step, sewer, out, point_in, point_out);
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

void chan_lake_calcs(main_var_struct* v) { lake_calcs(v); }

int chan_head_bound(main_var_struct* v) {
    if (v->bound_ts_given == 1) v->bound_depth = tsValFromTime(v->now, v->bound_ts_ptr);
    const int L = v->links, n = v->nx[L];
    v->yp[n][L] = v->bel[n][L] + v->bound_depth;
    v->chan_depth[n][L] = v->bound_depth;
    return 0;
}
