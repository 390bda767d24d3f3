/*
 * Sets the overland constituent clocks from the overland, infiltration and soil-moisture clocks at
 * start-up, at an event start, and between events. Each function returns at once without overland
 * constituent transport. With chan_explic the channel-source clock follows the overland clock, and
 * otherwise the exit clock does, except at an event start, which always sets the exit clock.
 */
#include "quality/con_clocks.h"

#include "channel/channel_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "quality/follow_clocks.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "soil/soil_view.h"

void con_clocks_start(main_var_struct* var, double T) {
    if (!quality_view(var)->ov_con_trans) return;
    ov_constituent_clocks_follow(var, overland_view(var)->clock);
    if (var->quality_opts->nutrients) {
        var->quality->kinetics_clock.next = overland_view(var)->clock.next;
        var->quality->kinetics_clock.last = overland_view(var)->clock.last;
        if (var->quality_opts->soil_con_trans) {
            var->quality->soil_interact_clock.next = overland_view(var)->clock.next;
            var->quality->soil_interact_clock.last = overland_view(var)->clock.last;
        }
    }
    // With point sources the overland and infiltration clocks count their last step from T
    // (the scheduler moves them after this call); the clocks below take that last step.
    double ov_last = overland_view(var)->clock.last;
    double inf_last = soil_view(var)->inf_clock.last;
    // Example: T 100.0 and overland dt_days 0.01 put transport's next step at 100.01. The exit or
    // channel-source clock then takes T as its last step, as does the soil clock when it follows
    // infiltration.
    if (var->quality_opts->ov_point_source) {
        var->quality->ov_con_clock.next = T + overland_view(var)->clock.dt_days;
        var->quality->ov_con_clock.last = T;
        ov_last = inf_last = T;
    }
    if (!input_view(var)->chan_explic) {
        var->quality->ov_exit_clock.next = overland_view(var)->clock.next;
        var->quality->ov_exit_clock.last = ov_last;
    } else {
        var->quality->ov_chan_src_clock.next = overland_view(var)->clock.next;
        var->quality->ov_chan_src_clock.last = ov_last;
    }
    // Without soil-moisture accounting (Green-Ampt) the soil step follows infiltration, whose
    // water is all it moves; the soil-moisture clock never runs then.
    if (!var->quality_opts->soil_con_trans || !input_view(var)->sm_accounting) {
        var->quality->soil_con_clock.next = soil_view(var)->inf_clock.next;
        var->quality->soil_con_clock.last = inf_last;
    } else {
        var->quality->soil_con_clock.next = soil_view(var)->sm_clock.next;
        var->quality->soil_con_clock.last = soil_view(var)->sm_clock.last;
    }
}

// Every source clock steps at T except infiltration, which keeps the infiltration clock's next
// step. Transport then steps at the earlier of the two; for example, T 200.0 and infiltration
// 199.5 give 199.5.
void con_clocks_wait_for_event(main_var_struct* var, double T) {
    if (!quality_view(var)->ov_con_trans) return;
    var->quality->ov_con_clock.next = T;
    var->quality->ov_con_clock.last = overland_view(var)->clock.last;
    var->quality->inf_src_clock.next = soil_view(var)->inf_clock.next;
    var->quality->precip_src_clock.next = T;
    if (input_view(var)->chan_explic)
        var->quality->ov_chan_src_clock.next = T;
    else
        var->quality->ov_exit_clock.next = T;
    if (var->quality->inf_src_clock.next < var->quality->ov_con_clock.next)
        var->quality->ov_con_clock.next = var->quality->inf_src_clock.next;
    // Uptake and decay are moved only when a contaminant table is present.
    if (var->quality->contam_table)
        var->quality->uptake_clock.next = var->quality->decay_clock.next = T;
}

void con_clocks_jump(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    ov_constituent_clocks_follow(var, overland_view(var)->clock);
    if (input_view(var)->chan_explic) {
        var->quality->ov_chan_src_clock.next = overland_view(var)->clock.next;
        var->quality->ov_chan_src_clock.last = overland_view(var)->clock.last;
    } else {
        var->quality->ov_exit_clock.next = overland_view(var)->clock.next;
        var->quality->ov_exit_clock.last = overland_view(var)->clock.last;
    }
    // The infiltration source is not moved here, so transport is capped by the next step earlier
    // calls gave it.
    if (var->quality->ov_con_clock.next > var->quality->inf_src_clock.next)
        var->quality->ov_con_clock.next = var->quality->inf_src_clock.next;
}

// Moves the exit clock whatever chan_explic is and leaves the channel-source clock alone. With
// nutrients, kinetics and soil interaction follow the overland clock even without soil transport.
void con_clocks_event_start(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    ov_constituent_clocks_follow(var, overland_view(var)->clock);
    if (var->quality_opts->soil_con_trans && !input_view(var)->sm_accounting)
        var->quality->soil_con_clock.next = soil_view(var)->inf_clock.next;
    var->quality->ov_exit_clock.next = overland_view(var)->clock.next;
    var->quality->ov_exit_clock.last = overland_view(var)->clock.last;
    if (var->quality_opts->nutrients) {
        var->quality->kinetics_clock.next = var->quality->soil_interact_clock.next =
            overland_view(var)->clock.next;
        var->quality->kinetics_clock.last = var->quality->soil_interact_clock.last =
            overland_view(var)->clock.last;
    }
}
