/*
 * Bodies of the cell verbs: each adds its caller's depth to h of cell c, save the bank floor,
 * which only clears a negative depth.
 */
#include "overland/cell_water.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_take_bank_exchange(main_var_struct* var, int c, double dh) {
    var->ov->h[c] += dh;
}

void ov_floor_bank_cell(main_var_struct* var, int c) {
    // A negative depth down to -1e-16 stays as it is.
    if (var->ov->h[c] < -1e-16) var->ov->h[c] = 0.0;
}

void ov_take_melt(main_var_struct* var, int c, double d) {
    var->ov->h[c] += d;
}

void ov_take_exfiltration(main_var_struct* var, int c, double d) {
    var->ov->h[c] += d;
}

void ov_take_sewer_outflow(main_var_struct* var, int c, double d) {
    var->ov->h[c] += d;
}
