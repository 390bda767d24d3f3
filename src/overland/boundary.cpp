#include "overland/boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "channel/channel_view.h"
#include "channel/lake_books.h"
#include "framework/balance_book.h"
#include "framework/alloc.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/elevseries.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "overland/ov_threads.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/pumps.h"
#include "overland/surface.h"

namespace {

constexpr int kOverlandBoundaryTable = 14; // mapping-table code of OVERLAND_BOUNDARY
constexpr double kCfsToCms = 0.0283168466;
constexpr double kTiny = 1e-16;
// Water-surface elevations closer than this (m) exchange nothing through a rating curve.
constexpr double kLevelTol = 1e-8;
constexpr double kManningPower = 1.666667;
constexpr size_t kIdWidth = 6; // characters of the ID field of a table row

void raise_code(int code, const std::string& file = std::string()) {
    errptr.file = file;
    raise_error(code);
    main_err(&errptr);
}

// One row of the RATINGCURVES table: its ID and the name of its elevation series.
struct rating_row {
    int id = 0;
    std::string series;
};

// Reads the rows of the RATINGCURVES table; false after an error (the run stops).
bool read_rating_rows(const std::string& file, std::vector<rating_row>& rows) {
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        raise_code(ERR_MTABLE_OPEN, file);
        return false;
    }
    const int n = SearchToCardRatingCurve(fp) ? ReadNumIds(fp) : 0;
    if (errptr.stop != 0) {
        // The count was too large for a table (the run stops with its message).
        fp.close();
        return false;
    }
    if (n != 0) ReadDummyLine(fp);
    da_line line;
    for (int k = 1; k <= n; ++k) {
        rating_row r;
        if (!daGetWholeLine(line, fp) ||
            !input_util::id_field(std::string_view(line.text).substr(0, kIdWidth), r.id)) {
            // A table shorter than its NUM_IDS count would leave cells without their curve.
            input_util::stop_run(input_util::format(overland_msg::kRatingRow, k, file.c_str()));
            fp.close();
            return false;
        }
        line.skip(kIdWidth);
        daReadString(line, r.series);
        rows.push_back(std::move(r));
    }
    fp.close();
    return true;
}

// The series registered under a mapping-table time-series index, or null when none is.
ts_struct* indexed_series(int index, bool& found) {
    for (ts_index_entry* e = ts_table_listhead; e != nullptr; e = e->next)
        if (e->index == index) {
            found = true;
            return e->series;
        }
    found = false;
    return nullptr;
}

// The step's value of a boundary cell at time `now`: the slope or stage of codes 1 and 2, the
// series value of codes 3 to 5, 0 for the other codes. False when the cell's series cannot be
// evaluated (the value is then 0).
bool boundary_value(int code, double val, double now, double& out) {
    out = 0.0;
    if (code == OV_BOUND_NORMAL_DEPTH || code == OV_BOUND_FIXED_STAGE) {
        out = val;
    } else if (code == OV_BOUND_TS_STAGE || code == OV_BOUND_TS_FLUX_CFS ||
               code == OV_BOUND_TS_FLUX_CMS) {
        bool found = false;
        ts_struct* ts = indexed_series(table_int_part(val), found);
        if (!found || ts == nullptr || ts->count <= 0) return false;
        out = tsValFromTime(now, ts);
    }
    return true;
}

// Where the water of a cell is kept: its depth, or the volume of its channel lake.
struct cell_store {
    main_var_struct* var;
    double dx2;

    int lake(int c) const {
        return chan_view(var)->lakes_present && chan_view(var)->lake_mask &&
                       chan_view(var)->lake_mask[c] >= 1
                   ? chan_view(var)->lake_mask[c]
                   : 0;
    }
    // Water-surface elevation, m.
    double level(int c) const {
        const int L = lake(c);
        return L ? chan_view(var)->lake_elev[L] : var->ov->h[c] + var->elev[c];
    }
    // Takes up to d (m over the cell) out of the cell; returns the depth taken.
    double give(int c, double d) const {
        const int L = lake(c);
        if (L) {
            const double v = std::min(d * dx2, std::max(chan_view(var)->lake_volume[L], 0.0));
            chan_lake_give(var, L, v);
            return v / dx2;
        }
        d = std::min(d, std::max(var->ov->h[c], 0.0));
        var->ov->h[c] -= d;
        return d;
    }
    void receive(int c, double d) const {
        const int L = lake(c);
        if (L) {
            chan_lake_receive(var, L, d * dx2);
        } else {
            var->ov->h[c] += d;
        }
    }
};

// The six volume sums of one boundary step, m3.
struct bound_sums {
    double slope_out = 0.0;
    double head_in = 0.0;
    double head_out = 0.0;
    double q_in = 0.0;
    double q_out = 0.0;
    double q_unmet = 0.0;
};

// Rating-curve depth (m) moved in dt seconds at head or depth x; a curve never runs backwards.
double rating_depth(const ov_hydr_element* rec, int c, double x, double dt, double dx2) {
    const elv_struct* curve = rec ? rec[c].elev_series : nullptr;
    return std::max(elValFromElev_rating(x, curve) * dt / dx2, 0.0);
}

// Neighbours in the order above, right, below, left.
void sides(const main_var_struct* var, int c, int nb[4]) {
    nb[0] = var->abovecon[c];
    nb[1] = var->rightcon[c];
    nb[2] = var->belowcon[c];
    nb[3] = var->leftcon[c];
}

bool receiver(const main_var_struct* var, int nb) {
    return nb != 0 && var->ov->boundary_type[nb] == OV_BOUND_RATING_RECEIVER;
}

// Code 1: outflow at normal depth across the watershed edge.
void normal_depth(const cell_store& s, int c, double dt, double dx, bound_sums& b) {
    main_var_struct* var = s.var;
    const int m = (var->rightcon[c] == 0) + (var->leftcon[c] == 0) + (var->abovecon[c] == 0) +
                  (var->belowcon[c] == 0);
    if (m == 0) return;
    const double n = var->ov->ov_mann_exp ? var->ov->ov_mann_exp[c] : var->ov->dist_rough[c];
    // A negative slope in the table drains nothing rather than turning the depth into NaN.
    const double root_slope = std::sqrt(std::max(var->ov->boundary_temp[c], 0.0));
    const int L = s.lake(c);
    if (L) {
        const double y = chan_view(var)->lake_elev[L] - var->elev[c];
        const double q = y > 0.0 ? root_slope * std::pow(y, kManningPower) * dx / n : 0.0;
        const double v = std::min(q * dt, std::max(chan_view(var)->lake_volume[L], 0.0));
        b.slope_out += v;
        chan_lake_give(var, L, v);
        return;
    }
    double& h = var->ov->h[c];
    if (!(h > 0.0)) return;
    const double q = root_slope * std::pow(h, kManningPower) * dx / n;
    const double d = q * dt / s.dx2;
    // One side's discharge is taken, however many sides lie on the edge; a cell that cannot
    // supply it on every open side is emptied.
    if (m * d <= h) {
        h -= d;
        b.slope_out += d * s.dx2;
    } else {
        b.slope_out += h * s.dx2;
        h = 0.0;
    }
}

// Codes 2 and 3: the depth set from a stage.
void fixed_stage(const cell_store& s, int c, bound_sums& b) {
    main_var_struct* var = s.var;
    const double y = std::max(var->ov->boundary_temp[c] - var->elev[c], 0.0);
    const double v = (y - var->ov->h[c]) * s.dx2;
    if (v >= 0.0)
        b.head_in += v;
    else
        b.head_out -= v;
    var->ov->h[c] = y;
}

// Codes 4 and 5: a given discharge into (positive) or out of the cell.
void given_discharge(const cell_store& s, int c, double dt, double factor, bound_sums& b) {
    main_var_struct* var = s.var;
    const double d = var->ov->boundary_temp[c] * dt / s.dx2 * factor;
    const int L = s.lake(c);
    if (L) {
        double v = d * s.dx2;
        const double held = std::max(chan_view(var)->lake_volume[L], 0.0);
        if (d < 0.0 && held < std::fabs(v)) v = -held;
        chan_lake_exchange(var, L, v);
        if (d <= 0.0)
            b.q_out += std::fabs(v);
        else
            b.q_in += v;
        return;
    }
    double& h = var->ov->h[c];
    if (d >= -kTiny) {
        h += d;
        b.q_in += d * s.dx2;
        if (h < 0.0) {
            // A withdrawal within round-off of zero from a dry cell.
            var->ov->ov_cleanup_error -= h * s.dx2;
            h = 0.0;
        }
    } else if (std::fabs(d) <= h) {
        h += d;
        b.q_out += std::fabs(d) * s.dx2;
    } else {
        b.q_out += std::max(h, 0.0) * s.dx2;
        b.q_unmet += (std::fabs(d) - std::max(h, 0.0)) * s.dx2;
        h = 0.0;
    }
}

// Code 6: two-way exchange with every code-99 neighbour, driven by the difference of the
// water-surface elevations measured before any exchange of the cell; inflow sides first.
void rating_exchange(const cell_store& s, int c, double dt) {
    main_var_struct* var = s.var;
    int local_dir[5];
    double local_head[5];
    int* dir = var->ov->face_dir ? var->ov->face_dir : local_dir;
    double* head = var->ov->face_head ? var->ov->face_head : local_head;
    int nb[4];
    sides(var, c, nb);
    const double z = s.level(c);
    for (int k = 0; k < 4; ++k) {
        dir[k + 1] = 0;
        head[k + 1] = 0.0;
        if (!receiver(var, nb[k])) continue;
        head[k + 1] = z - s.level(nb[k]);
        if (head[k + 1] > kLevelTol)
            dir[k + 1] = 1;
        else if (head[k + 1] < -kLevelTol)
            dir[k + 1] = -1;
    }
    for (int k = 0; k < 4; ++k) {
        if (dir[k + 1] != -1) continue;
        const double dh = std::fabs(head[k + 1]);
        double d = std::min(rating_depth(var->ov->ov_hydr_elements.get(), c, dh, dt, s.dx2), dh);
        d = s.give(nb[k], d);
        s.receive(c, d);
    }
    for (int k = 0; k < 4; ++k) {
        if (dir[k + 1] != 1) continue;
        const double dh = head[k + 1];
        double d = std::min(rating_depth(var->ov->ov_hydr_elements.get(), c, dh, dt, s.dx2), dh);
        d = s.give(c, d);
        s.receive(nb[k], d);
    }
}

// Code 7: one-way outflow to every code-99 neighbour, driven by the cell's depth.
void rating_outflow(const cell_store& s, int c, double dt) {
    main_var_struct* var = s.var;
    const int L = s.lake(c);
    double y = L ? chan_view(var)->lake_elev[L] - var->elev[c] : var->ov->h[c];
    if (!(y > kTiny)) return;
    int nb[4];
    sides(var, c, nb);
    for (int k = 0; k < 4; ++k) {
        if (!receiver(var, nb[k])) continue;
        if (!L) y = var->ov->h[c];
        const double d = s.give(c, rating_depth(var->ov->ov_hydr_elements.get(), c, y, dt, s.dx2));
        s.receive(nb[k], d);
    }
}

} // namespace

int ReadOvHydroStructMasterTable(const std::string& file, ov_hydr_element** records,
                                 const int* boundary_type, const double* boundary_val,
                                 int num_cells) {
    delete[] * records;
    *records = new ov_hydr_element[static_cast<size_t>(num_cells) + 1];
    std::vector<rating_row> rows;
    bool read = false;
    for (int c = 1; c <= num_cells; ++c) {
        const int code = boundary_type[c];
        if (code != OV_BOUND_RATING_EXCHANGE && code != OV_BOUND_RATING_OUTFLOW) continue;
        if (!read) {
            if (!read_rating_rows(file, rows)) return 0;
            read = true;
        }
        const int id = table_int_part(boundary_val[c]);
        for (const rating_row& r : rows) {
            if (r.id != id) continue;
            elv_struct* series = elPointerFromName(r.series);
            if (series == nullptr) {
                raise_code(ERR_ELEV_SERIES_MISSING);
                return 0;
            }
            (*records)[c].elev_series = series;
        }
    }
    return 1;
}

namespace {

// The codes of the OVERLAND_BOUNDARY table: a code no boundary defines, a normal-depth slope
// below zero, or an XY code without the XY input that drives it would move water no total
// books, so the first one met stops the run, naming the cell.
bool check_table_codes(main_var_struct* var) {
    for (int c = 1; c <= var->num_cells; ++c) {
        const int code = table_int_part(var->ov->boundary_temp[c]);
        const double value = var->ov->boundary_val[c];
        const char* fault = nullptr;
        if ((code < OV_BOUND_NONE || code > OV_BOUND_XY_SERIES) && code != OV_BOUND_RATING_RECEIVER)
            fault = overland_msg::kBoundCodeUnknown;
        else if (code == OV_BOUND_NORMAL_DEPTH && value < 0.0)
            fault = overland_msg::kBoundNegativeSlope;
        else if ((code == OV_BOUND_XY_INTERP || code == OV_BOUND_XY_SERIES) &&
                 !var->options->xy_ov_input)
            fault = overland_msg::kBoundXyMissing;
        if (fault == nullptr) continue;
        const bool placed = var->cell_row.cell_count >= c;
        const int row = placed ? var->cell_row[c] : 0, col = placed ? var->cell_col[c] : 0;
        raise_error(ERR_STOP, overland_msg::kBoundCodeRefused, input_view(var)->mapping_table_file,
                    row, col, code, value, fault);
        return false;
    }
    return true;
}

} // namespace

void Read_OV_Boundary(main_var_struct* var) {
    if (!var->ov->sw.ov_boundary) return;
    const int n = var->num_cells;
    var->ov->boundary_temp.reset();
    var->ov->boundary_val.reset();
    var->ov->boundary_type.reset();
    var->ov->face_dir.reset();
    var->ov->face_head.reset();
    var->ov->ov_hydr_elements.reset();
    var->ov->boundary_index_built = false;
    var->ov->boundary_temp.alloc(n, "boundary_temp");
    var->ov->boundary_val.alloc(n, "boundary_val");
    var->ov->boundary_type.alloc(n, "boundary_type");
    if (!var->ov->boundary_temp || !var->ov->boundary_val || !var->ov->boundary_type) {
        raise_error(ERR_STOP);
        return;
    }

    const bool table =
        var->options->mapping_table && input_view(var)->mtable_flags.overland_boundary;
    if (!table && !var->options->xy_ov_input) {
        raise_code(ERR_OV_BOUNDARY_TABLE);
        return;
    }
    if (table) {
        const int ok = ReadMasterTable(
            var->toolbox_mode, input_view(var)->talf_input, input_view(var)->talf_input_id,
            input_view(var)->talf_input_file, input_view(var)->mapping_table_file,
            kOverlandBoundaryTable, var->ov->boundary_temp, var->ov->boundary_val, nullptr, nullptr,
            nullptr, nullptr, nullptr, &var->north, &var->south, &var->east, &var->west,
            &var->map_rows, &var->map_cols, var->mask, var->rows, var->cols, summary_stream(), 0,
            nullptr);
        if (!ok || errptr.stop) return;
        if (!check_table_codes(var)) return;
        bool rating = false;
        for (int c = 1; c <= n; ++c) {
            var->ov->boundary_type[c] = table_int_part(var->ov->boundary_temp[c]);
            rating = rating || var->ov->boundary_type[c] == OV_BOUND_RATING_EXCHANGE ||
                     var->ov->boundary_type[c] == OV_BOUND_RATING_OUTFLOW;
        }
        if (rating) {
            var->ov->face_dir.alloc(4, "face_dir");
            var->ov->face_head.alloc(4, "face_head");
            ov_hydr_element* records = nullptr;
            const int read =
                ReadOvHydroStructMasterTable(input_view(var)->mapping_table_file, &records,
                                             var->ov->boundary_type, var->ov->boundary_val, n);
            var->ov->ov_hydr_elements.reset(records);
            if (!read) return;
        }
    }
    if (var->options->xy_ov_input) {
        xy_input& xy = var->options->xy_input;
        if (xy.do_ov()) {
            if (!xy.check_ov_cells(n)) return;
            for (int p = 0; p < xy.num_ov; ++p)
                var->ov->boundary_type[xy.ovpts[p].cell] = OV_BOUND_XY_SERIES;
        }
        xy.InitOvInterpBdy(var->ov->boundary_type, n, var->cell_x, var->cell_y);
    }
}

void SetOverlandBoundaryValues(int num_cells, const double* boundary_val, const int* boundary_type,
                               double* boundary_temp, double now) {
    const int n = num_cells;
    int bad = n + 1; // first cell whose series cannot be evaluated
#pragma omp parallel for schedule(static) if (n >= kParallelLight) reduction(min : bad)
    for (int c = 1; c <= n; ++c)
        if (!boundary_value(boundary_type[c], boundary_val[c], now, boundary_temp[c]))
            bad = std::min(bad, c);
    // The series module reports the failure, once, on this thread.
    if (bad <= n) tsValFromTimeIndex(table_int_part(boundary_val[bad]), now);
}

void ov_boundary_index(main_var_struct* var) {
    overland_state& ov = *var->ov;
    if (ov.boundary_index_built) return;
    const int n = var->num_cells;
    const int* type = ov.boundary_type;
    int count = 0;
    bool ade = false;
    for (int c = 1; c <= n; ++c) {
        const int code = type[c];
        if (code >= OV_BOUND_NORMAL_DEPTH && code <= OV_BOUND_RATING_OUTFLOW) ++count;
        if (ov_is_head_boundary(code) || code == OV_BOUND_TS_FLUX_CFS ||
            code == OV_BOUND_TS_FLUX_CMS)
            ade = true;
    }
    ov.boundary_cells.reset();
    ov.boundary_cells.alloc(std::max(count, 1), "boundary_cells");
    if (!ov.boundary_cells) return;
    int k = 0;
    for (int c = 1; c <= n; ++c)
        if (type[c] >= OV_BOUND_NORMAL_DEPTH && type[c] <= OV_BOUND_RATING_OUTFLOW)
            ov.boundary_cells[++k] = c;
    ov.num_boundary_cells = count;
    ov.boundary_ade_codes = ade;
    ov.boundary_index_built = true;
}

void DoOverlandBoundaryConditions(main_var_struct* var, double dt, double dx, double now) {
    const cell_store s{var, dx * dx};
    bound_sums b;
    if (var->options->xy_ov_input) {
        xy_input& xy = var->options->xy_input;
        if (xy.do_ov()) {
            if (var->options->xy_ov_stage_input == 1)
                xy.put_ovtsstage(var->ov->h, var->elev, dx, b.head_in, b.head_out, now);
            else
                xy.put_ovts(var->ov->h, dx, b.head_in, b.head_out, now);
        }
    }
    ov_boundary_index(var);
    const int* cells = var->ov->boundary_cells;
    // The roughness at the step's depths, on the cells of the list, which alone read it here;
    // the rest of the grid's is brought up to date by whoever reads it.
    if (var->ov->ov_mann_exp && var->ov->dist_rough)
        for (int k = 1; k <= var->ov->num_boundary_cells; ++k) {
            const int c = cells[k];
            var->ov->ov_mann_exp[c] =
                var->ov->roughness_exp && var->ov->h
                    ? depth_roughness(var->ov->dist_rough[c], var->ov->roughness_exp[c],
                                      var->ov->h[c])
                    : var->ov->dist_rough[c];
        }
    for (int k = 1; k <= var->ov->num_boundary_cells; ++k) {
        const int c = cells[k];
        switch (var->ov->boundary_type[c]) {
        case OV_BOUND_NORMAL_DEPTH:
            normal_depth(s, c, dt, dx, b);
            break;
        case OV_BOUND_FIXED_STAGE:
            fixed_stage(s, c, b);
            break;
        case OV_BOUND_TS_STAGE:
            if (!s.lake(c)) fixed_stage(s, c, b);
            break;
        case OV_BOUND_TS_FLUX_CFS:
            given_discharge(s, c, dt, kCfsToCms, b);
            break;
        case OV_BOUND_TS_FLUX_CMS:
            given_discharge(s, c, dt, 1.0, b);
            break;
        case OV_BOUND_RATING_EXCHANGE:
            rating_exchange(s, c, dt);
            break;
        case OV_BOUND_RATING_OUTFLOW:
            rating_outflow(s, c, dt);
            break;
        default:
            break;
        }
    }

    var->ov->tot_ov_slope_bound_out_vol += b.slope_out;
    book_head_boundary_in(var, b.head_in);
    book_head_boundary_out(var, b.head_out);
    var->ov->tot_ov_q_bound_in_vol += b.q_in;
    var->ov->tot_ov_q_bound_out_vol += b.q_out;
    var->ov->tot_ov_q_bound_unmet_vol += b.q_unmet;
}

void ov_boundary_totals_event_start(main_var_struct* var) {
    var->ov->event_start_ov_slope_bound_out_vol = var->ov->tot_ov_slope_bound_out_vol;
    var->ov->event_start_ov_head_bound_out_vol = balance_view(var)->tot_ov_head_bound_out_vol;
    var->ov->event_start_ov_head_bound_in_vol = balance_view(var)->tot_ov_head_bound_in_vol;
}

void ov_boundary_event_start(main_var_struct* var) {
    if (var->ov->sw.ov_boundary || var->options->xy_ov_input) {
        var->ov->event_start_ov_head_bound_out_vol = balance_view(var)->tot_ov_head_bound_out_vol;
        var->ov->event_start_ov_head_bound_in_vol = balance_view(var)->tot_ov_head_bound_in_vol;
    }
    if (var->ov->sw.ov_boundary) {
        var->ov->event_start_ov_slope_bound_out_vol = var->ov->tot_ov_slope_bound_out_vol;
        var->ov->event_start_ov_q_bound_in_vol = var->ov->tot_ov_q_bound_in_vol;
        var->ov->event_start_ov_q_bound_out_vol = var->ov->tot_ov_q_bound_out_vol;
        var->ov->event_start_ov_q_bound_unmet_vol = var->ov->tot_ov_q_bound_unmet_vol;
    }
}

void mainloop_ov_boundary(main_var_struct* var) {
    if (!var->ov->clock.due(var->now, var->time_tol)) return;
    const double dt = (var->now - var->ov->clock.last) * 86400.0;
    const double dx = var->gridsize;
    if (var->ov->sw.ov_boundary && var->ov->boundary_type) {
        const int stop_before = errptr.stop;
        // Only the cells of the boundary list read their values.
        ov_boundary_index(var);
        const int* cells = var->ov->boundary_cells;
        int bad = 0; // first cell whose series cannot be evaluated
        for (int k = 1; k <= var->ov->num_boundary_cells; ++k) {
            const int c = cells[k];
            if (!boundary_value(var->ov->boundary_type[c], var->ov->boundary_val[c], var->now,
                                var->ov->boundary_temp[c]) &&
                bad == 0)
                bad = c;
        }
        // The series module reports the failure, once.
        if (bad > 0) tsValFromTimeIndex(table_int_part(var->ov->boundary_val[bad]), var->now);
        if (!stop_before && errptr.stop) return;
        DoOverlandBoundaryConditions(var, dt, dx, var->now);
    }
    if (var->overland_opts->ov_pump) pmOverlandPumping(var->ov->h, dt, var->now, dx);
}
