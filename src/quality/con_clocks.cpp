#include "quality/con_clocks.h"

#include "quality/follow_clocks.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"

void con_clocks_start(main_var_struct* var, double T) {
    if (!var->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    if (var->options->nutrients) {
        var->kinetics_next_time = var->ov->clock.next;
        var->kinetics_last_time = var->ov->clock.last;
        if (var->options->soil_con_trans) {
            var->soil_interact_next_time = var->ov->clock.next;
            var->soil_interact_last_time = var->ov->clock.last;
        }
    }
    if (var->options->ov_point_source) {
        var->ov_con_next_time = T + var->ov->clock.dt_days;
        var->ov_con_last_time = T;
        var->ov->clock.last = T;
        var->inf_last_time = T;
    }
    if (!var->chan_explic) {
        var->ov_exit_next_time = var->ov->clock.next;
        var->ov_exit_last_time = var->ov->clock.last;
    } else {
        var->ov_chan_src_next_time = var->ov->clock.next;
        var->ov_chan_src_last_time = var->ov->clock.last;
    }
    if (!var->options->soil_con_trans) {
        var->soil_con_next_time = var->inf_next_time;
        var->soil_con_last_time = var->inf_last_time;
    } else {
        var->soil_con_next_time = var->sm_next_time;
        var->soil_con_last_time = var->sm_last_time;
    }
}

void con_clocks_wait_for_event(main_var_struct* var, double T) {
    if (!var->ov_con_trans) return;
    var->ov_con_next_time = T;
    var->ov_con_last_time = var->ov->clock.last;
    var->inf_src_next_time = var->inf_next_time;
    var->precip_src_next_time = T;
    if (var->chan_explic)
        var->ov_chan_src_next_time = T;
    else
        var->ov_exit_next_time = T;
    if (var->inf_src_next_time < var->ov_con_next_time)
        var->ov_con_next_time = var->inf_src_next_time;
    if (var->contam_table) var->uptake_next_time = var->decay_next_time = T;
}

void con_clocks_jump(main_var_struct* var) {
    if (!var->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    if (var->chan_explic) {
        var->ov_chan_src_next_time = var->ov->clock.next;
        var->ov_chan_src_last_time = var->ov->clock.last;
    } else {
        var->ov_exit_next_time = var->ov->clock.next;
        var->ov_exit_last_time = var->ov->clock.last;
    }
    if (var->ov_con_next_time > var->inf_src_next_time)
        var->ov_con_next_time = var->inf_src_next_time;
}

void con_clocks_event_start(main_var_struct* var) {
    if (!var->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    var->ov_exit_next_time = var->ov->clock.next;
    var->ov_exit_last_time = var->ov->clock.last;
    if (var->options->nutrients) {
        var->kinetics_next_time = var->soil_interact_next_time = var->ov->clock.next;
        var->kinetics_last_time = var->soil_interact_last_time = var->ov->clock.last;
    }
}
