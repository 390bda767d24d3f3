#include "run/event_start.h"

#include <cmath>
#include <cstdio>

#include "calibration/analyzers.h"
#include "calibration/run_results.h"
#include "channel/chan_event.h"
#include "channel/entry_points_channel.h"
#include "channel/lake_input.h"
#include "forcing/rain_events.h"
#include "framework/process_clocks.h"
#include "framework/run_state.h"
#include "overland/bmp.h"
#include "run/event_end.h"
#include "overland/overland_lakes.h"
#include "overland/wetlands.h"
#include "quality/entry_points_quality.h"
#include "run/run_messages.h"
#include "snow/snow_event.h"
#include "soil/entry_points_soil.h"
#include "soil/richards.h"
#include "soil/soil_event.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kNoCalibrationValue = -999.99;

double cell_area(const main_var_struct* var) {
    return var->gridsize * var->gridsize;
}

bool screen_lines(const main_var_struct* var) {
    return !var->super_quiet && var->toolbox_mode != 1;
}

void zero(flex_array_1d<double>& a, int k) {
    if (k <= a.get_num_cells()) a[k] = 0.0;
}
void zero(double* a, int k) {
    if (a != nullptr) a[k] = 0.0;
}

// Step 2: a long-term Richards run catches up the soil columns since the last infiltration step.
void richards_catch_up(main_var_struct* var) {
    if (!(var->long_term == 1 && var->step_calls != 1 && var->inf_richards)) return;
    const double A = cell_area(var);
    var->step_evap = richards_solver(var, (var->now - var->inf_last_time) * kSecondsPerDay);
    var->tot_evap_vol += var->step_evap * A;
    if (var->summary_fp)
        std::fprintf(var->summary_fp, run_msg::kEvapAtEventStart, var->tot_evap_vol);
    var->event_evap_vol = 0.0;
    if (var->infdep != nullptr && var->infdep2 != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            var->tot_infil_vol += (var->infdep[i] - var->infdep2[i]) * A;
    if (var->now + var->ov_dt_days < var->inf_next_time) {
        var->inf_last_time = var->now;
        var->inf_next_time = var->now + var->ov_dt_days;
        if (var->ov_con_trans) var->inf_src_next_time = var->inf_next_time;
    }
}

// Step 3: overland, infiltration and overland constituent clocks restart at the event start.
void restart_surface_clocks(main_var_struct* var) {
    var->ov_last_time = var->now;
    var->ov_next_time = var->now + var->ov_dt_days;
    var->inf_dt = var->ov_dt;
    var->inf_dt_days = var->ov_dt_days;
    if (var->inf_next_time > var->ov_next_time + var->ov_dt_days)
        var->inf_next_time = var->ov_next_time + var->ov_dt_days;
    if (!var->ov_con_trans) return;
    ov_constituent_clocks_follow(var);
    var->ov_exit_next_time = var->ov_next_time;
    var->ov_exit_last_time = var->ov_last_time;
    if (var->nutrients) {
        var->kinetics_next_time = var->soil_interact_next_time = var->ov_next_time;
        var->kinetics_last_time = var->soil_interact_last_time = var->ov_last_time;
    }
}

// Step 4: the constituents' event totals and initial masses (kg).
void start_constituent_balance(main_var_struct* var) {
    if (!var->ov_con_trans) return;
    const int nc = var->num_constituents;
    for (int k = 1; k <= nc; ++k) {
        for (flex_array_1d<double>* a :
             {&var->event_ov_precip_mass, &var->event_ov_decay_mass, &var->event_ov_uptake_mass,
              &var->event_ov_qlat_mass, &var->event_ov_mass_out, &var->event_ov_exfil_mass,
              &var->event_ov_infil_mass, &var->event_ov_point_mass, &var->event_ov_mass_init,
              &var->event_ov_land_mass, &var->event_ov_neg_mass})
            zero(*a, k);
        if (var->nutrients) {
            zero(var->event_ov_kvl_mass_in, k);
            zero(var->event_ov_kvl_mass_out, k);
        }
        if (var->soil_con_trans)
            for (flex_array_1d<double>* a :
                 {&var->event_soil_mass_init, &var->event_soil_decay_mass,
                  &var->event_soil_infil_mass, &var->event_ov_to_soil_mass,
                  &var->event_soil_to_ov_mass, &var->event_soil_mass_out, &var->event_soil_mass_in})
                zero(*a, k);
        if (var->sediment_contam && var->chan_con_trans) {
            zero(var->event_chan_qlat_sed_mass, k);
            zero(var->event_chan_sed_source_mass, k);
            zero(var->event_chan_outlet_sed_mass, k);
            if (var->lakes_present)
                for (double* a :
                     {var->event_ov_lake_sed_contam_mass, var->event_chan_lake_sed_contam_mass,
                      var->event_lake_sed_contam_source_mass, var->event_lake_settled_sed_mass})
                    zero(a, k);
        }
    }
    for (int k = 1; k <= nc; ++k) {
        const double* mass = var->ov_mass[k];
        const double* land = var->soil_column_mass[k];
        double** soil = var->soil_mass[k];
        for (int i = 1; i <= var->num_cells; ++i) {
            if (mass != nullptr && !cell_in_channel_lake(var, i))
                var->event_ov_mass_init[k] += mass[i] / 1000.0;
            if (land != nullptr) var->event_ov_land_mass[k] += land[i] / 1000.0;
            if (var->soil_con_trans && soil != nullptr && soil[i] != nullptr)
                for (int layer = 1; layer <= var->con_soil_layers; ++layer)
                    var->event_soil_mass_init[k] += soil[i][layer] / 1000.0;
        }
    }
}

// Step 3, continued after step 4: groundwater and soil-moisture accounting clocks.
void restart_subsurface_clocks(main_var_struct* var) {
    if (var->gw_simulation) {
        var->gw_dt = var->ov_dt;
        var->gw_dt_days = var->ov_dt_days;
        if (var->gw_next_time > var->ov_next_time + var->ov_dt_days)
            var->gw_next_time = var->ov_next_time + var->ov_dt_days;
        if (var->av_qriv != nullptr && var->nx != nullptr)
            for (int j = 1; j <= var->links; ++j)
                for (int i = 1; i <= var->nx[j]; ++i)
                    var->av_qriv[i][j] = 0.0;
    }
    if (var->sm_accounting) {
        var->sm_dt = var->inf_dt;
        var->sm_dt_days = var->inf_dt_days;
        var->sm_next_time = var->inf_next_time;
        if (var->soil_con_trans) var->soil_con_next_time = var->sm_next_time;
    }
}

// Step 5: the soil models' event totals.
void start_soil_models(main_var_struct* var) {
    if (var->inf_richards) {
        var->init_soil_water_content = 0.0;
        var->event_init_soil_vol = 0.0;
        var->event_start_num_cells = 0;
    }
    if (var->sacramento) {
        var->event_sac_baseflow_vol = var->sac_pet_vol = var->event_sac_infil_vol = 0.0;
        const fland_params& s = var->sac_params;
        var->event_start_sac_storage_vol =
            (s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc) * var->watershed_area / 1000.0;
    }
}

// Step 6, surface part: initial depths of wetland cells, and the depth change cleared. Water
// standing on other cells stays where it is: it belongs to the run's balance.
void set_surface_start(main_var_struct* var) {
    if (var->inf_richards || var->gw_simulation || var->ov_point_source || var->inf_redist) return;
    const bool depth_given = var->options.ov_init_depth || var->options.init_elev_head;
    const bool wetland_cells =
        var->wetlands && var->wetland_mask != nullptr && var->wetland_props != nullptr;
    const bool lower_ground = wetland_cells && !var->wetland_elev_lowered;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (depth_given || !var->wetlands) var->dh[i] = 0.0;
        if (!wetland_cells || var->wetland_mask[i] == 0) continue;
        const wland& w = var->wetland_props[var->wetland_mask[i]];
        var->h[i] = w.init_depth;
        // The ground of a wetland is lowered once: at every later event it would sink again.
        if (lower_ground) var->elev[i] -= w.elev_drop;
    }
    if (lower_ground) var->wetland_elev_lowered = 1;
}

// Step 6, soil part: the infiltration state of every cell.
void set_infiltration_start(main_var_struct* var) {
    const double A = cell_area(var);
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        if (var->green_ampt) {
            var->infdep[i] = var->infdep2[i] = 0.0;
        }
        if (var->inf_layered_soil) {
            var->wetdep[i] = var->fav[i] = var->infdep[i] = var->infdep2[i] = 0.0;
        }
        if (var->inf_richards) {
            var->event_gw_to_unsat_vol = 0.0;
            var->fav[i] = var->infdep[i] = var->infdep2[i] = var->inf_rich[i] = 0.0;
            var->bound_type[i] = 1;
            if (var->long_term && var->DIRECT_EVAP != nullptr) {
                var->tot_direct_evap_vol += var->DIRECT_EVAP[i] / 100.0 * A;
                var->DIRECT_EVAP[i] = 0.0;
            }
            const int nodes = var->numcells[i] - 1; // soil nodes of the column
            if (var->DZ != nullptr && var->THETA != nullptr)
                for (int k = 1; k <= nodes; ++k) {
                    var->event_init_soil_vol += var->DZ[i][k] * var->THETA[i][k] / 100.0 * A;
                    var->event_start_num_cells++;
                }
            if (var->long_term && var->DZ != nullptr && var->THETAS != nullptr) {
                // Depth-weighted saturation of the top soil_moist_depth, stopping at the last
                // node of a shallower column.
                double sum = 0.0, depth = 0.0;
                for (int k = 1; k <= nodes && depth < var->soil_moist_depth; ++k) {
                    sum += var->THETA[i][k] / var->THETAS[i][k] * var->DZ[i][k];
                    depth += var->DZ[i][k];
                }
                if (depth > 0.0) var->init_soil_water_content += sum / depth;
            }
            if (var->dtr[i] > var->inf_dt / 3600.0) var->dtr[i] = var->inf_dt / 3600.0;
            if (!var->gw_simulation) {
                var->tot_unsat_downward_flux += var->bottomfav[i] / 100.0 * A;
                var->bottomfav[i] = 0.0;
            }
        }
        if (var->interception == 1) var->icep_dep[i] = 0.0;
    }
    if (var->long_term && var->inf_richards && n > 0) var->init_soil_water_content /= n;
}

// Step 7: the event water balance starts from zero and from copies of the run totals.
void start_water_balance(main_var_struct* var) {
    var->event_bottomfav_sum = 0.0;
    if (var->step_calls != 1) var->event_steps = 1;
    var->event_inf_steps = 1;
    var->peak_q = 0.0;
    var->xsec_table_exceeded = 0;
    var->rain_vol = var->event_lake_precip_vol = var->ov_to_lake_vol = var->ov_from_lake_vol = 0.0;
    var->init_ov_vol = var->discharge_vol_sum = var->discharge_vol = var->event_peak_q = 0.0;
    var->event_direct_evap_vol = var->event_net_infil_vol = var->exfil_vol = 0.0;
    var->event_start_exfil_vol = var->total_exfil_vol;
    var->event_start_ov_slope_bound_out_vol = var->tot_ov_slope_bound_out_vol;
    var->event_start_ov_head_bound_out_vol = var->tot_ov_head_bound_out_vol;
    var->event_start_ov_head_bound_in_vol = var->tot_ov_head_bound_in_vol;
    var->event_start_lake_evap_vol = var->lake_evap_vol;
    var->event_start_lake_point_source_vol = var->tot_lake_point_source_vol;
    var->event_start_lake_point_sink_vol = var->tot_lake_point_sink_vol;
    var->event_start_stream_point_source_vol = var->tot_stream_point_source_vol;
    var->event_start_stream_point_sink_vol = var->tot_stream_point_sink_vol;
    var->event_start_interception_vol = var->tot_interception_vol;
    var->event_start_canopy_sublimation_vol = var->tot_canopy_sublimation_vol;
    var->event_start_ov_cleanup_error = var->ov_cleanup_error;
    var->first_rain_pending = 1;
    var->event_start_ov_vol = 0.0;
}

// Step 8: every calibration location starts the event with no peak and no volume.
void start_calibration_locations(main_var_struct* var) {
    if (!var->optimize) return;
    int count = 0;
    if (var->in_hyd_location == 1 && var->optimize_sed == 0)
        count = var->num_hyd_locations;
    else if (var->optimize_sed && var->in_sed_loc && var->chan_sed_routing)
        count = var->num_sed_locations;
    else
        return;
    for (int j = 1; j <= count; ++j) {
        zero(var->qp_loc, j);
        zero(var->vol_loc, j);
    }
    run_results* r = var->calib_results;
    if (r == nullptr) return;
    for (int j = 1; j <= r->num_locations; ++j) {
        if (r->qp_loc != nullptr) r->qp_loc[j] = kNoCalibrationValue;
        if (r->vol_loc != nullptr) r->vol_loc[j] = kNoCalibrationValue;
    }
}

// Step 9: the water already on the surface, when a process may have put it there.
void measure_initial_surface(main_var_struct* var) {
    if (!(var->inf_richards || var->gw_simulation || var->sm_accounting || var->overland_lake_map ||
          var->wetlands || var->options.ov_init_depth || var->options.init_elev_head))
        return;
    const double A = cell_area(var);
    double volume = 0.0;
    for (int i = 1; i <= var->num_cells; ++i) {
        const int lake =
            var->overland_lake_map && var->oland_lake_mask != nullptr ? var->oland_lake_mask[i] : 0;
        if (lake > 0 && lake <= var->num_oland_lakes && var->oland_lakes != nullptr)
            volume += (var->oland_lakes[lake].wse - var->elev[i]) * A;
        else
            volume += var->h[i] * A;
    }
    var->init_ov_vol = volume;
    if (var->init_ov_vol > 1e-6) {
        var->first_rain_pending = 0;
        var->event_start_ov_vol = var->init_ov_vol;
    }
}

// Step 17: exchange totals, pipes, overland boundaries, BMPs and permafrost.
void start_other_processes(main_var_struct* var) {
    var->ov_point_vol = 0.0;
    var->oland_lake_update = 0;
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
    var->event_ov_slope_bound_out_vol = var->event_ov_head_bound_out_vol = 0.0;
    var->event_ov_head_bound_in_vol = var->event_ov_q_bound_in_vol = 0.0;
    var->event_ov_q_bound_out_vol = var->event_ov_q_bound_unmet_vol = 0.0;
    if (var->ov_boundary || var->xy_ov_boundary) {
        var->event_start_ov_head_bound_out_vol = var->tot_ov_head_bound_out_vol;
        var->event_start_ov_head_bound_in_vol = var->tot_ov_head_bound_in_vol;
    }
    if (var->ov_boundary) {
        var->event_start_ov_slope_bound_out_vol = var->tot_ov_slope_bound_out_vol;
        var->event_start_ov_q_bound_in_vol = var->tot_ov_q_bound_in_vol;
        var->event_start_ov_q_bound_out_vol = var->tot_ov_q_bound_out_vol;
        var->event_start_ov_q_bound_unmet_vol = var->tot_ov_q_bound_unmet_vol;
    }
    if (var->ov_bmp) {
        if (var->BMP != nullptr) var->BMP->clear_event_totals(var->num_contaminants);
        var->bmp_next_time = var->ov_next_time;
        var->bmp_last_time = var->ov_last_time;
    }
    if (var->options.permafrost_gipl || var->options.multi_layer_infil_gipl) {
        if (var->gipl_step_count > 0) var->gipl_step_count = 1;
        if (var->options.gipl_timestep_flag) {
            var->inf_last_time = var->now;
            var->inf_next_time = var->now + var->gipl_dt_days;
        } else {
            var->gipl_last_time = var->inf_last_time;
            var->gipl_next_time = var->inf_next_time;
        }
    }
}

} // namespace

void mainloop_event_init(main_var_struct* var) {
    if (!(std::fabs(var->now - var->event_start_time) < var->time_tol)) return;
    var->wet_period = 1;
    richards_catch_up(var);
    restart_surface_clocks(var);
    start_constituent_balance(var);
    restart_subsurface_clocks(var);
    start_soil_models(var);
    set_surface_start(var);
    set_infiltration_start(var);
    start_water_balance(var);
    start_calibration_locations(var);
    measure_initial_surface(var);

    var->infil_vol = var->rain_start_min = 0.0;
    var->rain_steps = 0;
    var->radar_file_index = 1;
    if (screen_lines(var)) std::fputs(run_msg::kInitialized, stdout);

    sed_event_start(var);
    if (!var->long_term && !var->tpx_run) {
        if (var->toolbox_mode != 1) std::printf(run_msg::kDuration, var->tot_time);
        var->event_end_time = var->start_time + var->tot_time / 1440.0;
    }
    redist_event_start(var);
    layered_soil_event_start(var);
    chan_event_init(var);
    snow_event_start(var);
    start_other_processes(var);
}

void mainloop_rain_row(main_var_struct* var) {
    if (rain_event_due(var)) {
        do_analyzers(var, 2);
        if (var->long_term && !var->start_date_given && var->events_done < var->event_num) {
            var->mass_balance_due = 1;
            mainloop_balance_row(var);
        }
    }
    mainloop_read_rainfall(var);
}
