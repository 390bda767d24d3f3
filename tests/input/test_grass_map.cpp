/*
 * Checks read_grass_map and its helpers on text grid maps that have a position-ordered header and
 * a body of cell tokens. Each test builds a zero-bordered integer mask through Grid, writes the
 * map text to a file, and calls the reader through GrassMap::read. That call passes the fixture's
 * header fields and output arrays and returns what the reader printed. Real values land in a or b
 * and IDs in ids, one per active mask cell, counted from index 1; grid reads write into the mask
 * itself. The last tests drive grass_read_header and grass_int_stream directly on a FILE.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/gfile.h"
#include "input/grass_map.h"
#include "input/input_fixture.h"

namespace {

// An integer grid [0..rows+1][0..cols+1] reached through row pointers, like the mask.
struct Grid {
    // All entries, border ring included, start at zero, and active fills the interior row by row:
    // with cols 3, entry 4 goes to data[2][2] (4/3+1, 4%3+1). An empty active leaves a zero grid,
    // which is where grid-type reads start.
    Grid(int rows, int cols, std::vector<int> active = {})
        : data(static_cast<size_t>(rows + 2), std::vector<int>(static_cast<size_t>(cols + 2))) {
        // The pointers are taken once data has its final size; the rows must not be resized
        // afterwards, since ptr keeps each row's buffer address.
        for (auto& row : data)
            ptr.push_back(row.data());
        for (size_t i = 0; i < active.size(); ++i)
            data[i / cols + 1][i % cols + 1] = active[i];
    }
    // The int** form the reader takes, indexed from 0 to rows+1 and cols+1, and valid while this
    // Grid lives.
    int** get() { return ptr.data(); }
    std::vector<std::vector<int>> data;
    std::vector<int*> ptr;
};

// Six header lines with fixed bounds; tests that need null, type or multiplier lines append them
// after this text.
std::string header(int rows, int cols) {
    return "north: 1000.0\nsouth: 0.0\neast: 900.0\nwest: 100.0\nrows: " + std::to_string(rows) +
           "\ncols: " + std::to_string(cols) + "\n";
}

class GrassMap : public InputTest {
  protected:
    // Reads a map file by read type into the members, capturing what it prints.
    std::string read(const std::string& text, int type, int rows, int cols, int quiet = 0) {
        // mask must have run first, since grid is dereferenced. Capture starts after the file
        // opens, so the returned string is only the reader's output. rows and cols are the project
        // grid that the header's size is checked against.
        std::string f = write("map.asc", text);
        gFILE file;
        EXPECT_TRUE(file.open(f.c_str(), "r"));
        capture();
        read_grass_map(file, "map.asc", type, &north, &south, &east, &west, &map_rows, &map_cols,
                       grid->get(), a.data(), b.data(), ids.data(), rows, cols, quiet);
        return captured();
    }
    // Replaces the whole Grid, so each call gives a fresh zeroed mask sized to the new map.
    void mask(int rows, int cols, std::vector<int> active) {
        grid = std::make_unique<Grid>(rows, cols, active);
    }
    std::unique_ptr<Grid> grid;
    // Each slot starts at -1 so a test can tell written entries from untouched ones; tests on
    // larger maps reassign a to fit.
    std::vector<double> a = std::vector<double>(64, -1.0), b = std::vector<double>(64, -1.0);
    std::vector<int> ids = std::vector<int>(64, -1);
    double north = 0, south = 0, east = 0, west = 0;
    int map_rows = 0, map_cols = 0;
};

TEST_F(GrassMap, RealMapTakesTheFirstColsValuesOfEachRow) {
    // Row 1 takes 1.5 2.5 3.5 and drops the trailing 9 9; its third cell is inactive, so only 1.5
    // and 2.5 are stored. Row 2 stores 4.5 0 0 and ignores x, giving five values and two zeros for
    // the warning.
    mask(2, 3, {1, 1, 0, 1, 1, 1});
    std::string out =
        read(header(2, 3) + "1.5 2.5 3.5 9 9\n4.5 0 0 x\n", MAPREAD_CELL_VALUES, 2, 3);
    EXPECT_EQ(std::vector<double>(a.begin() + 1, a.begin() + 6),
              (std::vector<double>{1.5, 2.5, 4.5, 0, 0}));
    EXPECT_EQ(a[6], -1.0);
    EXPECT_EQ(out, "Warning: Map contains 2 cells with zero values. Map: map.asc\n");
    EXPECT_DOUBLE_EQ(north, 1000.0);
    EXPECT_DOUBLE_EQ(west, 100.0);
    EXPECT_EQ(map_rows, 2);
    EXPECT_EQ(map_cols, 3);
    // A zero-values warning does not stop the run.
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(GrassMap, StarReadsAsAZeroCell) {
    mask(1, 3, {1, 1, 1});
    // The star and the 0 make two zeros; MAPREAD_CELL_VALUES_B fills b, so a keeps its -1.
    std::string out = read(header(1, 3) + "* 2 0\n", MAPREAD_CELL_VALUES_B, 1, 3, 1);
    EXPECT_EQ(std::vector<double>(b.begin() + 1, b.begin() + 4), (std::vector<double>{0, 2, 0}));
    EXPECT_EQ(a[1], -1.0);
    EXPECT_EQ(out, ""); // quiet: no zero-cells warning
    out = read(header(1, 3) + "* 2 0\n", MAPREAD_CELL_VALUES_B, 1, 3, 0);
    EXPECT_EQ(out, "Warning: Map contains 2 cells with zero values. Map: map.asc\n");
}

// A row line of a real-valued map that is short of the header's columns, or holds a word that
// is no finite number, stops the run naming the map, the row and the column or counts; the
// first such row of the file is named, whatever follows it.
TEST_F(GrassMap, ShortRowsAndWordsInRealMapsStop) {
    struct Case {
        std::string body, message;
    };
    // Every case is followed by rows that are faulty too, so the expected message shows that the
    // first bad row is the one named.
    const std::string later = "1 2 3\n1 2\n1 x 3\n";
    for (const Case& c : std::vector<Case>{
             {"1 2 3\n4 5\n" + later,
              "Error: row 2 of map map.asc holds 2 values; its header gives 3 columns.\n"},
             {"1 2 3\n\n" + later,
              "Error: row 2 of map map.asc holds 0 values; its header gives 3 columns.\n"},
             {"1 abc 3\n" + later,
              "Error: value \"abc\" at row 1, column 2 of map map.asc is not a number.\n"},
             {"1 2 3\n4 5 6.5e\n" + later,
              "Error: value \"6.5e\" at row 2, column 3 of map map.asc is not a number.\n"},
             {"1 2 3\n4 1e999 6\n" + later,
              "Error: value \"1e999\" at row 2, column 2 of map map.asc is not a finite "
              "number.\n"},
             {"nan 2 3\n" + later,
              "Error: value \"nan\" at row 1, column 1 of map map.asc is not a finite number.\n"},
             // In a file that ends early its last line is cut by the end, which is named.
             {"1 2\n4 5 6\n1 2", "Error: row 1 of map map.asc holds 2 values; its header gives 3 "
                                 "columns.\n"},
             {"1 2 3\n4 5 6\n1 2", "Unexpected end of file in file: map.asc\n"}}) {
        errptr = err_struct();
        mask(5, 3, std::vector<int>(15, 1));
        std::string out = read(header(5, 3) + c.body, MAPREAD_CELL_VALUES, 5, 3);
        // The reader's message is followed by the report's empty line.
        EXPECT_EQ(out, c.message + "\n") << c.body;
        EXPECT_EQ(errptr.stop, 1) << c.body;
    }
    // Numbers too small for a double read as 0; the header's null word reads as 0.
    errptr = err_struct();
    mask(1, 3, {1, 1, 1});
    // The header's null word is none, so the second token reads as 0, while 1e-999 underflows to
    // 0.
    read(header(1, 3) + "null: none\n1e-999 none 2\n", MAPREAD_CELL_VALUES, 1, 3, 1);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(std::vector<double>(a.begin() + 1, a.begin() + 4), (std::vector<double>{0, 0, 2}));
}

TEST_F(GrassMap, OnlyZeroValuesAreReportedEvenWhenQuiet) {
    mask(2, 2, {1, 0, 0, 1});
    // Both active cells hold zero, so every value is zero; this warning prints even with quiet 1,
    // and "0.0" counts as zero just as "0" does.
    std::string out = read(header(2, 2) + "0 0\n0 0.0\n", MAPREAD_CELL_VALUES, 2, 2, 1);
    EXPECT_EQ(out, "Warning: Map contains only zero values. Map: map.asc\n");
    // The grid read uses the mask as its output and reports the all-zero map the same way.
    out = read(header(2, 2) + "0 0\n0 0\n", MAPREAD_GRID, 2, 2, 1);
    EXPECT_EQ(out, "Warning: Map contains only zero values. Map: map.asc\n");
}

TEST_F(GrassMap, HeaderIsTakenByPositionAndItsLastLineIsConsumed) {
    mask(1, 2, {1, 1});
    // Misspelt labels, blank lines between entries, a label glued to its number, and text
    // after the column count.
    std::string text = "nrth: 10\n\nsuth: 0\neast:30\nwst: 0\nrws: 1\ncols: 2 trailing\n5 6\n";
    // Labels are not matched, only the order of the six lines, so east:30 still sets east and the
    // body starts with 5 6.
    read(text, MAPREAD_CELL_VALUES, 1, 2);
    EXPECT_DOUBLE_EQ(east, 30.0);
    EXPECT_EQ(a[1], 5.0);
    EXPECT_EQ(a[2], 6.0);
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(GrassMap, OptionalHeaderLinesAreRecognised) {
    mask(1, 4, {1, 1, 1, 1});
    // -9999 and -9999.0 both match the null value and read as 0; the multiplier halves the rest,
    // so 2 and 4 store 1 and 2.
    std::string text = header(1, 4) + "null: -9999\ntype: float\nmultiplier: 0.5\n"
                                      "2 -9999 4 -9999.0\n";
    read(text, MAPREAD_CELL_VALUES, 1, 4);
    EXPECT_EQ(std::vector<double>(a.begin() + 1, a.begin() + 5), (std::vector<double>{1, 0, 2, 0}));
    // The capitalised NULL label is recognised; in a grid read both the null -1 and the star store
    // 0.
    text = header(2, 2) + "NULL: -1\n3 -1\n* 2\n";
    mask(2, 2, {});
    read(text, MAPREAD_GRID, 2, 2);
    EXPECT_EQ(grid->data[1][1], 3);
    EXPECT_EQ(grid->data[1][2], 0);
    EXPECT_EQ(grid->data[2][1], 0);
    EXPECT_EQ(grid->data[2][2], 2);
    EXPECT_EQ(errptr.stop, 0);
}

// A header number is its whole word and finite, the multiplier too: none is read from its
// leading digits or taken as an infinity.
TEST_F(GrassMap, HeaderWordsThatAreNoNumbersStop) {
    mask(1, 2, {1, 1});
    // Two bad header numbers (trailing letters, an infinity) and two bad multipliers each stop the
    // run with the header message.
    for (const std::string& text :
         {std::string("north: 10x\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 2\n5 6\n"),
          std::string("north: 1e999\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 2\n5 6\n"),
          header(1, 2) + "multiplier: 1e999\n5 6\n", header(1, 2) + "multiplier: half\n5 6\n"}) {
        SCOPED_TRACE(text);
        errptr = err_struct();
        const std::string out = read(text, MAPREAD_CELL_VALUES, 1, 2);
        EXPECT_NE(out.find("unable to read the header of map: map.asc"), std::string::npos) << out;
        EXPECT_EQ(errptr.stop, 1);
    }
    errptr = err_struct();
}

TEST_F(GrassMap, IntegerBodyIsAFreeStream) {
    // The same six integers as two lines, as one line, and spread over newlines, a blank line and
    // a tab with no final newline; all give one grid, so integer bodies ignore line breaks.
    const std::string body[] = {"1 2 3\n4 5 6\n", "1 2 3 4 5 6\n", "1\n2\n3 4\n\n5\t6"};
    for (const std::string& text : body) {
        mask(2, 3, {});
        read(header(2, 3) + text, MAPREAD_GRID, 2, 3);
        // Columns 0 and 4 stay zero: only the interior is written.
        EXPECT_EQ(grid->data[1], (std::vector<int>{0, 1, 2, 3, 0}));
        EXPECT_EQ(grid->data[2], (std::vector<int>{0, 4, 5, 6, 0}));
    }
}

TEST_F(GrassMap, ShortBodiesStopWithUnexpectedEndOfFile) {
    struct Case {
        int type;
        std::string body;
    };
    // The values map has one row of two, the grid three of four integers, and the IDs no body at
    // all; each ends before the map is full.
    for (const Case& c : std::vector<Case>{
             {MAPREAD_CELL_VALUES, "1 2\n"}, {MAPREAD_GRID, "1 2\n3"}, {MAPREAD_CELL_IDS, ""}}) {
        errptr = err_struct();
        mask(2, 2, {1, 1, 1, 1});
        std::string out = read(header(2, 2) + c.body, c.type, 2, 2);
        EXPECT_EQ(out, "Unexpected end of file in file: map.asc\n\n") << c.type;
        EXPECT_EQ(errptr.stop, 1);
    }
}

TEST_F(GrassMap, SizeDifferentFromTheProjectGridStopsBeforeTheBody) {
    struct Case {
        int rows, cols;
        std::string message;
    };
    // Each case changes the project grid's rows, columns or both against the header's 2 x 2, and
    // the message names which ones differ.
    for (const Case& c :
         std::vector<Case>{{3, 4, "Incorrect number of rows and columns in map: map.asc\n"},
                           {3, 2, "Incorrect number of rows in map: map.asc\n"},
                           {2, 4, "Incorrect number of columns in map: map.asc\n"}}) {
        errptr = err_struct();
        mask(2, 2, {1, 1, 1, 1});
        std::string out = read(header(2, 2) + "1 2\n3 4\n", MAPREAD_CELL_VALUES, c.rows, c.cols);
        EXPECT_EQ(out, c.message + "Expected " + std::to_string(c.rows) + " rows and " +
                           std::to_string(c.cols) +
                           " columns (the project's grid), found 2 rows and 2 columns.\n\n");
        EXPECT_EQ(errptr.stop, 1);
        // The header is still stored, but a[1] keeps -1: the body is never read.
        EXPECT_EQ(map_rows, 2);
        EXPECT_EQ(a[1], -1.0);
    }
}

TEST_F(GrassMap, IdMapCountsActiveCellsPerId) {
    mask(2, 3, {1, 0, 1, 1, 1, 0});
    // The mask keeps 3 and 7 from row 1 and 3 and 12345 from row 2, so ID 3 counts two cells and
    // 5, in an inactive cell, is not counted.
    std::string out = read(header(2, 3) + "3 5 7\n3 12345 3\n", MAPREAD_CELL_IDS, 2, 3);
    EXPECT_EQ(std::vector<int>(ids.begin() + 1, ids.begin() + 5),
              (std::vector<int>{3, 7, 3, 12345}));
    EXPECT_EQ(out, "In map map.asc category 3 has 2 values\n"
                   "In map map.asc category 7 has 1 values\n"
                   "In map map.asc category 12345 has 1 values\n");
    // quiet 1 drops the per-category lines.
    out = read(header(2, 3) + "3 5 7\n3 12345 3\n", MAPREAD_CELL_IDS, 2, 3, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(GrassMap, BadIntegerTokensAndNegativeIdsStop) {
    struct Case {
        int type;
        std::string body, message;
    };
    for (const Case& c : std::vector<Case>{
             {MAPREAD_GRID, "1 2\n3.5 4\n",
              "Error: value \"3.5\" at row 2, column 1 of map map.asc is not an integer.\n"},
             {MAPREAD_CELL_IDS, "1 x\n3 4\n",
              "Error: value \"x\" at row 1, column 2 of map map.asc is not an integer.\n"},
             {MAPREAD_CELL_IDS, "1 2\n-3 4\n",
              "Error: negative ID -3 at row 2, column 1 of map map.asc.\n"}}) {
        errptr = err_struct();
        mask(2, 2, {1, 1, 1, 1});
        std::string out = read(header(2, 2) + c.body, c.type, 2, 2);
        EXPECT_EQ(out, c.message + "\n");
        EXPECT_EQ(errptr.stop, 1);
    }
    // A negative ID outside the watershed is read and dropped.
    errptr = err_struct();
    // Cell (2,1) is inactive, so its -3 is not refused; active cells 1, 2 and 4 give ids[1..3],
    // and ids[3] is 4.
    mask(2, 2, {1, 1, 0, 1});
    read(header(2, 2) + "1 2\n-3 4\n", MAPREAD_CELL_IDS, 2, 2, 1);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(ids[3], 4);
}

TEST_F(GrassMap, RowsLongerThanTheLineLimitAreReadWhole) {
    const int cols = 3000;
    std::string row;
    for (int c = 1; c <= cols; ++c)
        row += "1234567." + std::to_string(c % 10) + " ";
    ASSERT_GT(row.size(), 25000u);
    std::vector<int> active(2 * cols, 1);
    mask(2, cols, active);
    // Two rows of 3000 active cells outgrow the 64 slots, so a is resized to 6001 with index 0
    // unused.
    a.assign(2 * cols + 1, -1.0);
    read(header(2, cols) + row + "\n" + row + "\n", MAPREAD_CELL_VALUES, 2, cols);
    EXPECT_EQ(errptr.stop, 0);
    // Column 3000 ends in digit 0 and the next slot is row 2's first column with digit 1; both
    // show the long row was read whole.
    EXPECT_DOUBLE_EQ(a[cols], 1234567.0);
    EXPECT_DOUBLE_EQ(a[cols + 1], 1234567.1);
    EXPECT_DOUBLE_EQ(a[2 * cols], 1234567.0);
}

TEST_F(GrassMap, RealRowsReadOnTheTeamLandInTheirCells) {
    // Enough cells for the thread team; rows with nulls and stars, inactive cells between
    // active ones.
    const int rows = 70, cols = 60;
    std::vector<int> active(rows * cols);
    std::string body;
    std::vector<double> expect(1, 0.0);
    int zeros = 0;
    for (int r = 1; r <= rows; ++r) {
        const int written = cols;
        for (int c = 1; c <= cols; ++c) {
            // Rows that are multiples of 3 are active only in every fourth column, which puts
            // inactive cells between active ones.
            const bool on = (r % 3 != 0) || (c % 4 == 0);
            active[(r - 1) * cols + (c - 1)] = on ? 1 : 0;
            std::string tok;
            double v = 0.0;
            if (c <= written) {
                // The null is checked first, so a sum divisible by both 11 and 13 writes -9999;
                // both nulls and stars expect 0.
                if ((r + c) % 11 == 0) {
                    tok = "-9999";
                } else if ((r + c) % 13 == 0) {
                    tok = "*";
                } else {
                    char t[32];
                    std::snprintf(t, sizeof t, "%.4f", r * 10.0 + c * 0.0137 - 3.0);
                    tok = t;
                    // The expected value is parsed back from the printed text so it matches what
                    // the reader sees, then doubled for the multiplier 2.
                    v = 2.0 * std::strtod(t, nullptr);
                }
                body += tok + ' ';
            }
            if (on) {
                expect.push_back(v);
                // Only active cells count; written values are at least 7.0137, so zeros come only
                // from nulls and stars.
                if (v == 0.0) ++zeros;
            }
        }
        body += '\n';
    }
    mask(rows, cols, active);
    // expect holds a placeholder at index 0 so its indices match a; the one extra slot at the end
    // must stay -1.
    a.assign(expect.size() + 1, -1.0);
    const std::string text = header(rows, cols) + "null: -9999\nmultiplier: 2\n" + body;
    std::string out = read(text, MAPREAD_CELL_VALUES, rows, cols);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(std::vector<double>(a.begin() + 1, a.end() - 1),
              std::vector<double>(expect.begin() + 1, expect.end()));
    EXPECT_EQ(a.back(), -1.0);
    EXPECT_EQ(out, "Warning: Map contains " + std::to_string(zeros) +
                       " cells with zero values. Map: map.asc\n");

    // A file that ends early keeps the rows before its end, as a row-by-row reading does.
    const size_t cut = text.find('\n', text.size() / 2) + 1;
    // cut falls just after a newline past the middle, so the shortened text ends on a whole row.
    a.assign(expect.size() + 1, -1.0);
    errptr = err_struct();
    out = read(text.substr(0, cut), MAPREAD_CELL_VALUES, rows, cols);
    EXPECT_EQ(out, "Unexpected end of file in file: map.asc\n\n");
    EXPECT_EQ(errptr.stop, 1);
    // The header here has eight lines (six plus null and multiplier), so the newlines before cut
    // minus 8 give the complete body rows; kept counts their active cells.
    const int rows_kept = static_cast<int>(std::count(text.begin(), text.begin() + cut, '\n')) - 8;
    int kept = 0;
    for (int i = 0; i < rows_kept * cols; ++i)
        kept += active[i];
    EXPECT_EQ(std::vector<double>(a.begin() + 1, a.begin() + 1 + kept),
              std::vector<double>(expect.begin() + 1, expect.begin() + 1 + kept));
    EXPECT_EQ(a[kept + 1], -1.0);

    // Faulty rows read on the team: the first of the file is named.
    std::vector<std::string> lines;
    // text ends with a newline, so the last find lands on its final character and at steps to the
    // end.
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
        next = text.find('\n', at);
        lines.push_back(text.substr(at, next - at));
    }
    // Body row r sits at lines[8 + r - 1]: row 60 gets a short row with a bad word, row 50 a short
    // row, and the earlier row 50 is the one reported.
    lines[8 + 60 - 1] = "1 word";
    lines[8 + 50 - 1] = "1 2 3";
    std::string faulty;
    for (const std::string& l : lines)
        faulty += l + "\n";
    errptr = err_struct();
    out = read(faulty, MAPREAD_CELL_VALUES, rows, cols);
    EXPECT_EQ(out, "Error: row 50 of map map.asc holds 3 values; its header gives 60 columns.\n\n");
}

TEST_F(GrassMap, IntegerStreamLeavesTheFileAfterItsLastToken) {
    struct Case {
        std::string body;
        int next_char; // what the file gives after the body's last value
        bool at_end;   // its end-of-file indicator
    };
    for (const Case& c : std::vector<Case>{{"1 2\n3 4\t rest\n", '\t', false},
                                           {"1 2 3\n4", EOF, true},
                                           {"\n1 2\r\n3 4\r\n", '\r', false}}) {
        const std::string f = write("ints.asc", header(2, 2) + c.body);
        const std::string body = write("body.asc", c.body);
        // Each body is read both from the whole file after its header and from a pipe that carries
        // only the body.
        for (bool piped : {false, true}) {
            // A pipe cannot be positioned: the stream reads it a character at a time (the
            // header reader positions its file, so the pipe carries the body alone).
            FILE* fp = piped ? popen(("cat '" + body + "'").c_str(), "r") : std::fopen(f.c_str(), "r");
            ASSERT_NE(fp, nullptr);
            grass_header h;
            // A piped read keeps a default grass_header, since no header is read from the pipe.
            if (!piped) {
                ASSERT_TRUE(grass_read_header(fp, h));
            }
            std::vector<int> got;
            {
                // The stream lives in this block so the checks below see the file as the stream
                // leaves it once destroyed.
                grass_int_stream in(fp, h);
                std::string bad;
                for (int i = 0; i < 4; ++i) {
                    int v = -1;
                    EXPECT_EQ(in.next(v, bad), 1);
                    got.push_back(v);
                }
            }
            EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4})) << c.body << piped;
            // After four values the file sits just past the last token: the tab or carriage return
            // is still unread, and a body ending on "4" leaves the file at its end.
            EXPECT_EQ(std::feof(fp) != 0, c.at_end) << c.body << piped;
            EXPECT_EQ(std::fgetc(fp), c.next_char) << c.body << piped;
            if (piped)
                pclose(fp);
            else
                std::fclose(fp);
        }
    }
    // At the end of the body the stream says so, and the file is at its end.
    const std::string f = write("ints.asc", header(1, 2) + "5 6 \n\n");
    FILE* fp = std::fopen(f.c_str(), "r");
    grass_header h;
    ASSERT_TRUE(grass_read_header(fp, h));
    {
        grass_int_stream in(fp, h);
        int v;
        std::string bad;
        EXPECT_EQ(in.next(v, bad), 1);
        EXPECT_EQ(in.next(v, bad), 1);
        // Only blanks and newlines follow 6, so the third call returns 0.
        EXPECT_EQ(in.next(v, bad), 0);
    }
    EXPECT_NE(std::feof(fp), 0);
    std::fclose(fp);
}

TEST_F(GrassMap, OverlongIntegerTokenIsNamedByItsFirst64Characters) {
    mask(1, 2, {1, 1});
    // Seventy digits do not make an integer here; the message quotes only the first 64.
    const std::string digits(70, '7');
    std::string out = read(header(1, 2) + "1 " + digits + "\n", MAPREAD_GRID, 1, 2);
    EXPECT_EQ(out, "Error: value \"" + digits.substr(0, 64) +
                       "\" at row 1, column 2 of map map.asc is not an integer.\n\n");
    EXPECT_EQ(errptr.stop, 1);
}

} // namespace
