#include "forcing/rain_surface.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "channel/channel_view.h"
#include "channel/lake_step.h"
#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/interception.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/cell_water.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "overland/rain_cells.h"
#include "quality/quality_view.h"
#include "snow/snow_event.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"

namespace {

// mm/h over s to m.
constexpr double rate_to_depth = 3600000.0;
// Depths and snow amounts below this count as none.
constexpr double tiny = 1e-16;
// Air temperature used outside long-term runs, far above any rain/snow threshold (deg C).
constexpr double event_air_temperature = 1000.0;

// Rain on a cell of a channel lake goes into the lake.
void rain_to_channel_lake(main_var_struct* var, int lake, double v) {
    chan_lake_take_rain(var, lake, v);
    var->forcing->total_lake_precip_vol += v;
    var->forcing->event_lake_precip_vol += v;
    var->forcing->tot_precip_vol += v;
    if (quality_view(var)->chan_con_trans) var->forcing->lake_precip_vol[lake] += v;
}

// Rain on a cell of an overland lake goes into the lake like rain on a channel lake: the
// overland-lake step turns the lake's step volume into its level.
void rain_to_overland_lake(main_var_struct* var, int lake, double v) {
    ov_lake_take_rain(var, lake, v);
    var->forcing->rain_vol += v;
    var->forcing->tot_precip_vol += v;
}

// Depth d (m) of rain or snow on an ordinary cell at air temperature t. Precipitation that
// joins the pack is corrected by the cell's snow correction factor; the correction is
// precipitation the gauge missed, returned (m3) so that the caller books it with the rest.
double precip_to_cell(main_var_struct* var, int c, double d, double t, double dx) {
    const bool snow_covered = var->long_term && snow_view(var)->snowdepth[c] > tiny;
    if (snow_covered) snow_take_rain_heat(var, c, d);
    if (var->long_term && snow_view(var)->pxtemp >= t - tiny) {
        snow_take_snowfall(var, c, d);
        if (d > tiny) var->forcing->Snow_Accumulated_Hr[c] = 1;
        return (snow_view(var)->SCF[c] - 1.0) * d * dx * dx;
    }
    if (var->overland_opts->ovr_flow_block && overland_view(var)->ovr_flow_block_area_frac[c] < 1.0)
        d *= 1.0 - overland_view(var)->ovr_flow_block_area_frac[c];
    if (var->overland_opts->ov_bmp) d = ov_bmp_take_precip(var, c, d, dx);
    if (!snow_covered) {
        ov_take_rain(ov_rain_cells(var), c, d);
        return 0.0;
    }
    snow_take_rain_on_pack(var, c, d);
    return (snow_view(var)->SCF[c] - 1.0) * d * dx * dx;
}

// The cell loop of the step in cell order, on the calling thread: rain on lake cells goes to
// their lake, and BMPs and snowpacks take their share. False when a depth stopped the run.
bool rain_to_cells(main_var_struct* var, const double* rate, double dt) {
    const int n = var->num_cells;
    const double dx = var->gridsize;
    const double area = dx * dx;
    for (int c = 1; c <= n; ++c) {
        const double v = var->forcing->ri[c] * dt * area / rate_to_depth;
        if (chan_view(var)->lakes_present && chan_view(var)->lake_mask[c] > 0) {
            rain_to_channel_lake(var, chan_view(var)->lake_mask[c], v);
            continue;
        }
        if (var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_new[c] > 0) {
            rain_to_overland_lake(var, overland_view(var)->oland_lake_new[c], v);
            continue;
        }
        const double d = rate[c] * dt / rate_to_depth;
        var->forcing->rain_vol += rate[c] * area * dt / rate_to_depth;
        var->forcing->tot_precip_vol += rate[c] * area * dt / rate_to_depth;
        var->forcing->event_rain_rate_sum += rate[c];
        if (overland_view(var)->sw.ov_boundary &&
            ov_is_head_boundary(overland_view(var)->boundary_type[c])) {
            // The boundary step sets this cell's depth and would book the rain a second time.
            book_head_boundary_out(var, area * d);
        } else {
            const double t =
                var->long_term ? var->forcing->temper_gridded[c] : event_air_temperature;
            const double corrected = precip_to_cell(var, c, d, t, dx);
            if (corrected != 0.0) {
                var->forcing->rain_vol += corrected;
                var->forcing->tot_precip_vol += corrected;
            }
        }
        if (var->snow_opts->snow_calibrate) ov_empty_cell(var, c);
        if (std::isnan(overland_view(var)->h[c])) {
            raise_error(ERR_STOP, forcing_msg::kDepthNotReal, c);
            return false;
        }
        if (overland_view(var)->h[c] < -tiny) {
            raise_error(ERR_STOP, forcing_msg::kNegativeDepth, c);
            return false;
        }
        ov_clear_depth_change(ov_rain_cells(var), c);
    }
    return true;
}

// The cell loop of the step where every cell keeps its rain to itself: no lakes, no BMPs,
// outside long-term runs (no snow). The cells go in blocks on the thread team; the volumes
// are added block by block in cell order. Each block stops at its first cell whose depth is
// not a real number or negative; the first of those over the grid stops the run (false).
bool rain_to_own_cells(main_var_struct* var, const double* rate, double dt) {
    const int n = var->num_cells;
    const double area = var->gridsize * var->gridsize;
    const int* btype =
        overland_view(var)->sw.ov_boundary ? overland_view(var)->boundary_type.get() : nullptr;
    const double* blocked =
        var->overland_opts->ovr_flow_block ? overland_view(var)->ovr_flow_block_area_frac.get() : nullptr;
    const bool calibrate = var->snow_opts->snow_calibrate != 0;
    const ov_rain_cells ov(var);
    const double* h = overland_view(var)->h;
    // First bad cell of each block, 0 for none; reused from step to step.
    static thread_local std::vector<int> bad_cells;
    bad_cells.assign(static_cast<size_t>(n / kSumBlock + 1), 0);
    int* bad = bad_cells.data(); // the team writes through this, not through its own copy
    const auto sums =
        blocked_sums<3>(n, n >= kParallelLight, [&](int lo, int hi, std::array<double, 3>& s) {
            // The loop's own copies: it stores doubles, which the compiler cannot tell apart
            // from the captured ones, and it reloads a capture read on one branch only.
            const ov_rain_cells cells = ov;
            const double step = dt, cell_area = area;
            for (int c = lo; c <= hi; ++c) {
                double d = rate[c] * step / rate_to_depth;
                s[0] += rate[c] * cell_area * step / rate_to_depth;
                s[1] += rate[c];
                if (btype && ov_is_head_boundary(btype[c])) {
                    // The boundary step sets this cell's depth and would book the rain again.
                    s[2] += cell_area * d;
                } else {
                    if (blocked && blocked[c] < 1.0) d *= 1.0 - blocked[c];
                    ov_take_rain(cells, c, d);
                }
                if (calibrate) ov_empty_cell(cells, c);
                if (std::isnan(h[c]) || h[c] < -tiny) {
                    bad[(lo - 1) / kSumBlock] = c;
                    return;
                }
                ov_clear_depth_change(cells, c);
            }
        });
    var->forcing->rain_vol += sums[0];
    var->forcing->tot_precip_vol += sums[0];
    var->forcing->event_rain_rate_sum += sums[1];
    book_head_boundary_out(var, sums[2]);
    for (const int c : bad_cells) {
        if (c == 0) continue;
        raise_error(ERR_STOP, std::isnan(h[c]) ? forcing_msg::kDepthNotReal : forcing_msg::kNegativeDepth, c);
        return false;
    }
    return true;
}

} // namespace

void mainloop_rain_to_overland(main_var_struct* var) {
    if (!overland_view(var)->clock.due(var->now, var->time_tol) || var->forcing->rain_status != 1)
        return;
    // The overland step, exactly: a difference of Julian days would cut it by up to 1e-5 s.
    const double dt = overland_view(var)->clock.dt;
    const double dx = var->gridsize;
    const int n = var->num_cells;

    if (var->forcing->precip_unif) var->forcing->rain_period += 1;
    if (var->forcing_opts->interception) {
        rain_intercept(
            n, dt, var->forcing->icep_stor, var->forcing->icep_coef, var->forcing->ri,
            var->forcing->ri_eff, var->forcing->icep_dep, &var->forcing->tot_interception_vol, dx,
            var->month, var->forcing->seasonal_rs, var->forcing->latitude,
            chan_view(var)->lakes_present, chan_view(var)->lake_mask,
            var->forcing->seasonal_rs_spring, var->forcing->seasonal_rs_fall,
            var->forcing->seasonal_rs_summer_start, var->forcing->seasonal_rs_summer_end,
            snow_view(var)->sw.snow_canopy_intercept, snow_view(var)->Intercepted_Snow,
            var->forcing->temper_gridded, snow_view(var)->pxtemp, var->overland_opts->overland_lake_map,
            overland_view(var)->oland_lake_new);
    } else if (snow_view(var)->sw.snow_canopy_intercept) {
        for (int c = 1; c <= n; ++c)
            var->forcing->ri_eff[c] = var->forcing->ri[c];
    }
    const double* rate =
        var->forcing_opts->interception ? var->forcing->ri_eff.get() : var->forcing->ri;
    if (var->overland_opts->overland_lake_map) ov_lakes_rain_step_start(var);

    const bool own = !chan_view(var)->lakes_present && !var->overland_opts->overland_lake_map &&
                     !var->overland_opts->ov_bmp && !var->long_term;
    if (!(own ? rain_to_own_cells(var, rate, dt) : rain_to_cells(var, rate, dt))) return;
    if (var->forcing->event_rain_rate_sum > 0.0) {
        var->forcing->rain_steps += 1;
        if (var->forcing->first_rain_pending) {
            var->forcing->rain_start_min = var->elapsed_min;
            var->forcing->first_rain_pending = 0;
        }
    }
}

void rain_balance_event_start(main_var_struct* var) {
    var->forcing->rain_vol = var->forcing->event_lake_precip_vol = 0.0;
}

void rain_lake_volume_taken(main_var_struct* var, int L) { var->forcing->lake_precip_vol[L] = 0.0; }

void rain_lake_volume_alloc(main_var_struct* var, int nl) {
    var->forcing->lake_precip_vol.alloc(nl, "lake_precip_vol");
}

void rain_rates_alloc(main_var_struct* var) {
    var->forcing->ri.alloc_once(var->num_cells, "ri");
}
