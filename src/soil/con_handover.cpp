#include "soil/con_handover.h"

#include "framework/run_state.h"
#include "soil/soil_state.h"

void soil_infil_vol_taken(main_var_struct* var) {
    double* vol = var->soil->ov_infil_vol;
    for (int j = 1; j <= var->num_cells; ++j)
        vol[j] = 0.0;
}

void soil_column_fluxes_taken(main_var_struct* var) {
    soil_state& soil = *var->soil;
    for (int j = 1; j <= var->num_cells; ++j) {
        if (soil.soil_exfil_vol) soil.soil_exfil_vol[j] = 0.0;
        if (soil.L1L2_Flux) soil.L1L2_Flux[j] = 0.0;
        if (soil.bottom_flux) soil.bottom_flux[j] = 0.0;
    }
}

void soil_exfil_con_mass_taken(main_var_struct* var, int i, int j, double x) {
    var->soil->ov_exfil_con_mass[i][j] -= x;
}

void soil_exfil_con_mass_add(main_var_struct* var, int i, int j, double x) {
    var->soil->ov_exfil_con_mass[i][j] += x;
}
