/*
 * Copies timing fields from a driving process clock into the quality module's dependent clocks, so
 * that constituent transport, sources, decay, uptake, kinetics and groundwater exchange stay in
 * step with the overland, infiltration, soil-moisture or channel timing. Each function only
 * assigns fields and never advances time itself. Which follower clocks are touched depends on
 * three things: whether a contaminant table exists, whether nutrients are on, and chan_explic.
 * With chan_explic at zero the outlet exit clock is used; otherwise the overland-to-channel source
 * clock is used.
 */
#include "quality/follow_clocks.h"

#include "framework/process_clock.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "soil/soil_view.h"

void ov_constituent_clocks_follow(main_var_struct* var, const process_clock& ov) {
    var->quality->ov_con_clock.dt = ov.dt;
    var->quality->ov_con_clock.dt_days = ov.dt_days;
    // The chained assignment gives ov.next to both transport and the precipitation source; the
    // precipitation source takes no dt.
    var->quality->ov_con_clock.next = var->quality->precip_src_clock.next = ov.next;
    var->quality->ov_con_clock.last = var->quality->precip_src_clock.last = ov.last;
    // The infiltration source follows the soil view's infiltration clock, not ov.
    var->quality->inf_src_clock.next = soil_view(var)->inf_clock.next;
    var->quality->inf_src_clock.last = soil_view(var)->inf_clock.last;
    // Uptake and decay are synced only when a contaminant table is loaded; otherwise they keep
    // their previous times.
    if (var->quality->contam_table) {
        var->quality->uptake_clock.next = var->quality->decay_clock.next = ov.next;
        var->quality->uptake_clock.last = var->quality->decay_clock.last = ov.last;
    }
}

void chan_constituent_clocks_follow(main_var_struct* var, const process_clock& chan,
                                    bool gw_exchange) {
    var->quality->chan_con_clock.next = var->quality->chan_outlet_clock.next = chan.next;
    var->quality->chan_con_clock.last = var->quality->chan_outlet_clock.last = chan.last;
    if (var->quality->contam_table) {
        var->quality->chan_decay_clock.next = chan.next;
        var->quality->chan_decay_clock.last = chan.last;
    }
    if (var->quality_opts->nutrients) {
        var->quality->chan_kinetics_clock.next = chan.next;
        var->quality->chan_kinetics_clock.last = chan.last;
    }
    if (gw_exchange) {
        var->quality->chan_gw_clock.next = chan.next;
        var->quality->chan_gw_clock.last = chan.last;
    }
}

void nutr_clock_follow(main_var_struct* var, const process_clock& ov) {
    if (!var->quality->nutr) return;
    time_struct& t = var->quality->nutr->time;
    t.next = ov.next;
    t.last = ov.last;
    t.dt = ov.dt;
    t.dt_days = ov.dt_days;
}

void soil_kinetics_clock_follow(main_var_struct* var, const process_clock& sm) {
    var->quality->soil_kinetics_clock.next = sm.next;
    var->quality->soil_kinetics_clock.last = sm.last;
}

void ov_chan_src_clock_follow(main_var_struct* var, const process_clock& ov) {
    var->quality->ov_chan_src_clock.next = ov.next;
    var->quality->ov_chan_src_clock.last = ov.last;
}

void soil_con_clock_set_next(main_var_struct* var, double next) {
    var->quality->soil_con_clock.next = next;
}

// Transport takes the infiltration clock's step size as well as its next time, so during a dry
// jump it steps at infiltration pace.
void ov_con_clocks_jump(main_var_struct* var, const process_clock& inf, const process_clock& ov) {
    quality_state& q = *var->quality;
    q.ov_con_clock.next = inf.next;
    q.inf_src_clock.next = inf.next;
    q.decay_clock.next = inf.next;
    q.uptake_clock.next = inf.next;
    q.ov_con_clock.dt = inf.dt;
    q.ov_con_clock.dt_days = inf.dt_days;
    // Only one of the two exit-side clocks moves, and it keeps the overland clock's next time.
    if (input_view(var)->chan_explic == 0)
        q.ov_exit_clock.next = ov.next;
    else
        q.ov_chan_src_clock.next = ov.next;
}

void ov_con_clocks_sleep_until(main_var_struct* var, double next) {
    quality_state& q = *var->quality;
    q.inf_src_clock.next = q.ov_con_clock.next = next;
    if (q.contam_table) q.uptake_clock.next = q.decay_clock.next = next;
}

void ov_con_clocks_wake(main_var_struct* var, const process_clock& ov) {
    quality_state& q = *var->quality;
    // Null entries stand in for decay and uptake when there is no contaminant table, and the loop
    // skips them; wake sets last and next but leaves dt alone.
    process_clock* follow[] = {
        &q.ov_con_clock, &q.inf_src_clock,
        input_view(var)->chan_explic ? &q.ov_chan_src_clock : &q.ov_exit_clock,
        q.contam_table ? &q.decay_clock : nullptr, q.contam_table ? &q.uptake_clock : nullptr};
    for (process_clock* c : follow)
        if (c != nullptr) {
            c->last = ov.last;
            c->next = ov.next;
        }
}

void ov_con_clocks_wet_start(main_var_struct* var, const process_clock& ov,
                             const process_clock& inf) {
    quality_state& q = *var->quality;
    q.ov_con_clock.next = ov.next;
    q.ov_con_clock.last = ov.last;
    q.ov_con_clock.dt = ov.dt;
    q.ov_con_clock.dt_days = ov.dt_days;
    q.inf_src_clock.last = inf.last;
    q.inf_src_clock.next = inf.next;
    // This is a reference, so the two assignments below move whichever clock chan_explic selects.
    process_clock& exit = input_view(var)->chan_explic == 0 ? q.ov_exit_clock : q.ov_chan_src_clock;
    exit.last = ov.last;
    exit.next = ov.next;
    if (q.contam_table) {
        q.decay_clock.last = q.uptake_clock.last = ov.last;
        q.decay_clock.next = q.uptake_clock.next = ov.next;
    }
}
