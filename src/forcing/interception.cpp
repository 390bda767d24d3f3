/*
 * Reads each cell's canopy storage capacity and interception coefficient, and on each rain step
 * splits each cell's rain into the depth the canopy holds and the rate that passes on.
 * Read_Interception fills icep_stor and icep_coef from the mapping table first. An open
 * STORAGE_CAPACITY or INTERCEPTION_COEFF map then overwrites them, so a given map wins over the
 * table. rain_intercept divides both by the month's season factor and adds what is held to
 * icep_dep, which keeps growing across steps until interception_event_start sets it back to zero.
 * Cells run 1..n; index 0 is unused.
 */
#include "forcing/interception.h"

#include <cstdio>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/cell_alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "snow/snow_view.h"

namespace {

// Season divisors by month, for latitudes of 37 degrees and more, and below.
constexpr double season_north[13] = {1, 4, 4, 4, 4, 3, 2, 1, 1, 1, 2.5, 4, 4};
// Index 0 is unused and months run 1..12; May, for example, divides by 4 at 37 degrees or more and
// by 2.5 below.
constexpr double season_south[13] = {1, 4, 4, 4, 2.5, 1, 1, 1, 1, 1, 2.5, 4, 4};
constexpr double latitude_split = 37.0;
// Mid-winter divisor of the season months; 1 in summer.
constexpr double winter_factor = 4.0;

// Mapping-table code of the INTERCEPTION table.
constexpr int interception_table = 2;

// One parameter map over the table's values, when its file is open. `from_file` prints the
// file name; `from_table` is the line when the values stay the table's (the screen gets it
// without a line end).
void read_parameter_map(main_var_struct* var, gFILE& map, const char* file, const char* from_file,
                        const char* from_table, double* values) {
    // With no open map the values stay as the table set them, and the line goes to both the screen
    // and the summary file.
    if (!map) {
        std::printf("%s\n", from_table);
        if (summary_stream()) std::fprintf(summary_stream(), "%s\n", from_table);
        return;
    }
    std::printf(from_file, file);
    if (summary_stream()) std::fprintf(summary_stream(), from_file, file);
    read_grass_map(map, file, MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east, &var->west,
                   &var->map_rows, &var->map_cols, var->mask, values, nullptr, nullptr, var->rows,
                   var->cols, var->toolbox_mode);
    map.close();
}

} // namespace

void alloc_interception_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    if (var->forcing_opts->interception == 1) {
        var->forcing->icep_stor.alloc_once(n, "icep_stor");
        var->forcing->icep_coef.alloc_once(n, "icep_coef");
        var->forcing->icep_dep.alloc_once(n, "icep_dep");
        var->forcing->ri_eff.alloc_once(n, "ri_eff");
    } else if (snow_view(var)->sw.snow_canopy_intercept == 1) {
        var->forcing->ri_eff.alloc_once(n, "ri_eff");
    }
}

void interception_event_start(main_var_struct* var) {
    if (var->forcing_opts->interception != 1) return;
    for (int i = 1; i <= var->num_cells; ++i)
        var->forcing->icep_dep[i] = 0.0;
}

void Read_Interception(main_var_struct* var) {
    if (!var->forcing_opts->interception) return;
    // The table is read before the maps so that a map read after it replaces its values.
    if (var->options->mapping_table && input_view(var)->mtable_flags.interception) {
        ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input,
                        input_view(var)->talf_input_id, input_view(var)->talf_input_file,
                        input_view(var)->mapping_table_file, interception_table,
                        var->forcing->icep_stor, var->forcing->icep_coef, nullptr, nullptr, nullptr,
                        nullptr, nullptr, &var->north, &var->south, &var->east, &var->west,
                        &var->map_rows, &var->map_cols, var->mask, var->rows, var->cols,
                        summary_stream(), 0, nullptr);
        if (errptr.stop) return;
    }
    read_parameter_map(
        var, var->forcing->storage_capacity_fp, var->forcing_opts->storage_capacity_file.c_str(),
        forcing_msg::kStorageFromFile, forcing_msg::kStorageFromTable, var->forcing->icep_stor);
    if (errptr.stop) return;
    read_parameter_map(var, var->forcing->interception_coeff_fp,
                       var->forcing_opts->interception_coeff_file.c_str(),
                       forcing_msg::kCoeffFromFile, forcing_msg::kCoeffFromTable,
                       var->forcing->icep_coef);
}

double interception_season_factor(int month, int seasonal_rs, double latitude, int spring, int fall,
                                  int summer_start, int summer_end) {
    if (!seasonal_rs || month < 1 || month > 12) return 1.0;
    // Without a spring month the latitude table decides: June gives 3 at 40 degrees and 1 at 30.
    if (spring < 1) return latitude >= latitude_split ? season_north[month] : season_south[month];
    // Months on or outside spring and fall count as full winter.
    if (!(spring < month && month < fall)) return winter_factor;
    if (month < summer_start)
        return winter_factor - (winter_factor - 1.0) * (month - spring) / (summer_start - spring);
    if (month > summer_end)
        return 1.0 + (winter_factor - 1.0) * (month - summer_end) / (fall - summer_end);
    return 1.0;
}

void rain_intercept(int n, double dt, double* icep_stor, double* icep_coef, const double* ri,
                    double* ri_eff, double* icep_dep, double* tot_interception_vol, double dx,
                    int month, int seasonal_rs, double latitude, int lakes_present,
                    const int* lake_mask, int spring, int fall, int summer_start, int summer_end,
                    int snow_canopy_intercept, const double* Intercepted_Snow,
                    double* temper_gridded, double pxtemp, int overland_lake_map,
                    const int* oland_lake_new) {
    (void)Intercepted_Snow;
    const double f = interception_season_factor(month, seasonal_rs, latitude, spring, fall,
                                                summer_start, summer_end);
    for (int c = 1; c <= n; ++c) {
        if (snow_canopy_intercept && temper_gridded[c] <= pxtemp) {
            ri_eff[c] = ri[c]; // snow: the snow canopy model takes it
            continue;
        }
        // A negative rate is treated as no rain.
        if (ri[c] < 0.0) {
            ri_eff[c] = 0.0;
            continue;
        }
        if ((lakes_present && lake_mask[c] > 0) || (overland_lake_map && oland_lake_new[c] > 0)) {
            ri_eff[c] = ri[c];
            continue;
        }
        // A winter factor of 4 cuts a 10 mm capacity to 2.5 mm.
        const double coef = icep_coef[c] / f;
        double room = icep_stor[c] / f - icep_dep[c];
        // The depth already held can exceed a capacity the season has just lowered, so the free
        // room is clamped at zero rather than going negative.
        if (room < 0.0) room = 0.0;
        // For example, 6 mm/h over 600 s is 1 mm.
        const double rain = ri[c] * dt / 3600.0; // mm in the step
        double held = 0.0;
        if (room > rain) {
            held = rain;
            ri_eff[c] = 0.0;
        } else {
            // The canopy fills its room, then keeps coef of the excess: with room 0.4, rain 1 and
            // coef 0.5 it holds 0.7 mm and passes 0.3 mm, which is 1.8 mm/h.
            held = room + coef * (rain - room);
            ri_eff[c] = (1.0 - coef) * (rain - room) * 3600.0 / dt;
        }
        icep_dep[c] += held;
        *tot_interception_vol += held * dx * dx / 1000.0; // mm over the cell to m3
    }
}
