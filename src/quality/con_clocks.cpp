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
        var->quality->kinetics_next_time = var->ov->clock.next;
        var->quality->kinetics_last_time = var->ov->clock.last;
        if (var->options->soil_con_trans) {
            var->quality->soil_interact_next_time = var->ov->clock.next;
            var->quality->soil_interact_last_time = var->ov->clock.last;
        }
    }
    if (var->options->ov_point_source) {
        var->quality->ov_con_next_time = T + var->ov->clock.dt_days;
        var->quality->ov_con_last_time = T;
        var->ov->clock.last = T;
        var->ov->inf_last_time = T;
    }
    if (!var->input->chan_explic) {
        var->quality->ov_exit_next_time = var->ov->clock.next;
        var->quality->ov_exit_last_time = var->ov->clock.last;
    } else {
        var->quality->ov_chan_src_next_time = var->ov->clock.next;
        var->quality->ov_chan_src_last_time = var->ov->clock.last;
    }
    if (!var->options->soil_con_trans) {
        var->quality->soil_con_next_time = var->ov->inf_next_time;
        var->quality->soil_con_last_time = var->ov->inf_last_time;
    } else {
        var->quality->soil_con_next_time = var->chan->sm_next_time;
        var->quality->soil_con_last_time = var->soil->sm_last_time;
    }
}

void con_clocks_wait_for_event(main_var_struct* var, double T) {
    if (!var->input->ov_con_trans) return;
    var->quality->ov_con_next_time = T;
    var->quality->ov_con_last_time = var->ov->clock.last;
    var->quality->inf_src_next_time = var->ov->inf_next_time;
    var->quality->precip_src_next_time = T;
    if (var->input->chan_explic)
        var->quality->ov_chan_src_next_time = T;
    else
        var->quality->ov_exit_next_time = T;
    if (var->quality->inf_src_next_time < var->quality->ov_con_next_time)
        var->quality->ov_con_next_time = var->quality->inf_src_next_time;
    if (var->quality->contam_table)
        var->quality->uptake_next_time = var->quality->decay_next_time = T;
}

void con_clocks_jump(main_var_struct* var) {
    if (!var->input->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    if (var->input->chan_explic) {
        var->quality->ov_chan_src_next_time = var->ov->clock.next;
        var->quality->ov_chan_src_last_time = var->ov->clock.last;
    } else {
        var->quality->ov_exit_next_time = var->ov->clock.next;
        var->quality->ov_exit_last_time = var->ov->clock.last;
    }
    if (var->quality->ov_con_next_time > var->quality->inf_src_next_time)
        var->quality->ov_con_next_time = var->quality->inf_src_next_time;
}

void con_clocks_event_start(main_var_struct* var) {
    if (!var->input->ov_con_trans) return;
    ov_constituent_clocks_follow(var, var->ov->clock);
    var->quality->ov_exit_next_time = var->ov->clock.next;
    var->quality->ov_exit_last_time = var->ov->clock.last;
    if (var->options->nutrients) {
        var->quality->kinetics_next_time = var->quality->soil_interact_next_time =
            var->ov->clock.next;
        var->quality->kinetics_last_time = var->quality->soil_interact_last_time =
            var->ov->clock.last;
    }
}
