/*
 * Runs the permafrost heat model: an implicit finite-difference solve of temperature down each
 * permafrost cell's soil column, with heat capacity and conductivity that change across a freezing
 * band. mainloop_GIPL checks the permafrost clock, builds a gipl_step_view over the snow state and
 * calls GIPL. GIPL solves each listed non-lake column through gipl_column, possibly across OpenMP
 * threads that each use their own gipl_work slot. It then copies into shared arrays the values the
 * serial order would leave: the last column's vectors and each layer's unfrozen water.
 * gipl_alloc_work must run first, to size the slots and list the cells.
 */
#include "snow/permafrost_heat.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_soil.h"
#include "snow/snow_clocks.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_view.h"

namespace {

constexpr double kBand = 0.08;           // half-width of the freezing band, deg C
constexpr double kWaterCapacity = 1e6;   // per unit of liquid water content
constexpr double kIceCapacity = 500.0;   // per unit of ice content
constexpr double kLatent = 1.671e8;      // apparent heat of the freezing band
constexpr double kGradient = 0.015;      // geothermal gradient, deg C per m
constexpr double kTolerance = 1e-6;      // deg C
constexpr double kFirstChange = 1.41e-6; // so that the first iteration always runs
constexpr double kLayerMargin = 0.001;   // m
constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kProfileFile = "temprof_out.txt";
constexpr int kProfileCell = 45;
constexpr int kProfileSteps[] = {1349, 3034, 5056, 7078};

bool in_lake(const gipl_step_view& v, int i) {
    return (v.overland_lake_map && v.oland_lake_new != nullptr && v.oland_lake_new[i] > 0) ||
           (v.lakes_present && v.lake_mask != nullptr && v.lake_mask[i] > 0);
}

} // namespace

double unfrWater(double T, double a, double b, double c) {
    // Unfrozen water as a power of the distance from c: a |c - T|^b.
    return a * std::pow(std::fabs(c - T), b);
}

// Returns the first layer whose bottom, plus a 1 mm margin, reaches depth z, and otherwise the
// last layer. With bottoms 0.5 and 1.2 and L = 3, z = 0.5005 gives layer 1 and z = 1.3 gives layer
// 3.
int numLayers(double z, int t, const permalayered& p) {
    const int L = p.layer_nums[t];
    for (int m = 1; m < L; ++m)
        if (p.Thick[t][m] + kLayerMargin >= z) return m;
    return L;
}

double soilThermalConductivity(double z, double T, int t, const permalayered& p) {
    const int m = numLayers(z, t, p);
    const double Tf = p.Tfr[t][m], th = p.Cond_th[t][m], fr = p.Cond_fr[t][m];
    if (T > Tf + kBand) return th;
    if (T >= Tf - kBand) return (th + fr) / 2.0;
    const double theta = p.Wvol[t][m];
    // A dry layer (rock, dry gravel) has no water whose frozen share could be weighed.
    if (!(theta > 0.0)) return fr;
    const double u = unfrWater(T, p.Aclv[t][m], p.Bclv[t][m], p.Cclv[t][m]);
    // Below the band, conductivity moves from thawed toward frozen with the frozen share of the
    // water. Thawed 1.5, frozen 2.5, theta 0.4 and u 0.1 give 1.5 + 1.0*0.75 = 2.25.
    return th + (fr - th) * (theta - u) / theta;
}

double heatCapacity(double z, double T, int t, const permalayered& p, double* wunf, int* layer) {
    const int m = numLayers(z, t, p);
    const double Tf = p.Tfr[t][m], theta = p.Wvol[t][m], C = p.Cvol[t][m];
    const double thawed = kWaterCapacity * theta + C;
    if (T > Tf + kBand) return thawed;
    const double u = unfrWater(T, p.Aclv[t][m], p.Bclv[t][m], p.Cclv[t][m]);
    // wunf and layer are written only below the top of the band. For a thawed node m stays 0, and
    // the capacity lambda records nothing.
    if (wunf != nullptr) *wunf = u;
    if (layer != nullptr) *layer = m;
    const double frozen = kWaterCapacity * u + C + kIceCapacity * (theta - u);
    if (T < Tf - kBand) return frozen;
    // Inside the band, the latent term adds to the mean of the frozen and thawed capacities.
    return kLatent * (theta - u) / kBand + 0.5 * (frozen + thawed);
}

int gipl_column(const permalayered& p, int t, int cell, double Ta, double dt, double* T,
                gipl_work& w) {
    const int n = p.Dn_nums[t];
    const double* z = p.Depth[t];
    const int L = p.max_layers;
    double* U = w.U;
    double* P = w.P;
    double* Q = w.Q;
    // The heat capacity is taken at the old temperatures, so the unfrozen water it evaluates
    // is the same in every iteration: note it once per node, in the serial order.
    auto capacity = [&](int j) {
        double u = 0.0;
        int m = 0;
        const double c = heatCapacity(z[j], T[j], t, p, &u, &m);
        if (m > 0) {
            // Notes which cell last wrote this type and layer, so GIPL can keep the value of the
            // highest cell, as the serial loop would.
            w.wunf_cell[(t - 1) * L + m] = cell;
            w.wunf_val[(t - 1) * L + m] = u;
        }
        return c;
    };
    for (int j = 1; j <= n; ++j)
        U[j] = T[j];
    double change = kFirstChange;
    int it = 0;
    while (it < kGiplIterations && change > kTolerance) {
        double L0 = soilThermalConductivity(z[1], U[1], t, p);
        double L1 = soilThermalConductivity(z[2], U[2], t, p);
        double L2 = L1;
        double H0 = z[2] - z[1], H1 = H0;
        // P[2] = 0 and Q[2] = Ta make the back substitution give U[1] = Ta, fixing the top node at
        // air temperature.
        P[2] = 0.0;
        Q[2] = Ta;
        for (int j = 2; j <= n - 1; ++j) {
            const double C1 = capacity(j);
            L2 = soilThermalConductivity(z[j + 1], T[j + 1], t, p);
            H1 = z[j + 1] - z[j];
            const double H2 = (H0 + H1) / 2.0;
            // A and B couple node j to its upper and lower neighbours: mean conductivity times dt,
            // divided by capacity and by node spacing. P and Q then follow the forward recurrence
            // of a tridiagonal solve.
            const double A = ((L0 + L1) / 2.0) * dt / C1 / (H2 * H0);
            const double B = ((L1 + L2) / 2.0) * dt / C1 / (H2 * H1);
            P[j + 1] = B / (1.0 + A + B - A * P[j]);
            Q[j + 1] = (A * Q[j] + T[j]) * P[j + 1] / B;
            H0 = H1;
            L0 = L1;
            L1 = L2;
        }
        const double C1 = capacity(n);
        // The bottom node takes a half-cell balance, with the geothermal gradient times the last
        // spacing as its inflow term.
        const double g = 0.5 * H1 * H1 * C1 / L2 / dt;
        const double G3 = 1.0 / (1.0 + g);
        const double G4 = G3 * (g * T[n] + kGradient * H1);
        const double Un = (G3 * Q[n] + G4) / (1.0 - G3 * P[n]);
        // change is the largest move of any node in this iteration. The loop stops once it is
        // within kTolerance or after kGiplIterations passes.
        change = std::fabs(Un - U[n]);
        U[n] = Un;
        for (int j = n - 1; j >= 1; --j) {
            const double u = P[j + 1] * U[j + 1] + Q[j + 1];
            change = std::max(change, std::fabs(u - U[j]));
            U[j] = u;
        }
        ++it;
    }
    for (int j = 1; j <= n; ++j)
        T[j] = U[j];
    // Returns the iteration count, and leaves the new temperatures in T.
    return it;
}

int GIPL(gipl_step_view& v, int dt) {
    permalayered& p = *v.p;
    const int TL = p.num_types * p.max_layers;
    for (int s = 0; s < v.slots; ++s) {
        // Markers return to zero, so only this step's writes win the gather below.
        std::fill(v.work[s].wunf_cell.get(), v.work[s].wunf_cell.get() + TL + 1, 0);
        v.work[s].last_cell = 0;
    }
    const int m = v.num_gipl_cells;
    // Runs in parallel only with enough cells, and only when every OpenMP thread number has its
    // own slot.
    const bool parallel = m >= kParallelItems * 8 && omp_get_max_threads() <= v.slots;
    // Each column writes only its own temperatures; the values the serial order leaves in
    // the shared vectors are gathered after the loop.
#pragma omp parallel for schedule(static) if (parallel)
    for (int k = 1; k <= m; ++k) {
        const int i = v.cells[k];
        if (in_lake(v, i)) continue;
        gipl_work& w = v.work[parallel ? omp_get_thread_num() : 0];
        v.gipl_temperature[i] = v.Ta;
        gipl_column(p, v.GIPL_soiltype[i], i, v.Ta, dt, v.perma_tem[i], w);
        // gipl_alloc_work lists cells in ascending order, so the highest last_cell across slots is
        // the column the serial loop would finish with.
        w.last_cell = i;
    }
    int last = 0, last_slot = 0;
    for (int s = 0; s < v.slots; ++s)
        if (v.work[s].last_cell > last) {
            last = v.work[s].last_cell;
            last_slot = s;
        }
    if (last > 0) {
        const int n = p.Dn_nums[v.GIPL_soiltype[last]];
        // That column's temperatures and its P and Q go to the shared U1, P1 and Q1. Lake cells
        // are skipped, so this is the last non-lake column.
        std::copy(v.perma_tem[last] + 1, v.perma_tem[last] + 1 + n, v.U1 + 1);
        std::copy(v.work[last_slot].P + 1, v.work[last_slot].P + 1 + n, p.P1 + 1);
        std::copy(v.work[last_slot].Q + 1, v.work[last_slot].Q + 1 + n, p.Q1 + 1);
    }
    for (int t = 1; t <= p.num_types; ++t)
        for (int l = 1; l <= p.max_layers; ++l) {
            const int e = (t - 1) * p.max_layers + l;
            int best = 0;
            // For each type and layer, the slot with the highest writing cell supplies Wunf.
            // Entries no column wrote this step keep their previous value.
            for (int s = 0; s < v.slots; ++s)
                if (v.work[s].wunf_cell[e] > best) {
                    best = v.work[s].wunf_cell[e];
                    p.Wunf[t][l] = v.work[s].wunf_val[e];
                }
        }

    gipl_diag_file& d = *v.diag;
    gipl_diag_begin(d);
    const bool listed = std::find(std::begin(kProfileSteps), std::end(kProfileSteps),
                                  v.step_count) != std::end(kProfileSteps);
    // The profile is written only at the listed step counts, and only if cell kProfileCell is a
    // permafrost cell outside any lake. Otherwise the committed content is empty.
    if (listed && v.num_cells >= kProfileCell && v.GIPL_soiltype != nullptr) {
        bool member = false;
        for (int k = 1; k <= m && !member; ++k)
            member = v.cells[k] == kProfileCell;
        if (member && !in_lake(v, kProfileCell)) {
            const int n = p.Dn_nums[v.GIPL_soiltype[kProfileCell]];
            for (int j = 1; j <= n; ++j)
                gipl_diag_printf(d, " %d   %d   %lf  \n", v.step_count, j,
                                 v.perma_tem[kProfileCell][j]);
        }
    }
    // Returns -9 when the profile file cannot be written; mainloop_GIPL does not test this.
    return gipl_diag_commit(d, kProfileFile, snow_msg::kPermaProfileNoOpen) ? 0 : -9;
}

void gipl_alloc_work(main_var_struct* var) {
    snow_state& sn = *var->snow;
    const permalayered& p = sn.perma_soil;
    // At least one slot, even without OpenMP threads.
    const int slots = std::max(1, omp_get_max_threads());
    // Rows are indexed from 1 up to max_nodes, so each vector needs max_nodes + 1 places. Each
    // slot's row holds U, P and Q one after another.
    const int D = p.max_nodes + 1, TL = p.num_types * p.max_layers;
    sn.gipl_work_vectors.alloc(slots, 3 * D, "gipl work");
    sn.gipl_wunf_cell.alloc(slots, TL, "gipl wunf");
    sn.gipl_wunf_val.alloc(slots, TL, "gipl wunf");
    sn.gipl_slots.assign(static_cast<size_t>(slots), gipl_work{});
    for (int s = 0; s < slots; ++s) {
        gipl_work& w = sn.gipl_slots[static_cast<size_t>(s)];
        double* row = sn.gipl_work_vectors[s + 1];
        w.U = row;
        w.P = row + D;
        w.Q = row + 2 * D;
        w.wunf_cell = sn.gipl_wunf_cell[s + 1];
        w.wunf_val = sn.gipl_wunf_val[s + 1];
    }
    int count = 0;
    // Counts the cells first, to size the list, then fills it in ascending cell order, which
    // GIPL's gather depends on.
    for (int i = 1; i <= var->num_cells; ++i)
        if (sn.permaf_mask[i] > 0) ++count;
    sn.gipl_cells.alloc(count, "gipl_cells");
    sn.num_gipl_cells = 0;
    for (int i = 1; i <= var->num_cells; ++i)
        if (sn.permaf_mask[i] > 0) sn.gipl_cells[++sn.num_gipl_cells] = i;
}

gipl_step_view gipl_view_of(main_var_struct* var) {
    snow_state& sn = *var->snow;
    gipl_step_view v;
    v.num_cells = var->num_cells;
    v.cells = sn.gipl_cells;
    v.num_gipl_cells = sn.num_gipl_cells;
    v.perma_tem = sn.perma_tem;
    v.GIPL_soiltype = sn.GIPL_soiltype;
    v.U1 = sn.U1;
    v.gipl_temperature = sn.gipl_temperature;
    // The column's top boundary is the hour's forcing air temperature.
    v.Ta = forcing_view(var)->hmet_temper;
    v.p = &sn.perma_soil;
    v.step_count = sn.gipl_step_count;
    v.overland_lake_map = var->overland_opts->overland_lake_map;
    v.oland_lake_new = overland_view(var)->oland_lake_new;
    v.lakes_present = chan_view(var)->lakes_present;
    v.lake_mask = chan_view(var)->lake_mask;
    v.work = sn.gipl_slots.data();
    v.slots = static_cast<int>(sn.gipl_slots.size());
    v.diag = &sn.gipl_profile_diag;
    return v;
}

void mainloop_GIPL(main_var_struct* var) {
    if (!gipl_on(var)) return;
    snow_state& sn = *var->snow;
    process_clock& c = sn.gipl_clock;
    if (!c.due(var->now, var->time_tol)) return;
    const bool own_step = var->snow_opts->gipl_timestep_flag != 0;
    // With its own time step, dt is the clock's planned interval; otherwise it is the time since
    // the last run. It is truncated to whole seconds, so 1/24 day gives 3600 s.
    const double span = own_step ? c.next - c.last : var->now - c.last;
    const int dt = static_cast<int>(span * kSecondsPerDay);
    gipl_step_view v = gipl_view_of(var);
    GIPL(v, dt);
    ++sn.gipl_step_count;
    if (own_step) {
        c.ran(var->now);
    } else {
        // Without its own step, the permafrost clock copies the infiltration clock's last and next
        // times.
        c.last = soil_view(var)->inf_clock.last;
        c.next = soil_view(var)->inf_clock.next;
    }
}
