// Channel constituent transport speed: one link of 1,000 nodes 10 m apart in uniform flow at
// Courant numbers 0.4, 2 and 5 over a 10 s step, with 1, 4 and 13 contaminants and dispersion
// on, plus a case whose steep, large concentrations keep the corrector from settling so that
// the step spends its pass budget. Reports sub-steps and corrector passes per transport step
// and node steps per second (nodes x constituents x sub-steps). The transport runs on the main
// thread and allocates nothing after its first step. The attached step that runs before the
// transport (3 wash classes, every node holding suspended load) is measured on the same link.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/run_state.h"
#include "framework/alloc.h"
#include "input/input_state.h"
#include "input/options.h"
#include "quality/chan_con_setup.h"
#include "quality/chan_con_transport.h"
#include "quality/chan_sed_contam.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "run/run_record.h"

namespace {

constexpr int kNodes = 1000;
constexpr double kDx = 10.0, kArea = 2.0, kStep = 10.0;

constexpr int kWash = 3;

std::unique_ptr<run_record> one_link(int ncon, double conc, bool attached = false) {
    auto v = std::make_unique<run_record>();
    channel_state& ch = *v->chan;
    v->quality_opts->sediment_contam = attached ? 1 : 0;
    v->input->sed_flags.num_sed_classes = kWash;
    ch.links = 1;
    ch.link_dim = 2;
    ch.maxnodes = kNodes;
    ch.node_dim = kNodes + 1;
    ch.node_link_dim = ch.node_dim * ch.link_dim;
    for (fixed_array_1d<int>* a :
         {&ch.ltype, &ch.nx, &ch.og_nx1, &ch.nx1, &ch.dslink, &ch.ndep, &ch.lake2link})
        a->alloc(ch.link_dim, "link");
    ch.uslinks.alloc(ch.link_dim, 2, "uslinks");
    ch.chan_dx.alloc(ch.link_dim, "chan_dx");
    for (fixed_array_2d<double>* a : {&ch.area, &ch.area_old, &ch.qp_vol})
        a->alloc(ch.node_dim, ch.link_dim, "node");
    ch.ltype[1] = LTYPE_TRAPEZOID;
    ch.nx[1] = ch.og_nx1[1] = kNodes;
    ch.nx1[1] = kNodes + 1;
    ch.chan_dx[1] = kDx;
    std::snprintf(v->quality->chan_con_output_file, sizeof v->quality->chan_con_output_file,
                  "/dev/null");
    v->quality->chan_con_trans = v->quality->con_trans = 1;
    v->quality->chan_disp_coef = 0.5;
    quality_state& q = *v->quality;
    q.num_constituents = ncon;
    q.constituent_type.add_cells(ncon, CON_CONTAMINANT);
    for (flex_array_1d<double>* a :
         {&q.precip_conc, &q.GLOBAL_MASS_INIT, &q.GLOBAL_MASS_OUT, &q.GLOBAL_POINT_SOURCE,
          &q.GLOBAL_MASS_DECAY, &q.GLOBAL_GW_MASS, &q.GLOBAL_PRECIP_MASS, &q.GLOBAL_KVL_MASS_IN,
          &q.GLOBAL_KVL_MASS_OUT})
        a->add_cells(ncon, 0.0);
    for (int n = 1; n <= kNodes; ++n)
        ch.area[n][1] = ch.area_old[n][1] = kArea;
    Setup_Channel_Contaminants(v.get());
    if (attached) {
        q.num_wash_classes = kWash;
        q.ov_sed = std::make_unique<ov_sed_var_struct>();
        q.ov_sed->sed_class.alloc(kWash, "sed_class");
        q.sed_density.alloc(kWash, "sed_density");
        q.ch_wash_vol.alloc(ch.node_dim, ch.link_dim, kWash, "ch_wash_vol");
        q.qsmax.alloc(ch.node_link_dim, kWash + 1, "qsmax");
        q.chan_sed_conc.alloc(ch.node_link_dim, kWash, "chan_sed_conc");
        for (int p = 1; p <= kWash; ++p) {
            q.ov_sed->sed_class[p] = p;
            q.sed_density[p] = 2.65e6;
            for (int n = 1; n <= kNodes; ++n) {
                q.ch_wash_vol[n][1][p] = 0.01 * p;
                q.qsmax[n + ch.node_dim][p] = 1e-4 * p;
            }
        }
    }
    for (int k = 1; k <= ncon; ++k)
        for (int n = 1; n <= kNodes; ++n) {
            // a concentration step every 50 nodes
            const double c = (n / 50) % 2 ? conc : 0.0;
            ch.chan_conc.data()[k][n + ch.node_dim] = c;
            ch.chan_node_mass[k][n + ch.node_dim] = c * kArea * kDx;
        }
    v->time_tol = 0.01 / 86400.0;
    v->now = 2451545.0;
    ch.clock.set_step(kStep);
    q.chan_con_clock.set_step(kStep);
    return v;
}

void BM_ChanConTransport(benchmark::State& state) {
    const double courant = static_cast<double>(state.range(0)) / 10.0;
    const int ncon = static_cast<int>(state.range(1));
    const bool budget = state.range(2) != 0;
    auto v = one_link(ncon, budget ? 1e9 : 5.0);
    channel_state& ch = *v->chan;
    quality_state& q = *v->quality;
    const double volume = courant * kArea * kDx;
    chan_transport_stats stats;
    long steps = 0;
    for (auto _ : state) {
        for (int n = 1; n <= kNodes; ++n)
            ch.qp_vol[n][1] = volume;
        for (int k = 1; k <= ncon; ++k)
            for (int n = 1; n <= kNodes; ++n) {
                q.conc_chan_node[n + ch.node_dim] = ch.chan_conc.data()[k][n + ch.node_dim];
                q.mass_chan_node[n + ch.node_dim] = ch.chan_node_mass[k][n + ch.node_dim];
                q.disp_coef_chan_node[n + ch.node_dim] = 0.5;
                q.source_chan_node[n + ch.node_dim] = 0.0;
            }
        for (int k = 1; k <= ncon; ++k)
            generic_chan_transporter(v.get(), k, kStep, &stats);
        ++steps;
    }
    const double s = static_cast<double>(steps);
    state.counters["courant"] = courant;
    state.counters["constituents"] = ncon;
    state.counters["substeps_per_step"] = static_cast<double>(stats.substeps) / (s * ncon);
    state.counters["passes_per_step"] = static_cast<double>(stats.passes) / (s * ncon);
    state.counters["node_steps_per_s"] =
        benchmark::Counter(static_cast<double>(kNodes) * static_cast<double>(stats.substeps),
                           benchmark::Counter::kIsRate);
}

// The attached step of all constituents on the 1,000-node link; reports node steps per second
// (nodes x constituents per step).
void BM_ChanSedContam(benchmark::State& state) {
    const int ncon = static_cast<int>(state.range(0));
    auto v = one_link(ncon, 5.0, true);
    quality_state& q = *v->quality;
    long steps = 0;
    for (auto _ : state) {
        q.chan_con_clock.last = v->now - q.chan_con_clock.dt_days;
        q.chan_con_clock.next = v->now;
        mainloop_chan_sediment_contam(v.get());
        ++steps;
    }
    state.counters["constituents"] = ncon;
    state.counters["node_steps_per_s"] =
        benchmark::Counter(static_cast<double>(kNodes) * ncon * static_cast<double>(steps),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ChanSedContam)->Arg(1)->Arg(4)->Arg(13)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK(BM_ChanConTransport)
    ->ArgsProduct({{4, 20, 50}, {1, 4, 13}, {0}})
    ->Args({20, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
