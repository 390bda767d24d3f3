/*
 * Tests of the end-of-event check, the hand-over of an ended event to the balance, TPX day
 * numbers, the BRUK exchange maps and the balance row. Each test builds a one-row state of three
 * 10 m cells with make_state, sets only the fields the routine under test reads, calls that
 * routine directly and checks flags, clocks, screen text and written files. An event's end sets
 * event_ended and mass_balance_due. mainloop_event_over clears event_ended and leaves the balance
 * due, and mainloop_balance_row writes a due balance and clears it. TPX runs also exchange maps
 * and a day file between events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "calibration/calibration_state.h"
#include "calibration/run_results.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "run/event_end.h"
#include "run/tpx.h"
#include "run/tpx_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "test_util.h"
#include "run/run_record.h"

using driver_test::kDay;
using driver_test::make_state;
using driver_test::screen_of;

namespace {

// Start of the first event; the second event starts at E2, and idle clocks jump there once the
// first event ends.
const double T0 = greg_2_jul(2003, 3, 1, 6, 0, 0.0);
const double E2 = greg_2_jul(2003, 3, 4, 0, 0, 0.0);

// A long-term run in its first of two events, the rain over, the outlet low.
std::unique_ptr<run_record> long_term_event() {
    // Three cells of 10 m each, so each cell is 100 m2, which the stored-rain cases rely on.
    auto var = make_state();
    var->long_term = 1;
    var->running = 1;
    var->soil->event_running = 1;
    var->forcing->rain_status = 0;
    var->event_num = 1;
    var->forcing->num_precip_events = 2;
    var->input->event_start_julian[1] = T0;
    var->input->event_start_julian[2] = E2;
    // Half a day into the first event, well before the second starts.
    var->now = T0 + 0.5;
    // The outlet's 0.05 is below the event threshold of 0.1, and the peak of 2.0 is above it, so
    // by default the event was a flood and its flow has fallen off.
    var->input->event_min_q = 0.1;
    var->ov->q_outlet = 0.05;
    var->output->peak_q = 2.0;
    // A base step of 10 s in days; clock.next is one step ahead, so after a jump clock.last lands
    // one step before the new next.
    var->ov->clock.dt_days = 10.0 / kDay;
    var->ov->clock.next = var->now + var->ov->clock.dt_days;
    return var;
}

// The header spans 30 m east by 10 m north in one row of three columns, matching make_state's 10 m
// cells; std::to_string writes each value with six decimals.
std::string grass(const std::vector<double>& values) {
    std::string s = "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n";
    for (double x : values)
        s += std::to_string(x) + " ";
    return s + "\n";
}

} // namespace

TEST(EndOfEvent, EndTimeAndEventMode) {
    struct end_case {
        const char* name;
        void (*prepare)(main_var_struct* var);
        int running;
    };
    const std::vector<end_case> cases = {
        {"at END_TIME the run goes on",
         [](main_var_struct* var) {
             // An end time equal to now keeps the run going; only a time already past it ends the
             // run.
             var->end_time_given = 1;
             var->end_time_julian = var->now;
         },
         1},
        {"past END_TIME it ends",
         [](main_var_struct* var) {
             var->end_time_given = 1;
             // Ten seconds before now, so the check finds the end already passed.
             var->end_time_julian = var->now - 10.0 / kDay;
         },
         0},
        {"event mode ends at its end time", [](main_var_struct* var) { var->event_end_time = var->now; },
         0},
        {"event mode before its end time",
         [](main_var_struct* var) { var->event_end_time = var->now + 1e-3; }, 1},
    };
    for (const end_case& c : cases) {
        auto var = make_state();
        var->now = T0;
        var->running = 1;
        var->soil->event_running = 1;
        // The event-mode end is set a day ahead, so the END_TIME cases are decided by END_TIME
        // alone.
        var->event_end_time = T0 + 1.0;
        c.prepare(var.get());
        mainloop_check_end_of_event(var.get());
        EXPECT_EQ(var->running, c.running) << c.name;
        // Every end sets event_ended and mass_balance_due together, and a run that goes on sets
        // neither.
        EXPECT_EQ(var->event_ended, 1 - c.running) << c.name;
        EXPECT_EQ(var->balance->mass_balance_due, 1 - c.running) << c.name;
    }
}

TEST(EndOfEvent, LongTermEventEnds) {
    struct long_case {
        const char* name;
        void (*prepare)(main_var_struct* var);
        int ended;
        int running;
        const char* screen;
    };
    // Against long_term_event's defaults: a flow equal to the threshold keeps the event open, and
    // only the last event can stop the run.
    const std::vector<long_case> cases = {
        {"outlet exactly at the threshold", [](main_var_struct* var) { var->ov->q_outlet = 0.1; },
         0, 1, ""},
        {"flood event over", [](main_var_struct*) {}, 1, 1, ""},
        {"rain still falling", [](main_var_struct* var) { var->forcing->rain_status = 1; }, 0, 1,
         ""},
        {"last event holding 6 % of its rain",
         [](main_var_struct* var) {
             var->event_num = 2;
             // With 100 m3 of rain, 6 m3 left on the ground keeps the last event open and 4 m3
             // ends it, so the cutoff share lies between 4 % and 6 %.
             var->forcing->rain_vol = 100.0;
             var->ov->h[1] = 0.06; // 6 m3 on a cell of 100 m2
         },
         0, 1, ""},
        {"last event holding 4 % of its rain",
         [](main_var_struct* var) {
             var->event_num = 2;
             var->forcing->rain_vol = 100.0;
             var->ov->h[1] = 0.04;
         },
         1, 0, "simulation ended normally; end of data for last event reached\n"},
        {"no flood, channel still flowing",
         [](main_var_struct* var) {
             // A peak of 0.01 is below the 0.1 threshold, so the event never flooded.
             var->output->peak_q = 0.01;
             var->input->chan_explic = 1;
             var->chan->links = 1;
             var->chan->nx1.alloc(1, "nx1");
             // Link 1 with nx1 of 2 carries 0.2 in qp[2][1], above the 0.1 threshold, which keeps
             // the event open even without a flood.
             var->chan->nx1[1] = 2;
             var->chan->qp.alloc(2, 1, "qp");
             var->chan->qp[2][1] = 0.2;
         },
         0, 1, ""},
        {"no flood in the last event",
         [](main_var_struct* var) {
             var->output->peak_q = 0.01;
             var->event_num = 2;
         },
         1, 0, "simulation ended normally; peak flow after last event fell below cutoff value.\n"},
        {"last event, water table, weather exhausted",
         [](main_var_struct* var) {
             var->event_num = 2;
             // An outlet flow of 5.0, far above the threshold, still does not hold the last event
             // open once the water table's weather clock is at -10, and nothing is printed.
             var->ov->q_outlet = 5.0;
             var->subsurface_opts->water_table = 1;
             var->forcing->et_clock.next = -10.0;
         },
         1, 0, ""},
    };
    for (const long_case& c : cases) {
        auto var = long_term_event();
        c.prepare(var.get());
        // The screen text is captured so that each case also proves which end message is printed,
        // or that none is.
        const std::string out = screen_of([&] { mainloop_check_end_of_event(var.get()); });
        EXPECT_EQ(var->event_ended, c.ended) << c.name;
        EXPECT_EQ(var->running, c.running) << c.name;
        EXPECT_EQ(out, c.screen) << c.name;
    }
}

TEST(EndOfEvent, IdleClocksJumpToTheNextEvent) {
    {
        auto var = long_term_event();
        mainloop_check_end_of_event(var.get());
        // The ended event's idle clock jumps to the next event's start, with last set one 10 s
        // step earlier.
        EXPECT_EQ(var->ov->clock.next, E2);
        EXPECT_DOUBLE_EQ(var->ov->clock.last, E2 - 10.0 / kDay);
    }
    {
        // Redistribution runs between events: its clocks stay.
        auto var = long_term_event();
        // With redistribution on, the event still ends, but its clock keeps stepping through the
        // gap.
        var->input->inf_redist = 1;
        const double next = var->ov->clock.next;
        mainloop_check_end_of_event(var.get());
        EXPECT_EQ(var->event_ended, 1);
        EXPECT_EQ(var->ov->clock.next, next);
    }
    {
        // After the last event there is no next start to read: the clocks stay on their steps.
        auto var = long_term_event();
        var->event_num = 2;
        // -1 marks no third event, so the run ends and no jump is made.
        var->input->event_start_julian[3] = -1.0;
        const double next = var->ov->clock.next;
        testing::internal::CaptureStdout();
        mainloop_check_end_of_event(var.get());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(var->running, 0);
        EXPECT_EQ(var->ov->clock.next, next);
    }
}

TEST(EventOver, HandsTheEventToTheBalance) {
    auto var = make_state();
    var->event_ended = 1;
    // The first call clears event_ended and makes the balance due; the second call, with no ended
    // event, must leave a cleared flag cleared.
    mainloop_event_over(var.get());
    EXPECT_EQ(var->event_ended, 0);
    EXPECT_EQ(var->balance->mass_balance_due, 1);
    var->balance->mass_balance_due = 0;
    mainloop_event_over(var.get());
    EXPECT_EQ(var->balance->mass_balance_due, 0); // nothing without an ended event
}

TEST(Tpx, DayNumbersFromTheLastDayOfThePreviousYear) {
    struct day_case {
        double t;
        int day;
    };
    // 00:30 on 1 January counts as day 0 and 01:00 as day 1; 31 December of the leap year 2004 is
    // day 366.
    const std::vector<day_case> cases = {
        {greg_2_jul(2004, 1, 1, 0, 30, 0.0), 0},
        {greg_2_jul(2004, 1, 1, 1, 0, 0.0), 1},
        {greg_2_jul(2004, 1, 2, 1, 0, 0.0), 2},
        {greg_2_jul(2004, 12, 31, 12, 0, 0.0), 366},
    };
    // Both arguments are the same time, so each case numbers a day against its own year's
    // reference.
    for (const day_case& c : cases)
        EXPECT_EQ(tpx_day_number(c.t, c.t), c.day);
    // A next event in the following year counts on from the current year's reference.
    EXPECT_EQ(
        tpx_day_number(greg_2_jul(2003, 12, 30, 12, 0, 0.0), greg_2_jul(2004, 1, 2, 12, 0, 0.0)),
        367);
}

class TpxExchange : public testing::Test {
  protected:
    korve_test::TempDir dir{"korve_bruk"};
    std::unique_ptr<run_record> var;

    // Three cells with north 10 and east 30, the same frame that grass writes, so the exchange
    // maps fit the grid.
    void SetUp() override {
        var = make_state(3);
        var->rows = 1;
        var->cols = 3;
        var->north = 10;
        var->east = 30;
        var->options->tpx = 1;
        var->tpx_opts->bruk = 1;
        var->soil->thi.alloc(3, "exchange");
        var->soil->phi_map.alloc(3, "exchange");
        var->soil->ks_map.alloc(3, "exchange");
        var->soil->infdep_all.alloc(3, "exchange");
        var->ov->dist_rough.alloc(3, "exchange");
        // A porosity of 0.4 gives the moisture cap of 0.99 × 0.4 = 0.396 checked below.
        for (int i = 1; i <= 3; ++i)
            var->soil->phi_map[i] = 0.4;
        var->event_num = 1;
        var->forcing->num_precip_events = 2;
        // Now is 3 January 2004 and the next event starts on 10 January, which the share file
        // writes as "  3  10".
        var->now = greg_2_jul(2004, 1, 3, 6, 0, 0.0);
        var->input->event_start_julian[2] = greg_2_jul(2004, 1, 10, 6, 0, 0.0);
        var->bruk_share_file = dir.file("share");
        var->dt_days = 10.0 / kDay;
    }
    std::string path(const char* name) { return dir.file(name); }
};

TEST_F(TpxExchange, MapsAndDayFileBetweenEvents) {
    var->tpx_opts->ksat_to_bruk = 1;
    var->ksat_to_bruk_file = path("ksat_out");
    // 1e-5 is written out as 3.600000, and 3.6 read back gives 1e-5, so the exchange value is
    // 3.6e5 times ks_map; 36 gives 1e-4.
    var->soil->ks_map[1] = 1e-5;
    tpx_options& o = *var->tpx_opts;
    o.moist_from_bruk = o.rough_from_bruk = o.ksat_from_bruk = 1;
    var->moist_from_bruk_file = path("moist_in");
    var->rough_from_bruk_file = path("rough_in");
    var->ksat_from_bruk_file = path("ksat_in");
    korve_test::write_file(path("moist_in"), grass({0.5, 0.05, 0.3}));
    // Roughness values of 0 and -1 are replaced by 0.04, and 0.03 is kept.
    korve_test::write_file(path("rough_in"), grass({0.0, -1.0, 0.03}));
    korve_test::write_file(path("ksat_in"), grass({3.6, 0.0, 36.0}));
    var->event_ended = 1;
    const std::string out = screen_of([&] { mainloop_event_over(var.get()); });
    EXPECT_EQ(errptr.stop, 0) << out;
    // The exchange maps are read first, and the event is then handed on to the balance as in any
    // other run.
    EXPECT_EQ(out.rfind("reading BRUK exchange maps\n", 0), 0u);
    EXPECT_EQ(korve_test::read_file(path("share")), "  3  10\n");
    EXPECT_NE(korve_test::read_file(path("ksat_out")).find("3.600000 "), std::string::npos);
    EXPECT_DOUBLE_EQ(var->soil->thi[1], 0.99 * 0.4); // capped below porosity
    EXPECT_DOUBLE_EQ(var->soil->thi[2], 0.1);        // raised to the floor
    EXPECT_DOUBLE_EQ(var->soil->thi[3], 0.3);
    EXPECT_EQ(var->ov->dist_rough[1], 0.04);
    EXPECT_EQ(var->ov->dist_rough[2], 0.04);
    EXPECT_EQ(var->ov->dist_rough[3], 0.03);
    EXPECT_DOUBLE_EQ(var->soil->ks_map[1], 1e-5);
    EXPECT_DOUBLE_EQ(var->soil->ks_map[3], 1e-4);
    // The run goes on to the next event: the clocks wait one base step before its start.
    EXPECT_EQ(var->running, 1);
    EXPECT_EQ(var->ov->clock.next, var->input->event_start_julian[2]);
    EXPECT_EQ(var->event_ended, 0);
    EXPECT_EQ(var->balance->mass_balance_due, 1);
}

TEST_F(TpxExchange, LastEventWritesTheEndMarkAndReadsNothing) {
    var->event_num = 2;
    var->tpx_opts->moist_from_bruk = 1;
    // The missing moisture map is never opened after the last event, so no error is raised; only
    // the 999 999 end mark is written.
    var->moist_from_bruk_file = path("missing");
    var->running = 1;
    var->event_ended = 1;
    const std::string out = screen_of([&] { mainloop_event_over(var.get()); });
    EXPECT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(korve_test::read_file(path("share")), "999 999\n");
    EXPECT_EQ(var->running, 0);
}

TEST_F(TpxExchange, OneNumberedEventStopsAfterIt) {
    // A run limited to TPX event 1 stops after it, yet the share file still gets the day numbers.
    var->options->tpx_event_num_given = 1;
    var->options->tpx_event_num = 1;
    var->running = 1;
    var->event_ended = 1;
    const std::string out = screen_of([&] { mainloop_event_over(var.get()); });
    EXPECT_EQ(out, "End of TPX event 1\n");
    EXPECT_EQ(var->running, 0);
    EXPECT_EQ(korve_test::read_file(path("share")), "  3  10\n");
}

TEST_F(TpxExchange, MissingMapStopsTheRun) {
    var->tpx_opts->rough_from_bruk = 1;
    var->rough_from_bruk_file = path("missing");
    var->event_ended = 1;
    // The run stops here, so neither the event_ended flag nor the due balance is handled
    // afterwards.
    const std::string out = screen_of([&] { mainloop_event_over(var.get()); });
    EXPECT_NE(
        out.find("2 Can't open roughness exchange file " + path("missing") + " for reading\n"),
        std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->event_ended, 1); // the stop ends the run before the balance
    EXPECT_EQ(var->balance->mass_balance_due, 0);
}

TEST_F(TpxExchange, StartUpReadsBruksMaps) {
    var->tpx_opts->ksat_from_bruk = 1;
    var->ksat_from_bruk_file = path("ksat_in");
    korve_test::write_file(path("ksat_in"), grass({3.6, 3.6, 3.6}));
    // Without bruk_first, start-up leaves ks_map at its zeroed start.
    main_tpx_init(var.get());
    EXPECT_EQ(var->soil->ks_map[1], 0.0); // nothing without BRUK_FIRST
    var->tpx_opts->bruk_first = 1;
    main_tpx_init(var.get());
    EXPECT_EQ(errptr.stop, 0);
    // 3.6 in the map becomes 1e-5, the same factor as between events.
    EXPECT_DOUBLE_EQ(var->soil->ks_map[2], 1e-5);
}

TEST_F(TpxExchange, StartUpStopsAtAMissingMap) {
    var->tpx_opts->bruk_first = 1;
    tpx_options& o = *var->tpx_opts;
    o.moist_from_bruk = o.rough_from_bruk = o.ksat_from_bruk = 1;
    var->moist_from_bruk_file = path("moist_in");
    var->rough_from_bruk_file = path("missing");
    var->ksat_from_bruk_file = path("ksat_in");
    korve_test::write_file(path("moist_in"), grass({0.3, 0.3, 0.3}));
    korve_test::write_file(path("ksat_in"), grass({3.6, 3.6, 3.6}));
    // The maps are read in the order moisture, roughness, saturated conductivity, so the moisture
    // map is applied before the missing roughness map stops start-up.
    const std::string out = screen_of([&] { main_tpx_init(var.get()); });
    EXPECT_NE(
        out.find("1 Can't open roughness exchange file " + path("missing") + " for reading\n"),
        std::string::npos);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_DOUBLE_EQ(var->soil->thi[2], 0.3); // read before the failure
    EXPECT_EQ(var->soil->ks_map[2], 0.0);     // never opened
}

// The balance row writes a due balance and then gives the event to the caller's results: the
// location figures as they stand, with the calibration line in cubic feet under QOUT_CFS.
// Without a due balance the row leaves everything alone.
TEST(EventEnd, BalanceRowGivesTheEventToTheCallersResults) {
    korve_test::TempDir dir("korve_balance_row");
    auto var = make_state();
    var->toolbox_mode = 1;
    var->optimize = 1;
    var->output->qout_cfs = 1;
    var->event_num = 2;
    var->output->peak_q = 1.5;
    var->output_opts->in_hyd_location = 1;
    var->input->num_hyd_locations = 2;
    var->chan->qp_loc.alloc(2, "qp_loc");
    var->chan->vol_loc.alloc(2, "vol_loc");
    var->chan->qp_loc[1] = 0.25;
    var->chan->vol_loc[1] = 10.0;
    var->chan->qp_loc[2] = 0.5;
    var->chan->vol_loc[2] = 20.0;
    run_results results;
    results.num_locations = 1; // the caller sized its record for one location only
    d_alloc(results.qp_loc.slot(), 2, "qp");
    d_alloc(results.vol_loc.slot(), 2, "vol");
    // -1 marks the second location's slots, so a write past the caller's one location would show.
    results.qp_loc[2] = results.vol_loc[2] = -1.0;
    // results lives on the stack, so the pointer is released at the end of the test instead of
    // being freed with the state.
    var->calib->calib_results.reset(&results);
    ASSERT_TRUE(var->input->summary_fp.open(dir.file("run.sum").c_str(), "w"));
    errptr.out = &var->input->summary_fp;
    ASSERT_TRUE(var->forcing->optimize_fp.open(dir.file("opt.out").c_str(), "w"));

    // No balance is due yet, so this call must neither count an event nor touch the results.
    mainloop_balance_row(var.get());
    EXPECT_EQ(var->forcing->events_done, 0);
    EXPECT_EQ(results.qp_loc[1], 0.0);

    var->balance->mass_balance_due = 1;
    screen_of([&] { mainloop_balance_row(var.get()); });
    EXPECT_EQ(var->forcing->events_done, 1);
    EXPECT_EQ(var->balance->mass_balance_due, 0);
    EXPECT_EQ(results.qp_loc[1], 0.25);
    EXPECT_EQ(results.vol_loc[1], 10.0);
    EXPECT_EQ(results.qp_loc[2], -1.0);
    EXPECT_EQ(results.vol_loc[2], -1.0);
    var->forcing->optimize_fp.close();
    // Figures are in cubic feet: a peak of 1.5 m3/s gives 52.98, and location 1's 0.25 m3/s and 10
    // m3 give 8.83 and 353.2, which is a factor of 35.32.
    EXPECT_EQ(korve_test::read_file(dir.file("opt.out")),
              "2    52.98          0.00000    8.83        353.20000   17.66        706.40000\n");
    (void)var->calib->calib_results.release();
}
