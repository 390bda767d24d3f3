#include "quality/con_clocks.h"

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/follow_clocks.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"

void con_clocks_start(main_var_struct* var, double T) {
    if (!var->input->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    if (var->options->nutrients) {
        var->quality->kinetics_clock.next = var->ov->clock.next;
        var->quality->kinetics_clock.last = var->ov->clock.last;
        if (var->options->soil_con_trans) {
            var->quality->soil_interact_clock.next = var->ov->clock.next;
            var->quality->soil_interact_clock.last = var->ov->clock.last;
        }
    }
    // With point sources the overland and infiltration clocks count their last step from T
    // (the scheduler moves them after this call); the clocks below take that last step.
    double ov_last = var->ov->clock.last;
    double inf_last = var->soil->inf_clock.last;
    if (var->options->ov_point_source) {
        var->quality->ov_con_clock.next = T + var->ov->clock.dt_days;
        var->quality->ov_con_clock.last = T;
        ov_last = inf_last = T;
    }
    if (!var->input->chan_explic) {
        var->quality->ov_exit_clock.next = var->ov->clock.next;
        var->quality->ov_exit_clock.last = ov_last;
    } else {
        var->quality->ov_chan_src_clock.next = var->ov->clock.next;
        var->quality->ov_chan_src_clock.last = ov_last;
    }
    // Without soil-moisture accounting (Green-Ampt) the soil step follows infiltration, whose
    // water is all it moves; the soil-moisture clock never runs then.
    if (!var->options->soil_con_trans || !var->input->sm_accounting) {
        var->quality->soil_con_clock.next = var->soil->inf_clock.next;
        var->quality->soil_con_clock.last = inf_last;
    } else {
        var->quality->soil_con_clock.next = var->soil->sm_clock.next;
        var->quality->soil_con_clock.last = var->soil->sm_clock.last;
    }
}

void con_clocks_wait_for_event(main_var_struct* var, double T) {
    if (!var->input->ov_con_trans) return;
    var->quality->ov_con_clock.next = T;
    var->quality->ov_con_clock.last = var->ov->clock.last;
    var->quality->inf_src_clock.next = var->soil->inf_clock.next;
    var->quality->precip_src_clock.next = T;
    if (var->input->chan_explic)
        var->quality->ov_chan_src_clock.next = T;
    else
        var->quality->ov_exit_clock.next = T;
    if (var->quality->inf_src_clock.next < var->quality->ov_con_clock.next)
        var->quality->ov_con_clock.next = var->quality->inf_src_clock.next;
    if (var->quality->contam_table)
        var->quality->uptake_clock.next = var->quality->decay_clock.next = T;
}

void con_clocks_jump(main_var_struct* var) {
    if (!var->input->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    if (var->input->chan_explic) {
        var->quality->ov_chan_src_clock.next = var->ov->clock.next;
        var->quality->ov_chan_src_clock.last = var->ov->clock.last;
    } else {
        var->quality->ov_exit_clock.next = var->ov->clock.next;
        var->quality->ov_exit_clock.last = var->ov->clock.last;
    }
    if (var->quality->ov_con_clock.next > var->quality->inf_src_clock.next)
        var->quality->ov_con_clock.next = var->quality->inf_src_clock.next;
}

void con_clocks_event_start(main_var_struct* var) {
    if (!var->input->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    if (var->options->soil_con_trans && !var->input->sm_accounting)
        var->quality->soil_con_clock.next = var->soil->inf_clock.next;
    var->quality->ov_exit_clock.next = var->ov->clock.next;
    var->quality->ov_exit_clock.last = var->ov->clock.last;
    if (var->options->nutrients) {
        var->quality->kinetics_clock.next = var->quality->soil_interact_clock.next =
            var->ov->clock.next;
        var->quality->kinetics_clock.last = var->quality->soil_interact_clock.last =
            var->ov->clock.last;
    }
}
