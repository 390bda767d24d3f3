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
void alloc_hourly_shade(main_var_struct* var, int n) {
    if (var->hourly_shade != nullptr || n <= 0) return;
    var->hourly_shade = alloc_detail::new_block<bool*>(static_cast<std::size_t>(n) + 1);
    for (int c = 1; var->hourly_shade != nullptr && c <= n; ++c) {
        var->hourly_shade[c] = alloc_detail::new_block<bool>(24);
        if (var->hourly_shade[c] == nullptr) {
            alloc_detail::refuse_and_stop();
            break;
        }
    }
    if (var->hourly_shade == nullptr) alloc_detail::refuse_and_stop();
}

} // namespace

void alloc_weather_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    vec(var->direct_gridded, n, "direct_gridded");
    vec(var->diffuse_gridded, n, "diffuse_gridded");
    vec(var->cloud_cover_gridded, n, "cloud_cover_gridded");
    vec(var->temper_gridded, n, "temper_gridded");
    vec(var->rh_gridded, n, "rh_gridded");
    vec(var->pres_gridded, n, "pres_gridded");
    vec(var->vel_gridded, n, "vel_gridded");
    vec(var->eff_temp_gridded, n, "eff_temp_gridded");
    mat(var->Temp_Daily_Avg, 2, 24, "Temp_Daily_Avg");

    if (var->et_calc_penman) {
        vec(var->veg, n, "veg");
        vec(var->Kt, n, "Kt");
        vec(var->Rs, n, "Rs");
    }
}

void alloc_radiation_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    const dunveloptions& o = *var->options;
    var->yes_dalr_flag = o.yes_dalr_flag_given;
    if (var->yes_dalr_flag == 1) var->yes_dalr_value = o.yes_dalr_flag;
    var->veg_trans_min = o.veg_trans_min_given ? o.veg_trans_min : 0.4;

    var->num_hmet_gages = 1;
    mat(var->Gage_XYZ_Lev_P_rh_c_w_t_qh, var->num_hmet_gages, 10, "Gage_XYZ_Lev_P_rh_c_w_t_qh");
    mat(var->GAGE_IDW, var->num_hmet_gages, 7, "GAGE_IDW");
    mat(var->Dist_Cell2Gage, n, var->num_hmet_gages, "Dist_Cell2Gage");
    cube(var->El_T_P_e_es_LR, var->num_hmet_gages, var->num_elev_bands, 6, "El_T_P_e_es_LR");

    alloc_hourly_shade(var, n);

    vec(var->R_short, n, "R_short");
    vec(var->R_long, n, "R_long");
    vec(var->inc_solar_rad, n, "inc_solar_rad");
    vec(var->Cell_Aspect_Eff_Rad_Percent, n + 1, "Cell_Aspect_Eff_Rad_Percent");
    vec(var->LR_Num, n, "LR_Num");
    vec(var->Hours_Since_Snow, n, "Hours_Since_Snow");
    vec(var->melt_occurred, n, "melt_occurred");
    vec(var->albedo_w_snow, n, "albedo_w_snow");
    vec(var->Snow_Accumulated_Hr, n, "Snow_Accumulated_Hr");
    vec(var->temper_gridded_sum, n, "temper_gridded_sum");
}
