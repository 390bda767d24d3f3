// Speed of one hourly snow update of a long-term run on 1,000,000 cells, every cell under a
// pack: the temperature-index, energy-balance and hybrid models, each without and with canopy
// snow, and each model without canopy with the snow-physics depth, over a day's weather of
// changing temperature, snowfall and rain. Reports cell-hours per second. The step runs on one
// thread, as in a run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "forcing/forcing_state.h"
#include "forcing/weather_arrays.h"
#include "framework/balance_state.h"
#include "framework/calendar.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "snow/snow_arrays.h"
#include "snow/snow_params.h"
#include "snow/snow_state.h"
#include "snow/snowmelt.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

constexpr int kCells = 1000000;

run_record* make_snowy_basin(int model, bool canopy, bool snap) {
    auto* var = new run_record;
    const int n = kCells;
    var->num_cells = n;
    var->gridsize = 30.0;
    var->long_term = 1;
    var->time_tol = 1e-7;
    var->elev.alloc(n, "elev");
    var->ov->h.alloc(n, "h");
    alloc_snow_arrays(var);
    alloc_weather_arrays(var);
    alloc_snowmelt_arrays(var);
    forcing_state& f = *var->forcing;
    f.inc_solar_rad.alloc(n, "inc_solar_rad");
    f.melt_occurred.alloc(n, "melt_occurred");
    f.albedo_w_snow.alloc(n, "albedo_w_snow");
    snow_switches& sw = var->snow->sw;
    sw.nwsrfs_snow = model == 0;
    sw.hy_snow = model == 2;
    sw.snow_canopy_intercept = canopy;
    sw.snap_snow_depth = snap;
    Read_NWSRFS_Model(var);
    Setup_NWSRFS_Ret(var);
    snow_state& s = *var->snow;
    for (int i = 1; i <= n; ++i) {
        var->elev[i] = 1000.0 + (i % 997);
        s.snowdepth[i] = 0.3 + 0.1 * std::sin(0.001 * i);
        s.SHD[i] = 0.8;
        s.LAI_Max[i] = 3.0;
        s.LAI_Min[i] = 1.0;
        f.veg[i] = 1.0 + (i % 7);
        f.albedo_w_snow[i] = 0.7;
        f.inc_solar_rad[i] = 200.0;
        f.rh_gridded[i] = 75.0;
        f.pres_gridded[i] = 880.0;
        f.vel_gridded[i] = 3.0;
        for (int k = 1; k <= 11; ++k)
            s.snap_korve_params[i][k] = k == 4 ? 0.67 : (k == 5 ? 10.0 : 0.077);
        if (snap) {
            // the start-up's vector of a long-term run
            const double p[12] = {0, 0, 0, 3.0, 0.67, 10.0, 3.0, 0.0, 3600.0, 1.0, 0.077, 0.077};
            for (int k = 1; k <= 11; ++k)
                s.snap_korve_params[i][k] = p[k];
            s.sn_stat[i][16] = 3.0;
            s.sn_stat[i][10] = 0.67;
        }
    }
    s.snow_present = 1;
    var->soil->wet_period = 1;
    f.hmet_start_month = 3;
    f.hmet_start_day = 15;
    var->month = 3;
    s.snow_clock.set_step(3600.0);
    return var;
}

void BM_SnowHour(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const bool canopy = state.range(1) != 0;
    const bool snap = state.range(2) != 0;
    run_record* var = make_snowy_basin(model, canopy, snap);
    forcing_state& f = *var->forcing;
    snow_state& s = *var->snow;
    const double t0 = greg_2_jul(2005, 3, 15, 0, 0, 0.0);
    int hour = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++hour;
        const double Ta = 2.0 * std::sin(6.2831853 * hour / 24.0) - 0.5;
        const double p = hour % 4 == 0 ? 1.5 : 0.0; // mm on the pack
        for (int i = 1; i <= kCells; ++i) {
            f.temper_gridded[i] = Ta;
            s.H_Val[i] += p;
            s.snowdepth[i] += p / 1000.0;
        }
        var->now = t0 + hour / 24.0;
        s.snow_clock.next = var->now;
        s.snow_clock.last = var->now - 1.0 / 24.0;
        s.snow_present = 1;
        state.ResumeTiming();
        mainloop_snowmelt(var);
    }
    state.counters["cell_hours_per_s"] =
        benchmark::Counter(static_cast<double>(kCells), benchmark::Counter::kIsIterationInvariantRate);
    delete var;
}

} // namespace

// Arguments: model (0 temperature index, 1 energy balance, 2 hybrid), canopy (0, 1),
// snow-physics depth (0, 1).
BENCHMARK(BM_SnowHour)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0}})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({2, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

BENCHMARK_MAIN();
