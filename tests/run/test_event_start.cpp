/*
 * Tests mainloop_event_init, the pass that prepares an event once the clock reaches its start, and
 * the rain row's handling of a balance still owed when the next event begins. Each test builds a
 * driver state with at_event_start, placed at T0 with a 10 s overland step. It then sets the
 * fields one part of the initialization reads, calls the pass, and checks which fields are reset,
 * derived or left alone. Where the printed messages are part of what is checked, screen output is
 * captured with screen_of.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"
#include "calibration/calibration_state.h"
#include "calibration/run_results.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "forcing/rain_fixture.h"
#include "framework/balance_state.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/bmp.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"
#include "quality/quality_state.h"
#include "run/event_start.h"
#include "soil/soil_state.h"
#include "run/run_record.h"
#include "run/scheduler.h"

using driver_test::kDay;
using driver_test::kTol;
using driver_test::make_state;
using driver_test::screen_of;

namespace {

// The start of every event in these tests, as a Julian day; offsets below are in days, so seconds
// are divided by kDay.
const double T0 = greg_2_jul(2003, 3, 1, 6, 0, 0.0);

// A state in the pass of an event start at T0, overland step 10 s.
std::unique_ptr<run_record> at_event_start(int cells = 3, double dx = 10.0) {
    // The cell area is dx squared, so the default dx of 10 gives 100 m2 cells and dx 1.0 gives
    // cells of 1 m2.
    auto v = make_state(cells, dx);
    // All three times are equal, so the pass sees the event starting at the current step.
    v->now = v->event_start_time = v->start_time = T0;
    // The step in seconds and in days must agree; the tests expect the next overland time to be
    // now plus 10 s.
    v->ov->clock.dt = 10.0;
    v->ov->clock.dt_days = 10.0 / kDay;
    v->step_calls = 5;
    v->toolbox_mode = 1; // keeps the screen lines out of the way
    return v;
}

} // namespace

// At 0.02 s past the start the pass does nothing and leaves the clocks alone; at 0.005 s it counts
// as the event start and restarts the overland clock from now.
TEST(EventStart, ActsOnlyAtTheEventStart) {
    auto v = at_event_start();
    v->now = T0 + 0.02 / kDay;
    // A marker value, so a pass that was skipped shows up as an unchanged clock.
    v->ov->clock.next = 7.0;
    mainloop_event_init(v.get());
    EXPECT_EQ(v->soil->wet_period, 0);
    EXPECT_EQ(v->ov->clock.next, 7.0);

    v->now = T0 + 0.005 / kDay;
    mainloop_event_init(v.get());
    EXPECT_EQ(v->soil->wet_period, 1);
    EXPECT_EQ(v->ov->clock.last, v->now);
    EXPECT_DOUBLE_EQ(v->ov->clock.next, v->now + 10.0 / kDay);
}

TEST(EventStart, EventModeFixesTheEndOfTheRun) {
    auto v = at_event_start();
    // With toolbox_mode 0 the two screen lines are printed and can be compared.
    v->toolbox_mode = 0;
    v->tot_time = 120;
    v->soil->inf_clock.next = T0 + 1.0;
    v->output->peak_q = 5.0;
    v->forcing->rain_vol = 3.0;
    v->soil->total_exfil_vol = 2.0;
    const std::string out = screen_of([&] { mainloop_event_init(v.get()); });
    EXPECT_EQ(out, "Initialized Arrays\nsimulation duration 120 minutes\n");
    // 120 minutes divided by 1440 minutes a day gives 0.0833333 days after T0.
    EXPECT_NEAR(v->event_end_time, T0 + 0.0833333, 1e-7);
    // The overland clock's next time becomes T0 + 10 s, so the infiltration clock, which was set a
    // day ahead, is pulled back to T0 + 20 s.
    EXPECT_DOUBLE_EQ(v->soil->inf_clock.next,
                     T0 + 20.0 / kDay); // lowered to one step after overland
    EXPECT_EQ(v->output->peak_q, 0.0);
    EXPECT_EQ(v->forcing->rain_vol, 0.0);
    // The exfiltration total so far is kept as the event's starting value rather than being reset.
    EXPECT_EQ(v->output->event_start_exfil_vol, 2.0);
    EXPECT_EQ(v->forcing->first_rain_pending, 1);
    EXPECT_EQ(v->event_steps, 1);
    EXPECT_EQ(v->soil->event_inf_steps, 1);
}

TEST(EventStart, InitialSurfaceVolume) {
    struct volume_case {
        double h1;
        int pending;
        double start_volume;
    };
    // The two depths fall on either side of the point where initial surface water counts: 1e-6
    // leaves first_rain_pending set and a start volume of 0, while 2e-6 clears it and is recorded.
    for (const volume_case& c : std::vector<volume_case>{{1e-6, 1, 0.0}, {2e-6, 0, 2e-6}}) {
        auto v = at_event_start(3, 1.0); // cells of 1 m2
        v->overland_opts->ov_init_depth = 1;
        // Only cell 1 holds water, so on 1 m2 cells the initial volume equals its depth.
        v->ov->h[1] = c.h1;
        mainloop_event_init(v.get());
        EXPECT_EQ(v->ov->init_ov_vol, c.h1);
        EXPECT_EQ(v->forcing->first_rain_pending, c.pending) << c.h1;
        EXPECT_EQ(v->ov->event_start_ov_vol, c.start_volume) << c.h1;
    }
}

TEST(EventStart, CalibrationLocationsStartEmpty) {
    auto v = at_event_start();
    run_results results;
    results.num_locations = 3;
    // The results hold 3 locations and the channel only 2; all 3 result locations are still
    // expected to be marked.
    d_alloc(results.qp_loc.slot(), 3, "qp");
    d_alloc(results.vol_loc.slot(), 3, "vol");
    // calib_results is given a stack object here; the release at the end of the test keeps it from
    // being deleted.
    v->calib->calib_results.reset(&results);
    v->optimize = 1;
    v->output_opts->in_hyd_location = 1;
    v->input->num_hyd_locations = 2;
    v->chan->qp_loc.alloc(2, "qp_loc");
    v->chan->vol_loc.alloc(2, "vol_loc");
    // Only some entries are set to 4.0, so the checks show that the set ones are cleared to zero.
    v->chan->qp_loc[1] = v->chan->qp_loc[2] = v->chan->vol_loc[2] = 4.0;
    mainloop_event_init(v.get());
    EXPECT_EQ(v->chan->qp_loc[1], 0.0);
    EXPECT_EQ(v->chan->qp_loc[2], 0.0);
    EXPECT_EQ(v->chan->vol_loc[2], 0.0);
    for (int j = 1; j <= 3; ++j) {
        // -999.99 is the value that marks a location as having no result yet.
        EXPECT_EQ(results.qp_loc[j], -999.99);
        EXPECT_EQ(results.vol_loc[j], -999.99);
    }
    (void)v->calib->calib_results.release();
}

// Every event total of the BMPs starts again at 0; the stored water, the run totals and the
// constituent totals' arrays stay, and the BMP clock follows the overland clock.
TEST(EventStart, BmpEventTotalsStartEmpty) {
    auto v = at_event_start();
    v->overland_opts->ov_bmp = 1;
    v->quality->num_contaminants = 2;
    v->ov->BMP = std::make_unique<BMP_struct>();
    BMP_struct& b = *v->ov->BMP;
    b.vol.alloc(1, "vol");
    b.event_Con_mass_int.alloc(2, "in");
    b.event_Con_mass_out.alloc(2, "out");
    b.vol[1] = 7.0;
    b.event_Con_mass_int[2] = b.event_Con_mass_out[1] = 1.0;
    // Every total starts at 3.0, so a total that was reset to zero can be told apart from one that
    // was kept.
    for (double* t : {&b.event_vol_in, &b.event_vol_out, &b.event_sed_in, &b.event_sed_out,
                      &b.event_precip_vol, &b.event_infil_vol, &b.event_drain_vol,
                      &b.event_evap_vol, &b.tot_vol_in, &b.tot_evap_vol})
        *t = 3.0;
    mainloop_event_init(v.get());
    for (double t : {b.event_vol_in, b.event_vol_out, b.event_sed_in, b.event_sed_out,
                     b.event_precip_vol, b.event_infil_vol, b.event_drain_vol, b.event_evap_vol,
                     b.event_Con_mass_int[2], b.event_Con_mass_out[1]})
        EXPECT_EQ(t, 0.0);
    // The stored water of the BMP is carried from one event to the next.
    EXPECT_EQ(b.vol[1], 7.0);
    EXPECT_EQ(b.tot_vol_in, 3.0);
    EXPECT_EQ(b.tot_evap_vol, 3.0);
    // The BMP clock takes both times from the overland clock just restarted by the pass.
    EXPECT_EQ(v->ov->bmp_clock.next, v->ov->clock.next);
    EXPECT_EQ(v->ov->bmp_clock.last, v->ov->clock.last);
}

TEST(EventStart, WetlandGroundIsLoweredOnceAndOtherWaterStays) {
    auto v = at_event_start();
    v->ov->sw.wetlands = 1;
    v->ov->wetland_mask.alloc(3, "wetland_mask");
    // A mask value of 1 selects wetland_props[1]; the array has two entries, so index 1 is in
    // range.
    v->ov->wetland_mask[2] = 1;
    v->ov->wetland_props = std::make_unique<wland[]>(2);
    v->ov->wetland_props[1].init_depth = 0.2;
    v->ov->wetland_props[1].elev_drop = 0.5;
    for (int i = 1; i <= 3; ++i)
        v->elev[i] = 100.0;
    // Cell 1 lies outside the wetland; its depth and dh are set to show that the pass leaves them
    // unchanged.
    v->ov->h[1] = 0.3;
    v->ov->dh[1] = 0.1;
    mainloop_event_init(v.get());
    EXPECT_EQ(v->ov->h[1], 0.3); // surface water of a cell outside the wetland stays
    // The wetland cell takes init_depth as its water, and its ground drops by elev_drop, from 100
    // to 99.5.
    EXPECT_EQ(v->ov->h[2], 0.2);
    EXPECT_EQ(v->elev[2], 99.5);
    EXPECT_EQ(v->elev[1], 100.0);
    // At a second event start the water is reset to init_depth again, but the ground keeps its
    // first drop.
    v->ov->h[2] = 0.05;
    v->now = v->event_start_time = T0 + 1.0;
    mainloop_event_init(v.get());
    EXPECT_EQ(v->ov->h[2], 0.2);
    EXPECT_EQ(v->elev[2], 99.5); // not lowered a second time
}

TEST(EventStart, RedistributionStartsFromTheTopLayerStore) {
    auto v = at_event_start();
    v->toolbox_mode = 0;
    // With super_quiet set, the expected output holds only the per-cell correction lines.
    v->super_quiet = 1;
    v->input->inf_redist = 1;
    v->long_term = 1;
    v->soil->top_layer_depth = 40.0;
    v->soil->thi.alloc(3, "redist");
    v->soil->thr_map.alloc(3, "redist");
    v->soil->phi_map.alloc(3, "redist");
    v->soil->soil_depth.alloc(3, "redist");
    v->soil->Ws1_L1.alloc(3, "redist");
    v->soil->vinf_n.alloc(3, "redist");
    v->soil->infdep.alloc(3, "redist");
    v->soil->infdep2.alloc(3, "redist");
    v->soil->teta_n.alloc(3, "redist");
    v->soil->surf.alloc(3, "redist");
    v->soil->bottomfav.alloc(3, "redist");
    v->soil->iter_pond_1.alloc(3, "redist");
    v->soil->iter_n.alloc(3, "redist");
    v->soil->no_wat_prof.alloc(3, "redist");
    v->soil->iter_i_less_k.alloc(3, "redist");
    // thi is Ws1_L1 over top_layer_depth: 0.8/40, 20/40 and 8/40.
    const double ws[4] = {0, 0.8, 20.0, 8.0}; // thi 0.02, 0.5, 0.2
    for (int i = 1; i <= 3; ++i) {
        v->soil->thr_map[i] = 0.05;
        v->soil->phi_map[i] = 0.4;
        v->soil->soil_depth[i] = 50.0;
        v->soil->Ws1_L1[i] = ws[i];
        v->soil->bottomfav[i] = 1.0;
    }
    const std::string out = screen_of([&] { mainloop_event_init(v.get()); });
    // Cell 1 is raised to thr + 0.01 and cell 2 lowered to phi - 0.01; cell 3 lies between the
    // limits and prints nothing.
    EXPECT_EQ(out, "cell: 1  thi: 0.020000  thr: 0.050000   phi: 0.400000\n"
                   "Problem initializing inf_redist in main loop, thi<thr at grid cell 1, "
                   "increasing it to 0.060000\n"
                   "cell: 2  thi: 0.500000  thr: 0.050000   phi: 0.400000\n"
                   "Problem initializing inf_redist in main loop, thi>phi at grid cell 2, "
                   "decreasing it to 0.390000\n");
    EXPECT_DOUBLE_EQ(v->soil->thi[1], 0.06);
    EXPECT_DOUBLE_EQ(v->soil->thi[2], 0.39);
    EXPECT_DOUBLE_EQ(v->soil->thi[3], 0.2);
    EXPECT_DOUBLE_EQ(v->soil->teta_n[3], 0.2);
    // The initial content is the mean of thi over phi across the 3 cells.
    EXPECT_DOUBLE_EQ(v->soil->init_soil_water_content, (0.06 + 0.39 + 0.2) / 0.4 / 3);
    EXPECT_EQ(v->soil->redist_active, 1);
    // Each cell's bottomfav of 1.0, divided by 100 and multiplied by its 100 m2 area, gives 1;
    // three cells give 3.
    EXPECT_DOUBLE_EQ(v->soil->tot_unsat_downward_flux, 3 * 1.0 / 100.0 * 100.0);
    // After its flux is counted, the cell's bottomfav is set to zero.
    EXPECT_EQ(v->soil->bottomfav[1], 0.0);
}

TEST(EventStart, LayeredSoilContentsFromTheStores) {
    struct layered_case {
        double soil_depth;
        double l1, l2, l3;
    };
    // Layers of 20 and 30 cm, porosity 0.4, residual 0.05; stores 6 and 6.
    const std::vector<layered_case> cases = {
        {60.0, 0.3, 0.2, 0.2}, // both layers inside the soil
        {35.0, 0.3, 0.4, 0.4}, // the soil ends inside layer 2: its 15 cm hold the store (capped)
        {50.0, 0.3, 0.2, 0.2}, // layer 2 ends with the soil: both layers fit
        {20.0, 0.3, 0.4, 0.4}, // no part of layer 2 inside: its porosity
        {10.0, 0.4, 0.4, 0.4}, // layer 1 does not fit: 6 / 10 capped at porosity
        {0.0, 0.4, 0.4, 0.4},  // no soil
    };
    for (const layered_case& c : cases) {
        auto v = at_event_start(1);
        v->input->inf_layered_soil = 1;
        v->long_term = 1;
        v->soil->soiltype.alloc(1, "soiltype");
        // Soil type 2 selects soil_layers[2], whose values are filled in below.
        v->soil->soiltype[1] = 2;
        for (fixed_array_1d<double>* a :
             {&v->soil->soil_depth, &v->soil->Ws1_L1, &v->soil->Ws1_L2, &v->soil->wetdep,
              &v->soil->fav, &v->soil->infdep, &v->soil->infdep2})
            a->alloc(1, "layered");
        v->soil->THETA_ML.alloc(1, 4, "THETA_ML");
        double* p = v->soil->soil_layers[2].values;
        for (int l = 0; l < 3; ++l) {
            // These values match the case comment above: porosity 0.4 and residual 0.05 for each
            // layer, then thicknesses of 20, 30 and 30.
            p[7 + l] = 0.4;
            p[19 + l] = 0.05;
        }
        p[22] = 20.0;
        p[23] = 30.0;
        p[24] = 30.0;
        v->soil->soil_depth[1] = c.soil_depth;
        v->soil->Ws1_L1[1] = 6.0;
        v->soil->Ws1_L2[1] = 6.0;
        mainloop_event_init(v.get());
        // In every case layer 3 takes the same content as layer 2.
        EXPECT_DOUBLE_EQ(v->soil->THETA_ML[1][1], c.l1) << c.soil_depth;
        EXPECT_DOUBLE_EQ(v->soil->THETA_ML[1][2], c.l2) << c.soil_depth;
        EXPECT_DOUBLE_EQ(v->soil->THETA_ML[1][3], c.l3) << c.soil_depth;
        // The initial soil water content is layer 1's content divided by porosity, for example 0.3
        // / 0.4 = 0.75.
        EXPECT_DOUBLE_EQ(v->soil->init_soil_water_content, c.l1 / 0.4) << c.soil_depth;
    }
}

// In a long-term run without START_DATE, an event whose balance was not written when the next
// rain event begins gets it from the rain step's row, before the next event is read; with a
// START_DATE no balance is owed there. The event-start passes alone are touched.
TEST(EventStart, RainRowWritesAnOwedBalanceBeforeTheNextEvent) {
    // Two events about a month apart, each with two gauge rows.
    const std::string two_events =
        rain_test::event_text("first", "1", {"50 -50"},
                              {"GAGES 2004 5 1 10 0 0", "GAGES 2004 5 1 10 30 5"}) +
        rain_test::event_text("second", "1", {"50 -50"},
                              {"GAGES 2004 6 2 3 4 0", "GAGES 2004 6 2 4 4 2"});
    for (int start_date_given : {0, 1}) {
        SCOPED_TRACE(start_date_given);
        korve_test::TempDir dir("korve_rain_row");
        auto v = rain_test::make_state(1, 1, 100.0);
        rain_test::open_rain_file(v.get(), dir, two_events);
        ASSERT_TRUE(v->input->summary_fp.open(dir.file("run.sum").c_str(), "w"));
        // Error reports are sent to the summary file so the event report can be found there; the
        // pointer is cleared before the file is closed.
        errptr.out = &v->input->summary_fp;
        v->long_term = 1;
        v->forcing->start_date_given = start_date_given;
        v->toolbox_mode = 1;
        v->forcing->num_precip_events = 2;
        v->input->event_start_julian[1] = greg_2_jul(2004, 5, 1, 10, 0, 0.0);
        v->input->event_start_julian[2] = greg_2_jul(2004, 6, 2, 3, 4, 0.0);
        v->forcing->hmet_start_year = 2004;
        v->forcing->hmet_end_year = 2004;
        v->forcing->hmet_start_month = v->forcing->hmet_start_day = 1;
        v->forcing->hmet_end_month = 12;
        v->forcing->hmet_end_day = 31;

        // Half a day before the first event, the rain row reads nothing.
        v->now = v->input->event_start_julian[1] - 0.5;
        screen_of([&] { sched_after_step(v.get(), mainloop_rain_row(v.get())); }); // no event due yet
        EXPECT_EQ(v->event_num, 0);
        v->now = v->input->event_start_julian[1];
        screen_of([&] { sched_after_step(v.get(), mainloop_rain_row(v.get())); });
        ASSERT_EQ(v->event_num, 1);
        EXPECT_EQ(v->forcing->events_done, 0);

        // With rain_status 0 the first event's rain is over but its end was never found, so its
        // balance is still owed when the second event begins.
        v->forcing->rain_status = 0; // the rain of the first event is over, its end not yet found
        v->now = v->input->event_start_julian[2];
        screen_of([&] { sched_after_step(v.get(), mainloop_rain_row(v.get())); });
        ASSERT_EQ(v->event_num, 2);
        // In both runs nothing is left owed once the second event has started.
        EXPECT_EQ(v->balance->mass_balance_due, 0);
        errptr.out = nullptr;
        v->input->summary_fp.close();
        const std::string sum = korve_test::read_file(dir.file("run.sum"));
        // If the first event's report was written, it must come before the line that reads the
        // second event.
        const size_t report = sum.find("LONG-TERM RUNOFF SIMULATION SUMMARY- EVENT 1\n");
        const size_t second = sum.find("---reading precip. data for event   2 from file: ");
        ASSERT_NE(second, std::string::npos) << sum;
        // With a START_DATE no event is counted as done and no report is written; without one,
        // exactly one event is finished.
        if (start_date_given) {
            EXPECT_EQ(v->forcing->events_done, 0);
            EXPECT_EQ(report, std::string::npos) << sum;
        } else {
            EXPECT_EQ(v->forcing->events_done, 1);
            EXPECT_LT(report, second) << sum;
        }
    }
}
