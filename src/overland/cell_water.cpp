#include "overland/cell_water.h"

#include "framework/coupling.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_take_bank_exchange(main_var_struct* var, int c) {
    var->ov->h[c] += var->coupling->bank_to_cell;
}

void ov_floor_bank_cell(main_var_struct* var, int c) {
    if (var->ov->h[c] < -1e-16) var->ov->h[c] = 0.0;
}

void ov_take_melt(main_var_struct* var, int c) { var->ov->h[c] += var->coupling->melt_to_cell; }

void ov_take_exfiltration(main_var_struct* var, int c) {
    var->ov->h[c] += var->coupling->exfil_to_cell;
}

void ov_take_sewer_outflow(main_var_struct* var, int c) {
    var->ov->h[c] += var->coupling->sewer_to_cell;
}
