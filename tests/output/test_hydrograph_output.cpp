// Hydrograph output step: output times, the outlet hydrograph and its second copy in every
// unit and time form, basin rates, outlet sediment, the decimal year and the channel
// link-node records with their counters.
#include <gtest/gtest.h>

#include "output_fixtures.h"
#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/hydrograph_output.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "quality/quality_options.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "run/run_record.h"

using namespace output_test;
using korve_test::read_file;

namespace {

// Every case starts at step interval 1, elapsed time 90 minutes, Julian date 2451545.25, day 32 of
// 2001 at 06:30, with the outlet flow set and the outlet file open.
class HydrographOutput : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        set_grid(var, {"110", "011"});
        var->hyd_interval = 1;
        var->elapsed_min = 90.0;
        var->now = 2451545.25;
        var->year = 2001;
        var->day_of_year = 32;
        var->hour = 6;
        var->minute = 30;
        var->ov->q_outlet = 1.23456789;
        open_out(var->output->outlet_hydro_fp, "outlet.txt");
    }
    void TearDown() override {
        delete var;
        OutputTest::TearDown();
    }
    void run_at(int step) {
        var->step = step;
        mainloop_hydrograph_output(var, held_streams_of(var));
    }
    run_record* var = nullptr;
};

TEST_F(HydrographOutput, WritesOnMultiplesOfTheInterval) {
    // A line is written only on a step that is a multiple of the interval; step 0 counts.
    var->hyd_interval = 3;
    for (int step = 0; step <= 10; ++step)
        run_at(step);
    // Steps 0, 3, 6 and 9; the count matches the lines and the file is complete on disk
    // without any flush here.
    EXPECT_EQ(var->output->hyd_output_count, 4);
    EXPECT_EQ(lines_of(read_file(path("outlet.txt"))).size(), 4u);
}

TEST_F(HydrographOutput, OutletLinesInEveryUnitAndTimeForm) {
    struct outlet_case {
        int cfs, strict, long_term;
        const char* outlet;
        const char* sig;
    };
    // Cases as (cfs, strict, long_term). The time column is elapsed minutes, the Julian date, or
    // the decimal year: 2001 + (31 * 1440 + 390) / 525600 = 2001.08567352. The outlet file prints
    // metric flow with 8 decimals, except 4 decimals in long-term and 3 decimals in cfs event
    // lines. The second copy always prints 8 decimals and the year with 2. In cubic feet per
    // second, 1.23456789 becomes 43.59835392.
    const std::vector<outlet_case> cases = {
        {0, 0, 0, "   90.00       1.23456789\n", "   90.00       1.23456789\n"},
        {0, 1, 0, "2451545.25000000       1.23456789\n", "2451545.25       1.23456789\n"},
        {0, 0, 1, "   2001.08567352      1.2346\n", " 2001.09       1.23456789\n"},
        {1, 0, 0, "   90.00     43.598\n", "   90.00      43.59835392\n"},
        {1, 1, 0, "2451545.25000000      43.59835392\n", "2451545.25      43.59835392\n"},
        {1, 0, 1, "   2001.08567352      43.59835392\n", " 2001.09      43.59835392\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string outlet = "outlet" + std::to_string(++n) + ".txt";
        const std::string sig = "sig" + std::to_string(n) + ".txt";
        open_out(var->output->outlet_hydro_fp, outlet);
        open_out(var->output->sig_outlet_hydro_fp, sig);
        var->output_opts->sig_outlet_hydro = 1;
        var->output->qout_cfs = c.cfs;
        var->options->strict_julian_date = c.strict;
        var->long_term = c.long_term;
        run_at(1);
        EXPECT_EQ(written(var->output->outlet_hydro_fp, outlet), c.outlet) << "case " << n;
        EXPECT_EQ(written(var->output->sig_outlet_hydro_fp, sig), c.sig) << "case " << n;
        var->output->outlet_hydro_fp.close();
        var->output->sig_outlet_hydro_fp.close();
    }
    // The second copy never adds to the count.
    EXPECT_EQ(var->output->hyd_output_count, 6);
}

TEST_F(HydrographOutput, DecimalYearStartsAtTheYearItself) {
    struct year_case {
        int year, day_of_year, hour, minute;
        double expected;
    };
    // Minutes since 1 January 00:00 over the minutes in the year, which are 527040 in a leap year
    // and 525600 otherwise. For example, 2000 day 1 at 12:00 gives 720 / 527040.
    const std::vector<year_case> cases = {
        {2001, 1, 0, 0, 2001.0},
        {2000, 1, 12, 0, 2000.0 + 720.0 / 527040.0},
        {2001, 365, 23, 59, 2001.0 + (364.0 * 1440.0 + 1439.0) / 525600.0},
        {2004, 366, 0, 0, 2004.0 + 365.0 * 1440.0 / 527040.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(decimal_year(c.year, c.day_of_year, c.hour, c.minute), c.expected);

    var->long_term = 1;
    var->day_of_year = 1;
    var->hour = var->minute = 0;
    run_at(1);
    // In a long-term run the output time is the decimal year, or the Julian date once
    // strict_julian_date is set.
    EXPECT_EQ(var->output->lt_output_time, 2001.0);
    EXPECT_EQ(written(var->output->outlet_hydro_fp, "outlet.txt"),
              "   2001.00000000      1.2346\n");
    var->options->strict_julian_date = 1;
    run_at(2);
    EXPECT_EQ(var->output->lt_output_time, 2451545.25);
}

// The pass that ends a long-term run between two output times writes the lines of its last
// interval, standing at the end of its step (1 January 2000 12:00 plus 12 steps of 10 s); at
// an output time it writes its one line; an event run's last pass, or a pass that does not
// end the run, writes nothing between output times.
TEST_F(HydrographOutput, ThePassThatEndsALongTermRunWritesItsLastInterval) {
    struct end_case {
        const char* name;
        int long_term, step, running;
        const char* outlet;
        const char* runoff;
    };
    const std::vector<end_case> cases = {
        {"long-term, ending between output times", 1, 11, 0, "   2000.00136991      1.2346\n",
         "    2.00   11111.11101000\n"},
        {"long-term, ending at an output time", 1, 12, 0, "   2000.00136991      1.2346\n",
         "    2.00   11111.11101000\n"},
        {"long-term, going on", 1, 11, 1, "", ""},
        {"event, ending between output times", 0, 11, 0, "", ""},
    };
    // Six steps of 10 s between output times. Steps 11 and 12 both print the end of step 12, two
    // minutes after 12:00: 2000 + 722 / 527040 = 2000.00136991. The runoff line prints 2.00, the
    // elapsed minutes at that point.
    var->hyd_interval = 6;
    var->dt = 10.0;
    var->dt_days = 10.0 / 86400.0;
    var->time_origin = 2451545.0;
    // Basin runoff in mm/h is the outlet flow over the four 100 m2 cells: 1.23456789 * 3600 * 1000
    // / 400 = 11111.11101.
    var->output_opts->runoff_mmph = 1;
    var->ov->q_outlet = 1.23456789;
    int n = 0;
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string outlet = "end_outlet" + std::to_string(++n) + ".txt";
        const std::string runoff = "end_runoff" + std::to_string(n) + ".txt";
        open_out(var->output->outlet_hydro_fp, outlet);
        open_out(var->output->runoff_mmph_fp, runoff);
        var->long_term = c.long_term;
        var->running = c.running;
        var->step = c.step;
        var->now = var->time_origin + c.step * var->dt_days;
        var->elapsed_min = c.step * var->dt / 60.0;
        var->year = 2000;
        var->day_of_year = 1;
        var->hour = 12;
        var->minute = c.step * 10 / 60;
        mainloop_hydrograph_output(var, held_streams_of(var));
        EXPECT_EQ(written(var->output->outlet_hydro_fp, outlet), c.outlet);
        EXPECT_EQ(written(var->output->runoff_mmph_fp, runoff), c.runoff);
        var->output->outlet_hydro_fp.close();
        var->output->runoff_mmph_fp.close();
    }
}

TEST_F(HydrographOutput, BasinRunoffAndRainfallKeepTheEventTime) {
    var->output_opts->runoff_mmph = var->forcing_opts->rainfall_mmph = 1;
    var->forcing->mean_rainfall = 12.5;
    var->ov->q_outlet = 0.2; // over 4 cells of 100 m2: 1800 mm/h
    var->long_term = 1;
    open_out(var->output->runoff_mmph_fp, "runoff.txt");
    open_out(var->output->rainfall_mmph_fp, "rain.txt");
    run_at(1);
    // The second line switches the time column from elapsed minutes to the Julian date with six
    // decimals, although long_term stays set throughout.
    var->options->strict_julian_date = 1;
    run_at(2);
    EXPECT_EQ(written(var->output->runoff_mmph_fp, "runoff.txt"),
              "   90.00    1800.00000000\n"
              "  2451545.250000    1800.00000000\n");
    EXPECT_EQ(written(var->output->rainfall_mmph_fp, "rain.txt"),
              "   90.00      12.50000000\n"
              "  2451545.250000      12.50000000\n");
}

TEST_F(HydrographOutput, OutletSedimentWithoutChannelRouting) {
    var->input->sed_flags.soil_erosion = 1;
    var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    var->quality->ov_sed->outlet_sed_vol = 0.3;
    // The outlet sediment volume is divided by this step length: 0.3 / 10 = 0.03. In cfs units
    // that becomes 1.05944001.
    var->ov->clock.dt = 10.0;
    open_out(var->quality->outlet_sed_flux_fp, "sed.txt");
    run_at(1);
    var->output->qout_cfs = 1;
    run_at(2);
    EXPECT_EQ(written(var->quality->outlet_sed_flux_fp, "sed.txt"),
              "     90.00000000     0.0300000000\n"
              "     90.00000000     1.0594400100\n");
}

TEST_F(HydrographOutput, OutletSedimentWithChannelRoutingHasOneMoreSandColumn) {
    var->input->sed_flags.soil_erosion = 1;
    var->input->chan_sed_routing = 1;
    var->quality->num_wash_classes = 1;
    var->quality->num_sand_classes = 1;
    // One wash class and one sand class, but two sand values, because routing adds one more sand
    // column.
    fill_vec(var->quality->qs_out_chan_wash, {0.5});
    fill_vec(var->quality->qs_out_chan_sand, {0.25, 0.125});
    // A one-link network of 2 nodes; the outlet is node 2 of link 1.
    var->input->chan_explic = 1;
    var->chan->links = 1;
    var->chan->node_dim = 3;
    fill_ivec(var->chan->nx, {2});
    fill_mat(var->quality->chan_sed_conc, 6, 1);
    // Only row 5 is filled, and it is where the outlet's total suspended solids are read. The TSS
    // file prints 4 decimals, and its time form follows strict_julian_date alone, not cfs.
    var->quality->chan_sed_conc[5][0] = 123.45678;
    var->quality_opts->outlet_sed_tss = 1;
    open_out(var->quality->outlet_sed_flux_fp, "sed.txt");
    open_out(var->quality->outlet_sed_tss_fp, "tss.txt");
    struct sed_case {
        int cfs, strict;
        const char* line;
    };
    const std::vector<sed_case> cases = {
        {0, 0, "   90.0000000000     0.5000000000     0.2500000000     0.1250000000\n"},
        {0, 1, "2451545.2500000000     0.5000000000     0.2500000000     0.1250000000\n"},
        {1, 0, "     90.00000000    17.6573335000     8.8286667500     4.4143333750\n"},
        {1, 1, "2451545.25000000     17.6573335000     8.8286667500     4.4143333750\n"},
    };
    std::string expected, expected_tss;
    for (const auto& c : cases) {
        var->output->qout_cfs = c.cfs;
        var->options->strict_julian_date = c.strict;
        run_at(1);
        expected += c.line;
        expected_tss += c.strict ? "    2451545.2500         123.4568 \n"
                                 : "         90.0000         123.4568 \n";
    }
    EXPECT_EQ(written(var->quality->outlet_sed_flux_fp, "sed.txt"), expected);
    EXPECT_EQ(written(var->quality->outlet_sed_tss_fp, "tss.txt"), expected_tss);
}

// A one-link stream network of two computational nodes.
class HydrographNetwork : public HydrographOutput {
  protected:
    void SetUp() override {
        HydrographOutput::SetUp();
        var->input->chan_explic = 1;
        var->chan->links = 1;
        var->chan->node_dim = 3;
        fill_ivec(var->chan->nx, {2});
        fill_ivec(var->chan->og_nx1, {2});
        fill_ivec(var->chan->ltype, {4});
        fill_mat(var->chan->yp, 3, 1);
        fill_mat(var->chan->bel, 3, 1);
        fill_mat(var->chan->qp, 3, 1);
        fill_mat(var->chan->area, 3, 1);
        // Arrays are indexed [node][link]. Node n has depth 0.5n above the bed at 100, flow 2n and
        // area 4, so its velocity is 2n / 4 = 0.5n.
        for (int n = 1; n <= 2; ++n) {
            var->chan->bel[n][1] = 100.0;
            var->chan->yp[n][1] = 100.0 + 0.5 * n;
            var->chan->qp[n][1] = 2.0 * n;
            var->chan->area[n][1] = 4.0;
        }
    }
};

// The sediment flux record shares the depth record's counter: with both written each file
// holds every second index.
TEST_F(HydrographNetwork, DepthAndSedimentFluxShareOneCounter) {
    var->output_opts->chan_depth = 1;
    var->input->chan_sed_routing = 1;
    var->output_opts->chan_sed_flux = 1;
    var->input->sed_flags.num_sed_classes = 2;
    fill_mat(var->quality->qsmax, 6, 3); // the classes and the bed material
    fill_mat(var->output->qsmax_total, 3, 1);
    var->quality->qsmax[4][1] = 1e-6; // node 1 of link 1
    var->quality->qsmax[4][2] = 2e-6;
    var->quality->qsmax[4][3] = 4e-6; // sand of the starting bed
    var->quality->qsmax[5][1] = 5e-6; // node 2
    open_out(var->output->chan_depth_fp, "depth.txt");
    open_out(var->output->chan_sed_flux_fp, "flux.txt");
    for (int step = 1; step <= 3; ++step)
        run_at(step);
    // The depth record takes indices 0, 2 and 4. After three output steps the shared counter
    // stands at 6.
    EXPECT_EQ(written(var->output->chan_depth_fp, "depth.txt"),
              "TS    0\n2   1  0.50000   1  1.00000   \n\n"
              "TS    2\n2   1  0.50000   1  1.00000   \n\n"
              "TS    4\n2   1  0.50000   1  1.00000   \n\n");
    // The work sums start again from zero after every record.
    EXPECT_EQ(written(var->output->chan_sed_flux_fp, "flux.txt"),
              "TS    1\n2   1  7.00000   1  5.00000   \n\n"
              "TS    3\n2   1  7.00000   1  5.00000   \n\n"
              "TS    5\n2   1  7.00000   1  5.00000   \n\n");
    EXPECT_EQ(var->output->chan_depth_ts, 6);
    EXPECT_EQ(var->output->qsmax_total[1][1], 0.0);
}

TEST_F(HydrographNetwork, DischargeVelocityAndStageRecords) {
    var->output_opts->chan_discharge = var->output_opts->chan_velocity = var->output_opts->chan_stage = 1;
    open_out(var->output->chan_discharge_fp, "q.txt");
    open_out(var->output->chan_velocity_fp, "v.txt");
    open_out(var->output->chan_stage_fp, "s.txt");
    run_at(1);
    run_at(2);
    // Discharge is the flow, velocity is flow over area (2 / 4 = 0.5), and stage is the
    // water-surface value itself, 100.5 and 101.
    EXPECT_EQ(written(var->output->chan_discharge_fp, "q.txt"),
              "TS    0\n2   1  2.00000   1  4.00000   \n\n"
              "TS    1\n2   1  2.00000   1  4.00000   \n\n");
    EXPECT_EQ(written(var->output->chan_velocity_fp, "v.txt"),
              "TS    0\n2   1  0.50000   1  1.00000   \n\n"
              "TS    1\n2   1  0.50000   1  1.00000   \n\n");
    EXPECT_EQ(written(var->output->chan_stage_fp, "s.txt"),
              "TS    0\n2   1  100.50000   1  101.00000   \n\n"
              "TS    1\n2   1  100.50000   1  101.00000   \n\n");
    // Without explicit channel routing no channel record is written.
    var->input->chan_explic = 0;
    run_at(3);
    // Step 3 wrote nothing, so the discharge counter stays at the two records of steps 1 and 2.
    EXPECT_EQ(var->output->chan_discharge_ts, 2);
}

TEST_F(HydrographOutput, StormSewerRecords) {
    var->subsurface_opts->storm_sewer = 1;
    var->subsurface_opts->pipe_flow = var->subsurface_opts->pipe_head =
        var->subsurface_opts->pipe_tile = 1;
    sewer_network& net = var->subsurface->sewer;
    net.links = 1;
    fill_ivec(net.nnodes, {2});
    fill_mat(net.Q_node, 3, 1);
    fill_mat(net.slink_node_depth, 3, 1);
    fill_mat(net.slink_node_Zinv, 3, 1);
    // Row 3 is filled as well, because the head record reads one node past the two-node count.
    for (int n = 1; n <= 3; ++n) {
        net.Q_node[n][1] = n;
        net.slink_node_depth[n][1] = 0.1 * n;
        net.slink_node_Zinv[n][1] = 50.0;
    }
    open_out(var->output->pipe_flow_fp, "flow.txt");
    open_out(var->output->pipe_head_fp, "head.txt");
    open_out(var->output->pipe_tile_fp, "tile.txt");
    run_at(1);
    EXPECT_EQ(written(var->output->pipe_flow_fp, "flow.txt"),
              "TS    0\n2   1  1.00000   1  2.00000   \n\n");
    // Heads: the depths alone, one more value than the node count.
    EXPECT_EQ(written(var->output->pipe_head_fp, "head.txt"),
              "TS    0\n3   1  0.10000   1  0.20000   1  0.30000   \n\n");
    // No leaky pipe: no tile record. A leaky sewer writes the inflow of each input pipe.
    EXPECT_EQ(written(var->output->pipe_tile_fp, "tile.txt"), "");
    net.leaky = 1;
    fill_mat(net.superlink_tile_flow, 3, 1);
    net.superlink_tile_flow[1][1] = 0.25;
    net.superlink_tile_flow[2][1] = 0.5;
    run_at(2);
    // Each leaky input pipe writes its tile inflow, 0.25 and 0.5. The counter starts at TS 0,
    // because step 1 wrote no tile record.
    EXPECT_EQ(written(var->output->pipe_tile_fp, "tile.txt"),
              "TS    0\n2   1  0.25000   1  0.50000   \n\n");
}

TEST_F(HydrographOutput, NothingIsWrittenBetweenOutputTimes) {
    // Steps 1 to 3 are not multiples of 4, so no output file gets a line and the count stays 0.
    var->hyd_interval = 4;
    var->output_opts->runoff_mmph = 1;
    open_out(var->output->runoff_mmph_fp, "runoff.txt");
    for (int step = 1; step <= 3; ++step)
        run_at(step);
    EXPECT_EQ(written(var->output->outlet_hydro_fp, "outlet.txt"), "");
    EXPECT_EQ(written(var->output->runoff_mmph_fp, "runoff.txt"), "");
    EXPECT_EQ(var->output->hyd_output_count, 0);
}

} // namespace
