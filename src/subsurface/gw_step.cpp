#include "soil/soil_options.h"
#include "subsurface/gw_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/aquifer_exchange.h"
#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "channel/routing.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "snow/permafrost_links.h"
#include "snow/snow_clocks.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/richards_rebuild.h"
#include "soil/richards_setup.h"
#include "soil/soil_event.h"
#include "soil/soil_view.h"
#include "subsurface/gw_solver.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/superlink_step.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kTiny = 1e-16;
constexpr double kMaxChanDt = 3600.0; // s: the longest step the channels start with

bool held(int code) {
    return code == 2 || code == 5;
}

// The Richards hook of the solver: rebuilds one column to its cell's new head.
void rebuild_column(void* ctx, int cell) {
    auto* var = static_cast<main_var_struct*>(ctx);
    update_unsat(var, cell, var->subsurface->gw_dz_old, var->subsurface->gw_theta_old);
}

// The Richards hook of the solver: the column's exchange x (cm) joins the soil's bottom flux.
void column_to_bottom(void* ctx, int cell, double x) {
    soil_add_bottom_flux(static_cast<main_var_struct*>(ctx), cell, x);
}

// The solver's view of the run's aquifer, for a step of dt seconds.
gw_solver_view solver_view(main_var_struct* var, double dt) {
    subsurface_state& g = *var->subsurface;
    const soil_state& s = *soil_view(var);
    const channel_state& ch = *chan_view(var);
    gw_solver_view v;
    v.num_cells = var->num_cells;
    v.rows = var->rows;
    v.cols = var->cols;
    v.mask = var->mask;
    v.above = var->abovecon;
    v.below = var->belowcon;
    v.left = var->leftcon;
    v.right = var->rightcon;
    v.gwbound = g.gwbound;
    v.elevgw = g.elevgw;
    v.bottom_elev = g.bottom_elev;
    v.elev = var->elev;
    v.Kx = g.gw_Kx_hycond;
    v.Ky = g.gw_Ky_hycond;
    v.DELX = g.DELX;
    v.DELY = g.DELY;
    v.STOR = g.STOR;
    v.TXX = g.TXX;
    v.TYY = g.TYY;
    v.gwh = g.gwh;
    v.B = g.Bdummy;
    v.D = g.Ddummy;
    v.E = g.Edummy;
    v.F = g.Fdummy;
    v.H = g.Hdummy;
    v.Q = g.Qdummy;
    v.b = g.gw_line_b;
    v.lines = &g.gw_lines;
    v.d = g.gw_line_d;
    v.h_start = g.gw_h_start;
    v.h_prev = g.gw_h_prev;
    v.source = g.source;
    v.qrecharge = g.qrecharge;
    v.qwell = g.qwell;
    v.qwell_static = g.qwell_static;
    v.pump_short = g.pump_short_vol;
    // The soil's bottom flux and exfiltration are read; the soil's verbs change them
    // (column_to_bottom, clear_exfiltration).
    v.bottomfav = s.bottomfav;
    v.gw_unsat_exchange = g.gw_unsat_exchange;
    v.exfiltrate = s.exfiltrate;
    v.river_source = g.river_source;
    v.lake_source = g.lake_source;
    v.vol_tile_grid = g.vol_tile_grid;
    v.gw_flux = g.gw_flux;
    v.dt = dt;
    v.now = var->now;
    v.gridsize = var->gridsize;
    v.leakage_rate = var->subsurface->gw_leakage_rate;
    v.relax = var->subsurface->gw_relax_coeff;
    v.tol = var->subsurface->gw_lsor_con;
    v.direction = var->subsurface->gw_lsor_dir;
    v.order = g.gw_alternate;
    v.use_wells = var->subsurface_opts->use_wells;
    v.river = input_view(var)->chan_explic && g.river_source != nullptr;
    v.lakes = ch.lakes_present && ch.lake_gw_exchange == 1 && g.lake_source != nullptr;
    // What leaky pipes took from the aquifer since the last step (allocated with them).
    v.tiles = g.vol_tile_grid != nullptr ? 1 : 0;
    if (input_view(var)->inf_richards) {
        v.richards = 1;
        v.numcells = s.numcells;
        v.THETA = s.THETA;
        v.THETAS = s.THETAS;
        v.DZ = s.DZ;
        v.soiltype = s.soiltype;
        v.soil_layers = &s.soil_layers[0];
        v.aquifer_delta_z = var->subsurface->aquifer_delta_z;
        v.node_dim = input_view(var)->richards_node_count;
        v.rebuild = rebuild_column;
        v.rebuild_ctx = var;
        v.to_bottom = column_to_bottom;
        v.porosity = g.gw_array_porosity;
    }
    if (var->snow_opts->permafrost_gipl && snow_view(var)->extent_GIPLgw != nullptr) {
        v.permaf_mask = snow_view(var)->permaf_mask;
        v.thawed = snow_view(var)->extent_GIPLgw;
        v.thaw = gipl_thaw_hook;
        v.thaw_ctx = var;
    }
    return v;
}

// Entry i of a per-cell exchange array times `scale`, taken and cleared; 0 without the array.
double take(double* a, int i, double scale = 1.0) {
    if (a == nullptr) return 0.0;
    const double q = a[i] * scale;
    a[i] = 0.0;
    return q;
}

// The stream and lake exchange volume cell i has booked (m3, out of the aquifer); cleared.
double take_exchange(main_var_struct* var, int i) {
    return take(var->subsurface->river_source, i) + take(var->subsurface->lake_source, i);
}

// The exfiltration of cell i the aquifer owes the surface, as a volume (m3), taken from the
// soil, which clears it; 0 without the soil's array.
double take_exfiltration(main_var_struct* var, int i) {
    const double* exfiltrate = soil_view(var)->exfiltrate;
    if (exfiltrate == nullptr) return 0.0;
    const double q = exfiltrate[i] * (var->gridsize * var->gridsize);
    soil_clear_exfiltration(var, i);
    return q;
}

// What the leaky pipes and the surface took from held-head cell i since the last step (m3);
// cleared. No solve consumes these sinks of a cell whose head is held.
double take_held_sinks(main_var_struct* var, int i) {
    return take(var->subsurface->vol_tile_grid, i) + take_exfiltration(var, i);
}

// The exchange volumes a held-head cell received (which no solve consumes): the boundary
// supplied or took them, so they leave the aquifer's inputs and join the boundary's flux.
// With `every_cell` (no soil model: no solve runs and every head stays as read) every cell is
// held so, the pipes' take and the surface's included.
void book_held_exchange(main_var_struct* var, bool every_cell) {
    subsurface_state& g = *var->subsurface;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (!every_cell && !held(g.gwbound[i])) continue;
        double q = take_exchange(var, i);
        if (every_cell || held(g.gwbound[i])) q += take_held_sinks(var, i);
        g.tot_gw_inputs -= q;
        g.tot_gw_head_bound_flux += q;
    }
}

// Cell i's exchange volume `q` into the run's totals, and the part of it no event report has
// counted yet into the event's; the cell's count starts again.
void tally_cell(main_var_struct* var, bool lake, double q, double* booked, int i) {
    chan_book_gw_exchange(var, lake, q, booked != nullptr ? q - booked[i] : q);
    if (booked != nullptr) booked[i] = 0.0;
}

bool river_tallied(const main_var_struct* var) {
    return chan_view(var)->stream_loss && var->subsurface->river_source != nullptr;
}

bool lakes_tallied(const main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    return ch.lakes_present && ch.lake_gw_exchange == 1 &&
           var->subsurface->lake_source != nullptr && ch.lake_mask != nullptr;
}

// Step 3: the stream and lake exchange of the past interval into the totals.
void tally_exchange(main_var_struct* var) {
    subsurface_state& g = *var->subsurface;
    const channel_state& ch = *chan_view(var);
    if (river_tallied(var))
        for (int i = 1; i <= var->num_cells; ++i) {
            if (g.gwbound[i] != 4) continue;
            tally_cell(var, false, g.river_source[i], g.river_event_booked, i);
        }
    if (lakes_tallied(var))
        for (int i = 1; i <= var->num_cells; ++i) {
            if (ch.lake_mask[i] <= 0) continue;
            tally_cell(var, true, g.lake_source[i], g.lake_event_booked, i);
        }
}

// The column recharge of cell i into the totals; cleared.
void book_recharge(main_var_struct* var, int i, double A) {
    subsurface_state& g = *var->subsurface;
    const double fav = soil_view(var)->bottomfav[i];
    const int code = g.gwbound[i];
    if (code != 2) g.event_bottomfav_sum += fav;
    if (!held(code)) g.tot_gw_recharge += fav / 100.0 * A;
    soil_book_drainage(var, fav / 100.0 * A);
    soil_clear_bottom_flux(var, i);
}

// Step 4: a Richards run. False after an error.
bool richards_step(main_var_struct* var, double dt) {
    subsurface_state& g = *var->subsurface;
    const soil_state& s = *soil_view(var);
    const double A = var->gridsize * var->gridsize;
    gw_solver_view v = solver_view(var, dt);
    g.tot_gw_inputs += groundwater(v);
    g.gw_unsat_step_vol = v.unsat_step_vol;
    if (errptr.stop) return false;
    g.gw_extra_storage_vol += v.extra_storage_vol;
    book_held_exchange(var, false);
    // The solve took in the exfiltration of the free cells, the tally that of the held ones.
    soil_clear_exfiltration(var);
    g.gw_alternate = g.gw_alternate == 1 ? 2 : 1;
    const int option = var->soil_opts->richards_c_option;
    // The refresh recomputes the conductivities from the new moisture alone, so frozen nodes
    // of permafrost cells are lowered again (and their diagnostic file follows) as after every
    // refresh of the Richards solve.
    const bool frost = gipl_on(var);
    for (int i = 1; i <= var->num_cells; ++i) {
        soil_cap_column_step(var, i, 1.0 / 360.0);
        rich_refresh_column(var, i, s.numcells[i], option);
        if (frost) rich_gipl_frost(var, i);
        book_recharge(var, i, A);
    }
    if (frost) rich_gipl_frost_diag(var);
    if (g.gw_unsat_step_vol != 0.0) {
        soil_book_gw_to_unsat(var, g.gw_unsat_step_vol / 100.0 * A);
        g.tot_unsat_to_gw_vol += g.gw_unsat_step_vol / 100.0 * A;
    }
    return true;
}

// The accounting zone's layer values of one cell (depths in cm).
struct zone_layers {
    double moist = 0.0, top = 0.0; // zone bottom (layers 1 and 2) and layer-1 bottom
    double por1 = 0.0, por2 = 0.0; // porosity
    double res1 = 0.0, res2 = 0.0; // residual moisture
    double fc1 = 0.0, fc2 = 0.0;   // field capacity
};

zone_layers zone_of(main_var_struct* var, int i) {
    const soil_state& s = *soil_view(var);
    zone_layers z;
    if (input_view(var)->inf_layered_soil) {
        const layered& l = s.soil_layers[s.soiltype[i]];
        z.top = ly(l, LY_THICKNESS, 1);
        z.moist = z.top + ly(l, LY_THICKNESS, 2);
        z.por1 = ly(l, LY_POROSITY, 1);
        z.por2 = ly(l, LY_POROSITY, 2);
        z.res1 = ly(l, LY_RESIDUAL, 1);
        z.res2 = ly(l, LY_RESIDUAL, 2);
        z.fc1 = ly(l, LY_FIELD_CAP, 1);
        z.fc2 = ly(l, LY_FIELD_CAP, 2);
        return z;
    }
    z.top = soil_view(var)->top_layer_depth;
    z.moist = soil_view(var)->soil_moist_depth;
    z.por1 = z.por2 = s.phi_map != nullptr ? s.phi_map[i] : 0.0;
    z.res1 = z.res2 = s.thr_map != nullptr ? s.thr_map[i] : 0.0;
    z.fc1 = z.fc2 = s.field_capacity != nullptr ? s.field_capacity[i] : 0.0;
    return z;
}

// Storage coefficient of cell i before an accounting-run solve; true when a storage of 0 or
// less was replaced by the aquifer's porosity (the caller prints the problem).
bool accounting_storage(main_var_struct* var, int i, const zone_layers& z) {
    subsurface_state& g = *var->subsurface;
    const soil_state& s = *soil_view(var);
    double& stor = g.STOR[i];
    const double depth = var->elev[i] - g.elevgw[i];
    if (depth <= 0.0)
        stor = 1.0;
    else if (depth > z.moist / 100.0)
        stor = g.gw_array_porosity[i];
    else if (!input_view(var)->inf_redist)
        stor = z.top <= s.soil_depth[i] ? z.por2 : z.por1;
    else
        stor = s.phi_map[i];
    if (stor > 0.0) return false;
    stor = g.gw_array_porosity[i];
    return true;
}

// Fills the band of the zone from depth `from` down to `to` (cm) at field capacity, its water
// joining the zone's; returns the water filled (cm).
double fill_band(main_var_struct* var, int i, const zone_layers& z, double from, double to) {
    return soil_zone_fill(var, i, z.top, z.fc1, z.fc2, from, to);
}

// Water that enters (positive) or leaves the zone's bottom: into bottomfav and, outside fixed
// heads, the recharge map.
void to_recharge(main_var_struct* var, int i, double w) {
    soil_zone_drain(var, i, w, var->subsurface->gwbound[i] != 2);
}

// The zone's moisture kept within its porosity and residual moisture.
void limit_zone(main_var_struct* var, int i, const zone_layers& z) {
    const soil_state& s = *soil_view(var);
    const double sd = s.soil_depth[i];
    const double theta = s.Ws1[i] / sd;
    const double in1 = std::min(sd, z.top), in2 = std::max(sd - z.top, 0.0);
    double upper = 0.0, lower = 0.0;
    if (sd <= z.top || !input_view(var)->inf_layered_soil) {
        upper = in2 > 0.0 ? (z.por1 * in1 + z.por2 * in2) / sd : z.por1;
        lower = in2 > 0.0 ? (z.res1 * in1 + z.res2 * in2) / sd : z.res1;
    } else {
        const double t2 = sd >= z.moist ? z.moist - z.top : in2;
        upper = (z.por1 * z.top + z.por2 * t2) / (z.top + t2);
        lower = (z.res1 * z.top + z.res2 * t2) / (z.top + t2);
    }
    double l1 = 0.0, l2 = 0.0;
    if (theta > upper) {
        l1 = z.por1, l2 = z.por2;
    } else if (theta < lower) {
        l1 = z.res1, l2 = z.res2;
    } else {
        return;
    }
    // A zone within layer 1 holds nothing in layer 2, so that the water moved is exactly the
    // excess over the limit.
    to_recharge(var, i, soil_zone_set(var, i, l1 * in1, in2 > 0.0 ? l2 * in2 : 0.0));
}

// Step 5.4 for cell i, but for the totals (the caller adds them in cell order) and the run's
// exfiltration flag (the caller sets it from the cells' marks): writes only cell i.
void accounting_zone(main_var_struct* var, int i) {
    subsurface_state& g = *var->subsurface;
    const soil_state& s = *soil_view(var);
    const channel_state& ch = *chan_view(var);
    const zone_layers z = zone_of(var, i);
    double r = g.elevgw[i] - g.elevgw_old[i];
    const double d = (var->elev[i] - g.elevgw[i]) * 100.0;
    double sd = s.soil_depth[i];
    const double theta = s.gw_inf_redist_theta != nullptr ? s.gw_inf_redist_theta[i] : 0.0;
    if (d > kTiny && sd < d) {
        const double o = sd;
        sd = d;
        if (d > z.moist) sd = z.moist;
        soil_set_zone_depth(var, i, sd);
        if (d > z.moist) {
            if (o < z.moist) {
                const double w = fill_band(var, i, z, o, z.moist);
                to_recharge(var, i, -w);
                r += (z.moist - o) / 100.0;
            }
            g.gw_unsat_exchange[i] += theta * r * 100.0;
        } else if (r < kTiny) {
            const double w = fill_band(var, i, z, o, sd);
            to_recharge(var, i, -w);
        }
    } else if (d > kTiny && sd > d) {
        sd = d;
        soil_set_zone_depth(var, i, sd);
    } else if (d <= kTiny) {
        // Water reaching the surface inside a lake is the lake's.
        const bool chan_lake = ch.lakes_present && ch.lake_mask[i] != 0;
        const bool ov_lake = var->overland_opts->overland_lake_map &&
                             overland_view(var)->oland_lake_mask != nullptr &&
                             overland_view(var)->oland_lake_mask[i] != 0;
        if (!chan_lake && !ov_lake) soil_set_exfil(var, i, 1);
        to_recharge(var, i, s.Ws1[i]);
        soil_zone_empty(var, i);
        sd = 0.0;
    }
    // A table that rose from below the zone into it (or to the ground) took in the soil water
    // between its old depth and the zone, which the soil no longer holds.
    const double d_old = (var->elev[i] - g.elevgw_old[i]) * 100.0;
    if (d <= z.moist && d_old > z.moist) g.gw_unsat_exchange[i] += theta * (d_old - z.moist);
    if (sd > kTiny) limit_zone(var, i, z);
}

// Step 5: a run with soil-moisture accounting. False after an error.
bool accounting_step(main_var_struct* var, double dt) {
    subsurface_state& g = *var->subsurface;
    const double A = var->gridsize * var->gridsize;
    const int n = var->num_cells;
    const bool team = n >= kParallelHeavy;
    // The problem's text names no cell: printed once per cell after the loop, the screen is
    // the same as from a serial loop.
    const int replaced = static_cast<int>(blocked_sums<1>(n, team, [&](int lo, int hi, auto& sum) {
        for (int i = lo; i <= hi; ++i) {
            if (accounting_storage(var, i, zone_of(var, i))) sum[0] += 1.0;
            g.elevgw_old[i] = g.elevgw[i];
        }
    })[0]);
    if (var->toolbox_mode != 1)
        for (int k = 0; k < replaced; ++k)
            std::puts(subsurface_msg::kStorageProblem);
    gw_solver_view v = solver_view(var, dt);
    v.order = 1;
    g.tot_gw_inputs += groundwater(v);
    if (errptr.stop) return false;
    book_held_exchange(var, false);
    soil_clear_exfiltration(var);
    // The head change of a cell whose storage is not the aquifer's porosity holds more (or
    // less) water than the heads show at that porosity: keep the difference with the aquifer.
    for (int i = 1; i <= n; ++i)
        if (g.STOR[i] != g.gw_array_porosity[i])
            g.gw_extra_storage_vol +=
                (g.STOR[i] - g.gw_array_porosity[i]) * (g.elevgw[i] - g.elevgw_old[i]) * A;
    for (int i = 1; i <= n; ++i) {
        soil_set_exfil(var, i, 0);
        g.gw_unsat_exchange[i] = 0.0;
        book_recharge(var, i, A);
        if (std::isnan(g.elevgw[i])) {
            raise_error(ERR_STOP, subsurface_msg::kHeadNaNAfterSolve, i);
            main_err(&errptr);
            return false;
        }
    }
    team_for(n, team, [&](int i) { accounting_zone(var, i); });
    const int* exfil = soil_view(var)->yes_exfil;
    for (int i = 1; i <= n; ++i) {
        soil_book_gw_to_unsat(var, g.gw_unsat_exchange[i] / 100.0 * A);
        g.tot_unsat_to_gw_vol += g.gw_unsat_exchange[i] / 100.0 * A;
        if (exfil[i] == 1) g.gw_exfiltration = 1;
    }
    return true;
}

// Step 6: leakage, pumping and the held-head flux of the step.
void step_totals(main_var_struct* var, double dt) {
    subsurface_state& g = *var->subsurface;
    const int* exfil = soil_view(var)->yes_exfil;
    const double A = var->gridsize * var->gridsize;
    g.gw_exfiltration = 0;
    for (int i = 1; i <= var->num_cells; ++i) {
        g.tot_gw_leakage += g.qrecharge[i] * dt * A;
        g.tot_gw_pumping += g.qwell[i] * dt * A;
        if (g.qwell[i] > 0.0 && g.pump_vol != nullptr) g.pump_vol[i] += g.qwell[i] * dt * A;
        if (g.gwbound[i] == 2) g.tot_gw_head_bound_flux += g.gw_flux[i];
        g.gw_flux[i] = 0.0;
        if (exfil != nullptr && exfil[i] == 1) g.gw_exfiltration = 1;
    }
}

// Step 8.2: idle channels that only lose. False after an error.
bool idle_losses(main_var_struct* var, double dt) {
    const channel_state& ch = *chan_view(var);
    int n_bad = 0, l_bad = 0;
    if (!chan_idle_losses(var, dt, n_bad, l_bad)) {
        raise_error(ERR_STOP, subsurface_msg::kIdleChannelArea, n_bad, l_bad);
        main_err(&errptr);
        return false;
    }
    double* river = var->subsurface->river_source;
    fixed_array_2d<double>& g_av = var->subsurface->av_qriv;
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k) {
            const int l = ch.gst_link[s][k], n = ch.gst_node[s][k];
            if (is_structure_lake_or_flooded(ch.ltype[l]) || n > ch.nx[l]) continue;
            const double q = ch.gst_qriv[s][k] * dt * ch.chan_dx[l] * ch.gst_pct[s][k];
            river[ch.gst_gnum[s][k]] += q;
            if (g_av != nullptr) g_av[n][l] += q; // the node's volume for the exchange output
        }
    return true;
}

// Step 8.4: a gaining stream starts the channels, on a step of at most an hour that is a whole
// number of base steps, so that the channel clock stays on the loop's passes: the step's length
// (s), which the run's scheduler starts them on after the step.
double start_channels(main_var_struct* var) {
    double step = quality_view(var)->chan_con_trans ? var->dt : var->subsurface->gw_clock.dt;
    while (step > kMaxChanDt)
        step /= 2.0;
    if (var->dt > 0.0) {
        const double k = std::floor(step / var->dt + 1e-9);
        step = k < 1.0 ? var->dt : k * var->dt;
    }
    return step;
}

// Step 8: the exchange of idle channels; a gaining stream that starts them goes into `report`.
// False after an error.
bool idle_channels(main_var_struct* var, double dt, step_report& report) {
    const channel_state& ch = *chan_view(var);
    subsurface_state& g = *var->subsurface;
    if (!(input_view(var)->chan_explic && (chan_view(var)->stream_loss || ch.lake_gw_exchange) &&
          ch.chan_active == 0))
        return true;
    const int status = chan_exchange_with_aquifer(var);
    if (!chan_idle_aquifer_exchange(var, status, dt)) return false;
    if (status == 2 && ch.qriv != nullptr && g.river_source != nullptr && !idle_losses(var, dt))
        return false;
    if (status == 1 && g.river_source != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            g.river_source[i] = 0.0;
    if (status == 1) {
        report.note(step_report::channels_start);
        report.channels_step = start_channels(var);
    } else if (status == 2) {
        ex_section_all(var, 1);
    }
    return !errptr.stop;
}

} // namespace

void gw_warn_static_heads(main_var_struct* var) {
    if (var->subsurface->gw_simulation == 1 && !input_view(var)->inf_richards &&
        !input_view(var)->sm_accounting)
        std::printf(subsurface_msg::kStaticHeads);
}

void gw_book_pending_exchange(main_var_struct* var) {
    subsurface_state& g = *var->subsurface;
    if (var->subsurface->gw_simulation != 1 || g.gwbound == nullptr) return;
    tally_exchange(var);
    if (!input_view(var)->inf_richards && !input_view(var)->sm_accounting) {
        book_held_exchange(var, true);
        return;
    }
    book_held_exchange(var, false);
    // What the next solve would have taken in: the aquifer owes it to the channels and lakes,
    // and the soil above has already given (or taken) the exchange of the last update of its
    // columns or zone, and the zone's drainage since.
    const double A = var->gridsize * var->gridsize;
    double q = 0.0;
    const bool zone = !input_view(var)->inf_richards && soil_view(var)->bottomfav != nullptr;
    for (int i = 1; i <= var->num_cells; ++i) {
        q += take_exchange(var, i);
        if (g.gw_unsat_exchange != nullptr && !held(g.gwbound[i])) {
            q -= g.gw_unsat_exchange[i] / 100.0 * A;
            g.gw_unsat_exchange[i] = 0.0;
        }
        // What drained from the accounting zone since the last step has left the soil.
        if (zone) {
            if (!held(g.gwbound[i])) q -= soil_view(var)->bottomfav[i] / 100.0 * A;
            book_recharge(var, i, A);
        }
    }
    g.gw_pending_out_vol += q;
    g.tot_gw_inputs -= q;
}

void gw_book_event_exchange(main_var_struct* var) {
    subsurface_state& g = *var->subsurface;
    const channel_state& ch = *chan_view(var);
    if (var->subsurface->gw_simulation != 1 || g.gwbound == nullptr) return;
    // The channels and lakes already hold (or miss) this water; the aquifer takes it at its
    // next step, whose tally books it into the run's totals.
    if (river_tallied(var) && g.river_event_booked != nullptr)
        for (int i = 1; i <= var->num_cells; ++i) {
            if (g.gwbound[i] != 4) continue;
            chan_book_gw_event_exchange(var, false, g.river_source[i] - g.river_event_booked[i]);
            g.river_event_booked[i] = g.river_source[i];
        }
    if (lakes_tallied(var) && g.lake_event_booked != nullptr)
        for (int i = 1; i <= var->num_cells; ++i) {
            if (ch.lake_mask[i] <= 0) continue;
            chan_book_gw_event_exchange(var, true, g.lake_source[i] - g.lake_event_booked[i]);
            g.lake_event_booked[i] = g.lake_source[i];
        }
}

void gw_exchange_event_start(main_var_struct* var) {
    subsurface_state& g = *var->subsurface;
    if (var->subsurface->gw_simulation != 1 || g.gwbound == nullptr || !river_tallied(var) ||
        g.river_event_booked == nullptr)
        return;
    // The channels took or gave this water before the event: its totals start without it.
    for (int i = 1; i <= var->num_cells; ++i)
        if (g.gwbound[i] == 4) g.river_event_booked[i] = g.river_source[i];
}

step_report mainloop_groundwater(main_var_struct* var) {
    subsurface_state& g = *var->subsurface;
    if (var->subsurface->gw_simulation != 1 || !g.gw_clock.due(var->now, var->time_tol) ||
        var->snow_opts->snow_calibrate == 1)
        return {};
    const double dt = (g.gw_clock.next - g.gw_clock.last) * kSecondsPerDay;
    g.gw_exfiltration = 0;

    xy_input& xy = var->options->xy_input;
    if (xy.do_gw()) {
        double gained = 0.0, lost = 0.0;
        xy.put_gwts(g.elevgw, g.STOR, var->gridsize, gained, lost, var->now);
        g.tot_gw_xy_bound_gain += gained;
        g.event_gw_xy_bound_gain += gained;
        g.tot_gw_xy_bound_loss += lost;
        g.event_gw_xy_bound_loss += lost;
    }

    tally_exchange(var);
    if (input_view(var)->inf_richards) {
        if (!richards_step(var, dt)) return {};
    } else if (input_view(var)->sm_accounting) {
        if (!accounting_step(var, dt)) return {};
    } else {
        // No soil model: the heads stay, and the exchange tallied above is the boundary's.
        book_held_exchange(var, true);
    }

    step_totals(var, dt);

    // Water the aquifer gives back between events starts a wet period (the BMPs follow), once
    // the step is over: the idle channels' exchange below reads none of the clocks and soil
    // stores it moves.
    step_report report;
    if (g.gw_exfiltration == 1 && soil_view(var)->event_running == 0 &&
        soil_view(var)->wet_period == 0) {
        report.note(step_report::water_arrived | step_report::bmp_follows);
    }

    if (!idle_channels(var, dt, report)) return report;

    g.gw_clock.ran(var->now);
    return report;
}

void gw_recharge_event_start(main_var_struct* var) {
    double pending = 0.0;
    const subsurface_state& g = *var->subsurface;
    const double* fav = soil_view(var)->bottomfav;
    if (var->subsurface->gw_simulation && fav != nullptr && g.gwbound != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            if (g.gwbound[i] != 2) pending += fav[i];
    var->subsurface->event_bottomfav_sum = -pending;
}

void gw_note_exfiltration(main_var_struct* var) {
    var->subsurface->gw_exfiltration = 1;
}

void gw_clear_recharge(main_var_struct* var, int i) {
    var->subsurface->qrecharge[i] = 0.0;
}

void gw_take_unsat_exchange(main_var_struct* var, int i, double exchange) {
    var->subsurface->gw_unsat_exchange[i] = exchange;
}

void gw_lower_bottom(main_var_struct* var, int i, double depth) {
    var->subsurface->bottom_elev[i] -= depth;
}

void subsurface_event_end(main_var_struct* var) {
    gw_book_event_exchange(var);
    const double* fav = soil_view(var)->bottomfav;
    if ((input_view(var)->sm_accounting || input_view(var)->inf_richards) && fav != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            var->subsurface->event_bottomfav_sum += fav[i];
    if (var->subsurface_opts->storm_sewer) sewer_note_initial_volume(var);
}

void subsurface_run_end(main_var_struct* var) {
    gw_book_pending_exchange(var);
}

void gw_restart_exchange_volumes(main_var_struct* var) {
    fixed_array_2d<double>& vol = var->subsurface->av_qriv;
    if (vol == nullptr) return;
    for (int i = 1; i <= input_view(var)->num_gwflux_locations; ++i)
        vol[input_view(var)->gwfnode[i]][input_view(var)->gwflink[i]] = 0.0;
}
