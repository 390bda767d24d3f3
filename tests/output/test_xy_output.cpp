// XY output for a nested model: the four-nearest-cell weights and their edge cases, the points
// file and the inset mask with its outline, the stream crossings, the file layouts (read back
// by the inset run's reader) and the closing "END_TS".
#include <cmath>
#include <string>
#include <vector>

#include "framework/calendar.h"
#include "input/timeseries.h"
#include "input/xy_input.h"
#include "output/xy_geometry.h"
#include "output/xy_output.h"
#include "output_fixtures.h"

using namespace output_test;

namespace {

// The run's grid of the tests: 10 m cells, north edge 40, west edge 0.
struct grid_env {
    explicit grid_env(const std::vector<std::string>& pattern) {
        errptr = err_struct();
        mask = make_mask(pattern, &cells);
        rows = static_cast<int>(pattern.size());
        cols = static_cast<int>(pattern[0].size());
        g.SetMaskData(40.0, 0.0, rows, cols, 10.0, mask);
    }
    ~grid_env() {
        i2_free(&mask);
        errptr = err_struct();
    }
    int** mask = nullptr;
    int cells = 0, rows = 0, cols = 0;
    grid_container g;
    korve_test::TempDir dir{"korve_xy"};
};

struct nn {
    int count = 0;
    int cells[4] = {};
    double dists[4] = {};
};
nn nearest(const maskdata& m, double x, double y) {
    nn r;
    m.get_4_nn(x, y, r.count, r.cells, r.dists);
    return r;
}

// Cell (2, 2) of a full 4 x 4 grid has its centre at (15, 25).
TEST(XYGeometry, FourNearestCellsByQuarter) {
    grid_env e({"1111", "1111", "1111", "1111"});
    const maskdata& m = e.g.grid;
    struct quarter_case {
        double x, y;
        std::vector<int> cells; // north-west, north-east, south-west, south-east of the block
    };
    const std::vector<quarter_case> cases = {
        {15.0, 25.0, {6, 7, 10, 11}}, // the centre lies in the south-east quarter
        {13.0, 27.0, {1, 2, 5, 6}},   // north-west quarter
        {17.0, 27.0, {2, 3, 6, 7}},   // north-east
        {13.0, 22.0, {5, 6, 9, 10}},  // south-west
    };
    for (const quarter_case& c : cases) {
        SCOPED_TRACE(c.x);
        const nn r = nearest(m, c.x, c.y);
        ASSERT_EQ(r.count, 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.cells[k], c.cells[static_cast<size_t>(k)]);
    }
    const nn r = nearest(m, 15.0, 25.0);
    EXPECT_DOUBLE_EQ(r.dists[0], 0.0);
    EXPECT_DOUBLE_EQ(r.dists[1], 10.0);
    EXPECT_DOUBLE_EQ(r.dists[3], std::sqrt(200.0));
}

TEST(XYGeometry, WeightsAndValues) {
    grid_env e({"1111", "1111", "1111", "0111"});
    const std::vector<double> uniform(static_cast<size_t>(e.cells) + 1, 3.25);
    std::vector<double> ramp(static_cast<size_t>(e.cells) + 1);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 100.0 + static_cast<double>(i);

    // A point 0.00005 from a centre weighs as if 1e-4 away.
    e.g.points.add_point(15.00005, 25.0, 1);
    // The south-east quarter of the south-east corner cell: that cell alone.
    e.g.points.add_point(38.0, 2.0, 2);
    // Anywhere inside: a uniform field gives its value.
    e.g.points.add_point(21.3, 17.9, 3);
    e.g.InitPoints();
    const point& close = e.g.points.points[0];
    ASSERT_EQ(close.num_nbr, 4);
    EXPECT_DOUBLE_EQ(close.weight[0], 1e8);
    EXPECT_NEAR(close.weight[1], 1.0 / (9.99995 * 9.99995), 1e-14);
    const point& corner = e.g.points.points[1];
    ASSERT_EQ(corner.num_nbr, 1);
    EXPECT_EQ(corner.nbr[0], e.cells);
    EXPECT_DOUBLE_EQ(corner.compute_nn_val(ramp.data()), ramp[static_cast<size_t>(e.cells)]);
    for (const point& p : e.g.points.points)
        EXPECT_NEAR(p.compute_nn_val(uniform.data()), 3.25, 1e-12) << p.id;
}

// A point off the active cells takes the nearest one, warning on both streams; with no active
// cell at all, cell 1.
TEST(XYGeometry, PointOffTheActiveCells) {
    grid_env e({"0000", "0110", "0110", "0000"});
    testing::internal::CaptureStderr();
    const std::string out = captured([&] {
        const nn r = nearest(e.g.grid, 36.0, 4.0); // cell (4, 4): nearest active is (3, 3)
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.cells[0], 4);
        EXPECT_EQ(r.dists[0], 1.0);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string warning =
        "Warning... an XY output point (x=   36.00, y=    4.00) is not located in an active "
        "cell. \n    The result will be the value of the single nearest neighbor.\n";
    EXPECT_EQ(out, warning);
    EXPECT_EQ(err, warning);

    // Far off the grid (or no number at all): the nearest cell too, with no integer overflow.
    testing::internal::CaptureStderr();
    nn far, nan;
    captured([&] {
        far = nearest(e.g.grid, 1e150, -1e150);
        nan = nearest(e.g.grid, std::nan(""), 4.0);
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(far.count, 1);
    EXPECT_EQ(far.cells[0], 1);
    EXPECT_EQ(nan.count, 1);

    grid_env none({"00", "00"});
    testing::internal::CaptureStderr();
    const std::string out2 = captured([&] {
        const nn r = nearest(none.g.grid, 5.0, 35.0);
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.cells[0], 1);
    });
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out2.find("Reverting to cell id 1.\n"), std::string::npos);
}

TEST(XYGeometry, SegmentIntersection) {
    lineseg edge;
    edge.create_AB(0.0, 0.0, 10.0, 0.0);
    struct seg_case {
        double xa, ya, xb, yb;
        bool meets;
    };
    const std::vector<seg_case> cases = {
        {5, -1, 5, 1, true},    // across
        {5, -1, 5, 0, true},    // ends on it: the end counts
        {5, 0, 5, 1, false},    // starts on it: the start does not
        {11, -1, 11, 1, false}, // beside it
        {2, 1, 8, 1, false},    // parallel
        {2, 0, 8, 0, true},     // collinear
        {0, -1, 0, 1, true},    // through its start
    };
    for (const seg_case& c : cases) {
        lineseg s;
        s.create_AB(c.xa, c.ya, c.xb, c.yb);
        EXPECT_EQ(edge.does_box_overlap(s) && edge.does_intersect(s), c.meets)
            << c.xa << " " << c.ya << " " << c.xb << " " << c.yb;
    }
}

// A stream crossing the outline twice on one link keeps the crossing of the higher node.
TEST(XYGeometry, OneCrossingPerLinkTheHighestNode) {
    ln_point_container s;
    s.add_point(1.0, 1.0, 3, 4);
    s.add_point(2.0, 2.0, 3, 9);
    s.add_point(5.0, 5.0, 1, 2);
    s.add_point(3.0, 3.0, 3, 6);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].node, 9);
    EXPECT_EQ(s.points[0].x, 2.0);
    EXPECT_EQ(s.points[1].link, 1);
}

TEST(XYGeometry, PointsFile) {
    grid_env e({"11", "11"});
    const std::string f = e.dir.file("pts.txt");
    // Fewer points than lines: the count rules.
    korve_test::write_file(f, "2\n1.5 2.5 7\n3 4 9\n5 6 11\n");
    EXPECT_EQ(captured([&] { EXPECT_TRUE(e.g.ReadXYOutputFile(f)); }), "");
    ASSERT_EQ(e.g.points.points.size(), 2u);
    EXPECT_EQ(e.g.points.points[1].id, 9);
    // More points than lines: a warning, and the points there are.
    grid_env e2({"11", "11"});
    korve_test::write_file(f, "3\n1.5 2.5 7\n");
    EXPECT_EQ(captured([&] { EXPECT_TRUE(e2.g.ReadXYOutputFile(f)); }),
              "Warning!!! The number of points specified in the xy output file is more than the "
              "actual points in the file.\n");
    EXPECT_EQ(e2.g.points.points.size(), 1u);
    // A line that is not a point and a missing file stop the run.
    grid_env e3({"11", "11"});
    korve_test::write_file(f, "2\n1.5 2.5 7\n3 9\n");
    EXPECT_EQ(captured([&] { EXPECT_FALSE(e3.g.ReadXYOutputFile(f)); }),
              "Error: line 3 of the xy output file " + f + " does not hold x, y and an id.\n\n");
    EXPECT_EQ(errptr.stop, 1);
    errptr = err_struct();
    EXPECT_TRUE(
        captured([&] {
            EXPECT_FALSE(e3.g.ReadXYOutputFile(e.dir.file("none")));
        }).ends_with("Error: unable to open the xy output file " + e.dir.file("none") + ".\n\n"));
    EXPECT_EQ(errptr.stop, 1);
}

std::string grass_text(double north, double south, double east, double west,
                       const std::vector<std::string>& rows) {
    char h[256];
    std::snprintf(h, sizeof h, "north: %g\nsouth: %g\neast: %g\nwest: %g\nrows: %d\ncols: %d\n",
                  north, south, east, west, static_cast<int>(rows.size()),
                  static_cast<int>(rows[0].size() + 1) / 2);
    std::string s = h;
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

TEST(XYGeometry, InsetMaskPointsAndOutline) {
    grid_env e({"1111", "1111", "1111", "1111"});
    // One cell: one point and four outline segments.
    const std::string one = e.dir.file("one.msk");
    korve_test::write_file(one, grass_text(30, 25, 15, 10, {"1"}));
    ASSERT_TRUE(e.g.ReadXYOutputMask(one));
    ASSERT_EQ(e.g.points.points.size(), 1u);
    EXPECT_EQ(e.g.points.points[0].x, 12.5);
    EXPECT_EQ(e.g.points.points[0].y, 27.5);
    EXPECT_EQ(e.g.points.points[0].id, 1);
    e.g.generate_mask_bdy();
    ASSERT_EQ(e.g.inset.bdy.size(), 4u);
    // Clockwise from the north-west corner: north, east, south, west.
    EXPECT_EQ(e.g.inset.bdy[0].A.x, 10.0);
    EXPECT_EQ(e.g.inset.bdy[0].B.x, 15.0);
    EXPECT_EQ(e.g.inset.bdy[1].B.y, 25.0);
    EXPECT_EQ(e.g.inset.bdy[3].B.y, 30.0);

    // A 3 x 3 block with a hole in a corner: its cells numbered row by row, the inner cell not
    // a boundary cell.
    grid_env e2({"1111", "1111", "1111", "1111"});
    const std::string block = e2.dir.file("block.msk");
    korve_test::write_file(block, grass_text(30, 15, 25, 10, {"0 1 1", "1 1 1", "1 1 1"}));
    ASSERT_TRUE(e2.g.ReadXYOutputMask(block));
    std::vector<int> ids;
    for (const point& p : e2.g.points.points)
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 5, 6, 7, 8}));
    e2.g.generate_mask_bdy();
    EXPECT_EQ(e2.g.inset.bdy.size(), 12u);
}

// A prepared run state: a 4 x 4 grid under a 2 x 2 inset mask, depths and heads per cell.
struct writer_env {
    writer_env() : grid({"1111", "1111", "1111", "1111"}) {
        for (int i = 0; i <= grid.cells; ++i) {
            h.push_back(0.001 * i);
            head.push_back(100.0 + 0.5 * i);
        }
        mask_file = grid.dir.file("inset.msk");
        korve_test::write_file(mask_file, grass_text(30, 10, 30, 10, {"1 1", "1 1"}));
        opts.SetInput(mask_file.c_str(), 1);
        opts.SetOVOutputFile(grid.dir.file("ov.xy").c_str());
        opts.SetGWOutputFile(grid.dir.file("gw.xy").c_str());
        opts.SetSTOutputFile(grid.dir.file("st.xy").c_str());
    }
    std::string file(const char* name) const { return korve_test::read_file(grid.dir.file(name)); }
    grid_env grid;
    std::vector<double> h, head;
    std::string mask_file;
    xy_output_options opts;
};

// Both point files: header, stamps, values of the cells under the points (the inset's cell
// centres are the outer grid's), "END_TS" when the writer goes; the groundwater file read back
// by the inset run's reader gives the values written.
TEST(XYOutput, PointFilesAndTheirReadBack) {
    writer_env w;
    {
        xy_output xy(w.opts);
        ASSERT_TRUE(xy.init(40.0, 0.0, 10.0, 4, 4, w.grid.mask, w.h.data(), w.head.data()));
        EXPECT_EQ(xy.ov_on, 1);
        EXPECT_EQ(xy.gw_on, 1);
        xy.write(greg_2_jul(2009, 3, 7, 6, 30, 0.0));
        xy.write(greg_2_jul(2009, 3, 7, 7, 0, 0.0));
    }
    // Inset cells (1,1),(1,2),(2,1),(2,2) lie on outer cells 6, 7, 10, 11.
    EXPECT_EQ(w.file("ov.xy"), "XY_OV_DEPTH\n4\nDATE       TIME \t         1         2         3"
                               "         4\n"
                               "2009 03 07 06 30\t     0.006     0.007     0.010     0.011\n"
                               "2009 03 07 07 00\t     0.006     0.007     0.010     0.011\n"
                               "END_TS\n");
    const std::string gw = w.file("gw.xy");
    EXPECT_EQ(gw.substr(0, gw.find('\n', 25) + 1),
              "XY_GW_HEAD\n4\nDATE       TIME \t         1         2         3         4\n");
    EXPECT_NE(gw.find("2009 03 07 06 30\t   103.000   103.500   105.000   105.500\n"),
              std::string::npos);
    EXPECT_TRUE(gw.ends_with("END_TS\n"));

    tsDestroyTheList();
    xy_input in;
    EXPECT_EQ(captured([&] { in.readgwts(w.grid.dir.file("gw.xy")); }), "");
    ASSERT_EQ(in.num_gw, 4);
    EXPECT_EQ(in.gwpts[2].cell, 3);
    ASSERT_NE(in.gwpts[2].series, nullptr);
    EXPECT_EQ(in.gwpts[2].series->count, 2);
    EXPECT_DOUBLE_EQ(in.gwpts[2].series->values[0], 105.0);
    EXPECT_DOUBLE_EQ(in.gwpts[3].series->values[1], 105.5);
    tsDestroyTheList();
}

// Streams crossing the inset outline, from the channel input file: a crossing between given
// nodes 4 and 5 is node 4 at their midpoint; the file has its X and Y lines; a crossing outside
// the network stops the run naming the file and line.
TEST(XYOutput, StreamCrossingsAndTheirFile) {
    writer_env w;
    const std::string cif = w.grid.dir.file("net.cif");
    // Link 1 runs south down x = 15 through the inset (y 10..30); link 2 runs east at y = 5,
    // below it.
    std::string text = "KORVE_CHAN\nLINKS 2\nLINK 1\nNODES 6\n";
    for (int n = 1; n <= 6; ++n)
        text += "NODE " + std::to_string(n) + "\nX_Y 15 " + std::to_string(40 - 6 * n) + "\n";
    text += "LINK 2\nNODE 1\nX_Y 0 5\nNODE 2\nX_Y 40 5\n";
    korve_test::write_file(cif, text);
    double** qp = mat(6, 2);
    qp[4][1] = 1.23456;
    const int nx[3] = {0, 5, 1};
    {
        xy_output xy(w.opts);
        ASSERT_TRUE(xy.init(40.0, 0.0, 10.0, 4, 4, w.grid.mask, w.h.data(), nullptr));
        EXPECT_EQ(xy.gw_on, 0);
        std::string out = captured([&] { EXPECT_TRUE(xy.init_streams(cif, qp, 2, nx)); });
        // Given nodes at y 34, 28, 22, 16, 10, 4: the outline's north edge (30) lies between
        // nodes 1 and 2, its south edge (10) is the end of node 5's segment.
        EXPECT_EQ(out, "KORVE identified 1 stream link/nodes as crossing the inset mask "
                       "boundary.\n1,4\t\n");
        ASSERT_EQ(xy.streams.points.size(), 1u);
        EXPECT_EQ(xy.streams.points[0].y, 13.0);
        xy.write(greg_2_jul(2009, 3, 7, 6, 30, 0.0));
    }
    d2_free(&qp);
    EXPECT_EQ(w.file("st.xy"), "XY_STREAM_HYDROGRAPHS\n1\n"
                               "X                 \t         15.000\n"
                               "Y                 \t         13.000\n"
                               "2009 03 07 06 30\t         1.2346\n"
                               "END_TS\n");

    tsDestroyTheList();
    xy_input in;
    EXPECT_EQ(captured([&] { in.readstts(w.grid.dir.file("st.xy")); }), "");
    ASSERT_EQ(in.num_st, 1);
    EXPECT_EQ(in.stpts[0].x, 15.0);
    EXPECT_EQ(in.stpts[0].y, 13.0);
    EXPECT_DOUBLE_EQ(in.stpts[0].series->values[0], 1.2346);
    tsDestroyTheList();

    // The same file against a network whose link 1 has only 3 nodes.
    writer_env w2;
    double** qp2 = mat(6, 2);
    const int small[3] = {0, 3, 1};
    xy_output xy(w2.opts);
    ASSERT_TRUE(xy.init(40.0, 0.0, 10.0, 4, 4, w2.grid.mask, w2.h.data(), nullptr));
    const std::string out = captured([&] { EXPECT_FALSE(xy.init_streams(cif, qp2, 2, small)); });
    EXPECT_EQ(out, "Error: line 14 of the channel input file " + cif +
                       ": link 1, node 4 crosses the inset mask boundary but is not in the "
                       "channel network.\n\n");
    EXPECT_EQ(errptr.stop, 1);
    d2_free(&qp2);
}

// The channel file's link and node numbers and coordinates are whole words, finite, whole
// where a number: a bad one stops the run naming the file, the line and the word.
TEST(XYOutput, StreamCrossingNumbersAreChecked) {
    struct Case {
        std::string cif, says;
    };
    const std::vector<Case> cases = {
        {"LINK 1x\n", "line 1: the LINK number \"1x\" is not a number\n"},
        {"LINK 1\nNODE 2.5\n", "line 2: the NODE number \"2.5\" is not a whole number\n"},
        {"LINK 1\nNODE 1\nX_Y 15 1e999\n", "line 3: the X_Y y \"1e999\" is not a finite number\n"},
        {"LINK 1\nNODE 1\nX_Y 15\n", "line 3: the X_Y y is missing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cif);
        writer_env w;
        const std::string cif = w.grid.dir.file("net.cif");
        korve_test::write_file(cif, c.cif);
        double** qp = mat(2, 1);
        const int nx[2] = {0, 1};
        xy_output xy(w.opts);
        ASSERT_TRUE(xy.init(40.0, 0.0, 10.0, 4, 4, w.grid.mask, w.h.data(), nullptr));
        const std::string out = captured([&] { EXPECT_FALSE(xy.init_streams(cif, qp, 1, nx)); });
        EXPECT_EQ(out, "Error: file " + cif + ", " + c.says);
        EXPECT_EQ(errptr.stop, 1);
        errptr = err_struct();
        d2_free(&qp);
    }
}

// A points file has no inset: a stream file of 0 points, rows of the time stamp alone.
TEST(XYOutput, PointsInputGivesAnEmptyStreamFile) {
    writer_env w;
    const std::string pts = w.grid.dir.file("pts.txt");
    korve_test::write_file(pts, "1\n15 25 42\n");
    w.opts.SetInput(pts.c_str(), 0);
    const std::string cif = w.grid.dir.file("net.cif");
    korve_test::write_file(cif, "LINK 1\nNODE 1\nX_Y 15 40\nNODE 2\nX_Y 15 0\n");
    double** qp = mat(2, 1);
    const int nx[2] = {0, 1};
    {
        xy_output xy(w.opts);
        ASSERT_TRUE(xy.init(40.0, 0.0, 10.0, 4, 4, w.grid.mask, w.h.data(), w.head.data()));
        captured([&] { xy.init_streams(cif, qp, 1, nx); });
        xy.write(greg_2_jul(2009, 3, 7, 6, 30, 0.0));
    }
    d2_free(&qp);
    EXPECT_EQ(w.file("st.xy"), "XY_STREAM_HYDROGRAPHS\n0\nX                 \t\n"
                               "Y                 \t\n2009 03 07 06 30\t\nEND_TS\n");
    EXPECT_TRUE(w.file("ov.xy").starts_with("XY_OV_DEPTH\n1\nDATE       TIME \t        42\n"));
}

// An output file that cannot be opened switches that output off with its message.
TEST(XYOutput, UnopenableFileSwitchesItsOutputOff) {
    writer_env w;
    w.opts.SetOVOutputFile("/no/such/folder/ov.xy");
    xy_output xy(w.opts);
    testing::internal::CaptureStderr();
    const std::string out = captured([&] {
        EXPECT_TRUE(xy.init(40.0, 0.0, 10.0, 4, 4, w.grid.mask, w.h.data(), w.head.data()));
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: XY Overland Flow output file name is not valid\n");
    EXPECT_TRUE(out.ends_with("Error: XY Overland Flow output file name is not valid\n")) << out;
    EXPECT_EQ(xy.ov_on, 0);
    EXPECT_EQ(xy.gw_on, 1);
}

} // namespace
