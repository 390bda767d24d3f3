// Channel routing speed: two hours of diffusive-wave routing on a generated dendritic network of
// 127 trapezoid links (a complete binary tree seven levels deep) of 79 nodes each, 10,033 nodes
// in all, fed by a steady lateral inflow on every node from a start at 0.3 m depth. Reports node
// sub-steps per second (an accepted sub-step of the whole network counts once per routed node). The
// routing runs on one thread, as it does in a run.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "channel/routing.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"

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

main_var_struct* make_network() {
    auto* var = new main_var_struct;
    var->links = kLinks;
    var->maxnodes = kNodes;
    var->node_dim = kNodes + 1;
    var->link_dim = kLinks + 1;
    var->node_link_dim = var->node_dim * var->link_dim;
    const int nd = var->node_dim, ld = var->link_dim;
    for (double*** a :
         {&var->area, &var->yp, &var->qp, &var->bel, &var->bottom, &var->sslope, &var->sslope2, &var->bankfull_dep,
          &var->conv, &var->dconv, &var->topw, &var->chan_depth, &var->qlat, &var->qp_vol, &var->qp_vol_sed})
        d2_alloc(nd, ld, a, "bench");
    for (int** a : {&var->nx, &var->og_nx1, &var->nx1, &var->ldex, &var->dslink, &var->ndep, &var->ltype})
        l_alloc(a, ld, "bench");
    d_alloc(&var->strick, ld, "bench");
    d_alloc(&var->chan_dx, ld, "bench");
    l2_alloc(ld, 4, &var->uslinks, "bench");
    for (int h = 1; h <= kLinks; ++h) {
        const int l = link_of(h);
        int depth = 0;
        for (int k = h; k > 1; k /= 2)
            ++depth;
        var->nx[l] = var->og_nx1[l] = kNodes;
        var->nx1[l] = kNodes + 1;
        var->ldex[l] = l;
        var->ltype[l] = LTYPE_TRAPEZOID;
        var->dslink[l] = h > 1 ? link_of(h / 2) : 0;
        if (2 * h <= kLinks) {
            var->ndep[l] = 2;
            var->uslinks[l][1] = link_of(2 * h);
            var->uslinks[l][2] = link_of(2 * h + 1);
        }
        var->strick[l] = 1.0 / 0.035;
        var->chan_dx[l] = kDx;
        const double top = 100.0 + (depth + 1) * kNodes * kDx * kSlope;
        for (int n = 1; n <= kNodes; ++n) {
            var->bottom[n][l] = 5.0;
            var->sslope[n][l] = 1.0;
            var->bankfull_dep[n][l] = 10.0;
            var->bel[n][l] = top - kSlope * kDx * (n - 1);
            var->yp[n][l] = var->bel[n][l] + 0.3;
            var->qlat[n][l] = 1e-4; // m2/s: 10 l/s per 100 m of channel
        }
    }
    var->max_courant_number = 0.04;
    var->gridsize = 30.0;
    ex_section_all(var, EX_STAGE_TO_AREA);
    return var;
}

void BM_ChannelRouting(benchmark::State& state) {
    const double step = 30.0; // s, one channel step
    const int steps = 240;    // two hours
    double substeps = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        errptr = err_struct();
        main_var_struct* var = make_network();
        state.ResumeTiming();
        for (int k = 0; k < steps && !errptr.stop; ++k) {
            double sewer = 0.0, hb_in = 0.0, hb_out = 0.0;
            ex_flow_route(var, step, &sewer, &hb_in, &hb_out);
        }
        state.PauseTiming();
        if (errptr.stop) state.SkipWithError("the routing stopped");
        substeps += static_cast<double>(var->route_work->substeps);
        delete var;
        state.ResumeTiming();
    }
    const double nodes = static_cast<double>(kLinks) * kNodes;
    state.counters["nodes"] = nodes;
    state.counters["substeps"] = substeps / static_cast<double>(state.iterations());
    state.counters["node_substeps_per_s"] =
        benchmark::Counter(substeps * nodes, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ChannelRouting)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
