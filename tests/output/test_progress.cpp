// Event peak and progress line: the peak trap, the due test, the quiet switches, the
// periodic flush and the STREAM_INFO channel extremes.
#include <gtest/gtest.h>

#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/progress.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"
#include "output_fixtures.h"
#include "run/driver.h"
#include "run/run_record.h"

using namespace output_test;

namespace {

class Progress : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        var->event_num = 3;
        var->elapsed_min = 125.5;
        var->month = 7;
        var->day = 4;
        var->year = 2003;
        var->hour = 9;
        var->minute = 5;
        var->second = 7;
        var->now = 2452825.0;
        var->ov->clock.last = var->now;
        var->ov->q_outlet = 2.5;
    }
    void TearDown() override {
        delete var;
        OutputTest::TearDown();
    }
    std::string screen() {
        return captured([&] { mainloop_screen_output(var); });
    }
    // A network of `links` links of two nodes; depth d = 0.1 x (node + 2 x link), discharge
    // q = node x link.
    void add_network(int links) {
        var->input->chan_explic = 1;
        var->chan->clock.last = var->now;
        var->chan->links = links;
        fill_ivec(var->chan->nx, std::vector<int>(links, 2));
        fill_mat(var->chan->yp, 2, links);
        fill_mat(var->chan->bel, 2, links);
        fill_mat(var->chan->qp, 2, links);
        for (int l = 1; l <= links; ++l)
            for (int k = 1; k <= 2; ++k) {
                var->chan->bel[k][l] = 50.0;
                var->chan->yp[k][l] = 50.0 + 0.1 * (k + 2 * l);
                var->chan->qp[k][l] = k * l;
            }
    }
    run_record* var = nullptr;
};

TEST_F(Progress, PeakKeepsTheFirstOccurrence) {
    const double flows[] = {1.0, 3.0, 3.0, 2.0};
    for (int i = 0; i < 4; ++i) {
        var->ov->q_outlet = flows[i];
        var->hour = 10 + i;
        var->now = 2452825.0 + i;
        mainloop_trap_hyd_peak(var);
    }
    EXPECT_EQ(var->output->peak_q, 3.0);
    EXPECT_EQ(var->output->peak_date.hour, 11);
    EXPECT_EQ(var->output->peak_date.year, 2003);
    EXPECT_EQ(var->output->peak_date.second, 7);
    EXPECT_EQ(var->output->peak_time, 2452826.0);

    delete var;
    var = new run_record;
    var->ov->q_outlet = 0.0;
    var->year = 2003;
    mainloop_trap_hyd_peak(var);
    EXPECT_EQ(var->output->peak_q, 0.0);
    EXPECT_EQ(var->output->peak_date.year, 0); // never raised: no date for the event
}

TEST_F(Progress, LocationPeaksInCalibrationRuns) {
    add_network(1);
    var->input->num_hyd_locations = 2;
    fill_ivec(var->input->hlink, {1, 1});
    fill_ivec(var->input->hnode, {1, 2});
    fill_vec(var->chan->qp_loc, {0.5, 5.0});
    var->output_opts->in_hyd_location = 1;
    mainloop_peak_row(var); // not a calibration run
    EXPECT_EQ(var->chan->qp_loc[1], 0.5);
    var->optimize = 1;
    mainloop_peak_row(var);
    EXPECT_EQ(var->chan->qp_loc[1], 1.0);
    EXPECT_EQ(var->chan->qp_loc[2], 5.0); // 2 is below the running peak
    var->chan->qp[1][1] = 4.0;
    var->optimize_sed = 1; // sediment calibration keeps its own peaks
    mainloop_peak_row(var);
    EXPECT_EQ(var->chan->qp_loc[1], 1.0);
}

TEST_F(Progress, ProgressLineInCmsAndCfs) {
    EXPECT_EQ(screen(),
              "event  3 elapsed time   125.50   7/04/2003 09:05:07 Qout=      2.50000000 cms\n");
    var->output->qout_cfs = 1;
    var->output->cfs_per_cms = 35.314667;
    EXPECT_EQ(screen(),
              "event  3 elapsed time   125.50   7/04/2003 09:05:07 Qout=     88.28666750 cfs\n");
}

TEST_F(Progress, DueOnlyAfterTheRoutingStep) {
    struct due_case {
        int channel;
        double ov_last, chan_last;
        bool printed;
    };
    const double now = 2452825.0;
    const std::vector<due_case> cases = {
        {0, now, 0.0, true},
        {0, now - 0.01, now, false},
        {1, now, now - 0.01, false}, // an overland step between channel steps
        {1, now - 0.01, now, true},
    };
    for (const auto& c : cases) {
        var->input->chan_explic = c.channel;
        var->ov->clock.last = c.ov_last;
        var->chan->clock.last = c.chan_last;
        EXPECT_EQ(!screen().empty(), c.printed) << c.channel << " " << c.ov_last;
    }
}

TEST_F(Progress, QuietSwitches) {
    add_network(2);
    var->output_opts->stream_info = 1;
    var->input->flush_buffer_given = 1;
    var->input->flush_buffer = 100;
    // QUIET: nothing at all, not even the flush count.
    var->quiet = 1;
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(var->output->flush_count, 0);
    // SUPER_QUIET and toolbox runs: no progress line, but the count and the report go on.
    var->quiet = 0;
    var->super_quiet = 1;
    std::string out = screen();
    EXPECT_EQ(out.find("event"), std::string::npos);
    EXPECT_EQ(out.rfind("    ==> Max Yp", 0), 0u) << out;
    EXPECT_EQ(var->output->flush_count, 1);
    var->super_quiet = 0;
    var->toolbox_mode = 1;
    out = screen();
    EXPECT_EQ(out.find("event"), std::string::npos);
    EXPECT_EQ(var->output->flush_count, 2);
}

TEST_F(Progress, FlushCountCyclesEveryFlushBufferDueSteps) {
    var->input->flush_buffer_given = 1;
    var->input->flush_buffer = 3;
    std::vector<int> counts;
    for (int i = 0; i < 7; ++i) {
        screen();
        counts.push_back(var->output->flush_count);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
}

TEST_F(Progress, StreamInfoExtremes) {
    var->super_quiet = 1;
    var->output_opts->stream_info = 1;
    // One link: nothing is scanned (the outlet link is left out).
    add_network(1);
    EXPECT_EQ(screen(), "    ==> Max Yp (N -1, L -1) = -5000.000000\n"
                        "    ==> Min Yp (N -1, L -1) = 5000.000000\n"
                        "    ==> Max Qp (N -1, L -1) = -5000.000000\n"
                        "    ==> Min Qp (N -1, L -1) = 5000.000000\n");
    // Three links: links 1 and 2 are scanned; equal discharges keep the first node found.
    delete var;
    var = new run_record;
    var->super_quiet = 1;
    var->output_opts->stream_info = 1;
    add_network(3);
    var->chan->qp[2][2] = 2.0; // ties with node 2 of link 1, found first
    EXPECT_EQ(screen(), "    ==> Max Yp (N 2, L 2) = 0.600000\n"
                        "    ==> Min Yp (N 1, L 1) = 0.300000\n"
                        "    ==> Max Qp (N 2, L 1) = 2.000000\n"
                        "    ==> Min Qp (N 1, L 1) = 1.000000\n");
}

} // namespace
