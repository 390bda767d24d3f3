// Richards solver speed: one hour of the Haverkamp et al. (1977) sand under 13.69 cm/h on
// 10,000 columns of 50 nodes (2 cm), the rain put on the surface every 30 s as the overland step
// would. Reports column sub-steps per second; run with OMP_NUM_THREADS=1, 2, 4, 8.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "soil/infil_params.h"
#include "soil/richards.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

constexpr int kSide = 100;
constexpr double kRain = 13.69; // cm/h
constexpr double kCall = 30.0;  // s

std::string write(const std::string& name, const std::string& text) {
    const std::string p = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(p) << text;
    return p;
}

run_record* make_columns() {
    auto* var = new run_record;
    var->rows = var->grid_rows = var->map_rows = kSide;
    var->cols = var->grid_cols = var->map_cols = kSide;
    var->mask.alloc(kSide + 1, kSide + 1, "mask");
    int n = 0;
    for (int r = 1; r <= kSide; ++r)
        for (int c = 1; c <= kSide; ++c)
            var->mask[r][c] = ++n;
    var->num_cells = n;
    var->gridsize = 10.0;
    var->west = 0, var->east = 10.0 * kSide, var->south = 0, var->north = 10.0 * kSide;
    var->super_quiet = 1;
    var->toolbox_mode = 1;
    var->base_dt = kCall;
    var->input->inf_richards = 1;
    var->soil->soil_moist_depth = 40.0;
    soil_options& o = *var->soil_opts;
    o.richards_c_option = RICH_HAVERCAMP;
    o.richards_iter_max = 1;
    o.richards_dtheta_max = 0.0025;
    o.richards_k_option = 2;
    o.richards_weight = 1.0;
    o.richards_upper_option = 1;
    alloc_infil_arrays(var);
    var->elev.alloc(n, "elev");
    var->ov->h.alloc(n, "h");
    var->forcing->ri.alloc(n, "ri");
    var->soil->yes_exfil.alloc(n, "yes_exfil");
    std::string map =
        "north: " + std::to_string(10 * kSide) + "\nsouth: 0\neast: " + std::to_string(10 * kSide) +
        "\nwest: 0\nrows: " + std::to_string(kSide) + "\ncols: " + std::to_string(kSide) + "\n";
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c)
            map += c ? " 1" : "1";
        map += "\n";
    }
    const std::string map_file = write("korve_bench_rich.map", map);
    const double alpha = std::pow(1.611e6, 1.0 / 3.96);
    char layer[200];
    std::string table = "1\n0\n1\n";
    for (int k = 1; k <= 3; ++k) {
        std::snprintf(layer, sizeof layer,
                      "34 0.287 0.075 0.0998 0.08 0.15 %d %.6f 3.96 1.175e6 4.74 2\n",
                      k < 3 ? 40 : 18, alpha);
        table += layer;
    }
    std::snprintf(var->soil->soil_type_map_file, sizeof var->soil->soil_type_map_file, "%s",
                  map_file.c_str());
    var->soil->soil_type_map_fp.open(map_file, "r");
    var->soil->soil_layer_input_file_fp.open(write("korve_bench_rich.txt", table), "r");
    Read_Richards(var);
    return var;
}

void BM_RichardsSolver(benchmark::State& state) {
    run_record* var = make_columns();
    if (errptr.stop) {
        state.SkipWithError("set-up failed");
        return;
    }
    const int n = var->num_cells, m = var->input->richards_node_count + 1;
    auto copy = [&](double** a) {
        std::vector<double> v;
        for (int i = 1; i <= n; ++i)
            v.insert(v.end(), a[i], a[i] + m);
        return v;
    };
    auto restore = [&](double** a, const std::vector<double>& v) {
        for (int i = 1; i <= n; ++i)
            std::copy(v.begin() + static_cast<long>(i - 1) * m,
                      v.begin() + static_cast<long>(i) * m, a[i]);
    };
    double** arrays[] = {var->soil->PHEAD, var->soil->THETA, var->soil->KHEAD, var->soil->WATCAP};
    std::vector<std::vector<double>> start;
    for (double** a : arrays)
        start.push_back(copy(a));
    double substeps = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t k = 0; k < start.size(); ++k)
            restore(arrays[k], start[k]);
        for (int i = 1; i <= n; ++i) {
            var->ov->h[i] = 0.0;
            var->soil->dtr[i] = kCall / 3600.0;
            var->soil->bound_type[i] = 1;
        }
        const double before = var->soil->rich_substeps;
        state.ResumeTiming();
        for (int call = 0; call < static_cast<int>(3600.0 / kCall); ++call) {
            for (int i = 1; i <= n; ++i)
                var->ov->h[i] += kRain * kCall / 3600.0 / 100.0;
            richards_solver(var, kCall);
        }
        substeps += var->soil->rich_substeps - before;
    }
    state.counters["column_substeps_per_s"] =
        benchmark::Counter(substeps, benchmark::Counter::kIsRate);
    state.counters["substeps_per_column_hour"] = substeps / state.iterations() / n;
    delete var;
}
BENCHMARK(BM_RichardsSolver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
