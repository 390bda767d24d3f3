// Helpers of the driver's tests: a cleared error record, a run state with a row of cells and
// the screen output of a call.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "run/run_record.h"

namespace driver_test {

inline void clear_errors() {
    errptr.code = ERR_NONE;
    errptr.stop = 0;
    errptr.fatal = 0;
    errptr.planned_end = 0;
    errptr.out = nullptr;
}

constexpr double kTol = 1.1574074074074074e-7; // 0.01 s in days
constexpr double kDay = 86400.0;

// A run state with one row of `cells` active cells of `dx` metres.
inline std::unique_ptr<run_record> make_state(int cells = 3, double dx = 10.0) {
    clear_errors();
    auto v = std::make_unique<run_record>();
    v->rows = v->grid_rows = v->map_rows = 1;
    v->cols = v->grid_cols = v->map_cols = cells;
    v->gridsize = dx;
    v->num_cells = cells;
    v->time_tol = kTol;
    v->mask.alloc(2, cells + 1, "mask");
    for (int c = 1; c <= cells; ++c)
        v->mask[1][c] = c;
    v->ov->h.alloc(cells, "h");
    v->ov->dh.alloc(cells, "dh");
    v->elev.alloc(cells, "elev");
    v->tmpv.alloc(cells, "tmpv");
    return v;
}

// Standard output of a shell command; `status` receives its exit status.
inline std::string program_output(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        *status = -1;
        return out;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    const int raw = pclose(p);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// What `f` prints on standard output.
template <class F> std::string screen_of(F f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace driver_test
