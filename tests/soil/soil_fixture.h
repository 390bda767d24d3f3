// Helpers shared by the soil tests: a hand-built run state over a small grid with the arrays
// of its infiltration method, map and table files in a temporary folder, captured output.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "output/output_fixtures.h"
#include "overland/overland_state.h"
#include "soil/infil_params.h"
#include "soil/soil_state.h"
#include "test_util.h"
#include "run/run_record.h"

namespace soil_test {

using output_test::captured;

// GRASS ASCII text over the fixture grid (10 m cells from west 1000, south 2000): one string of
// blank-separated values per map row.
inline std::string grass_map(const std::vector<std::string>& rows) {
    const int r = static_cast<int>(rows.size());
    int c = 0;
    for (std::size_t i = 0, in_word = 0; i < rows[0].size(); ++i) {
        const bool blank = rows[0][i] == ' ';
        if (!blank && !in_word) ++c;
        in_word = !blank;
    }
    std::string s = "north: " + std::to_string(2000 + 10 * r) +
                    "\nsouth: 2000\neast: " + std::to_string(1000 + 10 * c) +
                    "\nwest: 1000\nrows: " + std::to_string(r) + "\ncols: " + std::to_string(c) +
                    "\n";
    for (const std::string& row : rows)
        s += row + "\n";
    return s;
}

class SoilTest : public ::testing::Test {
  protected:
    void SetUp() override { errptr = err_struct(); }
    void TearDown() override { errptr = err_struct(); }

    // A fresh run state over `pattern` ('1' active, '0' outside); `flags` sets its switches
    // before the infiltration arrays are allocated.
    template <class Flags>
    main_var_struct& make_run(const std::vector<std::string>& pattern, Flags flags) {
        var = std::make_unique<run_record>();
        output_test::set_grid(var.get(), pattern);
        var->super_quiet = 1;
        var->toolbox_mode = 1; // keeps the map readers' counts off the screen
        flags(*var);
        alloc_infil_arrays(var.get());
        const int n = var->num_cells;
        var->elev.alloc_once(n, "test");
        var->forcing->ri.alloc_once(n, "test");
        var->ov->h.alloc_once(n, "test");
        if (var->soil->yes_exfil == nullptr) var->soil->yes_exfil.alloc(n, "yes_exfil");
        return *var;
    }
    main_var_struct& make_run(const std::vector<std::string>& pattern) {
        return make_run(pattern, [](main_var_struct&) {});
    }

    // Starts the infiltration and soil-moisture clocks at time 0 with steps of dt seconds.
    void start_clocks(double dt) {
        var->time_tol = 1.1574074074074074e-7;
        var->now = 0.0;
        var->soil->inf_clock.dt = var->soil->sm_clock.dt = dt;
        var->soil->inf_clock.dt_days = var->soil->sm_clock.dt_days = dt / 86400.0;
        var->soil->inf_clock.last = var->soil->sm_clock.last = 0.0;
        var->soil->inf_clock.next = var->soil->sm_clock.next = var->soil->inf_clock.dt_days;
        clock_dt = dt;
        clock_step = 0;
    }
    // Advances the clock by one step (as the driver does: from the step count).
    void tick() {
        ++clock_step;
        var->now = clock_step * clock_dt / 86400.0;
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string p = dir.file(name);
        korve_test::write_file(p, text);
        return p;
    }
    // The text `f` printed on standard output.
    template <class F> std::string out(F f) { return captured(f); }

    korve_test::TempDir dir{"korve_soil"};
    std::unique_ptr<run_record> var;
    double clock_dt = 0.0;
    int clock_step = 0;
};

} // namespace soil_test
