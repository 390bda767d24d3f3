#include "overland/initial_state.h"

#include <cstdio>
#include <string>

#include "framework/errors.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_util.h"
#include "overland/overland_messages.h"

namespace {

// Snow depth (m) per metre of snow water equivalent at the start of a run.
constexpr double kInitialSnowDepthPerSwe = 10.0;

// A start-up line: on the screen unless the run is super-quiet, always in the summary file.
void startup_line(main_var_struct* mv, const std::string& text) {
    if (mv->super_quiet == 0 && mpidata.GetMyId() == 0) std::fputs(text.c_str(), stdout);
    if (mv->summary_fp) std::fputs(text.c_str(), mv->summary_fp);
}

// Reads one real per cell from an open map into `out` and closes the map.
void read_cell_map(main_var_struct* mv, gFILE& map, const char* name, double* out) {
    read_grass_map(map, name, MAPREAD_CELL_VALUES, &mv->north, &mv->south, &mv->east, &mv->west,
                   &mv->map_rows, &mv->map_cols, mv->mask, out, nullptr, nullptr, mv->rows,
                   mv->cols, mv->toolbox_mode);
    map.close();
}

void copy_depths(main_var_struct* mv) {
    for (int i = 1; i <= mv->num_cells; ++i) {
        mv->h_old[i] = mv->h[i];
        mv->hold_ov[i] = mv->h[i];
    }
}

} // namespace

void ReadOVHotstart(main_var_struct* mv) {
    const int n = mv->num_cells;
    const dunveloptions& o = mv->options;
    mv->ov_route_calls = 0;

    if (o.init_swe_depth > 0) {
        if (o.init_swe_depth == 1) {
            startup_line(mv, input_util::format(overland_msg::kSweMap, o.init_swe_depth_file));
            read_cell_map(mv, mv->init_swe_depth_fp, o.init_swe_depth_file, mv->snowdepth);
            if (errptr.stop) return;
            for (int i = 1; i <= n; ++i)
                mv->snowdepth_m[i] = kInitialSnowDepthPerSwe * mv->snowdepth[i];
        } else if (o.init_swe_depth == 3) {
            for (int i = 1; i <= n; ++i) {
                mv->snowdepth[i] = o.init_swe_depth_value;
                mv->snowdepth_m[i] = kInitialSnowDepthPerSwe * o.init_swe_depth_value;
            }
        }
        mv->snow_present = 1;
    }

    if (o.ov_init_depth == 1) {
        startup_line(mv, input_util::format(overland_msg::kHotstartMap, o.ov_init_depth_file));
        read_cell_map(mv, mv->ov_init_depth_fp, o.ov_init_depth_file, mv->h);
        if (errptr.stop) return;
        copy_depths(mv);
    }

    // The level raises the cells whose ground lies below it, over any hot-start depth.
    if (o.init_elev_head == 1) {
        const double level = o.init_elev_head_value;
        for (int i = 1; i <= n; ++i)
            if (mv->elev[i] < level) mv->h[i] = level - mv->elev[i];
        copy_depths(mv);
    }

    if (mv->long_term) {
        for (int i = 1; i <= n; ++i) {
            if (mv->h[i] > 1e-16) mv->wet_period = 1;
            if (mv->snowdepth && mv->snowdepth[i] > 1e-16) mv->snow_present = 1;
        }
    }
}

void compute_OV_VOLSTART(main_var_struct* mv) {
    const double area = mv->gridsize * mv->gridsize;
    const int* olake = mv->overland_lake_map ? mv->oland_lake_mask : nullptr;
    const int* clake = !olake && mv->lakes_present ? mv->lake_mask : nullptr;
    double vol = 0.0;
    for (int i = 1; i <= mv->num_cells; ++i) {
        if (olake && olake[i] != 0) continue;
        if (clake && clake[i] != 0) continue;
        vol += mv->h[i] * area;
    }
    mv->run_init_surface_vol = vol;
}
