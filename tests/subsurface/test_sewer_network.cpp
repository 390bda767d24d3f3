// The storm-sewer network file and its grid-pipe file: the pipe checks in order, the warnings,
// the block rule and the completeness stop, malformed lines and numbers out of range, leaky
// pipes and their grid-pipe file, the division into computational pipes, and the start-up
// steps that read the files, map cells and tie outlets to the channel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/coupling.h"
#include "framework/error_codes.h"
#include "framework/gfile.h"
#include "input/options.h"
#include "pipe_fixture.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "run/unbuilt.h"
#include "test_util.h"
#include "whole_run.h"
#include "run/run_record.h"

using namespace pipe_test;

namespace {

// Two junctions (a grate inlet in cell 1, an outlet into channel link 1 node 3) and one
// superlink of one pipe `pipe` (the values after "PIPE 1").
std::string one_pipe(const std::string& pipe = "1 0.5 0 0.01 0.013 20 0 0 0",
                     const std::string& extra = "") {
    // Junction 1 is a grate inlet (type 1) in row 1 column 2 with grate side 0.5 and diameter 0.3.
    // Junction 2 is type 999, and its last two fields name channel link 1 node 3. Node 2 keeps its
    // own invert of 7.5 m, above junction 2's bottom of 7 m. The default PIPE values read as
    // section type, diameter, width, slope, roughness, length, then conductivity, drain spacing
    // and drain multiplier.
    return "SJUNC 1 10 8 1 1 1 2 0.5 0.3\n"
           "SJUNC 2 9.5 7 1 999 1 3\n"
           "CONNECT 1 1 2\n"
           "SLINK 1 1\n"
           "NODE 1 10 8 1 0 1 2\n"
           "NODE 2 9.5 7.5 1 0 2 2\n"
           "PIPE 1 " +
           pipe + "\n" + extra;
}

// A leaving gpi null means no grid-pipe text is given. A nonzero c_opt turns on division into
// computational pipes, which the division tests rely on.
read_result read_sewer(sewer_network& n, const std::string& net, const std::string* gpi = nullptr,
                       int c_opt = 0) {
    return read_texts(read_superlink, n, net, gpi, pipe_net_kind::sewer, c_opt);
}

// A three-node chain of pipes with the given lengths, from junction 1 to junction 2.
std::string chain(const std::vector<double>& lengths) {
    // Junction 2 is a type-888 outlet in row 2 column 2. Junction 1 has no cell (0 0). Between
    // them, ground falls from 10 to 9 and inverts from 8 to 6, in proportion to the distance along
    // the chain.
    std::string s = "SJUNC 1 10 8 1 0 0 0\nSJUNC 2 9 6 1 888 2 2\nCONNECT 1 1 2\nSLINK 1 " +
                    std::to_string(lengths.size()) + "\n";
    // x is the distance from junction 1 to the node being written; total is the chain's length.
    // For {30, 100, 30}, total is 160, so node 2 sits at x = 30 with ground 10 - 30/160 = 9.8125
    // and invert 8 - 60/160 = 7.625.
    double x = 0.0, total = 0.0;
    for (double l : lengths)
        total += l;
    // The nodes first: the block ends with its last pipe.
    char line[200];
    // There are one more node than pipes. x grows only after node m is written, so node m lies at
    // the summed length of the pipes before it.
    for (std::size_t m = 1; m <= lengths.size() + 1; ++m) {
        std::snprintf(line, sizeof line, "NODE %zu %.6f %.6f 1 0 0 0\n", m, 10.0 - x / total,
                      8.0 - 2.0 * x / total);
        s += line;
        if (m <= lengths.size()) x += lengths[m - 1];
    }
    for (std::size_t m = 1; m <= lengths.size(); ++m) {
        // Section types cycle 2, 3, 1 and roughness rises by 0.001 per pipe (0.011, 0.012, 0.013
        // for three pipes). After division this lets a test tell which input pipe a computational
        // pipe came from. Width 0.4 gives type-3 boxes a nonzero width.
        std::snprintf(line, sizeof line, "PIPE %zu %d 0.5 0.4 0.01 %.3f %.6f 0 0 0\n", m,
                      static_cast<int>(m % 3) + 1, 0.01 + 0.001 * m, lengths[m - 1]);
        s += line;
    }
    return s;
}

} // namespace

class SewerFile : public PipeTest {};

TEST_F(SewerFile, ReadsAValidNetwork) {
    sewer_network n;
    const read_result r = read_sewer(n, one_pipe());
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(n.junctions, 2);
    EXPECT_EQ(n.links, 1);
    EXPECT_EQ(n.max_nodes, 1);
    // For two junctions dim is 5. The 2,001-junction network below gives 2004, three above the
    // junction count in both cases.
    EXPECT_EQ(n.dim, 5);
    // Row 0 of inlet_type holds superjunction inlet types by junction number. Rows from 1 hold
    // node inlet types by node and superlink, as LongLinesAndEndNodes reads inlet_type[1][1].
    EXPECT_EQ(n.inlet_type[0][1], 1);
    EXPECT_EQ(n.inlet_type[0][2], 999);
    EXPECT_EQ(n.bound[1], 0);
    EXPECT_EQ(n.bound[2], 1);
    // The upstream and downstream junctions come from CONNECT 1 1 2.
    EXPECT_EQ(n.us_junc[1], 1);
    EXPECT_EQ(n.ds_junc[1], 2);
    EXPECT_EQ(n.grate_sidelength_junc[1], 0.5);
    EXPECT_EQ(n.grate_dia_sjunc[1], 0.3);
    // Node-indexed arrays take the node first, then the superlink. Node 2's invert is the 7.5 of
    // its NODE line, not junction 2's bottom of 7.
    EXPECT_EQ(n.slink_node_Zinv[2][1], 7.5);
    EXPECT_EQ(n.M_n[1][1], 0.013);
    // Without division (c_opt 0), the one input pipe is the one computational pipe, with dxc equal
    // to its 20 m length.
    EXPECT_EQ(n.superlink_cnodes[1], 1);
    EXPECT_EQ(n.dxc[1][1], 20.0);
    EXPECT_EQ(n.leaky, 0);
    // Values beyond the ten of a PIPE line are passed over.
    sewer_network m;
    // Three extra numbers after the multiplier are ignored and the read still succeeds.
    EXPECT_EQ(read_sewer(m, one_pipe("1 0.5 0 0.01 0.013 20 0 0 0 7 8 9")).rc, 0);
}

// The five checks of a PIPE line, in order; the errors stop, the negative slope warns.
TEST_F(SewerFile, PipeChecksInOrder) {
    struct row {
        std::string pipe;
        int rc;
        std::string out;
    };
    // Each row trips one check and leaves the earlier ones passing. Type 4 fails first. Roughness
    // 0 fails next. Conductivity 0.5 with spacing 0 fails before the zero length is reached. A
    // negative slope only warns and checking goes on, so the zero-length error follows it in the
    // same output.
    const std::vector<row> rows = {
        {"4 0.5 0 0.01 0 0 0.5 0", -1,
         "Error: pipe cross-section type not valid: node 1 link 1.\n"},
        {"1 0.5 0 0.01 0 0 0.5 0", -1, "Error: pipe roughness value not valid: node 1 link 1.\n"},
        {"1 0.5 0 0.01 0.013 0 0.5 0", -1,
         "Error: drain spacing cannot be zero if pipe conductivity greater than zero: node 1 "
         "link 1.\n"},
        {"1 0.5 0 -0.01 0.013 0 0 0", -1,
         "Warning: pipe slope is negative: node 1 link 1\n"
         "Error: pipe length is zero or negative: node 1 link 1.\n"},
        {"1 0.5 0 -0.01 0.013 20 0 0", 0, "Warning: pipe slope is negative: node 1 link 1\n"},
        // The solver divides by the section's size: a zero diameter, or a box without width.
        {"1 0 0 0.01 0.013 20 0 0", -1,
         "Error: line 7 of file net.txt: pipe 1 of superlink 1 has a diameter of 0 m; it must "
         "be above 0\n"},
        {"3 0.5 0 0.01 0.013 20 0 0", -1,
         "Error: line 7 of file net.txt: pipe 1 of superlink 1 has a width of 0 m; it must be "
         "above 0\n"},
        {"1 0.5 0 0.01 0.013 20 0 0", 0, ""},
    };
    // The rows run without clearing errptr in between. The stop-flag checks therefore hold only if
    // each read starts from a cleared flag.
    for (const row& c : rows) {
        SCOPED_TRACE(c.pipe);
        sewer_network n;
        const read_result r = read_sewer(n, one_pipe(c.pipe));
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(errptr.stop, c.rc != 0 ? 1 : 0);
        if (c.rc != 0) {
            EXPECT_EQ(errptr.code, ERR_STOP);
        }
    }
}

TEST_F(SewerFile, WarningsGoOn) {
    sewer_network n;
    std::string net = one_pipe();
    // "SJUNC 1 10 8" is 12 characters. Replacing it sets junction 1's ground to 7, below its
    // bottom of 8. The next replacement sets node 2's ground to 7, below its invert of 7.5. Each
    // gets its own warning and the read succeeds.
    net.replace(net.find("SJUNC 1 10 8"), 12, "SJUNC 1 7 8");
    net.replace(net.find("NODE 2 9.5 7.5"), 14, "NODE 2 7 7.5");
    const read_result r = read_sewer(n, net);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "WARNING: ground elevation less than node bottom. superjunction 1\n"
                     "WARNING: ground elevation less than node bottom. superlink 1, node 2\n");

    // A working dimension above 2000 only warns.
    std::string many = one_pipe();
    // Junctions 3 to 2001 bring the count to 2,001. They connect to nothing and have no cell. The
    // resulting dim of 2004 exceeds 2000 and only warns.
    for (int j = 3; j <= 2001; ++j)
        many += "SJUNC " + std::to_string(j) + " 1 0 1 0 0 0\n";
    sewer_network m;
    const read_result big = read_sewer(m, many);
    EXPECT_EQ(big.rc, 0);
    EXPECT_EQ(big.out, "MAX dimension of superlink arrays too big.  Problem with read routine.\n");
    EXPECT_EQ(m.dim, 2004);
}

// A comment line inside a block ends it; the lines after it are passed over, and the superlink
// they would have completed stops the start-up.
TEST_F(SewerFile, CommentEndsTheBlockThenTheNetworkIsIncomplete) {
    std::string net = one_pipe();
    // The comment goes between NODE 1 and NODE 2. NODE 2 and PIPE 1 are then skipped, leaving
    // superlink 1 without a pipe.
    net.insert(net.find("NODE 2"), "# the outlet node\n");
    sewer_network n;
    const read_result r = read_sewer(n, net);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.out, "Error: file net.txt does not give superlink 1 whole (its CONNECT line, its "
                     "SLINK block with at least one pipe, and every pipe and node of that "
                     "block)\n");
    EXPECT_EQ(errptr.stop, 1);
    // A comment after a whole block changes nothing.
    sewer_network m;
    // NODE 9 would be outside 1..2 if read. The clean result shows that lines after a comment
    // following a whole block are skipped.
    EXPECT_EQ(read_sewer(m, one_pipe() + "# done\nNODE 9 1 1 1 0 0 0\n").rc, 0);
}

// Malformed files: each stops with its message naming file and line.
TEST_F(SewerFile, MalformedFilesStop) {
    struct row {
        const char* what;
        std::string net;
        std::string out;
    };
    // Both junctions have type 0 and no cell. The block is a valid one-pipe superlink, so each row
    // fails only on what it changes.
    const std::string head = "SJUNC 1 10 8 1 0 0 0\nSJUNC 2 9 7 1 0 0 0\n";
    const std::string block = "SLINK 1 1\nNODE 1 10 8 1 0 0 0\nNODE 2 9 7 1 0 0 0\n"
                              "PIPE 1 1 0.5 0 0.01 0.013 20 0 0 0\n";
    // The ranges in the messages follow the counts of SJUNC and CONNECT lines: one CONNECT line
    // gives 1..1, two SJUNC lines give 1..2, and one SJUNC gives 1..1. Node and pipe ranges follow
    // the SLINK pipe count n. In "no CONNECT", the second CONNECT line raises the superlink count
    // to two but names superlink 1 again, so superlink 2 has a block and no CONNECT of its own.
    const std::vector<row> rows = {
        {"superlink beyond L", head + "CONNECT 2 1 2\n" + block,
         "Error: line 3 of file net.txt: superlink 2 is outside 1..1\n"},
        {"junction beyond J", head + "CONNECT 1 1 3\n" + block,
         "Error: line 3 of file net.txt: junction 3 is outside 1..2\n"},
        {"junction number", "SJUNC 0 10 8 1 0 0 0\nCONNECT 1 1 1\n" + block,
         "Error: line 1 of file net.txt: junction 0 is outside 1..1\n"},
        {"SLINK number", head + "CONNECT 1 1 2\nSLINK 3 1\n" + block,
         "Error: line 4 of file net.txt: superlink 3 is outside 1..1\n"},
        {"node beyond n+1", head + "CONNECT 1 1 2\nSLINK 1 1\nNODE 3 1 0 1 0 0 0\nPIPE 1\n",
         "Error: line 5 of file net.txt: node 3 is outside 1..2\n"},
        {"pipe beyond n", head + "CONNECT 1 1 2\nSLINK 1 1\nPIPE 2 1 0.5 0 0.01 0.013 20\nPIPE 1\n",
         "Error: line 5 of file net.txt: pipe 2 is outside 1..1\n"},
        {"no CONNECT",
         head + "CONNECT 1 1 2\n" +
             "SLINK 2 1\nNODE 1 1 0 1 0 0 0\nNODE 2 1 0 1 0 0 0\n"
             "PIPE 1 1 0.5 0 0.01 0.013 20\nCONNECT 1 2 1\n" +
             block,
         "Error: file net.txt does not give superlink 2 whole (its CONNECT line, its SLINK block "
         "with at least one pipe, and every pipe and node of that block)\n"},
        {"no pipes", head + "CONNECT 1 1 2\nSLINK 1 0\n",
         "Error: file net.txt does not give superlink 1 whole (its CONNECT line, its SLINK block "
         "with at least one pipe, and every pipe and node of that block)\n"},
        {"more pipes than the file holds", head + "CONNECT 1 1 2\nSLINK 1 2000000000\n",
         "Error: file net.txt does not give superlink 1 whole (its CONNECT line, its SLINK block "
         "with at least one pipe, and every pipe and node of that block)\n"},
        {"not a number", head + "CONNECT 1 x 2\n" + block,
         "Error: line 3 of file net.txt lacks values or holds one that is not a number\n"},
        {"short PIPE", head + "CONNECT 1 1 2\nSLINK 1 1\nPIPE 1 1 0.5 0 0.01 0.013\n",
         "Error: line 5 of file net.txt lacks values or holds one that is not a number\n"},
        {"row outside the grid",
         "SJUNC 1 10 8 1 0 4 1\nSJUNC 2 9 7 1 0 0 0\nCONNECT 1 1 2\n" + block,
         "Error: line 1 of file net.txt: row 4 column 1 is neither 0 0 nor a cell of the grid\n"},
        {"half a cell", "SJUNC 1 10 8 1 0 0 2\nSJUNC 2 9 7 1 0 0 0\nCONNECT 1 1 2\n" + block,
         "Error: line 1 of file net.txt: row 0 column 2 is neither 0 0 nor a cell of the grid\n"},
        {"inlet off the watershed",
         "SJUNC 1 10 8 1 3 1 1\nSJUNC 2 9 7 1 0 0 0\nCONNECT 1 1 2\n" + block,
         "Error: line 1 of file net.txt: the inlet or outlet at row 1 column 1 lies on no "
         "watershed cell\n"},
        {"overland outlet on no cell",
         "SJUNC 1 10 8 1 0 0 0\nSJUNC 2 9 7 1 888 0 0\nCONNECT 1 1 2\n" + block,
         "Error: line 2 of file net.txt: the inlet or outlet at row 0 column 0 lies on no "
         "watershed cell\n"},
        {"interior node inlet off the watershed",
         head + "CONNECT 1 1 2\nSLINK 1 2\nNODE 2 1 0 1 10 0 0\nPIPE 1\nPIPE 2\n",
         "Error: line 5 of file net.txt: the inlet or outlet at row 0 column 0 lies on no "
         "watershed cell\n"},
    };
    // Every malformed row must fail with rc -1, the exact message, and the stop flag set.
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        sewer_network n;
        const read_result r = read_sewer(n, c.net);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(errptr.stop, 1);
    }
}

// Lines of any length are read whole; end nodes carry no inlet of their own.
TEST_F(SewerFile, LongLinesAndEndNodes) {
    std::string net = one_pipe();
    const std::string pad(300, ' ');
    // "NODE 2 9.5" is 10 characters. It is rewritten with 300 spaces between its words, making the
    // line far longer than usual.
    net.replace(net.find("NODE 2 9.5"), 10, "NODE" + pad + "2" + pad + "9.5");
    // Node 1 is an end node and gets inlet type 5 with no cell (0 0). This passes, whereas the
    // same no-cell inlet on interior node 2 stops the read in MalformedFilesStop. The type is
    // still stored.
    net.replace(net.find("NODE 1 10 8 1 0 1 2"), 19, "NODE 1 10 8 1 5 0 0");
    sewer_network n;
    const read_result r = read_sewer(n, net);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(n.node_ground_elev[2][1], 9.5);
    EXPECT_EQ(n.inlet_type[1][1], 5);
}

// Leaky pipes need the grid-pipe file: a conductivity of 5e-9 skips the spacing check but
// still makes the pipe leaky.
TEST_F(SewerFile, LeakyPipesNeedTheirGridPipeFile) {
    sewer_network n;
    // Spacing 0 with conductivity 5e-9 raises no spacing error, yet leaky is 1. With no grid-pipe
    // text, opening pipes.gpi fails and stops the run.
    read_result r = read_sewer(n, one_pipe("1 0.5 0 0.01 0.013 20 5e-9 0 0"));
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(n.leaky, 1);
    EXPECT_EQ(r.out, "\n Since you have leaky pipes you must include the GRID_PIPE card and grid "
                     "pipe input file in your project file\n\n"
                     "Error: Unable to open tile drain grid pipe file.\n  (File: pipes.gpi)\n");
    EXPECT_EQ(errptr.stop, 1);

    // An invalid header stops the same way after its own line.
    const std::string bad = "PIPEFILE\nPIPECELLS 1\n";
    sewer_network m;
    r = read_sewer(m, one_pipe("1 0.5 0 0.01 0.013 20 5e-9 0 0"), &bad);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.out.rfind("The gridpipe file format is invalid\n\n Since you have leaky", 0), 0u)
        << r.out;
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(SewerFile, GridPipeFile) {
    // Conductivity 0.5, spacing 2 and multiplier 1.5 make the pipe leaky. The grid-pipe cards are
    // accepted in any case, and the header may carry a word after it.
    const std::string leaky = one_pipe("1 0.5 0 0.01 0.013 20 0.5 2 1.5");
    const std::string gpi = "GRIDPIPEFILE v1\npipecells 2\n"
                            "cellij 1 2\nNumPipes 1\nspipe 1 1 0.4\n"
                            "CELLIJ 2 2\nNUMPIPES 1\nSPIPE 1 1 0.6\n";
    sewer_network n;
    read_result r = read_sewer(n, leaky, &gpi);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out, "Finished reading gridpipe file.\n");
    EXPECT_EQ(n.gpi_ncells, 2);
    EXPECT_EQ(n.gpi_max_pipes, 1);
    // Cell row 1 column 2 has grid number 1 and row 2 column 2 has grid number 5, the same numbers
    // SewerStartup finds for junction 1 and node 2.
    EXPECT_EQ(n.gpi_gnum[1][1], 1);
    EXPECT_EQ(n.gpi_gnum[2][1], 5);
    EXPECT_EQ(n.gpi_link[2][1], 1);
    EXPECT_EQ(n.gpi_node[2][1], 1);
    EXPECT_EQ(n.gpi_pct[2][1], 0.6);
    EXPECT_EQ(n.drain_multiplier[1][1], 1.5);

    struct row {
        const char* what;
        std::string gpi;
        int rc;
        std::string out;
    };
    // A valid header for one pipe cell. Each row then breaks the body after it.
    const std::string H = "GRIDPIPEFILE\nPIPECELLS 1\n";
    // A wrong second card returns -9, not the -1 of other faults. A cell that declares no pipes is
    // accepted. An SPIPE line before any CELLIJ counts as more pipes than declared. A NUMPIPES of
    // a billion runs out of lines and reports fewer.
    const std::vector<row> rows = {
        {"second card", "GRIDPIPEFILE\nCELLIJ 1 2\n", -9,
         "The second card in the grid-pipe file must be PIPECELLS\n"
         "File format error, program terminating.\n"},
        {"no pipe cells", "GRIDPIPEFILE\nPIPECELLS 0\n", -1,
         "The number of PIPECELLS in the gridpipe (.gpi) file\n"
         "must be greater than 0.  File format error, program terminating\n"},
        {"cell outside the watershed", H + "CELLIJ 1 1\nNUMPIPES 1\nSPIPE 1 1 1\n", -1,
         "Error: line 3 of file pipes.gpi: row 1 column 1 is neither 0 0 nor a cell of the "
         "grid\n"},
        {"superlink out of range", H + "CELLIJ 1 2\nNUMPIPES 1\nSPIPE 2 1 1\n", -1,
         "Error: line 5 of file pipes.gpi: superlink 2 is outside 1..1\n"},
        {"pipe out of range", H + "CELLIJ 1 2\nNUMPIPES 1\nSPIPE 1 2 1\n", -1,
         "Error: line 5 of file pipes.gpi: pipe 2 is outside 1..1\n"},
        {"more cells than PIPECELLS",
         H + "CELLIJ 1 2\nNUMPIPES 1\nSPIPE 1 1 1\nCELLIJ 2 2\n"
             "NUMPIPES 1\nSPIPE 1 1 1\n",
         -1,
         "Error: line 7 of file pipes.gpi gives more pipe cells or pipes than the file's "
         "counts\n"},
        {"more SPIPE than NUMPIPES", H + "CELLIJ 1 2\nNUMPIPES 1\nSPIPE 1 1 0.5\nSPIPE 1 1 0.5\n",
         -1,
         "Error: line 6 of file pipes.gpi gives more pipe cells or pipes than the file's "
         "counts\n"},
        {"missing pipes",
         "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 1 2\nNUMPIPES 2\nSPIPE 1 1 0.5\n"
         "CELLIJ 2 2\nNUMPIPES 1\nSPIPE 1 1 0.5\n",
         -1,
         "Error: file pipes.gpi gives fewer pipe cells or pipes than its counts (pipe cell "
         "1)\n"},
        {"fewer cells than PIPECELLS",
         "GRIDPIPEFILE\nPIPECELLS 3\nCELLIJ 1 2\nNUMPIPES 1\n"
         "SPIPE 1 1 1\n",
         -1,
         "Error: file pipes.gpi gives fewer pipe cells or pipes than its counts (pipe cell "
         "2)\n"},
        {"NUMPIPES beyond the SPIPE lines", H + "CELLIJ 1 2\nNUMPIPES 1000000000\n", -1,
         "Error: file pipes.gpi gives fewer pipe cells or pipes than its counts (pipe cell 1)\n"},
        {"SPIPE before its cell", H + "SPIPE 1 1 1\nCELLIJ 1 2\nNUMPIPES 1\n", -1,
         "Error: line 3 of file pipes.gpi gives more pipe cells or pipes than the file's "
         "counts\n"},
        {"a cell without pipes", H + "CELLIJ 1 2\nNUMPIPES 0\n", 0,
         "Finished reading gridpipe file.\n"},
        {"long line", H + "CELLIJ" + std::string(400, ' ') + "1 2\nNUMPIPES 1\nSPIPE 1 1 1\n", 0,
         "Finished reading gridpipe file.\n"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        sewer_network m;
        r = read_sewer(m, leaky, &c.gpi);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(errptr.stop, c.rc != 0 ? 1 : 0);
    }
}

TEST(GridPipeCard, FirstWordCodeAndRest) {
    struct row {
        const char* line;
        int code;
        const char* rest;
    };
    // Codes 0 to 3 are PIPECELLS, CELLIJ, NUMPIPES and SPIPE, matched in any case after leading
    // blanks. Anything else, including "SPIPES", the empty line and a bare newline, gives 4. In
    // every case the first word is removed from the buffer and the rest is left in place.
    for (const row& c : {row{"PIPECELLS 3", 0, " 3"}, row{" \t cellij 1 2\n", 1, " 1 2\n"},
                         row{"NumPipes\t4", 2, "\t4"}, row{"SPIPE", 3, ""},
                         row{"SPIPES 1", 4, " 1"}, row{"", 4, ""}, row{"\n", 4, ""}}) {
        std::string s = c.line;
        EXPECT_EQ(dqGetGridPipeCard(s.data()), c.code) << c.line;
        EXPECT_STREQ(s.c_str(), c.rest) << c.line;
    }
}

// Division into computational pipes: lengths, the moved downstream node, interpolated nodes.
TEST_F(SewerFile, DivisionOfOnePipe) {
    struct row {
        double length;
        std::vector<double> dxc;
    };
    // The expected lengths sum to the pipe's length: 1 + 4 × 4.5 + 1 = 20, 4 × 1.25 = 5, 10 + 4 ×
    // 145 + 10 = 600, and 2 + 4 × 74 + 2 = 300.
    const std::vector<row> rows = {
        {20.0, {1, 4.5, 4.5, 4.5, 4.5, 1}},
        {5.0, {1.25, 1.25, 1.25, 1.25}},
        {600.0, {10, 145, 145, 145, 145, 10}},
        {300.0, {2, 74, 74, 74, 74, 2}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.length);
        sewer_network n;
        char pipe[100];
        // A type-2 pipe with width 0.7. Every computational piece must inherit the type and width.
        std::snprintf(pipe, sizeof pipe, "2 0.5 0.7 0.01 0.013 %g 0 0 0", c.length);
        const read_result r = read_sewer(n, one_pipe(pipe), nullptr, 1);
        ASSERT_EQ(r.rc, 0) << r.out;
        const int count = static_cast<int>(c.dxc.size());
        ASSERT_EQ(n.superlink_cnodes[1], count);
        EXPECT_EQ(n.max_nodes, count);
        for (int p = 1; p <= count; ++p) {
            EXPECT_DOUBLE_EQ(n.dxc[p][1], c.dxc[p - 1]) << p;
            EXPECT_EQ(n.sec_type[p][1], 2);
            EXPECT_EQ(n.width[p][1], 0.7);
        }
        // dx keeps the input pipe's whole length, while dxc holds the pieces.
        EXPECT_EQ(n.dx[1][1], c.length);
        // The downstream node moved to the last row with its fields.
        EXPECT_EQ(n.node_ground_elev[count + 1][1], 9.5);
        EXPECT_EQ(n.slink_node_Zinv[count + 1][1], 7.5);
        EXPECT_EQ(n.node_i[count + 1][1], 2);
        EXPECT_EQ(n.otc_node[2][1], count + 1);
        EXPECT_EQ(n.otc_pipe[1][1], 1);
        // Added nodes fall linearly, 0.5 m over the pipe in both ground (10 to 9.5) and invert (8
        // to 7.5). For the 20 m pipe, node 3 lies at s = 5.5, giving ground 10 - 0.5 × 5.5/20 =
        // 9.8625.
        double s = 0.0;
        for (int m = 2; m <= count; ++m) {
            s += c.dxc[m - 2];
            EXPECT_NEAR(n.node_ground_elev[m][1], 10.0 - 0.5 * s / c.length, 1e-12);
            EXPECT_NEAR(n.slink_node_Zinv[m][1], 8.0 - 0.5 * s / c.length, 1e-12);
            EXPECT_EQ(n.node_i[m][1], 0);
            EXPECT_EQ(n.As[m][1], 0.0);
        }
    }
    sewer_network n;
    // The default 20 m pipe divides into 6 pieces, so its downstream node moves to row 7.
    read_sewer(n, one_pipe(), nullptr, 1);
    EXPECT_EQ(n.superlink_cnodes[1], 6);
    EXPECT_EQ(n.node_i[7][1], 2); // a 20 m pipe: the downstream node in row 7
    EXPECT_EQ(n.dim, 6 + 1);      // raised to the 6 computational pipes, then 1 more after division
}

TEST_F(SewerFile, DivisionOfAChain) {
    sewer_network n;
    // Both 30 m end pipes reach farther than 8 m from their superjunction, so each gets a node 8 m
    // in. Each addition prints a message. The 100 m pipe stays whole: 8 + 22 + 100 + 22 + 8 = 160.
    const read_result r = read_sewer(n, chain({30, 100, 30}), nullptr, 1);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out, "Your first node in Superlink 1 is greater than 8.000000 from the SuperNode \n"
                     "KORVE has added a new node 8.000000 m from the beginnig of this pipe  \n \n"
                     "Your last node in Superlink 1 is greater than 8.000000 from the SuperNode \n"
                     "KORVE has added a new node 8.000000 m from the beginnig of this pipe  \n \n");
    ASSERT_EQ(n.superlink_cnodes[1], 5);
    const double want[] = {8, 22, 100, 22, 8};
    for (int p = 1; p <= 5; ++p)
        EXPECT_DOUBLE_EQ(n.dxc[p][1], want[p - 1]) << p;
    // The middle pipe keeps the second input pipe's properties; the ends the first's and last's.
    const int types[] = {2, 2, 3, 1, 1};
    for (int p = 1; p <= 5; ++p)
        EXPECT_EQ(n.sec_type[p][1], types[p - 1]) << p;
    EXPECT_DOUBLE_EQ(n.M_n[3][1], 0.012);
    // Input nodes land on their computational rows; added nodes are interpolated.
    EXPECT_EQ(n.otc_node[1][1], 1);
    EXPECT_EQ(n.otc_node[2][1], 3);
    EXPECT_EQ(n.otc_node[3][1], 4);
    EXPECT_EQ(n.otc_node[4][1], 6);
    EXPECT_EQ(n.otc_pipe[2][1], 3);
    auto ground = [](double x) { return 10.0 - x / 160.0; };
    const double at[] = {0, 8, 30, 130, 152, 160};
    for (int m = 1; m <= 6; ++m)
        EXPECT_NEAR(n.node_ground_elev[m][1], ground(at[m - 1]), 1e-9) << m;
    EXPECT_EQ(n.max_nodes, 3); // not raised by the end insertions
}

// The start-up steps: files opened by name, cells mapped, outlets tied.
class SewerStartup : public PipeTest {
  protected:
    // Each test gets its own folder and a fresh run state from the fixture.
    korve_test::TempDir dir;
    std::unique_ptr<run_record> var = pipe_run_state();

    // Writes the network and grid-pipe files, turns the storm sewer on and points it at them. It
    // then runs the read and, only if the read did not stop, the set-up, returning everything
    // printed.
    std::string run(const std::string& net, const std::string* gpi = nullptr) {
        korve_test::write_file(dir.file("net.txt"), net);
        var->subsurface_opts->storm_sewer = 1;
        var->subsurface_opts->storm_sewer_file = dir.file("net.txt");
        if (gpi != nullptr) {
            korve_test::write_file(dir.file("p.gpi"), *gpi);
            var->subsurface_opts->grid_pipe_file = dir.file("p.gpi");
        }
        testing::internal::CaptureStdout();
        Read_Superlink(var.get());
        if (!errptr.stop) Setup_Superlink_Info(var.get());
        return testing::internal::GetCapturedStdout();
    }
};

// With no grid-pipe file named, the start-up says so before reporting the counts.
TEST_F(SewerStartup, ReadsMapsAndTies) {
    const std::string out = run(one_pipe());
    EXPECT_EQ(out, "\n No grid pipe file found \nread superlink pipe file, 2 junctions, 1 links\n");
    ASSERT_EQ(errptr.stop, 0);
    const sewer_network& n = var->subsurface->sewer;
    EXPECT_EQ(n.superlink_junc_gnum[1], 1);
    EXPECT_EQ(n.superlink_junc_gnum[2], 7); // channel link 1 node 3 lies in cell 7
    EXPECT_EQ(n.superlink_node_gnum[1][1], 1);
    EXPECT_EQ(n.superlink_node_gnum[2][1], 5);
    EXPECT_EQ(var->coupling->sewer_junctions, 2);
    EXPECT_EQ(var->coupling->sewer_outlet_link[2], 1);
    EXPECT_EQ(var->coupling->sewer_outlet_node[2], 3);
    EXPECT_EQ(var->coupling->sewer_outlet_node[1], 0);
    // The overland-to-sewer volume array is allocated, while the tile arrays stay empty because no
    // pipe is leaky. superlink_active stays 0.
    EXPECT_NE(var->subsurface->ov_superlink_vol.get(), nullptr);
    EXPECT_EQ(var->subsurface->Q_tile_grid.get(), nullptr); // no leaky pipe
    EXPECT_EQ(var->subsurface->superlink_active, 0);
}

TEST_F(SewerStartup, OutletTies) {
    struct row {
        const char* what;
        const char* junction;
        int stop;
        std::string out;
        int cell;
        int ltype = 0;
    };
    const std::string tail =
        "\n No grid pipe file found \nread superlink pipe file, 2 junctions, 1 links\n";
    // A junction whose link and node exist but have no grid-stream entry (link 1 node 4) is tied
    // with cell 0. Node 0 or link 0 stops with one line per missing part. A node or link the
    // channel lacks stops with its own message. Lake and structure links stop after the cell was
    // already mapped (7), while a trapezoid link ties.
    const std::vector<row> rows = {
        {"no grid-stream entry", "SJUNC 2 9.5 7 1 999 1 4", 0, "", 0},
        {"node 0", "SJUNC 2 9.5 7 1 999 1 0", 1,
         "Superlink outlet channel node not found, at superjunction 2\n"
         "Check your superlink input file to insure that superlink outlets\n"
         "terminate on stream arcs.\n",
         0},
        {"both 0", "SJUNC 2 9.5 7 1 999 0 0", 1,
         "Superlink outlet channel node not found, at superjunction 2\n"
         "Superlink outlet channel link not found, at superjunction 2\n"
         "Check your superlink input file to insure that superlink outlets\n"
         "terminate on stream arcs.\n",
         0},
        {"node beyond the link", "SJUNC 2 9.5 7 1 999 1 6", 1,
         "Error: Superlink outlet junction 2 names channel link 1 node 6, which the channel "
         "network does not hold\n",
         0},
        {"no such link", "SJUNC 2 9.5 7 1 999 2 1", 1,
         "Error: Superlink outlet junction 2 names channel link 2 node 1, which the channel "
         "network does not hold\n",
         0},
        // Lake and structure links are routed whole: water given to one of their nodes would
        // reach no volume.
        {"a lake link", "SJUNC 2 9.5 7 1 999 1 3", 1,
         "Error: Superlink outlet junction 2 names channel link 1, a lake or structure link: "
         "pipe outlets must end on stream links\n",
         7, LTYPE_LAKE},
        {"a structure link", "SJUNC 2 9.5 7 1 999 1 3", 1,
         "Error: Superlink outlet junction 2 names channel link 1, a lake or structure link: "
         "pipe outlets must end on stream links\n",
         7, LTYPE_STRUCTURE},
        {"a stream link", "SJUNC 2 9.5 7 1 999 1 4", 0, "", 0, LTYPE_TRAPEZOID},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // Each row starts from a cleared stop flag and a fresh run state. A nonzero ltype
        // allocates one entry, marking channel link 1's type.
        errptr = err_struct();
        var = pipe_run_state();
        if (c.ltype != 0) {
            var->chan->ltype.alloc(1, "ltype");
            var->chan->ltype[1] = c.ltype;
        }
        std::string net = one_pipe();
        // "SJUNC 2 9.5 7 1 999 1 3" is exactly 23 characters, so only junction 2's line is
        // swapped.
        net.replace(net.find("SJUNC 2 9.5 7 1 999 1 3"), 23, c.junction);
        EXPECT_EQ(run(net), tail + c.out);
        EXPECT_EQ(errptr.stop, c.stop);
        EXPECT_EQ(var->subsurface->sewer.superlink_junc_gnum[2], c.cell);
        if (c.stop == 0) {
            // Both rows that tie name node 4.
            EXPECT_EQ(var->coupling->sewer_outlet_node[2], 4);
        }
    }
}

TEST_F(SewerStartup, LeakyPipesGetTheirTileArraysAndBigNetworksWarn) {
    // The leaky pipe has conductivity 0.5 and spacing 2. Junctions 3 to 10001 bring the count to
    // 10,001, past both the dimension warning and the 10,000-superjunction warning. Neither stops
    // the start-up.
    std::string net = one_pipe("1 0.5 0 0.01 0.013 20 0.5 2 0");
    for (int j = 3; j <= 10001; ++j)
        net += "SJUNC " + std::to_string(j) + " 1 0 1 0 0 0\n";
    const std::string gpi = "GRIDPIPEFILE\nPIPECELLS 1\nCELLIJ 1 2\nNUMPIPES 1\nSPIPE 1 1 1\n";
    const std::string out = run(net, &gpi);
    EXPECT_EQ(out, "MAX dimension of superlink arrays too big.  Problem with read routine.\n"
                   "Finished reading gridpipe file.\n"
                   "read superlink pipe file, 10001 junctions, 1 links\n"
                   "Your superlink network has more than 10,000 superjunctions, expect your model "
                   "to be very slow \n");
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_NE(var->subsurface->sewer.superlink_tile_flow.get(), nullptr);
    EXPECT_NE(var->subsurface->Q_tile_grid.get(), nullptr);
    EXPECT_NE(var->subsurface->vol_tile_grid.get(), nullptr);
    EXPECT_NE(var->subsurface->tilerecharge_to_gw.get(), nullptr);
}

TEST_F(SewerStartup, MissingNetworkFileAndSewerOff) {
    // The network file named here does not exist, so the read must stop.
    var->subsurface_opts->storm_sewer = 1;
    var->subsurface_opts->storm_sewer_file = dir.file("none.txt");
    testing::internal::CaptureStdout();
    Read_Superlink(var.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: Unable to open superlink input file file."), std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);

    errptr = err_struct();
    // In this state the storm sewer is not turned on. superlink_active is forced to 1 to show that
    // read and set-up switch it back to 0 and read no junctions.
    auto off = pipe_run_state();
    off->subsurface->superlink_active = 1;
    Read_Superlink(off.get());
    Setup_Superlink_Info(off.get());
    EXPECT_EQ(off->subsurface->superlink_active, 0);
    EXPECT_EQ(off->subsurface->sewer.junctions, 0);
    EXPECT_EQ(errptr.stop, 0);
}

// Through the start-up chain with the storm sewer's refusal let through (the network is read
// but not routed yet): a whole network reads and the run goes on; a broken one stops it.
TEST(SewerRun, StartupChainReadsOrStops) {
    // Copies an example project and adds a storm-sewer card and file. Junction 1 is an inlet in
    // row 6 column 4 and junction 2 an outlet into channel link 1 node 3.
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    const std::vector<std::string> files = {"valley.prj", "valley.msk", "valley.ele", "valley.cif",
                                            "valley.gst"};
    const std::string net = "SJUNC 1 10 8 1 1 6 4 0.5 0.3\nSJUNC 2 9 7 1 999 1 3\n"
                            "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 10 8 1 0 6 4\nNODE 2 9 7 1 0 0 0\n"
                            "PIPE 1 1 0.5 0 0.01 0.013 60 0 0 0\n";
    unbuilt_let_through("STORM_SEWER");
    {
        whole_run::folder_run r(src, files, "valley.prj", {"TOT_TIME 10"},
                                "STORM_SEWER sewer.txt\n", {{"sewer.txt", net}});
        EXPECT_EQ(r.status, 0) << r.screen;
        EXPECT_EQ(errptr.stop, 0) << r.screen;
        EXPECT_NE(r.screen.find("read superlink pipe file, 2 junctions, 1 links\n"),
                  std::string::npos)
            << r.screen;
    }
    {
        std::string broken = net;
        // "0.013 60" is 8 characters. Replacing it gives the pipe a length of -1, which the length
        // check must stop on.
        broken.replace(broken.find("0.013 60"), 8, "0.013 -1");
        whole_run::folder_run r(src, files, "valley.prj", {"TOT_TIME 10"},
                                "STORM_SEWER sewer.txt\n", {{"sewer.txt", broken}});
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(r.screen.find("Error: pipe length is zero or negative: node 1 link 1.\n"),
                  std::string::npos)
            << r.screen;
    }
    unbuilt_let_through("");
    errptr = err_struct();
}
