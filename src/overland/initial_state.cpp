#include "overland/initial_state.h"

#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "framework/balance_view.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/options.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "snow/snow_options.h"
#include "snow/snow_event.h"
#include "snow/snow_view.h"
#include "soil/soil_clocks.h"

namespace {

// A start-up line: on the screen unless the run is super-quiet, always in the summary file.
void startup_line(main_var_struct* var, const std::string& text) {
    if (var->super_quiet == 0 && my_process_id() == 0) std::fputs(text.c_str(), stdout);
    if (summary_stream()) std::fputs(text.c_str(), summary_stream());
}

// Refuses a negative depth of an initial-depth map, naming the map's line, row and column:
// taken as it stands it would only stop the run at its first rain step, naming a cell number.
// `map` is the map just read, still open.
bool depths_not_negative(main_var_struct* var, gFILE& map, const char* name) {
    const double* h = var->ov->h;
    int k = 0;
    for (int r = 1; r <= var->rows; ++r) {
        for (int c = 1; c <= var->cols; ++c) {
            if (var->mask[r][c] == 0) continue;
            ++k;
            if (!(h[k] < 0.0)) continue;
            // The body's first line follows the header and its optional lines; each grid row
            // is one line.
            int line = r;
            grass_header header;
            std::rewind(map.get_fp());
            if (grass_read_header(map.get_fp(), header)) line += line_at_position(map.get_fp()) - 1;
            raise_error(ERR_STOP, overland_msg::kNegativeInitialDepth, name, line, r, c, h[k]);
            return false;
        }
    }
    return true;
}

void copy_depths(main_var_struct* var) {
    for (int i = 1; i <= var->num_cells; ++i) {
        var->ov->h_old[i] = var->ov->h[i];
        var->ov->hold_ov[i] = var->ov->h[i];
    }
}

} // namespace

void ReadOVHotstart(main_var_struct* var) {
    const int n = var->num_cells;
    const overland_options& o = *var->overland_opts;
    const snow_options& so = *var->snow_opts;
    var->ov->ov_route_calls = 0;

    if (so.init_swe_depth > 0 && !var->long_term) {
        startup_line(var, overland_msg::kSweEventRun);
    } else if (so.init_swe_depth > 0) {
        if (so.init_swe_depth == 1)
            startup_line(var,
                         input_util::format(overland_msg::kSweMap, so.init_swe_depth_file.c_str()));
        if (!snow_initial_cover(var)) return;
    }

    if (o.ov_init_depth == 1) {
        startup_line(var,
                     input_util::format(overland_msg::kHotstartMap, o.ov_init_depth_file.c_str()));
        gFILE& map = var->ov->ov_init_depth_fp;
        read_grass_map(map, o.ov_init_depth_file, MAPREAD_CELL_VALUES, &var->north, &var->south,
                       &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask,
                       var->ov->h, nullptr, nullptr, var->rows, var->cols, var->toolbox_mode);
        const bool read =
            errptr.stop == 0 && depths_not_negative(var, map, o.ov_init_depth_file.c_str());
        map.close();
        if (!read) return;
        copy_depths(var);
    }

    // The level raises the cells whose ground lies below it, over any hot-start depth.
    if (o.init_elev_head == 1) {
        const double level = o.init_elev_head_value;
        for (int i = 1; i <= n; ++i)
            if (var->elev[i] < level) var->ov->h[i] = level - var->elev[i];
        copy_depths(var);
    }

    if (var->long_term) {
        // The run's balances count the snow it starts with as a store, not as new water.
        var->ov->run_init_snow_vol = 0.0;
        for (int i = 1; i <= n; ++i) {
            if (var->ov->h[i] > 1e-16) soil_set_wet_period(var, 1);
            if (snow_view(var)->snowdepth && snow_view(var)->snowdepth[i] > 1e-16)
                snow_set_present(var);
            if (snow_view(var)->snowdepth)
                var->ov->run_init_snow_vol +=
                    snow_view(var)->snowdepth[i] * var->gridsize * var->gridsize;
        }
    }
}

void compute_OV_VOLSTART(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    const int* olake =
        var->overland_opts->overland_lake_map ? var->ov->oland_lake_mask.get() : nullptr;
    const int* clake =
        !olake && chan_view(var)->lakes_present ? chan_view(var)->lake_mask.get() : nullptr;
    double vol = 0.0;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (olake && olake[i] != 0) continue;
        if (clake && clake[i] != 0) continue;
        vol += var->ov->h[i] * area;
    }
    var->ov->run_init_surface_vol = vol;
}
