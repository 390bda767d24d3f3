#include "overland/routing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/ov_threads.h"
#include "overland/ade.h"
#include "overland/bmp.h"
#include "overland/explicit_scheme.h"
#include "overland/overland_messages.h"
#include "overland/surface.h"
#include "quality/erosion.h"

namespace {

constexpr double kTiny = 1e-16;

// What a scan of the cells outside lakes found.
struct presence {
    int water = 0;    // some cell deeper than 1e-16 m
    int flow = 0;     // some face discharge above 1e-16 in magnitude
    int nan_cell = 0; // first cell whose depth is not a number, 0 for none
};

// The presence scan of the step's entry and exit. Lake cells are passed over. In a
// snow-calibration run only the first cell is looked at: its depth is emptied.
presence scan_cells(main_var_struct* mv) {
    presence p;
    const int n = mv->num_cells;
    if (mv->snow_calibrate == 1) {
        if (n >= 1) mv->h[1] = 0.0;
        return p;
    }
    const int* olake = mv->overland_lake_map ? mv->oland_lake_new : nullptr;
    const int* clake = mv->lakes_present ? mv->lake_mask : nullptr;
    const double* h = mv->h;
    const double* qx = mv->qx;
    const double* qy = mv->qy;
    int water = 0, flow = 0, nan_cell = n + 1;
    // clang-format off
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells) \
    reduction(max : water, flow) reduction(min : nan_cell)
    // clang-format on
    for (int i = 1; i <= n; ++i) {
        if ((olake && olake[i] > 0) || (clake && clake[i] > 0)) continue;
        if (h[i] > kTiny) water = 1;
        if (std::fabs(qx[i]) > kTiny || std::fabs(qy[i]) > kTiny) flow = 1;
        if (std::isnan(h[i])) nan_cell = std::min(nan_cell, i);
    }
    p.water = water;
    p.flow = flow;
    p.nan_cell = nan_cell <= n ? nan_cell : 0;
    return p;
}

// Moves what overland routing booked into and out of each channel lake to the run totals.
void book_lake_exchange(main_var_struct* mv) {
    if (!mv->lakes_present || !mv->lake_in_dv || !mv->lake_out_dv) return;
    for (int l = 1; l <= mv->num_lakes; ++l) {
        double& in = mv->lake_in_dv[l];
        double& out = mv->lake_out_dv[l];
        if (in > kTiny || out > kTiny) mv->lake_ov_exchange = 1;
        mv->lake_inflow_vol += in;
        mv->ov_to_lake_vol += in;
        mv->lake_outflow_vol += out;
        mv->ov_from_lake_vol += out;
        in = 0.0;
        out = 0.0;
    }
}

// Snow-covered cells take the snow roughness, the others their own.
void apply_snow_roughness(main_var_struct* mv) {
    if (!mv->dist_rough_copy) return;
    for (int i = 1; i <= mv->num_cells; ++i)
        mv->dist_rough[i] = mv->snowdepth[i] > kTiny ? mv->snow_manning_n : mv->dist_rough_copy[i];
    refresh_overland_roughness(mv);
}

// Erosion and deposition of the step, booked into the net deposited volumes and, when asked,
// into the ground elevation.
void erode(main_var_struct* mv, double dt) {
    soil_erode(mv, dt);
    double** dep = mv->ov_sed_vol_deposited;
    double** ero = mv->ov_sed_vol_eroded;
    if (!dep || !ero) return;
    const int classes = mv->sed_flags.num_sed_classes;
    double** net = mv->ov_sed ? mv->ov_sed->ov_qsvol : nullptr;
    const double area = mv->gridsize * mv->gridsize;
    for (int i = 1; i <= mv->num_cells; ++i) {
        if (net)
            for (int k = 0; k <= classes; ++k)
                net[i][k] += dep[i][k] - ero[i][k];
        if (mv->adjust_elev == 1) mv->elev[i] += (dep[i][0] - ero[i][0]) / area;
        if (mv->soil_con_trans == 0)
            for (int k = 0; k <= classes; ++k)
                dep[i][k] = ero[i][k] = 0.0;
    }
}

// Water left in the routed links of the channel network, m3.
double routed_channel_volume(const main_var_struct* mv) {
    double vol = 0.0;
    if (!mv->ltype || !mv->nx || !mv->chan_dx || !mv->area) return vol;
    for (int k = 1; k <= mv->links; ++k) {
        if (is_structure_lake_or_flooded(mv->ltype[k])) continue;
        for (int node = 1; node <= mv->nx[k]; ++node)
            vol += mv->chan_dx[k] * mv->area[node][k];
    }
    return vol;
}

// Event mode with channel routing: the run ends once the rain has stopped, the cells are dry
// and the channel holds less than 0.0001 of the event's rain.
void check_event_end(main_var_struct* mv) {
    if (mv->long_term != 0 || mv->ov_water_present != 0 || mv->tpx_run != 0 || mv->chan_explic != 1)
        return;
    mv->final_chan_vol = routed_channel_volume(mv);
    if (mv->final_chan_vol < 0.0001 * mv->rain_vol) {
        std::fputs(overland_msg::kRainEndedScreen, stdout);
        if (mv->summary_fp) {
            std::fputs(overland_msg::kRainEndedSummary, mv->summary_fp);
            std::fflush(mv->summary_fp);
        }
        mv->event_running = 0;
        mv->mass_balance_due = 1;
        mv->running = 0;
    }
}

// Long-term mode: with nothing on the move the clocks jump to the start of the next rain
// event. After the last event there is none to jump to, and the clocks keep their step.
void dry_period_jump(main_var_struct* mv) {
    if (mv->long_term != 1) return;
    const bool bmp_active = mv->ov_bmp && mv->BMP && mv->BMP->released;
    if (mv->gw_exfiltration || mv->options.ov_pump || mv->overbank_flow ||
        mv->superlink_to_ov_flag || bmp_active || mv->ov_flow_present)
        return;
    const int next = mv->event_num + 1;
    const int events = static_cast<int>(sizeof(mv->event_start_julian) / sizeof(double));
    if (next < 1 || next > mv->num_precip_events || next >= events) return;

    mv->wet_period = 0;
    mv->ov_next_time = mv->event_start_julian[next];
    mv->ov_last_time = mv->ov_next_time - mv->ov_dt_days;
    mv->q_outlet = 0.0;

    // Water still soaking in keeps infiltration on an hourly clock.
    if ((mv->inf_richards || mv->gw_simulation || (mv->inf_redist && mv->redist_active)) &&
        mv->ov_water_present == 1) {
        mv->inf_next_time = mv->et_next_time;
        mv->inf_dt = mv->et_dt;
        mv->inf_dt_days = mv->et_dt_days;
        mv->sm_next_time = mv->inf_next_time;
        if (mv->soil_con_trans) mv->soil_con_next_time = mv->inf_next_time;
        mv->sm_dt = mv->inf_dt;
        mv->sm_dt_days = mv->inf_dt_days;
    } else {
        mv->inf_next_time = mv->ov_next_time;
        mv->inf_last_time = mv->ov_last_time;
    }

    if (mv->gw_simulation) {
        if (mv->inf_dt <= mv->gw_timestep) {
            if (mv->chan_active == 0) {
                mv->gw_dt = mv->gw_timestep;
                mv->gw_dt_days = mv->gw_dt / 86400.0;
                mv->gw_next_time = mv->now;
            }
        } else {
            if (mv->chan_active == 0) {
                mv->gw_dt = mv->gw_timestep;
                mv->gw_dt_days = mv->gw_dt / 86400.0;
                mv->gw_next_time = mv->now;
                if (mv->et_next_time < mv->gw_next_time) mv->gw_next_time = mv->et_next_time;
            }
            mv->inf_dt = mv->gw_dt;
            mv->inf_dt_days = mv->gw_dt_days;
            mv->inf_next_time = mv->now + mv->inf_dt_days;
        }
    }

    if (mv->ov_con_trans) {
        mv->ov_con_next_time = mv->inf_next_time;
        mv->inf_src_next_time = mv->inf_next_time;
        mv->decay_next_time = mv->inf_next_time;
        mv->uptake_next_time = mv->inf_next_time;
        mv->ov_con_dt = mv->inf_dt;
        mv->ov_con_dt_days = mv->inf_dt_days;
        if (mv->chan_explic == 0)
            mv->ov_exit_next_time = mv->ov_next_time;
        else
            mv->ov_chan_src_next_time = mv->ov_next_time;
    }

    if (mv->ov_bmp) {
        mv->bmp_next_time = mv->ov_next_time;
        mv->bmp_last_time = mv->ov_last_time;
    }
}

// Sets the presence flags from a scan of the cells; a depth that is not a number stops the run
// with `nan_message` naming its cell, and the result is false.
bool scan_presence(main_var_struct* mv, const char* nan_message) {
    const presence p = scan_cells(mv);
    mv->ov_water_present = p.water;
    mv->ov_flow_present = p.flow;
    if (p.nan_cell == 0) return true;
    std::printf(nan_message, p.nan_cell);
    errptr.code = ERR_STOP;
    main_err(&errptr);
    return false;
}

} // namespace

void FindMaxGridDepth(const double* depth, double* max_depth, int n) {
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
    for (int i = 1; i <= n; ++i)
        if (depth[i] > max_depth[i]) max_depth[i] = depth[i];
}

void mainloop_overland_routing(main_var_struct* mv) {
    if (!(std::fabs(mv->ov_next_time - mv->now) < mv->time_tol)) return;

    const double dt = (mv->now - mv->ov_last_time) * 86400.0;

    if (mv->long_term && mv->snow_roughness == 1) apply_snow_roughness(mv);

    if (!scan_presence(mv, overland_msg::kNanBeforeRouting)) return;
    // Erosion works on the flow found before routing.
    const bool was_flowing = mv->ov_flow_present != 0;

    mv->q_outlet = 0.0;
    mv->lake_ov_exchange = 0;
    book_lake_exchange(mv);

    if (mv->ov_water_present || mv->ov_flow_present) {
        const int stop_before = errptr.stop;
        double outvol =
            mv->overtype == 1 ? route_overland_adtv_wetlands(mv, dt) : route_overland_ADEPC(mv, dt);
        // A scheme that stopped the run returns -1, which is no volume to book.
        if (!stop_before && errptr.stop) outvol = 0.0;
        const int n = mv->num_cells;
        if (mv->overtype == 2 && !mv->lakes_present && !mv->overland_lake_map) {
            double* qx = mv->qx;
            double* qy = mv->qy;
            const double* vx = mv->volx;
            const double* vy = mv->voly;
#pragma omp parallel for schedule(static) if (n >= kOvParallelCells)
            for (int i = 1; i <= n; ++i) {
                qx[i] = vx[i] / dt;
                qy[i] = vy[i] / dt;
            }
        }
        if (mv->flood_grid && mv->h_max_flood) FindMaxGridDepth(mv->h, mv->h_max_flood, n);
        mv->ov_alternate = mv->ov_alternate == 1 ? 2 : 1;
        if (mv->chan_explic == 0) {
            mv->discharge_vol_sum += outvol;
            mv->tot_discharge_vol += outvol;
            if (mv->ov_con_trans) mv->ov_exit_vol += outvol;
            mv->q_outlet = outvol / dt;
        } else {
            mv->q_outlet = outvol;
        }
        mv->ov_route_calls += 1;
    }

    if (was_flowing && mv->sed_flags.soil_erosion && mv->sed_scheme == 1) erode(mv, dt);

    if (mv->overland_lake_map) mv->oland_lake_update = 1;

    book_lake_exchange(mv);
    mv->ov_last_time = mv->now;
    mv->ov_next_time = mv->now + mv->ov_dt_days;

    if (mv->raining == 0) {
        if (!scan_presence(mv, overland_msg::kNanAfterRouting)) return;
        check_event_end(mv);
        dry_period_jump(mv);
    }
}
