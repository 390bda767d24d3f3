#include "subsurface/gw_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::vec;

void alloc_gw_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    if (var->options->water_table || var->stream_loss || var->chan_con_trans || var->chan_sed_routing) {
        vec(var->gwbound, n, "gwbound");
        if (var->chan_explic) vec(var->river_source, n, "river_source");
        if (!var->inf_richards) {
            vec(var->elevgw, n, "elevgw");
            vec(var->gw_flux, n, "gw_flux");
        }
    }
    if (var->gw_simulation || var->ov_con_trans || var->options->nutrients || var->inf_richards) {
        vec(var->Adummy, n, "Adummy");
        vec(var->Bdummy, n, "Bdummy");
        vec(var->Ddummy, n, "Ddummy");
        vec(var->Edummy, n, "Edummy");
        vec(var->Fdummy, n, "Fdummy");
        vec(var->Hdummy, n, "Hdummy");
        vec(var->Qdummy, n, "Qdummy");
    }
    if (var->gw_simulation != 1) return;
    vec(var->gw_unsat_exchange, n, "gw_unsat_exchange");
    vec(var->num_unsat_cells, n, "num_unsat_cells");
    vec(var->qwell, n, "qwell");
    vec(var->qwell_static, n, "qwell_static");
    vec(var->qrecharge, n, "qrecharge");
    vec(var->source, n, "source");
    vec(var->gwh, n, "gwh");
    vec(var->elevgw_old, n, "elevgw_old");
    vec(var->TXX, n, "TXX");
    vec(var->TYY, n, "TYY");
    vec(var->DELX, n, "DELX");
    vec(var->DELY, n, "DELY");
    vec(var->STOR, n, "STOR");
    vec(var->gw_array_porosity, n, "gw_array_porosity");
    vec(var->gw_Kx_hycond, n, "gw_Kx_hycond");
    vec(var->gw_Ky_hycond, n, "gw_Ky_hycond");
    if (!var->inf_richards) {
        vec(var->bottom_elev, n, "bottom_elev");
        vec(var->A, n, "A");
        vec(var->B, n, "B");
        vec(var->C, n, "C");
        vec(var->D, n, "D");
    }
}
