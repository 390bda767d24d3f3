// The routing scheme's and channel step's calls into the neighbouring channel modules.
#include "channel/route_calls.h"

#include "channel/chan_setup.h"
#include "channel/hydraulics.h"
#include "channel/lake_takeover.h"
#include "channel/lateral_inflow.h"
#include "channel/lake_step.h"
#include "channel/node_flux.h"
#include "framework/run_state.h"
#include "subsurface/entry_points_subsurface.h"

// Passes the section geometry, tables and depths of v, together with `area`, to ex_section; mode
// and area go through unchanged.
void chan_xsec(main_var_struct* v, int mode, double** area) {
    ex_section(v->links, mode, v->bottom, v->sslope, v->sslope2, v->strick, v->yp, v->bel, area,
               v->conv, v->dconv, v->topw, v->nx, v->ltype, v->ldex, v->bankfull_dep,
               &v->xsec_table_exceeded, v->xarea, v->xtw, v->xk, v->numhts, v->ht_spc,
               v->num_xsec_tables, v->table_num, v->chan_depth);
}

// Converts lake_takeover's status code to a bool, which is true only when that code is 0.
bool chan_lake_takeover(main_var_struct* v) {
    return lake_takeover(v) == 0;
}

// Uses v->now as the time of evaluation; update_flux's -1 on an outlet failure comes back
// unchanged.
int chan_update_flux(main_var_struct* v, double** q, double** area, double dt_sub, double step) {
    return update_flux(v, q, area, dt_sub, v->now, step);
}

// Returns the lateral inflow volume; point_in and point_out may be null, as update_areas permits.
double chan_update_areas(main_var_struct* v, double** q, double** area, double dt_sub, double step,
                         double* sewer, double* out, double* point_in, double* point_out) {
    return update_areas(v, q, area, dt_sub, v->now, step, sewer, out, point_in, point_out);
}

// Returns the soil-model volume, which is already booked in qlat.
double chan_lateral_inflow(main_var_struct* v, double step, double* hb_in, double* hb_out) {
    return lateral_inflow(v, step, hb_in, hb_out);
}

void chan_lake_calcs(main_var_struct* v) {
    lake_calcs(v);
}

// Returns main_update_stream_head_bound's status unchanged.
int chan_head_bound(main_var_struct* v) {
    return main_update_stream_head_bound(v);
}
