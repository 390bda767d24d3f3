/*
 * Tests how an overland step's rain reaches the surface. rain_intercept holds part of each cell's
 * rain in the canopy, scaled by interception_season_factor. Read_Interception loads the canopy
 * parameters from a table and maps. mainloop_rain_to_overland turns each cell's rate ri into a
 * depth and routes it to the cell, channel and overland lakes, head boundaries, BMPs or snow. The
 * helpers build a state whose overland clock is due with rain under way, and add each optional
 * subsystem by allocating its 1-based arrays. One ledger test alternates rain distribution and the
 * surface step over a whole event and checks that every cubic metre is accounted for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <omp.h>
#include <utility>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/interception.h"
#include "forcing/rain_distribution.h"
#include "forcing/rain_surface.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/bmp.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "rain_fixture.h"
#include "run/run_record.h"
#include "run/scheduler.h"

using korve_test::fill_ivec;
using korve_test::fill_vec;
using namespace rain_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Cells are 10 m on a side, so each covers 100 m2.
constexpr double dx = 10.0;
constexpr double area = dx * dx;
// The clock start of every test, as a Julian day.
const double t0 = greg_2_jul(2004, 7, 1, 0, 0, 0.0);

// A state of n cells of 10 m whose overland clock is due now after a one-hour step, with an
// event's rain under way at `rate` mm/h on every cell.
std::unique_ptr<run_record> raining_state(int n, double rate) {
    // One row of n cells.
    auto var = make_state(1, n, dx);
    var->now = t0;
    // A one-hour step that is due now, with the last step one hour (1/24 day) ago. At rate r mm/h
    // the depth added is r * 3600 / 3.6e6 m.
    var->ov->clock.set_step(3600.0);
    var->ov->clock.next = t0;
    var->ov->clock.last = t0 - 1.0 / 24.0;
    // Status 1 means an event's rain is under way, which the surface step requires.
    var->forcing->rain_status = 1;
    for (int c = 1; c <= n; ++c)
        var->forcing->ri[c] = rate;
    return var;
}

// Turns on long-term mode with pxtemp as the snow threshold, and allocates the snow arrays. A snow
// cover factor of 1.0 on every cell leaves rain on snow unscaled.
void add_long_term(main_var_struct* var, double pxtemp) {
    var->long_term = 1;
    var->snow->pxtemp = pxtemp;
    var->snow->snowdepth.alloc(var->num_cells, "snowdepth");
    var->snow->SCF.alloc(var->num_cells, "SCF");
    var->snow->H_Val.alloc(var->num_cells, "H_Val");
    var->forcing->Snow_Accumulated_Hr.alloc(var->num_cells, "Snow_Accumulated_Hr");
    for (int c = 1; c <= var->num_cells; ++c)
        var->snow->SCF[c] = 1.0;
}

// Allocates the channel-lake arrays and the overland-lake map. oland_lakes gets one extra entry
// because lakes are numbered from 1.
void add_lakes(main_var_struct* var, int channel_lakes, int overland_lakes) {
    var->chan->lakes_present = 1;
    var->chan->num_lakes = channel_lakes;
    var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
    var->chan->lake_volume.alloc(channel_lakes, "lake_volume");
    var->forcing->lake_precip_vol.alloc(channel_lakes, "lake_precip_vol");
    var->overland_opts->overland_lake_map = 1;
    var->ov->num_oland_lakes = overland_lakes;
    var->ov->oland_lake_new.alloc(var->num_cells, "oland_lake_new");
    var->ov->oland_lakes = std::make_unique<lk[]>(overland_lakes + 1);
}

// Adds a table of bmps BMPs. Cells join one through GNUM_num, and each BMP has an area and a
// volume.
void add_bmps(main_var_struct* var, int bmps) {
    var->overland_opts->ov_bmp = 1;
    var->ov->BMP = std::make_unique<BMP_struct>();
    var->ov->BMP->num_bmps = bmps;
    var->ov->BMP->GNUM_num.alloc(var->num_cells, "GNUM_num");
    var->ov->BMP->area.alloc(bmps, "area");
    var->ov->BMP->vol.alloc(bmps, "vol");
}

// Turns on overland boundaries; boundary_type then gives each cell's kind.
void add_boundaries(main_var_struct* var) {
    var->ov->sw.ov_boundary = 1;
    var->ov->boundary_type.alloc(var->num_cells, "boundary_type");
}

// Runs one surface step and returns what it printed, which is empty when all goes well.
std::string rain_output(main_var_struct* var) {
    CaptureStdout();
    mainloop_rain_to_overland(var);
    return GetCapturedStdout();
}

} // namespace

// The canopy examples: an empty canopy, a full one, rain that fits; rates that pass it by.
TEST(Interception, HoldsRainByStorageAndCoefficient) {
    struct icep_case {
        const char* what;
        double ri, stored_before;
        int lake, oland_lake, snow;
        // held is the rise in canopy storage in mm, and ground_mm is the effective rate that
        // reaches the ground.
        double held, ground_mm;
    };
    // Storage is 2 mm and the coefficient 0.2. An empty canopy fills its 2 mm and holds 0.2 of the
    // remaining 3 mm, giving 2.6 held and 2.4 to the ground. A full canopy holds only 0.2 * 5 = 1.
    // Rain of 1 mm fits entirely. Negative rain, lake cells and snow at -1 degrees hold nothing.
    const std::vector<icep_case> cases = {
        {"empty canopy", 5, 0, 0, 0, 0, 2.6, 2.4},
        {"full canopy", 5, 2, 0, 0, 0, 1.0, 4.0},
        {"fits in the storage", 1, 0, 0, 0, 0, 1.0, 0.0},
        {"negative rate", -1, 0, 0, 0, 0, 0.0, 0.0},
        {"channel lake", 5, 0, 1, 0, 0, 0.0, 5.0},
        {"overland lake", 5, 0, 0, 1, 0, 0.0, 5.0},
        {"snow to the snow canopy", 5, 0, 0, 0, 1, 0.0, 5.0},
    };
    for (const auto& c : cases) {
        // eff starts at -7 so a missing write shows. Index 0 is unused because cells count from 1.
        double ri[2] = {0, c.ri}, eff[2] = {0, -7}, stor[2] = {0, 2}, coef[2] = {0, 0.2};
        double dep[2] = {0, c.stored_before}, temper[2] = {0, c.snow ? -1.0 : 5.0};
        int lake[2] = {0, c.lake}, oland[2] = {0, c.oland_lake};
        double total = 0.0;
        rain_intercept(1, 3600.0, stor, coef, ri, eff, dep, &total, dx, 7, 0, 40.0, 1, lake, 0, 0,
                       0, 0, 1, nullptr, temper, 0.0, 1, oland);
        EXPECT_NEAR(dep[1] - c.stored_before, c.held, 1e-12) << c.what;
        // The run total is in m3: for example, 2.6 mm on 100 m2 is 0.26 m3.
        EXPECT_NEAR(total, c.held * area / 1000.0, 1e-12) << c.what;
        EXPECT_NEAR(eff[1], c.ground_mm, 1e-12) << c.what; // one hour: mm/h = mm
    }
}

// Seasonal divisors of storage and coefficient: by latitude without season months, or from
// the four season months.
TEST(Interception, SeasonFactors) {
    struct season_case {
        int month, seasonal, spring, fall, summer_start, summer_end;
        double latitude, f;
    };
    // Without the seasonal flag the factor is 1. With the flag and no season months the factor
    // follows latitude: at 40 degrees, March 4, May 3, August 1 and October 2.5. In April, 36.9
    // degrees gives 2.5 while 37 gives 4.
    std::vector<season_case> cases = {
        {3, 0, 0, 0, 0, 0, 40, 1}, {3, 1, 0, 0, 0, 0, 40, 4},    {8, 1, 0, 0, 0, 0, 40, 1},
        {5, 1, 0, 0, 0, 0, 40, 3}, {10, 1, 0, 0, 0, 0, 40, 2.5}, {4, 1, 0, 0, 0, 0, 36.9, 2.5},
        {4, 1, 0, 0, 0, 0, 37, 4},
    };
    // With spring in month 3, fall in month 11 and summer from month 6 to 8, the factor steps 4,
    // 3, 2, 1 toward summer and back to 4.
    const double by_month[13] = {0, 4, 4, 4, 3, 2, 1, 1, 1, 2, 3, 4, 4};
    for (int m = 1; m <= 12; ++m)
        cases.push_back({m, 1, 3, 11, 6, 8, 40, by_month[m]});
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(interception_season_factor(c.month, c.seasonal, c.latitude, c.spring,
                                                    c.fall, c.summer_start, c.summer_end),
                         c.f)
            << c.month << " " << c.spring << " " << c.latitude;

    // In March at latitude 40 storage 8 mm and coefficient 0.8 act as 2 mm and 0.2.
    double ri[2] = {0, 5}, eff[2] = {0, 0}, stor[2] = {0, 8}, coef[2] = {0, 0.8}, dep[2] = {0, 0};
    double total = 0.0;
    // Seasonal, in month 3 at 40 degrees. The storage and coefficient are divided by 4, and 5 mm
    // then splits as in the empty-canopy case: 2.6 held and 2.4 to the ground.
    rain_intercept(1, 3600.0, stor, coef, ri, eff, dep, &total, dx, 3, 1, 40.0, 0, nullptr, 0, 0, 0,
                   0, 0, nullptr, nullptr, 0.0, 0, nullptr);
    EXPECT_NEAR(eff[1], 2.4, 1e-12);
}

// Where each cell's rain goes.
TEST(RainToSurface, CellsTakeTheirShare) {
    auto var = raining_state(9, 3.6); // 3.6 mm/h for an hour: 3.6 mm, 0.36 m3 per cell
    // Cell 1 is in channel lake 1, cell 2 in overland lake 1, cells 3 and 4 are head boundaries,
    // cell 6 is in a BMP of half a cell's area, cells 7 and 8 have flow-block fractions, and cell
    // 9 is plain.
    add_lakes(var.get(), 1, 1);
    add_bmps(var.get(), 1);
    add_boundaries(var.get());
    var->quality->chan_con_trans = 1;
    var->chan->lake_mask[1] = 1;
    var->ov->oland_lake_new[2] = 1;
    var->ov->boundary_type[3] = 2;
    var->ov->boundary_type[4] = 8;
    var->ov->boundary_type[5] = 1; // normal depth: an ordinary cell for the rain
    var->ov->BMP->GNUM_num[6] = 1;
    var->ov->BMP->area[1] = area / 2;
    var->overland_opts->ovr_flow_block = 1;
    var->ov->ovr_flow_block_area_frac.alloc(9, "frac");
    var->ov->ovr_flow_block_area_frac[7] = 0.25;
    var->ov->ovr_flow_block_area_frac[8] = 1.0; // 1 or more leaves the rain whole
    // The first rain of the event clears first_rain_pending and records the elapsed minutes as the
    // rain start.
    var->forcing->first_rain_pending = 1;
    var->elapsed_min = 60.0;
    const double dt = 3600.0; // the overland step, exactly
    ASSERT_EQ(rain_output(var.get()), "");
    // d = 3.6 * 3600 / 3.6e6 = 0.0036 m, and V = 0.36 m3 per cell.
    const double d = 3.6 * dt / 3.6e6;
    const double V = d * area;
    EXPECT_NEAR(var->chan->lake_volume[1], V, 1e-12);
    EXPECT_NEAR(var->forcing->lake_precip_vol[1], V, 1e-12);
    EXPECT_NEAR(var->chan->lake_inflow_vol, V, 1e-12);
    EXPECT_NEAR(var->forcing->event_lake_precip_vol, V, 1e-12);
    EXPECT_NEAR(var->forcing->total_lake_precip_vol, V, 1e-12);
    EXPECT_NEAR(var->ov->oland_lakes[1].step_dvol, V, 1e-12);
    EXPECT_NEAR(var->ov->oland_lakes[1].step_rain, V, 1e-12);
    EXPECT_NEAR(var->ov->oland_lake_in_vol, V, 1e-12);
    EXPECT_EQ(var->ov->oland_lake_update, 1);
    // Each of the two head-boundary cells sends its whole V out, and their depths stay 0.
    EXPECT_NEAR(var->balance->tot_ov_head_bound_out_vol, 2 * V, 1e-12);
    EXPECT_NEAR(var->ov->BMP->vol[1], V / 2, 1e-12);
    EXPECT_NEAR(var->ov->BMP->tot_precip_vol, V / 2, 1e-12);
    EXPECT_NEAR(var->ov->BMP->event_precip_vol, V / 2, 1e-12);
    // The BMP cell keeps the half of its rain that the BMP area does not take, and the 0.25
    // flow-block cell keeps 0.75 d.
    const double depth[10] = {0, 0, 0, 0, 0, d, d / 2, 0.75 * d, d, d};
    for (int c = 1; c <= 9; ++c)
        EXPECT_NEAR(var->ov->h[c], depth[c], 1e-15) << c;
    EXPECT_NEAR(var->forcing->rain_vol, 8 * V, 1e-12); // every cell but the channel lake's
    EXPECT_NEAR(var->forcing->tot_precip_vol, 9 * V, 1e-12);
    // The rates of seven of the nine cells are summed, and one step of rain is counted.
    EXPECT_NEAR(var->forcing->event_rain_rate_sum, 7 * 3.6, 1e-12);
    EXPECT_EQ(var->forcing->rain_steps, 1);
    EXPECT_EQ(var->forcing->first_rain_pending, 0);
    EXPECT_EQ(var->forcing->rain_start_min, 60.0);
}

// Long-term runs: at the threshold temperature the precipitation is snow, just above it
// rain; rain on a snow-covered cell joins the pack and feeds H_Val.
TEST(RainToSurface, SnowAndRainInLongTermRuns) {
    auto var = raining_state(3, 3.6);
    // The threshold is 0.5, so cell 1 at exactly 0.5 gets snow and cell 2 at 0.501 gets rain.
    add_long_term(var.get(), 0.5);
    var->forcing->temper_gridded[1] = 0.5;
    var->forcing->temper_gridded[2] = 0.501;
    var->forcing->temper_gridded[3] = 4.0;
    var->snow->snowdepth[3] = 0.1;
    // Cell 3 is warm but snow-covered. Its rain joins the pack scaled by the cover factor 1.5, and
    // H_Val gets the same amount in mm.
    var->snow->SCF[3] = 1.5;
    const double dt = 3600.0;
    ASSERT_EQ(rain_output(var.get()), "");
    const double d = 3.6 * dt / 3.6e6;
    EXPECT_NEAR(var->snow->snowdepth[1], d, 1e-15);
    EXPECT_EQ(var->forcing->Snow_Accumulated_Hr[1], 1);
    EXPECT_EQ(var->snow->snow_present, 1);
    EXPECT_EQ(var->ov->h[1], 0.0);
    EXPECT_NEAR(var->ov->h[2], d, 1e-15);
    EXPECT_EQ(var->snow->snowdepth[2], 0.0);
    EXPECT_NEAR(var->snow->snowdepth[3], 0.1 + 1.5 * d, 1e-15);
    EXPECT_NEAR(var->snow->H_Val[3], 1.5 * d * 1000.0, 1e-12);
    EXPECT_EQ(var->ov->h[3], 0.0);
}

// The step acts only on a due overland clock while an event's rain runs; depths that are no
// number or negative stop the run; a snow calibration run keeps the cells dry.
TEST(RainToSurface, WhenItActsAndDepthChecks) {
    {
        auto var = raining_state(1, 3.6);
        // Status 3 is not event rain under way, so nothing is applied.
        var->forcing->rain_status = 3;
        rain_output(var.get());
        var->forcing->rain_status = 1;
        // The overland clock is due 0.02 s from now, so the step does not act.
        var->ov->clock.next = t0 + 0.02 / 86400.0;
        rain_output(var.get());
        EXPECT_EQ(var->ov->h[1], 0.0);
        EXPECT_EQ(var->forcing->tot_precip_vol, 0.0);
    }
    {
        auto var = raining_state(2, 3.6);
        // A snow calibration run keeps cell depths at zero and clears dh as well.
        var->snow_opts->snow_calibrate = 1;
        var->ov->dh[1] = 5.0;
        rain_output(var.get());
        EXPECT_EQ(var->ov->h[1], 0.0);
        EXPECT_EQ(var->ov->dh[1], 0.0);
    }
    struct bad_case {
        double h_before;
        std::string out;
    };
    // A NaN or negative depth on cell 2 stops the step with a message naming that cell.
    const std::vector<bad_case> cases = {
        {std::numeric_limits<double>::quiet_NaN(),
         "A non-real number for water depth has been detected for overland cell 2 after "
         "applying rainfall\n"},
        {-1.0, "A negative depth has been detected for overland cell 2 after applying rainfall, "
               "check your rainfall input for negative values\n"},
    };
    for (const auto& c : cases) {
        auto var = raining_state(3, 3.6);
        var->ov->h[2] = c.h_before;
        EXPECT_EQ(rain_output(var.get()), c.out);
        EXPECT_EQ(errptr.code, ERR_STOP);
        // Cell 3 still has no rain, so the step did not go past the bad cell.
        EXPECT_EQ(var->ov->h[3], 0.0); // the step stopped at the bad cell
    }
}

// On a grid large enough for the thread team, the cells that keep their rain to themselves
// get the same depths and totals with one thread and with eight, and the same (to rounding of
// the sums) as the cell-by-cell loop, which an empty BMP table selects.
TEST(RainToSurface, LargeGridsGiveTheSameWithAnyThreads) {
    // 40000 cells is enough for the parallel path to engage.
    const int n = 40000;
    auto run = [&](int threads, bool cell_by_cell) {
        auto var = raining_state(n, 0.0);
        for (int c = 1; c <= n; ++c) {
            // Rates from 1.0 to 36.52 mm/h and depths from 0 to 1.2 mm vary from cell to cell, so
            // a cell mixed up with another would show.
            var->forcing->ri[c] = 1.0 + (c % 97) * 0.37;
            var->ov->h[c] = 1e-4 * (c % 13);
        }
        add_boundaries(var.get());
        // Cells 5 and 39999 are head boundaries, and cell 1234 keeps only 0.75 of its rain.
        var->ov->boundary_type[5] = 2;
        var->ov->boundary_type[39999] = 9;
        var->overland_opts->ovr_flow_block = 1;
        var->ov->ovr_flow_block_area_frac.alloc(n, "ovr_flow_block_area_frac");
        var->ov->ovr_flow_block_area_frac[1234] = 0.25;
        // Adding the BMP table, which assigns no cell here, switches the step to the cell-by-cell
        // loop.
        if (cell_by_cell) add_bmps(var.get(), 1);
        // The thread count is restored afterwards so later tests run with the default.
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        rain_output(var.get());
        omp_set_num_threads(saved);
        return var;
    };
    const auto one = run(1, false), eight = run(8, false), serial = run(1, true);
    for (int c = 1; c <= n; ++c) {
        // Depths are per-cell results and must match exactly across the three runs.
        ASSERT_EQ(one->ov->h[c], eight->ov->h[c]) << c;
        ASSERT_EQ(one->ov->h[c], serial->ov->h[c]) << c;
    }
    EXPECT_EQ(one->ov->h[5], 5e-4); // the head cell keeps its depth: its rain is the boundary's
    for (const auto& [name, get] :
         std::vector<std::pair<const char*, double (*)(main_var_struct*)>>{
             {"rain", [](main_var_struct* v) { return v->forcing->rain_vol; }},
             {"precip", [](main_var_struct* v) { return v->forcing->tot_precip_vol; }},
             {"head", [](main_var_struct* v) { return v->balance->tot_ov_head_bound_out_vol; }},
             {"rate sum", [](main_var_struct* v) { return v->forcing->event_rain_rate_sum; }}}) {
        SCOPED_TRACE(name);
        // The totals must match exactly between 1 and 8 threads, while the serial loop may differ
        // by rounding of the sums.
        EXPECT_EQ(get(one.get()), get(eight.get()));
        EXPECT_NEAR(get(one.get()), get(serial.get()), 1e-12 * std::fabs(get(serial.get())));
        // A positive total keeps the comparison from passing on zeros.
        EXPECT_GT(get(one.get()), 0.0);
    }
}

// Ledger of a whole event: the rain added to the cells' depths plus the shares sent to
// channel lakes, overland lakes, head boundaries, BMPs and snow equals the run's total
// precipitation volume, and the canopy holds exactly the interception total.
TEST(RainToSurface, VolumesClose) {
    const int rows = 4, cols = 5;
    // A 4 by 5 grid whose eighth mask entry lies outside the watershed, leaving 19 cells.
    auto var =
        make_state(rows, cols, dx, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const int n = var->num_cells;
    add_long_term(var.get(), 0.0);
    add_lakes(var.get(), 2, 1);
    add_bmps(var.get(), 2);
    add_boundaries(var.get());
    var->forcing_opts->interception = 1;
    var->month = 7;
    // The coefficient is zero on every fourth cell, every fifth cell is at -2 degrees and gets
    // snow, every seventh cell starts with snow cover, and the starting depths vary.
    for (int c = 1; c <= n; ++c) {
        var->forcing->icep_stor[c] = 0.2 + 0.02 * c;
        var->forcing->icep_coef[c] = 0.05 * (c % 4);
        var->forcing->temper_gridded[c] = (c % 5 == 0) ? -2.0 : 6.0;
        var->snow->snowdepth[c] = (c % 7 == 0) ? 0.05 : 0.0;
        var->ov->h[c] = 0.001 * c;
    }
    // Cells 2 and 3 are in two channel lakes, cells 4 and 9 in one overland lake, cells 11 and 12
    // are head boundaries, and cells 13 and 16 are in two BMPs.
    var->chan->lake_mask[2] = 1;
    var->chan->lake_mask[3] = 2;
    var->ov->oland_lake_new[4] = 1;
    var->ov->oland_lake_new[9] = 1;
    var->ov->boundary_type[11] = 3;
    var->ov->boundary_type[12] = 9;
    var->ov->BMP->GNUM_num[13] = 1;
    var->ov->BMP->GNUM_num[16] = 2;
    var->ov->BMP->area[1] = 30.0;
    var->ov->BMP->area[2] = 55.0;

    // A three-gage event of four records, five minutes apart, on a 60 s overland step.
    var->forcing->nrgag = 3;
    var->forcing->nrpds = 4;
    var->input->precip_gages = 1;
    var->forcing->precip_file_given = 1;
    var->forcing->rain_inv_distance = 1;
    fill_vec(var->forcing->easting, {3, 47, 20});
    fill_vec(var->forcing->northing, {-2, -18, -39});
    var->forcing->gage_values.make_atleast_size(4, 5, 0.0);
    // Rates of the three gages over the first three periods, with inverse-distance weighting.
    const double rates[3][3] = {{12, 30, 4}, {7, 0, 22}, {15, 9, 1}};
    for (int g = 1; g <= 3; ++g)
        for (int p = 1; p <= 3; ++p)
            var->forcing->gage_values[g][p] = rates[g - 1][p - 1];
    // Four records five minutes apart span 15 minutes, which is 15 one-minute steps. The 17 steps
    // of the loop run past the end, so the status is back to 0 afterwards.
    for (int m = 1; m <= 4; ++m)
        var->forcing->event_dates[m] = make_date(2004, 7, 1, 0, 5 * (m - 1));
    var->forcing->rain_status = 1;
    var->forcing->radar_file_index = 1;
    var->forcing->rain_start_time = t0;

    // Snapshots of the starting depths and snow, so the changes can be booked against the total.
    std::vector<double> h0(var->ov->h.get(), var->ov->h + n + 1),
        snow0(var->snow->snowdepth.get(), var->snow->snowdepth + n + 1);
    const double step_days = 60.0 / 86400.0;
    var->ov->clock.set_step(60.0);
    var->ov->clock.next = t0;
    var->ov->clock.last = t0 - step_days;
    // Each step distributes the rain to the cells, applies it to the surface, then advances the
    // overland clock one minute as the scheduler would.
    for (int k = 0; k <= 16; ++k) {
        var->now = t0 + k * step_days;
        sched_after_step(var.get(), mainloop_distribute_rainfall(var.get()));
        mainloop_rain_to_overland(var.get());
        ASSERT_EQ(errptr.stop, 0);
        var->ov->clock.last = var->now;
        var->ov->clock.next = var->now + step_days;
    }
    EXPECT_EQ(var->forcing->rain_status, 0);

    double to_cells = 0.0, to_snow = 0.0, held = 0.0;
    for (int c = 1; c <= n; ++c) {
        to_cells += (var->ov->h[c] - h0[c]) * area;
        to_snow += (var->snow->snowdepth[c] - snow0[c]) * area;
        // Canopy storage is in mm, so mm * area / 1000 gives m3.
        held += var->forcing->icep_dep[c] * area / 1000.0;
    }
    // The overland lake's step volume holds one step only; its run total holds them all.
    const double to_lakes =
        var->chan->lake_volume[1] + var->chan->lake_volume[2] + var->ov->oland_lake_in_vol;
    const double booked = to_cells + to_snow + to_lakes + var->balance->tot_ov_head_bound_out_vol +
                          var->ov->BMP->vol[1] + var->ov->BMP->vol[2];
    ASSERT_GT(var->forcing->tot_precip_vol, 0.0);
    EXPECT_GT(to_snow, 0.0);
    EXPECT_GT(var->ov->BMP->vol[2], 0.0);
    // The booked volumes must close against the precipitation total to within a relative 1e-12.
    EXPECT_NEAR(booked, var->forcing->tot_precip_vol, 1e-12 * var->forcing->tot_precip_vol);
    ASSERT_GT(var->forcing->tot_interception_vol, 0.0);
    EXPECT_NEAR(held, var->forcing->tot_interception_vol,
                1e-12 * var->forcing->tot_interception_vol);
}

// The INTERCEPTION table gives both parameters; a STORAGE_CAPACITY map replaces the storage.
TEST(Interception, ReadsTableAndMaps) {
    korve_test::TempDir dir;
    auto var = make_state(2, 2, 5.0);
    // Pads each ID to 86 characters, so the table's values start in the column the reader expects.
    auto row = [](const std::string& id, const std::string& values) {
        std::string s = id;
        s.resize(86, ' ');
        return s + values + "\n";
    };
    const std::string head = "north: 10\nsouth: 0\neast: 10\nwest: 0\nrows: 2\ncols: 2\n";
    // The land map gives IDs 1 2 / 2 1, and the storage map gives each cell its own capacity.
    korve_test::write_file(dir.file("land.asc"), head + "1 2\n2 1\n");
    korve_test::write_file(dir.file("storage.asc"), head + "1.5 2.5\n3.5 4.5\n");
    const std::string table = dir.file("table.cmt");
    korve_test::write_file(table, "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + dir.file("land.asc") +
                                      " Land\nINTERCEPTION Land\nNUM_IDS 2\nID  STORAGE COEFF\n" +
                                      row("1", "2.0 0.1") + row("2", "3.0 0.3"));
    var->forcing_opts->interception = 1;
    var->options->mapping_table = 1;
    var->input->mtable_flags.interception = 1;
    var->toolbox_mode = 1; // keeps the table's cell counts off the screen
    std::snprintf(var->input->mapping_table_file, sizeof var->input->mapping_table_file, "%s",
                  table.c_str());
    var->forcing_opts->storage_capacity_file = dir.file("storage.asc");
    // The storage map file is opened before the read and must be closed by it, as the last check
    // shows.
    ASSERT_TRUE(
        var->forcing->storage_capacity_fp.open(var->forcing_opts->storage_capacity_file, "r"));
    ASSERT_TRUE(var->input->summary_fp.open(dir.file("summary.txt").c_str(), "w"));
    // Copies messages to the summary file, where the table line must appear.
    errptr.out = &var->input->summary_fp;
    CaptureStdout();
    Read_Interception(var.get());
    const std::string out = GetCapturedStdout();
    errptr.out = nullptr;
    var->input->summary_fp.close();
    EXPECT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(out, "reading interception storage from file: " + dir.file("storage.asc") +
                       "\nreading interception coeff. table and map from the master table file\n");
    const std::string summary = korve_test::read_file(dir.file("summary.txt"));
    EXPECT_NE(summary.find("reading interception coeff. table and map from the master table "
                           "file\n"),
              std::string::npos)
        << summary;
    const double stor[5] = {0, 1.5, 2.5, 3.5, 4.5};
    // The coefficients follow each cell's land ID (1 gives 0.1, 2 gives 0.3), while storage comes
    // from the map rather than the table's 2.0 and 3.0.
    const double coef[5] = {0, 0.1, 0.3, 0.3, 0.1};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(var->forcing->icep_stor[c], stor[c]) << c;
        EXPECT_EQ(var->forcing->icep_coef[c], coef[c]) << c;
    }
    EXPECT_FALSE(var->forcing->storage_capacity_fp);
}
