// Link-node datasets: headers with their real times, channel and storm-sewer records, the
// start-up headers of the channel and sewer outputs, and the dataset object.
#include <gtest/gtest.h>

#include <cstring>

#include "channel/channel_state.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/linknode_dataset.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "output_fixtures.h"
#include "run/run_record.h"

using namespace output_test;
using korve_test::read_file;

namespace {

constexpr const char* F = "0  -999.999   "; // filler of a node without a value

class LinkNode : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        var->tot_time = 1440;
        var->dt = 60;
        var->hyd_interval = 15;
        var->day = 5;
        var->month = 3;
        var->year = 2004;
        var->hour = 8;
        var->minute = 30;
    }
    // The run's start as the start-up hands it to the header writer.
    static date start() {
        date d;
        d.day = 5;
        d.month = 3;
        d.year = 2004;
        d.hour = 8;
        d.minute = 30;
        return d;
    }
    void TearDown() override {
        delete var;
        d2_free(&values);
        d2_free(&second);
        OutputTest::TearDown();
    }
    // Opens `name` of the temporary folder for writing into `f`.
    void open(gFILE& f, const std::string& name) { ASSERT_TRUE(f.open(path(name), "w")); }
    // Closes `f` and gives the text of `name`.
    std::string text(gFILE& f, const std::string& name) {
        f.close();
        return read_file(path(name));
    }
    // A [node][link] array of 6 nodes by 4 links holding node + link / 10 (+ offset).
    double** grid_values(double offset) {
        double** a = nullptr;
        d2_alloc(6, 4, &a, "values");
        for (int n = 1; n <= 6; ++n)
            for (int l = 1; l <= 4; ++l)
                a[n][l] = n + l / 10.0 + offset;
        return a;
    }
    run_record* var = nullptr;
    double** values = nullptr;
    double** second = nullptr;
};

TEST_F(LinkNode, HeaderTimes) {
    struct times_case {
        int interval;
        double dt;
        int time_step, num_ts;
    };
    const std::vector<times_case> cases = {
        {15, 60, 15, 96}, // a day at 60 s, records every 15 steps
        {7, 10, 1, 1440}, // 70 s truncates to one minute
        {8, 7, 0, 0},     // 56 s: below a minute, no division
        {0, 60, 0, 0},
    };
    for (const auto& c : cases) {
        var->dt = c.dt;
        const ln_header_times t = ln_header_times_for(var, c.interval);
        EXPECT_EQ(t.time_step, c.time_step) << c.interval << " x " << c.dt;
        EXPECT_EQ(t.num_ts, c.num_ts) << c.interval << " x " << c.dt;
        EXPECT_EQ(t.d1, 5);
        EXPECT_EQ(t.d2, 3);
        EXPECT_EQ(t.d3, 2004);
        EXPECT_EQ(t.d4, 8);
        EXPECT_EQ(t.d5, 30);
        EXPECT_EQ(t.d6, 0);
    }
    gFILE f;
    open(f, "h");
    WriteLNHeader(f, LN_STREAM_FLOW, 3, 15, 96, 5, 3, 2004, 8, 30, 0);
    WriteLNHeader(f, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0); // no keyword outside 0-31
    EXPECT_EQ(text(f, "h"), "KORVE_LINKNODE_STREAM_FLOW\nNUM_LINKS     3\nTIME_STEP     15\n"
                            "NUM_TS        96\nSTART_TIME     5  3 2004  8 30  0\n"
                            "NUM_LINKS     1\nTIME_STEP     0\nNUM_TS        0\n"
                            "START_TIME     0  0    0  0  0  0\n");
}

TEST_F(LinkNode, StartupHeaders) {
    var->chan->links = 3;
    var->subsurface->sewer.links = 2;
    var->input->chan_explic = 1;
    var->output_opts->chan_discharge = var->output_opts->chan_velocity = 1;
    var->output_opts->flood_stream = 1;
    var->subsurface_opts->storm_sewer = 1;
    var->subsurface_opts->pipe_flow = var->subsurface_opts->pipe_head =
        var->subsurface_opts->pipe_tile = 1;
    open(var->output->chan_discharge_fp, "q");
    open(var->output->chan_velocity_fp, "v");
    open(var->output->flood_stream_fp, "f");
    open(var->output->pipe_flow_fp, "pf");
    open(var->output->pipe_head_fp, "ph");
    open(var->output->pipe_tile_fp, "pt");
    main_write_openlinknodedatasets(var, start());
    const std::string tail =
        "TIME_STEP     15\nNUM_TS        96\nSTART_TIME     5  3 2004  8 30  0\n";
    struct header_case {
        gFILE* file;
        const char* name;
        const char* keyword;
        int links;
    };
    const std::vector<header_case> cases = {
        {&var->output->chan_discharge_fp, "q", "KORVE_LINKNODE_STREAM_FLOW", 3},
        {&var->output->chan_velocity_fp, "v", "KORVE_LINKNODE_STREAM_VELOCITY", 3},
        {&var->output->flood_stream_fp, "f", "KORVE_LINKNODE_FLOOD_STREAM_DEPTH", 3},
        {&var->output->pipe_flow_fp, "pf", "KORVE_LINKNODE_SUPERLINK_FLOW", 2},
        {&var->output->pipe_head_fp, "ph", "KORVE_LINKNODE_SUPERLINK_HEAD", 2},
        {&var->output->pipe_tile_fp, "pt", "KORVE_LINKNODE_SUPERLINK_TILE_FLOW", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(*c.file, c.name), std::string(c.keyword) + "\nNUM_LINKS     " +
                                             std::to_string(c.links) + "\n" + tail)
            << c.name;

    // Without channel routing only the flood-stream file gets its header; an output that is
    // on but whose file is not open is passed over.
    var->input->chan_explic = 0;
    var->subsurface_opts->storm_sewer = 0;
    open(var->output->chan_discharge_fp, "q");
    open(var->output->flood_stream_fp, "f");
    main_write_openlinknodedatasets(var, start());
    EXPECT_EQ(text(var->output->chan_discharge_fp, "q"), "");
    EXPECT_NE(text(var->output->flood_stream_fp, "f"), "");
}

TEST_F(LinkNode, ChannelRecords) {
    // Link 1 a stream of 3 valid nodes printed as 5, link 2 a lake, link 3 a structure, link 4
    // a stream of 2 nodes.
    const int A[] = {0, 3, 0, 0, 2};
    const int B[] = {0, 5, 0, 0, 2};
    const int ltype[] = {0, 4, 32, 64, 8 | 2};
    const int lake2link[] = {0, 0, 1, 0, 0};
    const double lake_elev[] = {0, 123.25};
    values = grid_values(0.0);
    second = grid_values(-0.5); // values - second = 0.5 everywhere
    second[2][1] = 0.0;         // a velocity node with no flow area
    struct record_case {
        int kind;
        const int* b;
        std::string expected;
    };
    const std::string s1 = "1  1.10000   1  2.10000   1  3.10000   ";
    const std::vector<record_case> cases = {
        {0, B,
         "TS    7\n5   " + s1 + F + F + "\n" + F + "\n-2  1.30000   \n" +
             "2   1  1.40000   1  2.40000   \n\n"},
        {1, B,
         "TS    7\n5   1  0.50000   1  2.10000   1  0.50000   " + std::string(F) + F +
             "\n-1 123.25000   \n" + F + "\n2   1  0.50000   1  0.50000   \n\n"},
        {2, B,
         "TS    7\n5   1  1.83333   1  0.00000   1  1.19231   " + std::string(F) + F +
             "\n-1 123.25000   \n" + F + "\n2   1  1.55556   1  1.26316   \n\n"},
        // Without the printed counts every kind but 0 writes the difference.
        {2, nullptr,
         "TS    7\n3   1  0.50000   1  2.10000   1  0.50000   \n-1 123.25000   \n" +
             std::string(F) + "\n2   1  0.50000   1  0.50000   \n\n"},
    };
    for (const auto& c : cases) {
        gFILE f;
        open(f, "r");
        WriteLNTimeStep(f, 4, A, c.b, ltype, 7, values, second, c.kind, lake2link, lake_elev);
        EXPECT_EQ(text(f, "r"), c.expected) << "kind " << c.kind;
    }
}

TEST_F(LinkNode, StormSewerRecords) {
    const int count[] = {0, 4, 1};
    values = grid_values(0.0);
    second = grid_values(100.0);
    struct sewer_case {
        int add_second, exact;
        std::string expected;
    };
    const std::vector<sewer_case> cases = {
        {0, 1,
         "TS    2\n4   1  1.10000   1  2.10000   1  3.10000   1  4.10000   \n"
         "1   1  1.20000   \n\n"},
        {0, 0,
         "TS    2\n5   1  1.10000   1  2.10000   1  3.10000   1  4.10000   1  5.10000   \n"
         "2   1  1.20000   1  2.20000   \n\n"},
        {1, 1,
         "TS    2\n4   1  102.20000   1  104.20000   1  106.20000   1  108.20000   \n"
         "1   1  102.40000   \n\n"},
    };
    for (const auto& c : cases) {
        gFILE f;
        open(f, "s");
        WriteSuperlinkLNTimeStep(f, 2, count, 2, values, second, c.add_second, c.exact);
        EXPECT_EQ(text(f, "s"), c.expected) << c.add_second << c.exact;
    }
}

TEST_F(LinkNode, DatasetObjectLayouts) {
    // Link 1 a stream (4 valid nodes, 4 printed), link 2 a lake, link 3 a structure.
    int A[] = {0, 4, 0, 0};
    int B[] = {0, 4, 0, 0};
    int ltype[] = {0, 4, 32, 64};
    const int node_dim = 5;
    double flat[4 * node_dim + node_dim + 1] = {};
    for (int j = 1; j <= 4; ++j)
        flat[1 * node_dim + j] = 1000.0 * j;
    values = grid_values(0.0);
    ln_header_times t;
    t.time_step = 60;
    t.num_ts = 24;
    t.d1 = 1;
    t.d2 = 6;
    t.d3 = 2010;

    output_ln_dataset one, two;
    one.init_1D_data(LN_CONCENTRATION, flat, A, B, ltype, 3, node_dim, 0, 0);
    two.init_2D_data(LN_TOTAL_NITROGEN, values, A, B, ltype, 3, node_dim, 0, 0);
    one.init_file(dir.path() + "/", "c1", ".chan.conc", 1000.0, t);
    two.init_file(dir.path() + "/", "tn", "", 10.0, t);
    one.write_ts();
    one.write_ts();
    two.write_ts();
    one.end_file();
    EXPECT_EQ(one.count, 2);
    one.close();
    two.close();
    const std::string head = "NUM_LINKS     3\nTIME_STEP     60\nNUM_TS        24\n"
                             "START_TIME     1  6 2010  0  0  0\n";
    // Values at nodes 1-3, 0 at the link's last node; the lake prints the filler and the
    // structure its staged 0.
    const std::string rest = std::string("\n").append(F).append("\n-2  0.00000   \n\n");
    EXPECT_EQ(read_file(path("c1.chan.conc")),
              "KORVE_LINKNODE_CONCENTRATION\n" + head +
                  "TS    0\n4   1  1.00000   1  2.00000   1  3.00000   1  0.00000   " + rest +
                  "TS    1\n4   1  1.00000   1  2.00000   1  3.00000   1  0.00000   " + rest +
                  "ENDDS\n");
    EXPECT_EQ(read_file(path("tn")),
              "KORVE_LINKNODE_TOTAL_NITROGEN\n" + head +
                  "TS    0\n4   1  11.00000   1  21.00000   1  31.00000   1  0.00000   " + rest);
}

TEST_F(LinkNode, DatasetObjectFiles) {
    int A[] = {0, 2};
    int B[] = {0, 2};
    int ltype[] = {0, 4};
    double flat[8] = {};
    ln_header_times t;
    t.time_step = 15;
    t.num_ts = 96;

    // The mass option writes a ".mas" file of the first type and a ".con" file of the second.
    output_ln_dataset mass;
    mass.init_1D_data(LN_NO2_MASS, flat, A, B, ltype, 1, 3, 1, LN_NO2_CONC);
    mass.init_file(path("no2"), "", "", 1.0, t);
    mass.write_ts();
    mass.close();
    EXPECT_TRUE(read_file(path("no2.mas")).starts_with("KORVE_LINKNODE_NO2_MASS\n"));
    EXPECT_EQ(read_file(path("no2.con")), "KORVE_LINKNODE_NO2_CONC\nNUM_LINKS     1\n"
                                          "TIME_STEP     15\nNUM_TS        96\n"
                                          "START_TIME     0  0    0  0  0  0\n");

    // A file that cannot be opened: one message at the set-up, one per record, the run goes on.
    output_ln_dataset lost;
    lost.init_1D_data(LN_MASS, flat, A, B, ltype, 1, 3, 0, 0);
    const std::string name = path("none/x.mass");
    std::string out = captured([&] { lost.init_file(path("none/x"), ".mass", "", 1.0, t); });
    EXPECT_TRUE(out.ends_with("Error: unable to open file " + name + "\n")) << out;
    out = captured([&] {
        lost.write_ts();
        lost.write_ts();
        lost.end_file();
    });
    EXPECT_EQ(out, "Error writing to link/node file...\nError writing to link/node file...\n");
    EXPECT_EQ(lost.count, 2);
    EXPECT_EQ(errptr.stop, 0);
}

} // namespace
