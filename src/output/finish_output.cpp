#include "output/finish_output.h"

#include <cstdio>

#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "output/entry_points_output.h"
#include "output/final_maps.h"
#include "output/output_messages.h"
#include "output/run_report.h"
#include "overland/bmp.h"
#include "soil/layered.h"

namespace {

// Cubic feet per cubic metre of the calibration result line.
constexpr double kCalibrationCfs = 35.32;

// Step 1 (water part).
void perennial_lake_volume(main_var_struct* v) {
    v->final_perennial_lake_vol = 0.0;
    if (!v->lakes_present || v->lake_volume == nullptr) return;
    for (int l = 1; l <= v->num_lakes; ++l)
        v->final_perennial_lake_vol += v->lake_volume[l];
}

// Step 2.
void long_term_direct_evaporation(main_var_struct* v, double A) {
    if (!(v->long_term && v->sm_accounting) || v->DIRECT_EVAP == nullptr) return;
    for (int i = 1; i <= v->num_cells; ++i)
        v->tot_direct_evap_vol += v->DIRECT_EVAP[i] / 100.0 * A;
}

// Step 4.
void surface_and_soil(main_var_struct* v, double A) {
    v->final_surface_vol = v->final_soil_vol = v->final_simple_soil_vol = 0.0;
    for (int i = 1; i <= v->num_cells; ++i) {
        if (!v->lakes_present || v->lake_mask == nullptr || v->lake_mask[i] == 0)
            v->final_surface_vol += v->h[i] * A;
        if (v->inf_richards) {
            if (v->DZ == nullptr || v->THETA == nullptr || v->numcells == nullptr) continue;
            for (int k = 1; k <= v->numcells[i] - 1; ++k)
                v->final_soil_vol += v->DZ[i][k] * v->THETA[i][k] / 100.0 * A;
            continue;
        }
        if (!v->sm_accounting || v->Ws1 == nullptr) continue;
        const double held = v->Ws1[i] / 100.0 * A;
        v->final_simple_soil_vol += held;
        v->final_soil_vol += held;
        if (!v->water_table || v->elevgw == nullptr || v->gw_inf_redist_theta == nullptr) continue;
        double D = v->soil_moist_depth; // cm
        if (v->inf_layered_soil) {
            const int type = v->soiltype[i];
            D = 2.0 * ly(v->soil_layers[type >= 0 && type < 100000 ? type : 0], LY_THICKNESS, 1);
        }
        const double below = v->elev[i] - v->elevgw[i] - D / 100.0;
        if (below > 0.0) v->final_soil_vol += below * v->gw_inf_redist_theta[i] * A;
    }
}

// Step 5 (water part).
void channel_volume(main_var_struct* v) {
    v->final_chan_vol = 0.0;
    if (!v->chan_explic || v->nx == nullptr || v->area == nullptr) return;
    for (int l = 1; l <= v->links; ++l) {
        if (is_structure_lake_or_flooded(v->ltype[l])) continue;
        int last = v->nx[l];
        if (v->lakes_present && v->og_nx1 != nullptr && v->og_nx1[l] < last) last = v->og_nx1[l];
        for (int n = 1; n <= last; ++n)
            v->final_chan_vol += v->chan_dx[l] * v->area[n][l];
    }
}

// Step 6.
void snow_and_melt(main_var_struct* v, double A) {
    for (int i = 1; i <= v->num_cells; ++i) {
        if (v->snow_present && v->snowdepth != nullptr)
            v->run_final_snow_vol += v->snowdepth[i] * A;
        if (v->melt_water_left && v->snow_melt_to_ov != nullptr)
            v->run_final_melt_vol += v->snow_melt_to_ov[i] * A;
    }
}

// Step 7.
void boundary_totals(main_var_struct* v) {
    if (!(v->ov_boundary || v->xy_ov_boundary)) return;
    v->tot_ov_bound_in_vol = v->tot_ov_q_bound_in_vol + v->tot_ov_head_bound_in_vol;
    v->tot_ov_bound_out_vol =
        v->tot_ov_head_bound_out_vol + v->tot_ov_slope_bound_out_vol + v->tot_ov_q_bound_out_vol;
}

// Step 14.
void calibration_result(main_var_struct* v) {
    if (!v->optimize) return;
    double value = v->optimize_sed ? v->tot_wash_out : v->tot_discharge_vol;
    if (!v->optimize_sed && v->qout_cfs) value *= kCalibrationCfs;
    if (v->optimize_fp) {
        std::fprintf(v->optimize_fp, "%d %13lf\n", v->event_num + 1, value);
        std::fflush(v->optimize_fp);
    }
    v->optimize_fp.close();
}

} // namespace

double finish_global_balance(main_var_struct* v) {
    const BMP_struct* b = v->ov_bmp ? v->BMP : nullptr;
    // Overland lakes hold their water in their own records, not in the depths of their cells:
    // the lakes are stores of the surface, at the start and at the end.
    const double olake_init = v->overland_lake_map ? v->run_init_oland_lake_vol : 0.0;
    const double olake_final = v->overland_lake_map ? v->final_oland_lake_vol : 0.0;
    v->run_init_total_vol = v->run_init_chan_vol + v->run_init_surface_vol + v->run_init_soil_vol +
                            v->run_init_gw_vol + v->init_perennial_lake_vol + olake_init;
    v->final_total_vol = v->final_chan_vol + v->final_surface_vol + v->final_soil_vol +
                         v->final_gw_vol + v->run_final_snow_vol + v->run_final_melt_vol +
                         v->final_perennial_lake_vol + v->final_drain_vol + olake_final;
    double in = v->tot_gw_head_bound_flux + v->tot_precip_vol + v->total_ov_point_vol +
                v->tot_gw_to_lake_flux + v->tot_stream_point_source_vol + v->tot_ov_bound_in_vol;
    double out = v->tot_discharge_vol + v->tot_evap_vol + v->tot_ov_bound_out_vol +
                 v->tot_lake_to_gw_flux + v->lake_evap_vol;
    if (b != nullptr) {
        in += b->tot_vol_out;
        out += b->tot_precip_vol + b->tot_vol_in - b->tot_drain_vol;
    }
    if (!v->gw_simulation) {
        out += v->green_ampt ? v->tot_infil_vol : v->tot_unsat_downward_flux;
        out += v->tot_river_to_gw_flux;
        in += v->tot_gw_to_river_flux;
    } else {
        out += v->tot_unsat_downward_flux - v->tot_gw_recharge;
        if (b != nullptr) out -= b->tot_drain_vol;
        out += v->tot_gw_pumping + v->tot_gw_leakage;
    }
    const double start = v->run_init_total_vol + in;
    v->overall_mb_error = start > 0.0 ? (start - (v->final_total_vol + out)) * 100.0 / start : 0.0;

    double in_s = v->tot_gw_to_river_flux + v->tot_precip_vol + v->tot_gw_to_lake_flux +
                  v->total_exfil_vol + v->total_ov_point_vol + v->tot_stream_point_source_vol +
                  v->total_superlink_to_chan_vol + v->total_superlink_to_ov_vol +
                  v->tot_ov_bound_in_vol;
    if (b != nullptr) in_s += b->tot_vol_out;
    const double start_s =
        v->run_init_chan_vol + v->run_init_surface_vol + v->init_perennial_lake_vol + olake_init;
    if (!(in_s > 0.0)) {
        v->surface_mb_error = 0.0;
    } else {
        const double out_s = v->tot_lake_to_gw_flux + v->tot_river_to_gw_flux +
                             v->tot_direct_evap_vol + v->tot_discharge_vol + v->tot_infil_vol +
                             v->tot_ov_bound_out_vol + v->lake_evap_vol +
                             v->total_ov_to_superlink_vol;
        double end_s = v->run_final_snow_vol + v->final_chan_vol + v->run_final_melt_vol +
                       v->final_surface_vol + v->final_perennial_lake_vol + olake_final;
        if (b != nullptr) end_s += b->tot_precip_vol + b->tot_vol_in;
        v->surface_mb_error = ((in_s + start_s) - (out_s + end_s)) * 100.0 / (in_s + end_s);
    }

    if (!v->sm_accounting || !(v->run_init_soil_vol > 0.0)) return 0.0;
    double e = (v->tot_infil_vol + v->run_init_soil_water_vol - v->final_simple_soil_vol) -
               ((v->tot_evap_vol - v->tot_direct_evap_vol) - v->tot_subsoil_evap_vol) -
               v->tot_unsat_downward_flux;
    if (b != nullptr) e += b->tot_drain_vol;
    return e * 100.0 / (v->tot_infil_vol + v->run_init_soil_vol);
}

void finish_global_block(main_var_struct* v, double simple_soil_error) {
    const report_out out{v->summary_fp.get_fp()};
    const bool soils_in = !v->sm_accounting || v->gw_simulation;
    const bool bounds = v->ov_boundary || v->xy_ov_boundary;
    out("\n \n");
    out("SIMULATION TOTALS\n");
    out("GLOBAL MASS BALANCE CALCULATIONS \n");
    out("All volumes are in cubic meters \n \n");
    out("Initial volume on surface=                      %14.2lf \n", v->run_init_surface_vol);
    out("Initial volume in channels=                     %14.2lf \n", v->run_init_chan_vol);
    if (soils_in)
        out("Initial volume in soils=                        %14.2lf \n", v->run_init_soil_vol);
    else
        out("Initial volume in soil over simple soil depth   %14.2lf \n", v->run_init_soil_vol);
    out("Initial volume in groundwater=                  %14.2lf \n", v->run_init_gw_vol);
    if (v->lakes_present)
        out("Initial volume in perennial lakes               %14.2lf \n",
            v->init_perennial_lake_vol);
    out("\n");
    out("Final volume on surface=                        %14.2lf\n", v->final_surface_vol);
    if (v->overland_lake_map)
        out("Final volume in overland lakes=                 %14.2lf\n", v->final_oland_lake_vol);
    out("Final volume in channels=                       %14.2lf\n", v->final_chan_vol);
    if (v->storm_sewer)
        out("Final volume in drains=                         %14.2lf\n", v->final_drain_vol);
    if (soils_in)
        out("Final volume in soils=                          %14.2lf\n", v->final_soil_vol);
    else
        out("Final volume in soil over simple soil depth     %14.2lf\n", v->final_soil_vol);
    out("Final volume in groundwater=                    %14.2lf\n", v->final_gw_vol);
    out("Final volume of snow=                           %14.2lf\n", v->run_final_snow_vol);
    out("Final volume of melt water =                    %14.2lf\n", v->run_final_melt_vol);
    if (v->lakes_present)
        out("Final volume in perennial lakes                 %14.2lf\n",
            v->final_perennial_lake_vol);
    out("\n");
    out("Total amount of precip=                         %14.2lf\n", v->tot_precip_vol);
    out("Total amount of interception=                   %14.2lf\n", v->tot_interception_vol);
    out("Total amount of canopy sublimation=             %14.2lf\n", v->tot_canopy_sublimation_vol);
    out("Total amount of infiltration=                   %14.2lf\n", v->tot_infil_vol);
    out("Total amount of evaporation=                    %14.2lf\n", v->tot_evap_vol);
    out("Total direct evaporation=                       %14.2lf\n", v->tot_direct_evap_vol);
    if (!v->sacramento)
        out("Total amount of exfiltration=                   %14.2lf\n", v->total_exfil_vol);
    out("\n");
    if (!v->sacramento && v->gw_simulation) {
        out("Total recharge inputs to groundwater=           %14.2lf\n", v->tot_gw_recharge);
        out("Total pumping from groundwater=                 %14.2lf\n", v->tot_gw_pumping);
    }
    if (!v->sacramento) {
        out("Total downward flux from unsaturated zone=      %14.2lf\n",
            v->tot_unsat_downward_flux);
        out("Total flux of gw across bounds=                 %14.2lf\n", v->tot_gw_head_bound_flux);
    } else {
        out("Total recharge to deep g.w.=                    %14.2lf\n", v->sac_deep_recharge_mm);
    }
    out("Total overland point sources=                   %14.2lf\n", v->total_ov_point_vol);
    out("Total channel point sources=                    %14.2lf\n\n",
        v->tot_stream_point_source_vol);
    if (bounds) {
        out("Volume overland lost to specified head boundary:         %14.2lf\n",
            v->tot_ov_head_bound_out_vol);
        out("Volume overland gained from specified head boundary:     %14.2lf\n",
            v->tot_ov_head_bound_in_vol);
    }
    if (v->ov_boundary) {
        out("Volume overland lost to specified slope boundary:        %14.2lf\n",
            v->tot_ov_slope_bound_out_vol);
        out("Volume overland gained from specified discharge boundary:%14.2lf\n",
            v->tot_ov_q_bound_in_vol);
        out("Volume overland lost from specified discharge boundary:  %14.2lf\n",
            v->tot_ov_q_bound_out_vol);
        out("Volume of overland specified discharge boundary unmet:   %14.2lf\n",
            v->tot_ov_q_bound_unmet_vol);
    }
    if (v->ov_bmp && v->BMP != nullptr) {
        const BMP_struct& b = *v->BMP;
        out("Volume of precipitation to BMPs:                %14.2lf\n", b.tot_precip_vol);
        out("Volume from overland to BMPs:                   %14.2lf\n", b.tot_vol_in);
        out("Volume from BMPS to overland:                   %14.2lf\n", b.tot_vol_out);
        out("Volume from BMPS to groundwater:                %14.2lf\n", b.tot_drain_vol);
    }
    out("\n");
    out("Total lateral inflow into channels=             %14.2lf\n", v->chan_lat_net_vol);
    out("Total amount of discharge=                      %14.2lf\n", v->tot_discharge_vol);
    if (v->stream_loss)
        out("Total flux from river to gw=                    %14.2lf\n", v->tot_river_to_gw_flux);
    if (v->stream_loss && v->water_table)
        out("Total flux from gw to river=                    %14.2lf\n", v->tot_gw_to_river_flux);
    if (v->lakes_present) {
        out("\n");
        out("Volume precip to lakes=                         %14.2lf\n", v->total_lake_precip_vol);
        out("Volume of flow into lakes=                      %14.2lf\n", v->lake_inflow_vol);
        out("Volume of flow from lakes=                      %14.2lf\n", v->lake_outflow_vol);
        out("Volume of lake evap=                            %14.2lf\n", v->lake_evap_vol);
        if (v->lake_gw_exchange) {
            out("Total flux from lakes to gw=                    %14.2lf\n",
                v->tot_lake_to_gw_flux);
            out("Total flux from gw to lakes=                    %14.2lf\n",
                v->tot_gw_to_lake_flux);
        }
    }
    if (v->storm_sewer || v->storm_drain) {
        // The non-superlink drains add their own volumes when the drain network comes.
        out("\n");
        out("Volume of overland to subsurface drains         %14.2lf\n",
            v->total_ov_to_superlink_vol);
        out("Volume of subsurface drains to overland         %14.2lf\n",
            v->total_superlink_to_ov_vol);
        out("Volume of subsurface drains to channels         %14.2lf\n",
            v->total_superlink_to_chan_vol);
        out("Volume of groundwater to tile drains            %14.2lf\n", v->total_gw_to_tile_vol);
        out("Volume of non superlink drain to superlink      %14.2lf\n", 0.0);
    }
    if (v->options.xy_input.do_gw()) {
        out("\n");
        out("Volume groundwater gained from XY boundaries                %14.2lf\n",
            v->tot_gw_xy_bound_gain);
        out("Volume groundwater lost to XY boundaries                    %14.2lf\n",
            v->tot_gw_xy_bound_loss);
    }
    out("\n");
    out("Mass balance error of surface components =              %10.6lf percent\n\n",
        v->surface_mb_error);
    if (!v->sacramento) {
        out("Overall mass balance error =                        %14.6lf percent\n \n",
            v->overall_mb_error);
    } else {
        out("Overall mass balance error =                    %10.6lf percent\n \n",
            v->overall_mb_error);
        out("%s", output_msg::kSacramentoNote);
    }
    // Water created is as wrong as water lost: the warning looks at the error's size.
    if (v->overall_mb_error > 1.0 || v->overall_mb_error < -1.0) {
        out("%s", output_msg::kRunFileWarning);
        std::printf(output_msg::kRunScreenWarning, v->overall_mb_error);
        std::fputs(output_msg::kCheckSummaryFile, stdout);
    }
    if (v->sm_accounting)
        out("Simple soil moisture mass balance =             %19.6lf percent \n\n",
            simple_soil_error);
    if (v->overland_lake_map) {
        out("Volume of flow into overland lakes:             %14.2lf\n", v->oland_lake_in_vol);
        out("Volume of flow from overland lakes:             %14.2lf\n", v->oland_lake_out_vol);
        out("Volume of evaporation from lakes:               %14.2lf\n", v->lake_evap_vol);
        v->oland_lake_mb_error = v->oland_lake_in_vol + v->run_init_oland_lake_vol -
                                 v->final_oland_lake_vol - v->oland_lake_out_vol;
        out("Overland lake mass bal error m^3:               %14.2lf\n\n", v->oland_lake_mb_error);
    }
    if (v->lakes_present) {
        v->perennial_lake_mb_error = v->lake_inflow_vol - v->lake_outflow_vol -
                                     v->final_perennial_lake_vol + v->init_perennial_lake_vol -
                                     v->lake_evap_vol;
        out("Perennial lake mass bal error m^3=              %14.2lf\n\n",
            v->perennial_lake_mb_error);
    }
    if (v->storm_sewer) {
        const double drain_error = v->total_gw_to_tile_vol + v->total_ov_to_superlink_vol -
                                   v->total_superlink_to_ov_vol - v->total_superlink_to_chan_vol -
                                   v->final_drain_vol;
        out("Subsurface drain mass bal error m^3=            %14.2lf\n\n", drain_error);
    }
    if (v->dike_map && v->lowspot_file_given) {
        out("%s", output_msg::kDikeLines);
        if (v->low_spot_flow_cell != nullptr)
            for (int i = 1; i <= v->num_cells; ++i)
                if (v->low_spot_flow_cell[i] == 1) out("Dike Overtopped in cell:  %d \n", i);
        out("\n");
    }
}

void main_finish_output(main_var_struct* var) {
    const double A = var->gridsize * var->gridsize;
    perennial_lake_volume(var);
    long_term_direct_evaporation(var, A);
    if (var->gw_simulation) finish_groundwater_summary(var);
    surface_and_soil(var, A);
    channel_volume(var);
    snow_and_melt(var, A);
    boundary_totals(var);
    const double simple_soil_error = finish_global_balance(var);
    if (var->sacramento) finish_sacramento_summary(var);
    finish_global_block(var, simple_soil_error);
    finish_constituent_prepare(var);
    if (var->sed_flags.soil_erosion && !finish_sediment_summary(var)) return;
    finish_constituent_summaries(var);
    calibration_result(var);
    main_final_maps(var);
}
