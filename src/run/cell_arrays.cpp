#include "run/cell_arrays.h"

#include <cstdio>
#include <string>

#include "channel/lake_input.h"
#include "forcing/interception.h"
#include "forcing/rain_surface.h"
#include "forcing/weather_arrays.h"
#include "framework/cell_alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/map_output.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/ov_arrays.h"
#include "run/run_messages.h"
#include "snow/snow_arrays.h"
#include "soil/infil_params.h"
#include "subsurface/gw_arrays.h"

namespace {

// Reads a location list "count" then "row column" lines into rows[1..count], cols[1..count].
// Returns false after a printed stop (negative count, position outside the grid).
bool read_locations(main_var_struct* var, gFILE& file, const char* role, int& count,
                    fixed_array_1d<int>& rows, fixed_array_1d<int>& cols, const char* row_name,
                    const char* col_name) {
    FILE* fp = file.get_fp();
    const std::string& name = file.get_file_name();
    // Every word a whole number: "2.5" or "1e3" is no count, row or column.
    word_stream in(fp);
    const std::string_view count_word = in.next();
    if (!count_word.empty() &&
        !checked_int_word(count_word, in.place(name), "location count", &count)) {
        count = 0;
        return false;
    }
    if (count < 0) {
        raise_error(ERR_STOP, run_msg::kNegativeCount, role, name.c_str(), count);
        count = 0;
        return false;
    }
    if (count > LOCATION_VALUES_MAX) {
        raise_error(ERR_STOP, run_msg::kTooManyLocations, role, name.c_str(), count,
                    LOCATION_VALUES_MAX);
        count = 0;
        return false;
    }
    rows.alloc_once(count, row_name);
    cols.alloc_once(count, col_name);
    if (fp == nullptr || rows == nullptr || cols == nullptr) return true;
    for (int i = 1; i <= count; ++i) {
        int r = 0, c = 0;
        // A short file leaves the remaining locations at 0.
        const std::string_view row_word = in.next();
        if (row_word.empty()) break;
        if (!checked_int_word(row_word, in.place(name), "row", &r)) return false;
        const std::string_view col_word = in.next();
        if (col_word.empty()) break;
        if (!checked_int_word(col_word, in.place(name), "column", &c)) return false;
        if (r < 1 || r > var->grid_rows || c < 1 || c > var->grid_cols) {
            raise_error(ERR_STOP, run_msg::kLocationOutside, i, role, name.c_str(), i + 1, var->grid_rows,
                        var->grid_cols, r, c);
            return false;
        }
        rows[i] = r;
        cols[i] = c;
    }
    return true;
}

} // namespace

void Alloc_memory(main_var_struct* var) {
    // The groups run in this order, so that a run's allocation messages always name the arrays
    // in the same order; that order interleaves snow and weather.
    alloc_overland_depths(var);      // depths
    rain_rates_alloc(var);           // the cells' rain rates
    alloc_overland_arrays(var);      // depth changes, slopes, fluxes, neighbours
    alloc_map_arrays(var);           // the depth and discharge maps
    alloc_infil_arrays(var);         // soil maps, infiltration and its soil models
    alloc_gw_arrays(var);            // aquifer exchange, solver work vectors, groundwater
    alloc_snow_arrays(var);          // long-term: canopy snow, snowpack, cover, frozen ground
    alloc_weather_arrays(var);       // long-term: gridded weather, Penman
    alloc_snowmelt_arrays(var);      // long-term: snowfall and melt accounting
    alloc_radiation_arrays(var);     // long-term: gages, shade, radiation
    alloc_interception_arrays(var);  // canopy interception
    alloc_surface_arrays(var);       // retention and roughness
    alloc_lake_arrays(var);          // channel lakes
    alloc_overland_lake_arrays(var); // overland lakes

    if (var->output_opts->overland_depths &&
        !read_locations(var, var->output->overland_depth_location_fp, "overland depth location",
                        var->output->num_overland_depth_locs, var->output->overland_depth_row,
                        var->output->overland_depth_col, "overland_depth_row",
                        "overland_depth_col"))
        return;
    if (var->output_opts->overland_wse)
        read_locations(var, var->output->overland_wse_location_fp,
                       "overland water surface location", var->output->num_overland_wse_locs,
                       var->output->overland_wse_row, var->output->overland_wse_col,
                       "overland_wse_row", "overland_wse_col");
}
