#include "run/event_start.h"

#include <cmath>
#include <cstdio>

#include "calibration/analyzers.h"
#include "calibration/run_results.h"
#include "channel/chan_event.h"
#include "channel/channel_step.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "forcing/interception.h"
#include "forcing/rain_events.h"
#include "forcing/rain_surface.h"
#include "framework/balance_book.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/mass_balance.h"
#include "output/output_state.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/routing.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"
#include "quality/chan_sed_event.h"
#include "quality/con_event.h"
#include "quality/erosion.h"
#include "run/event_end.h"
#include "run/run_messages.h"
#include "run/scheduler.h"
#include "snow/snow_clocks.h"
#include "snow/snow_event.h"
#include "soil/soil_event.h"
#include "soil/soil_state.h"
#include "subsurface/gw_step.h"
#include "subsurface/sub_clocks.h"
#include "subsurface/subsurface_state.h"

namespace {

double cell_area(const main_var_struct* var) {
    return var->gridsize * var->gridsize;
}

bool screen_lines(const main_var_struct* var) {
    return !var->super_quiet && var->toolbox_mode != 1;
}

// The event water balance starts from zero and from copies of the run totals.
void start_water_balance(main_var_struct* var) {
    // With the aquifer simulated, what the columns' bottoms passed before the event waits in
    // bottomfav for the next groundwater step, whose booking must count only the event's part.
    gw_recharge_event_start(var);
    if (var->step_calls != 1) var->event_steps = 1;
    soil_set_event_inf_steps(var, 1);
    mass_balance_event_start(var);
    chan_xsec_event_start(var);
    rain_balance_event_start(var);
    chan_lake_balance_event_start(var);
    ov_surface_event_start(var);
    output_event_figures_start(var);
    ov_boundary_totals_event_start(var);
    rain_set_first_pending(var, 1);
}

// The water already on the surface, when a process may have put it there.
void measure_initial_surface(main_var_struct* var) {
    if (!(var->input->inf_richards || var->subsurface->gw_simulation || var->input->sm_accounting ||
          var->overland_opts->overland_lake_map || var->ov->sw.wetlands || var->overland_opts->ov_init_depth ||
          var->overland_opts->init_elev_head))
        return;
    const double A = cell_area(var);
    double volume = 0.0;
    for (int i = 1; i <= var->num_cells; ++i) {
        const int lake = var->overland_opts->overland_lake_map && var->ov->oland_lake_mask != nullptr
                             ? var->ov->oland_lake_mask[i]
                             : 0;
        if (lake > 0 && lake <= var->ov->num_oland_lakes && var->ov->oland_lakes != nullptr)
            volume += (var->ov->oland_lakes[lake].wse - var->elev[i]) * A;
        else
            volume += var->ov->h[i] * A;
    }
    if (ov_book_initial_surface(var, volume)) rain_set_first_pending(var, 0);
}

} // namespace

// The order is the run's: the Richards catch-up reads the clocks of the last event, the
// scheduler restarts the infiltration and groundwater clocks from the overland clock, the constituent and
// soil-moisture clocks from the infiltration clock, the soil's reset reads the infiltration
// step, the initial surface water is measured after the wetlands have their depths, and the
// permafrost clock, last, may move the infiltration clock again.
void mainloop_event_init(main_var_struct* var) {
    if (!(std::fabs(var->now - var->event_start_time) < var->time_tol)) return;
    sched_event_start_wet(var);
    richards_event_catch_up(var);
    sched_event_start_clocks(var);
    con_event_start(var);
    gw_event_start(var);
    sched_event_start_sm_clock(var);
    soil_models_event_start(var);
    wetland_event_start(var);
    infil_event_start(var);
    interception_event_start(var);
    start_water_balance(var);
    calib_event_start(var);
    measure_initial_surface(var);

    rain_event_counters_start(var);
    if (screen_lines(var)) std::fputs(run_msg::kInitialized, stdout);

    sed_event_start(var);
    chan_sed_event_start(var);
    if (!var->long_term && !var->options->tpx) {
        if (var->toolbox_mode != 1) std::printf(run_msg::kDuration, var->tot_time);
        var->event_end_time = var->start_time + var->tot_time / 1440.0;
    }
    redist_event_start(var);
    layered_soil_event_start(var);
    sched_event_start_channel_clocks(var);
    chan_event_init(var);
    snow_event_start(var);
    ov_lakes_event_start(var);
    pipe_event_start(var);
    ov_boundary_event_start(var);
    bmp_event_start(var);
    gipl_clock_event_start(var);
}

step_report mainloop_rain_row(main_var_struct* var) {
    if (rain_event_due(var)) {
        do_analyzers(var, 2);
        // An event that follows on the last one's rain finds that event unfinished, whatever
        // the start; so does any event, without a START_DATE, when the last one has not ended.
        const bool follows_on = var->forcing->rain_status == 1;
        if (var->long_term &&
            (follows_on ||
             (!var->forcing->start_date_given && var->forcing->events_done < var->event_num))) {
            set_balance_due(var, true);
            mainloop_balance_row(var);
        }
    }
    return mainloop_read_rainfall(var);
}
