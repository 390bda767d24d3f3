#include "run/cell_arrays.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "run/run_messages.h"
#include "soil/infil_params.h"

namespace {

// The allocators of this step keep an array that exists already, so no path through the
// groups can allocate one twice and lose the first.
void vec(double*& p, int n, const char* name) {
    if (p == nullptr) d_alloc(&p, n, name);
}
void ivec(int*& p, int n, const char* name) {
    if (p == nullptr) l_alloc(&p, n, name);
}
void mat(double**& p, int n, int m, const char* name) {
    if (p == nullptr) d2_alloc(n, m, &p, name);
}
void cube(double***& p, int n, int m, int k, const char* name) {
    if (p == nullptr) d3_alloc(n, m, k, &p, name);
}
void fill(double* p, int n, double value) {
    if (p == nullptr) return;
    for (int i = 1; i <= n; ++i)
        p[i] = value;
}

// Groups 1 to 4: the overland arrays of every run.
void alloc_overland(main_var_struct* v, int n) {
    vec(v->h, n, "h");
    if (v->flood_grid) vec(v->h_max_flood, n, "h_max_flood");
    vec(v->h_old, n, "h_old");
    vec(v->hold_ov, n, "hold_ov");
    vec(v->h_dep, n, "h_dep");
    vec(v->ri, n, "ri");
    vec(v->dh, n, "dh");
    vec(v->sox, n, "sox");
    vec(v->soy, n, "soy");
    vec(v->sox2, n, "sox2");
    vec(v->soy2, n, "soy2");
    vec(v->qx, n, "qx");
    vec(v->qy, n, "qy");
    vec(v->volx, n, "volx");
    vec(v->voly, n, "voly");
    if (v->discharge || v->chan_discharge) vec(v->qmap, n, "qmap");
    vec(v->hdummy, n, "hdummy");
    vec(v->qdummy, n, "qdummy");

    ivec(v->belowcon, n, "belowcon");
    ivec(v->rightcon, n, "rightcon");
    ivec(v->abovecon, n, "abovecon");
    ivec(v->leftcon, n, "leftcon");

    if (v->ovr_flow_block) {
        mat(v->ovr_flow_block_frac, n, 5, "ovr_flow_block_frac");
        vec(v->ovr_flow_block_area_frac, n, "ovr_flow_block_area_frac");
    }
    ivec(v->yes_exfil, n, "yes_exfil");
}

// Groups 7 to 9: groundwater and the implicit solvers' work vectors.
void alloc_groundwater(main_var_struct* v, int n) {
    if (v->water_table || v->stream_loss || v->chan_con_trans || v->chan_sed_routing) {
        ivec(v->gwbound, n, "gwbound");
        if (v->chan_explic) vec(v->river_source, n, "river_source");
        if (!v->inf_richards) {
            vec(v->elevgw, n, "elevgw");
            vec(v->gw_flux, n, "gw_flux");
        }
    }
    if (v->gw_simulation || v->ov_con_trans || v->nutrients || v->inf_richards) {
        vec(v->Adummy, n, "Adummy");
        vec(v->Bdummy, n, "Bdummy");
        vec(v->Ddummy, n, "Ddummy");
        vec(v->Edummy, n, "Edummy");
        vec(v->Fdummy, n, "Fdummy");
        vec(v->Hdummy, n, "Hdummy");
        vec(v->Qdummy, n, "Qdummy");
    }
    if (v->gw_simulation != 1) return;
    vec(v->gw_unsat_exchange, n, "gw_unsat_exchange");
    ivec(v->num_unsat_cells, n, "num_unsat_cells");
    vec(v->qwell, n, "qwell");
    vec(v->qwell_static, n, "qwell_static");
    vec(v->qrecharge, n, "qrecharge");
    vec(v->source, n, "source");
    vec(v->gwh, n, "gwh");
    vec(v->elevgw_old, n, "elevgw_old");
    vec(v->TXX, n, "TXX");
    vec(v->TYY, n, "TYY");
    vec(v->DELX, n, "DELX");
    vec(v->DELY, n, "DELY");
    vec(v->STOR, n, "STOR");
    vec(v->gw_array_porosity, n, "gw_array_porosity");
    vec(v->gw_Kx_hycond, n, "gw_Kx_hycond");
    vec(v->gw_Ky_hycond, n, "gw_Ky_hycond");
    if (!v->inf_richards) {
        vec(v->bottom_elev, n, "bottom_elev");
        vec(v->A, n, "A");
        vec(v->B, n, "B");
        vec(v->C, n, "C");
        vec(v->D, n, "D");
    }
}

// Group 10: the snow, radiation and weather arrays of long-term runs.
void alloc_long_term(main_var_struct* v, int n) {
    if (v->long_term != 1) return;
    vec(v->Intercepted_Snow, n, "Intercepted_Snow");
    vec(v->Sublimated_from_Canopy, n, "Sublimated_from_Canopy");
    vec(v->Drip_from_Canopy, n, "Drip_from_Canopy");
    vec(v->SHD, n, "SHD");
    vec(v->LAI_Max, n, "LAI_Max");
    vec(v->LAI_Min, n, "LAI_Min");

    vec(v->alb, n, "alb");
    vec(v->Ts, n, "Ts");
    vec(v->fTs, n, "fTs");
    vec(v->snowdepth, n, "snowdepth");
    vec(v->snowdepth_m, n, "snowdepth_m");
    vec(v->Snowpack_Temp, n, "Snowpack_Temp");
    vec(v->Snowpack_Density, n, "Snowpack_Density");
    vec(v->Prev_Timestep_Temp, n, "Prev_Timestep_Temp");
    cube(v->Melt_Waves, n, 6, 3, "Melt_Waves");
    ivec(v->snow_no_infil_cell, n, "snow_no_infil_cell");
    mat(v->sn_stat, n, 23, "sn_stat");
    cube(v->wave, n, 51, 5, "wave");
    mat(v->snap_korve_params, n, 11, "snap_korve_params");
    vec(v->SCF, n, "SCF");
    vec(v->CFGI, n, "CFGI");
    vec(v->root_depth, n, "root_depth");
    vec(v->DIRECT_EVAP, n, "DIRECT_EVAP");
    vec(v->pot_et, n, "pot_et");
    vec(v->pot_aet, n, "pot_aet");
    fill(v->SCF, n, 1.0);

    if (v->gtfsm) vec(v->SE, n, "SE");

    vec(v->direct_gridded, n, "direct_gridded");
    vec(v->diffuse_gridded, n, "diffuse_gridded");
    vec(v->cloud_cover_gridded, n, "cloud_cover_gridded");
    vec(v->temper_gridded, n, "temper_gridded");
    vec(v->rh_gridded, n, "rh_gridded");
    vec(v->pres_gridded, n, "pres_gridded");
    vec(v->vel_gridded, n, "vel_gridded");
    vec(v->eff_temp_gridded, n, "eff_temp_gridded");
    mat(v->Temp_Daily_Avg, 2, 24, "Temp_Daily_Avg");

    if (v->et_calc_penman) {
        vec(v->veg, n, "veg");
        vec(v->Kt, n, "Kt");
        vec(v->Rs, n, "Rs");
    }

    vec(v->ATI_2, n, "ATI_2");
    vec(v->D_2, n, "D_2");
    mat(v->SNOW_PRECIP_6HR, n, 8, "SNOW_PRECIP_6HR");
    ivec(v->St_Event, n, "St_Event");
    vec(v->H_Val, n, "H_Val");
    vec(v->snow_melt_to_ov, n, "snow_melt_to_ov");
    vec(v->TSNOW_P, n, "TSNOW_P");
    vec(v->TSNOW_T, n, "TSNOW_T");
    vec(v->PSNOW_Total, n, "PSNOW_Total");
    vec(v->Wq, n, "Wq");
    vec(v->Wi, n, "Wi");

    const dunveloptions& o = v->options;
    v->yes_dalr_flag = o.yes_dalr_flag_given;
    if (v->yes_dalr_flag == 1) v->yes_dalr_value = o.yes_dalr_flag;
    v->veg_trans_min = o.veg_trans_min_given ? o.veg_trans_min : 0.4;

    v->num_hmet_gages = 1;
    mat(v->Gage_XYZ_Lev_P_rh_c_w_t_qh, v->num_hmet_gages, 10, "Gage_XYZ_Lev_P_rh_c_w_t_qh");
    mat(v->GAGE_IDW, v->num_hmet_gages, 7, "GAGE_IDW");
    mat(v->Dist_Cell2Gage, n, v->num_hmet_gages, "Dist_Cell2Gage");
    cube(v->El_T_P_e_es_LR, v->num_hmet_gages, v->num_elev_bands, 6, "El_T_P_e_es_LR");

    if (v->hourly_shade == nullptr && n > 0) {
        // Hours 0..23 of every cell, one flag each; row 0 stays unused. A heap that cannot
        // hold them stops the run like every other allocation (the record frees what exists).
        v->hourly_shade = alloc_detail::new_block<bool*>(static_cast<std::size_t>(n) + 1);
        for (int c = 1; v->hourly_shade != nullptr && c <= n; ++c) {
            v->hourly_shade[c] = alloc_detail::new_block<bool>(24);
            if (v->hourly_shade[c] == nullptr) {
                alloc_detail::refuse_and_stop();
                break;
            }
        }
        if (v->hourly_shade == nullptr) alloc_detail::refuse_and_stop();
    }

    vec(v->R_short, n, "R_short");
    vec(v->R_long, n, "R_long");
    vec(v->inc_solar_rad, n, "inc_solar_rad");
    vec(v->Cell_Aspect_Eff_Rad_Percent, n + 1, "Cell_Aspect_Eff_Rad_Percent");
    ivec(v->LR_Num, n, "LR_Num");
    ivec(v->Hours_Since_Snow, n, "Hours_Since_Snow");
    ivec(v->melt_occurred, n, "melt_occurred");
    vec(v->albedo_w_snow, n, "albedo_w_snow");
    ivec(v->Snow_Accumulated_Hr, n, "Snow_Accumulated_Hr");
    vec(v->temper_gridded_sum, n, "temper_gridded_sum");

    v->num_melt_waves = v->snap_retention == 1 ? 6 : 1;
}

// Reads a location list "count" then "row column" lines into rows[1..count], cols[1..count].
// Returns false after a printed stop (negative count, position outside the grid).
bool read_locations(main_var_struct* v, gFILE& file, const char* role, int& count, int*& rows,
                    int*& cols, const char* row_name, const char* col_name) {
    FILE* fp = file.get_fp();
    if (fp != nullptr) (void)std::fscanf(fp, "%d", &count);
    const std::string& name = file.get_file_name();
    if (count < 0) {
        std::printf(run_msg::kNegativeCount, role, name.c_str(), count);
        count = 0;
        raise_stop();
        return false;
    }
    if (count > LOCATION_VALUES_MAX) {
        std::printf(run_msg::kTooManyLocations, role, name.c_str(), count, LOCATION_VALUES_MAX);
        count = 0;
        raise_stop();
        return false;
    }
    ivec(rows, count, row_name);
    ivec(cols, count, col_name);
    if (fp == nullptr || rows == nullptr || cols == nullptr) return true;
    for (int i = 1; i <= count; ++i) {
        int r = 0, c = 0;
        // A short file leaves the remaining locations at 0.
        if (std::fscanf(fp, "%d %d \n", &r, &c) != 2) break;
        if (r < 1 || r > v->grid_rows || c < 1 || c > v->grid_cols) {
            std::printf(run_msg::kLocationOutside, i, role, name.c_str(), i + 1, v->grid_rows,
                        v->grid_cols, r, c);
            raise_stop();
            return false;
        }
        rows[i] = r;
        cols[i] = c;
    }
    return true;
}

} // namespace

void Alloc_memory(main_var_struct* var) {
    const int n = var->num_cells;
    alloc_overland(var, n);
    alloc_infil_arrays(var); // groups 5 and 6: soil maps, infiltration and its soil models
    alloc_groundwater(var, n);
    alloc_long_term(var, n);

    if (var->interception == 1) {
        vec(var->icep_stor, n, "icep_stor");
        vec(var->icep_coef, n, "icep_coef");
        vec(var->icep_dep, n, "icep_dep");
        vec(var->ri_eff, n, "ri_eff");
    } else if (var->snow_canopy_intercept == 1) {
        vec(var->ri_eff, n, "ri_eff");
    }
    vec(var->retent_dep, n, "retent_dep");
    vec(var->dist_rough, n, "dist_rough");
    vec(var->roughness_exp, n, "roughness_exp");
    vec(var->ov_mann_exp, n, "ov_mann_exp");
    if (var->lakes_present == 1) ivec(var->lake_num, n, "lake_num");
    if (var->overland_lake_map == 1) {
        ivec(var->oland_lake_mask, n, "oland_lake_mask");
        ivec(var->oland_lake_new, n, "oland_lake_new");
    }

    if (var->overland_depths &&
        !read_locations(var, var->overland_depth_location_fp, "overland depth location",
                        var->num_overland_depth_locs, var->overland_depth_row,
                        var->overland_depth_col, "overland_depth_row", "overland_depth_col"))
        return;
    if (var->overland_wse)
        read_locations(var, var->overland_wse_location_fp, "overland water surface location",
                       var->num_overland_wse_locs, var->overland_wse_row, var->overland_wse_col,
                       "overland_wse_row", "overland_wse_col");
}
