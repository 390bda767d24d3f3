// Stream mapping tables: the card table, the Y/N check list, the reading of a table through a
// stream index file onto link-by-node arrays, and the errors of both files.
#include <functional>
#include <vector>

#include "framework/gfile.h"
#include "input/input_fixture.h"
#include "input/mapping_flags.h"
#include "input/st_mapping_table.h"

namespace {

// A table row: the ID in characters 1-6, a description in 7-86, the values from 87.
std::string row(const std::string& id, const std::string& values) {
    // The ID is padded to six characters and the description to 86, so the values begin at the
    // 87th character.
    std::string s = id;
    s.resize(6, ' ');
    s += "reach class";
    s.resize(86, ' ');
    return s + values + "\n";
}

// Three links of 2, 3 and 1 nodes; arrays hold 3 nodes per link.
constexpr int kLinks = 3;
// Node j of link l is stored at l * kStride + j. Index 0 of each link and link 0 go unused, so
// (kLinks + 1) * kStride entries cover links 1 to 3.
constexpr int kMaxNodes = 3;
constexpr int kStride = kMaxNodes + 1;

class StMappingTable : public InputTest {
  protected:
    // Indexed by link number; entry 0 is unused.
    std::vector<int> nodes{0, 2, 3, 1};

    // Writes table.smt with the header card and an ST_INDEX_MAP card that ties the map file to the
    // name "Reach classes", then appends the body. The written path is returned.
    std::string table(const std::string& body, const std::string& map = "reaches.smp") {
        return write("table.smt", "KORVE_STREAM_INDEX_MAP_TABLES\n"
                                  "ST_INDEX_MAP \"" +
                                      path(map) + "\" Reach classes\n" + body);
    }
    // Rows exist for IDs 1 and 3 only, so ID 2 has no row. Each row has three values, one for each
    // output array.
    std::string kvl_p_table() {
        return table("KVL_P Reach classes\nNUM_IDS 2\nID  description   values\n" +
                     row("1", "1.5 2.5 3.5") + row("3", "7 8 9"));
    }
    // Reads `code` into three flat arrays prefilled with -1.
    int read(const std::string& file, int code, std::vector<std::vector<double>>& out) {
        // The -1 prefill shows which entries the reader leaves untouched.
        out.assign(3, std::vector<double>(static_cast<size_t>((kLinks + 1) * kStride), -1.0));
        capture();
        int r = ReadSt1dMasterTable(file, code, out[0].data(), out[1].data(), out[2].data(),
                                    nullptr, nullptr, nullptr, kLinks, kMaxNodes, nodes.data());
        // Kept so that a failing assertion can print what the reader said.
        printed = captured();
        return r;
    }
    std::string printed;
};

// A card matches on a long enough prefix of its name: DISPE is taken as dispersion, while DISP and
// ROUGH give 0. The ST_ prefix cannot be dropped, so INDEX_MAP gives 0.
TEST_F(StMappingTable, IdentifiesCardsOverTheirOwnLength) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"ROUGHNESS x", 1},  {"KVL_N x", 2},    {"KVL_P", 3},           {"KVL_OTHER x", 5},
        {"KVL_C", 4},        {"NUM_IDS 4", 37}, {"ST_INDEX_MAP a", 38}, {"DISPE", 6},
        {"DISPERSION y", 6}, {"DISP", 0},       {"ROUGH", 0},           {"INDEX_MAP a", 0},
    };
    for (const auto& [line, code] : cases)
        EXPECT_EQ(StIdentifyCard(line), code) << line;
    std::string name;
    // The name for code 5 is a shortened form, not the KVL_OTHER card text.
    StNameFromCard(5, name);
    EXPECT_EQ(name, "KVL_OTH (Stream)");
    StNameFromCard(38, name);
    EXPECT_EQ(name, "ST_INDEX_MAP (Stream)");
}

TEST_F(StMappingTable, CheckListOfAFileWithOnlyTheCarbonTable) {
    write("reaches.smp", "STREAM_MAP\nLINKS 3\n1 1 1\n");
    std::string f = table("KVL_C Reach classes\nNUM_IDS 1\nheader\n" + row("1", "1 2"));
    st_master_table_flags flags;
    capture();
    // The last argument 0 prints the check list; 1 keeps it quiet.
    StSetupMTableFlags(f, &flags, 0);
    EXPECT_EQ(captured(), "\nChecking stream mapping table file...\n"
                          "  Roughness..........................N\n"
                          "  KVL Nitrogen.......................N\n"
                          "  KVL Phosphorus.....................N\n"
                          "  KVL Carbon.........................Y\n"
                          "  KVL Other..........................N\n"
                          "  Dispersion.........................N\n");
    EXPECT_EQ(flags.kvl_carbon, 1);
    EXPECT_EQ(flags.kvl_nitrogen + flags.kvl_other + flags.roughness, 0);

    // Quiet: no check list; a stream index file that does not open gives N.
    std::string g = table("KVL_C Reach classes\nNUM_IDS 1\n", "missing.smp");
    st_master_table_flags quiet_flags;
    capture();
    // The table has a KVL_C section, yet the flag stays 0 because the stream index file named in
    // it cannot be opened.
    StSetupMTableFlags(g, &quiet_flags, 1);
    EXPECT_EQ(captured().find("Checking"), std::string::npos);
    EXPECT_EQ(quiet_flags.kvl_carbon, 0);

    capture();
    // An unopenable table file is reported and stops the run even when the check list is printed.
    StSetupMTableFlags(path("nope.smt"), &quiet_flags, 0);
    EXPECT_NE(captured().find("Unable to open Mapping Table file: "), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(StMappingTable, SpreadsRowsOverTheNodesOfEachLink) {
    // Link 1 takes ID 3, link 2 has ID 0 (keeps its values), link 3 has ID 2, which no row
    // names (receives 0). Any label of up to six characters precedes the count.
    write("reaches.smp", "STREAM_MAP\nLINKS: 3\n3\n0\t2\n");
    std::vector<std::vector<double>> out;
    // Card code 3 is KVL_P, as in the card test above.
    ASSERT_EQ(read(kvl_p_table(), 3, out), 1) << printed;
    EXPECT_EQ(errptr.stop, 0);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const std::vector<double>& a = out[static_cast<size_t>(c)];
        // Link 1 has ID 3, so its two nodes take row 3's values 7, 8 and 9, one per array (7 + c).
        EXPECT_EQ(a[1 * kStride + 1], 7.0 + c);
        EXPECT_EQ(a[1 * kStride + 2], 7.0 + c);
        EXPECT_EQ(a[1 * kStride + 3], -1.0); // beyond the link's nodes
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(a[2 * kStride + j], -1.0);
        // Link 3's ID 2 has no row in the table, so its single node is set to 0 rather than kept
        // at -1.
        EXPECT_EQ(a[3 * kStride + 1], 0.0);
    }
}

TEST_F(StMappingTable, ErrorsOfTheTableAndTheStreamIndexFile) {
    struct error_case {
        std::string what;
        std::string table_body; // empty: the KVL_P table
        std::string map;        // empty: no stream index file
        std::string text;       // part of the printed message
    };
    const std::string hdr = "KVL_P Reach classes\nNUM_IDS 2\nheader\n";
    // Most cases read a stream index file of three links against the KVL_P table of IDs 1 and 3.
    // The allowed ID range follows the largest row ID (3), not NUM_IDS (2). A NUM_IDS above the
    // 1000000 limit is refused before any row is read.
    const std::vector<error_case> cases = {
        {"no stream index file", "", "", "Unable to open stream map file "},
        {"wrong header", "", "STREAM_MA\nLINKS 3\n1 1 1\n",
         "Stream map file does not use correct header (file: "},
        {"STREAM_MAP not at column 1", "", " STREAM_MAP\nLINKS 3\n1 1 1\n", "correct header"},
        {"link count", "", "STREAM_MAP\nLINKS 4\n1 1 1 1\n",
         "NLINKS or MAXNODES card in stream map file does not match"},
        {"one value fewer", "", "STREAM_MAP\nLINKS 3\n1 1\n",
         "Error reading data from stream map file."},
        {"a value not a number", "", "STREAM_MAP\nLINKS 3\n1 x 1\n",
         "line 3: the link ID \"x\" is not a number"},
        {"a fraction for an ID", "", "STREAM_MAP\nLINKS 3\n1 1.5 1\n",
         "line 3: the link ID \"1.5\" is not a whole number"},
        {"a link count beyond an int", "", "STREAM_MAP\nLINKS 1e999\n1 1 1\n",
         "line 2: the link count \"1e999\" is in exponent form"},
        {"table missing", "KVL_N Reach classes\nNUM_IDS 1\nh\n" + row("1", "1 2 3 4"),
         "STREAM_MAP\nLINKS 3\n1 1 1\n", "no entries found in table KVL_P (Stream) (NUM_IDS is 0)"},
        {"map name not listed", "KVL_P Other reaches\nNUM_IDS 1\nh\n" + row("1", "1 2 3"),
         "STREAM_MAP\nLINKS 3\n1 1 1\n", "KVL_P (Stream)"},
        {"negative link ID", "", "STREAM_MAP\nLINKS 3\n1 -1 1\n", "link 2 in stream map file"},
        {"link ID above the table's", "", "STREAM_MAP\nLINKS 3\n1 4 1\n",
         "has ID 4; the IDs of table KVL_P (Stream) run from 1 to 3"},
        {"row ID not a number", hdr + row("1", "1 2 3") + row("a", "1 2 3"),
         "STREAM_MAP\nLINKS 3\n1 1 1\n", "the row on line 7 of stream mapping table"},
        {"row ID 0", hdr + row("0", "1 2 3") + row("1", "1 2 3"), "STREAM_MAP\nLINKS 3\n1 1 1\n",
         "the row on line 6 of stream mapping table"},
        {"rows missing", hdr + row("1", "1 2 3"), "STREAM_MAP\nLINKS 3\n1 1 1\n",
         "ends at line 6 after 1 of its 2 rows"},
        {"count beyond the table limit",
         "KVL_P Reach classes\nNUM_IDS 2147483647\nheader\n" + row("1", "1 2 3"),
         "STREAM_MAP\nLINKS 3\n1 1 1\n",
         "NUM_IDS 2147483647 on line 4 of stream mapping table file " + path("table.smt") +
             " is more than the 1000000 a table may hold.\n\n"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a stop flag from the previous case cannot satisfy this case's
        // check.
        errptr = err_struct();
        // Removed so the case without a map file truly lacks one. The return value of std::remove
        // is ignored when no file is there.
        std::remove(path("reaches.smp").c_str());
        if (!c.map.empty()) write("reaches.smp", c.map);
        std::string f = c.table_body.empty() ? kvl_p_table() : table(c.table_body);
        std::vector<std::vector<double>> out;
        // Every failure returns 0 and sets the stop flag, whether the fault lies in the table or
        // in the stream index file.
        EXPECT_EQ(read(f, 3, out), 0);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(printed.find(c.text), std::string::npos) << printed;
    }
    errptr = err_struct();
    std::vector<std::vector<double>> out;
    EXPECT_EQ(read(path("nope.smt"), 3, out), 0);
    EXPECT_NE(printed.find("Unable to open Mapping Table file: "), std::string::npos);
}

TEST_F(StMappingTable, ReadStMapFormsAndResults) {
    // The count may follow the label NLINKS, and values may run across lines.
    std::string f = write("values.smp", "STREAM_MAP\nNLINKS 3\n0.5 1.5\n2.5\n");
    std::vector<double> flat(static_cast<size_t>((kLinks + 1) * kStride), 0.0);
    EXPECT_EQ(read_st_map(f, kLinks, kMaxNodes, nodes.data(), flat.data()), 0);
    // Each link's one value lands at the node whose index equals the link's node count: link 1 at
    // node 2, link 2 at node 3, link 3 at node 1. Every other entry stays 0.
    EXPECT_EQ(flat[1 * kStride + 2], 0.5);
    EXPECT_EQ(flat[2 * kStride + 3], 1.5);
    EXPECT_EQ(flat[3 * kStride + 1], 2.5);
    EXPECT_EQ(flat[3 * kStride + 2], 0.0);
    // A file that does not open gives -1.
    EXPECT_EQ(read_st_map(path("none.smp"), kLinks, kMaxNodes, nodes.data(), flat.data()), -1);
    // A link with more nodes than the arrays hold is refused, not written past them.
    std::vector<int> too_many{0, 2, 5, 1};
    // Link 2 claims 5 nodes where kMaxNodes is 3, and the result is -3.
    EXPECT_EQ(read_st_map(f, kLinks, kMaxNodes, too_many.data(), flat.data()), -3);
}

} // namespace
