// XY boundary set-up and application: inverse-distance records of the interpolated boundary
// cells and the per-step setting of the boundary depths and heads with their volume bookings.
// Channel matches the stream points to its nodes (channel/chan_setup).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

#include "framework/errors.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "input/timeseries.h"
#include "input/xy_input.h"

using namespace input_util;

namespace {

constexpr int kMaxInterpPoints = 5;        // points used by one interpolated cell
constexpr double kMinDistance = 0.0001;    // distances below count as this, map units
constexpr int OV_BOUND_XY_INTERP_CODE = 8; // overland cell interpolated from XY points
constexpr int GW_BOUND_INTERP_HEAD = 8;    // groundwater cell interpolated from XY points
constexpr int GW_BOUND_FIXED_HEAD = 2;

int check_cells(flex_array_1d<tspointholder>& pts, int n, int num_cells) {
    for (int i = 0; i < n; ++i) {
        const tspointholder& p = pts[i];
        if (p.cell < 1 || p.cell > num_cells) {
            stop_run(format(input_msg::kXyCell, p.file.c_str(), p.line, p.cell, num_cells));
            return 0;
        }
    }
    return 1;
}

// Builds the records of the cells coded `code` (recoded to `recode` when it is not 0).
int init_interp(int* codes, int num_cells, const double* cell_x, const double* cell_y, int code,
                int recode, flex_array_1d<tspointholder>& src, int num_src,
                flex_array_1d<XYInterpData>& records, int& num_records, const char* role) {
    int coded = 0, first = 0;
    for (int c = 1; c <= num_cells; ++c)
        if (codes[c] == code) {
            if (coded++ == 0) first = c;
        }
    num_records = coded;
    if (coded == 0) return 1;
    if (num_src < 1) {
        stop_run(format(input_msg::kXyNoSource, coded, role, first, role));
        num_records = 0;
        return 0;
    }
    const int base = records.get_num_cells();
    records.add_cells(coded);
    const int k = num_src <= kMaxInterpPoints ? num_src : kMaxInterpPoints;
    std::vector<double> d(static_cast<size_t>(num_src));
    std::vector<int> idx(static_cast<size_t>(num_src));
    int r = 0;
    for (int c = 1; c <= num_cells; ++c) {
        if (codes[c] != code) continue;
        if (recode != 0) codes[c] = recode;
        for (int p = 0; p < num_src; ++p) {
            double dp = dist(cell_x[c], cell_y[c], src[p].x, src[p].y);
            if (dp < kMinDistance) dp = kMinDistance;
            d[static_cast<size_t>(p)] = dp;
        }
        XYInterpData& rec = records[base + r];
        rec.cell = c;
        rec.count = k;
        rec.series.assign(static_cast<size_t>(k), nullptr);
        rec.weights.assign(static_cast<size_t>(k), 0.0);
        std::iota(idx.begin(), idx.end(), 0);
        if (num_src > kMaxInterpPoints)
            xy_input::doQuickDistSort(d.data(), idx.data(), 0, num_src - 1);
        for (int e = 0; e < k; ++e) {
            const int p = idx[static_cast<size_t>(e)];
            const double dp = d[static_cast<size_t>(p)];
            rec.series[static_cast<size_t>(e)] = src[p].series;
            rec.weights[static_cast<size_t>(e)] = 1.0 / (dp * dp);
        }
        ++r;
    }
    return 1;
}

// Books the change of a stored quantity from `old` to `now` times `factor` (m3 per unit).
void book(double old, double now, double factor, double& gained, double& lost) {
    const double delta = now - old;
    if (delta >= 0.0)
        gained += delta * factor;
    else
        lost += -delta * factor;
}

// What a series value becomes in a cell: (cell, value) -> depth or head.
double as_is(int, double v) {
    return v;
}
double non_negative(int, double v) {
    return std::max(v, 0.0);
}
// Stages to depths over the ground elevation, never below 0.
auto depth_below(const double* elev) {
    return [elev](int c, double v) { return std::max(v - elev[c], 0.0); };
}
// Volume per unit of change in a cell, m3: the cell area, or storage times the area.
auto area_of(double area) {
    return [area](int) { return area; };
}
auto stored_over(const double* storage, double area) {
    return [storage, area](int c) { return storage[c] * area; };
}

// Sets x at the cell of each of the first n points from its series at t and books the changes.
template <class V, class F>
void apply_points(flex_array_1d<tspointholder>& pts, int n, double t, double* x, V value, F factor,
                  double& gained, double& lost) {
    for (int i = 0; i < n; ++i) {
        const tspointholder& p = pts[i];
        const double v = value(p.cell, tsValFromTime(t, p.series));
        book(x[p.cell], v, factor(p.cell), gained, lost);
        x[p.cell] = v;
    }
}

// The same for the first n interpolation records, from their weighted means at t.
template <class V, class F>
void apply_records(flex_array_1d<XYInterpData>& recs, int n, double t, double* x, V value, F factor,
                   double& gained, double& lost) {
    for (int r = 0; r < n; ++r) {
        const XYInterpData& rec = recs[r];
        const double v =
            value(rec.cell, xy_input::get_interp_val(rec.series, rec.weights, rec.count, t));
        book(x[rec.cell], v, factor(rec.cell), gained, lost);
        x[rec.cell] = v;
    }
}

} // namespace

double dist(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = y1 - y2;
    if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5) return 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

void xy_input::doQuickDistSort(const double* d, int* idx, int lo, int hi) {
    if (hi - lo <= 0) return;
    int p = (lo + hi) / 2;
    int i = lo, j = hi;
    while (i <= p && j >= p) {
        while (d[idx[i]] < d[idx[p]] && i <= p)
            ++i;
        while (d[idx[j]] > d[idx[p]] && j >= p)
            --j;
        std::swap(idx[i], idx[j]);
        ++i;
        --j;
        if (i - 1 == p) {
            ++j;
            p = j;
        } else if (j + 1 == p) {
            --i;
            p = i;
        }
    }
    doQuickDistSort(d, idx, lo, p - 1);
    doQuickDistSort(d, idx, p + 1, hi);
}

int xy_input::check_ov_cells(int num_cells) {
    return check_cells(ovpts, num_ov, num_cells);
}

int xy_input::check_gw_cells(int num_cells) {
    return check_cells(gwpts, num_gw, num_cells);
}

int xy_input::InitOvInterpBdy(int* boundary_type, int num_cells, double* cell_x, double* cell_y) {
    return init_interp(boundary_type, num_cells, cell_x, cell_y, OV_BOUND_XY_INTERP_CODE, 0,
                       ovInterpSrcPts, num_ov_interp, ovInterpPts, num_ov_interp_cells, "overland");
}

int xy_input::InitGwInterpBdy(int* gwbound, int num_cells, double* cell_x, double* cell_y) {
    if (!check_gw_cells(num_cells)) return 0;
    return init_interp(gwbound, num_cells, cell_x, cell_y, GW_BOUND_INTERP_HEAD,
                       GW_BOUND_FIXED_HEAD, gwInterpSrcPts, num_gw_interp, gwInterpPts,
                       num_gw_interp_cells, "groundwater");
}

void xy_input::warn_streams_unapplied() const {
    if (stpts.get_num_cells() > 0) print(input_msg::kXyStreamsUnapplied);
}

double xy_input::get_interp_val(const std::vector<ts_struct*>& series,
                                const std::vector<double>& weights, int k, double t) {
    double sum = 0.0, wsum = 0.0;
    for (int e = 0; e < k; ++e) {
        sum += weights[static_cast<size_t>(e)] * tsValFromTime(t, series[static_cast<size_t>(e)]);
        wsum += weights[static_cast<size_t>(e)];
    }
    return wsum > 0.0 ? sum / wsum : 0.0;
}

void xy_input::put_ovts(double* depth, double size, double& gained, double& lost, double t) {
    gained = 0.0;
    lost = 0.0;
    const double area = size * size;
    apply_points(ovpts, num_ov, t, depth, non_negative, area_of(area), gained, lost);
    put_interp_ovts(depth, size, gained, lost, t);
}

void xy_input::put_ovtsstage(double* depth, double* elev, double size, double& gained, double& lost,
                             double t) {
    gained = 0.0;
    lost = 0.0;
    const double area = size * size;
    apply_points(ovpts, num_ov, t, depth, depth_below(elev), area_of(area), gained, lost);
    put_interp_ovts_stage(depth, elev, size, gained, lost, t);
}

void xy_input::put_interp_ovts(double* depth, double size, double& gained, double& lost, double t) {
    apply_records(ovInterpPts, num_ov_interp_cells, t, depth, non_negative, area_of(size * size),
                  gained, lost);
}

void xy_input::put_interp_ovts_stage(double* depth, double* elev, double size, double& gained,
                                     double& lost, double t) {
    apply_records(ovInterpPts, num_ov_interp_cells, t, depth, depth_below(elev),
                  area_of(size * size), gained, lost);
}

void xy_input::put_gwts(double* head, double* storage, double size, double& gained, double& lost,
                        double t) {
    gained = 0.0;
    lost = 0.0;
    apply_points(gwpts, num_gw, t, head, as_is, stored_over(storage, size * size), gained, lost);
    if (num_gw_interp_cells > 0) put_interp_gwts(head, storage, size, gained, lost, t);
}

void xy_input::put_interp_gwts(double* head, double* storage, double size, double& gained,
                               double& lost, double t) {
    apply_records(gwInterpPts, num_gw_interp_cells, t, head, as_is,
                  stored_over(storage, size * size), gained, lost);
}
