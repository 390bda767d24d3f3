/*
 * Prepares the channel for a new event. `chan_event_init` zeroes the constituent event totals and
 * snapshots the lateral volumes. It then decides whether the network restarts dry and calls
 * `chan_event_start`. `chan_event_start` optionally resets nodes to their beds and recomputes
 * sections through `ex_section_all`. It then sums the initial lake and channel volumes and masses
 * that the event balance compares against.
 */
#include "channel/chan_event.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "subsurface/subsurface_view.h"

namespace {

void zero(double* a, int k) {
    // Arrays that were never allocated are skipped.
    if (a != nullptr) a[k] = 0.0;
}

// The channel constituents' event totals (kg).
void zero_constituent_totals(main_var_struct* var) {
    for (int k = 1; k <= quality_view(var)->num_constituents; ++k) {
        for (double* a : std::initializer_list<double*>{
                 var->chan->event_chan_mass_out, var->chan->event_chan_point_mass,
                 var->chan->event_chan_decay_mass, var->chan->event_chan_lat_mass,
                 var->chan->event_chan_gw_mass, var->chan->event_chan_mass_init})
            zero(a, k);
        if (var->quality_opts->nutrients) {
            zero(var->chan->event_chan_kvl_mass_in, k);
            zero(var->chan->event_chan_kvl_mass_out, k);
        }
        if (var->chan->lakes_present)
            for (double* a : std::initializer_list<double*>{
                     var->chan->event_lake_ov_inflow_mass, var->chan->event_lake_gw_mass,
                     var->chan->event_lake_point_mass, var->chan->event_lake_precip_mass,
                     var->chan->event_lake_chan_exchange_mass, var->chan->event_lake_decay_mass,
                     var->chan->event_lake_chan_inflow_mass,
                     var->chan->event_lake_chan_outflow_mass})
                zero(a, k);
    }
}

} // namespace

void chan_event_init(main_var_struct* var) {
    // Cleared before the early return, so runs without explicit channel routing report a zero
    // initial volume.
    var->chan->init_chan_vol = 0.0;
    if (input_view(var)->chan_explic != 1) return;
    if (quality_view(var)->chan_con_trans) zero_constituent_totals(var);
    // The lateral totals keep running across events; the event's share is their difference from
    // these snapshots.
    var->chan->event_start_chan_lat_net_vol = var->chan->chan_lat_net_vol;
    var->chan->event_start_chan_lat_in_vol = var->chan->chan_lat_in_vol;
    var->chan->event_start_chan_lat_out_vol = var->chan->chan_lat_out_vol;
    var->chan->event_gw_to_chan_vol = var->chan->event_chan_to_gw_vol = 0.0;
    // Between events of a run whose soil keeps exchanging water the channel carries on; it
    // starts dry only at the first pass or when nothing runs between events.
    const bool runs_between = input_view(var)->inf_richards ||
                              subsurface_view(var)->gw_simulation || input_view(var)->sm_accounting;
    // With groundwater simulated and `step_calls` at 3, `runs_between` is true and reset is 0, so
    // the channel keeps its water. A hotstart read always suppresses the reset.
    const int reset = (!runs_between || var->step_calls == 1) && !var->chan->read_chan_hotstart;
    chan_event_start(var, reset);
}

void chan_event_start(main_var_struct* var, int reset) {
    // Returns when there is no network or its stage and area arrays are missing.
    if (var->chan->links <= 0 || var->chan->yp == nullptr || var->chan->area == nullptr) return;
    if (reset) {
        for (int l = 1; l <= var->chan->links; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n) {
                var->chan->qp[n][l] = 0.0;
                // A stage equal to the bed elevation means zero depth.
                var->chan->yp[n][l] = var->chan->bel[n][l];
                if (var->chan->qlat != nullptr) var->chan->qlat[n][l] = 0.0;
            }
        if (var->channel_opts->head_bound) {
            // The head boundary sits at the last node of the last link.
            const int l = var->chan->links, n = var->chan->nx[var->chan->links];
            var->chan->yp[n][l] = var->chan->bound_depth + var->chan->bel[n][l];
            var->chan->chan_depth[n][l] = var->chan->bound_depth;
        }
    }
    // The areas still hold the water carried over; the channel step derives the depths from
    // them before it routes.
    ex_section_all(var, 0);
    if (errptr.stop) return;

    const bool con = quality_view(var)->chan_con_trans && quality_view(var)->num_constituents > 0;
    if (var->chan->lakes_present) {
        var->chan->init_lake_vol = 0.0;
        // Initial lake volume is the sum of all lake volumes; lake masses are divided by 1000 into
        // the event totals.
        for (int k = 1; k <= var->chan->num_lakes; ++k)
            var->chan->init_lake_vol += var->chan->lake_volume[k];
        if (con && quality_view(var)->lake_mass != nullptr &&
            var->chan->event_lake_mass_init != nullptr)
            for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
                var->chan->event_lake_mass_init[c] = 0.0;
                for (int k = 1; k <= var->chan->num_lakes; ++k)
                    var->chan->event_lake_mass_init[c] +=
                        quality_view(var)->lake_mass[c][k] / 1000.0;
            }
    }
    var->chan->init_chan_vol = 0.0;
    for (int l = 1; l <= var->chan->links; ++l) {
        // Only ordinary channel links count toward the initial channel volume and mass.
        if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
        for (int n = 1; n <= var->chan->nx[l]; ++n) {
            // A NaN area is reported but still added, so the initial volume becomes NaN.
            if (std::isnan(var->chan->area[n][l]))
                std::printf(channel_msg::kEventNegArea, n, l, var->chan->ltype[l]);
            var->chan->init_chan_vol += var->chan->chan_dx[l] * var->chan->area[n][l];
            if (con && var->chan->chan_node_mass != nullptr &&
                var->chan->event_chan_mass_init != nullptr)
                for (int c = 1; c <= quality_view(var)->num_constituents; ++c)
                    var->chan->event_chan_mass_init[c] +=
                        var->chan->chan_node_mass[c][n + var->chan->node_dim * l] / 1000.0;
        }
    }
}
