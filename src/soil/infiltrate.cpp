#include "soil/infiltrate.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "soil/green_ampt.h"
#include "soil/infil_cells.h"
#include "soil/multi_layer.h"
#include "soil/redist.h"
#include "soil/richards.h"

namespace {

// Infiltration clock of a long-term run after its last event: beyond any run's end, so the
// step idles until water arriving in a dry period re-arms it.
constexpr double kNoNextEvent = 1.0e30;

// The exfiltration coupling of each method: redistribution, three-layer soil, Richards columns.
enum class coupling { redist, layered, richards };

// Depth (m) the water table gives to the surface of cell i over dt seconds (negative: leakage).
double exchanged_depth(const main_var_struct* var, coupling kind, int i, double dt) {
    const double surface = var->ov->h[i] + var->elev[i];
    const double H = var->elevgw[i] - surface; // groundwater head above the ponded surface, m
    if (var->gw_simulation && var->elevgw[i] <= surface)
        return -(var->gw_leakage_rate / 360000.0) * dt;
    double q = 0.0;
    switch (kind) {
    case coupling::redist:
        q = H * var->ks_map[i] / (var->soil_moist_depth / 100.0) * dt;
        break;
    case coupling::layered: {
        // Over the depth of the cell's own first two layers (cm), conductivity in cm/h.
        const layered& s = var->soil_layers[var->soiltype[i]];
        const double depth = ly(s, LY_THICKNESS, 1) + ly(s, LY_THICKNESS, 2);
        q = (dt / 3600.0) * H * ly(s, LY_KS, 1) / depth;
        break;
    }
    case coupling::richards:
        if (var->gw_simulation) return H * dt / var->gw_dt * var->STOR[i];
        return H * var->avgks[i] / var->totaldz[i] * dt / 3600.0;
    }
    return var->gw_simulation ? q : std::max(q, 0.0);
}

void exfiltrate(main_var_struct* var, coupling kind, double dt) {
    const infil_cells cells = infil_cells_of(var);
    const double area = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (kind == coupling::richards ? var->yes_exfil[i] != 1 : var->yes_exfil[i] <= 0) continue;
        if (cells.in_overland_lake(i) || cells.in_channel_lake(i)) continue;
        double q = exchanged_depth(var, kind, i, dt);
        const bool boundary = cells.head_boundary(i);
        if (-q <= var->ov->h[i]) {
            if (boundary)
                var->tot_ov_head_bound_out_vol += q * area;
            else
                var->ov->h[i] += q;
        } else {
            // The soil cannot take back more than the pond holds.
            if (boundary) var->tot_ov_head_bound_in_vol += var->ov->h[i] * area;
            q = -var->ov->h[i];
            if (!boundary) var->ov->h[i] = 0.0;
        }
        if (kind == coupling::redist && var->exfiltrate != nullptr) var->exfiltrate[i] += q;
        if (var->options->ovr_flow_block && var->ov->ovr_flow_block_area_frac[i] < 1.0)
            q *= 1.0 - var->ov->ovr_flow_block_area_frac[i];
        if (kind != coupling::redist && var->exfiltrate != nullptr) var->exfiltrate[i] += q;
        const double volume = q * area;
        var->total_exfil_vol += volume;

        const bool surface_transport = kind == coupling::richards
                                           ? var->ov_con_trans != 0
                                           : var->ov_con_trans && !var->options->soil_con_trans;
        if (kind == coupling::richards && !var->ov_con_trans) continue;
        if (var->options->soil_con_trans && var->soil_exfil_vol != nullptr) var->soil_exfil_vol[i] += volume;
        if (!surface_transport) continue;
        if (var->ov_exfil_vol != nullptr) var->ov_exfil_vol[i] += volume;
        if (var->options->soil_con_trans) continue;
        for (int c = 1; c <= var->num_constituents; ++c) {
            double* mass = var->ov_exfil_con_mass[c];
            // Water going down carries the surface concentration, water coming up the aquifer's.
            double* conc = q < 0.0 ? var->ov_conc[c] : var->gw_con_conc[c];
            if (mass != nullptr && conc != nullptr) mass[i] += conc[i] * volume;
        }
    }
}

// Hands each cell's depth infiltrated since the last step to the run totals and the
// processes that consume it.
void account(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        const double d = var->infdep[i] - var->infdep2[i];
        double volume = d * area;
        // Only the open part of a partly blocked cell counts in the run's volumes.
        if (var->options->ovr_flow_block && var->ov->ovr_flow_block_area_frac[i] < 1.0)
            volume *= 1.0 - var->ov->ovr_flow_block_area_frac[i];
        var->tot_infil_vol += volume;
        var->infdep_all[i] += d;
        if (var->options->sacramento) var->sac_infil_depth += d;
        if (var->options->conceptual_gw) var->congw_infil_depth += d;
        if (var->sm_accounting) var->sm_inf_depth[i] += d;
        if (var->ov_con_trans && var->ov_infil_vol != nullptr) var->ov_infil_vol[i] += volume;
        var->infdep2[i] = var->infdep[i];
    }
}

} // namespace

void mainloop_infiltrate(main_var_struct* var) {
    if (std::fabs(var->inf_next_time - var->now) >= var->time_tol) return;
    const double dt = (var->now - var->inf_last_time) * 86400.0;
    const infil_cells cells = infil_cells_of(var);
    const int n = var->num_cells;
    int bad = 0;
    const char* method = "";

    if (var->inf_redist == 1) {
        const redist_state st{var->teta_n,        var->surf,        var->vinf_n,
                              var->infdep,        var->iter_n,      var->iter_pond_1,
                              var->iter_i_less_k, var->no_wat_prof, var->fav};
        const redist_soil soil{var->ks_map,  var->hc_map,  var->phi_map,
                               var->lam_map, var->thr_map, var->thi};
        INF_REDIST(n, dt, var->event_inf_steps, st, soil, var->ov->h, var->yes_exfil,
                   var->options->area_reduction, var->area_redux, cells, &var->tot_ov_head_bound_in_vol,
                   var->inf_bound_vol);
        var->event_inf_steps += 1;
        if (var->gw_exfiltration == 1) exfiltrate(var, coupling::redist, dt);
    } else if (var->green_ampt == 1) {
        method = "Green-Ampt";
        bad = inf_gna(n, dt, var->ov->h, var->thi, var->infdep, var->fav, var->ks_map, var->hc_map,
                      var->phi_map, var->options->area_reduction, var->area_redux, cells,
                      &var->tot_ov_head_bound_in_vol, var->SFM, var->inf_bound_vol);
    } else if (var->inf_layered_soil == 1) {
        method = "multi-layer Green-Ampt";
        bad = inf_gna_multi(n, dt, var->soiltype, var->infdep, var->fav, var->ov->h, var->wetdep,
                            var->soil_layers, var->options->area_reduction, var->area_redux, var->THETA_ML,
                            cells, &var->tot_ov_head_bound_in_vol, var->inf_bound_vol);
        if (var->gw_exfiltration == 1) exfiltrate(var, coupling::layered, dt);
    } else if (var->inf_richards == 1) {
        if (var->gw_exfiltration == 1) exfiltrate(var, coupling::richards, dt);
        var->step_evap = richards_solver(var, dt);
        const double evap = var->step_evap * var->gridsize * var->gridsize;
        var->event_evap_vol += evap;
        var->tot_evap_vol += evap;
        if (var->THETA != nullptr)
            for (int i = 1; i <= n; ++i)
                if (!cells.in_overland_lake(i)) var->theta_all[i] = var->THETA[i][1];
    }
    stop_if_not_converged(method, bad);

    account(var);

    var->inf_last_time = var->now;
    var->inf_next_time = var->now + var->inf_dt_days;
    if (var->sm_accounting && !var->wet_period && !var->ov->ov_water_present &&
        !var->gw_exfiltration && !var->event_running) {
        // Dry period: sleep until one overland step after the next event starts.
        if (var->inf_redist) var->redist_active = 0;
        const int next = var->event_num + 1;
        const bool has_next = next >= 1 && next <= var->num_precip_events &&
                              next < static_cast<int>(std::size(var->event_start_julian));
        var->inf_next_time =
            has_next ? var->ov->clock.dt_days + var->event_start_julian[next] : kNoNextEvent;
        if (var->ov_con_trans) {
            var->inf_src_next_time = var->ov_con_next_time = var->inf_next_time;
            if (var->contam_table)
                var->uptake_next_time = var->decay_next_time = var->inf_next_time;
        }
    }
}
