#include "run/scheduler.h"

#include "channel/chan_clock.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "forcing/weather_clocks.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/bmp.h"
#include "overland/ov_clock.h"
#include "overland/overland_state.h"
#include "quality/con_clocks.h"
#include "quality/follow_clocks.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "snow/snow_clocks.h"
#include "soil/soil_clocks.h"
#include "soil/soil_event.h"
#include "soil/soil_state.h"
#include "subsurface/sub_clocks.h"
#include "subsurface/subsurface_state.h"

namespace {

// The channel constituent clocks follow the channel clock; `gw_exchange` says whether the
// groundwater exchange does too.
void chan_constituents_follow(main_var_struct* var, bool gw_exchange) {
    chan_constituent_clocks_follow(var, var->chan->clock, gw_exchange);
}

// Long-term runs, once the overland step has found nothing on the move and a next event:
// the overland clock jumps to that event's start, the wet period ends. Water still soaking in
// keeps infiltration (and soil-moisture accounting, and the soil constituents) on the hourly
// weather clock, and so do Richards columns always: they evaporate and drain between the
// storms; otherwise infiltration jumps with the overland clock. Groundwater, while the
// channels rest, takes its GW_TIMESTEP again from now (no later than the next weather hour
// when infiltration steps longer, which then takes the groundwater step). The overland
// constituents take the infiltration clock, their exit the overland clock, the BMPs the
// overland clock.
void dry_period_jump(main_var_struct* var) {
    const int next = var->event_num + 1;
    soil_set_wet_period(var, 0);
    ov_clock_next_at(var, var->input->event_start_julian[next]);
    const process_clock& ov = var->ov->clock;
    const process_clock& et = var->forcing->et_clock;
    const process_clock& inf = var->soil->inf_clock;
    if (var->input->inf_richards ||
        ((var->subsurface->gw_simulation || (var->input->inf_redist && var->soil->redist_active)) &&
         var->ov->ov_water_present == 1)) {
        infil_clock_take_step(var, et.dt, et.dt_days);
        infil_clock_set_next(var, et.next);
        sm_clock_follow_infil(var);
        if (var->quality_opts->soil_con_trans) soil_con_clock_set_next(var, inf.next);
    } else {
        infil_clock_jump(var, ov.last, ov.next);
    }

    if (var->subsurface->gw_simulation) {
        const process_clock& gw = var->subsurface->gw_clock;
        if (inf.dt <= var->subsurface->gw_timestep) {
            if (var->chan->chan_active == 0)
                gw_clock_rest(var, var->subsurface->gw_timestep, var->now);
        } else {
            if (var->chan->chan_active == 0) {
                gw_clock_rest(var, var->subsurface->gw_timestep, var->now);
                if (et.next < gw.next) gw_clock_set_next(var, et.next);
            }
            infil_clock_take_step(var, gw.dt, gw.dt_days);
            infil_clock_set_next(var, var->now + gw.dt_days);
        }
    }

    if (var->quality->ov_con_trans) ov_con_clocks_jump(var, inf, ov);
    bmp_clock_follow(var);
}

// Water reaching a dry surface between events starts a wet period now: the overland and
// infiltration clocks come back to the base step from now, the overland constituents follow
// them; with soil-moisture accounting its clock and the soil constituents' follow
// infiltration and the soil restarts from the accounting stores; a resting storm sewer with
// an open inlet runs again; with `bmp` the BMPs follow the overland clock.
void start_wet_period(main_var_struct* var, bool bmp) {
    const double now = var->now;
    const process_clock& ov = var->ov->clock;
    const process_clock& inf = var->soil->inf_clock;
    soil_set_wet_period(var, 1);
    ov_clock_set_step(var, var->base_dt);
    infil_clock_take_step(var, ov.dt, ov.dt_days);
    infil_clock_restart(var, now);
    ov_clock_restart(var, now);
    var->wet_start_time = now;
    if (var->quality->ov_con_trans == 1) ov_con_clocks_wet_start(var, ov, inf);
    if (var->input->sm_accounting == 1) {
        sm_clock_follow_infil(var);
        if (var->quality_opts->soil_con_trans == 1)
            soil_con_clock_set_next(var, var->soil->sm_clock.next);
        soil_wet_period_start(var);
    }
    sewer_wake_up(var);
    if (bmp) bmp_clock_follow(var);
}

// A pipe network handed the resting cells water: a wet period starts on the overland clock
// from now (redistribution active again), the overland constituents follow it and, with
// `bmp`, the BMPs.
void pipes_wake_overland(main_var_struct* var, bool bmp) {
    soil_set_wet_period(var, 1);
    ov_clock_restart(var, var->now);
    if (var->input->inf_redist) soil_set_redist_active(var, 1);
    if (var->quality->ov_con_trans) ov_con_clocks_wake(var, var->ov->clock);
    if (bmp) bmp_clock_follow(var);
}

// A pipe network handed the resting channels water: they route from now, on the overland step
// after this one.
void pipes_wake_channels(main_var_struct* var) {
    chan_clock_wake(var, var->ov->clock.dt);
}

// A gaining stream starts the resting channels now on a step of `step` seconds; their
// constituent clocks follow.
void aquifer_wakes_channels(main_var_struct* var, double step) {
    chan_clock_start_now(var, step);
    if (var->quality->chan_con_trans) chan_constituents_follow(var, var->chan->stream_loss != 0);
}

// Infiltration went to sleep between events: the overland constituents' transport and
// infiltration source, uptake and decay sleep with it.
void infiltration_sleeps(main_var_struct* var) {
    if (var->quality->ov_con_trans) ov_con_clocks_sleep_until(var, var->soil->inf_clock.next);
}

// Overland point sources due: the overland and infiltration clocks step no later than one
// overland step from now.
void hold_base_step(main_var_struct* var) {
    const double now = var->now;
    const double step = var->ov->clock.dt_days;
    ov_clock_hold(var, now);
    infil_clock_hold(var, now, step);
}

} // namespace

void sched_after_step(main_var_struct* var, step_report r) {
    if (r.what == 0) return;
    if (r.has(step_report::event_over | step_report::data_ended)) var->running = 0;
    if (r.has(step_report::rain_started)) var->raining = 1;
    if (r.has(step_report::rain_stopped)) var->raining = 0;
    if (r.has(step_report::event_read)) var->event_num = r.event_num;
    const bool bmp = r.has(step_report::bmp_follows);
    if (r.has(step_report::dry_period)) dry_period_jump(var);
    if (r.has(step_report::water_arrived)) start_wet_period(var, bmp);
    if (r.has(step_report::pipes_to_cells)) pipes_wake_overland(var, bmp);
    if (r.has(step_report::pipes_to_channels)) pipes_wake_channels(var);
    if (r.has(step_report::channels_start)) aquifer_wakes_channels(var, r.channels_step);
    if (r.has(step_report::infiltration_asleep)) infiltration_sleeps(var);
    if (r.has(step_report::point_sources_due)) hold_base_step(var);
}

void sched_start_clocks(main_var_struct* var, double T, double first, double event_1, bool dry) {
    ov_clock_set_step(var, var->job->timestep);
    if (!dry)
        ov_clock_next_at(var, T);
    else if (!var->forcing->start_date_given)
        ov_clock_next_at(var, event_1);
    else
        ov_clock_restart(var, first); // one overland step after the event start
    if (var->options->tpx_event_num_given) ov_clock_next_at(var, T);
    if (var->quality_opts->nutrients) nutr_clock_follow(var, var->ov->clock);

    weather_clocks_start(var, T);
    snow_clocks_start(var, T);
    gw_clock_start(var, T);
    sac_clock_start(var, T);
    congw_clock_start(var, T);
    infil_clock_start(var, T, first, dry);
    gw_clock_follow_infil(var, T);
    gipl_clock_start(var, T);
    sm_clock_start(var, T, dry);
}

void sched_start_following_clocks(main_var_struct* var, double T, double first) {
    chan_clock_start(var, T, first);
    if (var->input->chan_explic == 1 && var->quality->chan_con_trans) {
        chan_constituents_follow(var, var->subsurface->gw_simulation != 0);
        // The soil kinetics of the nutrient model start with the channel's constituent clocks.
        if (var->quality_opts->nutrients) soil_kinetics_clock_follow(var, var->soil->sm_clock);
    }
    pipe_clocks_start(var, T, first);
    con_clocks_start(var, T);
    if (var->quality->ov_con_trans && var->quality_opts->ov_point_source) {
        ov_clock_set_last(var, T);
        infil_clock_set_last(var, T);
    }
    bmp_clock_start(var);
}

void sched_event_start_wet(main_var_struct* var) {
    soil_set_wet_period(var, 1);
}

void sched_event_start_clocks(main_var_struct* var) {
    // An event that follows on the last one's rain opens once the overland step that closed
    // that rain has run; its first period starts with the next overland step, which keeps
    // its time.
    if (!var->forcing->rain_follows_on) ov_clock_restart(var, var->now);
    infil_clock_event_start(var);
    con_clocks_event_start(var);
}

void sched_event_start_sm_clock(main_var_struct* var) {
    sm_clock_event_start(var);
    if (var->input->sm_accounting && var->quality_opts->soil_con_trans)
        soil_con_clock_set_next(var, var->soil->sm_clock.next);
}

void sched_event_start_channel_clocks(main_var_struct* var) {
    if (var->input->chan_explic != 1) return;
    chan_clock_event_start(var);
    if (var->quality->ov_con_trans) ov_chan_src_clock_follow(var, var->ov->clock);
    if (var->quality->chan_con_trans) chan_constituents_follow(var, var->chan->stream_loss != 0);
}

void sched_wait_for_event(main_var_struct* var, double T, bool after_flood) {
    ov_clock_next_at(var, T);
    chan_clock_wait_for_event(var, T, after_flood);
    if (var->quality->chan_con_trans && (var->input->chan_explic || !after_flood))
        chan_constituents_follow(var, var->chan->stream_loss != 0);
    con_clocks_wait_for_event(var, T);
    bmp_clock_follow(var);
}

void sched_jump_between_events(main_var_struct* var, double last, double next) {
    ov_clock_place(var, last, next);
    infil_clock_jump(var, last, next);
    chan_clock_jump(var, last, next);
    if (var->input->chan_explic && var->quality->chan_con_trans)
        chan_constituents_follow(var, var->chan->stream_loss != 0);
    con_clocks_jump(var);
    bmp_clock_follow(var);
}
