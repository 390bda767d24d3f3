/*
 * Tallies the snow that an event starts with and sets up the snow cover a run starts with. It also
 * gives the rain and weather steps small entry points that write into the snow state.
 * snow_event_start sums canopy snow and pack SWE times the cell area over cells outside channel
 * lakes. In long-term runs it also sums the melt handed to the overland. snow_initial_cover fills
 * SWE and depth from a map or one card value, then marks snow present. The other functions each
 * add to or overwrite one per-cell array of var->snow, so the order in which the calling steps use
 * them sets the result.
 */
#include "snow/snow_event.h"

#include "channel/lake_input.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"

void snow_event_start(main_var_struct* var) {
    // Reset on every call, so a run with no snow, or without the canopy or depth arrays, starts
    // each event at zero.
    var->snow->event_init_snow_vol = 0.0;
    // Cell area in m2: a gridsize of 30 gives 900, so 0.01 m of SWE on one cell counts as 9 m3.
    const double A = var->gridsize * var->gridsize;
    // Cells in channel lakes are left out, so water on a lake is not counted as snow.
    if (var->snow->snow_present && var->snow->Intercepted_Snow != nullptr &&
        var->snow->snowdepth != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            if (!cell_in_channel_lake(var, i))
                var->snow->event_init_snow_vol +=
                    (var->snow->Intercepted_Snow[i] + var->snow->snowdepth[i]) * A;
    // event_melt_vol is reset only inside this branch, so event runs and runs without the melt
    // array keep its previous value.
    if (var->long_term && var->snow->snow_melt_to_ov != nullptr) {
        var->snow->event_melt_vol = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            if (!cell_in_channel_lake(var, i))
                var->snow->event_melt_vol += var->snow->snow_melt_to_ov[i] * A;
    }
}

bool snow_initial_cover(main_var_struct* var) {
    const int n = var->num_cells;
    const snow_options& so = *var->snow_opts;
    // Form 1 reads a map and form 3 uses one value. Any other form leaves both arrays as they are
    // but still marks snow present.
    if (so.init_swe_depth == 1) {
        read_grass_map(var->snow->init_swe_depth_fp, so.init_swe_depth_file.c_str(),
                       MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east, &var->west,
                       &var->map_rows, &var->map_cols, var->mask, var->snow->snowdepth, nullptr,
                       nullptr, var->rows, var->cols, var->toolbox_mode);
        var->snow->init_swe_depth_fp.close();
        // A read that raised a stop skips the bound check. Either failure returns before any depth
        // is derived and before snow_present is set.
        if (errptr.stop || !check_map_bound(var->snow->snowdepth, var->mask, var->rows, var->cols,
                                            phys_bound::non_negative, so.init_swe_depth_file,
                                            "initial snow water equivalent"))
            return false;
        // Depth is ten times the SWE: 0.05 m of SWE gives 0.5 m of snow, matching
        // kInitialSnowDensity of 0.1.
        for (int i = 1; i <= n; ++i)
            var->snow->snowdepth_m[i] = kInitialSnowDepthPerSwe * var->snow->snowdepth[i];
    } else if (so.init_swe_depth == 3) {
        // A negative card value fails here, before any cell is written.
        if (!check_bound_at(so.init_swe_depth_value, phys_bound::non_negative,
                            "card INIT_SWE_DEPTH", "initial snow water equivalent"))
            return false;
        for (int i = 1; i <= n; ++i) {
            var->snow->snowdepth[i] = so.init_swe_depth_value;
            var->snow->snowdepth_m[i] = kInitialSnowDepthPerSwe * so.init_swe_depth_value;
        }
    }
    var->snow->snow_present = 1;
    return true;
}

void snow_set_present(main_var_struct* var) {
    var->snow->snow_present = 1;
}

void snow_take_rain_heat(main_var_struct* var, int c, double d) {
    // The factor 1000 turns the depth in metres into millimetres: SCF 1.1 and d 0.002 m add 2.2 to
    // H_Val.
    var->snow->H_Val[c] += var->snow->SCF[c] * d * 1000.0;
}

void snow_take_snowfall(main_var_struct* var, int c, double d) {
    // The flag is set before the depth is added, so even a zero snowfall marks snow present.
    var->snow->snow_present = 1;
    var->snow->snowdepth[c] += var->snow->SCF[c] * d;
}

void snow_take_rain_on_pack(main_var_struct* var, int c, double d) {
    // Unlike snowfall, this leaves snow_present as it is.
    var->snow->snowdepth[c] += var->snow->SCF[c] * d;
}

void snow_set_soil_liquid_fraction(main_var_struct* var, int i, double fraction) {
    var->snow->SE[i] = fraction;
}

void snow_seed_temperature_register(main_var_struct* var, const double* temper) {
    snow_state& s = *var->snow;
    for (int i = 1; i <= var->num_cells; ++i) {
        double sum = 0.0;
        // All 24 hours take the same temperature, so daily_temp is 24 times temper[i]: 2.5 deg C
        // gives 60, a sum and not a mean.
        for (int k = 1; k <= 24; ++k) {
            s.temp_hr[i][k] = temper[i];
            sum += s.temp_hr[i][k];
        }
        s.daily_temp[i] = sum;
    }
}
