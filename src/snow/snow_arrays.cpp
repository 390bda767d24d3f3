#include "snow/snow_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::cube;
using cell_alloc::mat;
using cell_alloc::vec;

void alloc_snow_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    vec(var->Intercepted_Snow, n, "Intercepted_Snow");
    vec(var->Sublimated_from_Canopy, n, "Sublimated_from_Canopy");
    vec(var->Drip_from_Canopy, n, "Drip_from_Canopy");
    vec(var->SHD, n, "SHD");
    vec(var->LAI_Max, n, "LAI_Max");
    vec(var->LAI_Min, n, "LAI_Min");

    vec(var->alb, n, "alb");
    vec(var->Ts, n, "Ts");
    vec(var->fTs, n, "fTs");
    vec(var->snowdepth, n, "snowdepth");
    vec(var->snowdepth_m, n, "snowdepth_m");
    vec(var->Snowpack_Temp, n, "Snowpack_Temp");
    vec(var->Snowpack_Density, n, "Snowpack_Density");
    vec(var->Prev_Timestep_Temp, n, "Prev_Timestep_Temp");
    cube(var->Melt_Waves, n, 6, 3, "Melt_Waves");
    vec(var->snow_no_infil_cell, n, "snow_no_infil_cell");
    mat(var->sn_stat, n, 23, "sn_stat");
    cube(var->wave, n, 51, 5, "wave");
    mat(var->snap_korve_params, n, 11, "snap_korve_params");
    vec(var->SCF, n, "SCF");
    vec(var->CFGI, n, "CFGI");
    vec(var->root_depth, n, "root_depth");
    vec(var->DIRECT_EVAP, n, "DIRECT_EVAP");
    vec(var->pot_et, n, "pot_et");
    vec(var->pot_aet, n, "pot_aet");
    if (var->SCF != nullptr)
        for (int i = 1; i <= n; ++i)
            var->SCF[i] = 1.0;

    if (var->gtfsm) vec(var->SE, n, "SE");

    var->num_melt_waves = var->snap_retention == 1 ? 6 : 1;
}

void alloc_snowmelt_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    vec(var->ATI_2, n, "ATI_2");
    vec(var->D_2, n, "D_2");
    mat(var->SNOW_PRECIP_6HR, n, 8, "SNOW_PRECIP_6HR");
    vec(var->St_Event, n, "St_Event");
    vec(var->H_Val, n, "H_Val");
    vec(var->snow_melt_to_ov, n, "snow_melt_to_ov");
    vec(var->TSNOW_P, n, "TSNOW_P");
    vec(var->TSNOW_T, n, "TSNOW_T");
    vec(var->PSNOW_Total, n, "PSNOW_Total");
    vec(var->Wq, n, "Wq");
    vec(var->Wi, n, "Wi");
}
