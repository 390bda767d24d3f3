#include "subsurface/gw_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::vec;

void alloc_gw_arrays(main_var_struct* v) {
    const int n = v->num_cells;
    if (v->water_table || v->stream_loss || v->chan_con_trans || v->chan_sed_routing) {
        vec(v->gwbound, n, "gwbound");
        if (v->chan_explic) vec(v->river_source, n, "river_source");
        if (!v->inf_richards) {
            vec(v->elevgw, n, "elevgw");
            vec(v->gw_flux, n, "gw_flux");
        }
    }
    if (v->gw_simulation || v->ov_con_trans || v->nutrients || v->inf_richards) {
        vec(v->Adummy, n, "Adummy");
        vec(v->Bdummy, n, "Bdummy");
        vec(v->Ddummy, n, "Ddummy");
        vec(v->Edummy, n, "Edummy");
        vec(v->Fdummy, n, "Fdummy");
        vec(v->Hdummy, n, "Hdummy");
        vec(v->Qdummy, n, "Qdummy");
    }
    if (v->gw_simulation != 1) return;
    vec(v->gw_unsat_exchange, n, "gw_unsat_exchange");
    vec(v->num_unsat_cells, n, "num_unsat_cells");
    vec(v->qwell, n, "qwell");
    vec(v->qwell_static, n, "qwell_static");
    vec(v->qrecharge, n, "qrecharge");
    vec(v->source, n, "source");
    vec(v->gwh, n, "gwh");
    vec(v->elevgw_old, n, "elevgw_old");
    vec(v->TXX, n, "TXX");
    vec(v->TYY, n, "TYY");
    vec(v->DELX, n, "DELX");
    vec(v->DELY, n, "DELY");
    vec(v->STOR, n, "STOR");
    vec(v->gw_array_porosity, n, "gw_array_porosity");
    vec(v->gw_Kx_hycond, n, "gw_Kx_hycond");
    vec(v->gw_Ky_hycond, n, "gw_Ky_hycond");
    if (!v->inf_richards) {
        vec(v->bottom_elev, n, "bottom_elev");
        vec(v->A, n, "A");
        vec(v->B, n, "B");
        vec(v->C, n, "C");
        vec(v->D, n, "D");
    }
}
