/*
 * Allocates the snow process's per-cell arrays, but only in long-term runs: an event run
 * (long_term other than 1) returns at once from both functions without making anything. Each array
 * is made through alloc_once, with the cell count as its first dimension and extra dimensions for
 * the melt waves, the SNAP state and wave table, the six-hour snowfall and the hourly temperature
 * register. Allocators of other processes (albedo, ground energy, direct evaporation, potential
 * evapotranspiration) are called partway through so that the combined allocation order is kept.
 */
#include "snow/snow_arrays.h"

#include "forcing/weather_arrays.h"
#include "framework/cell_alloc.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "snow/snow_state.h"
#include "soil/soil_event.h"

using cell_alloc::cube;
using cell_alloc::mat;
using cell_alloc::vec;

void alloc_snow_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    var->snow->Intercepted_Snow.alloc_once(n, "Intercepted_Snow");
    var->snow->Sublimated_from_Canopy.alloc_once(n, "Sublimated_from_Canopy");
    var->snow->Drip_from_Canopy.alloc_once(n, "Drip_from_Canopy");
    var->snow->SHD.alloc_once(n, "SHD");
    var->snow->LAI_Max.alloc_once(n, "LAI_Max");
    var->snow->LAI_Min.alloc_once(n, "LAI_Min");

    et_alloc_albedo(var);
    et_alloc_ground_energy(var);
    var->snow->snowdepth.alloc_once(n, "snowdepth");
    var->snow->snowdepth_m.alloc_once(n, "snowdepth_m");
    var->snow->Snowpack_Temp.alloc_once(n, "Snowpack_Temp");
    var->snow->Snowpack_Density.alloc_once(n, "Snowpack_Density");
    var->snow->Prev_Timestep_Temp.alloc_once(n, "Prev_Timestep_Temp");
    // Melt_Waves holds 6 by 3 values per cell; 6 is the largest num_melt_waves set at the end of
    // this function.
    var->snow->Melt_Waves.alloc_once(n, 6, 3, "Melt_Waves");
    var->snow->snow_no_infil_cell.alloc_once(n, "snow_no_infil_cell");
    // sn_stat (23 values) and wave (51 rows by 5 columns) are the per-cell saved state and wave
    // table that SNAP takes.
    var->snow->sn_stat.alloc_once(n, 23, "sn_stat");
    var->snow->wave.alloc_once(n, 51, 5, "wave");
    var->snow->snap_korve_params.alloc_once(n, 11, "snap_korve_params");
    var->snow->SCF.alloc_once(n, "SCF");
    var->snow->CFGI.alloc_once(n, "CFGI");
    soil_alloc_direct_evap(var);
    et_alloc_potential_et(var);
    // SCF is set to 1 on every call, for cells 1..n, even when alloc_once kept an existing array;
    // the null check skips the fill when the array was not made.
    if (var->snow->SCF != nullptr)
        for (int i = 1; i <= n; ++i)
            var->snow->SCF[i] = 1.0;

    if (var->snow->sw.gtfsm) var->snow->SE.alloc_once(n, "SE");
    // The frozen-ground index's 24-hour register is seeded on the first evapotranspiration
    // hour; made here so that no time step allocates.
    if (var->snow->sw.cfgi_flag) {
        var->snow->temp_hr.alloc_once(n, 24, "temp_hr");
        var->snow->daily_temp.alloc_once(n, "daily_temp");
    }

    // Six melt waves per cell with SNAP retention, otherwise one, matching the second dimension of
    // Melt_Waves.
    var->snow->num_melt_waves = var->snow->sw.snap_retention == 1 ? 6 : 1;
}

void alloc_snowmelt_arrays(main_var_struct* var) {
    if (var->long_term != 1) return;
    const int n = var->num_cells;
    var->snow->ATI_2.alloc_once(n, "ATI_2");
    var->snow->D_2.alloc_once(n, "D_2");
    var->snow->SNOW_PRECIP_6HR.alloc_once(n, 8, "SNOW_PRECIP_6HR");
    var->snow->St_Event.alloc_once(n, "St_Event");
    var->snow->H_Val.alloc_once(n, "H_Val");
    var->snow->snow_melt_to_ov.alloc_once(n, "snow_melt_to_ov");
    var->snow->TSNOW_P.alloc_once(n, "TSNOW_P");
    var->snow->TSNOW_T.alloc_once(n, "TSNOW_T");
    var->snow->PSNOW_Total.alloc_once(n, "PSNOW_Total");
    var->snow->Wq.alloc_once(n, "Wq");
    var->snow->Wi.alloc_once(n, "Wi");
}
