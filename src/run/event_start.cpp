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

double cell_area(const main_var_struct* v) {
    return v->gridsize * v->gridsize;
}

bool screen_lines(const main_var_struct* v) {
    return !v->super_quiet && v->toolbox_mode != 1;
}

void zero(flex_array_1d<double>& a, int k) {
    if (k <= a.get_num_cells()) a[k] = 0.0;
}
void zero(double* a, int k) {
    if (a != nullptr) a[k] = 0.0;
}

// Step 2: a long-term Richards run catches up the soil columns since the last infiltration step.
void richards_catch_up(main_var_struct* v) {
    if (!(v->long_term == 1 && v->step_calls != 1 && v->inf_richards)) return;
    const double A = cell_area(v);
    v->step_evap = richards_solver(v, (v->now - v->inf_last_time) * kSecondsPerDay);
    v->tot_evap_vol += v->step_evap * A;
    if (v->summary_fp) std::fprintf(v->summary_fp, run_msg::kEvapAtEventStart, v->tot_evap_vol);
    v->event_evap_vol = 0.0;
    if (v->infdep != nullptr && v->infdep2 != nullptr)
        for (int i = 1; i <= v->num_cells; ++i)
            v->tot_infil_vol += (v->infdep[i] - v->infdep2[i]) * A;
    if (v->now + v->ov_dt_days < v->inf_next_time) {
        v->inf_last_time = v->now;
        v->inf_next_time = v->now + v->ov_dt_days;
        if (v->ov_con_trans) v->inf_src_next_time = v->inf_next_time;
    }
}

// Step 3: overland, infiltration and overland constituent clocks restart at the event start.
void restart_surface_clocks(main_var_struct* v) {
    v->ov_last_time = v->now;
    v->ov_next_time = v->now + v->ov_dt_days;
    v->inf_dt = v->ov_dt;
    v->inf_dt_days = v->ov_dt_days;
    if (v->inf_next_time > v->ov_next_time + v->ov_dt_days)
        v->inf_next_time = v->ov_next_time + v->ov_dt_days;
    if (!v->ov_con_trans) return;
    ov_constituent_clocks_follow(v);
    v->ov_exit_next_time = v->ov_next_time;
    v->ov_exit_last_time = v->ov_last_time;
    if (v->nutrients) {
        v->kinetics_next_time = v->soil_interact_next_time = v->ov_next_time;
        v->kinetics_last_time = v->soil_interact_last_time = v->ov_last_time;
    }
}

// Step 4: the constituents' event totals and initial masses (kg).
void start_constituent_balance(main_var_struct* v) {
    if (!v->ov_con_trans) return;
    const int nc = v->num_constituents;
    for (int k = 1; k <= nc; ++k) {
        for (flex_array_1d<double>* a :
             {&v->event_ov_precip_mass, &v->event_ov_decay_mass, &v->event_ov_uptake_mass,
              &v->event_ov_qlat_mass, &v->event_ov_mass_out, &v->event_ov_exfil_mass,
              &v->event_ov_infil_mass, &v->event_ov_point_mass, &v->event_ov_mass_init,
              &v->event_ov_land_mass, &v->event_ov_neg_mass})
            zero(*a, k);
        if (v->nutrients) {
            zero(v->event_ov_kvl_mass_in, k);
            zero(v->event_ov_kvl_mass_out, k);
        }
        if (v->soil_con_trans)
            for (flex_array_1d<double>* a :
                 {&v->event_soil_mass_init, &v->event_soil_decay_mass, &v->event_soil_infil_mass,
                  &v->event_ov_to_soil_mass, &v->event_soil_to_ov_mass, &v->event_soil_mass_out,
                  &v->event_soil_mass_in})
                zero(*a, k);
        if (v->sediment_contam && v->chan_con_trans) {
            zero(v->event_chan_qlat_sed_mass, k);
            zero(v->event_chan_sed_source_mass, k);
            zero(v->event_chan_outlet_sed_mass, k);
            if (v->lakes_present)
                for (double* a :
                     {v->event_ov_lake_sed_contam_mass, v->event_chan_lake_sed_contam_mass,
                      v->event_lake_sed_contam_source_mass, v->event_lake_settled_sed_mass})
                    zero(a, k);
        }
    }
    for (int k = 1; k <= nc; ++k) {
        const double* mass = v->ov_mass[k];
        const double* land = v->soil_column_mass[k];
        double** soil = v->soil_mass[k];
        for (int i = 1; i <= v->num_cells; ++i) {
            if (mass != nullptr && !cell_in_channel_lake(v, i))
                v->event_ov_mass_init[k] += mass[i] / 1000.0;
            if (land != nullptr) v->event_ov_land_mass[k] += land[i] / 1000.0;
            if (v->soil_con_trans && soil != nullptr && soil[i] != nullptr)
                for (int layer = 1; layer <= v->con_soil_layers; ++layer)
                    v->event_soil_mass_init[k] += soil[i][layer] / 1000.0;
        }
    }
}

// Step 3, continued after step 4: groundwater and soil-moisture accounting clocks.
void restart_subsurface_clocks(main_var_struct* v) {
    if (v->gw_simulation) {
        v->gw_dt = v->ov_dt;
        v->gw_dt_days = v->ov_dt_days;
        if (v->gw_next_time > v->ov_next_time + v->ov_dt_days)
            v->gw_next_time = v->ov_next_time + v->ov_dt_days;
        if (v->av_qriv != nullptr && v->nx != nullptr)
            for (int j = 1; j <= v->links; ++j)
                for (int i = 1; i <= v->nx[j]; ++i)
                    v->av_qriv[i][j] = 0.0;
    }
    if (v->sm_accounting) {
        v->sm_dt = v->inf_dt;
        v->sm_dt_days = v->inf_dt_days;
        v->sm_next_time = v->inf_next_time;
        if (v->soil_con_trans) v->soil_con_next_time = v->sm_next_time;
    }
}

// Step 5: the soil models' event totals.
void start_soil_models(main_var_struct* v) {
    if (v->inf_richards) {
        v->init_soil_water_content = 0.0;
        v->event_init_soil_vol = 0.0;
        v->event_start_num_cells = 0;
    }
    if (v->sacramento) {
        v->event_sac_baseflow_vol = v->sac_pet_vol = v->event_sac_infil_vol = 0.0;
        const fland_params& s = v->sac_params;
        v->event_start_sac_storage_vol =
            (s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc) * v->watershed_area / 1000.0;
    }
}

// Step 6, surface part: initial depths of wetland cells, and the depth change cleared. Water
// standing on other cells stays where it is: it belongs to the run's balance.
void set_surface_start(main_var_struct* v) {
    if (v->inf_richards || v->gw_simulation || v->ov_point_source || v->inf_redist) return;
    const bool depth_given = v->options.ov_init_depth || v->options.init_elev_head;
    const bool wetland_cells =
        v->wetlands && v->wetland_mask != nullptr && v->wetland_props != nullptr;
    const bool lower_ground = wetland_cells && !v->wetland_elev_lowered;
    for (int i = 1; i <= v->num_cells; ++i) {
        if (depth_given || !v->wetlands) v->dh[i] = 0.0;
        if (!wetland_cells || v->wetland_mask[i] == 0) continue;
        const wland& w = v->wetland_props[v->wetland_mask[i]];
        v->h[i] = w.init_depth;
        // The ground of a wetland is lowered once: at every later event it would sink again.
        if (lower_ground) v->elev[i] -= w.elev_drop;
    }
    if (lower_ground) v->wetland_elev_lowered = 1;
}

// Step 6, soil part: the infiltration state of every cell.
void set_infiltration_start(main_var_struct* v) {
    const double A = cell_area(v);
    const int n = v->num_cells;
    for (int i = 1; i <= n; ++i) {
        if (v->green_ampt) {
            v->infdep[i] = v->infdep2[i] = 0.0;
        }
        if (v->inf_layered_soil) {
            v->wetdep[i] = v->fav[i] = v->infdep[i] = v->infdep2[i] = 0.0;
        }
        if (v->inf_richards) {
            v->event_gw_to_unsat_vol = 0.0;
            v->fav[i] = v->infdep[i] = v->infdep2[i] = v->inf_rich[i] = 0.0;
            v->bound_type[i] = 1;
            if (v->long_term && v->DIRECT_EVAP != nullptr) {
                v->tot_direct_evap_vol += v->DIRECT_EVAP[i] / 100.0 * A;
                v->DIRECT_EVAP[i] = 0.0;
            }
            const int nodes = v->numcells[i] - 1; // soil nodes of the column
            if (v->DZ != nullptr && v->THETA != nullptr)
                for (int k = 1; k <= nodes; ++k) {
                    v->event_init_soil_vol += v->DZ[i][k] * v->THETA[i][k] / 100.0 * A;
                    v->event_start_num_cells++;
                }
            if (v->long_term && v->DZ != nullptr && v->THETAS != nullptr) {
                // Depth-weighted saturation of the top soil_moist_depth, stopping at the last
                // node of a shallower column.
                double sum = 0.0, depth = 0.0;
                for (int k = 1; k <= nodes && depth < v->soil_moist_depth; ++k) {
                    sum += v->THETA[i][k] / v->THETAS[i][k] * v->DZ[i][k];
                    depth += v->DZ[i][k];
                }
                if (depth > 0.0) v->init_soil_water_content += sum / depth;
            }
            if (v->dtr[i] > v->inf_dt / 3600.0) v->dtr[i] = v->inf_dt / 3600.0;
            if (!v->gw_simulation) {
                v->tot_unsat_downward_flux += v->bottomfav[i] / 100.0 * A;
                v->bottomfav[i] = 0.0;
            }
        }
        if (v->interception == 1) v->icep_dep[i] = 0.0;
    }
    if (v->long_term && v->inf_richards && n > 0) v->init_soil_water_content /= n;
}

// Step 7: the event water balance starts from zero and from copies of the run totals.
void start_water_balance(main_var_struct* v) {
    v->event_bottomfav_sum = 0.0;
    if (v->step_calls != 1) v->event_steps = 1;
    v->event_inf_steps = 1;
    v->peak_q = 0.0;
    v->xsec_table_exceeded = 0;
    v->rain_vol = v->event_lake_precip_vol = v->ov_to_lake_vol = v->ov_from_lake_vol = 0.0;
    v->init_ov_vol = v->discharge_vol_sum = v->discharge_vol = v->event_peak_q = 0.0;
    v->event_direct_evap_vol = v->event_net_infil_vol = v->exfil_vol = 0.0;
    v->event_start_exfil_vol = v->total_exfil_vol;
    v->event_start_ov_slope_bound_out_vol = v->tot_ov_slope_bound_out_vol;
    v->event_start_ov_head_bound_out_vol = v->tot_ov_head_bound_out_vol;
    v->event_start_ov_head_bound_in_vol = v->tot_ov_head_bound_in_vol;
    v->event_start_lake_evap_vol = v->lake_evap_vol;
    v->event_start_lake_point_source_vol = v->tot_lake_point_source_vol;
    v->event_start_lake_point_sink_vol = v->tot_lake_point_sink_vol;
    v->event_start_stream_point_source_vol = v->tot_stream_point_source_vol;
    v->event_start_stream_point_sink_vol = v->tot_stream_point_sink_vol;
    v->event_start_interception_vol = v->tot_interception_vol;
    v->event_start_canopy_sublimation_vol = v->tot_canopy_sublimation_vol;
    v->event_start_ov_cleanup_error = v->ov_cleanup_error;
    v->first_rain_pending = 1;
    v->event_start_ov_vol = 0.0;
}

// Step 8: every calibration location starts the event with no peak and no volume.
void start_calibration_locations(main_var_struct* v) {
    if (!v->optimize) return;
    int count = 0;
    if (v->in_hyd_location == 1 && v->optimize_sed == 0)
        count = v->num_hyd_locations;
    else if (v->optimize_sed && v->in_sed_loc && v->chan_sed_routing)
        count = v->num_sed_locations;
    else
        return;
    for (int j = 1; j <= count; ++j) {
        zero(v->qp_loc, j);
        zero(v->vol_loc, j);
    }
    run_results* r = v->calib_results;
    if (r == nullptr) return;
    for (int j = 1; j <= r->num_locations; ++j) {
        if (r->qp_loc != nullptr) r->qp_loc[j] = kNoCalibrationValue;
        if (r->vol_loc != nullptr) r->vol_loc[j] = kNoCalibrationValue;
    }
}

// Step 9: the water already on the surface, when a process may have put it there.
void measure_initial_surface(main_var_struct* v) {
    if (!(v->inf_richards || v->gw_simulation || v->sm_accounting || v->overland_lake_map ||
          v->wetlands || v->options.ov_init_depth || v->options.init_elev_head))
        return;
    const double A = cell_area(v);
    double volume = 0.0;
    for (int i = 1; i <= v->num_cells; ++i) {
        const int lake =
            v->overland_lake_map && v->oland_lake_mask != nullptr ? v->oland_lake_mask[i] : 0;
        if (lake > 0 && lake <= v->num_oland_lakes && v->oland_lakes != nullptr)
            volume += (v->oland_lakes[lake].wse - v->elev[i]) * A;
        else
            volume += v->h[i] * A;
    }
    v->init_ov_vol = volume;
    if (v->init_ov_vol > 1e-6) {
        v->first_rain_pending = 0;
        v->event_start_ov_vol = v->init_ov_vol;
    }
}

// Step 17: exchange totals, pipes, overland boundaries, BMPs and permafrost.
void start_other_processes(main_var_struct* v) {
    v->ov_point_vol = 0.0;
    v->oland_lake_update = 0;
    v->superlink_to_chan_vol = v->gw_to_tile_vol = 0.0;
    v->ov_to_superlink_vol = v->superlink_to_ov_vol = 0.0;
    v->init_drain_vol = 0.0;
    v->event_gw_xy_bound_gain = v->event_gw_xy_bound_loss = 0.0;
    if (v->storm_sewer) {
        v->superlink_dt_days = v->ov_dt_days;
        v->superlink_next_time = v->ov_next_time;
        if (v->superlink_last_time < v->ov_last_time) v->superlink_last_time = v->ov_last_time;
        v->superlink_active = 1;
        v->event_superlink_sed_water_vol = 0.0;
    }
    if (v->storm_drain) {
        v->drain_dt = v->ov_dt;
        v->drain_dt_days = v->ov_dt_days;
        v->drain_next_time = v->ov_next_time;
        if (v->drain_last_time < v->ov_last_time) v->drain_last_time = v->ov_last_time;
    }
    v->event_ov_slope_bound_out_vol = v->event_ov_head_bound_out_vol = 0.0;
    v->event_ov_head_bound_in_vol = v->event_ov_q_bound_in_vol = 0.0;
    v->event_ov_q_bound_out_vol = v->event_ov_q_bound_unmet_vol = 0.0;
    if (v->ov_boundary || v->xy_ov_boundary) {
        v->event_start_ov_head_bound_out_vol = v->tot_ov_head_bound_out_vol;
        v->event_start_ov_head_bound_in_vol = v->tot_ov_head_bound_in_vol;
    }
    if (v->ov_boundary) {
        v->event_start_ov_slope_bound_out_vol = v->tot_ov_slope_bound_out_vol;
        v->event_start_ov_q_bound_in_vol = v->tot_ov_q_bound_in_vol;
        v->event_start_ov_q_bound_out_vol = v->tot_ov_q_bound_out_vol;
        v->event_start_ov_q_bound_unmet_vol = v->tot_ov_q_bound_unmet_vol;
    }
    if (v->ov_bmp) {
        if (v->BMP != nullptr) v->BMP->clear_event_totals(v->num_contaminants);
        v->bmp_next_time = v->ov_next_time;
        v->bmp_last_time = v->ov_last_time;
    }
    if (v->options.permafrost_gipl || v->options.multi_layer_infil_gipl) {
        if (v->gipl_step_count > 0) v->gipl_step_count = 1;
        if (v->options.gipl_timestep_flag) {
            v->inf_last_time = v->now;
            v->inf_next_time = v->now + v->gipl_dt_days;
        } else {
            v->gipl_last_time = v->inf_last_time;
            v->gipl_next_time = v->inf_next_time;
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
