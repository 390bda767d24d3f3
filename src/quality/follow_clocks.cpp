#include "quality/follow_clocks.h"

#include "framework/process_clock.h"
#include "framework/run_state.h"

void ov_constituent_clocks_follow(main_var_struct* var, const process_clock& ov) {
    var->ov_con_dt = ov.dt;
    var->ov_con_dt_days = ov.dt_days;
    var->ov_con_next_time = var->precip_src_next_time = ov.next;
    var->ov_con_last_time = var->precip_src_last_time = ov.last;
    var->inf_src_next_time = var->inf_next_time;
    var->inf_src_last_time = var->inf_last_time;
    if (var->contam_table) {
        var->uptake_next_time = var->decay_next_time = ov.next;
        var->uptake_last_time = var->decay_last_time = ov.last;
    }
}

void chan_constituent_clocks_follow(main_var_struct* var, const process_clock& chan,
                                    bool gw_exchange) {
    var->chan_con_next_time = var->chan_outlet_next_time = chan.next;
    var->chan_con_last_time = var->chan_outlet_last_time = chan.last;
    if (var->contam_table) {
        var->chan_decay_next_time = chan.next;
        var->chan_decay_last_time = chan.last;
    }
    if (var->options->nutrients) {
        var->chan_kinetics_next_time = chan.next;
        var->chan_kinetics_last_time = chan.last;
    }
    if (gw_exchange) {
        var->chan_gw_next_time = chan.next;
        var->chan_gw_last_time = chan.last;
    }
}
