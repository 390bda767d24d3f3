#include "subsurface/sub_clocks.h"

#include "framework/run_state.h"

void gw_event_start(main_var_struct* var) {
    if (!var->gw_simulation) return;
    var->gw_dt = var->ov_dt;
    var->gw_dt_days = var->ov_dt_days;
    if (var->gw_next_time > var->ov_next_time + var->ov_dt_days)
        var->gw_next_time = var->ov_next_time + var->ov_dt_days;
    if (var->av_qriv != nullptr && var->nx != nullptr)
        for (int j = 1; j <= var->links; ++j)
            for (int i = 1; i <= var->nx[j]; ++i)
                var->av_qriv[i][j] = 0.0;
}

void pipe_event_start(main_var_struct* var) {
    var->superlink_to_chan_vol = var->gw_to_tile_vol = 0.0;
    var->ov_to_superlink_vol = var->superlink_to_ov_vol = 0.0;
    var->init_drain_vol = 0.0;
    var->event_gw_xy_bound_gain = var->event_gw_xy_bound_loss = 0.0;
    if (var->storm_sewer) {
        var->superlink_dt_days = var->ov_dt_days;
        var->superlink_next_time = var->ov_next_time;
        if (var->superlink_last_time < var->ov_last_time)
            var->superlink_last_time = var->ov_last_time;
        var->superlink_active = 1;
        var->event_superlink_sed_water_vol = 0.0;
    }
    if (var->storm_drain) {
        var->drain_dt = var->ov_dt;
        var->drain_dt_days = var->ov_dt_days;
        var->drain_next_time = var->ov_next_time;
        if (var->drain_last_time < var->ov_last_time) var->drain_last_time = var->ov_last_time;
    }
}
