#include "soil/soil_event.h"

#include <cmath>
#include <cstdio>

#include "soil/soil_messages.h"
#include "framework/run_state.h"

namespace {

// The downward flux and direct evaporation of a cell booked into the run totals (m3).
void book_soil_losses(main_var_struct* v, int i) {
    const double A = v->gridsize * v->gridsize;
    if (v->long_term && v->DIRECT_EVAP != nullptr) {
        v->tot_direct_evap_vol += v->DIRECT_EVAP[i] / 100.0 * A;
        v->DIRECT_EVAP[i] = 0.0;
    }
    if (!v->gw_simulation && v->bottomfav != nullptr) {
        v->tot_unsat_downward_flux += v->bottomfav[i] / 100.0 * A;
        v->bottomfav[i] = 0.0;
    }
}

// Clamps a redistribution start moisture into (thr, phi), with the per-cell report.
void clamp_moisture(main_var_struct* v, int i) {
    double& thi = v->thi[i];
    const double thr = v->thr_map[i], phi = v->phi_map[i];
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

void redist_event_start(main_var_struct* v) {
    if (!v->inf_redist) return;
    v->redist_active = 1;
    v->init_soil_water_content = 0.0;
    const int n = v->num_cells;
    for (int i = 1; i <= n; ++i) {
        v->iter_pond_1[i] = v->iter_n[i] = v->no_wat_prof[i] = v->iter_i_less_k[i] = 0;
        v->vinf_n[i] = v->infdep[i] = v->infdep2[i] = 0.0;
        if (v->long_term) {
            if (v->soil_depth[i] <= 1e-16)
                v->thi[i] = v->phi_map[i];
            else if (v->top_layer_depth <= v->soil_depth[i])
                v->thi[i] = v->Ws1_L1[i] / v->top_layer_depth;
            else
                v->thi[i] = v->Ws1_L1[i] / v->soil_depth[i];
            clamp_moisture(v, i);
            v->init_soil_water_content += v->thi[i] / v->phi_map[i];
            if (std::isnan(v->init_soil_water_content) && v->toolbox_mode != 1)
                std::printf(soil_msg::kBadMoisture, i);
            book_soil_losses(v, i);
        }
        v->teta_n[i] = v->surf[i] = v->thi[i];
    }
    if (n > 0) v->init_soil_water_content /= n;
}

void layered_soil_event_start(main_var_struct* v) {
    if (!(v->inf_layered_soil && v->long_term)) return;
    v->init_soil_water_content = 0.0;
    const int n = v->num_cells;
    for (int i = 1; i <= n; ++i) {
        const int type = v->soiltype[i];
        const double* p = v->soil_layers[type >= 0 && type < 100000 ? type : 0].values;
        const double porosity[4] = {0.0, p[7], p[8], p[9]};
        const double residual[4] = {0.0, p[19], p[20], p[21]};
        const double d1 = p[22], d2 = p[23];
        const double depth = v->soil_depth[i];
        double theta[4] = {0.0, porosity[1], porosity[2], porosity[3]};
        if (depth > 1e-16) {
            if (d1 <= depth) {
                theta[1] = v->Ws1_L1[i] / d1;
                if (d1 + d2 <= depth) {
                    theta[2] = theta[3] = v->Ws1_L2[i] / d2;
                } else if (depth - d1 > 0.0) {
                    // The soil ends inside layer 2: its store fills the part of the layer
                    // that lies inside the soil.
                    theta[2] = v->Ws1_L2[i] / (depth - d1);
                }
            } else {
                theta[1] = v->Ws1_L1[i] / depth;
            }
        }
        for (int l = 1; l <= 3; ++l) {
            if (theta[l] < residual[l]) theta[l] = residual[l];
            if (theta[l] > porosity[l]) theta[l] = porosity[l];
            v->THETA_ML[i][l] = theta[l];
        }
        v->init_soil_water_content += theta[1] / porosity[1];
        if (std::isnan(v->init_soil_water_content)) std::printf(soil_msg::kBadMoisture, i);
        book_soil_losses(v, i);
    }
    if (n > 0) v->init_soil_water_content /= n;
}
