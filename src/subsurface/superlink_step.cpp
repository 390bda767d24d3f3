/*
 * Advances the storm sewer on its own clock whenever it is due. Each step takes groundwater into
 * leaky pipes, floors the pipe node depths, and snapshots cell depths when sediment is on. It then
 * calls the superlink solver over the time since the last step and books the volumes exchanged
 * with cells, channels and drains. Next it moves the clock and reports which neighbours received
 * water. In dry long-term periods it may put the sewer to sleep on the overland clock, and finally
 * it sends suspended sediment down the inlets. book_sewer_outlets runs from the channel step and
 * books channel deliveries only when high-head release is off.
 */
#include "subsurface/superlink_step.h"

#include <cmath>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/coupling.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/inlet_sediment.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/superlink_solver.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/tile_exchange.h"

namespace {

// Clock times are in days; the solver takes seconds.
constexpr double kSecondsPerDay = 86400.0;

// Some pipe of either network lets groundwater in.
bool leaky_pipes(const main_var_struct* var) {
    return var->subsurface->tile_drains != 0 || var->subsurface->sewer.leaky != 0;
}

// Groundwater taken in by the leaky pipes of the storm sewer over dt s.
void sewer_tile_inflow(main_var_struct* var, double dt) {
    subsurface_state& sub = *var->subsurface;
    sewer_network& net = sub.sewer;
    // Cleared before any early return, so a skipped exchange leaves no stale flag.
    sub.tile_exchange_flag = 0;
    // The inflow of the last step stays in the pipes' array until now, for the pipe output.
    if (net.superlink_tile_flow != nullptr)
        for (int l = 1; l <= net.links; ++l)
            for (int n = 1; n <= net.nnodes[l]; ++n)
                net.superlink_tile_flow[n][l] = 0.0;
    if (!var->subsurface_opts->water_table || net.superlink_tile_flow == nullptr ||
        sub.Q_tile_grid == nullptr)
        return;
    tile_exchange_view v = tile_view_of(var, net);
    v.node_depth = net.slink_node_depth.get();
    v.node_gnum = net.superlink_node_gnum.get();
    v.c_opt = net.superlink_c_opt;
    v.otc_node = net.otc_node.get();
    v.otc_pipe = net.otc_pipe.get();
    v.tile_flow = net.superlink_tile_flow.get();
    v.Q_tile_grid = sub.Q_tile_grid;
    sub.tile_exchange_flag = gw_tile_exchange(v);
    // Turns each cell's rate into a volume over dt and adds it to the cell, step and run totals,
    // then zeroes the rate. Example: 0.002 m3/s over 300 s is 0.6 m3.
    for (int c = 1; c <= var->num_cells; ++c) {
        const double vol = sub.Q_tile_grid[c] * dt;
        sub.vol_tile_grid[c] += vol;
        sub.gw_to_tile_vol += vol;
        var->subsurface->total_gw_to_tile_vol += vol;
        sub.Q_tile_grid[c] = 0.0;
    }
}

// What the solver exchanged with cells, channels and drains, booked once.
void book_sewer_step(main_var_struct* var) {
    subsurface_state& sub = *var->subsurface;
    const sewer_network& net = sub.sewer;
    // Reset to zero before each solver call, so this books one call's intake only.
    const double taken = sub.superlink.taken_vol;
    sub.ov_to_superlink_vol += taken;
    sub.total_ov_to_superlink_vol += taken;
    const bool release = var->subsurface_opts->high_head_release != 0;
    drain_var_struct* dr = var->subsurface_opts->storm_drain ? sub.drain_vars.get() : nullptr;
    // With release the channel volumes are booked here: this call's only, since the channel
    // step may not have cleared what an earlier call handed on.
    if (release) {
        sub.superlink_to_chan_vol += sub.superlink.to_channel_vol;
        sub.total_superlink_to_chan_vol += sub.superlink.to_channel_vol;
    }
    for (int j = 1; j <= net.junctions; ++j) {
        // Without release, only junctions that outlet to overland book their cell deliveries;
        // every junction's rate is cleared either way.
        if (release || net.inlet_type[0][j] == OUTLET_TO_OVERLAND) {
            sub.superlink_to_ov_vol += sub.superlink_q_to_cell[j];
            sub.total_superlink_to_ov_vol += sub.superlink_q_to_cell[j];
        }
        sub.superlink_q_to_cell[j] = 0.0;
        // Drain handoffs are booked only when storm drains are on.
        if (dr != nullptr && dr->q_to_superlink != nullptr) {
            dr->drain_to_superlink_vol += dr->q_to_superlink[j];
            dr->total_drain_to_superlink_vol += dr->q_to_superlink[j];
            dr->q_to_superlink[j] = 0.0;
        }
    }
}

// Suspended sediment goes down the inlets with the share of the cell's water they took.
void sewer_sediment(main_var_struct* var) {
    subsurface_state& sub = *var->subsurface;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    const double g = var->gridsize;
    for (int c = 1; c <= var->num_cells; ++c) {
        const double v = sub.ov_superlink_vol[c];
        // Skips cells whose intake is negligible or NaN.
        if (!(v > 1e-16)) continue;
        sub.event_superlink_sed_water_vol += v;
        const double depth = sub.h_old[c];
        // The share is the intake over the cell's water, g*g*depth, capped at 1; a dry cell gives
        // 1. Example: g = 10 m and depth 0.05 m hold 5 m3, so an intake of 1 m3 gives a share of
        // 0.2.
        const double share = depth > 0.0 ? std::fmin(v / (g * depth * g), 1.0) : 1.0;
        for (int k = 1; k <= classes; ++k) {
            const double s = sed_inlet_takes(var, c, k, share);
            if (sub.event_ov_to_superlink_sed != nullptr) sub.event_ov_to_superlink_sed[k] += s;
            if (sub.GLOBAL_OV_TO_SUPERLINK_SED != nullptr) sub.GLOBAL_OV_TO_SUPERLINK_SED[k] += s;
        }
    }
}

} // namespace

step_report mainloop_superlink_routing(main_var_struct* var) {
    subsurface_state& sub = *var->subsurface;
    process_clock& clock = sub.superlink_clock;
    // After the first calls, a next time off from now by less than the tolerance is set to now
    // exactly.
    if (sub.superlink_calls > 1 && std::fabs(clock.next - var->now) < var->time_tol)
        clock.next = var->now;
    if (!var->subsurface_opts->storm_sewer || !sub.superlink_active ||
        !clock.due(var->now, var->time_tol))
        return {};
    sewer_network& net = sub.sewer;
    // Measured from the last step rather than from the clock's step, so a wake-up after sleep
    // covers the whole gap.
    const double dt = (var->now - clock.last) * kSecondsPerDay;
    if (leaky_pipes(var)) sewer_tile_inflow(var, dt);
    if (errptr.stop) return {};
    // Runs to cnodes + 1 so both end nodes are floored at 0.0001 m before the solver reads the
    // depths.
    for (int l = 1; l <= net.links; ++l)
        for (int n = 1; n <= net.superlink_cnodes[l] + 1; ++n)
            if (net.slink_node_depth[n][l] < 0.0001) net.slink_node_depth[n][l] = 0.0001;
    const bool sediment = input_view(var)->sed_flags.soil_erosion != 0 &&
                          quality_view(var)->ov_sed != nullptr &&
                          quality_view(var)->ov_sed->vol_sed != nullptr;
    if (sediment) {
        // Overland depths from before the solver give sewer_sediment the cell water that the
        // intake is divided by.
        if (sub.h_old == nullptr) sub.h_old.alloc(var->num_cells, "h_old");
        for (int c = 1; c <= var->num_cells; ++c)
            sub.h_old[c] = overland_view(var)->h[c];
    }
    // Cleared so that the flags and the intake reflect only this call.
    sub.superlink_to_ov_flag = 0;
    var->coupling->sewer_to_chan_flag = 0;
    sub.superlink.taken_vol = 0.0;
    superlink(var, sub.superlink_calls, dt);
    sub.superlink_calls += 1;
    if (errptr.stop) return {};
    book_sewer_step(var);
    clock.last = var->now;
    // Counted from now, not from the old next time.
    clock.next = var->now + clock.dt_days;
    step_report report;
    // Delivery to cells is reported only when the soil is not already in a wet period.
    const bool to_cells = sub.superlink_to_ov_flag == 1 && soil_view(var)->wet_period == 0;
    report.note(step_report::pipes_to_cells, to_cells);
    report.note(step_report::bmp_follows, to_cells && var->overland_opts->ov_bmp != 0);
    report.note(step_report::pipes_to_channels,
                var->coupling->sewer_to_chan_flag == 1 && chan_view(var)->chan_active == 0);
    // Water handed to resting cells starts a wet period after the step, in which the sewer does
    // not rest: the overland clock it would follow is not read then.
    if (var->long_term && !to_cells && soil_view(var)->wet_period == 0 &&
        overland_view(var)->ov_flow_present == 0 && var->raining == 0 && !leaky_pipes(var) &&
        (sub.superlink.pipe_vol < 0.001 * forcing_view(var)->rain_vol ||
         forcing_view(var)->rain_vol < 1e-8)) {
        // Sleep: the sewer takes the overland clock and goes inactive. This needs, among other
        // conditions, pipe water under 0.1% of the rain volume; for example, 1000 m3 of rain
        // allows under 1 m3.
        clock.dt_days = overland_view(var)->clock.dt_days;
        clock.next = overland_view(var)->clock.next;
        sub.superlink_active = 0;
    }
    if (!sediment) return report;
    sewer_sediment(var);
    // Cleared only after the sediment has used it; without sediment it is left as is.
    for (int c = 1; c <= var->num_cells; ++c)
        sub.ov_superlink_vol[c] = 0.0;
    return report;
}

void book_sewer_outlets(main_var_struct* var) {
    double* q = var->coupling->sewer_to_chan.get();
    if (q == nullptr) return;
    const int n = var->subsurface->sewer.junctions;
    int** type = var->subsurface->sewer.inlet_type.get();
    const bool release = var->subsurface_opts->high_head_release == 1;
    // Summed in junction order: the total is the same with any thread count.
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) {
        // Only junctions whose inlet type is 999 count. With release the sum stays 0, since the
        // sewer step books those volumes itself; all rates are cleared either way.
        if (!release && type != nullptr && type[0][j] == 999) sum += q[j];
        q[j] = 0.0;
    }
    var->subsurface->superlink_to_chan_vol += sum;
    var->subsurface->total_superlink_to_chan_vol += sum;
}

void sewer_note_initial_volume(main_var_struct* var) {
    // Copies the sewer's volume at the start into the drains' initial volume.
    var->subsurface->init_drain_vol = var->subsurface->superlink_init_vol;
}
