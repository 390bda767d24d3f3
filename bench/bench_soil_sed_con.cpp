// Soil-column and sediment-attached constituent speed on a generated plane of 250,000 cells:
// the soil step (redistribution layering, 3 layers, 4 contaminants, water passing every face)
// and the sediment-attached step (3 classes, 2 of them fine, 1 and 4 contaminants, erosion,
// face volumes and deposits in every cell). Reports cell-constituent steps per second. Both
// steps run on the main thread and allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_plane.h"
#include "channel/channel_state.h"
#include "framework/fixed_array.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/con_setup.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sed_contam.h"
#include "quality/sediment.h"
#include "quality/soil_con.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

constexpr int kClasses = 3;

// Builds a side x side plane from bench_plane with contaminant transport, redistribution layering
// and erosion switched on. The loops below write into per-contaminant arrays of q that this
// function never allocates, so they depend on the three setup calls before them having sized those
// arrays.
std::unique_ptr<run_record> plane(int side, int ncon, bool sediment) {
    auto v = bench_plane(side);
    const int n = side * side;
    input_state& in = *v->input;
    v->quality->ov_con_trans = 1;
    in.inf_redist = in.sm_accounting = 1;
    v->soil->mixing_layer_depth = 5.0;
    v->soil->top_layer_depth = 20.0;
    v->soil->soil_moist_depth = 60.0;
    in.sed_flags.soil_erosion = 1;
    in.sed_flags.num_sed_classes = kClasses;
    v->quality_opts->soil_con_trans = 1;
    v->quality_opts->sediment_contam = sediment;
    v->quality->contam_table = 1;
    v->quality->num_contaminants = ncon;
    con_soil_setup(v.get());
    con_add_contaminant_rows(v.get(), ncon);
    malloc_basic_constituents(v.get(), ncon, CON_CONTAMINANT);
    soil_state& s = *v->soil;
    // Six soil arrays get n entries each. The loop below fills phi_map, Ws1_L1 and Ws1_L2, and
    // BM_SoilConStep rewrites L1L2_Flux and bottom_flux before every step.
    for (fixed_array_1d<double>* a :
         {&s.phi_map, &s.theta_all, &s.Ws1_L1, &s.Ws1_L2, &s.L1L2_Flux, &s.bottom_flux})
        a->alloc(n, "soil");
    // The three constituent layers are 0.05, 0.15 and 0.40 thick, and each cell's soil_mass is
    // filled for all three.
    v->quality->con_layer_thickness[1] = 0.05;
    v->quality->con_layer_thickness[2] = 0.15;
    v->quality->con_layer_thickness[3] = 0.40;
    quality_state& q = *v->quality;
    for (int i = 1; i <= n; ++i) {
        s.phi_map[i] = 0.45;
        // Each is 0.3 times a depth: 20 matches top_layer_depth, and 40 matches soil_moist_depth
        // 60 less those 20, giving 6.0 and 12.0.
        s.Ws1_L1[i] = 0.3 * 20.0;
        s.Ws1_L2[i] = 0.3 * 40.0;
    }
    for (int k = 1; k <= ncon; ++k)
        for (int i = 1; i <= n; ++i) {
            q.cell_partition_coef[k][i] = 1.0;
            q.soil_decay_coef[k][i] = 1e-6;
            q.water_soil_partition_coef[k] = 1e3;
            for (int l = 1; l <= 3; ++l)
                q.soil_mass[k][i][l] = 100.0;
            // Only layer 1 of soil_fd is given a value here.
            q.soil_fd[k][i][1] = 0.3;
            q.ov_mass[k][i] = 1.0;
        }
    // Only the sediment-attached benchmark takes this branch. sand marks class 1 alone, and each
    // cell's soil store is split evenly, 1/3 per class.
    if (sediment) {
        v->quality->sand.alloc(kClasses, "sand");
        v->quality->sand[1] = 1;
        q.sed_density.alloc(kClasses, "density");
        q.ov_sed_conc.alloc(n, kClasses, "ov_sed_conc");
        q.ov_sed = std::make_unique<ov_sed_var_struct>();
        // The third index runs up to SED_STORE_OUTLET and selects a store such as SED_STORE_SOIL
        // or SED_STORE_SUSPENDED.
        q.ov_sed->vol_sed.alloc(n, kClasses, SED_STORE_OUTLET, "vol_sed");
        q.ov_sed->sed_fract.alloc(n, kClasses, SED_STORE_OUTLET, "sed_fract");
        v->quality->ov_sed_vol_eroded.alloc(n, kClasses, "e");
        v->quality->ov_sed_vol_deposited.alloc(n, kClasses, "d");
        for (int c = 1; c <= kClasses; ++c) {
            q.sed_density[c] = 2.65e6;
            for (int i = 1; i <= n; ++i)
                q.ov_sed->sed_fract[i][c][SED_STORE_SOIL] = 1.0 / kClasses;
        }
    }
    v->outlet_cell = n;
    // 0.01 seconds written in days, about 1.16e-7, because now and the clocks count days.
    v->time_tol = 0.01 / 86400.0;
    v->now = 2451545.0;
    return v;
}

// Soil contaminant step on 250,000 cells. Each iteration resets the fluxes and infiltration
// outside the timing, then places the clock so the step falls due exactly at now.
void BM_SoilConStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int ncon = static_cast<int>(state.range(1));
    auto v = plane(side, ncon, false);
    quality_state& q = *v->quality;
    soil_state& s = *v->soil;
    const int n = v->num_cells;
    q.soil_con_clock.set_step(60.0);
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= n; ++i) {
            s.L1L2_Flux[i] = 0.01;
            s.bottom_flux[i] = 0.005;
            for (int k = 1; k <= ncon; ++k)
                q.soil_infil_dmt[k][i] = 0.01;
        }
        // last sits one step behind now and next sits at now, so one step of dt_days is due.
        // sm_clock.next lies one step ahead.
        q.soil_con_clock.last = v->now - q.soil_con_clock.dt_days;
        q.soil_con_clock.next = v->now;
        s.sm_clock.next = v->now + q.soil_con_clock.dt_days;
        state.ResumeTiming();
        mainloop_soil_contaminant(v.get());
        // now moves on by the clock's own step, so the next iteration's clock settings stay one
        // step apart.
        v->now += q.soil_con_clock.dt_days;
        ++steps;
    }
    // kIsRate divides by the elapsed time. For example, 250,000 cells times 4 contaminants gives
    // 1,000,000 cell-constituent steps per iteration.
    state.counters["cell_con_steps_per_s"] = benchmark::Counter(
        static_cast<double>(n) * ncon * static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// Sediment-attached step. Erosion, deposit and suspended volumes are reset each iteration, and qsx
// changes sign by cell parity: odd cells get +2e-6 and even cells -2e-6.
void BM_SedContamStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int ncon = static_cast<int>(state.range(1));
    auto v = plane(side, ncon, true);
    quality_state& q = *v->quality;
    const int n = v->num_cells;
    q.ov_con_clock.set_step(5.0);
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= n; ++i)
            for (int c = 1; c <= kClasses; ++c) {
                v->quality->ov_sed_vol_eroded[i][c] = 1e-5;
                v->quality->ov_sed_vol_deposited[i][c] = 5e-6;
                q.ov_sed_vol_qsx[i][c] = (i % 2 ? 1.0 : -1.0) * 2e-6;
                q.ov_sed_vol_qsy[i][c] = -3e-6;
                q.ov_sed->vol_sed[i][c][SED_STORE_SUSPENDED] = 2e-5;
            }
        // Only next is set, to now, which makes the overland constituent step due on this call.
        q.ov_con_clock.next = v->now;
        state.ResumeTiming();
        mainloop_ov_sediment_contam(v.get());
        v->now += q.ov_con_clock.dt_days;
        ++steps;
    }
    state.counters["cell_con_steps_per_s"] = benchmark::Counter(
        static_cast<double>(n) * ncon * static_cast<double>(steps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SoilConStep)->Args({500, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
// The product runs side 500 with 1 and then 4 contaminants.
BENCHMARK(BM_SedContamStep)
    ->ArgsProduct({{500}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
