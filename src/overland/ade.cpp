#include "overland/ade.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "channel/channel_view.h"
#include "framework/balance_book.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/ade_internal.h"
#include "overland/dikes.h"
#include "overland/overland_lakes.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "snow/snow_view.h"

// The set-up of an ADE or ADE-PC step and its entry: the view of the run state, the rows of
// the grid, the entry test; the step itself is in ade_step.cpp (ade_internal.h: the stages).
namespace ade_detail {

// Fills out[1..n] with dx / rough[i] and returns it.
const double* fill_flow_coef(std::vector<double>& out, const double* rough, int n, double dx) {
    out.resize(static_cast<size_t>(n) + 1);
    double* c = out.data();
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i)
        c[i] = dx / rough[i];
    return c;
}

// Whether the ADE sub-steps go row by row on the rectangle (ade_rows_rect): the lean
// instantiation, without depth-dependent roughness, on a rectangular grid.
bool rect_sub_step(const ov_view& v, const ade_state& st) {
    return v.plain && !st.rough_exp_any && !st.row_start.empty() && st.rect_cols > 0;
}

// Whether an ADE step leaves the step's mean face discharges (vol / dt) in qx and qy, for the
// outputs and the next step's opening test; with lakes, the last sub-step's (limited by the
// lakes) stay.
bool wants_mean_discharges(main_var_struct* var) {
    return !chan_view(var)->lakes_present && !var->overland_opts->overland_lake_map;
}

namespace {

void mean_discharges(main_var_struct* var, double dt) {
    const int n = var->num_cells;
    double* qx = var->ov->qx;
    double* qy = var->ov->qy;
    const double* vx = var->ov->volx;
    const double* vy = var->ov->voly;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i) {
        qx[i] = vx[i] / dt;
        qy[i] = vy[i] / dt;
    }
}

ov_view make_view(main_var_struct* var, const double* flow_coef) {
    ov_view v;
    v.n = var->num_cells;
    v.dx = var->gridsize;
    v.dx2 = var->gridsize * var->gridsize;
    v.inv_dx = 1.0 / var->gridsize;
    v.right = var->rightcon;
    v.below = var->belowcon;
    v.above = var->abovecon;
    v.left = var->leftcon;
    v.elev = var->elev;
    v.ret = var->ov->retent_dep;
    v.flow_coef = flow_coef;
    v.outlet = var->outlet_cell;
    v.chan = input_view(var)->chan_explic != 0;
    if (var->overland_opts->dike_map && var->ov->dike_mask) v.dike = var->ov->dike_mask;
    if (var->overland_opts->overland_lake_map && var->ov->oland_lake_new && var->ov->oland_lakes) {
        v.olake = var->ov->oland_lake_new;
        v.olk = var->ov->oland_lakes.get();
    }
    if (chan_view(var)->lakes_present && chan_view(var)->lake_mask && chan_view(var)->lake_elev) {
        v.clake = chan_view(var)->lake_mask;
        v.clake_elev = chan_view(var)->lake_elev;
    }
    if (var->ov->sw.wetlands && var->ov->wetland_mask && var->ov->wetland_props) {
        v.wmask = var->ov->wetland_mask;
        v.wprops = var->ov->wetland_props.get();
    }
    if (var->ov->sw.route_lat_snow && snow_view(var)->snowdepth &&
        snow_view(var)->snap_korve_params) {
        v.swe = snow_view(var)->snowdepth;
        v.snap = snow_view(var)->snap_korve_params;
        v.snow_darcy = var->ov->sw.snow_darcy;
    }
    if (var->overland_opts->ovr_flow_block && var->ov->ovr_flow_block_area_frac &&
        var->ov->ovr_flow_block_frac) {
        v.bl_area = var->ov->ovr_flow_block_area_frac;
        v.bl_side = var->ov->ovr_flow_block_frac;
    }
    // Normal-depth and rating-curve cells are drained by the boundary step and route like any
    // other cell: only specified-head and given-discharge codes need the general passes.
    if (var->ov->sw.ov_boundary && var->ov->boundary_type) {
        ov_boundary_index(var);
        if (var->ov->boundary_ade_codes) v.btype = var->ov->boundary_type;
    }
    v.plain = !(v.dike || v.olake || v.clake || v.wmask || v.swe || v.bl_area || v.btype);
    return v;
}

// The grid rows that hold cells, for the sub-step that takes both directions row by row:
// row r (0-based) holds the cells start[r]..start[r+1]-1, cells being numbered row by row.
// Left empty when the cells' rows are not known.
void make_row_starts(main_var_struct* var, std::vector<int>& start) {
    const int n = var->num_cells;
    start.clear();
    if (n < 1 || var->cell_row.cell_count < n) return;
    for (int i = 1; i <= n; ++i)
        if (i == 1 || var->cell_row[i] != var->cell_row[i - 1]) start.push_back(i);
    start.push_back(n + 1);
}

// Cells per row when the cells fill a rectangle row by row, every row as long, and the
// neighbour tables say what index arithmetic says (right i + 1 and below i + cols within the
// rectangle, 0 beyond it); 0 otherwise.
int rect_columns(main_var_struct* var, const std::vector<int>& start) {
    const int rows = static_cast<int>(start.size()) - 1;
    if (rows < 1) return 0;
    const int cols = start[1] - start[0];
    if (static_cast<long long>(rows) * cols != var->num_cells) return 0;
    for (int r = 0; r < rows; ++r) {
        if (start[r + 1] - start[r] != cols) return 0;
        for (int c = 0; c < cols; ++c) {
            const int i = start[r] + c;
            const bool ok = var->rightcon[i] == (c + 1 < cols ? i + 1 : 0) &&
                            var->leftcon[i] == (c > 0 ? i - 1 : 0) &&
                            var->belowcon[i] == (r + 1 < rows ? i + cols : 0) &&
                            var->abovecon[i] == (r > 0 ? i - cols : 0);
            if (!ok) return 0;
        }
    }
    return cols;
}

// Whether a[1..n] all hold the same bits, and b[1..n] too (one sweep for both).
bool all_same(const double* a, const double* b, int n) {
    const uint64_t first_a = std::bit_cast<uint64_t>(a[1]);
    const uint64_t first_b = std::bit_cast<uint64_t>(b[1]);
    // The bits that differ, gathered: a loop of exclusive ors the processor takes side by side.
    uint64_t differ = 0;
    // Blocks of the cells 2..n, by shares (chunk_shares).
    const int blocks = n >= 2 ? (n - 2) / kBlock + 1 : 0;
    chunk_shares shares(blocks);
#pragma omp parallel reduction(| : differ) if (n >= kParallelLight)
    for (int k = shares.take(); k >= 0; k = shares.take()) {
        const int hi = std::min(n, 1 + (k + 1) * kBlock);
#pragma omp simd reduction(| : differ)
        for (int i = 2 + k * kBlock; i <= hi; ++i)
            differ |= (std::bit_cast<uint64_t>(a[i]) ^ first_a) |
                      (std::bit_cast<uint64_t>(b[i]) ^ first_b);
    }
    return differ == 0;
}

// Per-run set-up of the scheme state (first call of a run) and sizing of the work space.
void prepare_state(main_var_struct* var, ade_state& st, double dt) {
    if (!st.ready || var->ov->ov_route_calls == 0) {
        st.stab_factor = 1.0;
        st.stab_factor_count = 0;
        st.dtt_last = dt;
        st.loopbreak = 0;
        st.substeps = 0;
        st.rough_exp_any = false;
        if (var->ov->roughness_exp)
            for (int i = 1; i <= var->num_cells; ++i)
                if (var->ov->roughness_exp[i] != 0.0) st.rough_exp_any = true;
        make_row_starts(var, st.row_start);
        st.rect_cols = rect_columns(var, st.row_start);
        st.ready = true;
    }
    const size_t parts = static_cast<size_t>(block_count(var->num_cells)) * kPartWidth;
    if (st.partial.size() < parts) st.partial.assign(parts, 0.0);
    const size_t lakes = static_cast<size_t>(std::max(var->ov->num_oland_lakes, 0)) + 1;
    if (var->overland_opts->overland_lake_map && st.oland_lake_dv.size() < lakes) {
        st.oland_lake_dv.assign(lakes, 0.0);
        st.oland_room.assign(lakes, 0.0);
    }
}

// Stops the run with `text` (empty when the step that failed wrote its own lines).
double fatal(const std::string& text = std::string()) {
    raise_error(ERR_STOP, text);
    main_err(&errptr);
    return -1.0;
}

// The entry test of both schemes: a depth that is not a number, or below -1e-5 m, stops the
// run; a smaller negative depth is reported, set to 0 and booked as water created. `first`, the
// first such cell where the caller's scan found it (0: not scanned).
bool entry_check(main_var_struct* var, int first) {
    const int n = var->num_cells;
    const double* h = var->ov->h;
    if (first <= 0) {
        first = n + 1;
#pragma omp parallel for schedule(static) reduction(min : first) if (n >= kParallelLight)
        for (int i = 1; i <= n; ++i)
            if (std::isnan(h[i]) || h[i] < 0.0) first = std::min(first, i);
    }
    const double dx2 = var->gridsize * var->gridsize;
    for (int i = first; i <= n; ++i) {
        if (std::isnan(var->ov->h[i])) {
            fatal(err_format(overland_msg::kAdeEntryNaN, static_cast<long>(i)) +
                  overland_msg::kAdeProgramStopped);
            return false;
        }
        if (var->ov->h[i] < 0.0) {
            std::printf(overland_msg::kAdeEntryNegative, static_cast<long>(i));
            if (var->ov->h[i] < -1e-5) {
                fatal(overland_msg::kAdeProgramStopped);
                return false;
            }
            var->ov->ov_cleanup_error -= var->ov->h[i] * dx2;
            var->ov->h[i] = 0.0;
        }
    }
    return true;
}

double route_step(main_var_struct* var, ade_state& st, double dt, int entry_cell) {
    prepare_state(var, st, dt);
    st.means_done = false;
    const double min_dt = 0.001 * var->gridsize / 100.0;
    if (!entry_check(var, entry_cell)) return -1.0;

    const double* rough = st.rough_exp_any ? var->ov->ov_mann_exp : var->ov->dist_rough;
    ov_view v = make_view(var, nullptr);
    // The ADE sub-step on a rectangle reads a retention and a roughness that are the same on
    // every cell once, and needs no coefficient per cell then.
    st.uniform = var->ov->sw.overtype != 3 && rect_sub_step(v, st) && all_same(v.ret, rough, v.n);
    if (st.uniform) {
        st.uniform_ret = v.ret[1];
        st.uniform_coef = var->gridsize / rough[1];
    } else {
        v.flow_coef = fill_flow_coef(st.flow_coef, rough, var->num_cells, var->gridsize);
    }
    if (v.clake || v.olake) {
        // The lake bookings of every pass go over the lake cells only.
        st.lake_cells.clear();
        for (int i = 1; i <= v.n; ++i)
            if ((v.clake && v.clake[i] > 0) || (v.olake && v.olake[i] > 0))
                st.lake_cells.push_back(i);
        v.lake_cells = st.lake_cells.data();
        v.num_lake_cells = static_cast<int>(st.lake_cells.size());
    }
    if (v.olake)
        olake_room(v.n, v.olake, v.elev, v.dx, var->ov->num_oland_lakes, v.olk,
                   st.oland_room.data());
    step_totals tot;
    if (var->ov->sw.overtype == 3) {
        adepc_step(var, st, v, dt, tot);
    } else if (!ade_step(var, st, v, dt, min_dt, tot)) {
        return fatal();
    }
    var->ov->ov_cleanup_error += tot.cleanup;
    if (var->overland_opts->lowspot_file_given) lowspot_q(var, dt, &tot.lost, &tot.gained);
    book_head_boundary_out(var, tot.lost);
    book_head_boundary_in(var, tot.gained);
    return tot.outvol;
}

} // namespace
} // namespace ade_detail

using namespace ade_detail;

void FLOWXY(main_var_struct* var, int dir, const double* depth, double* q) {
    std::vector<double> coef;
    const ov_view v =
        make_view(var, fill_flow_coef(coef, var->ov->ov_mann_exp, var->num_cells, var->gridsize));
    flowxy_dir(v, dir, depth, q, nullptr, 0.0);
}

double route_overland_ADEPC(main_var_struct* var, double dt, int entry_cell) {
    if (!var->ov->ov_ade) var->ov->ov_ade = std::make_unique<ade_state>();
    ade_state& st = *var->ov->ov_ade;
    const double outvol = route_step(var, st, dt, entry_cell);
    // Also after a step that stopped the run, as the outputs written then expect.
    if (var->ov->sw.overtype == 2 && wants_mean_discharges(var) && !st.means_done)
        mean_discharges(var, dt);
    return outvol;
}
