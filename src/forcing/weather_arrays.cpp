/*
 * Allocates the per-cell weather, radiation and evapotranspiration arrays of a run's forcing
 * state, each through `alloc_once` under its own name. `alloc_weather_arrays` and
 * `alloc_radiation_arrays` do nothing unless the run is long-term; the three `et_alloc_*` routines
 * have no such check. `alloc_radiation_arrays` also copies the dry-adiabatic flag and the minimum
 * vegetation transmission from the forcing options into the forcing state before sizing the gage
 * tables.
 */
#include "forcing/weather_arrays.h"

#include <cstddef>

#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/cell_alloc.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"

using cell_alloc::cube;
using cell_alloc::mat;
using cell_alloc::vec;

namespace {

// Hours 0..23 of every cell, one flag each; row 0 stays unused. A heap that cannot hold them
// stops the run like every other allocation.
void alloc_hourly_shade(main_var_struct* var, int n) {
    // With no cells no shading table is made; `shade_table_update` returns early when the table is
    // absent.
    if (n <= 0) return;
    // Rows go up to n and hours up to index 23, matching `fill`, which writes shade[k][h] for
    // cells 1..num_cells and hours 0..23.
    var->forcing->hourly_shade.alloc_once(n, 23, "hourly_shade");
}

} // namespace

void alloc_weather_arrays(main_var_struct* var) {
    // Only `long_term` equal to 1 allocates; any other value leaves every weather array unmade.
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    var->forcing->direct_gridded.alloc_once(n, "direct_gridded");
    var->forcing->diffuse_gridded.alloc_once(n, "diffuse_gridded");
    var->forcing->cloud_cover_gridded.alloc_once(n, "cloud_cover_gridded");
    var->forcing->temper_gridded.alloc_once(n, "temper_gridded");
    var->forcing->rh_gridded.alloc_once(n, "rh_gridded");
    var->forcing->pres_gridded.alloc_once(n, "pres_gridded");
    var->forcing->vel_gridded.alloc_once(n, "vel_gridded");
    var->forcing->eff_temp_gridded.alloc_once(n, "eff_temp_gridded");
    var->forcing->Temp_Daily_Avg.alloc_once(2, 24, "Temp_Daily_Avg");

    // The basin distribution reads vegetation height and transmission in every long-term run,
    // Penman-Monteith or not: without vegetation input they stay 0.
    var->forcing->veg.alloc_once(n, "veg");
    var->forcing->Kt.alloc_once(n, "Kt");
    var->forcing->Rs.alloc_once(n, "Rs");
    var->forcing->et_faults.alloc_once(n, "et_faults");
}

void alloc_radiation_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    const forcing_options& o = *var->forcing_opts;
    // The flag records whether the option was given; the value is copied only then, so otherwise
    // `yes_dalr_value` keeps what it held.
    var->forcing->yes_dalr_flag = o.yes_dalr_flag_given;
    if (var->forcing->yes_dalr_flag == 1) var->forcing->yes_dalr_value = o.yes_dalr_flag;
    // An absent option gives a minimum vegetation transmission of 0.4.
    var->forcing->veg_trans_min = o.veg_trans_min_given ? o.veg_trans_min : 0.4;

    // The gage count is fixed at one, so the gage tables are 1 by 10, 1 by 7, n by 1 and 1 by
    // `num_elev_bands` by 6; `num_elev_bands` must already be set.
    var->forcing->num_hmet_gages = 1;
    var->forcing->Gage_XYZ_Lev_P_rh_c_w_t_qh.alloc_once(var->forcing->num_hmet_gages, 10,
                                                        "Gage_XYZ_Lev_P_rh_c_w_t_qh");
    var->forcing->GAGE_IDW.alloc_once(var->forcing->num_hmet_gages, 7, "GAGE_IDW");
    var->forcing->Dist_Cell2Gage.alloc_once(n, var->forcing->num_hmet_gages, "Dist_Cell2Gage");
    var->forcing->El_T_P_e_es_LR.alloc_once(var->forcing->num_hmet_gages,
                                            var->forcing->num_elev_bands, 6, "El_T_P_e_es_LR");

    alloc_hourly_shade(var, n);

    var->forcing->R_short.alloc_once(n, "R_short");
    var->forcing->R_long.alloc_once(n, "R_long");
    var->forcing->inc_solar_rad.alloc_once(n, "inc_solar_rad");
    // Unlike the other per-cell arrays, this one takes n + 1 entries.
    var->forcing->Cell_Aspect_Eff_Rad_Percent.alloc_once(n + 1, "Cell_Aspect_Eff_Rad_Percent");
    var->forcing->LR_Num.alloc_once(n, "LR_Num");
    var->forcing->Hours_Since_Snow.alloc_once(n, "Hours_Since_Snow");
    var->forcing->melt_occurred.alloc_once(n, "melt_occurred");
    var->forcing->albedo_w_snow.alloc_once(n, "albedo_w_snow");
    var->forcing->Snow_Accumulated_Hr.alloc_once(n, "Snow_Accumulated_Hr");
    var->forcing->temper_gridded_sum.alloc_once(n, "temper_gridded_sum");
    var->forcing->band_faults.alloc_once(n, "band_faults");
}

void et_alloc_albedo(main_var_struct* var) {
    var->forcing->alb.alloc_once(var->num_cells, "alb");
}

void et_alloc_ground_energy(main_var_struct* var) {
    var->forcing->Ts.alloc_once(var->num_cells, "Ts");
    var->forcing->fTs.alloc_once(var->num_cells, "fTs");
}

void et_alloc_potential_et(main_var_struct* var) {
    var->forcing->pot_et.alloc_once(var->num_cells, "pot_et");
    var->forcing->pot_aet.alloc_once(var->num_cells, "pot_aet");
}
