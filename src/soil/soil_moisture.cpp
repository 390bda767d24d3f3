#include "soil/soil_moisture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <omp.h>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "overland/soil_cells.h"
#include "snow/frozen_soil.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/soil_messages.h"
#include "soil/soil_state.h"

namespace {

enum class sm_mode { redist, layered };

// Water bounds of an accounting layer, as volume fractions.
struct water_bounds {
    double phi = 0, fc = 0, wp = 0, thr = 0;
};

// The accounting layers of a cell for one step.
struct cell_account {
    int layers = 1;        // 1, or 2 when a lower layer has thickness
    double d1 = 0, d2 = 0; // thicknesses, cm
    double D = 0;          // depth the evapotranspiration demand is shared over, cm
    bool spans3 = false;   // three-layer runs: the lower layer reaches into soil layer 3
    water_bounds top, low;
};

// Brooks-Corey unsaturated conductivity at relative saturation se, exponent 3 + 2/lambda.
double unsat_k(double ks, double se, double e_cond) {
    return ks * std::pow(se, e_cond);
}

double relative(double theta, const water_bounds& b) {
    return (theta - b.thr) / (b.phi - b.thr);
}

[[gnu::always_inline]] inline cell_account account_of(const sm_arrays& a, sm_mode mode, int i) {
    cell_account c;
    const double depth = a.soil_depth[i];
    double top_depth = 0.0;
    if (mode == sm_mode::redist) {
        top_depth = a.top_layer_depth;
        c.D = a.soil_moist_depth;
        c.top = {a.phi_map[i], a.field_capacity[i], a.Wp[i], a.thr_map[i]};
        c.low = c.top;
    } else {
        const layered& s = a.soil_layers[a.soiltype[i]];
        top_depth = ly(s, LY_THICKNESS, 1);
        c.D = top_depth + ly(s, LY_THICKNESS, 2);
        c.spans3 = depth >= c.D;
        for (int k = 1; k <= 2; ++k) {
            water_bounds& b = k == 1 ? c.top : c.low;
            b = {ly(s, LY_POROSITY, k), ly(s, LY_FIELD_CAP, k), ly(s, LY_WILTING, k),
                 ly(s, LY_RESIDUAL, k)};
        }
    }
    if (depth <= top_depth) {
        c.d1 = depth;
    } else {
        c.layers = 2;
        c.d1 = top_depth;
        c.d2 = depth - top_depth;
    }
    return c;
}

// Share of the demand a layer holding `water` (cm) over `d` cm can give.
double et_factor(double water, double d, const water_bounds& b, bool deardorff) {
    double f = 0.0;
    if (deardorff)
        f = water <= b.thr * d ? 0.0 : water / (b.fc * d);
    else if (water >= b.fc * d)
        f = 1.0;
    else if (water <= b.wp * d)
        f = 0.0;
    else
        f = (water - b.wp * d) / ((b.fc - b.wp) * d);
    return std::min(f, 1.0);
}

// Below field capacity a layer holds its water.
bool holds(double theta, double fc, sm_mode mode) {
    return mode == sm_mode::redist ? theta <= fc : theta - fc < 1e-16;
}

// Drainage (cm) out of the top layer and out of the bottom of a two-layer account over dt
// seconds, before the saturation and residual clamps.
[[gnu::always_inline]] inline void drainage(const sm_arrays& a, const infil_cells& cells,
                                            sm_mode mode, int i, const cell_account& c, double I,
                                            double dt, double& Q1, double& Q2) {
    const double theta1 = a.Ws1_L1[i] / c.d1;
    const layered* s = mode == sm_mode::layered ? &a.soil_layers[a.soiltype[i]] : nullptr;
    // Conductivity of soil layer k (three-layer runs, cm/h) at relative saturation se.
    auto layer_k = [&](int k, double se) {
        const double K = unsat_k(ly(*s, LY_KS, k), se, 3.0 + 2.0 / ly(*s, LY_PORE_INDEX, k));
        return cells.gipl ? cells.permafrost_k(i, K, k) : K;
    };

    Q1 = 0.0;
    if (theta1 >= c.top.phi) {
        Q1 = I;
    } else if (!holds(theta1, c.top.fc, mode)) {
        const double se = relative(theta1, c.top);
        if (mode == sm_mode::redist) {
            double K = unsat_k(a.ks_map[i], se, a.powers->cond(i));
            if (cells.gtfsm) K = K_frozen_soil(K, cells.SE[i]);
            Q1 = K * dt * 100.0;
        } else {
            double K = layer_k(1, se);
            if (!cells.gipl && cells.gtfsm) K = K_frozen_soil(K, cells.SE[i]);
            if (c.layers == 2) K = std::sqrt(K * layer_k(2, se));
            Q1 = K * dt / 3600.0;
        }
    }
    Q2 = Q1;
    if (c.layers == 1) return;
    const double theta2 = a.Ws1_L2[i] / c.d2;
    if (theta2 >= c.low.phi) return;
    Q2 = 0.0;
    if (holds(theta2, c.low.fc, mode)) return;
    const double se = relative(theta2, c.low);
    if (mode == sm_mode::redist) {
        Q2 = unsat_k(a.ks_map[i], se, a.powers->cond(i)) * dt * 100.0;
    } else {
        double K = layer_k(2, se);
        if (c.spans3) K = std::sqrt(K * layer_k(3, se));
        Q2 = K * dt / 3600.0;
        // The top layer cannot drain faster than the layer below passes water on.
        if (Q2 < Q1) Q1 = Q2;
    }
}

// Adds `in` to a layer of d cm and keeps it between residual and saturation; what is cut above
// saturation leaves with the drainage `out`, what is missing below residual is taken from it.
void settle(double& water, double in, double d, const water_bounds& b, double& out) {
    water += in;
    const double theta = water / d;
    if (theta > b.phi) {
        out += (theta - b.phi) * d;
        water = b.phi * d;
    } else if (theta < b.thr) {
        out -= (b.thr - theta) * d;
        water = b.thr * d;
    }
}

// One cell's accounting step; gives what the cell adds to the step's totals. Inlined in both
// loops of run_accounts, with the helpers above: a call per cell costs the one-thread loop
// several percent.
[[gnu::always_inline]] inline sm_cell_terms account_cell(const sm_arrays& a, ov_soil_cells pond,
                                                         const infil_cells& cells, sm_mode mode,
                                                         double dt, int i) {
    sm_cell_terms t;
    if (cells.in_overland_lake(i) || cells.in_channel_lake(i)) return t;
    const cell_account c = account_of(a, mode, i);
    const bool soil = a.soil_depth[i] >= 1e-16;
    const double I = 100.0 * a.sm_inf_depth[i];
    double E1 = 0.0, E2 = 0.0, R = 0.0;

    const bool dry = cells.long_term && a.ri[i] <= 1e-16 &&
                     (!a.snow_present || a.snowdepth[i] < 1e-16) && !cells.head_boundary(i);
    if (dry) {
        double A = a.pot_aet[i] * dt;
        const double P = 100.0 * pond[i];
        if (P > 1e-14) {
            // Ponded water evaporates first; the soil gives the rest of the interval's demand.
            const double E0 = a.pot_et[i] * dt;
            double evaporated = 0.0;
            if (E0 <= P) {
                ov_take_pond_evaporation(pond, i, E0 / 100.0);
                if (mode == sm_mode::layered && std::isnan(pond[i])) t.not_real = 1;
                A = 0.0;
                evaporated = E0;
            } else {
                ov_empty_cell(pond, i);
                A = (dt - (P / E0) * dt) * a.pot_aet[i];
                evaporated = P;
            }
            if (a.ovr_flow_block && a.ovr_flow_block_area_frac[i] < 1.0)
                evaporated *= 1.0 - a.ovr_flow_block_area_frac[i];
            a.DIRECT_EVAP[i] += evaporated;
            t.pond_evap = evaporated / 100.0;
        }
        if (A > 1e-16) {
            double f1 = 1.0, f2 = 1.0;
            if (soil) {
                f1 = et_factor(a.Ws1_L1[i], c.d1, c.top, a.et_calc_deardorff);
                f2 = c.layers == 2 ? et_factor(a.Ws1_L2[i], c.d2, c.low, a.et_calc_deardorff) : 0.0;
            }
            if (c.layers == 1) {
                E1 = A * f1;
            } else {
                E1 = A * f1 * c.d1 / c.D;
                E2 = A * f2 * c.d2 / c.D;
            }
            const double x = c.top.thr * c.d1 - (a.Ws1_L1[i] - E1);
            if (x > 0.0 && x > I) E1 -= x - I;
            const double y = c.low.thr * c.d2 - (a.Ws1_L2[i] - E2);
            if (y > 0.0) E2 -= y;
            t.layer_evap = (E1 + E2) / 100.0;
            if (c.D - a.soil_depth[i] > 1e-16 && A > E1 + E2) {
                R = A - E1 - E2;
                t.below_evap = R / 100.0;
            }
        }
    }

    const double T = E1 + E2 + R;
    if (a.yes_exfil[i] == 1) {
        // Groundwater at the surface meets the whole demand.
        a.bottomfav[i] -= T;
        a.gwrechage[i] -= T;
        t.from_below = T / 100.0;
        return t;
    }
    double Q1 = I, Q2 = I;
    if (!soil) {
        a.yes_exfil[i] = 1;
        a.bottomfav[i] -= T;
        a.gwrechage[i] -= T;
        t.from_below = T / 100.0;
    } else {
        drainage(a, cells, mode, i, c, I, dt, Q1, Q2);
        settle(a.Ws1_L1[i], I - Q1 - E1, c.d1, c.top, Q1);
        a.Ws1[i] = a.Ws1_L1[i];
        if (c.layers == 1) {
            Q2 = Q1;
        } else {
            settle(a.Ws1_L2[i], Q1 - Q2 - E2, c.d2, c.low, Q2);
            a.Ws1[i] += a.Ws1_L2[i];
        }
        a.bottomfav[i] -= R;
        a.gwrechage[i] -= R;
        t.from_below = R / 100.0;
    }
    a.bottomfav[i] += Q2;
    a.gwrechage[i] += Q2;
    a.bottom_flux[i] += Q2;
    a.L1L2_Flux[i] += Q1;
    a.sm_inf_depth[i] = 0.0;
    return t;
}

// Whether the accounting runs its cells on the thread team: a large grid and more than one
// thread. Only then are the cells' terms kept in a work array (sm_terms) until they are added.
bool threaded_accounts(int n) {
    return n >= kParallelHeavy && omp_get_max_threads() > 1;
}

// The accounting step of every cell. The cells run on the thread team on a large grid; their
// terms are then added to the totals in cell order, as the serial loop adds them.
sm_result run_accounts(const sm_arrays& a, ov_soil_cells pond, const infil_cells& cells,
                       sm_mode mode, double dt) {
    sm_result res;
    // A total starts at +0 and so never holds -0: a zero term (or one a cell did not have)
    // leaves it as it is, and is passed over, which shortens the chain of additions that the
    // threads wait for.
    auto add = [&res](int i, const sm_cell_terms& t) {
        if (t.not_real) std::printf(soil_msg::kSoilMoistureNotReal, i);
        if (t.pond_evap != 0.0) res.evap += t.pond_evap;
        if (t.layer_evap != 0.0) res.evap += t.layer_evap;
        if (t.below_evap != 0.0) res.evap += t.below_evap;
        if (t.from_below != 0.0) res.from_below += t.from_below;
    };
    if (!threaded_accounts(a.n) || a.terms == nullptr) {
        for (int i = 1; i <= a.n; ++i)
            add(i, account_cell(a, pond, cells, mode, dt, i));
        return res;
    }
#pragma omp parallel for schedule(static) firstprivate(pond)
    for (int i = 1; i <= a.n; ++i)
        a.terms[i] = account_cell(a, pond, cells, mode, dt, i);
    for (int i = 1; i <= a.n; ++i)
        add(i, a.terms[i]);
    return res;
}

} // namespace

sm_result soil_moisture(const sm_arrays& a, ov_soil_cells pond, const infil_cells& cells,
                        double dt) {
    return run_accounts(a, pond, cells, sm_mode::redist, dt);
}

sm_result soil_moisture_gna_multi(const sm_arrays& a, ov_soil_cells pond, const infil_cells& cells,
                                  double dt) {
    return run_accounts(a, pond, cells, sm_mode::layered, dt);
}

namespace {

// Long-term runs: the forcing in force from now on, for the interval that begins now.
void take_interval_forcing(main_var_struct* var) {
    soil_state& s = *var->soil;
    s.sm_forcing_taken = 1;
    if (!var->long_term) return;
    const double* pot_et = forcing_view(var)->pot_et;
    const double* pot_aet = forcing_view(var)->pot_aet;
    const double* ri = forcing_view(var)->ri;
    const int n = var->num_cells;
    team_for(n, n >= kParallelLight, [&](int i) {
        s.sm_pot_et[i] = pot_et != nullptr ? pot_et[i] : 0.0;
        s.sm_pot_aet[i] = pot_aet != nullptr ? pot_aet[i] : 0.0;
        s.sm_ri[i] = ri != nullptr ? ri[i] : 0.0;
    });
}

} // namespace

void mainloop_soil_moisture(main_var_struct* var) {
    if (!input_view(var)->sm_accounting || var->snow_opts->snow_calibrate == 1) return;
    if (!var->soil->sm_clock.due(var->now, var->time_tol)) {
        // The first interval begins at the clock's start, in a pass of its own.
        if (var->soil->sm_forcing_taken == 0 &&
            std::fabs(var->now - var->soil->sm_clock.last) < var->time_tol)
            take_interval_forcing(var);
        return;
    }
    const double dt = (var->now - var->soil->sm_clock.last) * 86400.0;
    sm_arrays a;
    a.n = var->num_cells;
    a.Ws1 = var->soil->Ws1;
    a.Ws1_L1 = var->soil->Ws1_L1;
    a.Ws1_L2 = var->soil->Ws1_L2;
    a.soil_depth = var->soil->soil_depth;
    a.sm_inf_depth = var->soil->sm_inf_depth;
    a.L1L2_Flux = var->soil->L1L2_Flux;
    a.bottom_flux = var->soil->bottom_flux;
    a.bottomfav = var->soil->bottomfav;
    a.gwrechage = var->soil->gwrechage;
    a.DIRECT_EVAP = var->soil->DIRECT_EVAP;
    a.yes_exfil = var->soil->yes_exfil;
    // Evaporation applies the rates in force when the interval began: an hour's rates, taken
    // when the hour begins, are not read ahead into the hour before it.
    const bool taken = var->long_term != 0;
    a.pot_et = taken ? var->soil->sm_pot_et.get() : forcing_view(var)->pot_et;
    a.pot_aet = taken ? var->soil->sm_pot_aet.get() : forcing_view(var)->pot_aet;
    a.ri = taken ? var->soil->sm_ri.get() : forcing_view(var)->ri;
    a.snow_present = snow_view(var)->snow_present;
    a.snowdepth = snow_view(var)->snowdepth;
    a.ovr_flow_block = var->overland_opts->ovr_flow_block;
    a.ovr_flow_block_area_frac = overland_view(var)->ovr_flow_block_area_frac;
    a.et_calc_deardorff = forcing_view(var)->et_calc_deardorff;
    a.ks_map = var->soil->ks_map;
    a.phi_map = var->soil->phi_map;
    a.thr_map = var->soil->thr_map;
    a.field_capacity = var->soil->field_capacity;
    a.Wp = var->soil->Wp;
    a.soil_moist_depth = var->soil->soil_moist_depth;
    a.top_layer_depth = var->soil->top_layer_depth;
    a.soil_layers = var->soil->soil_layers;
    a.soiltype = var->soil->soiltype;
    if (input_view(var)->inf_redist) {
        var->soil->bc_pow.make(a.n, var->soil->lam_map);
        a.powers = &var->soil->bc_pow;
    }
    if (threaded_accounts(a.n)) var->soil->sm_terms.alloc_once(a.n, "sm_terms");
    a.terms = var->soil->sm_terms;
    const infil_cells cells = infil_cells_of(var);

    sm_result r;
    if (input_view(var)->inf_redist)
        r = soil_moisture(a, ov_soil_cells(var), cells, dt);
    else if (input_view(var)->inf_layered_soil)
        r = soil_moisture_gna_multi(a, ov_soil_cells(var), cells, dt);
    const double area = var->gridsize * var->gridsize;
    var->soil->step_evap = r.evap;
    var->soil->tot_evap_vol += r.evap * area;
    var->soil->tot_subsoil_evap_vol += r.from_below * area;
    var->soil->sm_clock.last = var->now;
    var->soil->sm_clock.next = var->now + var->soil->sm_clock.dt_days;
    take_interval_forcing(var);

    const int n = var->num_cells;
    soil_state& so = *var->soil;
    const int layered_soil = input_view(var)->inf_layered_soil;
    team_for(n, n >= kParallelLight, [&](int i) {
        if (layered_soil) {
            const layered& s = so.soil_layers[so.soiltype[i]];
            so.theta_all[i] = so.soil_depth[i] >= 1e-16 ? so.Ws1_L1[i] / ly(s, LY_THICKNESS, 1)
                                                        : ly(s, LY_POROSITY, 1);
        } else if (so.soil_depth[i] < 1e-16) {
            so.theta_all[i] = so.phi_map[i];
        } else {
            so.theta_all[i] =
                so.redist_active == 1 ? so.teta_n[i] : so.Ws1_L1[i] / so.top_layer_depth;
        }
    });
}
