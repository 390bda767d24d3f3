#include "overland/con_handover.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_exit_vol_taken(main_var_struct* var) {
    var->ov->ov_exit_vol = 0.0;
}

void ov_con_depths_kept(main_var_struct* var) {
    double* h_old = var->ov->h_old;
    const double* h = var->ov->h;
    for (int j = 1, n = var->num_cells; j <= n; ++j)
        h_old[j] = h[j];
}

void ov_sed_vols_cleared(main_var_struct* var, int j, int classes) {
    double* eroded = var->ov->ov_sed_vol_eroded[j];
    double* deposited = var->ov->ov_sed_vol_deposited[j];
    for (int k = 0; k <= classes; ++k)
        eroded[k] = deposited[k] = 0.0;
}

void ov_sed_deposit_capped(main_var_struct* var, int j, int k, double held) {
    double& dep = var->ov->ov_sed_vol_deposited[j][k];
    if (dep > held) dep = held;
}
