/*
 * Takes share × store from one class of a cell's suspended sediment, clamps the store at zero, and
 * returns the amount taken.
 */
#include "quality/inlet_sediment.h"

#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"

double sed_inlet_takes(main_var_struct* var, int c, int k, double share) {
    double& store = var->quality->ov_sed->vol_sed[c][k][SED_STORE_SUSPENDED];
    const double s = share * store;
    store -= s;
    if (store < 0.0) store = 0.0;
    return s;
}
