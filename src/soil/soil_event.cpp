/*
 * Books and resets the soil water at the turning points of a run: event starts, wet-period starts,
 * event end and run end, for each infiltration method and for the Sacramento model. Per-cell
 * arrays run from 1 to num_cells, and depths in cm become m3 through division by 100 and
 * multiplication by the cell area. The start functions clear each method's wetting profiles and
 * derive the start moisture from the layer stores Ws1_L1 and Ws1_L2. The booking functions move
 * pending drainage and direct evaporation into run totals and zero the arrays, so each volume is
 * counted once.
 */
#include "soil/soil_event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "soil/infil_cells.h"
#include "soil/richards.h"
#include "soil/sacramento.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_view.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The area of one square cell: the grid size squared.
double cell_area(const main_var_struct* var) {
    return var->gridsize * var->gridsize;
}

// The downward flux and direct evaporation of a cell booked into the run totals (m3).
void book_soil_losses(main_var_struct* var, int i) {
    // Example: 2 cm in bottomfav on a cell of 100 × 100 gives 2 / 100 × 10000 = 200 m3.
    const double A = cell_area(var);
    // Direct evaporation is booked only in long-term runs.
    if (var->long_term && var->soil->DIRECT_EVAP != nullptr) {
        var->soil->tot_direct_evap_vol += var->soil->DIRECT_EVAP[i] / 100.0 * A;
        var->soil->DIRECT_EVAP[i] = 0.0;
    }
    // With groundwater simulation, bottomfav is left untouched here.
    if (!subsurface_view(var)->gw_simulation && var->soil->bottomfav != nullptr) {
        var->soil->tot_unsat_downward_flux += var->soil->bottomfav[i] / 100.0 * A;
        var->soil->bottomfav[i] = 0.0;
    }
}

// Clamps a redistribution start moisture into (thr, phi), with the per-cell report.
void clamp_moisture(main_var_struct* var, int i) {
    double& thi = var->soil->thi[i];
    const double thr = var->soil->thr_map[i], phi = var->soil->phi_map[i];
    // Values within [thr, phi], the bounds included, are left as they are.
    if (!(thi < thr || thi > phi)) return;
    std::printf(soil_msg::kMoistureOutOfRange, i, thi, thr, phi);
    // The value is moved 0.01 inside the crossed bound; for example, thr 0.05 gives 0.06.
    if (thi < thr) {
        thi = thr + 0.01;
        std::printf(soil_msg::kMoistureRaised, i, thi);
    } else {
        thi = phi - 0.01;
        std::printf(soil_msg::kMoistureLowered, i, thi);
    }
}

// Clears the wetting profile of cell i; in long-term runs its start moisture comes from the
// top-layer store.
void restart_profile(main_var_struct* var, int i) {
    var->soil->iter_pond_1[i] = var->soil->iter_n[i] = var->soil->no_wat_prof[i] =
        var->soil->iter_i_less_k[i] = 0;
    var->soil->vinf_n[i] = var->soil->infdep[i] = var->soil->infdep2[i] = 0.0;
    if (!var->long_term) return;
    // A cell with no soil starts at porosity. Otherwise the top-layer store is spread over the top
    // layer, or over the whole soil when it is shallower; for example, Ws1_L1 of 6 cm over a 20 cm
    // top layer gives 0.3.
    if (var->soil->soil_depth[i] <= 1e-16)
        var->soil->thi[i] = var->soil->phi_map[i];
    else if (var->soil->top_layer_depth <= var->soil->soil_depth[i])
        var->soil->thi[i] = var->soil->Ws1_L1[i] / var->soil->top_layer_depth;
    else
        var->soil->thi[i] = var->soil->Ws1_L1[i] / var->soil->soil_depth[i];
    clamp_moisture(var, i);
}

} // namespace

void richards_event_catch_up(main_var_struct* var) {
    // Runs only in a long-term Richards run past its first step call. The solver covers the dry
    // interval from the last infiltration step to now, given in seconds.
    if (!(var->long_term == 1 && var->step_calls != 1 && input_view(var)->inf_richards)) return;
    const double A = cell_area(var);
    // The solver's returned evaporation is kept as step_evap and then added to the run total once
    // multiplied by the cell area.
    var->soil->step_evap =
        richards_solver(var, (var->now - var->soil->inf_clock.last) * kSecondsPerDay);
    var->soil->tot_evap_vol += var->soil->step_evap * A;
    if (summary_stream())
        std::fprintf(summary_stream(), soil_msg::kEvapAtEventStart, var->soil->tot_evap_vol);
    var->soil->event_evap_vol = 0.0;
    // Infiltration is booked only when both depth arrays exist.
    if (var->soil->infdep != nullptr && var->soil->infdep2 != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            var->soil->tot_infil_vol += (var->soil->infdep[i] - var->soil->infdep2[i]) * A;
    // Pulls the next step in to one overland step from now when it would otherwise come later, so
    // infiltration runs at the event's pace.
    if (var->now + overland_view(var)->clock.dt_days < var->soil->inf_clock.next) {
        var->soil->inf_clock.last = var->now;
        var->soil->inf_clock.next = var->now + overland_view(var)->clock.dt_days;
    }
}

void soil_models_event_start(main_var_struct* var) {
    // These Richards sums are accumulated by infil_event_start, so this reset must run before it
    // for them to start from zero.
    if (input_view(var)->inf_richards) {
        var->soil->init_soil_water_content = 0.0;
        var->soil->event_init_soil_vol = 0.0;
        var->soil->event_start_num_cells = 0;
    }
    if (var->soil_opts->sacramento) {
        var->soil->event_sac_baseflow_vol = var->soil->sac_et_vol = var->soil->event_sac_infil_vol =
            0.0;
        // Snapshot of the Sacramento storage, the start of the event's balance.
        var->soil->event_start_sac_storage_vol = sac_storage_vol(var);
    }
}

void infil_event_start(main_var_struct* var) {
    const double A = cell_area(var);
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        if (input_view(var)->green_ampt) {
            var->soil->infdep[i] = var->soil->infdep2[i] = 0.0;
        }
        if (input_view(var)->inf_layered_soil) {
            var->soil->wetdep[i] = var->soil->fav[i] = var->soil->infdep[i] =
                var->soil->infdep2[i] = 0.0;
        }
        if (!input_view(var)->inf_richards) continue;
        var->soil->event_gw_to_unsat_vol = 0.0;
        var->soil->fav[i] = var->soil->infdep[i] = var->soil->infdep2[i] = var->soil->inf_rich[i] =
            0.0;
        var->soil->bound_type[i] = 1;
        const int nodes = var->soil->numcells[i] - 1; // soil nodes of the column
        if (var->soil->DZ != nullptr && var->soil->THETA != nullptr)
            for (int k = 1; k <= nodes; ++k) {
                // THETA × DZ / 100 × A gives m3. event_start_num_cells counts the nodes summed,
                // not the cells.
                var->soil->event_init_soil_vol +=
                    var->soil->DZ[i][k] * var->soil->THETA[i][k] / 100.0 * A;
                var->soil->event_start_num_cells++;
            }
        if (var->long_term && var->soil->DZ != nullptr && var->soil->THETAS != nullptr) {
            // Depth-weighted saturation of the top soil_moist_depth, stopping at the last
            // node of a shallower column.
            double sum = 0.0, depth = 0.0;
            for (int k = 1; k <= nodes && depth < var->soil->soil_moist_depth; ++k) {
                sum += var->soil->THETA[i][k] / var->soil->THETAS[i][k] * var->soil->DZ[i][k];
                depth += var->soil->DZ[i][k];
            }
            // sum / depth is a depth-weighted mean saturation and may reach past soil_moist_depth
            // by the last node taken. Example: nodes of 10 cm at 0.5 and 10 cm at 0.3 with
            // soil_moist_depth 15 are both taken, since depth is 10 < 15 before the second, giving
            // (5 + 3) / 20 = 0.4. A column of zero depth adds nothing.
            if (depth > 0.0) var->soil->init_soil_water_content += sum / depth;
        }
        // dtr is compared in hours, the infiltration step in seconds divided by 3600; for example,
        // a 900 s step caps dtr at 0.25.
        if (var->soil->dtr[i] > var->soil->inf_clock.dt / 3600.0)
            var->soil->dtr[i] = var->soil->inf_clock.dt / 3600.0;
        book_soil_losses(var, i);
    }
    // The saturation is averaged over all cells, including any that added nothing.
    if (var->long_term && input_view(var)->inf_richards && n > 0)
        var->soil->init_soil_water_content /= n;
    // The event's ledger of the columns starts from their water now; what they did wrong since
    // the last event's balance (the dry hours between) is carried into its line.
    if (input_view(var)->inf_richards) {
        var->soil->event_rich_error_before =
            var->soil->rich_column_error - var->soil->rich_error_covered;
        var->soil->rich_error_covered = var->soil->rich_column_error;
    }
}

void redist_event_start(main_var_struct* var) {
    if (!input_view(var)->inf_redist) return;
    // Redistribution is marked active before every profile is restarted.
    var->soil->redist_active = 1;
    var->soil->init_soil_water_content = 0.0;
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        restart_profile(var, i);
        if (var->long_term) {
            // Each cell adds its saturation thi / phi to the sum. Once the sum turns NaN it stays
            // NaN, so every cell from the first bad one on is reported, except in toolbox mode.
            var->soil->init_soil_water_content += var->soil->thi[i] / var->soil->phi_map[i];
            if (std::isnan(var->soil->init_soil_water_content) && var->toolbox_mode != 1)
                std::printf(soil_msg::kBadMoisture, i);
            book_soil_losses(var, i);
        }
        // teta_n and surf start from the clamped start moisture.
        var->soil->teta_n[i] = var->soil->surf[i] = var->soil->thi[i];
    }
    if (n > 0) var->soil->init_soil_water_content /= n;
}

void redist_rearm(main_var_struct* var) {
    // Acts only when redistribution is on and resting, so repeated calls do nothing until
    // something sets it to rest again. Losses are booked in any run type; book_soil_losses applies
    // its own long-term check.
    if (!input_view(var)->inf_redist || var->soil->redist_active) return;
    var->soil->redist_active = 1;
    for (int i = 1; i <= var->num_cells; ++i) {
        restart_profile(var, i);
        book_soil_losses(var, i);
        var->soil->teta_n[i] = var->soil->surf[i] = var->soil->thi[i];
    }
}

void layered_soil_event_start(main_var_struct* var) {
    if (!(input_view(var)->inf_layered_soil && var->long_term)) return;
    var->soil->init_soil_water_content = 0.0;
    const int n = var->num_cells;
    for (int i = 1; i <= n; ++i) {
        const int type = var->soil->soiltype[i];
        // A type outside 0..99999 falls back to type 0's layers. The code reads porosity from
        // p[7..9], residual moisture from p[19..21], and the depths of layers 1 and 2 from p[22]
        // and p[23].
        const double* p = var->soil->soil_layers[type >= 0 && type < 100000 ? type : 0].values;
        const double porosity[4] = {0.0, p[7], p[8], p[9]};
        const double residual[4] = {0.0, p[19], p[20], p[21]};
        const double d1 = p[22], d2 = p[23];
        const double depth = var->soil->soil_depth[i];
        // Every layer starts at porosity, and a layer with no store inside the soil stays there.
        double theta[4] = {0.0, porosity[1], porosity[2], porosity[3]};
        if (depth > 1e-16) {
            // Example: depth 30, d1 10 and d2 30 give d1 + d2 = 40 > 30, so layer 2's store is
            // spread over 20 cm and layer 3 stays at porosity.
            if (d1 <= depth) {
                theta[1] = var->soil->Ws1_L1[i] / d1;
                if (d1 + d2 <= depth) {
                    theta[2] = theta[3] = var->soil->Ws1_L2[i] / d2;
                } else if (depth - d1 > 0.0) {
                    // The soil ends inside layer 2: its store fills the part of the layer
                    // that lies inside the soil.
                    theta[2] = var->soil->Ws1_L2[i] / (depth - d1);
                }
            } else {
                theta[1] = var->soil->Ws1_L1[i] / depth;
            }
        }
        // Each layer is clamped to [residual, porosity]; the porosity cap comes second, so it wins
        // when the bounds cross.
        for (int l = 1; l <= 3; ++l) {
            if (theta[l] < residual[l]) theta[l] = residual[l];
            if (theta[l] > porosity[l]) theta[l] = porosity[l];
            var->soil->THETA_ML[i][l] = theta[l];
        }
        // The mean of the top layer's saturation over all cells.
        var->soil->init_soil_water_content += theta[1] / porosity[1];
        if (std::isnan(var->soil->init_soil_water_content)) std::printf(soil_msg::kBadMoisture, i);
        book_soil_losses(var, i);
    }
    if (n > 0) var->soil->init_soil_water_content /= n;
}

void soil_wet_period_start(main_var_struct* var) {
    soil_state& s = *var->soil;
    const bool redist = input_view(var)->inf_redist == 1;
    const bool layered = input_view(var)->inf_layered_soil == 1;
    // Redistribution acts only when it is resting; the layered method acts on every call.
    if (!((redist && s.redist_active == 0) || layered)) return;
    if (redist) s.redist_active = 1;
    const double A = cell_area(var);
    for (int i = 1; i <= var->num_cells; ++i) {
        if (redist) {
            s.iter_pond_1[i] = s.iter_n[i] = s.no_wat_prof[i] = s.iter_i_less_k[i] = 0;
            s.vinf_n[i] = s.infdep[i] = s.infdep2[i] = 0.0;
        }
        // These defaults come from the cards; a layered cell replaces them with its own layers.
        double top = var->soil->top_layer_depth;
        double moist = var->soil->soil_moist_depth;
        double d1 = 0.0, d2 = 0.0, por[4] = {0.0, 0.0, 0.0, 0.0};
        if (layered) {
            // The cell's own layers; the run's accounting depths stay as the cards set them.
            const int type = s.soiltype[i];
            const double* p = s.soil_layers[type >= 0 && type < 100000 ? type : 0].values;
            d1 = p[22];
            d2 = p[23];
            por[1] = p[7];
            por[2] = p[8];
            por[3] = p[9];
            top = d1;
            moist = d1 + d2;
        }
        const double depth = s.soil_depth[i];
        // When the soil is deeper than the top layer, layer 2's store is spread over d2 if the
        // soil reaches moist, and otherwise over the part of the soil below d1.
        if (depth > top) {
            if (redist) s.thi[i] = s.Ws1_L1[i] / top;
            if (layered) {
                s.THETA_ML[i][1] = s.Ws1_L1[i] / top;
                if (depth >= moist) {
                    s.THETA_ML[i][2] = s.THETA_ML[i][3] = s.Ws1_L2[i] / d2;
                } else {
                    s.THETA_ML[i][2] = s.Ws1_L2[i] / (depth - d1);
                    s.THETA_ML[i][3] = por[3];
                }
            }
        } else if (depth > 1e-16) {
            if (redist) s.thi[i] = s.Ws1_L1[i] / depth;
            if (layered) {
                s.THETA_ML[i][1] = s.Ws1_L1[i] / depth;
                s.THETA_ML[i][2] = por[2];
                s.THETA_ML[i][3] = por[3];
            }
        } else {
            // A cell with no soil starts saturated.
            if (redist) s.thi[i] = s.phi_map[i];
            if (layered)
                for (int l = 1; l <= 3; ++l)
                    s.THETA_ML[i][l] = por[l];
        }
        if (redist) clamp_moisture(var, i);
        // Direct evaporation is booked here in any run type. Drainage is not booked here.
        if (s.DIRECT_EVAP != nullptr) {
            var->soil->tot_direct_evap_vol += s.DIRECT_EVAP[i] / 100.0 * A;
            s.DIRECT_EVAP[i] = 0.0;
        }
        if (redist) s.teta_n[i] = s.surf[i] = s.thi[i];
    }
}

void soil_balance_run_start(main_var_struct* var) {
    var->soil->total_exfil_vol = 0.0;
}

void soil_book_drainage(main_var_struct* var, double vol) {
    var->soil->tot_unsat_downward_flux += vol;
}

namespace {

// The cells' downward flux still in bottomfav leaves the soil's bottom, and bottomfav is
// cleared.
void book_pending_drainage(soil_state& s, int cells, double A) {
    for (int i = 1; i <= cells; ++i) {
        s.tot_unsat_downward_flux += s.bottomfav[i] / 100.0 * A;
        s.bottomfav[i] = 0.0;
    }
}

} // namespace

void soil_event_end(main_var_struct* var) {
    // Runs only with soil-moisture accounting or Richards.
    if (!(input_view(var)->sm_accounting || input_view(var)->inf_richards)) return;
    soil_state& s = *var->soil;
    const double A = var->gridsize * var->gridsize;
    if (s.bottomfav != nullptr && !subsurface_view(var)->gw_simulation)
        book_pending_drainage(s, var->num_cells, A);
    // All column error so far counts as covered, so the next event start carries only the error
    // that arises between events.
    s.rich_error_covered = s.rich_column_error;
    s.event_direct_evap_taken = 0.0;
    // event_direct_evap_taken holds this event's share alone and is then added to the run total.
    if (var->long_term && s.DIRECT_EVAP != nullptr)
        for (int i = 1; i <= var->num_cells; ++i) {
            s.event_direct_evap_taken += s.DIRECT_EVAP[i] / 100.0 * A;
            s.DIRECT_EVAP[i] = 0.0;
        }
    s.tot_direct_evap_vol += s.event_direct_evap_taken;
}

void soil_run_end(main_var_struct* var) {
    soil_state& s = *var->soil;
    const double A = var->gridsize * var->gridsize;
    // What the cells gathered since the last event's balance: a long-term run goes on past its
    // last event.
    if (var->long_term && (input_view(var)->sm_accounting || input_view(var)->inf_richards) &&
        s.DIRECT_EVAP != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            s.tot_direct_evap_vol += s.DIRECT_EVAP[i] / 100.0 * A;
    if (!subsurface_view(var)->gw_simulation && s.bottomfav != nullptr)
        book_pending_drainage(s, var->num_cells, A);
    // Closes the hot-start stream.
    s.read_sm_hotstart_fp.close();
    // The Sacramento run totals are taken last, after the other soil bookings.
    if (var->soil_opts->sacramento) sac_run_totals(var);
}

void soil_set_event_running(main_var_struct* var, int running) {
    var->soil->event_running = running;
}

void soil_set_event_inf_steps(main_var_struct* var, int steps) {
    var->soil->event_inf_steps = steps;
}

void soil_limit_exchange_moisture(main_var_struct* var) {
    soil_state& s = *var->soil;
    // Floor first, then the cap, so a wet cell can never end above its porosity.
    for (int i = 1; i <= var->num_cells; ++i) {
        // The floor is 0.1, and the cap is 99% of porosity; for example, phi 0.4 and thi 0.45 give
        // 0.396. Without phi_map only the floor applies.
        if (s.thi[i] < 0.1) s.thi[i] = 0.1;
        if (s.phi_map != nullptr && s.thi[i] > s.phi_map[i]) s.thi[i] = 0.99 * s.phi_map[i];
    }
}

void soil_cap_column_step(main_var_struct* var, int i, double cap) {
    double& dtr = var->soil->dtr[i];
    // dtr can only shrink here.
    if (dtr >= cap) dtr = cap;
}

void soil_clear_bottom_flux(main_var_struct* var, int i) {
    var->soil->bottomfav[i] = 0.0;
}

void soil_add_bottom_flux(main_var_struct* var, int i, double x) {
    var->soil->bottomfav[i] += x;
}

void soil_clear_exfiltration(main_var_struct* var, int i) {
    var->soil->exfiltrate[i] = 0.0;
}

void soil_clear_exfiltration(main_var_struct* var) {
    double* const e = var->soil->exfiltrate;
    if (e == nullptr) return;
    for (int i = 1; i <= var->num_cells; ++i)
        e[i] = 0.0;
}

void soil_book_gw_to_unsat(main_var_struct* var, double vol) {
    var->soil->event_gw_to_unsat_vol -= vol;
}

void soil_set_zone_depth(main_var_struct* var, int i, double depth) {
    var->soil->soil_depth[i] = depth;
}

double soil_zone_fill(main_var_struct* var, int i, double top, double fc1, double fc2,
                      double from, double to) {
    soil_state& s = *var->soil;
    // The interval [from, to] is split at top: the part above top fills the upper store at fc1 per
    // unit depth, and the part below it fills the lower store at fc2. Example: top 10, from 5, to
    // 20, fc1 0.3 and fc2 0.2 give 1.5 upper and 2.0 lower; the 3.5 in total is also added to Ws1
    // and returned.
    double filled = 0.0;
    const double upper_end = std::min(to, top);
    if (upper_end > from) {
        const double w = fc1 * (upper_end - from);
        s.Ws1_L1[i] += w;
        filled += w;
    }
    const double lower_start = std::max(from, top);
    if (to > lower_start) {
        const double w = fc2 * (to - lower_start);
        s.Ws1_L2[i] += w;
        filled += w;
    }
    s.Ws1[i] += filled;
    return filled;
}

double soil_zone_set(main_var_struct* var, int i, double w1, double w2) {
    soil_state& s = *var->soil;
    s.Ws1_L1[i] = w1;
    s.Ws1_L2[i] = w2;
    const double before = s.Ws1[i];
    s.Ws1[i] = s.Ws1_L1[i] + s.Ws1_L2[i];
    // Returns the drop in the total store, which is negative when the new stores hold more.
    return before - s.Ws1[i];
}

void soil_zone_empty(main_var_struct* var, int i) {
    soil_state& s = *var->soil;
    // The soil depth is zeroed along with the stores.
    s.soil_depth[i] = s.Ws1[i] = s.Ws1_L1[i] = s.Ws1_L2[i] = 0.0;
}

void soil_set_exfil(main_var_struct* var, int i, int exfil) {
    var->soil->yes_exfil[i] = exfil;
}

void soil_zone_drain(main_var_struct* var, int i, double w, bool recharge_map) {
    soil_state& s = *var->soil;
    s.bottomfav[i] += w;
    // The recharge map is added to only when the caller asks for it and the map exists.
    if (recharge_map && s.gwrechage != nullptr) s.gwrechage[i] += w;
}

void soil_alloc_exfiltration(main_var_struct* var) {
    // Sized to num_cells, while yes_exfil takes the caller's n.
    var->soil->exfiltrate.alloc_once(var->num_cells, "exfiltrate");
}

void soil_alloc_surface_exchange(main_var_struct* var, int n) {
    var->soil->yes_exfil.alloc_once(n, "yes_exfil");
}

void soil_alloc_direct_evap(main_var_struct* var) {
    var->soil->DIRECT_EVAP.alloc_once(var->num_cells, "DIRECT_EVAP");
}

void soil_take_aet_rate(main_var_struct* var, double rate) {
    var->soil->aet_rate = rate;
}

void soil_theta_all_from_columns(main_var_struct* var) {
    const infil_cells cells = infil_cells_of(var);
    soil_state& s = *var->soil;
    for (int i = 1; i <= var->num_cells; ++i)
        if (!cells.in_overland_lake(i) && !cells.in_channel_lake(i)) s.theta_all[i] = s.THETA[i][1];
}
