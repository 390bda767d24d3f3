// Overland erosion speed: the erosion step of one overland step on a generated plane of
// 250,000 and 1,000,000 cells with 3 sediment classes (sand, silt, clay) under rain, flowing
// south and across, by the shear-velocity capacity, at 1, 2, 4 and 8 threads. Reports cell
// steps per second and the same per thread. The stores carry over from one step to the next.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <omp.h>

#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/erosion.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

constexpr int kClasses = 3;

// A plane of side x side cells of 10 m falling south, water flowing south with a cross flow
// that changes sign every few columns.
std::unique_ptr<run_record> plane(int side) {
    auto v = std::make_unique<run_record>();
    const int n = side * side;
    v->num_cells = n;
    v->gridsize = 10.0;
    v->elev.alloc(n, "elev");
    v->rightcon.alloc(n, "rightcon");
    v->belowcon.alloc(n, "belowcon");
    v->leftcon.alloc(n, "leftcon");
    v->abovecon.alloc(n, "abovecon");
    overland_state& ov = *v->ov;
    ov.h.alloc(n, "h");
    ov.qx.alloc(n, "qx");
    ov.qy.alloc(n, "qy");
    v->quality->ov_sed_vol_eroded.alloc(n, kClasses, "ov_sed_vol_eroded");
    v->quality->ov_sed_vol_deposited.alloc(n, kClasses, "ov_sed_vol_deposited");
    v->forcing->ri.alloc(n, "ri");
    v->chan->channel_cells.alloc(n, "channel_cells");
    v->quality->sand.alloc(kClasses, "sand");
    v->quality->sed_scheme = 1;
    v->input->sed_flags.soil_erosion = 1;
    v->input->sed_flags.num_sed_classes = kClasses;
    v->input->sed_flags.tc_method = 6;
    v->quality->sed_fall.alloc(kClasses, "sed_fall");
    v->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    ov_sed_var_struct& s = *v->quality->ov_sed;
    s.spec_grav.alloc(kClasses, "spec_grav");
    s.part_diam.alloc(kClasses, "part_diam");
    const double diam[kClasses + 1] = {0.0, 0.5, 0.03, 0.002};
    const double fall[kClasses + 1] = {0.0, 0.07, 8e-4, 3.6e-6};
    for (int k = 1; k <= kClasses; ++k) {
        s.spec_grav[k] = 2.65;
        s.part_diam[k] = diam[k];
        v->quality->sed_fall[k] = fall[k];
        v->quality->sand[k] = k == 1;
    }
    for (auto* a : {&s.splash_K, &s.detach_coef, &s.detach_exp, &s.detach_crit, &s.sed_K})
        a->alloc(n, "erosion property");
    s.vol_sed.alloc(n, kClasses, SED_STORE_OUTLET, "vol_sed");
    s.sed_fract.alloc(n, kClasses, SED_STORE_OUTLET, "sed_fract");
    s.sed_class.alloc(kClasses, "sed_class");
    s.sed_class[1] = 2;
    s.sed_class[2] = 3;
    s.sed_class[3] = 1;
    v->quality->num_wash_classes = 2;
    v->quality->num_sand_classes = 1;
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) {
            const int i = (r - 1) * side + c;
            v->rightcon[i] = c < side ? i + 1 : 0;
            v->leftcon[i] = c > 1 ? i - 1 : 0;
            v->belowcon[i] = r < side ? i + side : 0;
            v->abovecon[i] = r > 1 ? i - side : 0;
            v->elev[i] = 100.0 - 0.1 * r + 0.02 * std::sin(0.3 * c);
            ov.h[i] = 0.004 + 1e-5 * (r % 50);
            ov.qy[i] = r < side ? 2e-3 : 0.0;
            ov.qx[i] = c < side ? 4e-4 * std::sin(0.3 * c) : 0.0;
            v->forcing->ri[i] = 40.0;
            s.splash_K[i] = 60.0;
            s.sed_K[i] = 1.0;
            for (int k = 1; k <= kClasses; ++k)
                s.sed_fract[i][k][SED_STORE_SOIL] = 1.0 / kClasses;
        }
    v->outlet_cell = n - side / 2;
    v->outslope = 0.01;
    v->ov->q_outlet = 0.02;
    v->event_steps = 2;
    return v;
}

void BM_Erosion(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    omp_set_num_threads(threads);
    auto v = plane(side);
    soil_erode(v.get(), 10.0); // the first step fills the stores
    double steps = 0.0;
    for (auto _ : state) {
        soil_erode(v.get(), 10.0);
        steps += 1.0;
    }
    const double cell_steps = steps * side * side;
    state.counters["cells"] = side * side;
    state.counters["cell_steps_per_s"] =
        benchmark::Counter(cell_steps, benchmark::Counter::kIsRate);
    state.counters["per_thread"] =
        benchmark::Counter(cell_steps / threads, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Erosion)
    ->ArgNames({"side", "threads"})
    ->ArgsProduct({{500, 1000}, {1, 2, 4, 8}})
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
