/*
 * Sets the infiltration and soil-moisture state of every cell at the start of a run and records
 * the starting storage totals. main_infil_init defaults the layer depths and clamps the initial
 * moisture into each soil's residual-to-porosity range. start_cells then zeroes the per-cell rates
 * and builds each soil-moisture account. start_totals adds groundwater, overland-lake and soil
 * water into the run's initial volumes. The totals are zeroed between the two passes and only
 * accumulated by start_totals, so start_totals must follow start_cells once.
 */
#include "soil/infil_init.h"

#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "input/readprj.h"
#include "input/setup_books.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/snow_options.h"
#include "snow/snow_params.h"
#include "snow/snow_view.h"
#include "soil/layered.h"
#include "soil/soil_cards.h"
#include "soil/soil_messages.h"
#include "soil/soil_state.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// True when any of the four infiltration methods is on; without one, no per-cell infiltration
// state is set up.
bool any_method(const main_var_struct* var) {
    return input_view(var)->green_ampt || input_view(var)->inf_redist ||
           input_view(var)->inf_layered_soil || input_view(var)->inf_richards;
}

// Warning on the screen (unless quiet) and in the summary file.
void warn(main_var_struct* var, const char* format, int count) {
    // A zero count prints nothing, so a run with all moisture in range stays quiet.
    if (count == 0) return;
    // Only the first process prints to the screen, and not in quiet or toolbox mode; the summary
    // file gets the warning whenever it is open.
    if (var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1)
        std::printf(format, count);
    if (summary_stream()) std::fprintf(summary_stream(), format, count);
}

// Brings v inside [low, high]; counts which bound was applied.
void bound(double& v, double low, double high, int& below, int& above) {
    // Example: with porosity 0.45, a value of 0.5 is set to 0.45 and counted as above.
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
    // Green-Ampt and redistribution keep one moisture per cell, bounded above by the porosity map
    // and below by the residual map when residual saturation is on.
    if ((input_view(var)->green_ampt || input_view(var)->inf_redist) && var->soil->thi != nullptr &&
        var->soil->phi_map != nullptr) {
        const bool residual = var->soil->residual_sat && var->soil->thr_map != nullptr;
        for (int i = 1; i <= n; ++i) {
            // Without residual saturation the lower bound is so low that it never applies.
            const double low = residual ? var->soil->thr_map[i] : -1.0e300;
            bound(var->soil->thi[i], low, var->soil->phi_map[i], below, above);
            // theta_all is clamped to the same range but kept out of the warning counts.
            int unused = 0;
            if (var->soil->theta_all != nullptr)
                bound(var->soil->theta_all[i], low, var->soil->phi_map[i], unused, unused);
        }
    }
    if (input_view(var)->inf_layered_soil && var->soil->THETA_ML != nullptr &&
        var->soil->soiltype != nullptr) {
        for (int i = 1; i <= n; ++i) {
            const layered& s = var->soil->soil_layers[var->soil->soiltype[i]];
            // Per-cell counters: a cell with two layers above porosity still adds only one to the
            // above-porosity warning.
            int cell_above = 0, cell_below = 0;
            for (int k = 1; k <= 3; ++k)
                bound(var->soil->THETA_ML[i][k], ly(s, LY_RESIDUAL, k), ly(s, LY_POROSITY, k),
                      cell_below, cell_above);
            int unused = 0;
            if (var->soil->theta_all != nullptr)
                bound(var->soil->theta_all[i], ly(s, LY_RESIDUAL, 1), ly(s, LY_POROSITY, 1), unused,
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
    // Thicknesses come from the cell's soil type in the three-layer table.
    const layered& s = var->soil->soil_layers[var->soil->soiltype[i]];
    return ly(s, LY_THICKNESS, 1) + ly(s, LY_THICKNESS, 2);
}

// The soil-moisture account of one cell at the start of the run; returns its water (cm).
double start_account(main_var_struct* var, int i) {
    var->soil->yes_exfil[i] = 0;
    var->soil->L1L2_Flux[i] = 0.0;
    // Redistribution uses one account depth for all cells; the other methods use the top two
    // layers of the cell's own soil.
    var->soil->soil_depth[i] =
        input_view(var)->inf_redist ? var->soil->soil_moist_depth : layers_1_2(var, i);
    if (var->subsurface_opts->water_table) {
        if (var->soil->exfiltrate != nullptr) var->soil->exfiltrate[i] = 0.0;
        // Example: elev 100.0 and elevgw 99.6 put the table 0.4 m down, so a 60 cm account shrinks
        // to 40 cm.
        const double depth_to_table = var->elev[i] - subsurface_view(var)->elevgw[i]; // m
        if (depth_to_table > 0.0) {
            // The account reaches no deeper than the water table; its full depth is the cell's own.
            const double full = input_view(var)->inf_layered_soil ? layers_1_2(var, i)
                                                                  : var->soil->soil_moist_depth;
            if (depth_to_table < full / 100.0) var->soil->soil_depth[i] = depth_to_table * 100.0;
        } else {
            if (!input_view(var)->inf_redist) {
                const layered& s = var->soil->soil_layers[var->soil->soiltype[i]];
                for (int k = 1; k <= 3; ++k)
                    var->soil->THETA_ML[i][k] = ly(s, LY_POROSITY, k);
            } else {
                var->soil->thi[i] = var->soil->phi_map[i];
            }
            var->soil->soil_depth[i] = 0.0;
            const bool in_lake = chan_view(var)->lakes_present && chan_view(var)->lake_mask[i] > 0;
            if (!in_lake) {
                var->soil->yes_exfil[i] = 1;
                gw_note_exfiltration(var);
            }
        }
        // With groundwater simulated, the moisture below the account is set from the unsaturated
        // fraction of the aquifer porosity.
        if (subsurface_view(var)->gw_simulation)
            var->soil->gw_inf_redist_theta[i] =
                subsurface_view(var)->single_unsat_sat * subsurface_view(var)->gw_array_porosity[i];
    }
    // depth is in cm and the moistures are fractions, so the stored water Ws1 is in cm.
    const double depth = var->soil->soil_depth[i];
    if (!input_view(var)->inf_redist) {
        const layered& s = var->soil->soil_layers[var->soil->soiltype[i]];
        const double d1 = ly(s, LY_THICKNESS, 1), d2 = ly(s, LY_THICKNESS, 2);
        // Example: d1 10, d2 20 and a depth of 25 give Ws1_L1 = 10·θ1 and Ws1_L2 = 15·θ2; a depth
        // of 8 gives 8·θ1 and 0.
        if (d1 < depth) {
            var->soil->Ws1_L1[i] = d1 * var->soil->THETA_ML[i][1];
            var->soil->Ws1_L2[i] = (d1 + d2 <= depth ? d2 : depth - d1) * var->soil->THETA_ML[i][2];
        } else {
            var->soil->Ws1_L1[i] = depth * var->soil->THETA_ML[i][1];
            var->soil->Ws1_L2[i] = 0.0;
        }
        var->soil->Ws1[i] = var->soil->Ws1_L1[i] + var->soil->Ws1_L2[i];
    } else {
        var->soil->Ws1[i] = depth * var->soil->thi[i];
        // Redistribution splits one moisture at top_layer_depth: everything sits in layer 1 when
        // the account is no deeper.
        if (depth <= var->soil->top_layer_depth) {
            var->soil->Ws1_L1[i] = var->soil->Ws1[i];
            var->soil->Ws1_L2[i] = 0.0;
        } else {
            var->soil->Ws1_L1[i] = var->soil->top_layer_depth * var->soil->thi[i];
            var->soil->Ws1_L2[i] = (depth - var->soil->top_layer_depth) * var->soil->thi[i];
        }
    }
    return var->soil->Ws1[i];
}

// First pass: the per-cell state; returns the water of the accounts (m3).
double start_cells(main_var_struct* var) {
    // Cell area in m2, which turns the cm accounts into volumes.
    const double area = var->gridsize * var->gridsize;
    double soil_water = 0.0;
    // The snow parameters are set once before the loop, and only for long-term runs with a method
    // on.
    if (var->long_term && any_method(var)) snap_params_start(var);
    for (int i = 1; i <= var->num_cells; ++i) {
        // Groundwater recharge is cleared for every cell, even when no infiltration method is on.
        if (subsurface_view(var)->gw_simulation && subsurface_view(var)->qrecharge != nullptr)
            gw_clear_recharge(var, i);
        if (!any_method(var)) continue;
        // Arrays the chosen method does not use are null and skipped.
        double* zeroed[] = {var->soil->fav,       var->soil->infdep,    var->soil->infdep2,
                            var->soil->bottomfav, var->soil->gwrechage, var->soil->bottom_flux,
                            var->soil->infdep_all};
        for (double* a : zeroed)
            if (a != nullptr) a[i] = 0.0;
        if (input_view(var)->inf_richards == 1) {
            if (var->soil->bound_type != nullptr) var->soil->bound_type[i] = 1;
            if (var->soil->inf_rich != nullptr) var->soil->inf_rich[i] = 0.0;
        }
        if (input_view(var)->inf_redist == 1) {
            var->soil->iter_pond_1[i] = var->soil->iter_n[i] = var->soil->no_wat_prof[i] =
                var->soil->iter_i_less_k[i] = 0;
            var->soil->vinf_n[i] = 0.0;
            var->soil->teta_n[i] = var->soil->surf[i] = var->soil->thi[i];
        }
        // Ws1 in cm divided by 100 gives m, and times the cell area gives m3.
        if (input_view(var)->sm_accounting) soil_water += start_account(var, i) / 100.0 * area;
        if (input_view(var)->inf_layered_soil == 1) var->soil->wetdep[i] = 0.0;
        if (var->long_term) snow_cell_start(var, i);
    }
    return soil_water;
}

// Second pass: the storage totals; false after stopping the run on a lake below its cell.
bool start_totals(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (subsurface_view(var)->gw_simulation) {
            // Saturated thickness (m) from the water table down to the aquifer bottom.
            const double thickness =
                subsurface_view(var)->elevgw[i] - subsurface_view(var)->bottom_elev[i];
            var->soil->run_init_gw_vol +=
                thickness * subsurface_view(var)->gw_array_porosity[i] * area;
            // aquifer_storage sums the water depth in cm over cells, not a volume.
            var->soil->aquifer_storage +=
                thickness * 100.0 * subsurface_view(var)->gw_array_porosity[i];
        }
        const int lake =
            var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_mask != nullptr
                ? overland_view(var)->oland_lake_mask[i]
                : 0;
        // Only lake numbers inside the lake table are counted.
        if (lake > 0 && lake <= overland_view(var)->num_oland_lakes &&
            overland_view(var)->oland_lakes != nullptr) {
            const double wse = overland_view(var)->oland_lakes[lake].wse;
            // A lake surface below its cell's ground would give a negative volume, so the run
            // stops.
            if (wse < var->elev[i]) {
                raise_error(ERR_STOP, soil_msg::kLakeBelowCell, lake, wse, i, var->elev[i]);
                main_err(&errptr);
                return false;
            }
            var->soil->run_init_oland_lake_vol += (wse - var->elev[i]) * area;
        }
        if (input_view(var)->sm_accounting) {
            double water = var->soil->Ws1[i] / 100.0;
            const double depth_to_table = subsurface_view(var)->gw_simulation
                                              ? var->elev[i] - subsurface_view(var)->elevgw[i]
                                              : 0.0;
            // Water down to the water table below the account is added at gw_inf_redist_theta;
            // with the table 2 m down, a 50 cm account and 0.3, it adds 0.45 m.
            if (subsurface_view(var)->gw_simulation &&
                depth_to_table >= var->soil->soil_depth[i] / 100.0)
                water += var->soil->gw_inf_redist_theta[i] *
                         (depth_to_table - var->soil->soil_depth[i] / 100.0);
            var->soil->richards_soil_water += water * area;
        }
        // Richards nodes 1..numcells-1 each hold DZ·THETA; richards_soil_water keeps the depth
        // sum, while run_init_soil_vol gets m3 after the /100.
        if (input_view(var)->inf_richards == 1 && var->soil->numcells != nullptr &&
            var->soil->DZ != nullptr && var->soil->THETA != nullptr)
            for (int node = 1; node <= var->soil->numcells[i] - 1; ++node) {
                const double w = var->soil->DZ[i][node] * var->soil->THETA[i][node];
                var->soil->richards_soil_water += w;
                var->soil->run_init_soil_vol += w / 100.0 * area;
            }
    }
    return true;
}

} // namespace

void main_infil_init(main_var_struct* var) {
    // The layer depths are defaulted before clamping, so the account depths built later rest on
    // them.
    if (input_view(var)->green_ampt || input_view(var)->inf_redist)
        soil_layer_depths_defaulted(var);
    // Clamping comes before start_cells, so the accounts are built from bounded moisture.
    if (any_method(var)) clamp_initial_moisture(var);
    var->soil->run_init_soil_water_vol = start_cells(var);
    // start_totals only adds to these totals, so they are zeroed after start_cells and before it.
    var->soil->aquifer_storage = 0.0;
    var->soil->richards_soil_water = 0.0;
    var->soil->subsurface_storage = 0.0;
    var->soil->run_init_gw_vol = 0.0;
    // A stop on a lake leaves the final storage totals unset.
    if (!start_totals(var)) return;
    // With accounting on, the starting soil volume is taken from richards_soil_water as summed by
    // start_totals.
    if (input_view(var)->sm_accounting)
        var->soil->run_init_soil_vol = var->soil->richards_soil_water;
    var->soil->subsurface_storage = var->soil->aquifer_storage + var->soil->richards_soil_water;
}
