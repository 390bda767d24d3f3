#include "snow/snow_arrays.h"

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::cube;
using cell_alloc::mat;
using cell_alloc::vec;

void alloc_snow_arrays(main_var_struct* v) {
    if (v->long_term != 1) return;
    const int n = v->num_cells;
    vec(v->Intercepted_Snow, n, "Intercepted_Snow");
    vec(v->Sublimated_from_Canopy, n, "Sublimated_from_Canopy");
    vec(v->Drip_from_Canopy, n, "Drip_from_Canopy");
    vec(v->SHD, n, "SHD");
    vec(v->LAI_Max, n, "LAI_Max");
    vec(v->LAI_Min, n, "LAI_Min");

    vec(v->alb, n, "alb");
    vec(v->Ts, n, "Ts");
    vec(v->fTs, n, "fTs");
    vec(v->snowdepth, n, "snowdepth");
    vec(v->snowdepth_m, n, "snowdepth_m");
    vec(v->Snowpack_Temp, n, "Snowpack_Temp");
    vec(v->Snowpack_Density, n, "Snowpack_Density");
    vec(v->Prev_Timestep_Temp, n, "Prev_Timestep_Temp");
    cube(v->Melt_Waves, n, 6, 3, "Melt_Waves");
    vec(v->snow_no_infil_cell, n, "snow_no_infil_cell");
    mat(v->sn_stat, n, 23, "sn_stat");
    cube(v->wave, n, 51, 5, "wave");
    mat(v->snap_korve_params, n, 11, "snap_korve_params");
    vec(v->SCF, n, "SCF");
    vec(v->CFGI, n, "CFGI");
    vec(v->root_depth, n, "root_depth");
    vec(v->DIRECT_EVAP, n, "DIRECT_EVAP");
    vec(v->pot_et, n, "pot_et");
    vec(v->pot_aet, n, "pot_aet");
    if (v->SCF != nullptr)
        for (int i = 1; i <= n; ++i)
            v->SCF[i] = 1.0;

    if (v->gtfsm) vec(v->SE, n, "SE");

    v->num_melt_waves = v->snap_retention == 1 ? 6 : 1;
}

void alloc_snowmelt_arrays(main_var_struct* v) {
    if (v->long_term != 1) return;
    const int n = v->num_cells;
    vec(v->ATI_2, n, "ATI_2");
    vec(v->D_2, n, "D_2");
    mat(v->SNOW_PRECIP_6HR, n, 8, "SNOW_PRECIP_6HR");
    vec(v->St_Event, n, "St_Event");
    vec(v->H_Val, n, "H_Val");
    vec(v->snow_melt_to_ov, n, "snow_melt_to_ov");
    vec(v->TSNOW_P, n, "TSNOW_P");
    vec(v->TSNOW_T, n, "TSNOW_T");
    vec(v->PSNOW_Total, n, "PSNOW_Total");
    vec(v->Wq, n, "Wq");
    vec(v->Wi, n, "Wi");
}
