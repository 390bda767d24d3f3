#include "soil/infil_init.h"

#include <cstdio>
#include <string>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "overland/overland_lakes.h"
#include "overland/overland_state.h"
#include "soil/layered.h"
#include "soil/soil_messages.h"

namespace {

bool any_method(const main_var_struct* var) {
    return var->green_ampt || var->inf_redist || var->inf_layered_soil || var->inf_richards;
}

// Warning on the screen (unless quiet) and in the summary file.
void warn(main_var_struct* var, const char* format, int count) {
    if (count == 0) return;
    if (var->super_quiet == 0 && mpidata.GetMyId() == 0 && var->toolbox_mode != 1)
        std::printf(format, count);
    if (var->summary_fp) std::fprintf(var->summary_fp, format, count);
}

// Brings v inside [low, high]; counts which bound was applied.
void bound(double& v, double low, double high, int& below, int& above) {
    if (v > high) {
        v = high;
        ++above;
    } else if (v < low) {
        v = low;
        ++below;
    }
}

// Initial moisture read from maps, tables or a hot start may lie outside what the soil can
// hold; the methods' deficits and conductivities assume it does not.
void clamp_initial_moisture(main_var_struct* var) {
    int above = 0, below = 0;
    const int n = var->num_cells;
    if ((var->green_ampt || var->inf_redist) && var->thi != nullptr && var->phi_map != nullptr) {
        const bool residual = var->residual_sat && var->thr_map != nullptr;
        for (int i = 1; i <= n; ++i) {
            const double low = residual ? var->thr_map[i] : -1.0e300;
            bound(var->thi[i], low, var->phi_map[i], below, above);
            int unused = 0;
            if (var->theta_all != nullptr)
                bound(var->theta_all[i], low, var->phi_map[i], unused, unused);
        }
    }
    if (var->inf_layered_soil && var->THETA_ML != nullptr && var->soiltype != nullptr) {
        for (int i = 1; i <= n; ++i) {
            const layered& s = var->soil_layers[var->soiltype[i]];
            int cell_above = 0, cell_below = 0;
            for (int k = 1; k <= 3; ++k)
                bound(var->THETA_ML[i][k], ly(s, LY_RESIDUAL, k), ly(s, LY_POROSITY, k), cell_below,
                      cell_above);
            int unused = 0;
            if (var->theta_all != nullptr)
                bound(var->theta_all[i], ly(s, LY_RESIDUAL, 1), ly(s, LY_POROSITY, 1), unused,
                      unused);
            above += cell_above > 0;
            below += cell_below > 0;
        }
    }
    warn(var, soil_msg::kAbovePorosity, above);
    warn(var, soil_msg::kBelowResidual, below);
}

// Depth (cm) of layers 1 and 2 of a cell's three-layer soil.
double layers_1_2(const main_var_struct* var, int i) {
    const layered& s = var->soil_layers[var->soiltype[i]];
    return ly(s, LY_THICKNESS, 1) + ly(s, LY_THICKNESS, 2);
}

// The soil-moisture account of one cell at the start of the run; returns its water (cm).
double start_account(main_var_struct* var, int i) {
    var->yes_exfil[i] = 0;
    var->L1L2_Flux[i] = 0.0;
    var->soil_depth[i] = var->inf_redist ? var->soil_moist_depth : layers_1_2(var, i);
    if (var->options->water_table) {
        if (var->exfiltrate != nullptr) var->exfiltrate[i] = 0.0;
        const double depth_to_table = var->elev[i] - var->elevgw[i]; // m
        if (depth_to_table > 0.0) {
            // The account reaches no deeper than the water table; its full depth is the cell's own.
            const double full = var->inf_layered_soil ? layers_1_2(var, i) : var->soil_moist_depth;
            if (depth_to_table < full / 100.0) var->soil_depth[i] = depth_to_table * 100.0;
        } else {
            if (!var->inf_redist) {
                const layered& s = var->soil_layers[var->soiltype[i]];
                for (int k = 1; k <= 3; ++k)
                    var->THETA_ML[i][k] = ly(s, LY_POROSITY, k);
            } else {
                var->thi[i] = var->phi_map[i];
            }
            var->soil_depth[i] = 0.0;
            const bool in_lake = var->chan->lakes_present && var->chan->lake_mask[i] > 0;
            if (!in_lake) {
                var->yes_exfil[i] = 1;
                var->gw_exfiltration = 1;
            }
        }
        if (var->gw_simulation)
            var->gw_inf_redist_theta[i] = var->single_unsat_sat * var->gw_array_porosity[i];
    }
    const double depth = var->soil_depth[i];
    if (!var->inf_redist) {
        const layered& s = var->soil_layers[var->soiltype[i]];
        const double d1 = ly(s, LY_THICKNESS, 1), d2 = ly(s, LY_THICKNESS, 2);
        if (d1 < depth) {
            var->Ws1_L1[i] = d1 * var->THETA_ML[i][1];
            var->Ws1_L2[i] = (d1 + d2 <= depth ? d2 : depth - d1) * var->THETA_ML[i][2];
        } else {
            var->Ws1_L1[i] = depth * var->THETA_ML[i][1];
            var->Ws1_L2[i] = 0.0;
        }
        var->Ws1[i] = var->Ws1_L1[i] + var->Ws1_L2[i];
    } else {
        var->Ws1[i] = depth * var->thi[i];
        if (depth <= var->top_layer_depth) {
            var->Ws1_L1[i] = var->Ws1[i];
            var->Ws1_L2[i] = 0.0;
        } else {
            var->Ws1_L1[i] = var->top_layer_depth * var->thi[i];
            var->Ws1_L2[i] = (depth - var->top_layer_depth) * var->thi[i];
        }
    }
    return var->Ws1[i];
}

// The snow model's start state of one cell in long-term runs.
void start_snow(main_var_struct* var, int i) {
    if (var->sn_stat != nullptr) {
        for (int k = 1; k <= 23; ++k)
            var->sn_stat[i][k] = 0.0;
        var->sn_stat[i][16] = 3.0;
        var->sn_stat[i][10] = 0.67;
    }
    if (var->snap_korve_params != nullptr) {
        for (int k = 1; k <= 7; ++k)
            var->snap_korve_params[i][k] = var->snap_param_defaults[k];
        var->snap_korve_params[i][8] = var->snap_timestep;
        var->snap_korve_params[i][9] = var->snap_param_9;
        var->snap_korve_params[i][10] = var->snap_param_10;
        var->snap_korve_params[i][11] = var->snap_param_10;
    }
    double* zeroed[] = {var->Snowpack_Temp, var->Snowpack_Density, var->Prev_Timestep_Temp,
                        var->CFGI};
    for (double* a : zeroed)
        if (a != nullptr) a[i] = 0.0;
    if (var->wave != nullptr)
        for (int w = 1; w <= 51; ++w)
            for (int k = 1; k <= 5; ++k)
                var->wave[i][w][k] = 0.0;
    if (var->Melt_Waves != nullptr)
        for (int w = 1; w <= 6; ++w)
            for (int k = 1; k <= 3; ++k)
                var->Melt_Waves[i][w][k] = 0.0;
    if (var->options->init_swe_depth < 1) {
        if (var->snowdepth != nullptr) var->snowdepth[i] = 0.0;
        if (var->snowdepth_m != nullptr) var->snowdepth_m[i] = 0.0;
    } else if (var->options->snow_no_infiltrate && var->snowdepth != nullptr && var->snowdepth[i] > 0.0 &&
               var->snow_no_infil_cell != nullptr) {
        var->snow_no_infil_cell[i] = 1;
    }
}

// First pass: the per-cell state; returns the water of the accounts (m3).
double start_cells(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    double soil_water = 0.0;
    if (var->long_term && any_method(var)) {
        var->snap_param_defaults[3] = 3.0;
        var->snap_param_defaults[4] = 0.67;
        var->snap_param_10 = 0.077;
        var->snap_timestep = 3600;
    }
    for (int i = 1; i <= var->num_cells; ++i) {
        if (var->gw_simulation && var->qrecharge != nullptr) var->qrecharge[i] = 0.0;
        if (!any_method(var)) continue;
        double* zeroed[] = {var->fav,       var->infdep,         var->infdep2,     var->bottomfav,
                            var->gwrechage, var->gwrechargecalc, var->bottom_flux, var->infdep_all};
        for (double* a : zeroed)
            if (a != nullptr) a[i] = 0.0;
        if (var->inf_richards == 1) {
            if (var->bound_type != nullptr) var->bound_type[i] = 1;
            if (var->inf_rich != nullptr) var->inf_rich[i] = 0.0;
        }
        if (var->inf_redist == 1) {
            var->iter_pond_1[i] = var->iter_n[i] = var->no_wat_prof[i] = var->iter_i_less_k[i] = 0;
            var->vinf_n[i] = 0.0;
            var->teta_n[i] = var->surf[i] = var->thi[i];
        }
        if (var->sm_accounting) soil_water += start_account(var, i) / 100.0 * area;
        if (var->inf_layered_soil == 1) var->wetdep[i] = 0.0;
        if (var->long_term) start_snow(var, i);
    }
    return soil_water;
}

// Second pass: the storage totals; false after stopping the run on a lake below its cell.
bool start_totals(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (var->gw_simulation) {
            const double thickness = var->elevgw[i] - var->bottom_elev[i];
            var->run_init_gw_vol += thickness * var->gw_array_porosity[i] * area;
            var->aquifer_storage += thickness * 100.0 * var->gw_array_porosity[i];
        }
        const int lake = var->options->overland_lake_map && var->ov->oland_lake_mask != nullptr
                             ? var->ov->oland_lake_mask[i]
                             : 0;
        if (lake > 0 && lake <= var->ov->num_oland_lakes && var->ov->oland_lakes != nullptr) {
            const double wse = var->ov->oland_lakes[lake].wse;
            if (wse < var->elev[i]) {
                std::printf(soil_msg::kLakeBelowCell, lake, wse, i, var->elev[i]);
                errptr.code = ERR_STOP;
                main_err(&errptr);
                return false;
            }
            var->run_init_oland_lake_vol += (wse - var->elev[i]) * area;
        }
        if (var->sm_accounting) {
            double water = var->Ws1[i] / 100.0;
            const double depth_to_table = var->gw_simulation ? var->elev[i] - var->elevgw[i] : 0.0;
            if (var->gw_simulation && depth_to_table >= var->soil_depth[i] / 100.0)
                water +=
                    var->gw_inf_redist_theta[i] * (depth_to_table - var->soil_depth[i] / 100.0);
            var->richards_soil_water += water * area;
        }
        if (var->inf_richards == 1 && var->numcells != nullptr && var->DZ != nullptr &&
            var->THETA != nullptr)
            for (int node = 1; node <= var->numcells[i] - 1; ++node) {
                const double w = var->DZ[i][node] * var->THETA[i][node];
                var->richards_soil_water += w;
                var->run_init_soil_vol += w / 100.0 * area;
            }
    }
    return true;
}

} // namespace

void main_infil_init(main_var_struct* var) {
    if (var->green_ampt || var->inf_redist) {
        if (var->top_layer_depth < 1e-16) var->top_layer_depth = var->soil_moist_depth;
        if (var->mixing_layer_depth < 1e-16) var->mixing_layer_depth = var->top_layer_depth;
    }
    if (any_method(var)) clamp_initial_moisture(var);
    var->run_init_soil_water_vol = start_cells(var);
    var->aquifer_storage = 0.0;
    var->richards_soil_water = 0.0;
    var->subsurface_storage = 0.0;
    var->run_init_gw_vol = 0.0;
    if (!start_totals(var)) return;
    if (var->sm_accounting) var->run_init_soil_vol = var->richards_soil_water;
    var->subsurface_storage = var->aquifer_storage + var->richards_soil_water;
}
