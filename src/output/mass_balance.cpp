#include "output/mass_balance.h"

#include <cmath>
#include <cstdio>

#include "channel/entry_points_channel.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "output/output_messages.h"
#include "output/run_report.h"
#include "overland/bmp.h"
#include "overland/overland_lakes.h"
#include "quality/entry_points_quality.h"
#include "soil/layered.h"

namespace {

// Cubic feet per cubic metre of the calibration lines and records.
constexpr double kCalibrationCfs = 35.32;

bool in_channel_lake(const main_var_struct* v, int i) {
    return v->lakes_present && v->lake_mask != nullptr && v->lake_mask[i] >= 1;
}

// Step 1.
void infiltrated_volume(main_var_struct* v, double A) {
    v->infil_vol = 0.0;
    if (!(v->inf_redist || v->green_ampt || v->inf_richards || v->inf_layered_soil)) return;
    if (v->infdep == nullptr) return;
    for (int i = 1; i <= v->num_cells; ++i)
        v->infil_vol += v->infdep[i] * A;
}

// Step 2: the lakes' exchange with the overland since their last update.
void channel_lake_exchange(main_var_struct* v) {
    if (v->lakes_present != 1) return;
    lake_calcs(v);
    if (v->lake_in_dv == nullptr || v->lake_out_dv == nullptr) return;
    for (int l = 1; l <= v->num_lakes; ++l) {
        if (v->lake_in_dv[l] > 1e-16 || v->lake_out_dv[l] > 1e-16) v->lake_exchange_active = 1;
        v->lake_inflow_vol += v->lake_in_dv[l];
        v->ov_to_lake_vol += v->lake_in_dv[l];
        v->lake_in_dv[l] = 0.0;
        v->lake_outflow_vol += v->lake_out_dv[l];
        v->ov_from_lake_vol += v->lake_out_dv[l];
        v->lake_out_dv[l] = 0.0;
    }
}

// Step 3.
void surface_volume(main_var_struct* v, double A) {
    v->final_surface_vol = 0.0;
    v->final_oland_lake_vol = 0.0;
    const bool oland = v->overland_lake_map != 0;
    const bool chan = v->lakes_present != 0;
    if (oland && chan) {
        // Neither kind of lake knows the other's water: the surface is not measured at all.
        std::printf("%s\n", output_msg::kTwoKindsOfLakes);
        return;
    }
    for (int i = 1; i <= v->num_cells; ++i) {
        if (oland) {
            const int n = v->oland_lake_new != nullptr ? v->oland_lake_new[i] : 0;
            if (n > 0 && n <= v->num_oland_lakes && v->oland_lakes != nullptr) {
                const double vol = (v->oland_lakes[n].wse - v->elev[i]) * A;
                v->final_surface_vol += vol;
                v->final_oland_lake_vol += vol;
                continue;
            }
        } else if (chan && v->lake_mask != nullptr && v->lake_mask[i] != 0) {
            continue;
        }
        v->final_surface_vol += v->h[i] * A;
    }
}

// Step 4: the soil accounts' recharge and evaporation, and the Richards columns.
void soil_water(main_var_struct* v, double A) {
    if (!(v->sm_accounting || v->inf_richards)) return;
    const int n = v->num_cells;
    if (v->bottomfav != nullptr)
        for (int i = 1; i <= n; ++i) {
            v->event_bottomfav_sum += v->bottomfav[i];
            if (!v->gw_simulation) {
                v->tot_unsat_downward_flux += v->bottomfav[i] / 100.0 * A;
                v->bottomfav[i] = 0.0;
            }
        }
    v->event_recharge_vol = v->event_bottomfav_sum / 100.0 * A;
    v->event_direct_evap_vol = v->event_net_infil_vol = v->final_soil_vol = 0.0;
    v->event_end_num_cells = 0;
    for (int i = 1; i <= n; ++i) {
        if (v->long_term && v->DIRECT_EVAP != nullptr) {
            v->event_direct_evap_vol += v->DIRECT_EVAP[i] / 100.0 * A;
            v->DIRECT_EVAP[i] = 0.0;
        }
        if (v->inf_richards && v->inf_rich != nullptr && v->DZ != nullptr && v->THETA != nullptr) {
            v->event_net_infil_vol += v->inf_rich[i] * A;
            for (int k = 1; k <= v->numcells[i] - 1; ++k) {
                v->final_soil_vol += v->DZ[i][k] * v->THETA[i][k] / 100.0 * A;
                v->event_end_num_cells++;
            }
        }
    }
    v->tot_direct_evap_vol += v->event_direct_evap_vol;
    if (!v->inf_richards) return;
    if (!(v->event_init_soil_vol > 0.0)) {
        v->richards_mass_error = 0.0;
        if (v->summary_fp) std::fputs(output_msg::kNoUnsaturatedCells, v->summary_fp);
    } else {
        v->richards_mass_error =
            (v->final_soil_vol - v->event_init_soil_vol - v->event_net_infil_vol +
             v->event_recharge_vol - v->event_gw_to_unsat_vol) /
            v->event_init_soil_vol * 100.0;
    }
}

// Steps 6 to 8: lakes, snow and melt water left at the event's end.
void lake_and_snow(main_var_struct* v, double A) {
    if (v->lakes_present && v->lake_volume != nullptr) {
        v->final_lake_vol = 0.0;
        for (int l = 1; l <= v->num_lakes; ++l)
            v->final_lake_vol += v->lake_volume[l];
    }
    v->final_snow_vol = 0.0;
    if (v->snow_present && v->snowdepth != nullptr)
        for (int i = 1; i <= v->num_cells; ++i) {
            if (in_channel_lake(v, i)) continue;
            const double canopy = v->Intercepted_Snow != nullptr ? v->Intercepted_Snow[i] : 0.0;
            v->final_snow_vol += (canopy + v->snowdepth[i]) * A;
        }
    v->final_melt_vol = 0.0;
    if (v->long_term && v->snow_melt_to_ov != nullptr)
        for (int i = 1; i <= v->num_cells; ++i)
            if (!in_channel_lake(v, i)) v->final_melt_vol += v->snow_melt_to_ov[i] * A;
}

// Step 9. A figure whose process is off is a difference of two zeros.
void event_figures(main_var_struct* v) {
    v->discharge_vol = v->discharge_vol_sum;
    v->event_peak_q = v->peak_q;
    v->event_ov_cleanup_error = v->ov_cleanup_error - v->event_start_ov_cleanup_error;
    v->event_interception_vol = v->tot_interception_vol - v->event_start_interception_vol;
    v->event_ov_head_bound_out_vol =
        v->tot_ov_head_bound_out_vol - v->event_start_ov_head_bound_out_vol;
    v->event_ov_head_bound_in_vol =
        v->tot_ov_head_bound_in_vol - v->event_start_ov_head_bound_in_vol;
    v->event_ov_slope_bound_out_vol =
        v->tot_ov_slope_bound_out_vol - v->event_start_ov_slope_bound_out_vol;
    v->event_ov_q_bound_in_vol = v->tot_ov_q_bound_in_vol - v->event_start_ov_q_bound_in_vol;
    v->event_ov_q_bound_out_vol = v->tot_ov_q_bound_out_vol - v->event_start_ov_q_bound_out_vol;
    v->event_ov_q_bound_unmet_vol =
        v->tot_ov_q_bound_unmet_vol - v->event_start_ov_q_bound_unmet_vol;
    v->event_lake_point_source_vol =
        v->tot_lake_point_source_vol - v->event_start_lake_point_source_vol;
    v->event_lake_point_sink_vol = v->tot_lake_point_sink_vol - v->event_start_lake_point_sink_vol;
    v->event_stream_point_sink_vol =
        v->tot_stream_point_sink_vol - v->event_start_stream_point_sink_vol;
    v->event_stream_point_source_vol =
        v->tot_stream_point_source_vol - v->event_start_stream_point_source_vol;
    v->event_lake_evap_vol = v->lake_evap_vol - v->event_start_lake_evap_vol;
    if (v->storm_sewer) v->init_drain_vol = v->superlink_init_vol;
}

// Steps 10 and 11: channel and Sacramento stores.
void channel_and_sacramento(main_var_struct* v) {
    v->final_chan_vol = 0.0;
    if ((v->chan_explic || v->chan_mesh) && v->nx != nullptr && v->area != nullptr)
        for (int l = 1; l <= v->links; ++l) {
            if (is_structure_lake_or_flooded(v->ltype[l])) continue;
            for (int k = 1; k <= v->nx[l]; ++k)
                v->final_chan_vol += v->chan_dx[l] * v->area[k][l];
        }
    v->final_sac_storage_vol = 0.0;
    if (v->sacramento) {
        const fland_params& s = v->sac_params;
        v->final_sac_storage_vol =
            (s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc) * v->watershed_area / 1000.0;
        v->event_direct_evap_vol = v->sac_et_vol;
    }
}

// Step 12.
void water_balance(main_var_struct* v) {
    const BMP_struct* b = v->ov_bmp ? v->BMP : nullptr;
    double in = v->event_lake_precip_vol + v->rain_vol + v->exfil_vol + v->init_chan_vol +
                v->init_ov_vol + v->event_gw_to_chan_vol + v->gw_to_lake_vol + v->init_lake_vol +
                v->event_init_snow_vol + v->event_melt_vol + v->ov_point_vol +
                v->event_ov_head_bound_in_vol + v->event_lake_point_source_vol +
                v->event_stream_point_source_vol + v->event_ov_q_bound_in_vol +
                v->superlink_to_chan_vol + v->superlink_to_ov_vol + v->event_start_sac_storage_vol;
    double out = v->infil_vol + v->final_surface_vol + v->final_chan_vol + v->discharge_vol +
                 v->event_direct_evap_vol + v->final_snow_vol + v->final_melt_vol +
                 v->final_lake_vol + v->event_chan_to_gw_vol + v->lake_to_gw_vol +
                 v->event_ov_head_bound_out_vol + v->event_ov_slope_bound_out_vol +
                 v->event_lake_point_sink_vol + v->event_stream_point_sink_vol +
                 v->event_lake_evap_vol + v->event_ov_q_bound_out_vol + v->ov_to_superlink_vol +
                 v->final_sac_storage_vol;
    if (b != nullptr) {
        in += b->event_vol_out;
        out += b->event_precip_vol + b->event_vol_in;
    }
    v->event_mass_in = in;
    v->event_mass_out = out;
    v->mass_balance_error = in > 1e-16 ? (in - out) / in : -1.0;
}

// Step 15: a cell counts unless it lies in a lake or is a boundary cell of type 2-5 or 9.
bool counts_for_moisture(const main_var_struct* v, int i) {
    if (v->overland_lake_map && v->oland_lake_mask != nullptr && v->oland_lake_mask[i] >= 1)
        return false;
    if (in_channel_lake(v, i)) return false;
    if (v->ov_boundary && v->boundary_type != nullptr) {
        const int t = v->boundary_type[i];
        if ((t >= 2 && t <= 5) || t == 9) return false;
    }
    return true;
}

void final_soil_moisture(main_var_struct* v) {
    const int n = v->num_cells;
    double sum = 0.0;
    if (v->inf_redist) {
        for (int i = 1; i <= n; ++i) {
            if (!counts_for_moisture(v, i)) continue;
            sum += v->teta_n[i] / v->phi_map[i];
            if (std::isnan(sum) && v->toolbox_mode != 1)
                std::printf(output_msg::kBadSoilMoisture, i);
        }
    } else if (v->inf_layered_soil) {
        for (int i = 1; i <= n; ++i) {
            if (!counts_for_moisture(v, i)) continue;
            const int type = v->soiltype[i];
            const layered& s = v->soil_layers[type >= 0 && type < 100000 ? type : 0];
            const double p = ly(s, LY_POROSITY, 1), d1 = ly(s, LY_THICKNESS, 1);
            const double depth = v->soil_depth != nullptr ? v->soil_depth[i] : 0.0;
            if (depth <= 1e-16)
                sum += p;
            else if (depth <= d1)
                sum += v->Ws1_L1[i] / depth / p;
            else
                sum += v->Ws1_L1[i] / d1 / p;
        }
    } else if (v->inf_richards && v->long_term && v->DZ != nullptr) {
        for (int i = 1; i <= n; ++i) {
            // A column thinner than the averaging depth ends at its last soil node.
            double depth = 0.0, s = 0.0;
            for (int k = 1; k <= v->numcells[i] - 1 && depth < v->soil_moist_depth; ++k) {
                depth += v->DZ[i][k];
                s += v->THETA[i][k] / v->THETAS[i][k] * v->DZ[i][k];
            }
            if (depth > 0.0) sum += s / depth;
        }
    }
    v->event_final_soil_moisture = n > 0 ? sum / n : 0.0;
}

// Step 17: the calibration line of the event (the records of step 18 are calibration's,
// written from the same figures).
void calibration_line(main_var_struct* v) {
    if (!v->optimize) return;
    FILE* fp = v->optimize_fp.get_fp();
    if (fp == nullptr) return;
    const calib_event_figures e = calibration_event_figures(v);
    const bool sediment = v->optimize_sed != 0;
    const bool cfs = !sediment && v->qout_cfs;
    const char* head = sediment ? "%d %9.6lf %16.6lf"
                       : cfs    ? "%d %8.2lf %16.5lf"
                                : "%d %9.3lf %16.4lf";
    const char* each = sediment ? "%9.6lf %16.6lf" : cfs ? "%8.2lf %16.5lf" : "%9.3lf %16.4lf";
    std::fprintf(fp, head, v->event_num, e.peak, e.volume);
    for (int i = 1; i <= e.locations; ++i)
        std::fprintf(fp, each, v->qp_loc[i] * e.factor, v->vol_loc[i] * e.factor);
    std::fputc('\n', fp);
    std::fflush(fp);
}

} // namespace

calib_event_figures calibration_event_figures(const main_var_struct* v) {
    const bool sediment = v->optimize_sed != 0;
    calib_event_figures e;
    e.factor = !sediment && v->qout_cfs ? kCalibrationCfs : 1.0;
    e.peak = (sediment ? v->event_max_wash_rate : v->event_peak_q) * e.factor;
    e.volume = (sediment ? v->event_wash_out : v->discharge_vol) * e.factor;
    const bool locations = sediment ? v->in_sed_loc == 1 : v->in_hyd_location == 1;
    if (locations && v->qp_loc != nullptr && v->vol_loc != nullptr)
        e.locations = sediment ? v->num_sed_locations : v->num_hyd_locations;
    return e;
}

void mainloop_EoEv_Mass_Balance(main_var_struct* var) {
    if (var->mass_balance_due == 0) return;
    var->mass_balance_due = 0;
    const double A = var->gridsize * var->gridsize;
    infiltrated_volume(var, A);
    channel_lake_exchange(var);
    surface_volume(var, A);
    soil_water(var, A);
    var->exfil_vol = var->total_exfil_vol - var->event_start_exfil_vol;
    lake_and_snow(var, A);
    event_figures(var);
    channel_and_sacramento(var);
    water_balance(var);
    if (var->sed_flags.soil_erosion) event_sediment_sums(var);
    if (var->ov_con_trans || var->chan_con_trans) event_constituent_masses(var);
    final_soil_moisture(var);
    run_report(var);
    if (!errptr.quiet && !var->super_quiet && var->toolbox_mode != 1)
        std::printf("%s\n", output_msg::kFinishedEvent);
    if (var->summary_fp) std::fflush(var->summary_fp);
    var->events_done += 1;
    calibration_line(var);
}
