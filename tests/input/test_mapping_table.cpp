/*
 * Tests the reading of mapping tables: files that list INDEX_MAP lines naming grid files, then
 * give cards such as INTERCEPTION whose rows carry values per ID in fixed columns. The
 * MappingTable fixture sets up a 2 x 3 watershed mask whose rows and columns are counted from 1.
 * It writes the table and index maps into the test's temporary folder with table() and write(),
 * and runs ReadMasterTable through read(), which keeps the screen output and the summary file of
 * that one call. Tests compare the per-cell value columns, the messages and errptr.stop, which
 * each looping case resets first. Later tests drive SetupMTableFlags, SearchToCard, ReadNumIds,
 * IdentifyCard and the quoted-string functions on their own.
 */
#include <cstdio>
#include <filesystem>
#include <vector>

#include "framework/gfile.h"
#include "input/input_fixture.h"
#include "input/mapping_flags.h"
#include "input/mapping_table.h"

namespace {

// A table row: the ID in characters 1-6, a description in 7-86, the values from 87.
std::string row(const std::string& id, const std::string& values) {
    std::string s = id;
    // Pads the ID to six characters, or cuts a longer one, so the description always starts at
    // character 7.
    s.resize(6, ' ');
    s += "description of the class";
    // Whatever the description's length, the row is padded to 86 characters, so the values begin
    // exactly at character 87; row("1", "1.5 0.1") puts "1.5" at characters 87-89.
    s.resize(86, ' ');
    return s + values + "\n";
}

// Only rows and cols follow the arguments while the bounds stay 10 by 10, so a test can give the
// map a size other than the 2 x 3 that read() passes without changing the rest of the header.
std::string map_text(int rows, int cols, const std::string& body) {
    return "north: 10\nsouth: 0\neast: 10\nwest: 0\nrows: " + std::to_string(rows) +
           "\ncols: " + std::to_string(cols) + "\n" + body;
}

// The mask, the two value columns and the header bounds are members so that read() can hand their
// addresses to ReadMasterTable and the tests can inspect them afterwards.
class MappingTable : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // Clears the time-series index flag so that a TIME_SERIES_INDEX table read in an earlier
        // test is read again here.
        reset_gsTimeSeriesRead();
        // Watershed of 2 x 3 with the north-east cell outside.
        mask_rows = {{0, 0, 0, 0, 0}, {0, 1, 2, 0, 0}, {0, 3, 4, 5, 0}, {0, 0, 0, 0, 0}};
        // mask holds raw pointers into the rows of mask_rows, so mask_rows must not be reassigned
        // or resized after this loop.
        for (auto& r : mask_rows)
            mask.push_back(r.data());
        // Six slots per column: index 0 plus the five watershed cells 1-5; the -1 shows any slot
        // ReadMasterTable left unwritten, and cols[0][0] is checked to keep it.
        for (auto& c : cols)
            c.assign(6, -1.0);
    }
    void TearDown() override {
        // Closed here as well, so a test that failed inside read() leaves no summary file open.
        summary.close();
        // Resets the global flag after the test too, so the next test does not inherit it.
        reset_gsTimeSeriesRead();
        InputTest::TearDown();
    }

    // Writes a mapping table whose INDEX_MAP lines point at files of the temporary folder.
    std::string table(const std::string& body) {
        // The land use map path is quoted because it holds a space, while the soil map path is
        // not; no test writes soil.asc, so a card naming Soils meets a missing index map. The
        // words after the first line are extra and must be accepted.
        return write("table.cmt", "KORVE_INDEX_MAP_TABLES extra words\n"
                                  "INDEX_MAP \"" +
                                      path("land use.asc") + "\" Land use\n" + "INDEX_MAP " +
                                      path("soil.asc") + " Soils\n" + body);
    }

    // ReadMasterTable with the fixture's grid, capturing what it prints.
    int read(const std::string& file, int code, int quiet = 0, int nconc = 0,
             double* conc = nullptr) {
        std::string s = path("summary.out");
        // Reopening with "w" for each call truncates the file, so summary_text holds only this
        // call's lines.
        summary.close();
        EXPECT_TRUE(summary.open(s.c_str(), "w"));
        capture();
        // Passes the grid as 2 rows by 3 columns to match the mask, fills only the first two value
        // columns, and hands the quiet flag, the concentration count and the concentration array
        // straight through.
        int r =
            ReadMasterTable(quiet, 0, 0, "", file, code, cols[0].data(), cols[1].data(), nullptr,
                            nullptr, nullptr, nullptr, nullptr, &north, &south, &east, &west,
                            &map_rows, &map_cols, mask.data(), 2, 3, summary, nconc, conc);
        out = captured();
        summary.close();
        // Read only after closing, so every buffered line has reached the file.
        summary_text = korve_test::read_file(s);
        return r;
    }

    std::vector<std::vector<int>> mask_rows;
    std::vector<int*> mask;
    // cols[0] and cols[1] receive the first and second value of each table row, indexed by cell
    // number.
    std::vector<double> cols[2];
    // Bounds that ReadMasterTable takes from the index map header.
    double north = 0, south = 0, east = 0, west = 0;
    int map_rows = 0, map_cols = 0;
    gFILE summary;
    std::string out, summary_text;
};

// IDs 1, 3 and 7 leave gaps, the ID field holds "  3" and "7 " with spaces around them, and the
// second row separates its values with a tab.
const std::string kInterception = "INTERCEPTION Land use\n"
                                  "NUM_IDS 3\n"
                                  "ID   DESCRIPTION                     STORAGE  COEFF\n" +
                                  row("1", "1.5 0.1") + row("  3", "3.5\t0.3") +
                                  row("7 ", "7.5 0.7");

TEST_F(MappingTable, FillsCellsByIdAndReportsCellsPerId) {
    // IDs at the watershed cells: 3 2 / 7 3 1; the cell outside holds 9 (above the table).
    write("land use.asc", map_text(2, 3, "3 2 9\n7 3 1\n"));
    std::string f = table(kInterception);
    EXPECT_EQ(read(f, 2), 1);
    // Traced cell by cell: cell 1 has ID 3 and gets 3.5; cell 2 has ID 2, which the table lacks,
    // and gets 0.0; the cell outside holding 9 is skipped; cells 3, 4 and 5 with IDs 7, 3 and 1
    // get 7.5, 3.5 and 1.5.
    EXPECT_EQ(std::vector<double>(cols[0].begin() + 1, cols[0].end()),
              (std::vector<double>{3.5, 0.0, 7.5, 3.5, 1.5}));
    EXPECT_EQ(std::vector<double>(cols[1].begin() + 1, cols[1].end()),
              (std::vector<double>{0.3, 0.0, 0.7, 0.3, 0.1}));
    EXPECT_EQ(cols[0][0], -1.0);
    const std::string m = path("land use.asc");
    // Counts cover watershed cells only, so the 9 outside the mask is absent while ID 2, missing
    // from the table, still gets its line; ID 3 occurs in two cells.
    const std::string counts = "In map " + m + " category 1 has 1 values\nIn map " + m +
                               " category 2 has 1 values\nIn map " + m +
                               " category 3 has 2 values\nIn map " + m +
                               " category 7 has 1 values\n";
    EXPECT_EQ(summary_text, counts);
    EXPECT_EQ(out, counts);
    EXPECT_EQ(map_rows, 2);
    EXPECT_EQ(errptr.stop, 0);
    // Quiet runs keep the counts off the screen but not out of the summary file.
    EXPECT_EQ(read(f, 2, 1), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(summary_text, counts);
}

TEST_F(MappingTable, ErrorsOfTheTableAndItsIndexMap) {
    struct Case {
        std::string table_body, map_body, message;
        int result;
    };
    const std::string head = "INTERCEPTION Land use\nNUM_IDS 3\nheader\n" + row("1", "1 1") +
                             row("3", "3 3") + row("7", "7 7");
    // The result is 1 when the table itself was read and the fault lies in the index map (an ID of
    // 8 above the largest table ID of 7, a short map, an ID of 0), and 0 when the table fails. A
    // RETENTION card, NUM_IDS 0 and a card name with a trailing space all give the same no-entries
    // message for INTERCEPTION.
    std::vector<Case> cases = {
        {head, "3 2 9\n8 3 1\n", "Index ID exceeds table limit, file: %M [row 2:col 1]\n", 1},
        {head, "3 2 9\n7 3\n", "Unexpected end of file in file: %M\n", 1},
        {head, "3 0 9\n7 3 1\n",
         "Error: watershed cell at row 1, column 2 of index map %M has ID 0; every watershed "
         "cell needs an ID of 1 or more.\n",
         1},
        {"RETENTION Land use\nNUM_IDS 1\nheader\n" + row("1", "1"), "1 1 1\n1 1 1\n",
         "Problem reading mapping table file -- no entries found in table INTERCEPTION "
         "(NUM_IDS is 0)\n",
         0},
        {"INTERCEPTION Land use\nNUM_IDS 0\nheader\n", "1 1 1\n1 1 1\n",
         "Problem reading mapping table file -- no entries found in table INTERCEPTION "
         "(NUM_IDS is 0)\n",
         0},
        {"INTERCEPTION Land use \nNUM_IDS 1\nheader\n" + row("1", "1 1"), "1 1 1\n1 1 1\n",
         "Problem reading mapping table file -- no entries found in table INTERCEPTION "
         "(NUM_IDS is 0)\n",
         0},
        {"INTERCEPTION Soils\nNUM_IDS 1\nheader\n" + row("1", "1 1"), "",
         "Unable to open index file " + path("soil.asc") + "\n", 0},
        {"INTERCEPTION Land use\nNUM_IDS 2\nheader\n" + row("1", "1 1") + row("x", "2 2"),
         "1 1 1\n1 1 1\n",
         "Error: row 2 of table INTERCEPTION in mapping table file %T has no ID of 1 or more "
         "in characters 1-6:\n" +
             row("x", "2 2"),
         0},
        {"INTERCEPTION Land use\nNUM_IDS 3\nheader\n" + row("1", "1 1") + row("0", "2 2"),
         "1 1 1\n1 1 1\n",
         "Error: row 2 of table INTERCEPTION in mapping table file %T has no ID of 1 or more "
         "in characters 1-6:\n" +
             row("0", "2 2"),
         0},
        {"INTERCEPTION Land use\nNUM_IDS 3\nheader\n" + row("1", "1 1") + row("2", "2 2"),
         "1 1 1\n1 1 1\n",
         "Error: table INTERCEPTION in mapping table file %T ends after 2 of its rows (NUM_IDS "
         "is 3).\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table_body + c.map_body);
        // Clears the stop flag left by the previous case, since every case here sets it.
        errptr = err_struct();
        // Removing the map first means a case with an empty map_body finds no land use map rather
        // than one left over from an earlier case.
        std::filesystem::remove(path("land use.asc"));
        if (!c.map_body.empty()) write("land use.asc", map_text(2, 3, c.map_body));
        std::string f = table(c.table_body);
        std::string want = c.message;
        // %M stands for the land use map path and %T for the table file; only the first occurrence
        // is replaced, which is enough because each message holds at most one of each.
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"%M", path("land use.asc")}, {"%T", f}})
            if (want.find(key) != std::string::npos) want.replace(want.find(key), 2, value);
        // The run is quiet, yet the error text must still reach the screen output.
        EXPECT_EQ(read(f, 2, 1), c.result);
        EXPECT_NE(out.find(want), std::string::npos) << out;
        EXPECT_EQ(errptr.stop, 1);
    }
}

// A count beyond the rows a table may hold stops the run at its line, before anything is
// sized from it; the largest count allowed is read as any other.
TEST_F(MappingTable, CountsAboveTheTableLimit) {
    struct Case {
        const char* count;
        std::string message; // the whole screen output; %T is the table file
    };
    const std::vector<Case> cases = {
        {"2147483647", "Error: NUM_IDS 2147483647 on line 5 of mapping table file %T is more "
                       "than the 1000000 a table may hold.\n\n"},
        {"1000001", "Error: NUM_IDS 1000001 on line 5 of mapping table file %T is more than the "
                    "1000000 a table may hold.\n\n"},
        {"1000000", "Error: table INTERCEPTION in mapping table file %T ends after 1 of its rows "
                    "(NUM_IDS is 1000000).\n\n"},
    };
    write("land use.asc", map_text(2, 3, "1 1 1\n1 1 1\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        errptr = err_struct();
        std::string f = table(std::string("INTERCEPTION Land use\nNUM_IDS ") + c.count +
                              "\nheader\n" + row("1", "1 1"));
        std::string want = c.message;
        want.replace(want.find("%T"), 2, f);
        EXPECT_EQ(read(f, 2, 1), 0);
        // Compared whole, so the error must be the only output of the run.
        EXPECT_EQ(out, want);
        EXPECT_EQ(errptr.stop, 1);
    }
}

TEST_F(MappingTable, IndexMapOfAnotherSizeRaisesItsError) {
    struct Case {
        int rows, cols;
        std::string message;
    };
    // The headers give 3 x 4, 3 x 3 and 2 x 4 against the 2 x 3 grid that read() passes; the maps
    // have no values, so each message comes from the header alone.
    for (const Case& c : std::vector<Case>{{3, 4, "Incorrect number of rows and columns in map: "},
                                           {3, 3, "Incorrect number of rows in map: "},
                                           {2, 4, "Incorrect number of columns in map: "}}) {
        errptr = err_struct();
        write("land use.asc", map_text(c.rows, c.cols, ""));
        // The result is not checked here; only the message and the stop flag are.
        read(table(kInterception), 2, 1);
        EXPECT_NE(out.find(c.message + path("land use.asc") +
                           "\nExpected 2 rows and 3 columns "
                           "(the project's grid), found " +
                           std::to_string(c.rows) + " rows and " + std::to_string(c.cols) +
                           " columns.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(errptr.stop, 1);
    }
}

TEST_F(MappingTable, MissingTableFileIsError64) {
    capture();
    // Called directly rather than through read(), so the fixture's summary file is never opened
    // and the second value column is null; none.cmt is never written.
    int r = ReadMasterTable(1, 0, 0, "", path("none.cmt"), 2, cols[0].data(), nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, &north, &south, &east, &west,
                            &map_rows, &map_cols, mask.data(), 2, 3, summary, 0, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_NE(captured().find("Unable to open Mapping Table file: " + path("none.cmt") + "\n"),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(MappingTable, MissingValuesReadZeroAndAreNeverReRead) {
    write("land use.asc", map_text(2, 3, "1 2 1\n3 4 5\n"));
    // Rows 2 to 4 give one value followed by nothing, a space or a tab, and row 5 gives only 0.
    // The map gives cells 1-5 the IDs 1-5 (the cell outside also holds 1), so cols[1] keeps 0.5
    // for cell 1 and reads 0 for the rest.
    std::string body = "INTERCEPTION Land use\nNUM_IDS 5\nheader\n" + row("1", "1.25 0.5") +
                       row("2", "2.25") + row("3", "3.25 ") + row("4", "4.25\t") + row("5", "0");
    EXPECT_EQ(read(table(body), 2, 1), 1);
    EXPECT_EQ(std::vector<double>(cols[0].begin() + 1, cols[0].end()),
              (std::vector<double>{1.25, 2.25, 3.25, 4.25, 0.0}));
    EXPECT_EQ(std::vector<double>(cols[1].begin() + 1, cols[1].end()),
              (std::vector<double>{0.5, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(errptr.stop, 0);
}

// A row that gives no value from character 87, or whose value begins before it, would read as
// zeros or be cut: the run stops naming the line.
TEST_F(MappingTable, RowsMustGiveTheirValuesFromCharacter87) {
    write("land use.asc", map_text(2, 3, "1 1 1\n1 1 1\n"));
    const std::string full(80, 'x'); // a description filling characters 7-86
    const std::pair<std::string, std::string> cases[] = {
        {row("1", ""), "line 7: the INTERCEPTION row gives no values from character 87"},
        {"1    short row 1.25 0.5\n", "line 7: the INTERCEPTION row gives no values"},
        {"1     " + full + "\n", "line 7: the INTERCEPTION row gives no values"},
        {std::string("1").append(84, ' ') + "1.25 0.5\n",
         "line 7: the number \"1.25\" of the INTERCEPTION row begins before character 87"},
        {"1     " + full.substr(0, 77) + " 12" + "0.5 1\n",
         "line 7: the number \"120.5\" of the INTERCEPTION row begins before character 87"}};
    for (const auto& [line, message] : cases) {
        errptr = err_struct();
        EXPECT_EQ(read(table("INTERCEPTION Land use\nNUM_IDS 1\nheader\n" + line), 2, 1), 0);
        EXPECT_NE(out.find(message), std::string::npos) << line << out;
        EXPECT_EQ(errptr.stop, 1) << line;
    }
    // Leaves the stop flag cleared after the last failing case.
    errptr = err_struct();
}

// A description may fill characters 7-86 and touch the values: the rows read as with a short
// description, whatever the last word of the description is, unless it reads as a number.
TEST_F(MappingTable, DescriptionUpToCharacter86TouchesTheValues) {
    write("land use.asc", map_text(2, 3, "1 2 1\n2 1 1\n"));
    // "2a", "1e" and "0x1" look like the start of a number but are not one as a whole; the last
    // tail, 80 characters long, fills characters 7-86 on its own.
    const std::string tails[] = {"x", "Cropland", "2a", "1e", "0x1", "." + std::string(79, 'x')};
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        errptr = err_struct();
        std::string filled = "2     Cropland";
        // Padding to 86 minus the tail's length puts the tail's last character at 86, touching
        // "0.75" at 87; for the tail "x" the line is cut or padded to 85 characters and "x"
        // becomes character 86.
        filled.resize(86 - tail.size(), ' ');
        filled += tail;
        const std::string body = "INTERCEPTION Land use\nNUM_IDS 2\nheader\n" +
                                 row("1", "1.25 0.5") + filled + "0.75 2\n";
        EXPECT_EQ(read(table(body), 2, 1), 1);
        EXPECT_EQ(std::vector<double>(cols[0].begin() + 1, cols[0].end()),
                  (std::vector<double>{1.25, 0.75, 0.75, 1.25, 1.25}));
        EXPECT_EQ(std::vector<double>(cols[1].begin() + 1, cols[1].end()),
                  (std::vector<double>{0.5, 2.0, 2.0, 0.5, 0.5}));
        EXPECT_EQ(errptr.stop, 0) << out;
    }
}

// A value that is there must be a number as a whole: a word, a number run into another
// ("4.25,0.75"), one beyond a double or a replacement key left in the line stops the run
// naming the file, the line and the word; so does such a word on the PRECIP_CONC line (a
// value left out there reads 0).
TEST_F(MappingTable, ValueWordsThatAreNoNumberStop) {
    write("land use.asc", map_text(2, 3, "1 2 1\n3 4 5\n"));
    struct value_case {
        std::string conc_line, values, want;
    };
    const std::vector<value_case> cases = {
        {"", "3.25 x", "line 8: the INTERCEPTION value 2 \"x\" is not a number"},
        {"", "4.25,0.75", "line 8: the INTERCEPTION value 1 \"4.25,0.75\" is not a number"},
        {"", "1e999 1", "line 8: the INTERCEPTION value 1 \"1e999\" is not a finite number"},
        {"", "0.3x 1", "line 8: the INTERCEPTION value 1 \"0.3x\" is not a number"},
        {"", "1 [INT]",
         "line 8: the INTERCEPTION value 2 \"[INT]\" is a replacement key that no value "
         "replaced\n"},
        {"PRECIP_CONC 1e999\n", "1 1",
         "line 6: the PRECIP_CONC value \"1e999\" is not a finite number"},
        {"PRECIP_CONC 0.5 y\n", "1 1", "line 6: the PRECIP_CONC value \"y\" is not a number"},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.conc_line + c.values);
        errptr = err_struct();
        const std::string body = "INTERCEPTION Land use\nNUM_IDS 2\n" + c.conc_line + "header\n" +
                                 row("1", "1.25 0.5") + row("2", c.values);
        // Three slots for a concentration count of 2, since the concentrations are filled from
        // index 1.
        double conc[3] = {-1.0, -1.0, -1.0};
        // Every case must fail with result 0.
        EXPECT_EQ(read(table(body), 2, 1, 2, conc), 0);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(out.find(c.want), std::string::npos) << out;
    }
}

TEST_F(MappingTable, PrecipitationConcentrationsBeforeTheRows) {
    write("land use.asc", map_text(2, 3, "1 1 1\n1 1 1\n"));
    std::string body =
        "INTERCEPTION Land use\nNUM_IDS 1\nPRECIP_CONC 0.5 0.25\nheader\n" + row("1", "1 2");
    // Four slots for a count of 3: index 0 stays -1, indices 1 and 2 take 0.5 and 0.25, and index
    // 3, left out of the line, reads 0.
    std::vector<double> conc(4, -1.0);
    EXPECT_EQ(read(table(body), 2, 1, 3, conc.data()), 1);
    EXPECT_EQ(conc, (std::vector<double>{-1.0, 0.5, 0.25, 0.0}));
    // Every cell has ID 1, so cell 5's second value is that row's 2.
    EXPECT_EQ(cols[1][5], 2.0);
}

TEST_F(MappingTable, TimeSeriesIndexIsReadOncePerRun) {
    // Creates the series that the index looks up by name; "Q in" holds a space, so the table row
    // quotes it.
    ts_struct* q = tsCreateEmptyTimeSeries();
    q->name = "Q in";
    write("land use.asc", map_text(2, 3, "1 1 1\n1 1 1\n"));
    // The TIME_SERIES_INDEX card follows the INTERCEPTION rows in the same table; its IDs 1 and 2
    // name "Q in", which exists, and "other", which does not.
    std::string f = table(kInterception + "TIME_SERIES_INDEX\nNUM_IDS 2\nheader\n" +
                          "1     \"Q in\"\n" + "2     other\n");
    read(f, 2, 1);
    EXPECT_EQ(out, "Adding table to list: Q in... Success!\n"
                   "Adding table to list: other... Failure, table not found.\n");
    EXPECT_EQ(gsTimeSeriesRead, 1);
    ASSERT_NE(ts_table_listhead, nullptr);
    // The head of the list has index 2 and the next entry holds q, so each entry goes in front,
    // and the ID whose series was not found still gets an entry.
    EXPECT_EQ(ts_table_listhead->index, 2);
    EXPECT_EQ(ts_table_listhead->next->series, q);
    // With gsTimeSeriesRead set, a second read in the same run prints nothing for the index.
    read(f, 2, 1);
    EXPECT_EQ(out, "");
    // A second run reads it again.
    reset_gsTimeSeriesRead();
    read(f, 2, 1);
    EXPECT_NE(out.find("Adding table to list: Q in"), std::string::npos);
}

TEST_F(MappingTable, CheckListIsPrintedInItsOrder) {
    write("land use.asc", map_text(2, 3, ""));
    // Roughness uses the land use map, which exists; Interception names Soils, whose map is
    // absent; Retention's name carries a trailing space; Contaminants has NUM_CONTAM 0; Sediments
    // has NUM_SED 2; and KVL_C uses the land use map.
    std::string f = table("ROUGHNESS Land use\n"
                          "INTERCEPTION Soils\n"  // map file missing
                          "RETENTION Land use \n" // name not listed
                          "CONTAMINANT_TRANSPORT\nNUM_CONTAM 0\n"
                          "SEDIMENTS\nNUM_SED 2\n"
                          "KVL_C Land use\n"
                          "TIME_SERIES_INDEX\n");
    master_table_flags flags;
    capture();
    // A last argument of 0 prints the check list; 1, used below, keeps it off the screen.
    SetupMTableFlags(f, &flags, 0, 0, "", 0);
    std::string got = captured();
    const std::vector<std::pair<std::string, int>> want_lines = {
        {"Roughness", 1},
        {"Rough_exp", 0},
        {"Ovr_flow_block", 0},
        {"Interception", 0},
        {"Retention", 0},
        {"G&A Infiltration", 0},
        {"G&A Soil Moisture", 0},
        {"Multi layer G&A Infiltration", 0},
        {"Richards Havercamp", 0},
        {"Richards Brooks", 0},
        {"Evapotranspiration", 0},
        {"Snow Canopy Interception", 0},
        {"Sediments", 1},
        {"Sediment Erosion Properties", 0},
        {"Contaminants", 0},
        {"Wetlands", 0},
        {"Overland Boundary", 0},
        {"Groundwater Wells", 0},
        {"Groundwater", 0},
        {"Groundwater Boundary", 0},
        {"Area Reduction", 0},
        {"KVL Nitrogen", 0},
        {"KVL Phosphorus", 0},
        {"KVL Other", 0},
        {"KVL Carbon", 1},
        {"KVL Dispersion", 0},
        {"KVL Soil Carbon", 0},
        {"KVL Soil Nitrogen", 0},
        {"KVL Soil Phosphorus", 0},
        {"KVL Groundwater Nitrogen", 0},
        {"KVL Groundwater Phosphorus", 0},
        {"KVL Groundwater Other", 0},
        {"KVL Soil Km", 0},
        {"KVL Soil Koc", 0},
        {"BMP Point Models", 0},
    };
    std::string want = "\nChecking 2D grid mapping tables...\n";
    // The index map that cannot be found makes its table's N, and nothing more.
    for (const auto& [label, flag] : want_lines) {
        // Each label is padded with dots to 35 characters before its flag, so "Roughness", 9
        // characters long, gets 26 dots, as checked just after.
        want += "  " + label + std::string(35 - label.size(), '.') + (flag ? "Y\n" : "N\n");
    }
    EXPECT_EQ(got, want);
    EXPECT_NE(got.find("  Roughness" + std::string(26, '.') + "Y\n"), std::string::npos);
    EXPECT_EQ(flags.roughness, 1);
    EXPECT_EQ(flags.interception, 0);
    EXPECT_EQ(flags.retention, 0);
    EXPECT_EQ(flags.contaminants, 0);
    EXPECT_EQ(flags.sediments, 1);
    EXPECT_EQ(flags.kvl_carbon, 1);
    EXPECT_EQ(flags.kvl_nitrogen, 0);
    EXPECT_EQ(errptr.stop, 0);

    master_table_flags quiet;
    capture();
    SetupMTableFlags(f, &quiet, 0, 0, "", 1);
    EXPECT_EQ(captured(), "");
    // A quiet run sets the same flags.
    EXPECT_EQ(quiet.roughness, 1);
}

TEST_F(MappingTable, BlankLineEndsTheIndexMapList) {
    write("land use.asc", map_text(2, 3, ""));
    // The blank line right after the first line ends the INDEX_MAP list, so the INDEX_MAP line
    // below it is not taken.
    std::string f = write("t.cmt", "KORVE_INDEX_MAP_TABLES\n\nINDEX_MAP " + path("land use.asc") +
                                       " Land use\nROUGHNESS Land use\n");
    gFILE file;
    ASSERT_TRUE(file.open(f.c_str(), "r"));
    std::string index_file = "x";
    // Card code 1 is ROUGHNESS, as CardsAreIdentifiedInTheirOrder checks; with no index map for
    // Land use, the search returns 0 and empties index_file.
    EXPECT_EQ(SearchToCard(file, 1, index_file), 0);
    EXPECT_EQ(index_file, "");
}

TEST_F(MappingTable, LaterIndexMapLineOfTheSameNameWins) {
    // Neither map file exists, yet SearchToCard still records the path; the second INDEX_MAP for
    // Land is quoted and followed by a comma.
    std::string f = write("t.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP first.asc Land\n"
                                   "INDEX_MAP \"second file.asc\",  Land\nROUGHNESS Land\n"
                                   "NUM_IDS 4\n");
    gFILE file;
    ASSERT_TRUE(file.open(f.c_str(), "r"));
    std::string index_file;
    EXPECT_EQ(SearchToCard(file, 1, index_file), 1);
    EXPECT_EQ(index_file, "second file.asc");
    // SearchToCard leaves the file after the ROUGHNESS line, so ReadNumIds reads the NUM_IDS line
    // that follows.
    EXPECT_EQ(ReadNumIds(file), 4);
}

TEST_F(MappingTable, CardsAreIdentifiedInTheirOrder) {
    struct Case {
        const char* line;
        int code;
    };
    // Names that share a prefix with shorter ones (GROUNDWATER_BOUNDARY and GROUNDWATER,
    // NUM_CONTAM and NUM_CON, KVL_SOIL_C and KVL_C) must map to their own codes; a leading space,
    // lower case or an empty line gives 0.
    for (Case c : std::vector<Case>{{"ROUGHNESS Land", 1},
                                    {"ROUGH_EXP x", 33},
                                    {"GROUNDWATER_BOUNDARY x", 18},
                                    {"GROUNDWATER x", 17},
                                    {"NUM_CONTAM 3", 139},
                                    {"NUM_CON 2", 301},
                                    {"NUM_IDS 2", 137},
                                    {"KVL_SOIL_C x", 25},
                                    {"KVL_C x", 22},
                                    {"KVL_OTHER", 23},
                                    {"PRECIP_CONC 1", 50000},
                                    {"PARTITION", 60000},
                                    {"INDEX_MAP a b", 138},
                                    {"TIME_SERIES_INDEX", 15},
                                    {" ROUGHNESS", 0},
                                    {"roughness", 0},
                                    {"", 0}}) {
        EXPECT_EQ(IdentifyCard(c.line), c.code) << c.line;
        if (c.code == 0) continue;
        std::string name;
        // Round trip: the name that NameFromCard gives must identify as the same code.
        NameFromCard(c.code, name);
        EXPECT_EQ(IdentifyCard(name), c.code) << name;
    }
}

TEST_F(MappingTable, QuotedStringHelpers) {
    struct Case {
        std::string line, quoted, rest;
    };
    // The quoted string keeps its quotes. The text left over starts at the next quote, dropping "
    // b " and " text", or is empty when no quote follows. With no quote at all the result is a
    // lone quote, and an unclosed quote gets its closing one added.
    for (const Case& c : std::vector<Case>{{"a \"one\" b \"two\" c", "\"one\"", "\"two\" c"},
                                           {"\"only\" text", "\"only\"", ""},
                                           {"no quotes", "\"", ""},
                                           {"open \"end", "\"end\"", ""}}) {
        std::string line = c.line, quoted;
        ReadOffQuotedString(line, quoted);
        EXPECT_EQ(quoted, c.quoted) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    std::string s = "\"a\" \"b\"";
    // Every quote character goes, and the text between the quotes stays.
    RemoveQuotes(s);
    EXPECT_EQ(s, "a b");
}

} // namespace
