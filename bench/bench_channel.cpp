// Channel routing speed: two hours of diffusive-wave routing on a generated dendritic network of
// 127 trapezoid links (a complete binary tree seven levels deep) of 79 nodes each, 10,033 nodes
// in all, fed by a steady lateral inflow on every node from a start at 0.3 m depth. Reports node
// sub-steps per second (an accepted sub-step of the whole network counts once per routed node). The
// routing runs on one thread, as it does in a run. The second case adds channel sediment (one wash
// and one sand class, erodible beds) after each channel step and reports node steps per second
// with and without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "channel/routing.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "channel/channel_options.h"
#include "input/options.h"
#include "quality/chan_sand.h"
#include "quality/chan_sed_setup.h"
#include "quality/chan_wash.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "quality/sediment_input.h"
#include "run/run_record.h"

namespace {

constexpr int kLevels = 7;
constexpr int kLinks = (1 << kLevels) - 1;
constexpr int kNodes = 79;
constexpr double kDx = 100.0, kSlope = 0.002;

// Tree position h (root 1, children 2h and 2h + 1) is link kLinks + 1 - h, so the outlet is the
// last link and every link's upstream links have lower numbers.
int link_of(int h) {
    return kLinks + 1 - h;
}

// One wash (0.02 mm) and one sand (1 mm) class on erodible beds 0.3 m deep.
void add_sediment(main_var_struct* var) {
    var->input->chan_sed_routing = 1;
    var->input->sed_flags.soil_erosion = 1;
    var->input->sed_flags.num_sed_classes = 2;
    var->input->sed_flags.kin_viscosity = sed_kin_viscosity(20.0);
    var->quality->sand_size = 0.5;
    var->quality->sed_porosity = 0.4;
    var->quality->sed_scheme = 1;
    var->quality->num_wash_classes = var->quality->num_sand_classes = 1;
    var->quality->sand.alloc(2, "bench");
    var->quality->sand[2] = 1;
    var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    var->quality->ov_sed->spec_grav.alloc(2, "bench");
    var->quality->ov_sed->sed_class.alloc(2, "bench");
    var->quality->sed_density.alloc(2, "bench");
    for (int k = 1; k <= 2; ++k) {
        var->quality->ov_sed->sed_class[k] = k;
        var->quality->ov_sed->spec_grav[k] = 2.65;
        var->quality->sed_density[k] = 2.65 * 998.2 * 1000.0;
    }
    var->chan->max_eros.alloc(var->chan->node_dim, var->chan->link_dim, "bench");
    for (int l = 1; l <= kLinks; ++l) {
        var->chan->ltype[l] = LTYPE_TRAPEZOID | LTYPE_ERODIBLE;
        for (int n = 1; n <= kNodes; ++n)
            var->chan->max_eros[n][l] = 0.3;
    }
    Setup_Channel_Sediment(var);
}

run_record* make_network() {
    auto* var = new run_record;
    var->chan->links = kLinks;
    var->chan->maxnodes = kNodes;
    var->chan->node_dim = kNodes + 1;
    var->chan->link_dim = kLinks + 1;
    var->chan->node_link_dim = var->chan->node_dim * var->chan->link_dim;
    const int nd = var->chan->node_dim, ld = var->chan->link_dim;
    for (fixed_array_2d<double>* a :
         {&var->chan->area, &var->chan->yp, &var->chan->qp, &var->chan->bel, &var->chan->bottom,
          &var->chan->sslope, &var->chan->sslope2, &var->chan->bankfull_dep, &var->chan->conv,
          &var->chan->dconv, &var->chan->topw, &var->chan->chan_depth, &var->chan->qlat,
          &var->chan->qp_vol, &var->chan->qp_vol_sed})
        a->alloc(nd, ld, "bench");
    for (fixed_array_1d<int>* a :
         {&var->chan->nx, &var->chan->og_nx1, &var->chan->nx1, &var->chan->ldex, &var->chan->dslink,
          &var->chan->ndep, &var->chan->ltype})
        a->alloc(ld, "bench");
    var->chan->strick.alloc(ld, "bench");
    var->chan->chan_dx.alloc(ld, "bench");
    var->chan->uslinks.alloc(ld, 4, "bench");
    for (int h = 1; h <= kLinks; ++h) {
        const int l = link_of(h);
        int depth = 0;
        for (int k = h; k > 1; k /= 2)
            ++depth;
        var->chan->nx[l] = var->chan->og_nx1[l] = kNodes;
        var->chan->nx1[l] = kNodes + 1;
        var->chan->ldex[l] = l;
        var->chan->ltype[l] = LTYPE_TRAPEZOID;
        var->chan->dslink[l] = h > 1 ? link_of(h / 2) : 0;
        if (2 * h <= kLinks) {
            var->chan->ndep[l] = 2;
            var->chan->uslinks[l][1] = link_of(2 * h);
            var->chan->uslinks[l][2] = link_of(2 * h + 1);
        }
        var->chan->strick[l] = 1.0 / 0.035;
        var->chan->chan_dx[l] = kDx;
        const double top = 100.0 + (depth + 1) * kNodes * kDx * kSlope;
        for (int n = 1; n <= kNodes; ++n) {
            var->chan->bottom[n][l] = 5.0;
            var->chan->sslope[n][l] = 1.0;
            var->chan->bankfull_dep[n][l] = 10.0;
            var->chan->bel[n][l] = top - kSlope * kDx * (n - 1);
            var->chan->yp[n][l] = var->chan->bel[n][l] + 0.3;
            var->chan->qlat[n][l] = 1e-4; // m2/s: 10 l/s per 100 m of channel
        }
    }
    var->channel_opts->max_courant_number = 0.04;
    var->gridsize = 30.0;
    ex_section_all(var, EX_STAGE_TO_AREA);
    return var;
}

void BM_ChannelRouting(benchmark::State& state) {
    const double step = 30.0; // s, one channel step
    const int steps = 240;    // two hours
    const bool sediment = state.range(0) != 0;
    double substeps = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        errptr = err_struct();
        run_record* var = make_network();
        if (sediment) add_sediment(var);
        state.ResumeTiming();
        for (int k = 0; k < steps && !errptr.stop; ++k) {
            double sewer = 0.0, hb_in = 0.0, hb_out = 0.0;
            ex_flow_route(var, step, &sewer, &hb_in, &hb_out);
            if (!sediment) continue;
            for (int l = 1; l <= kLinks; ++l)
                for (int n = 1; n <= kNodes; ++n)
                    var->quality->qlat_sed[n][l][1] = var->quality->qlat_sed[n][l][2] = 1e-4;
            chan_sedxport(var, step);
            chan_wash_transport(var, step);
            for (int l = 1; l <= kLinks; ++l)
                for (int n = 1; n <= kNodes; ++n)
                    var->chan->qp_vol_sed[n][l] = 0.0;
        }
        state.PauseTiming();
        if (errptr.stop) state.SkipWithError("the routing stopped");
        substeps += static_cast<double>(var->chan->route_work->substeps);
        delete var;
        state.ResumeTiming();
    }
    const double nodes = static_cast<double>(kLinks) * kNodes;
    state.counters["nodes"] = nodes;
    state.counters["substeps"] = substeps / static_cast<double>(state.iterations());
    state.counters["node_substeps_per_s"] =
        benchmark::Counter(substeps * nodes, benchmark::Counter::kIsRate);
    state.counters["node_steps_per_s"] = benchmark::Counter(
        static_cast<double>(steps) * nodes * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ChannelRouting)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
