#include "subsurface/sub_clocks.h"

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "soil/soil_clocks.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

double days(double seconds) {
    return seconds / kSecondsPerDay;
}

} // namespace

void gw_clock_start(main_var_struct* var, double T) {
    if (var->gw_simulation != 1) return;
    var->gw_dt = var->gw_timestep;
    var->gw_dt_days = days(var->gw_dt);
    var->gw_last_time = T;
    var->gw_next_time = T + var->gw_dt_days;
}

void gw_clock_follow_infil(main_var_struct* var, double T) {
    if (!infil_on(var)) return;
    if (!(var->gw_simulation && var->inf_dt < var->gw_dt && var->sm_accounting == 0)) return;
    var->gw_dt = var->inf_dt;
    var->gw_dt_days = days(var->gw_dt);
    var->gw_last_time = T;
    var->gw_next_time = T + var->gw_dt_days;
}

void pipe_clocks_start(main_var_struct* var, double T, double first_event) {
    if (var->options->storm_drain) {
        var->drain_dt = var->ov->clock.dt;
        if (!var->long_term) {
            // The drain step acts on the first pass, unlike the storm sewer.
            var->drain_last_time = T;
            var->drain_next_time = T;
        } else if (!var->gw_exfiltration) {
            // Only a leaky pipe under groundwater keeps the drains running between events;
            // the drain record (`drain_vars`) knows no pipes yet, so none leaks.
            var->drain_last_time = var->drain_next_time = first_event;
        } else {
            var->drain_last_time = T;
            var->drain_next_time = T + var->ov->clock.dt_days;
        }
        var->drain_dt_days = days(var->drain_dt);
    }
    if (var->options->storm_sewer) {
        var->superlink_dt = var->ov->clock.dt;
        const bool waits = var->long_term && !var->gw_exfiltration &&
                           (var->tile_drains == 0 || !var->gw_simulation);
        if (waits) {
            var->superlink_last_time = first_event;
            var->superlink_next_time = var->superlink_last_time + var->ov->clock.dt_days;
        } else {
            var->superlink_last_time = T;
            var->superlink_next_time = T + var->ov->clock.dt_days;
            var->superlink_active = 1;
        }
        var->superlink_dt_days = days(var->superlink_dt);
    }
}

void gw_event_start(main_var_struct* var) {
    if (!var->gw_simulation) return;
    var->gw_dt = var->ov->clock.dt;
    var->gw_dt_days = var->ov->clock.dt_days;
    if (var->gw_next_time > var->ov->clock.next + var->ov->clock.dt_days)
        var->gw_next_time = var->ov->clock.next + var->ov->clock.dt_days;
    if (var->av_qriv != nullptr && var->chan->nx != nullptr)
        for (int j = 1; j <= var->chan->links; ++j)
            for (int i = 1; i <= var->chan->nx[j]; ++i)
                var->av_qriv[i][j] = 0.0;
}

void pipe_event_start(main_var_struct* var) {
    var->superlink_to_chan_vol = var->gw_to_tile_vol = 0.0;
    var->ov_to_superlink_vol = var->superlink_to_ov_vol = 0.0;
    var->init_drain_vol = 0.0;
    var->event_gw_xy_bound_gain = var->event_gw_xy_bound_loss = 0.0;
    if (var->options->storm_sewer) {
        var->superlink_dt_days = var->ov->clock.dt_days;
        var->superlink_next_time = var->ov->clock.next;
        if (var->superlink_last_time < var->ov->clock.last)
            var->superlink_last_time = var->ov->clock.last;
        var->superlink_active = 1;
        var->event_superlink_sed_water_vol = 0.0;
    }
    if (var->options->storm_drain) {
        var->drain_dt = var->ov->clock.dt;
        var->drain_dt_days = var->ov->clock.dt_days;
        var->drain_next_time = var->ov->clock.next;
        if (var->drain_last_time < var->ov->clock.last) var->drain_last_time = var->ov->clock.last;
    }
}
