// The drain network: its record in every run, the differences from the storm-sewer file
// (eight-value pipes, the leak threshold, no division), cells and outlets, the output header,
// the order checks of the set-up and the junctions that would keep water.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "input/options.h"
#include "pipe_fixture.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"
#include "run/run_record.h"

using namespace pipe_test;

namespace {

// Junctions 1..4 and links given as "k u d" triples, each link one pipe between cells 2 and 3;
// `codes` are the junctions' inlet codes (an outlet into the channel names link 1 node 3).
std::string drain_file(const std::vector<int>& codes, const std::vector<std::string>& links,
                       const std::string& pipe = "1 0.3 0 0.01 0.013 10 0 0 0") {
    std::string s;
    for (std::size_t j = 1; j <= codes.size(); ++j) {
        const int c = codes[j - 1];
        const std::string cell = c == 999   ? "1 3"
                                 : c == 666 ? "1 0"
                                            : "2 " + std::to_string(j % 4 + 1);
        s += "SJUNC " + std::to_string(j) + " 10 8 1 " + std::to_string(c) + " " + cell + "\n";
    }
    for (const std::string& l : links) {
        const std::string k = l.substr(0, l.find(' '));
        s += "CONNECT " + l + "\nSLINK " + k +
             " 1\nNODE 1 10 8 1 0 2 2\nNODE 2 10 8 1 0 2 3\nPIPE 1 " + pipe + "\n";
    }
    return s;
}

read_result read_drain(drain_var_struct& n, const std::string& net,
                       const std::string* gpi = nullptr) {
    return read_texts(read_drains, n, net, gpi, pipe_net_kind::drain);
}

} // namespace

class DrainNetwork : public PipeTest {
  protected:
    korve_test::TempDir dir;
    std::unique_ptr<run_record> var = pipe_run_state();

    // Reads `net` through the start-up steps; what they printed.
    std::string startup(const std::string& net, bool sewer = false) {
        korve_test::write_file(dir.file("d.txt"), net);
        var->subsurface_opts->storm_drain = 1;
        var->subsurface_opts->storm_sewer = sewer ? 1 : 0;
        var->subsurface_opts->storm_drain_file = dir.file("d.txt");
        testing::internal::CaptureStdout();
        Read_Drain_Pipe_Network(var.get());
        if (!errptr.stop) Setup_Drain_Info(var.get());
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(DrainNetwork, EmptyRecordWithoutDrains) {
    Read_Drain_Pipe_Network(var.get());
    Setup_Drain_Info(var.get());
    ASSERT_NE(var->subsurface->drain_vars, nullptr);
    EXPECT_EQ(var->subsurface->drain_vars->junctions, 0);
    EXPECT_EQ(var->subsurface->drain_vars->links, 0);
    EXPECT_EQ(var->subsurface->drain_vars->us_junc.get(), nullptr);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(DrainNetwork, FileDifferencesFromTheSewer) {
    // Eight PIPE values leave the multiplier at 0; 1e-17 leaks nothing, so no grid-pipe file.
    drain_var_struct n;
    read_result r = read_drain(n, drain_file({0, 888}, {"1 1 2"}, "1 0.3 0 0.01 0.013 10 1e-17 0"));
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(n.leaky, 0);
    EXPECT_EQ(n.drain_multiplier[1][1], 0.0);
    EXPECT_EQ(n.dim, 3);
    EXPECT_EQ(n.node_rows, 3);
    // Leaky: the grid-pipe file is read with the storm sewer's format.
    const std::string gpi = "GRIDPIPEFILE\nPIPECELLS 1\nCELLIJ 2 2\nNUMPIPES 1\nSPIPE 1 1 1.0\n";
    drain_var_struct m;
    r = read_drain(m, drain_file({0, 888}, {"1 1 2"}, "1 0.3 0 0.01 0.013 10 1e-16 2 3"), &gpi);
    EXPECT_EQ(r.out, ""); // the threshold is exclusive: nothing leaks, no grid-pipe file read
    EXPECT_EQ(m.leaky, 0);
    drain_var_struct k;
    r = read_drain(k, drain_file({0, 888}, {"1 1 2"}, "1 0.3 0 0.01 0.013 10 2e-16 2 3"), &gpi);
    EXPECT_EQ(r.out, "Finished reading gridpipe file.\n");
    EXPECT_EQ(k.leaky, 1);
    EXPECT_EQ(k.gpi_ncells, 1);
    EXPECT_EQ(k.drain_multiplier[1][1], 3.0);
    // The dimension warning of the drains names the value.
    std::string many = drain_file({0, 888}, {"1 1 2"});
    for (int j = 3; j <= 2001; ++j)
        many += "SJUNC " + std::to_string(j) + " 1 0 1 0 0 0\n";
    drain_var_struct d;
    EXPECT_EQ(read_drain(d, many).out, "MAX dimension of drain arrays is large. 2001 \n");
}

TEST_F(DrainNetwork, StartupMapsCellsAndCountsOutlets) {
    const std::string out = startup(drain_file({3, 0, 999, 888}, {"1 1 2", "2 2 3"}));
    EXPECT_EQ(out, "\n No non superlink grid pipe file found \n"
                   "read drain pipe file, 4 junctions, 2 links\n"
                   "Your drain network has 1 channel outlets and 1 overland outlets \n");
    ASSERT_EQ(errptr.stop, 0);
    const drain_var_struct& d = *var->subsurface->drain_vars;
    EXPECT_EQ(d.drain_junc_gnum[1], 5); // row 2 column 2
    EXPECT_EQ(d.drain_junc_gnum[3], 7); // channel link 1 node 3
    EXPECT_EQ(d.superlink_node_gnum[2][1], 6);
    EXPECT_EQ(d.chan_con_link[3], 1);
    EXPECT_EQ(d.chan_con_node[3], 3);
    EXPECT_EQ(d.chan_outlets, 1);
    EXPECT_EQ(d.outlet_chan_node[1], 3);
    EXPECT_EQ(d.outlet_chan_link[1], 1);
    EXPECT_NE(d.q_to_channel.get(), nullptr);
    EXPECT_NE(d.ov_superlink_vol.get(), nullptr);
}

// The order of the links: accepted, the two failures, and a decreasing pair that only warns.
TEST_F(DrainNetwork, OrderChecks) {
    struct row {
        const char* what;
        std::vector<int> codes;
        std::vector<std::string> links;
        int stop;
        std::string tail;
    };
    const std::string ok = "Your drain network has 1 channel outlets and 0 overland outlets \n";
    const std::vector<row> rows = {
        {"downstream order", {0, 0, 999}, {"1 1 2", "2 2 3"}, 0, ok},
        {"link 2 drains into link 1",
         {0, 0, 999},
         {"1 2 3", "2 1 2"},
         1,
         "invalid network for drains\nLink 2 has higher number than downstream links \n"
         "Link numbers must increase in the downstream direction \n"},
        {"two links leave a junction",
         {0, 999, 888},
         {"1 1 2", "2 1 3"},
         1,
         "invalid network for drains\nSuperjunction 1 is upstream of more than one link \n"},
        {"junction 5 to 3 warns",
         {0, 0, 999, 0, 0},
         {"1 5 3"},
         0,
         "For link 1 upstream junc 5 has higher number than downstream junc 3 \n"
         "Junction numbers should increase in the downstream direction \n" +
             ok},
        {"outlet upstream",
         {999, 0},
         {"1 1 2"},
         1,
         "invalid network for drains\nwithin network junction 1 is a channel outlet \n"},
        {"overland outlet upstream",
         {888, 0},
         {"1 1 2"},
         1,
         "invalid network for drains\nwithin network junction 1 is a overland outlet \n"},
        {"dead end",
         {0, 0},
         {"1 1 2"},
         1,
         "invalid network for drains\njunction 2 takes in water but is neither an outlet nor "
         "the upstream junction of a link \n"},
        {"inlet with nowhere to go",
         {0, 999, 4},
         {"1 1 2"},
         1,
         "invalid network for drains\njunction 3 takes in water but is neither an outlet nor "
         "the upstream junction of a link \n"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        errptr = err_struct();
        var = pipe_run_state();
        const std::string out = startup(drain_file(c.codes, c.links));
        const std::string head =
            "\n No non superlink grid pipe file found \nread drain pipe file, " +
            std::to_string(c.codes.size()) + " junctions, " + std::to_string(c.links.size()) +
            " links\n";
        EXPECT_EQ(out, head + c.tail);
        EXPECT_EQ(errptr.stop, c.stop);
    }
}

TEST_F(DrainNetwork, OutletsIntoChannelAndSewer) {
    // A channel outlet with a zero field stops with both texts of the drains.
    std::string net = drain_file({0, 999}, {"1 1 2"});
    net.replace(net.find("999 1 3"), 7, "999 1 0");
    std::string out = startup(net);
    EXPECT_NE(out.find("Drain outlet channel node not found, at superjunction 2\n"
                       "Check your drain input file to insure that superlink outlets\n"
                       "terminate on stream arcs.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);

    // An outlet into the storm sewer without the storm sewer is refused at reading.
    errptr = err_struct();
    var = pipe_run_state();
    out = startup(drain_file({0, 666}, {"1 1 2"}));
    EXPECT_EQ(out, "\n No non superlink grid pipe file found \n"
                   "Error: drain junction 2 empties into storm-sewer junction 1, but the storm "
                   "sewer has 0 junctions\n");
    EXPECT_EQ(errptr.stop, 1);

    // With a storm sewer of two junctions it is tied to junction 1 and takes its cell.
    errptr = err_struct();
    var = pipe_run_state();
    var->subsurface->sewer.junctions = 2;
    var->subsurface->sewer.superlink_junc_gnum.alloc(2, "superlink_junc_gnum");
    var->subsurface->sewer.superlink_junc_gnum[1] = 9;
    out = startup(drain_file({0, 666}, {"1 1 2"}), true);
    ASSERT_EQ(errptr.stop, 0) << out;
    const drain_var_struct& d = *var->subsurface->drain_vars;
    EXPECT_EQ(d.superlink_junc[2], 1);
    EXPECT_EQ(d.superlink_drain_junc[1], 2);
    EXPECT_EQ(d.drain_junc_gnum[2], 9);
    EXPECT_NE(d.q_to_superlink.get(), nullptr);
}

TEST(DrainOutput, HeaderLine) {
    drain_var_struct n;
    n.junctions = 1200;
    n.inlet_type.alloc(1, 1200, "inlet_type");
    n.inlet_type[0][7] = 999;
    n.inlet_type[0][50] = 666;
    n.inlet_type[0][300] = 11;
    n.inlet_type[0][1200] = 888;
    struct row {
        int cfs, long_term;
        std::string text;
    };
    const std::string labels = "    Junc 7 Ch    "
                               "    Junc 50 SL   "
                               " "
                               "    Junc 1200 Ov \n";
    for (const row& c :
         {row{0, 0,
              "Outlet Junction Discharges in CMS for overland and channel discharges \n"
              "Elasped Time(min)" +
                  labels},
          row{1, 1,
              "Outlet Junction Discharges in CFS for overland and channel discharges \n"
              "   Date            " +
                  labels}}) {
        FILE* fp = std::tmpfile();
        drain_output_header(fp, n, c.cfs, c.long_term);
        std::rewind(fp);
        char buf[512] = {};
        const std::size_t got = std::fread(buf, 1, sizeof buf - 1, fp);
        std::fclose(fp);
        EXPECT_EQ(std::string(buf, got), c.text);
    }
}
