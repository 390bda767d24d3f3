// Whole-run timing by loop step: runs one project in-process through the per-run driver and
// times every step of the time loop by wall clock, through the driver's step probe. Reports
// the run's wall time split into start-up, time loop and finish, the grid's cell count, the
// ADE overland and channel sub-step counts, the whole run's cell sub-steps per second, and
// the loop steps sorted by their wall time with their share of the loop.
//
//   cd project_folder && bench_run_steps project.prj [screen_file]
//
// The run is started in the project's folder, since the project file names its inputs by
// relative paths. The thread count is the OpenMP default (OMP_NUM_THREADS), or the project's
// NUM_THREADS card when it has one; the program sets none itself.
//
// The model writes its screen text to standard output; while the run lasts, standard output is
// pointed (dup2) at `screen_file`, /dev/null by default, and restored afterwards, so that the
// report printed next is the only thing on standard output. Standard error is left alone.
//
// A probe call closes the step that has just run: the time since the previous call is that
// step's cost. Start-up is everything up to the last start-up row's call; the little work the
// driver does between the start-up chain and the first pass, and the analyzers between
// passes, fall to the first loop step. Finish is the time after the last loop step (end-of-run
// output, closing files, freeing the run state). The sub-step counts are read after the
// overland and channel routing steps, the run state being gone once the driver returns.
// Built with the other benchmarks (-DKORVE_BENCH=ON), but has its own main.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>
#include <vector>

#include "channel/channel_state.h"
#include "channel/routing.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/ade.h"
#include "overland/overland_state.h"
#include "run/driver.h"

namespace {

using bench_clock = std::chrono::steady_clock;

// What the probe gathers over one run.
struct step_timing {
    bench_clock::time_point last;        // time of the previous probe call (or of the start)
    double startup_s = 0.0;              // start-up rows
    std::vector<double> loop_s;          // per time-loop step, indexed as the driver's table
    std::vector<const char*> loop_names; // the driver's loop step names
    int next_step = 0;                   // index expected at the next loop probe call
    long long passes = 0;                // passes of the time loop begun
    long long unknown_calls = 0;         // probe calls under names of neither table
    double unknown_s = 0.0;
    int cells = 0;
    int loop_threads = 0;        // OpenMP thread maximum seen during the time loop
    long long ade_substeps = -1; // -1 while the overland scheme is not ADE
    long long chan_substeps = -1;
};

step_timing timing;

double seconds_between(bench_clock::time_point a, bench_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Index of `name` in the loop table, or -1. The steps arrive in table order, so the expected
// one is tried first.
int loop_index(const char* name) {
    const int n = static_cast<int>(timing.loop_names.size());
    const int k = timing.next_step;
    if (k < n && std::strcmp(timing.loop_names[k], name) == 0) return k;
    for (int i = 0; i < n; ++i)
        if (std::strcmp(timing.loop_names[i], name) == 0) return i;
    return -1;
}

bool is_startup_row(const char* name) {
    for (int i = 0; i < main_startup_chain_length(); ++i)
        if (std::strcmp(main_startup_chain_name(i), name) == 0) return true;
    return false;
}

void read_substeps(main_var_struct* var, const char* name) {
    if (std::strcmp(name, "mainloop_overland_routing") == 0) {
        if (var->ov && var->ov->ov_ade) timing.ade_substeps = var->ov->ov_ade->substeps;
    } else if (std::strcmp(name, "mainloop_channel_routing") == 0) {
        if (var->chan && var->chan->route_work)
            timing.chan_substeps = var->chan->route_work->substeps;
    }
}

void step_probe(main_var_struct* var, const char* name) {
    const bench_clock::time_point now = bench_clock::now();
    const double spent = seconds_between(timing.last, now);
    timing.last = now;
    const int k = loop_index(name);
    if (k >= 0) {
        timing.loop_s[k] += spent;
        timing.next_step = (k + 1) % static_cast<int>(timing.loop_names.size());
        if (k == 0) {
            ++timing.passes;
            timing.cells = var->num_cells;
            timing.loop_threads = std::max(timing.loop_threads, omp_get_max_threads());
        }
        read_substeps(var, name);
    } else if (is_startup_row(name)) {
        timing.startup_s += spent;
    } else {
        ++timing.unknown_calls;
        timing.unknown_s += spent;
    }
}

// Points standard output at `path` until restore_stdout; the saved descriptor, or -1.
int divert_stdout(const char* path) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || fd < 0) {
        std::fprintf(stderr, "bench_run_steps: cannot write %s; the screen text stays\n", path);
        if (fd >= 0) close(fd);
        if (saved >= 0) close(saved);
        return -1;
    }
    dup2(fd, STDOUT_FILENO);
    close(fd);
    return saved;
}

void restore_stdout(int saved) {
    std::fflush(stdout);
    if (saved < 0) return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

void print_count(const char* label, long long count) {
    if (count < 0)
        std::printf("%-30s none\n", label);
    else
        std::printf("%-30s %lld\n", label, count);
}

void print_report(const char* project, int status, int start_threads, double wall_s,
                  double finish_s) {
    const step_timing& t = timing;
    double loop_total = 0.0;
    for (double s : t.loop_s)
        loop_total += s;
    std::printf("%-30s %s\n", "project:", project);
    std::printf("%-30s %d\n", "status:", status);
    std::printf("%-30s %d\n", "threads:", t.loop_threads > 0 ? t.loop_threads : start_threads);
    if (t.loop_threads > 0 && t.loop_threads != start_threads)
        std::printf("%-30s %d (the project's NUM_THREADS card changed it)\n",
                    "threads at start:", start_threads);
    std::printf("%-30s %d\n", "cells:", t.cells);
    std::printf("%-30s %lld\n", "time-loop passes:", t.passes);
    std::printf("%-30s %.3f\n", "wall s:", wall_s);
    std::printf("%-30s %.3f\n", "start-up s:", t.startup_s);
    std::printf("%-30s %.3f\n", "time loop s:", loop_total);
    std::printf("%-30s %.3f\n", "finish s:", finish_s);
    if (t.unknown_calls > 0)
        std::printf("%-30s %.3f in %lld calls\n", "steps of no table s:", t.unknown_s,
                    t.unknown_calls);
    print_count("ADE sub-steps:", t.ade_substeps);
    print_count("channel sub-steps:", t.chan_substeps);
    if (t.ade_substeps >= 0) {
        const double cell_substeps = static_cast<double>(t.ade_substeps) * t.cells;
        std::printf("%-30s %.3f M\n", "cell sub-steps/s, time loop:",
                    loop_total > 0.0 ? cell_substeps / loop_total / 1e6 : 0.0);
        std::printf("%-30s %.3f M\n", "cell sub-steps/s, whole run:",
                    wall_s > 0.0 ? cell_substeps / wall_s / 1e6 : 0.0);
    }

    std::vector<int> order(t.loop_s.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return t.loop_s[a] > t.loop_s[b]; });
    std::printf("\n%-40s %10s %8s\n", "time-loop step", "seconds", "share");
    for (int k : order)
        std::printf("%-40s %10.4f %7.2f%%\n", t.loop_names[k], t.loop_s[k],
                    loop_total > 0.0 ? 100.0 * t.loop_s[k] / loop_total : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_run_steps project.prj [screen_file]\n"
                             "  run in the project's folder; screen_file defaults to /dev/null\n");
        return 2;
    }
    const char* project = argv[1];
    const char* screen = argc == 3 ? argv[2] : "/dev/null";

    for (int i = 0; i < main_time_loop_length(); ++i)
        timing.loop_names.push_back(main_time_loop_name(i));
    timing.loop_s.assign(timing.loop_names.size(), 0.0);
    const int start_threads = omp_get_max_threads();
    main_set_step_probe(step_probe);

    const int saved = divert_stdout(screen);
    const bench_clock::time_point start = bench_clock::now();
    timing.last = start;
    int status = main_korve(project, nullptr, nullptr);
    const bench_clock::time_point end = bench_clock::now();
    restore_stdout(saved);
    main_set_step_probe(nullptr);

    // As the program's entry does: a run stopped by a non-fatal error is no success.
    if (status == 0 && errptr.stop && !errptr.planned_end) status = 1;
    if (status != 0)
        std::fprintf(stderr, "bench_run_steps: the run ended with status %d (screen text: %s)\n",
                     status, screen);
    print_report(project, status, start_threads, seconds_between(start, end),
                 seconds_between(timing.last, end));
    return status;
}
