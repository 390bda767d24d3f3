#include "snow/snow_clocks.h"

#include "framework/run_state.h"

void gipl_clock_event_start(main_var_struct* var) {
    if (!(var->options.permafrost_gipl || var->options.multi_layer_infil_gipl)) return;
    if (var->gipl_step_count > 0) var->gipl_step_count = 1;
    if (var->options.gipl_timestep_flag) {
        var->inf_last_time = var->now;
        var->inf_next_time = var->now + var->gipl_dt_days;
    } else {
        var->gipl_last_time = var->inf_last_time;
        var->gipl_next_time = var->inf_next_time;
    }
}
