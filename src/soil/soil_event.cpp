#include "soil/soil_event.h"

#include <cmath>
#include <cstdio>

#include "overland/overland_state.h"
#include "soil/soil_messages.h"
#include "framework/run_state.h"
#include "soil/richards.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

double cell_area(const main_var_struct* var) {
    return var->gridsize * var->gridsize;
}

// The downward flux and direct evaporation of a cell booked into the run totals (m3).
void book_soil_losses(main_var_struct* var, int i) {
    const double A = cell_area(var);
    if (var->long_term && var->DIRECT_EVAP != nullptr) {
        var->tot_direct_evap_vol += var->DIRECT_EVAP[i] / 100.0 * A;
        var->DIRECT_EVAP[i] = 0.0;
    }
    if (!var->gw_simulation && var->bottomfav != nullptr) {
        var->tot_unsat_downward_flux += var->bottomfav[i] / 100.0 * A;
        var->bottomfav[i] = 0.0;
    }
}

// Clamps a redistribution start moisture into (thr, phi), with the per-cell report.
void clamp_moisture(main_var_struct* var, int i) {
    double& thi = var->thi[i];
    const double thr = var->thr_map[i], phi = var->phi_map[i];
    if (!(thi < thr || thi > phi)) return;
    std::printf(soil_msg::kMoistureOutOfRange, i, thi, thr, phi);
    if (thi < thr) {
        thi = thr + 0.01;
        std::printf(soil_msg::kMoistureRaised, i, thi);
    } else {
        thi = phi - 0.01;
        std::printf(soil_msg::kMoistureLowered, i, thi);
    }
}

} // namespace

void richards_event_catch_up(main_var_struct* var) {
    if (!(var->long_term == 1 && var->step_calls != 1 && var->inf_richards)) return;
    const double A = cell_area(var);
    var->step_evap = richards_solver(var, (var->now - var->inf_last_time) * kSecondsPerDay);
    var->tot_evap_vol += var->step_evap * A;
    if (var->summary_fp)
        std::fprintf(var->summary_fp, soil_msg::kEvapAtEventStart, var->tot_evap_vol);
    var->event_evap_vol = 0.0;
    if (var->infdep != nullptr && var->infdep2 != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            var->tot_infil_vol += (var->infdep[i] - var->infdep2[i]) * A;
    if (var->now + var->ov->clock.dt_days < var->inf_next_time) {
        var->inf_last_time = var->now;
        var->inf_next_time = var->now + var->ov->clock.dt_days;
        if (var->ov_con_trans) var->inf_src_next_time = var->inf_next_time;
    }
}

void soil_models_event_start(main_var_struct* var) {
    if (var->inf_richards) {
        var->init_soil_water_content = 0.0;
        var->event_init_soil_vol = 0.0;
        var->event_start_num_cells = 0;
    }
    if (var->options->sacramento) {
        var->event_sac_baseflow_vol = var->sac_pet_vol = var->event_sac_infil_vol = 0.0;
        const fland_params& s = var->sac_params;
        var->event_start_sac_storage_vol =
            (s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc) * var->watershed_area / 1000.0;
    }
}

void infil_event_start(main_var_struct* var) {
    const double A = cell_area(var);
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        if (var->green_ampt) {
            var->infdep[i] = var->infdep2[i] = 0.0;
        }
        if (var->inf_layered_soil) {
            var->wetdep[i] = var->fav[i] = var->infdep[i] = var->infdep2[i] = 0.0;
        }
        if (!var->inf_richards) continue;
        var->event_gw_to_unsat_vol = 0.0;
        var->fav[i] = var->infdep[i] = var->infdep2[i] = var->inf_rich[i] = 0.0;
        var->bound_type[i] = 1;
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
        book_soil_losses(var, i);
    }
    if (var->long_term && var->inf_richards && n > 0) var->init_soil_water_content /= n;
}

void redist_event_start(main_var_struct* var) {
    if (!var->inf_redist) return;
    var->redist_active = 1;
    var->init_soil_water_content = 0.0;
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        var->iter_pond_1[i] = var->iter_n[i] = var->no_wat_prof[i] = var->iter_i_less_k[i] = 0;
        var->vinf_n[i] = var->infdep[i] = var->infdep2[i] = 0.0;
        if (var->long_term) {
            if (var->soil_depth[i] <= 1e-16)
                var->thi[i] = var->phi_map[i];
            else if (var->top_layer_depth <= var->soil_depth[i])
                var->thi[i] = var->Ws1_L1[i] / var->top_layer_depth;
            else
                var->thi[i] = var->Ws1_L1[i] / var->soil_depth[i];
            clamp_moisture(var, i);
            var->init_soil_water_content += var->thi[i] / var->phi_map[i];
            if (std::isnan(var->init_soil_water_content) && var->toolbox_mode != 1)
                std::printf(soil_msg::kBadMoisture, i);
            book_soil_losses(var, i);
        }
        var->teta_n[i] = var->surf[i] = var->thi[i];
    }
    if (n > 0) var->init_soil_water_content /= n;
}

void layered_soil_event_start(main_var_struct* var) {
    if (!(var->inf_layered_soil && var->long_term)) return;
    var->init_soil_water_content = 0.0;
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        const int type = var->soiltype[i];
        const double* p = var->soil_layers[type >= 0 && type < 100000 ? type : 0].values;
        const double porosity[4] = {0.0, p[7], p[8], p[9]};
        const double residual[4] = {0.0, p[19], p[20], p[21]};
        const double d1 = p[22], d2 = p[23];
        const double depth = var->soil_depth[i];
        double theta[4] = {0.0, porosity[1], porosity[2], porosity[3]};
        if (depth > 1e-16) {
            if (d1 <= depth) {
                theta[1] = var->Ws1_L1[i] / d1;
                if (d1 + d2 <= depth) {
                    theta[2] = theta[3] = var->Ws1_L2[i] / d2;
                } else if (depth - d1 > 0.0) {
                    // The soil ends inside layer 2: its store fills the part of the layer
                    // that lies inside the soil.
                    theta[2] = var->Ws1_L2[i] / (depth - d1);
                }
            } else {
                theta[1] = var->Ws1_L1[i] / depth;
            }
        }
        for (int l = 1; l <= 3; ++l) {
            if (theta[l] < residual[l]) theta[l] = residual[l];
            if (theta[l] > porosity[l]) theta[l] = porosity[l];
            var->THETA_ML[i][l] = theta[l];
        }
        var->init_soil_water_content += theta[1] / porosity[1];
        if (std::isnan(var->init_soil_water_content)) std::printf(soil_msg::kBadMoisture, i);
        book_soil_losses(var, i);
    }
    if (n > 0) var->init_soil_water_content /= n;
}
