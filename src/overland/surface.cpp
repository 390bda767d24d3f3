/*
 * Reads the overland surface parameters at start-up and keeps the depth-dependent roughness in
 * step with them. Retention depth comes from a map, the mapping table, a uniform value or zero,
 * and is converted from mm to m. Roughness comes from a map or the table, else the uniform Manning
 * n; the roughness reader ends by calling refresh_overland_roughness so ov_mann_exp matches
 * dist_rough. Failures go through the shared error record, and each reader checks errptr.stop
 * after a read before it uses the arrays.
 */
#include "overland/surface.h"

#include <cstdio>
#include <string>

#include "framework/checked_read.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "overland/ov_threads.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

namespace {

// Mapping-table codes of the tables read here.
constexpr int kTableRoughness = 1;
constexpr int kTableRetention = 3;
constexpr int kTableRoughExp = 33;
constexpr int kTableFlowBlock = 34;

// A start-up line: on the screen unless the run is super-quiet or a toolbox run, always in
// the summary file.
void startup_line(main_var_struct* var, const std::string& text) {
    // Only process 0 writes to the screen; the summary file gets the line on every path.
    if (var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1)
        std::fputs(text.c_str(), stdout);
    if (summary_stream()) std::fputs(text.c_str(), summary_stream());
}

// Stops the run after the message the caller printed.
void stop_run() {
    // Callers return right after this, so nothing more is read once the run is stopped.
    raise_error(ERR_STOP);
    main_err(&errptr);
}

// Reads one real per cell from an open map into `out` and closes the map.
void read_cell_map(main_var_struct* var, gFILE& map, const char* name, double* out) {
    read_grass_map(map, name, MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east, &var->west,
                   &var->map_rows, &var->map_cols, var->mask, out, nullptr, nullptr, var->rows,
                   var->cols, var->toolbox_mode);
    // The map is closed even when the read raised a stop; callers check errptr.stop afterwards.
    map.close();
}

// Reads up to five columns of mapping-table `code` into per-cell arrays.
void read_table(main_var_struct* var, int code, double* c1, double* c2 = nullptr,
                double* c3 = nullptr, double* c4 = nullptr, double* c5 = nullptr) {
    ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input, input_view(var)->talf_input_id,
                    input_view(var)->talf_input_file, input_view(var)->mapping_table_file, code, c1,
                    c2, c3, c4, c5, nullptr, nullptr, &var->north, &var->south, &var->east,
                    &var->west, &var->map_rows, &var->map_cols, var->mask, var->rows, var->cols,
                    summary_stream(), 0, nullptr);
}

} // namespace

// Cells run 1..n and are independent, so the loop is split over threads once n reaches
// kOvParallelCells. For example, rough 0.05, exponent 2 and depth 0.1 give 0.05 x exp(-0.2), about
// 0.041.
double compute_overland_roughness(int /*first*/, int n, const double* rough, const double* depth,
                                  const double* exponent, double* out) {
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i)
        out[i] = depth_roughness(rough[i], exponent[i], depth[i]);
    return n >= 1 ? out[n] : 0.0;
}

void refresh_overland_roughness(main_var_struct* var) {
    // Nothing is done until both arrays exist.
    if (!var->ov->ov_mann_exp || !var->ov->dist_rough) return;
    const int n = var->num_cells;
    // Without the exponent array or the depths, roughness cannot vary with depth, so the loop
    // below copies dist_rough as it is.
    if (var->ov->roughness_exp && var->ov->h) {
        compute_overland_roughness(0, n, var->ov->dist_rough, var->ov->h, var->ov->roughness_exp,
                                   var->ov->ov_mann_exp);
        return;
    }
    double* out = var->ov->ov_mann_exp;
    const double* rough = var->ov->dist_rough;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i)
        out[i] = rough[i];
}

void Read_Retention_Depth(main_var_struct* var) {
    const int n = var->num_cells;
    double* ret = var->ov->retent_dep;
    // The RETEN_DEPTH option takes precedence over a uniform RETENTION value.
    if (var->overland_opts->reten_depth == 1) {
        if (var->ov->reten_depth_fp) {
            startup_line(var, input_util::format(overland_msg::kRetentionMap,
                                                 var->overland_opts->reten_depth_file.c_str()));
            read_cell_map(var, var->ov->reten_depth_fp,
                          var->overland_opts->reten_depth_file.c_str(), ret);
            // The bounds check runs only when the map read succeeded; it rejects negative depths.
            if (errptr.stop == 0)
                check_map_bound(ret, var->mask, var->rows, var->cols, phys_bound::non_negative,
                                var->overland_opts->reten_depth_file, "retention depth");
        } else {
            // Without an open map the table is the source; without a table the depths stay 0.
            startup_line(var, overland_msg::kRetentionTable);
            if (var->options->mapping_table && input_view(var)->mtable_flags.retention)
                read_table(var, kTableRetention, ret);
        }
        // After a failed read the values are left unconverted.
        if (errptr.stop) return;
        // Both map and table give mm, so one conversion serves either source: 2.5 mm becomes
        // 0.0025 m.
        for (int i = 1; i <= n; ++i)
            ret[i] /= 1000.0; // mm to m
    } else if (var->overland_opts->retention_given == 1) {
        // For example, a uniform retention of 5 mm gives 0.005 m on every cell.
        for (int i = 1; i <= n; ++i)
            ret[i] = var->ov->sw.retention / 1000.0;
    } else {
        for (int i = 1; i <= n; ++i)
            ret[i] = 0.0;
    }
}

void Read_Overland_Roughness(main_var_struct* var) {
    const int n = var->num_cells;
    if (var->ov->sw.roughness == 0) {
        // A uniform value at or below 1e-6 is rejected before any cell is filled.
        if (var->overland_opts->manning_n <= 1e-6) {
            startup_line(var, input_util::format(overland_msg::kInvalidUniformRoughness,
                                                 var->overland_opts->manning_n));
            stop_run();
            return;
        }
        for (int i = 1; i <= n; ++i) {
            var->ov->dist_rough[i] = var->overland_opts->manning_n;
            // An exponent of 0 makes depth_roughness return the uniform n at every depth.
            var->ov->roughness_exp[i] = 0.0;
        }
        refresh_overland_roughness(var);
        return;
    }
    if (var->ov->roughness_fp) {
        startup_line(var, input_util::format(overland_msg::kRoughnessMap,
                                             var->overland_opts->roughness_file.c_str()));
        read_cell_map(var, var->ov->roughness_fp, var->overland_opts->roughness_file.c_str(),
                      var->ov->dist_rough);
        // Map values must be strictly positive; the check is skipped when the read itself stopped.
        if (errptr.stop == 0)
            check_map_bound(var->ov->dist_rough, var->mask, var->rows, var->cols,
                            phys_bound::positive, var->overland_opts->roughness_file, "Manning n");
    } else {
        startup_line(var, overland_msg::kRoughnessTable);
        if (var->options->mapping_table && input_view(var)->mtable_flags.roughness)
            read_table(var, kTableRoughness, var->ov->dist_rough);
        // A failed roughness-table read stops here, before the exponent table is read.
        if (errptr.stop) return;
        // The exponent comes only from the table; on the map path above, roughness_exp is left as
        // it stands.
        if (var->options->mapping_table && input_view(var)->mtable_flags.rough_exp) {
            startup_line(var, overland_msg::kRoughExpTable);
            read_table(var, kTableRoughExp, var->ov->roughness_exp);
        } else {
            for (int i = 1; i <= n; ++i)
                var->ov->roughness_exp[i] = 0.0;
        }
    }
    if (errptr.stop) return;
    // Every cell is scanned whatever the source. The first cell at or below zero is named and
    // stops the run, so refresh_overland_roughness never sees it.
    for (int i = 1; i <= n; ++i) {
        if (var->ov->dist_rough[i] <= 0.0) {
            startup_line(var, input_util::format(overland_msg::kZeroRoughness, i));
            stop_run();
            return;
        }
    }
    refresh_overland_roughness(var);
}

void Copy_Overland_Roughness_Values(main_var_struct* var) {
    if (var->ov->sw.snow_roughness != 1) return;
    // When a snow Darcy value is given, snow_roughness is not set and no copy is made; only the
    // message is printed.
    if (var->overland_opts->snow_darcy_given != 1) {
        var->ov->snow_roughness = 1;
        var->ov->snow_manning_n = var->overland_opts->snow_roughness;
        // The copy is rebuilt from scratch on each call.
        var->ov->dist_rough_copy.reset();
        var->ov->dist_rough_copy.alloc(var->num_cells, "dist_rough_copy");
        if (!var->ov->dist_rough_copy) return;
        // The copy reflects dist_rough at the time of the call, so the roughness reader must run
        // first.
        for (int i = 1; i <= var->num_cells; ++i)
            var->ov->dist_rough_copy[i] = var->ov->dist_rough[i];
        return;
    }
    std::fputs(overland_msg::kSnowDarcyWins, stdout);
    if (summary_stream()) std::fputs(overland_msg::kSnowDarcyWins, summary_stream());
}

void Read_Ovr_Flow_Block(main_var_struct* var) {
    // The option, the mapping table and the table's own flag must all be present.
    if (!var->overland_opts->ovr_flow_block || !var->options->mapping_table ||
        !input_view(var)->mtable_flags.ovr_flow_block)
        return;
    const int n = var->num_cells;
    // Both arrays are allocated only once; a later call reuses them.
    if (!var->ov->ovr_flow_block_area_frac)
        var->ov->ovr_flow_block_area_frac.alloc(n, "ovr_flow_block_area_frac");
    if (!var->ov->ovr_flow_block_frac)
        var->ov->ovr_flow_block_frac.alloc(n, 4, "ovr_flow_block_frac");
    // These are scratch columns, one per side, that receive columns two to five of the table.
    double* side[4] = {};
    const char* names[4] = {"d1", "d2", "d3", "d4"};
    for (int k = 0; k < 4; ++k)
        d_alloc(&side[k], n, names[k]);
    // If any allocation failed, the scratch columns are freed and nothing is read.
    if (errptr.stop || !var->ov->ovr_flow_block_area_frac || !var->ov->ovr_flow_block_frac) {
        for (double*& s : side)
            d_free(&s);
        return;
    }
    startup_line(var, overland_msg::kBlockageTable);
    read_table(var, kTableFlowBlock, var->ov->ovr_flow_block_area_frac, side[0], side[1], side[2],
               side[3]);
    // Columns are transposed into per-cell rows, both indices 1-based: side[2][7] becomes
    // ovr_flow_block_frac[7][3].
    if (!errptr.stop)
        for (int i = 1; i <= n; ++i)
            for (int k = 0; k < 4; ++k)
                var->ov->ovr_flow_block_frac[i][k + 1] = side[k][i];
    // The scratch is freed whether the read succeeded or stopped.
    for (double*& s : side)
        d_free(&s);
}

void ov_floor_exchange_roughness(main_var_struct* var) {
    // Only values at or below zero are replaced; positive roughness is kept.
    for (int i = 1; i <= var->num_cells; ++i)
        if (var->ov->dist_rough[i] <= 0.0) var->ov->dist_rough[i] = 0.04;
}
