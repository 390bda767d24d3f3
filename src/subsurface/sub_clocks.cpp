/*
 * Sets and restarts the clocks of groundwater, subsurface drains and the storm sewer. Each clock
 * holds a step in seconds and in days plus its last and next Julian times. At start-up groundwater
 * takes its own step, possibly shortened to the infiltration step, and the pipes take the overland
 * step. In long-term runs where nothing would flow between events, the pipes wait for the first
 * event. Each event start puts the clocks back on the overland clock and clears the event totals;
 * between events a resting sewer can wake when an inlet opens.
 */
#include "subsurface/sub_clocks.h"

#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "soil/soil_clocks.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Clock times are Julian days, so steps given in seconds are divided by 86400: a 3600 s step is
// about 0.0417 days.
double days(double seconds) {
    return seconds / kSecondsPerDay;
}

} // namespace

void gw_clock_start(main_var_struct* var, double T) {
    // Only a groundwater switch of exactly 1 starts the clock; the first step falls one full step
    // after T.
    if (var->subsurface->gw_simulation != 1) return;
    var->subsurface->gw_clock.dt = var->subsurface->gw_timestep;
    var->subsurface->gw_clock.dt_days = days(var->subsurface->gw_clock.dt);
    var->subsurface->gw_clock.last = T;
    var->subsurface->gw_clock.next = T + var->subsurface->gw_clock.dt_days;
    gw_warn_static_heads(var);
}

void gw_clock_follow_infil(main_var_struct* var, double T) {
    if (!infil_on(var)) return;
    // Groundwater follows infiltration only when infiltration steps faster and soil-moisture
    // accounting is off: a 900 s infiltration step replaces a 3600 s groundwater step, and the
    // opposite case keeps 3600 s.
    if (!(var->subsurface->gw_simulation &&
          soil_view(var)->inf_clock.dt < var->subsurface->gw_clock.dt &&
          input_view(var)->sm_accounting == 0))
        return;
    var->subsurface->gw_clock.dt = soil_view(var)->inf_clock.dt;
    var->subsurface->gw_clock.dt_days = days(var->subsurface->gw_clock.dt);
    var->subsurface->gw_clock.last = T;
    var->subsurface->gw_clock.next = T + var->subsurface->gw_clock.dt_days;
}

void pipe_clocks_start(main_var_struct* var, double T, double first_event) {
    if (var->subsurface_opts->storm_drain) {
        process_clock& c = var->subsurface->drain_clock;
        drain_var_struct* d = var->subsurface->drain_vars.get();
        c.dt = overland_view(var)->clock.dt;
        // Only a leaky pipe under groundwater keeps the drains running between events.
        const bool waits = var->long_term && !var->subsurface->gw_exfiltration &&
                           (d == nullptr || !d->leaky || !var->subsurface->gw_simulation);
        if (!var->long_term) {
            // The drain step acts on the first pass, unlike the storm sewer.
            c.last = T;
            c.next = T;
        } else if (waits) {
            c.last = c.next = first_event;
        } else {
            c.last = T;
            c.next = T + overland_view(var)->clock.dt_days;
        }
        if (d != nullptr && !waits) d->active = 1;
        c.dt_days = days(c.dt);
    }
    if (var->subsurface_opts->storm_sewer) {
        var->subsurface->superlink_clock.dt = overland_view(var)->clock.dt;
        // The sewer waits under the same test, with tile drains in place of leaky drains.
        const bool waits = var->long_term && !var->subsurface->gw_exfiltration &&
                           (var->subsurface->tile_drains == 0 || !var->subsurface->gw_simulation);
        // A waiting sewer's first step is one overland step after the first event, and
        // superlink_active stays as Read_Superlink left it.
        if (waits) {
            var->subsurface->superlink_clock.last = first_event;
            var->subsurface->superlink_clock.next =
                var->subsurface->superlink_clock.last + overland_view(var)->clock.dt_days;
        } else {
            var->subsurface->superlink_clock.last = T;
            var->subsurface->superlink_clock.next = T + overland_view(var)->clock.dt_days;
            var->subsurface->superlink_active = 1;
        }
        var->subsurface->superlink_clock.dt_days = days(var->subsurface->superlink_clock.dt);
    }
}

void gw_event_start(main_var_struct* var) {
    if (!var->subsurface->gw_simulation) return;
    gw_exchange_event_start(var);
    var->subsurface->gw_clock.dt = overland_view(var)->clock.dt;
    var->subsurface->gw_clock.dt_days = overland_view(var)->clock.dt_days;
    // Groundwater keeps its own next time unless it lies more than one overland step past the
    // overland clock's next: with overland next 10.00 and a step of 0.01 days, a groundwater next
    // of 10.50 becomes 10.01.
    if (var->subsurface->gw_clock.next >
        overland_view(var)->clock.next + overland_view(var)->clock.dt_days)
        var->subsurface->gw_clock.next =
            overland_view(var)->clock.next + overland_view(var)->clock.dt_days;
}

void pipe_event_start(main_var_struct* var) {
    // Every water-balance total starts from zero, so each counts only the coming event.
    var->subsurface->superlink_to_chan_vol = var->subsurface->gw_to_tile_vol = 0.0;
    var->subsurface->ov_to_superlink_vol = var->subsurface->superlink_to_ov_vol = 0.0;
    var->subsurface->init_drain_vol = 0.0;
    var->subsurface->event_gw_xy_bound_gain = var->subsurface->event_gw_xy_bound_loss = 0.0;
    if (var->subsurface_opts->storm_sewer) {
        // The next solver call takes the event's initial pipe volume.
        if (var->subsurface->superlink_calls > 0) var->subsurface->superlink_calls = 1;
        var->subsurface->superlink_clock.dt_days = overland_view(var)->clock.dt_days;
        var->subsurface->superlink_clock.next = overland_view(var)->clock.next;
        // last only moves forward, so a sewer already past the overland clock keeps its own last
        // time.
        if (var->subsurface->superlink_clock.last < overland_view(var)->clock.last)
            var->subsurface->superlink_clock.last = overland_view(var)->clock.last;
        var->subsurface->superlink_active = 1;
        var->subsurface->event_superlink_sed_water_vol = 0.0;
    }
    // Drain totals are cleared whenever drain variables exist, but the drains are activated only
    // with the storm-drain option on.
    if (drain_var_struct* d = var->subsurface->drain_vars.get()) {
        d->ov_to_drain_vol = d->drain_to_chan_vol = d->drain_to_ov_vol = 0.0;
        d->gw_to_drain_vol = d->drain_to_superlink_vol = 0.0;
        if (var->subsurface_opts->storm_drain) d->active = 1;
    }
    if (var->subsurface_opts->storm_drain) {
        var->subsurface->drain_clock.dt = overland_view(var)->clock.dt;
        var->subsurface->drain_clock.dt_days = overland_view(var)->clock.dt_days;
        var->subsurface->drain_clock.next = overland_view(var)->clock.next;
        if (var->subsurface->drain_clock.last < overland_view(var)->clock.last)
            var->subsurface->drain_clock.last = overland_view(var)->clock.last;
    }
}

int sewer_open_inlets(main_var_struct* var) {
    const sewer_network& net = var->subsurface->sewer;
    // Without an inlet table there is no sewer, which counts as no open inlet.
    if (net.inlet_type == nullptr) return 0;
    int sum = 0;
    for (int j = 1; j <= net.junctions; ++j)
        if (net.inlet_type[0][j] < 777) sum += net.inlet_type[0][j];
    for (int l = 1; l <= net.links; ++l)
        for (int n = 1; n <= net.superlink_cnodes[l] + 1; ++n)
            sum += net.inlet_type[n][l];
    return sum;
}

void sewer_wake_up(main_var_struct* var) {
    // Only a resting sewer is woken; an active one keeps its clock.
    if (!var->subsurface_opts->storm_sewer || var->subsurface->superlink_active != 0) return;
    if (sewer_open_inlets(var) <= 0) return;
    var->subsurface->superlink_active = 1;
    var->subsurface->superlink_clock.last = var->now;
    var->subsurface->superlink_clock.next = var->now + overland_view(var)->clock.dt_days;
}

void gw_clock_rest(main_var_struct* var, double seconds, double next) {
    var->subsurface->gw_clock.set_step(seconds);
    var->subsurface->gw_clock.next = next;
}

void gw_clock_set_next(main_var_struct* var, double next) {
    var->subsurface->gw_clock.next = next;
}
