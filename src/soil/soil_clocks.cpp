#include "soil/soil_clocks.h"

#include "framework/run_state.h"

void infil_clock_event_start(main_var_struct* var) {
    var->inf_dt = var->ov_dt;
    var->inf_dt_days = var->ov_dt_days;
    if (var->inf_next_time > var->ov_next_time + var->ov_dt_days)
        var->inf_next_time = var->ov_next_time + var->ov_dt_days;
}

void sm_clock_event_start(main_var_struct* var) {
    if (!var->sm_accounting) return;
    var->sm_dt = var->inf_dt;
    var->sm_dt_days = var->inf_dt_days;
    var->sm_next_time = var->inf_next_time;
    if (var->soil_con_trans) var->soil_con_next_time = var->sm_next_time;
}
