#include "quality/ov_con_sources.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/con_handover.h"
#include "overland/overland_view.h"
#include "quality/nutrients.h"
#include "quality/ov_con_cells.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sed_constituents.h"
#include "soil/con_handover.h"
#include "soil/layered.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kDaySeconds = 86400.0;
constexpr double kMmPerHourToMs = 3600000.0;
constexpr double kUptakeMinDepth = 1e-4; // m; thinner water takes nothing up

// How a release that would take the cell below zero treats the rest of its store.
enum class on_cut { empty, keep_rest };

// Releases from `store` the share gathered over T seconds into the working mass m: with
// sign +1 the store adds to the cell, with -1 it removes. Returns the signed mass that
// entered m. A release that would leave m negative is cut so that m ends at exactly 0; the
// store then empties, or keeps its uncut rest, and `cut` is set.
double release(double& m, double& store, double dt, double T, double sign,
               on_cut rest = on_cut::empty, bool* cut = nullptr) {
    if (std::fabs(store) <= kTiny) return 0.0;
    const double s = time_check(dt, T, store);
    double delta = sign * s;
    if (m + delta < 0.0) {
        delta = -m;
        store = rest == on_cut::keep_rest ? store - delta * sign : 0.0;
        m = 0.0;
        if (cut) *cut = true;
        return delta;
    }
    store -= s;
    m += delta;
    return delta;
}

// The interval since a clock last fired (s), and the clock moved on to `next`.
double fire(process_clock& c, double now, double next) {
    const double interval = (now - c.last) * kDaySeconds;
    c.last = now;
    c.next = next;
    return interval;
}

} // namespace

double time_check(double dt, double T, double P) {
    if (dt - T >= 0.0 || std::fabs(dt - T) <= 0.5) return P;
    return P * dt / T;
}

namespace {

// True between the sediment step and the transport step of a constituent step: the cells'
// sediment-partitioned totals then hold the attached part only, and the transport adds the
// dissolved mass (rain and infiltration included) back; at any other time they hold both, and
// what joins or leaves the water joins or leaves them at once.
bool attached_only(const main_var_struct* var) {
    return var->quality->ov_con_clock.due(var->now, var->time_tol);
}

} // namespace

void precip_source(main_var_struct* var, int i, double dt) {
    quality_state& q = *var->quality;
    const double area = var->gridsize * var->gridsize;
    const double* rate = var->forcing_opts->interception == 1 ? forcing_view(var)->ri_eff.get()
                                                              : forcing_view(var)->ri.get();
    const double c = q.precip_conc[i];
    double* mass = q.ov_mass[i];
    double* conc = var->quality->ov_conc[i];
    const double* h_old = overland_view(var)->h_old;
    double* total = var->quality_opts->sediment_contam && !attached_only(var)
                        ? q.sed_bound_suspended_mass[i]
                        : nullptr;
    double gained = 0.0; // g
    for (int j = 1; j <= var->num_cells; ++j) {
        if (con_cell_lake_or_leaving(var, j)) continue;
        const double r = rate[j] / kMmPerHourToMs;
        const double m = c * r * area * dt;
        mass[j] += m;
        if (total != nullptr) total[j] += m;
        gained += m;
        const double depth = r * dt + h_old[j];
        if (depth > kTiny) conc[j] = mass[j] / (depth * area);
    }
    // The mass is in the water now, so it is in the books now: booked on its release over the
    // next transport steps, rain on a cell that a lake took meanwhile (which releases nothing)
    // stayed out of them for good.
    q.OV_PRECIP_MASS[i] += gained / 1000.0;
    q.GLOBAL_PRECIP_MASS[i] += gained / 1000.0;
    q.event_ov_precip_mass[i] += gained / 1000.0;
}

void inf_source(main_var_struct* var, int i) {
    quality_state& q = *var->quality;
    double* mass = q.ov_mass[i];
    double* conc = var->quality->ov_conc[i];
    double* src = q.ov_infil_src[i];
    // A nutrient species hands its mass to its own soil pool, one without a pool to none.
    const int pool = ntr_soil_row(var, i);
    double* soil_in = pool >= 1 ? q.soil_infil_dmt[pool] : nullptr;
    const double* h = overland_view(var)->h;
    const double* vol = soil_view(var)->ov_infil_vol;
    double* total = var->quality_opts->sediment_contam && !attached_only(var)
                        ? q.sed_bound_suspended_mass[i]
                        : nullptr;
    for (int j = 1; j <= var->num_cells; ++j) {
        if (con_cell_lake_or_leaving(var, j)) {
            src[j] = 0.0;
        } else if (mass[j] > kTiny && h[j] < kTiny && vol[j] > kTiny) {
            // All the water went into the soil: so does all the mass, at once. The cell's
            // total (dissolved and attached), which the next sediment step re-partitions,
            // loses it too.
            const double m = mass[j];
            mass[j] = conc[j] = 0.0;
            if (soil_in != nullptr) soil_in[j] += m;
            q.ov_infil_dmt[i] += m;
            if (total != nullptr) total[j] = std::max(total[j] - m, 0.0);
        } else {
            src[j] += vol[j] * conc[j];
        }
    }
}

// Water held in the mixing layer of cell j (m) and the layer's top-layer mass, for the uptake
// under soil transport.
double mixing_layer_water(main_var_struct* var, int j) {
    const input_state& in = *input_view(var);
    const soil_state& s = *soil_view(var);
    if (in.inf_redist) return var->quality->con_layer_thickness[1] * s.THETA[j][1];
    if (in.inf_layered_soil) {
        const double first = ly(s.soil_layers[s.soiltype[j]], LY_THICKNESS, 1);
        const double mix = soil_view(var)->mixing_layer_depth;
        var->quality->con_layer_thickness[1] = (mix > kTiny && mix < first ? mix : first) / 100.0;
        return var->quality->con_layer_thickness[1] * s.THETA[j][1];
    }
    return soil_view(var)->mixing_layer_depth / 100.0 * s.theta_all[j];
}

void ov_first_order_uptake_source(main_var_struct* var, int i, double dt) {
    quality_state& q = *var->quality;
    const double A = var->gridsize * var->gridsize;
    const double* h = overland_view(var)->h;
    const double* k = q.ov_uptake_coef_grid[i];
    const double* conc = var->quality->ov_conc[i];
    const double* Cs = q.soil_surface_conc[i];
    double* soil = q.soil_column_mass[i];
    double* src = q.ov_uptake_src[i];
    const bool soil_transport = var->quality_opts->soil_con_trans != 0;
    for (int j = 1; j <= var->num_cells; ++j) {
        if (con_cell_in_lake(var, j) || h[j] <= kUptakeMinDepth || soil[j] <= kTiny) continue;
        const double C = conc[j];
        const double V = A * h[j];
        double I = 0.0;
        if (soil_transport) {
            // Exchange with the pore water of the mixing layer, either way.
            const double m1 = q.soil_mass[i][j][1];
            const double W = mixing_layer_water(var, j);
            const double Cp = W > kTiny ? q.soil_fd[i][j][1] * m1 / (A * W) : 0.0;
            I = (Cp - C) * k[j] * A * dt;
            if (I > 0.0) {
                I = std::min(I, m1);
                const double excess = (C * V + I) / V - Cp;
                if (excess > kTiny) I -= excess * V;
            } else {
                I = std::max(I, -q.ov_mass[i][j]);
            }
        } else if (Cs[j] - C > 0.0) {
            I = std::min(k[j] * (Cs[j] - C) * A * dt, soil[j]);
            // The runoff never takes up past the soil's own concentration.
            const double excess = (C * V + I) / V - Cs[j];
            if (excess > kTiny) I -= excess * V;
        }
        src[j] += I;
        soil[j] -= I;
    }
}

void ov_first_order_decay_source(main_var_struct* var, int i, double dt) {
    quality_state& q = *var->quality;
    const double A = var->gridsize * var->gridsize;
    const double* h = overland_view(var)->h;
    const double* h_old = overland_view(var)->h_old;
    const double* k = q.ov_decay_coef_grid[i];
    const double* conc = var->quality->ov_conc[i];
    double* src = q.ov_decay_src[i];
    for (int j = 1; j <= var->num_cells; ++j) {
        if (con_cell_in_lake(var, j) || h[j] < kTiny || conc[j] < kTiny) continue;
        src[j] += conc[j] * k[j] * ((h_old[j] + h[j]) / 2.0) * A * dt;
        // Decay never takes more than the water holds at the lesser depth.
        src[j] = std::min(src[j], std::min(h[j], h_old[j]) * A * conc[j]);
    }
}

void ov_chan_lat_source(main_var_struct* var, int i) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    if (!ch.gst_Vlat || !q.chan_qlat_mass || ch.chan_conc[i] == nullptr) return;
    const double* conc = q.ov_conc[i];
    const double* node_conc = ch.chan_conc[i];
    double* src = q.ov_qlat_src[i];
    const bool sediment = q.constituent_type[i] == CON_SEDIMENT;
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int n = 1; n <= ch.gst_ncellsingrid[s]; ++n) {
            const int link = ch.gst_link[s][n];
            const int node = ch.gst_node[s][n];
            const int c = ch.gst_gnum[s][n];
            if (is_structure_lake_or_flooded(ch.ltype[link]) || con_cell_in_lake(var, c)) continue;
            const double V = ch.gst_Vlat[s][n];
            const int flat = node + ch.node_dim * link;
            const double M = (V >= 0.0 ? conc[c] : node_conc[flat]) * V;
            q.chan_qlat_mass[i][flat] += M;
            src[c] += M;
            if (sediment) sed_con_lateral(var, i, link, node, M);
        }
}

namespace {

// The overland reactions and the exchange with the soil pools, each at its clock; `every` is
// the clocks' interval (days).
void nutrient_hooks(main_var_struct* var, double every) {
    quality_state& q = *var->quality;
    nutr_main& nutr = *q.nutr;
    const double now = var->now, tol = var->time_tol;
    if (q.kinetics_clock.due(now, tol)) {
        q.kinetics_dt = now - q.kinetics_clock.last;
        nutr.update_hmet(var, q.kinetics_dt);
        nutr.ov.kinetics(q.kinetics_dt);
        q.kinetics_clock.last = now;
        q.kinetics_clock.next = now + every;
    }
    if (var->quality_opts->soil_con_trans && q.soil_interact_clock.due(now, tol)) {
        q.soil_interact_dt = now - q.soil_interact_clock.last;
        nutr.update_hmet(var, q.soil_interact_dt);
        const double* rain = var->forcing_opts->interception ? forcing_view(var)->ri_eff.get()
                                                             : forcing_view(var)->ri.get();
        nutr.ov.Interact_Soils(var, nutr.met, q.soil_interact_dt, rain);
        q.soil_interact_clock.last = now;
        q.soil_interact_clock.next = now + every;
    }
}

// The signed share of the pending reaction mass over dt (s); a loss takes no more than the
// mass m holds.
void release_kinetics(main_var_struct* var, int i, int j, double dt, double& m) {
    quality_state& q = *var->quality;
    double& pending = q.ov_kvl_src[i][j];
    double K = time_check(dt, q.kinetics_dt * kDaySeconds, pending);
    if (m + K < 0.0) K = -m;
    pending -= K;
    m += K;
    if (K > 0.0)
        q.ov_kvl_dmt_in[i] += K;
    else
        q.ov_kvl_dmt_out[i] -= K;
}

} // namespace

double ov_source_dmdt(main_var_struct* var, int i, int j, double dt) {
    quality_state& q = *var->quality;
    if (con_cell_in_lake(var, j)) return 0.0;
    // m is a working copy of the cell's mass, for the cut; the transport applies the rate.
    double m = q.mass_ov_cell[j];
    const double m0 = m;
    const double now = var->now;
    const bool soil = var->quality_opts->soil_con_trans != 0;
    const double& exfil = soil_view(var)->ov_exfil_con_mass[i][j];
    if (var->subsurface_opts->water_table && soil_view(var)->yes_exfil &&
        soil_view(var)->yes_exfil[j] && std::fabs(exfil) > kTiny) {
        const double last =
            var->quality_opts->soil_con_trans ? q.soil_con_clock.last : q.ov_con_clock.last;
        const double X = time_check(dt, (now - last) * kDaySeconds, exfil);
        m += X;
        soil_exfil_con_mass_taken(var, i, j, X);
        q.ov_exfil_dmt[i] += X;
    }
    if (q.constituent_type[i] == CON_CONTAMINANT && q.contam_table) {
        double& uptake = q.ov_uptake_src[i][j];
        bool cut = false;
        const double U = release(m, uptake, dt, q.uptake_dt, 1.0, on_cut::keep_rest, &cut);
        q.ov_uptake_dmt[i] += U;
        if (soil) q.soil_exchange_dmt[i][j] += U;
        if (cut) {
            // The soil store already holds this uptake towards the soil; the part the water
            // could not give goes back to it. Soil layers take only what was released.
            if (!soil) q.soil_column_mass[i][j] += uptake;
            uptake = 0.0;
        }
        q.ov_decay_dmt[i] -= release(m, q.ov_decay_src[i][j], dt, q.decay_dt, -1.0);
    }
    if (q.constituent_type[i] == CON_NUTRIENT && q.nutr) {
        release_kinetics(var, i, j, dt, m);
        if (soil) {
            const double T = q.soil_interact_dt * kDaySeconds;
            q.ov_uptake_dmt[i] += release(m, q.ov_uptake_src[i][j], dt, T, 1.0);
            q.ov_decay_dmt[i] -= release(m, q.ov_decay_src[i][j], dt, T, -1.0);
        }
    }
    if (var->quality_opts->sediment_contam && q.ov_sed_src[i] != nullptr) {
        // The re-partitioning's dissolved share; a cut keeps the rest pending.
        const double T = (now - q.ov_con_clock.last) * kDaySeconds;
        q.ov_sed_source_dmt[i] += release(m, q.ov_sed_src[i][j], dt, T, 1.0, on_cut::keep_rest);
    }
    const double I = release(m, q.ov_infil_src[i][j], dt, q.inf_src_dt, -1.0);
    q.ov_infil_dmt[i] -= I;
    if (soil) {
        const int pool = ntr_soil_row(var, i);
        if (pool >= 1) q.soil_infil_dmt[pool][j] -= I;
    }
    if (!input_view(var)->chan_explic) {
        if (j == var->outlet_cell)
            q.ov_out_dmt[i] -= release(m, q.ov_exit_mass[i], dt, q.ov_exit_dt, -1.0);
    } else {
        // The channel holds this mass already, and the channel routing took the water from
        // the cell at once: all of it leaves in this step (a cut keeps the rest pending).
        q.ov_qlat_dmt[i] -= release(m, q.ov_qlat_src[i][j], dt, 0.0, -1.0, on_cut::keep_rest);
    }
    return (m - m0) / dt;
}

void ov_con_release_channel_handover(main_var_struct* var) {
    quality_state& q = *var->quality;
    if (!quality_view(var)->ov_con_trans || !input_view(var)->chan_explic ||
        q.ov_qlat_src == nullptr || q.ov_mass == nullptr)
        return;
    const bool attached = var->quality_opts->sediment_contam != 0;
    for (int i = 1; i <= q.num_constituents; ++i) {
        if (q.constituent_type[i] == CON_SOIL_NUTRIENT) continue;
        // In cell order, for a total that does not depend on the thread count.
        double released = 0.0;
        for (int j = 1; j <= var->num_cells; ++j) {
            if (con_cell_lake_or_leaving(var, j)) continue;
            double& m = q.ov_mass[i][j];
            const double before = m;
            release(m, q.ov_qlat_src[i][j], 0.0, 0.0, -1.0, on_cut::keep_rest);
            // The total mass of a cell holds its dissolved mass too.
            if (attached && q.sed_bound_suspended_mass[i] != nullptr)
                q.sed_bound_suspended_mass[i][j] -= before - m;
            released += before - m;
        }
        q.OV_QLAT_MASS[i] += released / 1000.0;
        q.event_ov_qlat_mass[i] += released / 1000.0;
    }
}

void mainloop_ov_source_term(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    const double now = var->now;
    const double tol = var->time_tol;
    const int n = q.num_constituents;
    if (var->raining && q.precip_src_clock.due(now, tol)) {
        // The rain step puts r x (the overland step) on a cell at every overland step: the
        // mass goes with that water, over whole overland steps, not over a difference of
        // Julian days (up to 1e-5 s off, a concentration error of 1e-6 and more).
        const double interval = (now - q.precip_src_clock.last) * kDaySeconds;
        const double step_s = overland_view(var)->clock.dt;
        const double steps = step_s > 0.0 ? std::round(interval / step_s) : 0.0;
        const double dt = steps >= 1.0 ? steps * step_s : interval;
        for (int i = 1; i <= n; ++i)
            precip_source(var, i, dt);
        fire(q.precip_src_clock, now, overland_view(var)->clock.next);
        q.precip_src_dt = dt;
    }
    if (q.inf_src_clock.due(now, tol)) {
        // Suspended sediment stays on the surface as the water soaks in: it settles there.
        for (int i = 1; i <= n; ++i)
            if (q.constituent_type[i] != CON_SEDIMENT) inf_source(var, i);
        soil_infil_vol_taken(var);
        q.inf_src_dt = fire(q.inf_src_clock, now, soil_view(var)->inf_clock.next);
    }
    const double step = q.ov_con_clock.dt_days;
    const double factor = quality_view(var)->kinetics_timestep_factor;
    if (q.contam_table && q.uptake_clock.due(now, tol)) {
        const double dt = (now - q.uptake_clock.last) * kDaySeconds;
        for (int i = 1; i <= n; ++i)
            if (q.constituent_type[i] == CON_CONTAMINANT) ov_first_order_uptake_source(var, i, dt);
        const double next = now + step * (var->quality_opts->soil_con_trans ? 1.0 : factor);
        q.uptake_dt = fire(q.uptake_clock, now, next);
    }
    if (q.contam_table && q.decay_clock.due(now, tol)) {
        const double dt = (now - q.decay_clock.last) * kDaySeconds;
        for (int i = 1; i <= n; ++i)
            if (q.constituent_type[i] == CON_CONTAMINANT) ov_first_order_decay_source(var, i, dt);
        q.decay_dt = fire(q.decay_clock, now, now + factor * step);
    }
    if (var->quality_opts->nutrients && q.nutr) nutrient_hooks(var, factor * step);
    if (!input_view(var)->chan_explic) {
        if (q.ov_exit_clock.due(now, tol)) {
            const int out = var->outlet_cell;
            for (int i = 1; i <= n && out >= 1 && out <= var->num_cells; ++i)
                q.ov_exit_mass[i] +=
                    var->quality->ov_conc[i][out] * overland_view(var)->ov_exit_vol;
            ov_exit_vol_taken(var);
            q.ov_exit_dt = fire(q.ov_exit_clock, now, now + step);
        }
    }
}

step_report mainloop_ov_contam_pointsource(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans || !var->quality_opts->ov_point_source) return {};
    const double now = var->now;
    if (var->quality->ov_con_clock.next - now >= var->time_tol) return {};
    // No input fills the point discharges (q_cell_point stays 0), so no water is added here;
    // what the card does is keep the overland and infiltration steps at the base step.
    step_report report;
    report.note(step_report::point_sources_due);
    return report;
}
