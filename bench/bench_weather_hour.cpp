// Speed of one weather hour of a long-term run: the basin distribution (band lapse rates, the
// cells' weather, sun incidence, snow albedo and radiation) and the energy balance with its
// evapotranspiration rates, on generated hills of 250,000 and 1,000,000 cells at 1, 2, 4 and 8
// threads, at 10:00 on a spring day. Reports cell-hours per second and the same per thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <omp.h>

#include "forcing/elevation_bands.h"
#include "forcing/evapotranspiration.h"
#include "forcing/forcing_state.h"
#include "forcing/sun.h"
#include "forcing/weather_arrays.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "snow/snow_arrays.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

namespace {

// Hills of 30 m cells with 300 m of relief, all active, with vegetation and slopes.
run_record* make_basin(int side) {
    // Returns a side x side basin that the caller owns and must delete.
    auto* var = new run_record;
    const int n = side * side;
    var->num_cells = n;
    var->gridsize = 30.0;
    var->long_term = 1;
    var->elev.alloc(n, "elev");
    var->sox.alloc(n, "sox");
    var->soy.alloc(n, "soy");
    var->sox2.alloc(n, "sox2");
    var->soy2.alloc(n, "soy2");
    var->ov->h.alloc(n, "h");
    // n + 1 entries because cells are one-based.
    var->cell_x.add_cells(n + 1);
    var->cell_y.add_cells(n + 1);
    std::uint32_t seed = 11u;
    int k = 0;
    for (int i = 1; i <= side; ++i)
        for (int j = 1; j <= side; ++j) {
            ++k;
            // A 32-bit linear congruential generator. The top 24 bits divided by 2^24 give a
            // jitter in [0, 1) added to elevations of 900 ± 150.
            seed = seed * 1664525u + 1013904223u;
            var->elev[k] = 900.0 + 150.0 * std::sin(0.021 * i) * std::cos(0.017 * j) +
                           (seed >> 8) / 16777216.0;
            var->sox[k] = var->sox2[k] = 0.05 * std::cos(0.021 * i);
            var->soy[k] = var->soy2[k] = 0.04 * std::sin(0.017 * j);
            // Cell centres sit at half-cell offsets, with y falling row by row; cell 1 is at (15,
            // -15).
            var->cell_x[k] = (j - 0.5) * 30.0;
            var->cell_y[k] = -(i - 0.5) * 30.0;
        }
    Determine_HMET_Elevation_Bands_Information(var);
    alloc_snow_arrays(var);
    alloc_weather_arrays(var);
    alloc_radiation_arrays(var);
    main_setup_hmet_elevation_adjustments(var);
    forcing_state& f = *var->forcing;
    for (int i = 1; i <= n; ++i) {
        var->snow->LAI_Max[i] = 4.0;
        var->snow->LAI_Min[i] = 1.0;
        var->forcing->alb[i] = f.albedo_w_snow[i] = 0.2;
        f.Kt[i] = 0.6;
        f.veg[i] = 0.5 + (i % 5);
        f.Rs[i] = 80.0;
    }
    double* g = f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0];
    // These values equal the pressure, humidity, cloud cover, wind and temperature later given to
    // the et_hour w.
    g[4] = 985.0, g[5] = 70.0, g[6] = 3.0, g[7] = 2.5, g[8] = 14.0;
    f.latitude = 42.0;
    // Uses the same year, month, day and hour as the timed loop.
    sun_position_update(var, 2004, 4, 12, 10);
    return var;
}

void BM_WeatherHour(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    // Sets the thread count for the parallel regions in every call that follows.
    omp_set_num_threads(threads);
    run_record* var = make_basin(side);
    forcing_state& f = *var->forcing;
    et_hour w;
    w.pres = 985.0, w.temper = 14.0, w.vel = 2.5, w.rh = 70.0, w.cloud_cover = 3.0;
    w.direct = 9999.0, w.diffuse = 120.0, w.latitude = 42.0;
    w.year = 2004, w.month = 4, w.day = 12, w.hour = 10, w.penman = 1, w.first_hour = 1;
    et_cells c;
    c.n = var->num_cells;
    // et_cells refers to the run_record's own arrays, and area_redux is left null.
    c.sox = var->sox, c.soy = var->soy, c.Kt = f.Kt, c.veg = f.veg, c.Rs = f.Rs;
    c.albedo_w_snow = f.albedo_w_snow, c.h = var->ov->h, c.snowdepth_m = var->snow->snowdepth_m;
    c.area_redux = nullptr, c.Ts = var->forcing->Ts, c.fTs = var->forcing->fTs;
    c.pot_et = var->forcing->pot_et, c.pot_aet = var->forcing->pot_aet,
    c.faults = f.et_faults;
    double hours = 0.0;
    for (auto _ : state) {
        Determine_Variable_HMET_for_Entire_Basin(var, 2004, 4, 12, 10);
        evapo_trans(w, c);
        // first_hour stays 1 only for the first iteration.
        w.first_hour = 0;
        hours += 1.0;
    }
    // For example, 3 iterations on 1,000,000 cells give 3,000,000 cell-hours; per_thread divides
    // that figure by the thread count.
    const double cell_hours = hours * var->num_cells;
    state.counters["cells"] = var->num_cells;
    state.counters["cell_hours_per_s"] =
        benchmark::Counter(cell_hours, benchmark::Counter::kIsRate);
    state.counters["per_thread"] =
        benchmark::Counter(cell_hours / threads, benchmark::Counter::kIsRate);
    delete var;
}

// Two sizes times four thread counts make eight runs of three iterations each.
BENCHMARK(BM_WeatherHour)
    ->ArgNames({"side", "threads"})
    ->ArgsProduct({{500, 1000}, {1, 2, 4, 8}})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
