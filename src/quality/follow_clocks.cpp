#include "quality/follow_clocks.h"

#include "framework/process_clock.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"

void ov_constituent_clocks_follow(main_var_struct* var, const process_clock& ov) {
    var->quality->ov_con_clock.dt = ov.dt;
    var->quality->ov_con_clock.dt_days = ov.dt_days;
    var->quality->ov_con_clock.next = var->quality->precip_src_clock.next = ov.next;
    var->quality->ov_con_clock.last = var->quality->precip_src_clock.last = ov.last;
    var->quality->inf_src_clock.next = var->soil->inf_clock.next;
    var->quality->inf_src_clock.last = var->soil->inf_clock.last;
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
    if (var->options->nutrients) {
        var->quality->chan_kinetics_clock.next = chan.next;
        var->quality->chan_kinetics_clock.last = chan.last;
    }
    if (gw_exchange) {
        var->quality->chan_gw_clock.next = chan.next;
        var->quality->chan_gw_clock.last = chan.last;
    }
}
