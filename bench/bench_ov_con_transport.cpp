// Overland constituent transport speed: the transport step (release of the pending stores,
// two predictor-corrector passes, booking) on a generated plane of 250,000 and 1,000,000
// cells with 1, 4 and 13 contaminants, water flowing south with a cross flow, dispersion and
// decay on. Reports cell-constituent steps per second and the run state's peak resident
// memory per cell. The step runs on the main thread and allocates nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sys/resource.h>

#include "bench_plane.h"
#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "overland/overland_state.h"
#include "quality/con_setup.h"
#include "quality/ov_con_transport.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

std::unique_ptr<run_record> plane(int side, int ncon) {
    auto v = bench_plane(side);
    const int n = side * side;
    v->ov->qx.alloc(n, "qx");
    v->ov->qy.alloc(n, "qy");
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) {
            const int i = (r - 1) * side + c;
            v->ov->qy[i] = 0.01;
            v->ov->qx[i] = ((c / 5) % 2 ? 1.0 : -1.0) * 0.003;
        }
    v->quality->ov_con_trans = 1;
    v->quality->contam_table = 1;
    v->quality->num_contaminants = ncon;
    con_add_contaminant_rows(v.get(), ncon);
    malloc_basic_constituents(v.get(), ncon, CON_CONTAMINANT);
    for (int k = 1; k <= ncon; ++k)
        for (int i = 1; i <= n; ++i) {
            v->quality->ov_conc[k][i] = 1.0 + k;
            v->quality->ov_mass[k][i] = (1.0 + k) * 0.02 * 100.0;
            v->quality->ov_disp_coef_grid[k][i] = 0.1;
            v->quality->ov_decay_src[k][i] = 1e-3;
        }
    v->outlet_cell = n;
    v->time_tol = 0.01 / 86400.0;
    v->now = 2451545.0;
    v->quality->ov_con_clock.set_step(5.0);
    v->quality->decay_dt = 5.0;
    return v;
}

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_OvConTransport(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int ncon = static_cast<int>(state.range(1));
    auto v = plane(side, ncon);
    quality_state& q = *v->quality;
    long steps = 0;
    for (auto _ : state) {
        q.ov_con_clock.last = v->now - q.ov_con_clock.dt_days;
        q.ov_con_clock.next = v->now;
        mainloop_overland_transport(v.get());
        v->now += q.ov_con_clock.dt_days;
        ++steps;
    }
    const double n = static_cast<double>(side) * side;
    state.counters["cells"] = n;
    state.counters["constituents"] = ncon;
    state.counters["cell_con_steps_per_s"] =
        benchmark::Counter(n * ncon * static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["peak_bytes_per_cell"] = static_cast<double>(peak_kb()) * 1024.0 / n;
}

BENCHMARK(BM_OvConTransport)
    ->ArgsProduct({{500, 1000}, {1, 4, 13}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
