/*
 * Keeps the channel step length and the Julian times of the last and next channel steps. Start-up,
 * event start, waits between events, jumps and wakes set these directly. After each channel step,
 * `chan_clock_after_step` records the step and may stretch it for long-term dry periods. Stretched
 * steps are halved to at most five base steps and rounded down to whole base steps. A quiet
 * channel can also fall idle onto the overland clock.
 */
#include "channel/chan_clock.h"

#include <cmath>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/coupling.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_view.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Halves the channel step down to at most 5 dt and rounds it down to a whole number of base
// steps, so that the channel clock stays on the loop's passes.
void halve_chan_dt(main_var_struct* var) {
    // For example, base dt 30 s and a channel step of 200 s: it halves once to 100, then floors to
    // 3 base steps, giving 90 s. The 1e-9 keeps a ratio such as 4.9999999 from rounding down to 4.
    while (var->chan->clock.dt > 5.0 * var->dt)
        var->chan->clock.dt /= 2.0;
    if (var->dt > 0.0) {
        const double k = std::floor(var->chan->clock.dt / var->dt + 1e-9);
        // A channel step shorter than one base step is raised to the base step.
        var->chan->clock.dt = k < 1.0 ? var->dt : k * var->dt;
    }
    // Constituent transport in the channel always runs on the base step.
    if (quality_view(var)->chan_con_trans) var->chan->clock.dt = var->dt;
}

void next_chan_time(main_var_struct* var) {
    var->chan->clock.dt_days = var->chan->clock.dt / kSecondsPerDay;
    var->chan->clock.next = var->now + var->chan->clock.dt_days;
}

// Long-term dry periods: a quiet channel steps less often or falls back to the overland clock.
void dry_period_step(main_var_struct* var, double rain_vol) {
    // Acts only in a long-term run with no wet period, overland flow, rain or sewer inflow to the
    // channel.
    if (!var->long_term || soil_view(var)->wet_period || overland_view(var)->ov_flow_present ||
        var->raining || var->coupling->sewer_to_chan_flag)
        return;
    if (var->chan->lakes_present == 1) {
        var->chan->lakes_hold_water = 0;
        for (int L = 1; L <= var->chan->num_lakes; ++L)
            if (var->chan->lake_volume[L] > 1e-16) var->chan->lakes_hold_water = 1;
    }
    double chan_vol = 0.0;
    bool flowing = false;
    for (int l = 1; l <= var->chan->links; ++l) {
        if (is_structure_lake_or_flooded(var->chan->ltype[l])) continue;
        for (int n = 1; n <= var->chan->nx[l]; ++n) {
            if (var->chan->lakes_present && n > var->chan->og_nx1[l]) break;
            chan_vol += var->chan->chan_dx[l] * var->chan->area[n][l];
            if (std::fabs(var->chan->qp[n][l]) > 1e-16) flowing = true;
        }
    }
    // Quiet means holding under 1% of the event's rain volume, no rain volume at all, or no node
    // with flow above 1e-16.
    const bool quiet = chan_vol < 0.01 * rain_vol || rain_vol < 1e-16 || !flowing;
    if (!quiet) return;
    // Branches are tried in order, and the first that applies sets the step. Active lake-channel
    // exchange keeps the base step. Lake-overland exchange uses 5 base steps. Lake-groundwater
    // exchange uses the groundwater step, or 5 base steps without groundwater simulation, and
    // routing status 1 uses the groundwater step; both are rounded by `halve_chan_dt`.
    if (var->chan->lake_chan_active) {
        var->chan->clock.dt = var->dt;
        next_chan_time(var);
    } else if (var->chan->lake_ov_exchange) {
        var->chan->clock.dt = 5.0 * var->dt;
        next_chan_time(var);
    } else if ((var->chan->lake_gw_exchange && var->chan->lakes_hold_water) ||
               var->chan->lake_gw_dv_flag == 1) {
        var->chan->clock.dt =
            subsurface_view(var)->gw_simulation ? subsurface_view(var)->gw_clock.dt : 5.0 * var->dt;
        halve_chan_dt(var);
        next_chan_time(var);
    } else if (var->chan->chan_route_status == 1) {
        var->chan->clock.dt = subsurface_view(var)->gw_clock.dt;
        halve_chan_dt(var);
        next_chan_time(var);
    } else if (!var->chan->lakes_hold_water || !var->long_term) {
        // With almost no outlet flow, the channel follows the overland clock and goes idle.
        // Otherwise this branch leaves the clock alone.
        if (overland_view(var)->q_outlet < 1e-8) {
            // chan_dt keeps its value: a routed step takes its length from the time since the
            // last one.
            var->chan->clock.dt_days = overland_view(var)->clock.dt_days;
            var->chan->clock.next = overland_view(var)->clock.next;
            var->chan->chan_active = 0;
        }
    } else {
        // The remaining case, lakes still holding water, steps hourly.
        var->chan->clock.dt = 3600.0;
        next_chan_time(var);
    }
}

} // namespace

// Acts only for explicit channel routing. The minimum step is a sixtieth of the base step.
void chan_clock_start(main_var_struct* var, double T, double first_event) {
    if (input_view(var)->chan_explic != 1) return;
    var->chan->clock.dt = var->dt;
    var->chan->chan_dt_min = var->dt / 60.0;
    var->chan->lake_active = 0;
    if (var->chan->lakes_present == 1 && var->chan->minwse != nullptr &&
        var->chan->initwse != nullptr) {
        for (int i = 1; i <= var->chan->num_lakes; ++i) {
            // One lake whose lowest level is below its initial level is enough to activate the
            // channel and raise the step to at least 60 s.
            if (var->chan->minwse[i] < var->chan->initwse[i]) {
                var->chan->clock.dt = var->dt >= 60.0 ? var->dt : 60.0;
                var->chan->chan_active = 1;
                var->chan->lake_active = 1;
                break;
            }
        }
    }
    if (var->options->tpx_event_num_given) var->chan->chan_active = 1;
    var->chan->clock.dt_days = var->chan->clock.dt / kSecondsPerDay;
    // An active channel, or a run that is not long-term, starts stepping at T; an idle long-term
    // channel first steps one step after the first event.
    if (!var->long_term || var->chan->chan_active) {
        var->chan->clock.last = T;
        var->chan->clock.next = T + var->chan->clock.dt_days;
    } else {
        var->chan->clock.last = first_event;
        var->chan->clock.next = var->chan->clock.last + var->chan->clock.dt_days;
    }
}

void chan_clock_event_start(main_var_struct* var) {
    var->chan->clock.dt = overland_view(var)->clock.dt;
    var->chan->clock.dt_days = overland_view(var)->clock.dt_days;
    var->chan->clock.next = overland_view(var)->clock.next;
    var->chan->clock.last = overland_view(var)->clock.last;
}

void chan_clock_wait_for_event(main_var_struct* var, double T, bool after_flood) {
    if (input_view(var)->chan_explic) {
        var->chan->clock.next = T;
        if (!after_flood) var->chan->chan_active = 0;
    }
}

void chan_clock_jump(main_var_struct* var, double last, double next) {
    if (!input_view(var)->chan_explic) return;
    var->chan->clock.next = next;
    var->chan->clock.last = last;
}

void chan_clock_wake(main_var_struct* var, double seconds) {
    channel_state& ch = *var->chan;
    // The next step is placed with the current `dt_days`, before `set_step` changes the length.
    ch.chan_active = 1;
    ch.clock.last = var->now;
    ch.clock.next = var->now + ch.clock.dt_days;
    ch.clock.set_step(seconds);
}

void chan_clock_start_now(main_var_struct* var, double seconds) {
    channel_state& ch = *var->chan;
    ch.chan_active = 1;
    ch.clock.set_step(seconds);
    ch.clock.next = var->now;
    // The last step is set one step before now, so the next step falls at now.
    ch.clock.last = var->now - ch.clock.dt_days;
}

void chan_clock_after_step(main_var_struct* var, double rain_vol) {
    // The dry-period rules run after the step is recorded, so they can override the next time it
    // gives.
    var->chan->clock.ran(var->now);
    dry_period_step(var, rain_vol);
}
