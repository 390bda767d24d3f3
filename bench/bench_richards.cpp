// Richards solver speed: one hour of the Haverkamp et al. (1977) sand under 13.69 cm/h on
// 10,000 columns of 50 nodes (2 cm), the rain put on the surface every 30 s as the overland step
// would. Reports column sub-steps per second; run with OMP_NUM_THREADS=1, 2, 4, 8.
// BM_RichardsWetBrooks: one hour of wet Brooks-Corey columns of 0.5 cm nodes (30/30/40 cm,
// 200 nodes), 256 of them, the rain put on every 10 s: a loam 0.002 below porosity under
// 1 mm/h (argument 0) and a sand 0.002 below porosity under 25 mm/h (argument 1). Their nodes
// drain through the junction of the curve's power law and its parabola near saturation.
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

// A plane of side x side columns of one soil: its relation, its table's layer lines, the rain
// (cm/h) and the interval of a call (s).
struct bench_plane {
    int side = kSide;
    int relation = RICH_HAVERCAMP;
    std::string layers;
    double rain = kRain;
    double call = kCall;
};

// The Haverkamp sand of the first benchmark: layers of 40, 40 and 18 cm, nodes 2 cm apart.
bench_plane haverkamp_sand() {
    bench_plane b;
    const double alpha = std::pow(1.611e6, 1.0 / 3.96);
    char layer[200];
    for (int k = 1; k <= 3; ++k) {
        std::snprintf(layer, sizeof layer,
                      "34 0.287 0.075 0.0998 0.08 0.15 %d %.6f 3.96 1.175e6 4.74 2\n",
                      k < 3 ? 40 : 18, alpha);
        b.layers += layer;
    }
    return b;
}

// Wet Brooks-Corey columns: 0.002 below porosity, wilting point 0.005 above residual, field
// capacity midway, layers of 30, 30 and 40 cm, nodes 0.5 cm apart.
bench_plane wet_brooks(int which) {
    bench_plane b;
    b.side = 16;
    b.relation = RICH_BROOKS;
    b.call = 10.0;
    // Ks (cm/h), porosity, residual, pore-size index, bubbling head (cm).
    const double loam[] = {1.32, 0.434, 0.027, 0.252, 11.15};
    const double sand[] = {21.0, 0.417, 0.02, 0.592, 7.26};
    const double* s = which == 0 ? loam : sand;
    b.rain = which == 0 ? 0.1 : 2.5;
    char layer[200];
    for (const int thick : {30, 30, 40}) {
        std::snprintf(layer, sizeof layer, "%g %g %g %g %g %g %d %g %g 0.5\n", s[0], s[1], s[2],
                      s[1] - 0.002, s[2] + 0.005, (s[1] + s[2]) / 2.0, thick, s[3], s[4]);
        b.layers += layer;
    }
    return b;
}

std::string write(const std::string& name, const std::string& text) {
    const std::string p = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(p) << text;
    return p;
}

run_record* make_columns(const bench_plane& b) {
    const int side = b.side;
    auto* var = new run_record;
    var->rows = var->grid_rows = var->map_rows = side;
    var->cols = var->grid_cols = var->map_cols = side;
    var->mask.alloc(side + 1, side + 1, "mask");
    int n = 0;
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c)
            var->mask[r][c] = ++n;
    var->num_cells = n;
    var->gridsize = 10.0;
    var->west = 0, var->east = 10.0 * side, var->south = 0, var->north = 10.0 * side;
    var->super_quiet = 1;
    var->toolbox_mode = 1;
    var->base_dt = b.call;
    var->input->inf_richards = 1;
    var->soil->soil_moist_depth = 40.0;
    soil_options& o = *var->soil_opts;
    o.richards_c_option = b.relation;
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
        "north: " + std::to_string(10 * side) + "\nsouth: 0\neast: " + std::to_string(10 * side) +
        "\nwest: 0\nrows: " + std::to_string(side) + "\ncols: " + std::to_string(side) + "\n";
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c)
            map += c ? " 1" : "1";
        map += "\n";
    }
    const std::string map_file = write("korve_bench_rich.map", map);
    const std::string table = "1\n0\n1\n" + b.layers;
    std::snprintf(var->soil->soil_type_map_file, sizeof var->soil->soil_type_map_file, "%s",
                  map_file.c_str());
    var->soil->soil_type_map_fp.open(map_file, "r");
    var->soil->soil_layer_input_file_fp.open(write("korve_bench_rich.txt", table), "r");
    Read_Richards(var);
    return var;
}

// One hour of plane b's rain on its columns, from the same start in every iteration.
void run_plane(benchmark::State& state, const bench_plane& b) {
    run_record* var = make_columns(b);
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
            var->soil->dtr[i] = b.call / 3600.0;
            var->soil->bound_type[i] = 1;
        }
        const double before = var->soil->rich_substeps;
        state.ResumeTiming();
        for (int call = 0; call < static_cast<int>(3600.0 / b.call); ++call) {
            for (int i = 1; i <= n; ++i)
                var->ov->h[i] += b.rain * b.call / 3600.0 / 100.0;
            richards_solver(var, b.call);
        }
        substeps += var->soil->rich_substeps - before;
    }
    state.counters["column_substeps_per_s"] =
        benchmark::Counter(substeps, benchmark::Counter::kIsRate);
    state.counters["substeps_per_column_hour"] = substeps / state.iterations() / n;
    delete var;
}

void BM_RichardsSolver(benchmark::State& state) {
    run_plane(state, haverkamp_sand());
}
BENCHMARK(BM_RichardsSolver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RichardsWetBrooks(benchmark::State& state) {
    run_plane(state, wet_brooks(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_RichardsWetBrooks)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
