#include "quality/follow_clocks.h"

#include "framework/process_clock.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"

void ov_constituent_clocks_follow(main_var_struct* var, const process_clock& ov) {
    var->quality->ov_con_dt = ov.dt;
    var->quality->ov_con_dt_days = ov.dt_days;
    var->quality->ov_con_next_time = var->quality->precip_src_next_time = ov.next;
    var->quality->ov_con_last_time = var->quality->precip_src_last_time = ov.last;
    var->quality->inf_src_next_time = var->ov->inf_next_time;
    var->quality->inf_src_last_time = var->ov->inf_last_time;
    if (var->quality->contam_table) {
        var->quality->uptake_next_time = var->quality->decay_next_time = ov.next;
        var->quality->uptake_last_time = var->quality->decay_last_time = ov.last;
    }
}

void chan_constituent_clocks_follow(main_var_struct* var, const process_clock& chan,
                                    bool gw_exchange) {
    var->quality->chan_con_next_time = var->quality->chan_outlet_next_time = chan.next;
    var->quality->chan_con_last_time = var->quality->chan_outlet_last_time = chan.last;
    if (var->quality->contam_table) {
        var->quality->chan_decay_next_time = chan.next;
        var->quality->chan_decay_last_time = chan.last;
    }
    if (var->options->nutrients) {
        var->quality->chan_kinetics_next_time = chan.next;
        var->quality->chan_kinetics_last_time = chan.last;
    }
    if (gw_exchange) {
        var->quality->chan_gw_next_time = chan.next;
        var->quality->chan_gw_last_time = chan.last;
    }
}
