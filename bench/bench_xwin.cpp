// One update of the plot window on a 500 x 500 grid with four panels (rain, surface depth,
// infiltrated depth, channel depth): categories, five drawing passes into the pixmap and the
// copy into the window, waited for with XSync. Needs an X display, e.g. under Xvfb:
//   xvfb-run -s "-screen 0 1280x1024x24" build-bench/bench_xwin
// "mixed" gives neighbouring cells different bands (squares go to the server in short runs of
// one colour), "uniform" one band per panel (long runs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/close_files.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/xwin_step.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"

// Xlib last (output/xwin_state.h).
#include "output/xwin_state.h"
#include "run/run_record.h"

namespace {

constexpr int kSide = 500;

// A run state with a kSide x kSide grid, every cell active, and the window open.
std::unique_ptr<run_record> make_run(bool mixed) {
    auto var = std::make_unique<run_record>();
    var->rows = var->grid_rows = var->map_rows = kSide;
    var->cols = var->grid_cols = var->map_cols = kSide;
    var->mask.alloc(kSide + 1, kSide + 1, "mask");
    int n = 0;
    for (int r = 1; r <= kSide; ++r)
        for (int c = 1; c <= kSide; ++c)
            var->mask[r][c] = ++n;
    var->num_cells = n;
    var->output_opts->xwindows = 1;
    var->output_opts->xrain = 1;
    var->output_opts->xdepth = 1;
    var->output->xinfdep = 1;
    var->output->xchan = 1;
    var->input->chan_explic = 1;
    var->output->x_freq = 1;
    var->soil->event_running = 1;
    var->forcing->ri.alloc(n, "ri");
    var->ov->h.alloc(n, "h");
    var->soil->infdep.alloc(n, "infdep");
    channel_state& ch = *var->chan;
    ch.con_link.alloc(n, "con_link");
    ch.con_node.alloc(n, "con_node");
    ch.yp.alloc(1, 1, "yp");
    ch.bel.alloc(1, 1, "bel");
    ch.yp[1][1] = 2.0;
    for (int c = 1; c <= n; ++c) {
        var->forcing->ri[c] = mixed ? (c * 7) % 150 : 25.0;
        var->ov->h[c] = mixed ? 0.00005 * (c % 13) * (c % 11) * (c % 7) : 0.05;
        var->soil->infdep[c] = mixed ? 0.001 * (c % 17) * (c % 5) : 0.2;
        ch.con_link[c] = (c % 9 == 0) ? 1 : 0;
        ch.con_node[c] = 1;
    }
    main_init_Graphics(var.get());
    return var;
}

void BM_PlotUpdate(benchmark::State& state) {
    errptr = err_struct();
    auto var = make_run(state.range(0) == 1);
    plot_window* w = var->output->xwin.get();
    if (w == nullptr || w->theDisplay == nullptr) {
        state.SkipWithError("no X display (run under Xvfb)");
        return;
    }
    for (auto _ : state) {
        ++var->step;
        mainloop_do_xwin_graphics(var.get());
        XSync(w->theDisplay, False);
    }
    state.SetLabel(state.range(0) == 1 ? "mixed" : "uniform");
    main_endgraphics(var.get());
}
BENCHMARK(BM_PlotUpdate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
