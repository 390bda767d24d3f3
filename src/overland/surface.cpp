#include "overland/surface.h"

#include <cstdio>
#include <string>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_util.h"
#include "input/mapping_table.h"
#include "overland/ov_threads.h"
#include "overland/overland_messages.h"

namespace {

// Mapping-table codes of the tables read here.
constexpr int kTableRoughness = 1;
constexpr int kTableRetention = 3;
constexpr int kTableRoughExp = 33;
constexpr int kTableFlowBlock = 34;

// A start-up line: on the screen unless the run is super-quiet or a toolbox run, always in
// the summary file.
void startup_line(main_var_struct* mv, const std::string& text) {
    if (mv->super_quiet == 0 && mpidata.GetMyId() == 0 && mv->toolbox_mode != 1)
        std::fputs(text.c_str(), stdout);
    if (mv->summary_fp) std::fputs(text.c_str(), mv->summary_fp);
}

// Stops the run after the message the caller printed.
void stop_run() {
    errptr.code = ERR_STOP;
    main_err(&errptr);
}

// Reads one real per cell from an open map into `out` and closes the map.
void read_cell_map(main_var_struct* mv, gFILE& map, const char* name, double* out) {
    read_grass_map(map, name, MAPREAD_CELL_VALUES, &mv->north, &mv->south, &mv->east, &mv->west,
                   &mv->map_rows, &mv->map_cols, mv->mask, out, nullptr, nullptr, mv->rows,
                   mv->cols, mv->toolbox_mode);
    map.close();
}

// Reads up to five columns of mapping-table `code` into per-cell arrays.
void read_table(main_var_struct* mv, int code, double* c1, double* c2 = nullptr,
                double* c3 = nullptr, double* c4 = nullptr, double* c5 = nullptr) {
    ReadMasterTable(mv->toolbox_mode, mv->talf_input, mv->talf_input_id, mv->talf_input_file,
                    mv->mapping_table_file, code, c1, c2, c3, c4, c5, nullptr, nullptr, &mv->north,
                    &mv->south, &mv->east, &mv->west, &mv->map_rows, &mv->map_cols, mv->mask,
                    mv->rows, mv->cols, mv->summary_fp, 0, nullptr);
}

} // namespace

double compute_overland_roughness(int /*first*/, int n, const double* rough, const double* depth,
                                  const double* exponent, double* out) {
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i)
        out[i] = depth_roughness(rough[i], exponent[i], depth[i]);
    return n >= 1 ? out[n] : 0.0;
}

void refresh_overland_roughness(main_var_struct* mv) {
    if (!mv->ov_mann_exp || !mv->dist_rough) return;
    const int n = mv->num_cells;
    if (mv->roughness_exp && mv->h) {
        compute_overland_roughness(0, n, mv->dist_rough, mv->h, mv->roughness_exp, mv->ov_mann_exp);
        return;
    }
    for (int i = 1; i <= n; ++i)
        mv->ov_mann_exp[i] = mv->dist_rough[i];
}

void Read_Retention_Depth(main_var_struct* mv) {
    const int n = mv->num_cells;
    double* ret = mv->retent_dep;
    if (mv->reten_depth == 1) {
        if (mv->reten_depth_fp) {
            startup_line(mv, input_util::format(overland_msg::kRetentionMap, mv->reten_depth_file));
            read_cell_map(mv, mv->reten_depth_fp, mv->reten_depth_file, ret);
        } else {
            // Without an open map the table is the source; without a table the depths stay 0.
            startup_line(mv, overland_msg::kRetentionTable);
            if (mv->mapping_table && mv->mtable_flags.retention)
                read_table(mv, kTableRetention, ret);
        }
        if (errptr.stop) return;
        for (int i = 1; i <= n; ++i)
            ret[i] /= 1000.0; // mm to m
    } else if (mv->retention_given == 1) {
        for (int i = 1; i <= n; ++i)
            ret[i] = mv->retention / 1000.0;
    } else {
        for (int i = 1; i <= n; ++i)
            ret[i] = 0.0;
    }
}

void Read_Overland_Roughness(main_var_struct* mv) {
    const int n = mv->num_cells;
    if (mv->roughness == 0) {
        if (mv->manning_n <= 1e-6) {
            startup_line(mv,
                         input_util::format(overland_msg::kInvalidUniformRoughness, mv->manning_n));
            stop_run();
            return;
        }
        for (int i = 1; i <= n; ++i) {
            mv->dist_rough[i] = mv->manning_n;
            mv->roughness_exp[i] = 0.0;
        }
        refresh_overland_roughness(mv);
        return;
    }
    if (mv->roughness_fp) {
        startup_line(mv, input_util::format(overland_msg::kRoughnessMap, mv->roughness_file));
        read_cell_map(mv, mv->roughness_fp, mv->roughness_file, mv->dist_rough);
    } else {
        startup_line(mv, overland_msg::kRoughnessTable);
        if (mv->mapping_table && mv->mtable_flags.roughness)
            read_table(mv, kTableRoughness, mv->dist_rough);
        if (errptr.stop) return;
        if (mv->mapping_table && mv->mtable_flags.rough_exp) {
            startup_line(mv, overland_msg::kRoughExpTable);
            read_table(mv, kTableRoughExp, mv->roughness_exp);
        } else {
            for (int i = 1; i <= n; ++i)
                mv->roughness_exp[i] = 0.0;
        }
    }
    if (errptr.stop) return;
    for (int i = 1; i <= n; ++i) {
        if (mv->dist_rough[i] <= 0.0) {
            startup_line(mv, input_util::format(overland_msg::kZeroRoughness, i));
            stop_run();
            return;
        }
    }
    refresh_overland_roughness(mv);
}

void Copy_Overland_Roughness_Values(main_var_struct* mv) {
    if (mv->snow_roughness != 1) return;
    if (mv->snow_darcy_given != 1) {
        mv->snow_manning_n = mv->options.snow_roughness;
        d_free(&mv->dist_rough_copy);
        d_alloc(&mv->dist_rough_copy, mv->num_cells, "dist_rough_copy");
        if (!mv->dist_rough_copy) return;
        for (int i = 1; i <= mv->num_cells; ++i)
            mv->dist_rough_copy[i] = mv->dist_rough[i];
        return;
    }
    mv->snow_roughness = 0;
    std::fputs(overland_msg::kSnowDarcyWins, stdout);
    if (mv->summary_fp) std::fputs(overland_msg::kSnowDarcyWins, mv->summary_fp);
}

void Read_Ovr_Flow_Block(main_var_struct* mv) {
    if (!mv->ovr_flow_block || !mv->mapping_table || !mv->mtable_flags.ovr_flow_block) return;
    const int n = mv->num_cells;
    if (!mv->ovr_flow_block_area_frac)
        d_alloc(&mv->ovr_flow_block_area_frac, n, "ovr_flow_block_area_frac");
    if (!mv->ovr_flow_block_frac) d2_alloc(n, 4, &mv->ovr_flow_block_frac, "ovr_flow_block_frac");
    double* side[4] = {};
    const char* names[4] = {"d1", "d2", "d3", "d4"};
    for (int k = 0; k < 4; ++k)
        d_alloc(&side[k], n, names[k]);
    if (errptr.stop || !mv->ovr_flow_block_area_frac || !mv->ovr_flow_block_frac) {
        for (double*& s : side)
            d_free(&s);
        return;
    }
    startup_line(mv, overland_msg::kBlockageTable);
    read_table(mv, kTableFlowBlock, mv->ovr_flow_block_area_frac, side[0], side[1], side[2],
               side[3]);
    if (!errptr.stop)
        for (int i = 1; i <= n; ++i)
            for (int k = 0; k < 4; ++k)
                mv->ovr_flow_block_frac[i][k + 1] = side[k][i];
    for (double*& s : side)
        d_free(&s);
}
