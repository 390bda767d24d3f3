#include "quality/con_clocks.h"

#include "framework/process_clocks.h"
#include "framework/run_state.h"

void con_clocks_event_start(main_var_struct* var) {
    if (!var->ov_con_trans) return;
    ov_constituent_clocks_follow(var);
    var->ov_exit_next_time = var->ov_next_time;
    var->ov_exit_last_time = var->ov_last_time;
    if (var->nutrients) {
        var->kinetics_next_time = var->soil_interact_next_time = var->ov_next_time;
        var->kinetics_last_time = var->soil_interact_last_time = var->ov_last_time;
    }
}
