// ESRI ASCII grids and GRASS ASCII maps: header lines, number formats, fill values and the
// cell-number order of the values.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/gfile.h"
#include "input/grass_map.h"
#include "output/grid_writers.h"
#include "output_fixtures.h"

using namespace output_test;
using korve_test::read_file;

namespace {

// TearDown frees the mask, so a case that fails partway does not leak it.
class GridWriters : public OutputTest {
  protected:
    void TearDown() override {
        i2_free(&mask);
        OutputTest::TearDown();
    }
    // Writes one map with `write` into a fresh file and gives the file's text.
    template <class W> std::string written(W write) {
        gFILE f;
        EXPECT_TRUE(f.open(path("map.asc"), "w"));
        write(f);
        f.close();
        return read_file(path("map.asc"));
    }
    int** mask = nullptr;
};

TEST_F(GridWriters, EsriGridLayout) {
    mask = make_mask({"110", "011"});
    const double values[] = {0, 1.5, -2.25, 12345.6789, 0};
    // ESRI layout. The lower-left centre is the west or south edge plus half a cell: 1000 + 5 =
    // 1005 and 2000 + 5 = 2005. Values have four decimals. Masked cells print the NODATA value,
    // while cell 4 is active and prints 0.0000.
    const std::string expected = "ncols \t3\n"
                                 "nrows \t2\n"
                                 "xllcenter   1005.00\n"
                                 "yllcenter   2005.00\n"
                                 "cellsize     10.00\n"
                                 "NODATA_value -9999.9999\n"
                                 "1.5000 -2.2500 -9999.9999 \n"
                                 "-9999.9999 12345.6789 0.0000 \n";
    EXPECT_EQ(written([&](gFILE& f) {
                  // The edges are passed as north 2020, south 2000, east 1030, west 1000.
                  write_double_ascii_map(f, mask, 2020, 2000, 1030, 1000, 2, 3, values, 10);
              }),
              expected);
    // The second name writes the same grid; reversed edges still give the lower-left centre.
    EXPECT_EQ(written([&](gFILE& f) {
                  write_grass_map(f, mask, 2000, 2020, 1000, 1030, 2, 3, values, 10);
              }),
              expected);
}

TEST_F(GridWriters, EsriSmallAndEmptyGrids) {
    // A single 10-unit cell has its centre at 5, 5.
    mask = make_mask({"1"});
    const double one[] = {0, 3.25};
    EXPECT_EQ(
        written([&](gFILE& f) { write_double_ascii_map(f, mask, 10, 0, 10, 0, 1, 1, one, 10); }),
        "ncols \t1\nnrows \t1\nxllcenter      5.00\nyllcenter      5.00\n"
        "cellsize     10.00\nNODATA_value -9999.9999\n3.2500 \n");
    i2_free(&mask);
    // Without an active cell the values are never read.
    mask = make_mask({"00", "00"});
    EXPECT_EQ(written([&](gFILE& f) {
                  write_double_ascii_map(f, mask, 20, 0, 20, 0, 2, 2, nullptr, 10);
              }),
              "ncols \t2\nnrows \t2\nxllcenter      5.00\nyllcenter      5.00\n"
              "cellsize     10.00\nNODATA_value -9999.9999\n"
              "-9999.9999 -9999.9999 \n-9999.9999 -9999.9999 \n");
    // On a fully masked grid the GRASS writer prints 0.000000 for every cell, where the ESRI
    // writer prints the NODATA value.
    EXPECT_EQ(
        written([&](gFILE& f) { write_float_grass_map(f, mask, 20, 0, 20, 0, 2, 2, nullptr); }),
        "north:     20.00\nsouth:      0.00\neast:     20.00\nwest:      0.00\n"
        "rows:     2\ncols:     2\n0.000000 0.000000 \n0.000000 0.000000 \n");
}

TEST_F(GridWriters, GrassMapLayout) {
    mask = make_mask({"110", "011"});
    const double values[] = {0, 1.5, -2.25, 12345.6789, 1e-7};
    // GRASS layout: the four edges with two decimals, then rows and cols, then six-decimal values.
    // Cell 4, at 1e-7, prints as 0.000000, the same as a masked cell.
    EXPECT_EQ(written([&](gFILE& f) {
                  write_float_grass_map(f, mask, 2020, 2000, 1030, 1000, 2, 3, values);
              }),
              "north:   2020.00\nsouth:   2000.00\neast:   1030.00\nwest:   1000.00\n"
              "rows:     2\ncols:     3\n"
              "1.500000 -2.250000 0.000000 \n0.000000 12345.678900 0.000000 \n");
}

TEST_F(GridWriters, ClosedFileReceivesNothing) {
    mask = make_mask({"1"});
    const double one[] = {0, 1.0};
    gFILE closed;
    // A gFILE that was never opened takes neither map, and the writers do not open it.
    write_double_ascii_map(closed, mask, 10, 0, 10, 0, 1, 1, one, 10);
    write_float_grass_map(closed, mask, 10, 0, 10, 0, 1, 1, one);
    EXPECT_FALSE(closed);
}

TEST_F(GridWriters, GrassMapReadsBack) {
    mask = make_mask({"0110", "1111", "1001"});
    // Eight active cells in a 3 by 4 mask. 0.0000004 prints as 0.000000 but is still within the
    // tolerance below.
    const double values[] = {0, 1.234567, -0.5, 1e6, 3.1415926535, 0.0000004, -123.456789, 7, 8};
    gFILE f;
    ASSERT_TRUE(f.open(path("back.map"), "w"));
    write_float_grass_map(f, mask, 3030.5, 3000.5, 540, 500, 3, 4, values);
    f.close();

    double north = 0, south = 0, east = 0, west = 0;
    int rows = 0, cols = 0;
    double back[9] = {};
    ASSERT_TRUE(f.open(path("back.map"), "r"));
    read_grass_map(f, path("back.map"), MAPREAD_CELL_VALUES, &north, &south, &east, &west, &rows,
                   &cols, mask, back, nullptr, nullptr, 3, 4, 1);
    f.close();
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    EXPECT_DOUBLE_EQ(north, 3030.5);
    EXPECT_DOUBLE_EQ(west, 500);
    // Six printed decimals round each value by at most half a unit of the last digit, 5e-7.
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR(back[k], values[k], 5e-7) << k;
}

} // namespace
