// Watershed mask, cell numbering, "maskmap", the grid-size check, elevation and the outlet.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "input/input_state.h"
#include "input/mask.h"
#include "input/options.h"
#include "input/run_state_fixture.h"
#include "run/run_record.h"

namespace {

// A GRASS header over a grid of `rows` x `cols` cells of dy x dx metres.
std::string header(int rows, int cols, double dy, double dx) {
    // The header's north and east are rows*dy and cols*dx, so each cell measures dy by dx;
    // header(3, 3, 10.0, 10.0) gives north 30 and east 30.
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "north: %.4f\nsouth: 0\neast: %.4f\nwest: 0\nrows: %d\ncols: %d\n", rows * dy,
                  cols * dx, rows, cols);
    return buf;
}

// Fixture over the run_record in var. grid() must come first, then read_mask(), then
// read_elevation(), since the elevation array is sized from the cell count that the mask reading
// sets.
class Mask : public RunStateTest {
  protected:
    // A project grid of rows x cols cells of `size` metres, its mask allocated as the input
    // reading does, and the summary file open.
    void grid(int rows, int cols, double size) {
        var->rows = rows;
        var->cols = cols;
        var->gridsize = size;
        var->mask.alloc(rows + 1, cols + 1, "mask");
        summary_name = path("summary.out");
        var->input->summary_fp.open(summary_name.c_str(), "w");
    }
    // Reads a mask file of the given body under the header; returns the screen output.
    std::string read_mask(const std::string& head, const std::string& body) {
        // Both the option naming the file and the open handle are set; read_watershed_mask reads
        // from the handle and prints the name.
        mask_name = write("mask.asc", head + body);
        var->options->watershed_mask_file = mask_name;
        var->input->watershed_mask_fp.open(mask_name.c_str(), "r");
        capture();
        read_watershed_mask(var.get());
        return captured();
    }
    std::string read_elevation(const std::string& head, const std::string& body) {
        // Sized by num_cells, which stays 0 until read_mask has run.
        var->elev.alloc(var->num_cells, "elev");
        elev_name = write("elev.asc", head + body);
        var->options->elevation_file = elev_name;
        var->input->elevation_fp.open(elev_name.c_str(), "r");
        capture();
        Read_Elevation_Map(var.get());
        return captured();
    }
    std::string summary() {
        // Closing flushes the lines before they are read; call it once per grid, as the handle
        // stays closed afterwards.
        var->input->summary_fp.close();
        return korve_test::read_file(summary_name);
    }
    std::string summary_name, mask_name, elev_name;
};

// The four active cells of a 3 x 3 mask are numbered row by row from the north-west.
TEST_F(Mask, NumbersActiveCellsRowByRowAndWritesMaskmap) {
    grid(3, 3, 10.0);
    // Any nonzero value, 7 and -3 included, is active, and the four active cells are numbered 1 to
    // 4.
    const std::string out = read_mask(header(3, 3, 10.0, 10.0), "0 1 0\n7 -3 0\n0 0 1\n");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->num_cells, 4);
    const int expect[5][5] = {
        {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 2, 3, 0, 0}, {0, 0, 0, 4, 0}, {0, 0, 0, 0, 0}};
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 4; ++c)
            EXPECT_EQ(var->mask[r][c], expect[r][c]) << r << "," << c;
    const int rows[] = {0, 1, 2, 2, 3}, cols[] = {0, 2, 1, 2, 3};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(var->cell_row[k], rows[k]);
        EXPECT_EQ(var->cell_col[k], cols[k]);
        // Cell centres: cell 1 at row 1, column 2 sits at x = (2 - 0.5) * 10 = 15 and y = 30 - (1
        // - 0.5) * 10 = 25, with north at 30.
        EXPECT_DOUBLE_EQ(var->cell_x[k], (cols[k] - 0.5) * 10.0);
        EXPECT_DOUBLE_EQ(var->cell_y[k], 30.0 - (rows[k] - 0.5) * 10.0);
    }
    // Four cells of 10 by 10 metres give 400.
    EXPECT_DOUBLE_EQ(var->input->watershed_area, 400.0);
    EXPECT_STREQ(var->input->maskmap_file, "maskmap");
    // The maskmap file holds the cell numbers, not the original mask values.
    EXPECT_EQ(korve_test::read_file(path("maskmap")), "north:     30.00\n"
                                                      "south:      0.00\n"
                                                      "east:     30.00\n"
                                                      "west:      0.00\n"
                                                      "rows:     3\n"
                                                      "cols:     3\n"
                                                      "0 1 0 \n"
                                                      "2 3 0 \n"
                                                      "0 0 4 \n");
    const std::string lines = "reading watershed mask from file: " + mask_name +
                              "\nnumber of grid cells in watershed: 4\n";
    EXPECT_EQ(out, lines);
    EXPECT_EQ(summary(), lines);
}

TEST_F(Mask, NoDataValuesAreActiveCells) {
    grid(2, 2, 1.0);
    // -9999 is nonzero, so all four cells count.
    read_mask(header(2, 2, 1.0, 1.0), "-9999 -9999\n-9999 -9999\n");
    EXPECT_EQ(var->num_cells, 4);
    EXPECT_EQ(var->mask[2][2], 4);
}

// Screen lines are for interactive runs; the summary file gets them in every run.
TEST_F(Mask, ToolboxAndSuperQuietRunsKeepTheScreenClear) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(which);
        errptr = err_struct();
        // A fresh run_record per case, so the mode flag set for one case does not carry into the
        // next.
        var = std::make_unique<run_record>();
        grid(1, 2, 1.0);
        (which == 0 ? var->toolbox_mode : var->super_quiet) = 1;
        EXPECT_EQ(read_mask(header(1, 2, 1.0, 1.0), "1 1\n"), "");
        EXPECT_EQ(summary(), "reading watershed mask from file: " + mask_name +
                                 "\nnumber of grid cells in watershed: 2\n");
    }
}

// The grid size is compared in whole tenths of a metre after adding 1 mm, north-south first.
TEST_F(Mask, GridSizeCheckInTenthsOfAMetre) {
    const char* ns = "\nThe grid size specified in the project file: %7.4f m differs from\n"
                     "the north-south dimension of the raster grid cells %7.4f m as calculated\n"
                     "from the WATERSHED_MASK header.  Check your data to make sure they agree.\n"
                     "KORVE terminating.\n\n\n";
    const char* ew = "\nThe grid size specified in the project file: %7.4f m differs from\n"
                     "the east-west dimension of the raster grid cells %7.4f m as calculated\n"
                     "from the WATERSHED_MASK header.  Check your data to make sure they agree.\n"
                     "KORVE terminating.\n\n\n";
    const struct {
        double gridsize, dy, dx;
        const char* message; // null when accepted
        double shown;
    } cases[] = {
        {30.0, 30.04, 30.04, nullptr, 0}, {30.0, 30.1, 30.0, ns, 30.1},
        {29.99, 30.0, 30.0, ns, 30.0},    {30.0, 30.1, 30.2, ns, 30.1},
        {30.0, 30.0, 30.1, ew, 30.1},     {30.0, 29.9995, 30.0, nullptr, 0},
        {1e300, 30.0, 30.0, ns, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gridsize);
        SCOPED_TRACE(c.dy);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        grid(2, 2, c.gridsize);
        const std::string out = read_mask(header(2, 2, c.dy, c.dx), "1 1\n1 1\n");
        if (c.message == nullptr) {
            EXPECT_EQ(errptr.stop, 0);
            EXPECT_EQ(var->num_cells, 4);
            continue;
        }
        char text[1024];
        // The message shows the project grid size and the differing cell dimension to four
        // decimals.
        std::snprintf(text, sizeof text, c.message, c.gridsize, c.shown);
        EXPECT_EQ(out, "reading watershed mask from file: " + mask_name + "\n" + text);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(var->num_cells, 0); // nothing numbered
    }
}

// The outlet: inside the mask; outside it or the grid, with channels or without (stop).
TEST_F(Mask, OutletCell) {
    const std::string stop_text =
        "\nThe outlet row and column you specified in the project file are not\n"
        "inside the watershed mask.  Check the outlet row and column again, and\n"
        "make sure they are correctly specified in the project file using the\n"
        "OUTROW and OUTCOL project file cards.  KORVE terminating.\n\n\n";
    const struct {
        int row, col, chan_explic;
        int cell;
        bool stop;
    } cases[] = {{2, 3, 0, 4, false}, {1, 1, 0, 0, true},  {1, 1, 1, 0, true},
                 {0, 2, 0, 0, true},  {9, 99, 0, 0, true}, {-4, 2, 1, 0, true},
                 {1, 2, 0, 1, false}, {3, 3, 1, 0, true},  {2, 1, 1, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        SCOPED_TRACE(c.col);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        grid(3, 3, 1.0);
        read_mask(header(3, 3, 1.0, 1.0), "0 1 0\n1 1 1\n0 0 0\n");
        var->outrow = c.row;
        var->outcol = c.col;
        var->input->chan_explic = c.chan_explic;
        // The outlet row and column are set before the elevation is read, since that reading finds
        // and prints the outlet cell.
        const std::string out = read_elevation(header(3, 3, 1.0, 1.0), "0 5 0\n4 3 2\n0 0 0\n");
        EXPECT_EQ(var->outlet_cell, c.cell);
        EXPECT_EQ(errptr.stop, c.stop ? 1 : 0);
        std::string expect = "reading elevation map from file: " + elev_name + "\n";
        expect += c.stop ? stop_text : "outlet is in grid cell: " + std::to_string(c.cell) + "\n";
        EXPECT_EQ(out, expect);
    }
}

TEST_F(Mask, ElevationIsReadPerCell) {
    grid(2, 2, 1.0);
    // The active cells are (1,1), (2,1) and (2,2), so the 99 at the inactive (1,2) is skipped.
    read_mask(header(2, 2, 1.0, 1.0), "1 0\n1 1\n");
    var->outrow = 2;
    var->outcol = 2;
    read_elevation(header(2, 2, 1.0, 1.0), "10.5 99\n9.25 8\n");
    EXPECT_DOUBLE_EQ(var->elev[1], 10.5);
    EXPECT_DOUBLE_EQ(var->elev[2], 9.25);
    EXPECT_DOUBLE_EQ(var->elev[3], 8.0);
    EXPECT_EQ(var->outlet_cell, 3);
    // The elevation file handle is closed once it has been read.
    EXPECT_FALSE(var->input->elevation_fp);
}

// A location's cell number counts the active cells in row-major order; an inactive location
// is left alone and prints nothing.
TEST_F(Mask, LocationToCellNumber) {
    // The stored values 5, 9 and 1 play no part; the active cells (1,2), (2,1) and (2,3) count as
    // 1, 2 and 3 in row-major order.
    std::vector<std::vector<int>> m = {{0, 0, 0, 0}, {0, 0, 5, 0}, {0, 9, 0, 1}, {0, 0, 0, 0}};
    std::vector<int*> rows;
    for (auto& r : m)
        rows.push_back(r.data());
    const int row[] = {1, 2, 2, 7}, col[] = {2, 3, 2, 1};
    int cell[] = {-1, -1, -1, -1};
    capture();
    // Locations (1,2) and (2,3) give cells 1 and 3 and print row, column and cell; (2,2) is
    // inactive and (7,1) lies beyond the four mask rows, so both stay -1 and print nothing.
    for (int j = 0; j < 4; ++j)
        gnum_locater(rows.data(), 2, 3, 4, row, col, cell, j);
    EXPECT_EQ(captured(), "1  2   1 \n2  3   3 \n");
    EXPECT_EQ(cell[0], 1);
    EXPECT_EQ(cell[1], 3);
    EXPECT_EQ(cell[2], -1);
    EXPECT_EQ(cell[3], -1);
}

} // namespace
