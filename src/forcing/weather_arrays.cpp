#include "forcing/weather_arrays.h"

#include <cstddef>

#include "framework/cell_alloc.h"
#include "framework/run_state.h"

using cell_alloc::cube;
using cell_alloc::mat;
using cell_alloc::vec;

namespace {

// Hours 0..23 of every cell, one flag each; row 0 stays unused. A heap that cannot hold them
// stops the run like every other allocation (the record frees what exists).
void alloc_hourly_shade(main_var_struct* v, int n) {
    if (v->hourly_shade != nullptr || n <= 0) return;
    v->hourly_shade = alloc_detail::new_block<bool*>(static_cast<std::size_t>(n) + 1);
    for (int c = 1; v->hourly_shade != nullptr && c <= n; ++c) {
        v->hourly_shade[c] = alloc_detail::new_block<bool>(24);
        if (v->hourly_shade[c] == nullptr) {
            alloc_detail::refuse_and_stop();
            break;
        }
    }
    if (v->hourly_shade == nullptr) alloc_detail::refuse_and_stop();
}

} // namespace

void alloc_weather_arrays(main_var_struct* v) {
    if (v->long_term != 1) return;
    const int n = v->num_cells;
    vec(v->direct_gridded, n, "direct_gridded");
    vec(v->diffuse_gridded, n, "diffuse_gridded");
    vec(v->cloud_cover_gridded, n, "cloud_cover_gridded");
    vec(v->temper_gridded, n, "temper_gridded");
    vec(v->rh_gridded, n, "rh_gridded");
    vec(v->pres_gridded, n, "pres_gridded");
    vec(v->vel_gridded, n, "vel_gridded");
    vec(v->eff_temp_gridded, n, "eff_temp_gridded");
    mat(v->Temp_Daily_Avg, 2, 24, "Temp_Daily_Avg");

    if (v->et_calc_penman) {
        vec(v->veg, n, "veg");
        vec(v->Kt, n, "Kt");
        vec(v->Rs, n, "Rs");
    }
}

void alloc_radiation_arrays(main_var_struct* v) {
    if (v->long_term != 1) return;
    const int n = v->num_cells;
    const dunveloptions& o = v->options;
    v->yes_dalr_flag = o.yes_dalr_flag_given;
    if (v->yes_dalr_flag == 1) v->yes_dalr_value = o.yes_dalr_flag;
    v->veg_trans_min = o.veg_trans_min_given ? o.veg_trans_min : 0.4;

    v->num_hmet_gages = 1;
    mat(v->Gage_XYZ_Lev_P_rh_c_w_t_qh, v->num_hmet_gages, 10, "Gage_XYZ_Lev_P_rh_c_w_t_qh");
    mat(v->GAGE_IDW, v->num_hmet_gages, 7, "GAGE_IDW");
    mat(v->Dist_Cell2Gage, n, v->num_hmet_gages, "Dist_Cell2Gage");
    cube(v->El_T_P_e_es_LR, v->num_hmet_gages, v->num_elev_bands, 6, "El_T_P_e_es_LR");

    alloc_hourly_shade(v, n);

    vec(v->R_short, n, "R_short");
    vec(v->R_long, n, "R_long");
    vec(v->inc_solar_rad, n, "inc_solar_rad");
    vec(v->Cell_Aspect_Eff_Rad_Percent, n + 1, "Cell_Aspect_Eff_Rad_Percent");
    vec(v->LR_Num, n, "LR_Num");
    vec(v->Hours_Since_Snow, n, "Hours_Since_Snow");
    vec(v->melt_occurred, n, "melt_occurred");
    vec(v->albedo_w_snow, n, "albedo_w_snow");
    vec(v->Snow_Accumulated_Hr, n, "Snow_Accumulated_Hr");
    vec(v->temper_gridded_sum, n, "temper_gridded_sum");
}
