#include "overland/routing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "channel/linktype.h"
#include "forcing/forcing_view.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/ade.h"
#include "overland/bmp.h"
#include "overland/explicit_scheme.h"
#include "overland/ov_clock.h"
#include "overland/ov_threads.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/surface.h"
#include "quality/erosion.h"
#include "quality/quality_view.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/soil_event.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_view.h"

namespace {

constexpr double kTiny = 1e-16;

// What a scan of the cells outside lakes found.
struct presence {
    int water = 0;    // some cell deeper than 1e-16 m
    int flow = 0;     // some face discharge above 1e-16 in magnitude
    int nan_cell = 0; // first cell whose depth is not a number, 0 for none
    // First cell, lakes included, whose depth is negative or not a number (num_cells + 1 for
    // none), for the ADE schemes' entry test; 0 where the cells were not scanned.
    int entry_cell = 0;
};

// The presence scan of the step's entry and exit. Lake cells are passed over. In a
// snow-calibration run only the first cell is looked at: its depth is emptied.
presence scan_cells(main_var_struct* var) {
    presence p;
    const int n = var->num_cells;
    if (var->snow_opts->snow_calibrate == 1) {
        if (n >= 1) var->ov->h[1] = 0.0;
        return p;
    }
    const int* olake =
        var->overland_opts->overland_lake_map ? var->ov->oland_lake_new.get() : nullptr;
    const int* clake = chan_view(var)->lakes_present ? chan_view(var)->lake_mask.get() : nullptr;
    const double* h = var->ov->h;
    const double* qx = var->ov->qx;
    const double* qy = var->ov->qy;
    int water = 0, flow = 0, nan_cell = n + 1, entry_cell = n + 1;
    // The cells go in blocks, by shares (chunk_shares).
    constexpr int kScanBlock = 4096;
    chunk_shares shares(n > 0 ? (n - 1) / kScanBlock + 1 : 0);
    // clang-format off
#pragma omp parallel if (n >= kParallelLight) \
    reduction(max : water, flow) reduction(min : nan_cell, entry_cell)
    // clang-format on
    for (int b = shares.take(); b >= 0; b = shares.take()) {
        const int hi = std::min(n, (b + 1) * kScanBlock);
        for (int i = 1 + b * kScanBlock; i <= hi; ++i) {
            if (std::isnan(h[i]) || h[i] < 0.0) entry_cell = std::min(entry_cell, i);
            if ((olake && olake[i] > 0) || (clake && clake[i] > 0)) continue;
            if (h[i] > kTiny) water = 1;
            if (std::fabs(qx[i]) > kTiny || std::fabs(qy[i]) > kTiny) flow = 1;
            if (std::isnan(h[i])) nan_cell = std::min(nan_cell, i);
        }
    }
    p.water = water;
    p.flow = flow;
    p.nan_cell = nan_cell <= n ? nan_cell : 0;
    p.entry_cell = entry_cell;
    return p;
}

// Snow-covered cells take the snow roughness, the others their own.
void apply_snow_roughness(main_var_struct* var) {
    if (!var->ov->dist_rough_copy) return;
    const int n = var->num_cells;
    double* rough = var->ov->dist_rough;
    const double* own = var->ov->dist_rough_copy;
    const double* snow = snow_view(var)->snowdepth;
    const double snow_n = var->ov->snow_manning_n;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i)
        rough[i] = snow[i] > kTiny ? snow_n : own[i];
    refresh_overland_roughness(var);
}

// Water left in the routed links of the channel network, m3.
double routed_channel_volume(const main_var_struct* var) {
    double vol = 0.0;
    if (!chan_view(var)->ltype || !chan_view(var)->nx || !chan_view(var)->chan_dx ||
        !chan_view(var)->area)
        return vol;
    for (int k = 1; k <= chan_view(var)->links; ++k) {
        if (is_structure_lake_or_flooded(chan_view(var)->ltype[k])) continue;
        for (int node = 1; node <= chan_view(var)->nx[k]; ++node)
            vol += chan_view(var)->chan_dx[k] * chan_view(var)->area[node][k];
    }
    return vol;
}

// Event mode with channel routing: the run ends once the rain has stopped, the cells are dry
// and the channel holds less than 0.0001 of the event's rain. True when it ended.
bool check_event_end(main_var_struct* var) {
    if (var->long_term != 0 || var->ov->ov_water_present != 0 || var->options->tpx != 0 ||
        input_view(var)->chan_explic != 1)
        return false;
    if (routed_channel_volume(var) < 0.0001 * forcing_view(var)->rain_vol) {
        std::fputs(overland_msg::kRainEndedScreen, stdout);
        if (summary_stream()) {
            std::fputs(overland_msg::kRainEndedSummary, summary_stream());
            std::fflush(summary_stream());
        }
        soil_set_event_running(var, 0);
        set_balance_due(var, true);
        return true;
    }
    return false;
}

// Long-term mode: with nothing on the move the outlet carries nothing and the clocks may jump
// to the start of the next rain event (the run scheduler's rule, after the step): true then.
// After the last event there is none to jump to, and the clocks keep their step.
bool dry_period_found(main_var_struct* var) {
    if (var->long_term != 1) return false;
    const bool bmp_active = var->overland_opts->ov_bmp && var->ov->BMP && var->ov->BMP->released;
    if (subsurface_view(var)->gw_exfiltration || var->overland_opts->ov_pump ||
        chan_view(var)->overbank_flow || var->ov->superlink_to_ov_flag || bmp_active ||
        var->ov->ov_flow_present)
        return false;
    const int next = var->event_num + 1;
    const int events =
        static_cast<int>(sizeof(input_view(var)->event_start_julian) / sizeof(double));
    if (next < 1 || next > forcing_view(var)->num_precip_events || next >= events) return false;
    var->ov->q_outlet = 0.0;
    return true;
}

// Sets the presence flags from a scan of the cells; a depth that is not a number stops the run
// with `nan_message` naming its cell, and the result is false. `entry_cell` receives the
// scan's entry_cell, where asked.
bool scan_presence(main_var_struct* var, const char* nan_message, int* entry_cell = nullptr) {
    const presence p = scan_cells(var);
    var->ov->ov_water_present = p.water;
    var->ov->ov_flow_present = p.flow;
    if (entry_cell) *entry_cell = p.entry_cell;
    if (p.nan_cell == 0) return true;
    raise_error(ERR_STOP, nan_message, p.nan_cell);
    main_err(&errptr);
    return false;
}

} // namespace

// Erosion and deposition of the step, booked into the net deposited volumes and, when asked,
// into the ground elevation.
void erode(main_var_struct* var, double dt) {
    soil_erode(var, dt);
    sed_step_booked(var);
}

void FindMaxGridDepth(const double* depth, double* max_depth, int n) {
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int i = 1; i <= n; ++i)
        if (depth[i] > max_depth[i]) max_depth[i] = depth[i];
}

void ov_keep_flood_maximum(main_var_struct* var, int on) {
    var->ov->flood_grid = on;
}

step_report mainloop_overland_routing(main_var_struct* var) {
    if (!var->ov->clock.due(var->now, var->time_tol)) return {};

    const double dt = (var->now - var->ov->clock.last) * 86400.0;

    if (var->long_term && var->ov->snow_roughness == 1) apply_snow_roughness(var);

    int entry_cell = 0;
    if (!scan_presence(var, overland_msg::kNanBeforeRouting, &entry_cell)) return {};
    // Erosion works on the flow found before routing.
    const bool was_flowing = var->ov->ov_flow_present != 0;

    var->ov->q_outlet = 0.0;
    chan_book_overland_exchange(var, true);
    // The lakes' bookings may move lake cells' water: the scheme then scans for itself.
    if (chan_view(var)->lakes_present) entry_cell = 0;

    if (var->ov->ov_water_present || var->ov->ov_flow_present) {
        const int stop_before = errptr.stop;
        double outvol = var->ov->sw.overtype == 1 ? route_overland_adtv_wetlands(var, dt)
                                                  : route_overland_ADEPC(var, dt, entry_cell);
        // A scheme that stopped the run returns -1, which is no volume to book.
        if (!stop_before && errptr.stop) outvol = 0.0;
        const int n = var->num_cells;
        if (var->ov->flood_grid && var->ov->h_max_flood)
            FindMaxGridDepth(var->ov->h, var->ov->h_max_flood, n);
        var->ov->ov_alternate = var->ov->ov_alternate == 1 ? 2 : 1;
        if (input_view(var)->chan_explic == 0) {
            var->ov->discharge_vol_sum += outvol;
            var->ov->tot_discharge_vol += outvol;
            if (quality_view(var)->ov_con_trans) var->ov->ov_exit_vol += outvol;
            var->ov->q_outlet = outvol / dt;
        } else {
            var->ov->q_outlet = outvol;
        }
        var->ov->ov_route_calls += 1;
    }

    if (was_flowing && input_view(var)->sed_flags.soil_erosion &&
        quality_view(var)->sed_scheme == 1)
        erode(var, dt);

    if (var->overland_opts->overland_lake_map) var->ov->oland_lake_update = 1;

    chan_book_overland_exchange(var, false);
    ov_clock_after_step(var);

    step_report report;
    if (var->raining == 0) {
        if (!scan_presence(var, overland_msg::kNanAfterRouting)) return report;
        report.note(step_report::event_over, check_event_end(var));
        report.note(step_report::dry_period, dry_period_found(var));
    }
    return report;
}

void ov_outlet_discharge(main_var_struct* var, double q) {
    var->ov->q_outlet = q;
}

void ov_book_outlet_volume(main_var_struct* var, double vol) {
    var->ov->discharge_vol_sum += vol;
    var->ov->tot_discharge_vol += vol;
}

void ov_outlet_run_start(main_var_struct* var) {
    var->ov->q_outlet = 0.0;
}

void ov_surface_event_start(main_var_struct* var) {
    var->ov->init_ov_vol = var->ov->discharge_vol_sum = 0.0;
    var->ov->event_start_ov_vol = 0.0;
}

bool ov_book_initial_surface(main_var_struct* var, double volume) {
    var->ov->init_ov_vol = volume;
    if (!(var->ov->init_ov_vol > 1e-6)) return false;
    var->ov->event_start_ov_vol = var->ov->init_ov_vol;
    return true;
}
