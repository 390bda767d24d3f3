#include "soil/infiltrate.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/cell_water.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "overland/soil_cells.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "soil/green_ampt.h"
#include "soil/soil_clocks.h"
#include "soil/infil_cells.h"
#include "soil/multi_layer.h"
#include "soil/redist.h"
#include "soil/richards.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_view.h"

namespace {

// Infiltration clock of a long-term run after its last event: beyond any run's end, so the
// step idles until water arriving in a dry period re-arms it.
constexpr double kNoNextEvent = 1.0e30;

// The exfiltration coupling of each method: redistribution, three-layer soil, Richards columns.
enum class coupling { redist, layered, richards };

// Depth (m) the water table gives to the surface of cell i over dt seconds (negative: leakage).
double exchanged_depth(const main_var_struct* var, coupling kind, int i, double dt) {
    const double surface = overland_view(var)->h[i] + var->elev[i];
    const double H =
        subsurface_view(var)->elevgw[i] - surface; // groundwater head above the ponded surface, m
    if (subsurface_view(var)->gw_simulation && subsurface_view(var)->elevgw[i] <= surface)
        return -(subsurface_view(var)->gw_leakage_rate / 360000.0) * dt;
    double q = 0.0;
    switch (kind) {
    case coupling::redist:
        q = H * var->soil->ks_map[i] / (var->soil->soil_moist_depth / 100.0) * dt;
        break;
    case coupling::layered: {
        // Over the depth of the cell's own first two layers (cm), conductivity in cm/h.
        const layered& s = var->soil->soil_layers[var->soil->soiltype[i]];
        const double depth = ly(s, LY_THICKNESS, 1) + ly(s, LY_THICKNESS, 2);
        q = (dt / 3600.0) * H * ly(s, LY_KS, 1) / depth;
        break;
    }
    case coupling::richards:
        if (subsurface_view(var)->gw_simulation)
            return H * dt / subsurface_view(var)->gw_clock.dt * subsurface_view(var)->STOR[i];
        return H * var->soil->avgks[i] / var->soil->totaldz[i] * dt / 3600.0;
    }
    return subsurface_view(var)->gw_simulation ? q : std::max(q, 0.0);
}

void exfiltrate(main_var_struct* var, coupling kind, double dt) {
    const infil_cells cells = infil_cells_of(var);
    const double area = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (kind == coupling::richards ? var->soil->yes_exfil[i] != 1
                                       : var->soil->yes_exfil[i] <= 0)
            continue;
        if (cells.in_overland_lake(i) || cells.in_channel_lake(i)) continue;
        double q = exchanged_depth(var, kind, i, dt);
        const bool boundary = cells.head_boundary(i);
        if (-q <= overland_view(var)->h[i]) {
            if (boundary) {
                book_head_boundary_out(var, q * area);
            } else {
                ov_take_exfiltration(var, i, q);
            }
        } else {
            // The soil cannot take back more than the pond holds.
            if (boundary) book_head_boundary_in(var, overland_view(var)->h[i] * area);
            q = -overland_view(var)->h[i];
            if (!boundary) ov_empty_cell(var, i);
        }
        if (kind == coupling::redist && var->soil->exfiltrate != nullptr)
            var->soil->exfiltrate[i] += q;
        if (var->overland_opts->ovr_flow_block && overland_view(var)->ovr_flow_block_area_frac[i] < 1.0)
            q *= 1.0 - overland_view(var)->ovr_flow_block_area_frac[i];
        if (kind != coupling::redist && var->soil->exfiltrate != nullptr)
            var->soil->exfiltrate[i] += q;
        const double volume = q * area;
        var->soil->total_exfil_vol += volume;

        const bool surface_transport =
            kind == coupling::richards
                ? quality_view(var)->ov_con_trans != 0
                : quality_view(var)->ov_con_trans && !var->quality_opts->soil_con_trans;
        if (kind == coupling::richards && !quality_view(var)->ov_con_trans) continue;
        if (var->quality_opts->soil_con_trans && var->soil->soil_exfil_vol != nullptr)
            var->soil->soil_exfil_vol[i] += volume;
        if (!surface_transport) continue;
        if (var->soil->ov_exfil_vol != nullptr) var->soil->ov_exfil_vol[i] += volume;
        if (var->quality_opts->soil_con_trans) continue;
        for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
            double* mass = var->soil->ov_exfil_con_mass[c];
            // Water going down carries the surface concentration, water coming up the aquifer's.
            const double* conc =
                q < 0.0 ? quality_view(var)->ov_conc[c] : quality_view(var)->gw_con_conc[c];
            if (mass != nullptr && conc != nullptr) mass[i] += conc[i] * volume;
        }
    }
}

// Hands each cell's depth infiltrated since the last step to the run totals and the
// processes that consume it. The cells go in blocks on the thread team; the totals are added
// block by block in cell order.
void account(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    const int n = var->num_cells;
    soil_state& soil = *var->soil;
    const double* blocked =
        var->overland_opts->ovr_flow_block ? overland_view(var)->ovr_flow_block_area_frac.get() : nullptr;
    double* sm_depth = input_view(var)->sm_accounting ? soil.sm_inf_depth.get() : nullptr;
    double* con_vol = quality_view(var)->ov_con_trans ? soil.ov_infil_vol.get() : nullptr;
    const auto sums =
        blocked_sums<2>(n, n >= kParallelLight, [&](int lo, int hi, std::array<double, 2>& s) {
            for (int i = lo; i <= hi; ++i) {
                const double d = soil.infdep[i] - soil.infdep2[i];
                double volume = d * area;
                // Only the open part of a partly blocked cell counts in the run's volumes.
                if (blocked && blocked[i] < 1.0) volume *= 1.0 - blocked[i];
                s[0] += volume;
                s[1] += d;
                soil.infdep_all[i] += d;
                if (sm_depth) sm_depth[i] += d;
                if (con_vol) con_vol[i] += volume;
                soil.infdep2[i] = soil.infdep[i];
            }
        });
    var->soil->tot_infil_vol += sums[0];
    if (var->soil_opts->sacramento) soil.sac_infil_depth += sums[1];
    if (var->soil_opts->conceptual_gw) soil.congw_infil_depth += sums[1];
}

} // namespace

step_report mainloop_infiltrate(main_var_struct* var) {
    if (!var->soil->inf_clock.due(var->now, var->time_tol)) return {};
    // Without an infiltration method the run made no soil columns: the clock may come due (the
    // event starts and the jumps between events move it), but there is nothing to step.
    if (!infil_on(var)) return {};
    const double dt = (var->now - var->soil->inf_clock.last) * 86400.0;
    const infil_cells cells = infil_cells_of(var);
    const int n = var->num_cells;
    int bad = 0;
    const char* method = "";
    // What the head-boundary cells take in this step (m3), booked as the method hands it back.
    double hb_in = 0.0;

    if (input_view(var)->inf_redist == 1) {
        const redist_state st{
            var->soil->teta_n,        var->soil->surf,        var->soil->vinf_n,
            var->soil->infdep,        var->soil->iter_n,      var->soil->iter_pond_1,
            var->soil->iter_i_less_k, var->soil->no_wat_prof, var->soil->fav};
        const redist_soil soil{var->soil->ks_map,  var->soil->hc_map,  var->soil->phi_map,
                               var->soil->lam_map, var->soil->thr_map, var->soil->thi};
        INF_REDIST(n, dt, var->soil->event_inf_steps, st, soil, ov_soil_cells(var),
                   var->soil->yes_exfil, var->overland_opts->area_reduction, var->soil->area_redux,
                   cells, &hb_in, var->soil->inf_bound_vol, var->soil->bc_pow);
        if (cells.ov_boundary) book_head_boundary_in(var, hb_in);
        var->soil->event_inf_steps += 1;
        if (subsurface_view(var)->gw_exfiltration == 1) exfiltrate(var, coupling::redist, dt);
    } else if (input_view(var)->green_ampt == 1) {
        method = "Green-Ampt";
        bad = inf_gna(n, dt, ov_soil_cells(var), var->soil->thi, var->soil->infdep, var->soil->fav,
                      var->soil->ks_map, var->soil->hc_map, var->soil->phi_map,
                      var->overland_opts->area_reduction, var->soil->area_redux, cells, &hb_in,
                      var->soil->SFM, var->soil->inf_bound_vol);
        if (cells.ov_boundary) book_head_boundary_in(var, hb_in);
    } else if (input_view(var)->inf_layered_soil == 1) {
        method = "multi-layer Green-Ampt";
        bad = inf_gna_multi(n, dt, var->soil->soiltype, var->soil->infdep, var->soil->fav,
                            ov_soil_cells(var), var->soil->wetdep, var->soil->soil_layers,
                            var->overland_opts->area_reduction, var->soil->area_redux,
                            var->soil->THETA_ML, cells, &hb_in, var->soil->inf_bound_vol);
        if (cells.ov_boundary) book_head_boundary_in(var, hb_in);
        if (subsurface_view(var)->gw_exfiltration == 1) exfiltrate(var, coupling::layered, dt);
    } else if (input_view(var)->inf_richards == 1) {
        if (subsurface_view(var)->gw_exfiltration == 1) exfiltrate(var, coupling::richards, dt);
        var->soil->step_evap = richards_solver(var, dt);
        const double evap = var->soil->step_evap * var->gridsize * var->gridsize;
        var->soil->event_evap_vol += evap;
        var->soil->tot_evap_vol += evap;
        if (var->soil->THETA != nullptr)
            for (int i = 1; i <= n; ++i)
                if (!cells.in_overland_lake(i)) var->soil->theta_all[i] = var->soil->THETA[i][1];
    }
    stop_if_not_converged(method, bad);

    account(var);

    step_report report;

    var->soil->inf_clock.last = var->now;
    var->soil->inf_clock.next = var->now + var->soil->inf_clock.dt_days;
    if (input_view(var)->sm_accounting && !var->soil->wet_period &&
        !overland_view(var)->ov_water_present && !subsurface_view(var)->gw_exfiltration &&
        !var->soil->event_running) {
        // Dry period: sleep until one overland step after the next event starts.
        if (input_view(var)->inf_redist) var->soil->redist_active = 0;
        const int next = var->event_num + 1;
        const bool has_next =
            next >= 1 && next <= forcing_view(var)->num_precip_events &&
            next < static_cast<int>(std::size(input_view(var)->event_start_julian));
        var->soil->inf_clock.next =
            has_next ? overland_view(var)->clock.dt_days + input_view(var)->event_start_julian[next]
                     : kNoNextEvent;
        report.note(step_report::infiltration_asleep);
    }
    return report;
}
